// make_help MARKDOWN PDF: lays the user's guide out as an A4 PDF (the help file).
#include <QFile>
#include <QGuiApplication>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_help MARKDOWN PDF\n");
    // Status 2 means wrong arguments, 1 an unreadable source.
    return 2;
  }
  // Has to be set before the application object, which loads the platform plugin when constructed;
  // "offscreen" lets the tool run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  QFile source(QString::fromLocal8Bit(argv[1]));
  if (!source.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "make_help: cannot read %s\n", argv[1]);
    return 1;
  }
  QTextDocument document;
  document.setDefaultFont(QFont(QStringLiteral("Liberation Sans"), 11));
  document.setMarkdown(QString::fromUtf8(source.readAll()));
  QPdfWriter pdf(QString::fromLocal8Bit(argv[2]));
  pdf.setTitle(QStringLiteral("Ondrelix ECG"));
  pdf.setPageSize(QPageSize(QPageSize::A4));
  // Page size and margins are set before print, which breaks the text into pages to suit the
  // writer.
  pdf.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
  document.print(&pdf);
  return 0;
}
