/*
 * Shows one beat of the study as a tree with a root line, the beat's class, time and rhythm
 * values, and a branch per lead with its measurements. The tree is never updated in place:
 * refreshView() clears it and builds it again from the study, and both the constructor and a
 * change of index go through that call. Values pass through number(), which adds decimals,
 * separator and units, and then through addLine(), which hangs them under their parent.
 */
#include "TFrameDataView.h"

#include <QHeaderView>
#include <QTreeWidget>

#include <cmath>

#include "CatalogueTranslator.h"
#include "ClockTime.h"
#include "QtText.h"
#include "TBeatClass.h"
#include "TBeatClassification.h"
#include "TErgoDatabase.h"
#include "TErgoStudy.h"
#include "TextFormat.h"
#include "Translation.h"
#include "WorkstationLocale.h"
#include "ui_TFrameDataView.h"

using i18n::_;
using i18n::N_;

namespace {

// A position in the beat's signal, not a name: refreshView() hides whatever channel stands at this
// index when showCM5 is off.
constexpr int cm5Channel = 12;

// The value with the decimals and the user's separator, then the units in the current language.
QString number(double value, int decimals, const char* units) {
  return toWorkstationDecimal(qs(text::formatFixed(value, decimals))) + ' ' + qs(_(units));
}

// The parent item owns the new one, so treeData->clear() frees the whole branch and no pointer may
// be kept across a refresh.
QTreeWidgetItem* addLine(QTreeWidgetItem* parent, const QString& text) {
  auto* item = new QTreeWidgetItem(parent);
  item->setText(0, text);
  return item;
}

QTreeWidgetItem* addLine(QTreeWidgetItem* parent, const std::string& text) {
  return addLine(parent, qs(text));
}

}  // namespace

TFrameDataView::TFrameDataView(QWidget* owner, TErgoStudy* study)
    : TFrameStudyView(owner, study), ui(std::make_unique<Ui::TFrameDataView>()) {
  CatalogueTranslator::install();
  ui->setupUi(this);
  treeData = ui->treeData;
  // Read once here, so a later change of the setting does not reach a view that is already open.
  showCM5 = ergoDatabase->getConfigBool("show/CM5");
  refreshView();
}

TFrameDataView::~TFrameDataView() = default;

void TFrameDataView::setBeatIndex(int index) {
  // When the data of the beat already shown has changed, call refreshView() directly, because this
  // test would skip the rebuild.
  if (index == beatIndex) return;
  beatIndex = index;
  refreshView();
}

void TFrameDataView::refreshView() {
  // Painting stays off until the last line of the method, so a return added in between would leave
  // the tree frozen.
  treeData->setUpdatesEnabled(false);
  treeData->clear();
  TBeat beat;
  if (beatIndex >= 0 && study->beatList->getBeat(beatIndex, beat)) {
    auto* root = new QTreeWidgetItem(treeData);
    root->setText(0, qs(_("Latido  [id=")) + QString::number(beat.id) + "]");
    // A negative class marks a false beat. Class 0 is unclassified and is not looked up, and a
    // positive class that the classification does not know gets the same text as 0.
    if (beat.classId >= 0) {
      const TBeatClass* beatClass =
          beat.classId > 0 ? study->classification->getClass(beat.classId) : nullptr;
      addLine(root, _("Tipo= ") + (beatClass ? beatClass->getLabel() : _("No clasificado")));
    } else {
      addLine(root, _("Falso latido"));
    }
    addLine(root, _("Hora= ") + formatClockTime(daysFromSeconds(beat.time)));
    const double rr = beat.getGlobalValue(TBeat::rrInterval);
    addLine(root, "RR= " + number(rr, 2, N_("seg.")));
    addLine(root, qs(_("RR prom.= ")) + number(beat.getGlobalValue(TBeat::meanRR), 2, N_("seg.")));
    addLine(root, qs(_("FC= ")) + number(beat.getGlobalValue(TBeat::heartRate), 0, N_("lpm")));

    // A beat that carries its own signal is described by that signal's channels and LSB; the
    // study's signal serves the others.
    TSignal* signal = beat.signal ? beat.signal : study->signal;
    // Turns stored amplitudes into millimetres. With an LSB of 0.005 the factor is 0.05, so a
    // stored ST level of -30 reads -1.5 mm. Widths and intervals are already in seconds and skip
    // it.
    const double millimetres = signal->getLSB() * 10;
    for (int c = 0; c < signal->getChannelCount(); ++c) {
      if (c == cm5Channel && !showCM5) continue;
      auto* lead = addLine(root, "[ " + signal->getChannel(c)->getName() + " ]");
      const auto has = [&](int m) { return beat.hasMeasure(c, m); };
      const auto value = [&](int m) { return beat.getMeasure(c, m); };
      if (has(TBeat::qWaveTime) && has(TBeat::rWaveTime) && has(TBeat::sWaveTime)) {
        addLine(lead, _("QRS presente"));
      } else {
        if (!has(TBeat::qWaveTime)) addLine(lead, _("Onda Q ausente"));
        if (!has(TBeat::rWaveTime)) addLine(lead, _("Onda R ausente"));
        if (!has(TBeat::sWaveTime)) addLine(lead, _("Onda S ausente"));
      }
      if (has(TBeat::stLevel))
        addLine(lead, qs(_("Desnivel ST= ")) + number(value(TBeat::stLevel) * millimetres, 1, N_("mm")));
      if (has(TBeat::stSlope))
        addLine(lead, qs(_("Pendiente ST= ")) + number(value(TBeat::stSlope) * millimetres, 1, N_("mm/seg")));
      if (has(TBeat::qrsAmplitude))
        addLine(lead,
                qs(_("Amplitud QRS= ")) + number(value(TBeat::qrsAmplitude) * millimetres, 1, N_("mm")));
      if (has(TBeat::qrsWidth))
        addLine(lead, qs(_("Ancho QRS= ")) + number(value(TBeat::qrsWidth), 2, N_("seg.")));
      if (has(TBeat::prInterval))
        addLine(lead, qs(_("Intervalo PR= ")) + number(value(TBeat::prInterval), 2, N_("seg.")));
      if (has(TBeat::qtInterval)) {
        const double qt = value(TBeat::qtInterval);
        addLine(lead, qs(_("Intervalo QT= ")) + number(qt, 2, N_("seg.")));
        // QT divided by the square root of RR, so 0.36 s at an RR of 0.81 s gives 0.36 / 0.9 =
        // 0.40 s. The test keeps a missing or zero RR out of the division.
        if (rr > 0) addLine(lead, qs(_("Intervalo QTc= ")) + number(qt / std::sqrt(rr), 2, N_("seg.")));
      }
    }
    treeData->expandAll();
    treeData->scrollToItem(root, QAbstractItemView::PositionAtTop);
  }
  treeData->setUpdatesEnabled(true);
}
