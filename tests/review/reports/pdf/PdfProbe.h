#pragma once
// Reads back a PDF as a reader sees it, through the poppler tools: document information,
// text in reading order, words with their boxes, fonts, images, and page renders.
#include <zlib.h>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

namespace pdfprobe {

// The standard output of a poppler tool; empty when it fails.
inline QString run(const QString& tool, const QStringList& arguments) {
  QProcess process;
  process.start(tool, arguments);
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0)
    return {};
  return QString::fromUtf8(process.readAllStandardOutput());
}

inline QString path(const std::filesystem::path& file) {
  return QString::fromStdString(file.string());
}

// pdfinfo's fields ("Pages", "Title", "Creator", "Page 1 size" ...), names with single blanks.
inline std::map<QString, QString> info(const std::filesystem::path& file) {
  std::map<QString, QString> fields;
  const QString output = run("pdfinfo", {"-f", "1", "-l", "999", path(file)});
  for (const QString& line : output.split('\n')) {
    const qsizetype colon = line.indexOf(':');
    if (colon > 0) fields[line.left(colon).simplified()] = line.mid(colon + 1).trimmed();
  }
  return fields;
}

inline QString text(const std::filesystem::path& file, bool layout = true) {
  QStringList arguments;
  if (layout) arguments << "-layout";
  return run("pdftotext", arguments << "-enc"
                                    << "UTF-8" << path(file) << "-");
}

struct Word {
  QString text;
  double xMin, yMin, xMax, yMax;  // points from the page's top-left corner
  int page;                       // from 1
};

inline std::vector<Word> words(const std::filesystem::path& file) {
  std::vector<Word> result;
  const QString html = run("pdftotext", {"-bbox", "-enc", "UTF-8", path(file), "-"});
  static const QRegularExpression pattern(
      R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  int page = 0;
  for (auto match = pattern.globalMatch(html); match.hasNext();) {
    const auto m = match.next();
    if (m.captured(0) == "<page ") {
      ++page;
      continue;
    }
    QString word = m.captured(5);
    word.replace("&amp;", "&").replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"");
    result.push_back({word, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                      m.captured(4).toDouble(), page});
  }
  return result;
}

// The base names of the fonts used (the subset prefix removed).
inline QStringList fonts(const std::filesystem::path& file) {
  QStringList names;
  const QStringList lines = run("pdffonts", {path(file)}).split('\n');
  for (qsizetype i = 2; i < lines.size(); ++i) {
    QString name = lines[i].section(' ', 0, 0, QString::SectionSkipEmpty);
    if (name.isEmpty()) continue;
    if (name.size() > 7 && name[6] == '+') name = name.mid(7);
    if (!names.contains(name)) names << name;
  }
  return names;
}

struct Image {
  int page, width, height, xPpi, yPpi;
  QString color, encoding;
};

inline std::vector<Image> images(const std::filesystem::path& file) {
  std::vector<Image> result;
  const QStringList lines = run("pdfimages", {"-list", path(file)}).split('\n');
  for (qsizetype i = 2; i < lines.size(); ++i) {
    const QStringList f = lines[i].split(' ', Qt::SkipEmptyParts);
    // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
    if (f.size() < 14 || f[2] != "image") continue;
    result.push_back({f[0].toInt(), f[3].toInt(), f[4].toInt(), f[12].toInt(), f[13].toInt(), f[5], f[8]});
  }
  return result;
}

// Every Flate stream of the file inflated, one after the other: page contents show their
// drawing operators.
inline std::string contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string pdf{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string result;
  for (std::size_t at = pdf.find("stream\n"); at != std::string::npos; at = pdf.find("stream\n", at)) {
    at += 7;
    z_stream zs{};
    inflateInit(&zs);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(pdf.data() + at));
    zs.avail_in = static_cast<uInt>(pdf.size() - at);
    char chunk[65536];
    int status = Z_OK;
    while (status == Z_OK) {
      zs.next_out = reinterpret_cast<Bytef*>(chunk);
      zs.avail_out = sizeof chunk;
      status = inflate(&zs, Z_NO_FLUSH);
      result.append(chunk, sizeof chunk - zs.avail_out);
    }
    inflateEnd(&zs);
  }
  return result;
}

// Page `page` (from 1) rendered at the resolution; a null image when it fails.
inline QImage render(const std::filesystem::path& file, int page, int dpi,
                     const std::filesystem::path& prefix) {
  run("pdftoppm", {"-png", "-r", QString::number(dpi), "-f", QString::number(page), "-l",
                   QString::number(page), "-singlefile", path(file), path(prefix)});
  return QImage(path(prefix) + ".png");
}

}  // namespace pdfprobe
