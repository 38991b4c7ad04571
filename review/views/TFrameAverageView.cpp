/*
 * Builds a table from the protocol's stages and the channels of the averages, once, in the
 * constructor, and paints its cells through a delegate that calls back into the view. The current
 * cell picks a lead and a stored block; readBeat fetches the samples, computeMeasures turns them
 * and the shared cursors into stored measures, and the next paint of the large area shows the
 * result. That area is a plain widget whose paint and mouse-move events an event filter takes
 * over, so dragging a cursor takes the same route from position to measures to repaint.
 * stageTitles and stageBlocks run in parallel by column and must be filled before the table is
 * sized.
 */
#include "TFrameAverageView.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "AverageBeatTrace.h"
#include "AveragedBeatST.h"
#include "CatalogueTranslator.h"
#include "EcgPaper.h"
#include "FormIcons.h"
#include "QtText.h"
#include "StageLabel.h"
#include "TErgoDatabase.h"
#include "TErgoStudy.h"
#include "TextFormat.h"
#include "Translation.h"
#include "WorkstationLocale.h"
#include "ui_TFrameAverageView.h"

using i18n::_;

namespace {

const QColor lightGrey(224, 224, 224);
const QColor silver(192, 192, 192);
// The test is strictly less than this, so a line at x = 100 is caught from 97 to 103.
constexpr int cursorCatch = 4;           // pixels
constexpr double fiducialSeconds = 0.3;  // into each stored averaged beat

// Paints each stage cell as paper and the averaged beat, outlining the focused cell.
class AverageCellDelegate : public QStyledItemDelegate {
 public:
  // The view is also the delegate's parent, so Qt deletes the delegate with it and the reference
  // does not outlive the view.
  explicit AverageCellDelegate(TFrameAverageView& view) : QStyledItemDelegate(&view), view(view) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->save();
    painter->setClipRect(option.rect);
    painter->fillRect(option.rect, Qt::white);
    TFrameAverageView::drawPaper(*painter, option.rect);
    // The row is the lead itself, but the column has to go through the block list because a ramp
    // protocol leaves stages out. The table has at most one column per entry of that list, so the
    // index stays in range.
    view.drawAverageBeat(index.row(), view.getStageBlocks()[index.column()], *painter, option.rect);
    if (option.state & QStyle::State_HasFocus) {
      painter->setPen(QPen(Qt::black, 1, Qt::DotLine));
      // A one-pixel outline is drawn one pixel past the rectangle's width and height, so it is
      // shrunk to stay inside the clipped cell.
      painter->setBrush(Qt::NoBrush);
      painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
  }

