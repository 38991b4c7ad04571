// The sample report of the PDF export tests (memos in every frame style, rotated text,
// pictures, a rich-text conclusion, a trend and a signal strip) as the exported PDF shows
// it, rendered by poppler, beside the same pages drawn by the report renderer for the
// preview.
#include <QPainter>
#include <functional>

#include "../review/reports/pdf/PdfProbe.h"
#include "../review/reports/pdf/SampleReport.h"
#include "Scene.h"
#include "TempDir.h"
#include "TfrPDFExportFilter2.h"
#include "TfrPageRenderer.h"

namespace {

constexpr int dpi = 96;

// The pages side by side on a grey ground, tops aligned.
QImage sideBySide(const std::vector<QImage>& pages) {
  int width = 20, height = 0;
  for (const QImage& page : pages) {
    width += page.width() + 20;
    height = std::max(height, page.height() + 40);
  }
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(0x80, 0x80, 0x80));
  QPainter painter(&image);
  int x = 20;
  for (const QImage& page : pages) {
    painter.drawImage(x, 20, page);
    x += page.width() + 20;
  }
  return image;
}

QImage exportScene(const SceneContext&) {
  const auto report = sample::document();
  const TempDir dir;
  const auto file = dir / "informe.pdf";
  TfrPDFExportFilter2::ExportToFile(*report, file.string());
  std::vector<QImage> pages;
  for (int page = 1; page <= static_cast<int>(report->PreparedPages().size()); ++page)
    pages.push_back(pdfprobe::render(file, page, dpi, dir / "page"));
  return sideBySide(pages);
}

QImage previewScene(const SceneContext&) {
  const auto report = sample::document();
  std::vector<QImage> pages;
  for (const auto& page : report->PreparedPages()) pages.push_back(TfrPageRenderer::Render(*page, dpi));
  return sideBySide(pages);
}

const SceneRegistration exported("report-pdf-export", exportScene);
const SceneRegistration previewed("report-pdf-preview", previewScene);

}  // namespace
