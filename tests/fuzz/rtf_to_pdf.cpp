// RTF from outside (a study's conclusion) laid out as PDF text. The first byte chooses the
// width of the box in points, from 0 up, so that narrow boxes break inside words; the rest
// is the RTF.
#include <QBuffer>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <string_view>

#include "TRTF2PDF.h"

namespace {

void makeApplication() {
  if (QCoreApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "fuzz_rtf_to_pdf";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
}

}  // namespace

// Fontconfig keeps its caches until the process ends; the application is never destroyed.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  makeApplication();
  QBuffer output;
  output.open(QIODevice::WriteOnly);
  QPdfWriter writer(&output);
  writer.setResolution(72);
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
  QPainter painter(&writer);
  const double width = data[0];
  TRTF2PDF(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), painter,
           QRectF(20, 20, width, 100))
      .Execute();
  return 0;
}