 private:
  TFrameAverageView& view;
};

// The bundled image in place of the button's symbol.
void setIcon(QToolButton* button, const char* icon) {
  button->setIcon(formIcon(icon));
  button->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

}  // namespace

// The order of the steps matters: the titles fix the column count, the table size must be known
// before a cell can become current, and the cursors must be placed before the last computation of
// the measures.
TFrameAverageView::TFrameAverageView(QWidget* owner, TErgoStudy* study)
    : TFrameStudyView(owner, study), ui(std::make_unique<Ui::TFrameAverageView>()) {
  CatalogueTranslator::install();
  ui->setupUi(this);
  showCM5 = ergoDatabase->getConfigBool("show/CM5");
  setIcon(ui->btZoomIn, "zoom-in");
  setIcon(ui->btZoomOut, "zoom-out");
  connect(ui->btZoomIn, &QToolButton::clicked, this, &TFrameAverageView::ActionZoomInExecute);
  connect(ui->btZoomOut, &QToolButton::clicked, this, &TFrameAverageView::ActionZoomOutExecute);
  auto* group = new QButtonGroup(this);
  for (QToolButton* button : {ui->btCursorsAll, ui->btCursorsWave, ui->btCursorsST}) group->addButton(button);
  connect(ui->btCursorsAll, &QToolButton::clicked, this, &TFrameAverageView::btCursorsAllClick);
  connect(ui->btCursorsWave, &QToolButton::clicked, this, &TFrameAverageView::btCursorsWaveClick);
  connect(ui->btCursorsST, &QToolButton::clicked, this, &TFrameAverageView::btCursorsSTClick);

  table = ui->grid;
  table->setItemDelegate(new AverageCellDelegate(*this));
  table->setStyleSheet(
      "QHeaderView::section { background-color: rgb(224, 224, 224); }"
      "QHeaderView::section:horizontal { padding-left: 5px; }");
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  table->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
  table->horizontalHeader()->setFixedHeight(20);
  table->verticalHeader()->setFixedWidth(30);
  pbAverageBeat = ui->pbAverageBeat;
  // Tells Qt not to erase the background first. This holds because paintAverage covers the whole
  // widget with its picture at each paint.
  pbAverageBeat->setAttribute(Qt::WA_OpaquePaintEvent);
  // Sends the widget's events to eventFilter. Moves with no button pressed arrive just while the
  // widget has mouse tracking on, and hovering is what picks a cursor.
  pbAverageBeat->installEventFilter(this);
  // The measure box's columns are laid out for an 11-pixel font.
  QFont small = pbAverageBeat->font();
  small.setPixelSize(11);
  pbAverageBeat->setFont(small);
  ui->Splitter1->setStretchFactor(1, 1);
  ui->Splitter1->setSizes({305, 400});

  buildTitles();
  const int stageColumns = static_cast<int>(stageTitles.size());
  int rows = 0;
  if (stageColumns > 0 && study->averages) {
    rows = study->averages->getChannelCount();
    // Without the show/CM5 setting the last channel gets no row. With no channels this gives -1,
    // which the maximum below turns into an empty table.
    if (!showCM5) --rows;
  }
  table->setRowCount(std::max(rows, 0));
  table->setColumnCount(rows > 0 ? stageColumns : 0);
  setZoom(120, 80);
  // Connected after the table has its size and before the first cell is made current, so that this
  // first selection already runs gridClick.
  connect(table, &QTableWidget::currentCellChanged, this, [this] { gridClick(); });
  retranslateUi();
  if (table->rowCount() > 0 && table->columnCount() > 0) table->setCurrentCell(0, 0);
  placeSTCursors();
  // The selection above measured with the cursors in their initial places; they may have moved
  // since, so the measures are taken again.
  computeMeasures();
}

TFrameAverageView::~TFrameAverageView() = default;

// Adds one title and one block index per shown stage, counting each phase separately: phases 0, 1,
// 1, 2 get the counters 1, 1, 2, 1. It appends to the lists and keeps the counters in members, so
// it must run once per view.
void TFrameAverageView::buildTitles() {
  const TErgoProtocol& protocol = *study->protocol;
  const bool ramp = protocol.getMode() == 1;
  for (int i = 0; i < protocol.getStageCount(); ++i) {
    const TErgoProtocolStage& stage = *protocol.getStage(i);
    // In a ramp protocol just the stages marked visible get a column, and their titles carry no
    // counter.
    if (ramp && !stage.getStageVisible()) continue;
    std::string title;
    int counter = 0;
    switch (stage.getPhase()) {
      case 0:
        title = _("Reposo");
        counter = ++restCount;
        break;
      case 1:
        title = _("Esfuerzo");
        counter = ++exerciseCount;
        break;
      case 2:
        title = _("Recuperación");
        counter = ++recoveryCount;
        break;
      // A stage of another phase still gets its column, with an empty title and the counter 0, so
      // the columns stay in step with the blocks.
      default:
        break;
    }
    if (!ramp) title = stageLabel(counter, title);
    stageTitles.push_back(title);
    // The engine stores a block for every stage run, visible or not.
    stageBlocks.push_back(i);
  }
}

// On the first stage whose averaged beat is measured: a stage that ended with too few dominant
// beats stored an empty one.
void TFrameAverageView::placeSTCursors() {
  // Goes through the shown stages in order and stops at the first where the points are found. If
  // none gives a result, the cursors keep the positions they had.
  if (!study->averages) return;
  const int rate = study->signal->getSampleRate();
  for (const int block : stageBlocks) {
    std::vector<std::vector<double>> beats;
    // All channels take part, also the last one when its row is hidden. Flat beats are left out so
    // that they do not weigh on the search.
    for (int lead = 0; lead < study->averages->getChannelCount(); ++lead)
      if (std::vector<double> beat = readBeat(lead, block);
          !AveragedBeatST::flat(beat, study->signal->getLSB()))
        beats.push_back(std::move(beat));
    const auto points = AveragedBeatST::find(beats, rate, study->signal->timeToSample(fiducialSeconds), rate,
                                             AveragedBeatST::stAfterJ(*ergoDatabase));
    if (!points) continue;
    // The points come back as sample indexes into the beat, while cursors are kept in seconds: at
    // 500 samples per second, index 170 becomes 0.34 s.
    cursors[AverageBeatMeasures::ISO].position = static_cast<double>(points->pq) / rate;
    cursors[AverageBeatMeasures::J].position = static_cast<double>(points->j) / rate;
    cursors[AverageBeatMeasures::ST].position = static_cast<double>(points->st) / rate;
    return;
  }
}

void TFrameAverageView::retranslateUi() {
  ui->retranslateUi(this);
  QStringList columns, rows;
  for (const std::string& title : stageTitles) columns << qs(title);
  table->setHorizontalHeaderLabels(columns);
  // Rows are named after the signal's channels of the same index. A row beyond the signal's
  // channel count gets an empty header, since there is no channel to ask for a name.
  for (int r = 0; r < table->rowCount(); ++r)
    rows << (r < study->signal->getChannelCount() ? qs(study->signal->getChannel(r)->getName()) : QString());
  table->setVerticalHeaderLabels(rows);
}

// The spacing follows the width, so the paper scales with the trace: a big square is 0.2 s, a
// quarter of the 0.8 s window, and a small one a fifth of that. A cell 80 pixels wide has squares
// of 20 and 4 pixels. The same spacing is used downwards, which keeps them square.
void TFrameAverageView::drawPaper(QPainter& painter, const QRect& rect) {
  const double big = rect.width() / AverageBeatMeasures::windowSeconds * 0.2;
  const double small = big * 0.2;
  painter.save();
  // The line positions count from zero, so the origin is moved to the cell's corner; the save and
  // restore around it keep this from reaching the caller's painter.
  painter.translate(rect.topLeft());
  const std::vector<int> columns = EcgPaper::linePositions(small, rect.width());
  const std::vector<int> rows = EcgPaper::linePositions(small, rect.height());
  switch (EcgPaper::minorGridFor(big)) {
    case EcgPaper::MinorGrid::dottedLines:
      painter.setPen(QPen(lightGrey, 1, Qt::DotLine));
      for (int x : columns) painter.drawLine(x, 0, x, rect.height());
      for (int y : rows) painter.drawLine(0, y, rect.width(), y);
      break;
    case EcgPaper::MinorGrid::dots:
      painter.setPen(silver);
      for (int x : columns)
        for (int y : rows) painter.drawPoint(x, y);
      break;
    case EcgPaper::MinorGrid::none:
      break;
  }
  // Drawn after the fine grid so that the heavier lines lie on top of it.
  if (EcgPaper::majorLinesFor(big)) {
    painter.setPen(QPen(silver, 1));
    for (int x : EcgPaper::linePositions(big, rect.width())) painter.drawLine(x, 0, x, rect.height());
    for (int y : EcgPaper::linePositions(big, rect.height())) painter.drawLine(0, y, rect.width(), y);
  }
  painter.restore();
}

// Blocks lie end to end in the averages, each one window long. With 400 samples per window, block
// 2 covers samples 800 to 1199, so at least 1200 must be stored. A window of no samples counts as
// no beat.
bool TFrameAverageView::hasBeat(int block) const {
  if (!study->averages) return false;
  const int n = study->signal->timeToSample(AverageBeatMeasures::windowSeconds);
  const int first = study->signal->timeToSample(block * AverageBeatMeasures::windowSeconds);
  // A stage whose averaged beats the file lacks has none.
  return n > 0 && first + n <= study->averages->getSampleCount();
}

// The block is checked here but the lead is not: the caller must pass an existing channel. An
// empty result is the sign of a missing beat.
std::vector<double> TFrameAverageView::readBeat(int lead, int block) const {
  if (!hasBeat(block)) return {};
  const int n = study->signal->timeToSample(AverageBeatMeasures::windowSeconds);
  const int first = study->signal->timeToSample(block * AverageBeatMeasures::windowSeconds);
  std::vector<double> samples(n);
  study->averages->getSamples(lead, first, n, samples.data());
  return samples;
}

void TFrameAverageView::drawAverageBeat(int lead, int block, QPainter& painter, const QRect& rect) const {
  if (!study->averages || lead < 0 || lead >= study->averages->getChannelCount()) return;
  const std::vector<double> samples = readBeat(lead, block);
  if (samples.empty()) return;
  // The signal's range and the averages' resolution are handed over with the samples, so that the
  // trace can be scaled to the rectangle.
  const QPolygon line =
      AverageBeatTrace::points(samples, rect, study->signal->getMaximum() - study->signal->getMinimum(),
                               study->averages->getResolution());
  painter.save();
  // The extra pixel keeps points that fall on the right or bottom edge. Intersecting leaves a clip
  // set by the caller in force, so the trace cannot run into a neighbouring cell.
  painter.setClipRect(rect.adjusted(0, 0, 1, 1), Qt::IntersectClip);
  painter.setPen(QPen(Qt::black, 1));
  painter.drawPolyline(line);
  painter.restore();
}

// Qt reports row -1 when no cell is current; that is read as the first lead.
int TFrameAverageView::currentLead() const {
  return std::max(table->currentRow(), 0);
}

int TFrameAverageView::currentBlock() const {
  const int column = std::max(table->currentColumn(), 0);
  // With no current cell the first column counts, and with no columns at all the answer is block
  // 0, so callers test stageBlocks or hasBeat before relying on it.
  return column < static_cast<int>(stageBlocks.size()) ? stageBlocks[column] : 0;
}

void TFrameAverageView::gridClick() {
  computeMeasures();
  pbAverageBeat->update();
}

// Refreshes the stored measures that drawMeasures prints, so it must follow each change of cell or
// cursor position. Without stages or averages it leaves them as they were.
void TFrameAverageView::computeMeasures() {
  if (stageBlocks.empty() || !study->averages) return;
  AverageBeatMeasures::compute(cursors, readBeat(currentLead(), currentBlock()),
                               study->signal->getSampleRate(), study->signal->getLSB() * 10, measures);
}

void TFrameAverageView::paintAverage() {
  // The scene is built in an off-screen image and copied in one go, so no half-drawn state shows
  // on screen. The inner painter ends with its block, before the image is copied.
  QImage picture(pbAverageBeat->size(), QImage::Format_RGB32);
  picture.fill(Qt::white);
  if (!stageBlocks.empty()) {
    QPainter painter(&picture);
    // A painter on an image does not take over the widget's font, which the layout of the measure
    // box depends on.
    painter.setFont(pbAverageBeat->font());
    const QRect all = picture.rect();
    drawPaper(painter, all);
    // Paper alone for a stage whose averaged beats are missing: no trace, no measure.
    if (hasBeat(currentBlock())) {
      drawAverageBeat(currentLead(), currentBlock(), painter, all);
      drawCursors(painter, all);
      drawMeasures(painter, all);
    }
  }
  QPainter(pbAverageBeat).drawImage(0, 0, picture);
}

void TFrameAverageView::drawCursors(QPainter& painter, const QRect& rect) {
  // The label is worked out from the cursors, which may have been dragged since the last paint, so
  // it is renewed here; this is why the method is not const.
  cursors[AverageBeatMeasures::ST].label = AverageBeatMeasures::stLabel(cursors);
  const QFont normal = painter.font();
  QFont bold = normal;
  bold.setBold(true);
  // A label that would cover one already drawn goes a line higher.
  std::vector<QRect> labels;
  for (int i = 0; i < AverageBeatMeasures::cursorCount; ++i) {
    const AverageCursor& cursor = cursors[i];
    if (!cursor.visible) continue;
    const bool hot = i == hotCursor;
    // Seconds to pixels: in an area 400 pixels wide, 0.34 s of the 0.8 s window lands at x = 170.
    // The mouse code uses the same formula, so the place to grab is the line that is seen.
    const int x = static_cast<int>(rect.width() * cursor.position / AverageBeatMeasures::windowSeconds);
    painter.setPen(QPen(cursor.colour, hot ? 2 : 1));
    painter.drawLine(x, rect.top(), x, rect.bottom());
    painter.setFont(hot ? bold : normal);
    // Taken after the font is set, because the bold label of the hot cursor is wider and needs a
    // wider rectangle.
    const QFontMetrics metrics = painter.fontMetrics();
    QRect label(x + 2, rect.bottom() - 20 - metrics.ascent(), metrics.horizontalAdvance(qs(cursor.label)),
                metrics.height());
    // Climbs one line at a time until the label is clear of those before it or reaches the top,
    // where the loop ends even if they still overlap.
    while (label.top() > rect.top() && std::any_of(labels.begin(), labels.end(),
                                                   [&label](const QRect& r) { return r.intersects(label); }))
      label.translate(0, -metrics.height());
    labels.push_back(label);
    painter.drawText(label.left(), label.top() + metrics.ascent(), qs(cursor.label));
  }
  painter.setFont(normal);
}

void TFrameAverageView::drawMeasures(QPainter& painter, const QRect& rect) const {
  painter.save();
  QFont bold = painter.font();
  bold.setBold(true);
  const QFont normal = painter.font();
  const int ascent = painter.fontMetrics().ascent();
  // The values are read where the cursors stand, placed or not: the box says so, in a title the
  // box widens for.
  const QString title = qs(_("Lecturas de los cursores"));
  // The columns are placed from the right edge, so a long translated title widens the box to the
  // left without moving them. The box starts at least 160 pixels from that edge.
  const int left =
      std::min(rect.right() - 160, rect.right() - 15 - QFontMetrics(bold).horizontalAdvance(title));
  painter.setPen(QPen(Qt::black, 2));
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(QRect(QPoint(left, rect.top() + 5), QPoint(rect.right() - 5, rect.top() + 225)), 5,
                          5);
  painter.setFont(bold);
  painter.drawText(left + 5, rect.top() + 10 + ascent, title);
  for (int i = 0; i < AverageBeatMeasures::measureCount; ++i) {
    const AverageMeasure& measure = measures[i];
    // Lines are 15 pixels apart from 25 down; the thirteenth starts at 25 + 15 * 12 = 205, inside
    // the box that ends at 225.
    const int y = rect.top() + 25 + 15 * i + ascent;
    painter.setFont(bold);
    painter.drawText(rect.right() - 155, y, qs(_(measure.name)));
    painter.setFont(normal);
    painter.drawText(
        rect.right() - 90, y,
        toWorkstationDecimal(qs(text::formatFixed(measure.value, 3))) + ' ' + qs(_(measure.units)));
  }
  painter.restore();
}

// Returning true ends the handling of the event, so the widget's own painting does not follow.
// Painting from here is allowed because Qt is delivering the widget's paint event at that moment.
// Other events go on to the base class.
bool TFrameAverageView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == pbAverageBeat) {
    if (event->type() == QEvent::Paint) {
      paintAverage();
      return true;
    }
    if (event->type() == QEvent::MouseMove) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      pbAverageBeatMouseMove(mouse->position().toPoint(), mouse->buttons() & Qt::LeftButton);
      return true;
    }
  }
  return TFrameStudyView::eventFilter(watched, event);
}

