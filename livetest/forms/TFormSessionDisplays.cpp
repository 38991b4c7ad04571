// TFormSession: the monitors, the strip and the averaged beats, their colours, lead lists,
// scales and zoom.
#include <QComboBox>

#include "SessionAverages.h"
#include "SessionTrendPage.h"
#include "TErgoDatabase.h"
#include "TErgoStudy.h"
#include "TFormSession.h"
#include "TLinearEcgDisplay.h"
#include "TSignalMonitorDisplay.h"
#include "TextFormat.h"
#include "ui_TFormSession.h"

// The strip starts with only channel 1 (II) visible. The two lists are connected after
// fillLeadLists has filled them, so clearing and filling them here does not run their handlers.
void TFormSession::setUpDisplays() {
  attachMonitors();
  for (TSignalMonitorDisplay* monitor : {ui->ecgDisplay1, ui->ecgDisplay2}) monitor->setViewTime(5.0);
  ui->ecgDisplay0->setSignal(study->signal);
  ui->ecgDisplay0->setBeatList(study->beatList);
  for (int lead = 0; lead < leadCount; ++lead) ui->ecgDisplay0->setVisibleChannel(lead, lead == 1);
  ui->ecgDisplay0->setSelectMode(true);
  applyColorGroup();
  fillLeadLists();
  connect(ui->comboEcgDisplayChannel, &QComboBox::currentIndexChanged, this,
          [this] { comboEcgDisplayChannelChange(); });
  connect(ui->comboAverageChannel, &QComboBox::currentIndexChanged, this,
          [this] { averages->comboAverageChannelChange(); });
}

// The colours of the chosen colour group.
void TFormSession::applyColorGroup() {
  const EcgColorData* group = ergoDatabase->findColorGroup(ergoDatabase->getConfigString("colorGroup/name"));
  // A configured name that matches no group leaves the colours as they are.
  if (!group) return;
  for (const auto& [name, code] : colorCodes(*group)) {
    ui->ecgDisplay0->setColorCode(name, code);
    ui->ecgDisplay1->setColorCode(name, code);
    ui->ecgDisplay2->setColorCode(name, code);
  }
}

void TFormSession::fillLeadLists() {
  // CM5 is the last entry of leadNames, so a count one shorter drops just that lead and list
  // positions still equal channel numbers.
  const int count = showCM5 ? leadCount : leadCount - 1;
  for (QComboBox* list : {ui->comboEcgDisplayChannel, ui->comboAverageChannel}) {
    list->clear();
    for (int lead = 0; lead < count; ++lead) list->addItem(leadNames[lead]);
  }
  ui->tabSheetTrends->setLeadNames(leadNames, count);
  ui->comboEcgDisplayChannel->setCurrentIndex(2);
  ui->comboAverageChannel->setCurrentIndex(0);
}

// Scales the span now shown by `factor`. The width unit is divided out before the call: 10 s at a
// unit of 0.5, zoomed by 1.5, passes 30.
void TFormSession::setMonitorSpan(double factor) {
  for (TSignalMonitorDisplay* monitor : {ui->ecgDisplay1, ui->ecgDisplay2})
    monitor->setViewTime(monitor->getViewDuration() * factor / monitor->getWidthUnit());
}

void TFormSession::btZoomInClick() {
  // The first monitor decides for both, and the limit is tested before the step, so a span of 2.4
  // s still shrinks to 1.8 s.
  if (ui->ecgDisplay1->getViewDuration() > 2.0) setMonitorSpan(0.75);
}

void TFormSession::btZoomOutClick() {
  // Likewise 28 s still grows to 42 s. One step in and one out do not cancel: 0.75 * 1.5 = 1.125.
  if (ui->ecgDisplay1->getViewDuration() < 30.0) setMonitorSpan(1.5);
}

void TFormSession::cbScaleChange() {
  const auto value = text::parseDouble(ui->cbScale->currentText().toStdString());
  // Text with no number, zero or a negative value keeps the current scale and avoids dividing by
  // zero.
  if (!value || !(*value > 0)) return;
  ui->ecgDisplay0->setHeightUnit(10.0 / *value);
  ui->ecgDisplay1->setHeightUnit(10.0 / *value);
  ui->ecgDisplay2->setHeightUnit(10.0 / *value);
}

void TFormSession::cbTimeScaleChange() {
  const auto value = text::parseDouble(ui->cbTimeScale->currentText().toStdString());
  if (!value || !(*value > 0)) return;
  // 25 is the neutral speed: choosing 50 gives a width unit of 0.5, which setMonitorSpan later
  // divides out.
  ui->ecgDisplay0->setWidthUnit(25.0 / *value);
  ui->ecgDisplay1->setWidthUnit(25.0 / *value);
  ui->ecgDisplay2->setWidthUnit(25.0 / *value);
}

void TFormSession::sbStripClick() {
  ui->stripBand->setVisible(ui->sbStrip->isChecked());
}

void TFormSession::sbTablesClick() {
  ui->PageControl1->setVisible(ui->sbTables->isChecked());
}

void TFormSession::comboEcgDisplayChannelChange() {
  // Clears all the channels, CM5 included even when it is not listed, so at most one stays
  // visible; an empty selection (index -1) shows none.
  for (int lead = 0; lead < leadCount; ++lead) ui->ecgDisplay0->setVisibleChannel(lead, false);
  const int index = ui->comboEcgDisplayChannel->currentIndex();
  if (index >= 0 && index < leadCount) ui->ecgDisplay0->setVisibleChannel(index, true);
}

void TFormSession::panelMonitorResize() {
  const int width = ui->panelMonitor->width();
  ui->ToolBar1->setGeometry(0, 0, width, 38);
  const int height = ui->panelMonitor->height() - 42;
  // isHidden tells whether the monitor itself was hidden, so the layout is also right before the
  // window is shown. A width of 808 gives two halves of 400, at 2 and 406, with 2 pixels left at
  // the right edge.
  if (!ui->ecgDisplay2->isHidden()) {
    const int half = (width - 8) / 2;
    ui->ecgDisplay1->setGeometry(2, 40, half, height);
    ui->ecgDisplay2->setGeometry(half + 6, 40, half, height);
  } else {
    ui->ecgDisplay1->setGeometry(2, 40, width - 4, height);
  }
}
