// RTF from outside (a study's conclusion, another editor's file): read into a document,
// written and read again. What the writer makes must read back to the same RTF.
#include <cstdlib>
#include <string>
#include <string_view>

#include <QGuiApplication>
#include <QTextDocument>

#include "RtfReader.h"
#include "RtfWriter.h"

namespace {

void makeApplication() {
  if (QCoreApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "fuzz_rtf_reader";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  makeApplication();
  QTextDocument document;
  RtfReader::read(std::string_view(reinterpret_cast<const char*>(data), size), document);
  const std::string written = RtfWriter::write(document);

  QTextDocument reread;
  reread.setDefaultFont(document.defaultFont());
  RtfReader::read(written, reread);
  if (RtfWriter::write(reread) != written) std::abort();
  return 0;
}