// Works in two phases that share hotCursor: with the left button up it looks for the cursor under
// the mouse, with the button down it drags the one found. The choice stays fixed during a drag, so
// passing over another line does not switch to it.
void TFrameAverageView::pbAverageBeatMouseMove(const QPoint& at, bool leftDown) {
  const int width = pbAverageBeat->width();
  if (!leftDown) {
    int found = -1;
    // Stops at the first match, so of two visible lines close together the one with the lower
    // index is taken.
    for (int i = 0; i < AverageBeatMeasures::cursorCount && found < 0; ++i) {
      const int x = static_cast<int>(width * cursors[i].position / AverageBeatMeasures::windowSeconds);
      if (cursors[i].visible && std::abs(x - at.x()) < cursorCatch) found = i;
    }
    if (found != hotCursor) {
      hotCursor = found;
      pbAverageBeat->update();
    }
  } else if (hotCursor >= 0 && width > 0) {
    // The mouse can leave the widget during a drag. Clamping to width - 1 keeps the position from
    // 0 to just below 0.8 s; x = 200 in 400 pixels gives 0.4 s.
    const int x = std::clamp(at.x(), 0, width - 1);
    cursors[hotCursor].position = x * AverageBeatMeasures::windowSeconds / width;
    computeMeasures();
    pbAverageBeat->update();
  }
  pbAverageBeat->setCursor(hotCursor >= 0 ? Qt::SizeHorCursor : Qt::ArrowCursor);
}

