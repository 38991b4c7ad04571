/*
 * Connects the averaged-beat buttons of the live window to the engine and renders both panels
 * off-screen. Each redraw collects a lead's data in averagedBeat, lets AveragedBeatPainter draw it
 * inside drawAverages, and hands the finished image to a PictureBox. The grid and the single lead
 * share one baseline offset. Drawing, caliper moves and the averager's reset do nothing until
 * setEngine has supplied an engine.
 */
#include "SessionAverages.h"

#include <QComboBox>
#include <QPainter>

#include <algorithm>
#include <array>

#include "TErgoManager.h"
#include "TErgoStudy.h"
#include "TFormSession.h"
#include "TTrend.h"
#include "TextFormat.h"
#include "ui_TFormSession.h"

// The two tables hold the same controls on two tabs, as previous/next pairs in the order ISO, J,
// ST, so the index is the caliper number the engine expects. The handlers capture this object,
// which must therefore exist as long as the buttons can be clicked.
SessionAverages::SessionAverages(const Ui::TFormSession& ui, TErgoStudy* study, bool showCM5)
    : ui(ui), study(study), showCM5(showCM5) {
  const std::array<std::array<QToolButton*, 2>, 3> calipers[] = {
      {{{ui.btIsoPrev2, ui.btIsoNext2}, {ui.btJPrev2, ui.btJNext2}, {ui.btSTPrev2, ui.btSTNext2}}},
      {{{ui.btIsoPrev, ui.btIsoNext}, {ui.btJPrev, ui.btJNext}, {ui.btSTPrev, ui.btSTNext}}}};
  for (const auto& tab : calipers)
    for (int caliper = 0; caliper < 3; ++caliper) {
      QObject::connect(tab[caliper][0], &QToolButton::clicked, tab[caliper][0],
                       [this, caliper] { caliperClick(caliper, -1); });
      QObject::connect(tab[caliper][1], &QToolButton::clicked, tab[caliper][1],
                       [this, caliper] { caliperClick(caliper, 1); });
    }
  for (QToolButton* up : {ui.btBaselineUp2, ui.btBaselineUp})
    QObject::connect(up, &QToolButton::clicked, up, [this] { baselineClick(1); });
  for (QToolButton* down : {ui.btBaselineDown2, ui.btBaselineDown})
    QObject::connect(down, &QToolButton::clicked, down, [this] { baselineClick(-1); });
  for (QPushButton* button : {ui.btAverageReset2, ui.btAverageReset})
    QObject::connect(button, &QPushButton::clicked, button, [this] { reset(); });
  ui.pbAverageBeatGrid->OnResize = [this](PictureBox*) {
    // Pushes the last drawing far into the past so that the 5 s limit cannot block the redraw at
    // the new size.
    lastGridTime = -1e9;
    drawAverageGrid();
  };
  ui.pbAverageBeat->OnResize = [this](PictureBox*) { drawSelectedAverage(); };
}

void SessionAverages::setEngine(TErgoManager* engineArg) {
  engine = engineArg;
}

// Needs an engine: unlike the drawing methods, it does not check for null.
void SessionAverages::showCalipers() {
  const bool manual = !engine->automaticST;
  ui.pnCursors->setVisible(manual);
  for (QToolButton* button : {ui.btIsoPrev, ui.btIsoNext, ui.btJPrev, ui.btJNext, ui.btSTPrev, ui.btSTNext})
    button->setEnabled(manual);
}

void SessionAverages::comboAverageChannelChange() {
  // An empty selection gives -1, which drawSelectedAverage ignores.
  selectedAverageLead = ui.comboAverageChannel->currentIndex();
  drawSelectedAverage();
}

void SessionAverages::caliperClick(int caliper, int step) {
  if (!engine) return;
  engine->moveSTCaliper(caliper, step);
  update();
}

void SessionAverages::baselineClick(int step) {
  // Applies to both panels; reaching 0 makes the painter centre the baseline again at the next
  // draw.
  baselineOffset += step;
  update();
}

void SessionAverages::reset() {
  if (!engine) return;
  engine->averager->reset();
  update();
}

// The single lead is redrawn at once, but the grid still obeys its own time limit.
void SessionAverages::update() {
  drawSelectedAverage();
  if (ui.PageControl1->currentWidget() == ui.tabAverages) drawAverageGrid();
}

