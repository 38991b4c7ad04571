// A conclusion of about 100 KB of RTF (styled Spanish paragraphs with accents, tabs and
// colours) read into a document, written from it, and parsed into events alone.
#include <benchmark/benchmark.h>

#include <string>

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

#include "RtfParser.h"
#include "RtfReader.h"
#include "RtfWriter.h"

namespace {

// A lower bound, not an exact size: generation stops at the first measured size of at least 102400
// bytes.
constexpr std::size_t kConclusionBytes = 100 * 1024;

// Appends one paragraph in five formats, then opens a new block, so the next call starts on an
// empty paragraph at the cursor.
void writeParagraph(QTextCursor& cursor, int index) {
  QTextCharFormat plain;
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  QTextCharFormat italic;
  italic.setFontItalic(true);
  italic.setFontPointSize(14);
  QTextCharFormat marked;
  marked.setFontUnderline(true);
  // Odd paragraphs get (200, 16, 32) and even ones (0, 16, 180), so the text alternates between
  // two colours.
  marked.setForeground(QColor(index % 2 ? 200 : 0, 16, index % 2 ? 32 : 180));
  cursor.insertText(QStringLiteral("Etapa %1:\t").arg(index), bold);
  cursor.insertText(QStringLiteral("Prueba de esfuerzo máxima, suficiente; frecuencia cardíaca "), plain);
  cursor.insertText(QStringLiteral("¿isquemia?"), italic);
  cursor.insertText(QStringLiteral(" sin cambios del ST, depresión de 0,5 mm en "), plain);
  cursor.insertText(QStringLiteral("V5 y V6"), marked);
  cursor.insertText(QStringLiteral(". ¡Recuperación normal! Ergometría clínica según protocolo de Bruce."),
                    plain);
  cursor.insertBlock();
}

std::string conclusionRtf() {
  QTextDocument document;
  QTextCursor cursor(&document);
  std::string rtf;
  for (int index = 1; rtf.size() < kConclusionBytes; ++index) {
    writeParagraph(cursor, index);
    // The size tested by the loop changes only here, so it ends right after a multiple of five
    // paragraphs; serialising the whole growing document each time would cost far more.
    if (index % 5 == 0) rtf = RtfWriter::write(document);
  }
  return RtfWriter::write(document);
}

// Built on the first call and kept, so the benchmarks share the same bytes; each calls it before
// its timed loop.
const std::string& conclusion() {
  static const std::string rtf = conclusionRtf();
  return rtf;
}

void BM_ReadConclusion(benchmark::State& state) {
  const std::string& rtf = conclusion();
  for (auto _ : state) {
    // A fresh document per pass keeps text from piling up; its construction and destruction are
    // timed too.
    QTextDocument document;
    RtfReader::read(rtf, document);
    benchmark::DoNotOptimize(document.characterCount());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * rtf.size()));
}
BENCHMARK(BM_ReadConclusion)->Unit(benchmark::kMillisecond);

void BM_WriteConclusion(benchmark::State& state) {
  QTextDocument document;
  // The document written is the one the reader produced, prepared outside the timing.
  RtfReader::read(conclusion(), document);
  std::size_t size = 0;
  for (auto _ : state) {
    const std::string rtf = RtfWriter::write(document);
    size = rtf.size();
    benchmark::DoNotOptimize(rtf.data());
  }
  state.counters["rtf_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_WriteConclusion)->Unit(benchmark::kMillisecond);

// The events alone, as the PDF conversion reads them.
void BM_ParseConclusion(benchmark::State& state) {
  const std::string& rtf = conclusion();
  RtfHandler ignoring;
  for (auto _ : state) benchmark::DoNotOptimize(RtfParser(rtf, ignoring).parse());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * rtf.size()));
}
BENCHMARK(BM_ParseConclusion)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Must precede the application object, which picks its platform plugin when constructed; a value
  // already set is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt sees only the program name, leaving the benchmark flags in argc and argv for Initialize. It
  // holds this count by reference, so the variable must outlive app.
  int qtArgc = 1;
  QGuiApplication app(qtArgc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
