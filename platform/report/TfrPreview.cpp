/*
 * Shows a report's prepared pages in a scroll area, one or two to a row. A new report, zoom or
 * fitting mode first settles the zoom; relayout then computes the page rectangles and sizes the
 * canvas, which renders pages as they come into view. The current page follows the vertical scroll
 * bar, and SetPage moves the bar in turn. Rectangles and cached images do not follow changes to
 * the prepared pages by themselves; Connect brings them up to date.
 */
#include "TfrPreview.h"

#include "ReportUnits.h"
#include "TfrPageRenderer.h"
#include "TfrReport.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <map>

namespace {

constexpr int pageGap = 10;  // pixels around and between pages

}  // namespace

// Paints the pages that an update touches; keeps the images of pages already drawn at the
// current scale.
class PreviewCanvas : public QWidget {
 public:
  explicit PreviewCanvas(TfrPreview& preview) : QWidget(&preview), preview_(preview) {}
  void clearCache() { images_.clear(); }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().dark());
    if (!preview_.report_) return;
    const auto& pages = preview_.report_->PreparedPages();
    // Both lengths bound the loop, as the rectangles may be out of step with the report's pages.
    for (std::size_t i = 0; i < preview_.pageRects_.size() && i < pages.size(); ++i) {
      const QRect& rect = preview_.pageRects_[i];
      if (!rect.intersects(event->rect())) continue;
      auto found = images_.find(i);
      if (found == images_.end() || found->second.size() != rect.size()) {
        QImage image(rect.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter pagePainter(&image);
        TfrPageRenderer::Draw(*pages[i], pagePainter, preview_.scale());
        found = images_.insert_or_assign(i, std::move(image)).first;
      }
      painter.fillRect(rect.translated(3, 3), Qt::black);
      painter.drawImage(rect.topLeft(), found->second);
    }
  }

 private:
  TfrPreview& preview_;
  std::map<std::size_t, QImage> images_;
};

TfrPreview::TfrPreview(QWidget* parent) : QScrollArea(parent), canvas_(new PreviewCanvas(*this)) {
  setWidget(canvas_);
  setWidgetResizable(false);
  setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  setBackgroundRole(QPalette::Dark);
  // A steady viewport width, so that fitting to it does not bring up a scroll bar.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateCurrentPage(); });
  relayout();
}

TfrPreview::~TfrPreview() = default;

void TfrPreview::Connect(TfrReport* report) {
  report_ = report;
  // Pages count from 1; 0 means that there is none.
  page_ = AllPages() > 0 ? 1 : 0;
  applyFit();
  relayout();
  verticalScrollBar()->setValue(0);
  emit pageChanged(page_);
}

int TfrPreview::AllPages() const {
  return report_ ? static_cast<int>(report_->PreparedPages().size()) : 0;
}

void TfrPreview::SetPage(int page) {
  if (AllPages() == 0) return;
  page = std::clamp(page, 1, AllPages());
  // Moving the bars fires valueChanged, and updateCurrentPage would then choose a page by scroll
  // position over the one asked for, for example when the bar cannot go far enough to bring the
  // last page to the top. The flag holds it off.
  settingPage_ = true;
  verticalScrollBar()->setValue(PageRect(page).top() - pageGap);
  horizontalScrollBar()->setValue(PageRect(page).left() - pageGap);
  settingPage_ = false;
  if (page != page_) {
    page_ = page;
    emit pageChanged(page_);
  }
}

void TfrPreview::First() {
  SetPage(1);
}
void TfrPreview::Prev() {
  // Steps by a whole row: with two columns page 5 goes to 3, and SetPage clamps a result below 1
  // to the first page.
  SetPage(page_ - columns_);
}
void TfrPreview::Next() {
  SetPage(page_ + columns_);
}
void TfrPreview::Last() {
  SetPage(AllPages());
}

const std::vector<double>& TfrPreview::ZoomSteps() {
  static const std::vector<double> steps{10, 25, 50, 75, 100, 150, 200};
  return steps;
}

void TfrPreview::SetZoom(double percent) {
  // A zoom set directly ends the fitting, so that a resize no longer overrides it; columns_ stays,
  // so two pages side by side remain so.
  fit_ = Fit::None;
  zoom_ = std::clamp(percent, 1.0, 1000.0);
  rezoom();
}

void TfrPreview::ZoomIn() {
  const auto& steps = ZoomSteps();
  // upper_bound passes over a step equal to the zoom, so 100 goes to 150 and a fitted 87 to 100;
  // at 200 or more nothing happens.
  const auto next = std::upper_bound(steps.begin(), steps.end(), zoom_);
  if (next != steps.end()) SetZoom(*next);
}

