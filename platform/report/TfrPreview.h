#pragma once
// The preview of a prepared report: its pages, one under the other (or two side by side),
// in a scroll area, at a zoom in percent of their real size on the screen. The current
// page is the one at the top of the view.
#include <QScrollArea>
#include <vector>

class TfrReport;
class PreviewCanvas;

class TfrPreview : public QScrollArea {
  Q_OBJECT
 public:
  explicit TfrPreview(QWidget* parent = nullptr);
  ~TfrPreview() override;

  // Shows the report's prepared pages (none for null) from the first page. The report
  // must outlive the connection; connect again after preparing it anew.
  void Connect(TfrReport* report);
  TfrReport* Report() const { return report_; }

  int AllPages() const;
  // The current page, counted from 1; 0 without pages.
  int Page() const { return page_; }
  // Scrolls the page to the top of the view; numbers out of range go to the first or last.
  void SetPage(int page);
  void First();
  void Prev();
  void Next();
  void Last();

  // The zoom steps of ZoomIn and ZoomOut, in percent.
  static const std::vector<double>& ZoomSteps();
  double Zoom() const { return zoom_; }
  // Sets the zoom (clamped to 1..1000 percent) and leaves the fitting modes.
  void SetZoom(double percent);
  // The smallest step above the zoom; nothing at the last step or above.
  void ZoomIn();
  // The largest step below the zoom; nothing at the first step or below.
  void ZoomOut();
  // Fitting modes, kept when the view is resized: the whole page, the page width, two
  // whole pages side by side.
  void OnePage();
  void PageWidth();
  void TwoPages();
  int Columns() const { return columns_; }

  // Where a page lies in the scrolled canvas, device pixels; empty when out of range.
  QRect PageRect(int page) const;

 signals:
  void pageChanged(int page);
  void zoomChanged(double percent);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  enum class Fit { None, WholePage, Width, TwoPages };
  friend class PreviewCanvas;

  double scale() const;  // device pixels per report unit
  void applyFit();
  void rezoom();
  void relayout();
  void updateCurrentPage();

  TfrReport* report_ = nullptr;
  PreviewCanvas* canvas_ = nullptr;
  std::vector<QRect> pageRects_;
  double zoom_ = 100;
  Fit fit_ = Fit::None;
  int columns_ = 1;
  int page_ = 0;
  bool settingPage_ = false;
};