void TFrameAverageView::showCursors(int first, int last) {
  // Both ends are included and the range follows the index order of the cursors. Hidden cursors
  // keep their positions and are still passed on when the measures are computed.
  for (int i = 0; i < AverageBeatMeasures::cursorCount; ++i) cursors[i].visible = i >= first && i <= last;
  pbAverageBeat->update();
}

void TFrameAverageView::btCursorsAllClick() {
  showCursors(AverageBeatMeasures::Pi, AverageBeatMeasures::ST);
}

void TFrameAverageView::btCursorsWaveClick() {
  showCursors(AverageBeatMeasures::Pi, AverageBeatMeasures::T);
}

void TFrameAverageView::btCursorsSTClick() {
  showCursors(AverageBeatMeasures::ISO, AverageBeatMeasures::ST);
}

// The headers' default sizes also serve as the zoom state: the zoom commands read them back to
// work out the next step. The loops give the rows and columns already there the new size.
void TFrameAverageView::setZoom(int rowHeight, int columnWidth) {
  table->verticalHeader()->setDefaultSectionSize(rowHeight);
  table->horizontalHeader()->setDefaultSectionSize(columnWidth);
  for (int r = 0; r < table->rowCount(); ++r) table->setRowHeight(r, rowHeight);
  for (int c = 0; c < table->columnCount(); ++c) table->setColumnWidth(c, columnWidth);
}

void TFrameAverageView::ActionZoomInExecute() {
  const int height = table->verticalHeader()->defaultSectionSize();
  // From the initial 120 by 80 the steps are 150 by 100, 180 by 120, 210 by 140 and 240 by 160,
  // where it stops. Steps of 30 and 20 keep the 3 to 2 shape, so the width needs no limit of its
  // own.
  if (height < 240) setZoom(height + 30, table->horizontalHeader()->defaultSectionSize() + 20);
}

void TFrameAverageView::ActionZoomOutExecute() {
  const int height = table->verticalHeader()->defaultSectionSize();
  // Two steps down from the initial size, 90 by 60 and 60 by 40, reach the lower limit.
  if (height > 60) setZoom(height - 30, table->horizontalHeader()->defaultSectionSize() - 20);
}