void TfrPreview::ZoomOut() {
  const auto& steps = ZoomSteps();
  // lower_bound finds the first step not below the zoom, and the one before it is smaller: 100 and
  // 87 both give 75, while 10 or less changes nothing.
  const auto next = std::lower_bound(steps.begin(), steps.end(), zoom_);
  if (next != steps.begin()) SetZoom(*std::prev(next));
}

void TfrPreview::OnePage() {
  fit_ = Fit::WholePage;
  columns_ = 1;
  rezoom();
}

void TfrPreview::PageWidth() {
  fit_ = Fit::Width;
  columns_ = 1;
  rezoom();
}

void TfrPreview::TwoPages() {
  fit_ = Fit::TwoPages;
  columns_ = 2;
  rezoom();
}

QRect TfrPreview::PageRect(int page) const {
  if (page < 1 || page > static_cast<int>(pageRects_.size())) return {};
  return pageRects_[page - 1];
}

void TfrPreview::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  // The view's size matters only to the fitting modes; a fixed zoom keeps its layout.
  if (fit_ != Fit::None) rezoom();
}

// Applies the fitting mode and lays the pages out anew, keeping the current page in view.
void TfrPreview::rezoom() {
  // Kept aside because relayout can move the scroll bar, and updateCurrentPage would then change
  // page_ before SetPage brings the page back.
  const int page = page_;
  applyFit();
  relayout();
  SetPage(page);
}

double TfrPreview::scale() const {
  return report_units::pixelsPerUnit(logicalDpiX()) * zoom_ / 100.0;
}

// The zoom at which the largest page fits the view as the mode asks.
void TfrPreview::applyFit() {
  if (fit_ == Fit::None || AllPages() == 0) return;
  int width = 0, height = 0;
  for (const auto& page : report_->PreparedPages()) {
    width = std::max(width, page->Width);
    height = std::max(height, page->Height);
  }
  // A pixel to spare for the rounding of page sizes.
  const QSize room = viewport()->size() - QSize(2 * pageGap + 1, 2 * pageGap + 1);
  const double perUnit = report_units::pixelsPerUnit(logicalDpiX());
  // Two pages also share the room with the gap between them: room 1010 and width 500 give (1010 -
  // 10) / 1000 = 1 pixel per unit.
  double fitScale =
      fit_ == Fit::TwoPages ? (room.width() - pageGap) / (2.0 * width) : room.width() / double(width);
  if (fit_ != Fit::Width) fitScale = std::min(fitScale, room.height() / static_cast<double>(height));
  zoom_ = std::max(1.0, fitScale / perUnit * 100.0);
  emit zoomChanged(zoom_);
}

void TfrPreview::relayout() {
  pageRects_.clear();
  int top = pageGap, canvasWidth = 0;
  const int count = AllPages();
  for (int first = 0; first < count; first += columns_) {
    int left = pageGap, rowHeight = 0;
    for (int i = first; i < std::min(count, first + columns_); ++i) {
      const auto& page = *report_->PreparedPages()[i];
      const QSize size(static_cast<int>(page.Width * scale() + 0.5),
                       static_cast<int>(page.Height * scale() + 0.5));
      pageRects_.emplace_back(QPoint(left, top), size);
      left += size.width() + pageGap;
      rowHeight = std::max(rowHeight, size.height());
    }
    canvasWidth = std::max(canvasWidth, left);
    top += rowHeight + pageGap;
  }
  canvas_->clearCache();
  canvas_->resize(std::max(canvasWidth, 1), std::max(top, 1));
  canvas_->update();
  // applyFit reports the zoom of the fitting modes, so this covers the fixed one.
  if (fit_ == Fit::None) emit zoomChanged(zoom_);
}

// The page whose rectangle holds the line a third down the view, or the next one below.
void TfrPreview::updateCurrentPage() {
  if (settingPage_ || pageRects_.empty()) return;
  const int line = verticalScrollBar()->value() + viewport()->height() / 3;
  // Starts from the last page, for a line that falls below every rectangle.
  int page = static_cast<int>(pageRects_.size());
  for (std::size_t i = 0; i < pageRects_.size(); ++i)
    if (pageRects_[i].bottom() >= line) {
      page = static_cast<int>(i) + 1;
      break;
    }
  if (page != page_) {
    page_ = page;
    emit pageChanged(page_);
  }
}