// Gathers what the painter needs for one lead; reference, calipers and ST level stay empty when
// their conditions fail. Requires an engine.
AveragedBeatPainter::Beat SessionAverages::averagedBeat(int lead) const {
  AveragedBeatPainter::Beat beat;
  const TBeatAverager& averager = *engine->averager;
  const Vector average = averager.getAverage(lead);
  // The smaller length keeps the copy within the vector.
  const int n = std::min(averager.getLength(), average.getSize());
  beat.current.assign(average.getData(), average.getData() + n);
  beat.fiducial = averager.getFiducialOffset();
  // The stored averages may have fewer leads or samples than the current beat; the reference is
  // then left out and not read beyond its end.
  if (stageNumber > 1 && study->averages && lead < study->averages->getChannelCount() &&
      study->averages->getSampleCount() >= n) {
    beat.reference.resize(n);
    study->averages->getSamples(lead, 0, n, beat.reference.data());
  }
  if (!engine->automaticST && engine->stPoints) {
    const AveragedBeatST::Points& p = *engine->stPoints;
    // The engine's points count from the window start and the painter's from the fiducial point:
    // pq 80 with fiducial 100 becomes -20.
    beat.calipers = {p.pq - beat.fiducial, p.j - beat.fiducial, p.st - beat.fiducial};
  }
  // Each lead has its own trend, e.g. "STLEVEL_TREND(3)" for lead 3; the cast gives null for a
  // result of another type, and the last entry is the latest level.
  const std::string trendName = "STLEVEL_TREND(" + text::formatInt(lead) + ")";
  if (const auto* trend = dynamic_cast<const TTrend*>(study->resultSet->getResult(trendName));
      trend && trend->getCount() > 0 && averager.isReadable())
    beat.stLevel = trend->getValue(trend->getCount() - 1);
  // Leads beyond the signal's channels take their name from the fixed table.
  beat.name = lead < study->signal->getChannelCount() ? study->signal->getChannel(lead)->getName()
                                                      : TFormSession::leadNames[lead];
  return beat;
}

// Common frame for both panels: prepares the image and the scaled painter, then `cells` draws the
// content.
QImage SessionAverages::drawAverages(
    QSize size, const std::function<void(QPainter&, const AveragedBeatPainter&)>& cells) {
  // A widget without area would give a null image, on which QPainter cannot paint.
  QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  image.fill(ui.pbAverageBeat->window()->palette().color(QPalette::Window));
  QPainter painter(&image);
  const int bits = study->averages ? study->averages->getResolution() : engine->signal->getResolution();
  const AveragedBeatPainter beats(study->signal->getMaximum() - study->signal->getMinimum(), bits);
  cells(painter, beats);
  if (!engine->automaticST) ui.lbJMas->setText("J+" + QString::number(engine->getSTMeasureOffsetMs()));
  return image;
}

void SessionAverages::drawAverageGrid() {
  if (!engine) return;
  const double recorded = study->signal->getDuration();
  // Measured in recorded time, not wall time: after a drawing at 12 s, 17 s is still skipped and
  // 17.1 s is drawn.
  if (recorded - lastGridTime <= 5.0) return;
  lastGridTime = recorded;
  const int columns = showCM5 ? 7 : 6;
  const QSize size = ui.pbAverageBeatGrid->size();
  const int cellWidth = size.width() / columns;
  const int cellHeight = size.height() / 2;
  QImage image = drawAverages(size, [&](QPainter& painter, const AveragedBeatPainter& beats) {
    painter.setFont(ui.pbAverageBeatGrid->font());
    for (int column = 0; column < columns; ++column)
      for (int row = 0; row < 2; ++row) {
        // Leads run down each column first: column 3, row 1 holds lead 7.
        const int lead = 2 * column + row;
        if (lead >= TFormSession::leadCount) continue;
        beats.draw(painter, QRect(column * cellWidth, row * cellHeight, cellWidth, cellHeight),
                   averagedBeat(lead), baselineOffset);
      }
    // The separators come after the cells so that the boxes do not cover them.
    painter.setPen(QPen(ui.pbAverageBeatGrid->palette().color(QPalette::Window), 2));
    for (int column = 1; column < columns; ++column)
      painter.drawLine(column * cellWidth, 0, column * cellWidth, size.height());
    painter.drawLine(0, cellHeight, size.width(), cellHeight);
  });
  ui.pbAverageBeatGrid->setPicture(image);
}

void SessionAverages::drawSelectedAverage() {
  if (!engine || selectedAverageLead < 0 || selectedAverageLead >= TFormSession::leadCount) return;
  QImage image =
      drawAverages(ui.pbAverageBeat->size(), [&](QPainter& painter, const AveragedBeatPainter& beats) {
        painter.setFont(ui.pbAverageBeat->font());
        beats.draw(painter, QRect(QPoint(0, 0), ui.pbAverageBeat->size()), averagedBeat(selectedAverageLead),
                   baselineOffset);
      });
  ui.pbAverageBeat->setPicture(image);
}
