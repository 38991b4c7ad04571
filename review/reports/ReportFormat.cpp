/*
 * Turns stored study values into the text that reports print, with the workstation's date format
 * and decimal separator, and reads numbers back from such text. Input that can't be read raises no
 * error here: depending on the method it becomes question marks, dashes, the text as it stands, or
 * zero.
 */
#include "ReportFormat.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <cctype>
#include <cmath>
#include <cstdio>

#include "PatientHeight.h"
#include "PatientSex.h"
#include "QtText.h"
#include "ShortDate.h"
#include "TextFormat.h"
#include "WorkstationLocale.h"

namespace reportformat {

std::string decimal(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  // Rounds halves away from zero before the text is made, so 1.25 with one decimal gives 1.3.
  double rounded = std::round(value * scale) / scale;
  if (rounded == 0.0) rounded = 0.0;  // no "-0"
  std::string text = text::formatFixed(rounded, decimals);
  const QChar separator = workstationDecimalSeparator();
  if (separator != '.')
    if (const auto point = text.find('.'); point != std::string::npos)
      text.replace(point, 1, QString(separator).toStdString());
  return text;
}

namespace {

QDateTime stampToDateTime(const std::string& stamp) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // The three date fields are required and the time is optional: a stamp of eight digits gives
  // midnight.
  if (std::sscanf(stamp.c_str(), "%4d%2d%2d%2d%2d%2d", &year, &month, &day, &hour, &minute, &second) < 3)
    return {};
  const QDate date(year, month, day);
  if (!date.isValid()) return {};
  QTime time(hour, minute, second);
  // A broken time does not cost the date: it falls back to midnight.
  if (!time.isValid()) time = QTime(0, 0);
  return QDateTime(date, time);
}

}  // namespace

std::string stampDate(const std::string& stamp) {
  const QDateTime dateTime = stampToDateTime(stamp);
  return dateTime.isValid() ? shortdate::dateText(dateTime.date()).toStdString() : "???";
}

std::string stampDateTime(const std::string& stamp) {
  const QDateTime dateTime = stampToDateTime(stamp);
  if (!dateTime.isValid()) return "???";
  return (shortdate::dateText(dateTime.date()) + ' ' +
          QLocale().toString(dateTime.time(), workstationShortTimeFormat()))
      .toStdString();
}

namespace {

std::string twoFields(long long first, long long second) {
  char text[48];
  std::snprintf(text, sizeof text, "%02lld:%02lld", first, second);
  return text;
}

// Seconds rounded to milliseconds, then truncated, as a clock shows them.
long long wholeSeconds(double seconds) {
  // 59.9996 becomes 60.0001 and gives 60, while 59.99 gives 59; a negative time counts as 0.
  return static_cast<long long>(std::floor(std::max(0.0, seconds) + 0.0005));
}

}  // namespace

// Minutes are not carried into hours: 3725 seconds give 62:05.
std::string minutesSeconds(double seconds) {
  const long long total = wholeSeconds(seconds);
  return twoFields(total / 60, total % 60);
}

// Seconds are dropped, not rounded: 3725 seconds give 01:02.
std::string hoursMinutes(double seconds) {
  const long long minutes = wholeSeconds(seconds) / 60;
  return twoFields(minutes / 60, minutes % 60);
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n\f\v");
  return text.substr(first, last - first + 1);
}

std::optional<double> workstationNumber(const std::string& text) {
  QString plain = qs(text::withDecimalPoint(trimmed(text)));
  const QChar separator = workstationDecimalSeparator();
  // The number is parsed in the C locale, so the workstation's separator has to become a point
  // first. Text after the number, as in "72 kg", makes the parse fail.
  if (separator != '.') plain.replace(separator, '.');
  bool ok = false;
  const double value = QLocale::c().toDouble(plain, &ok);
  return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

std::string studyText(const std::string& key, const std::string& stored) {
  const std::string text = trimmed(stored);
  if (text.empty()) return "---";
  if (key == "patient/gender") return patientsex::shown(text);
  const auto number = workstationNumber(text);
  // A unit is added only to a plain number, so a weight stored as "72 kg" doesn't get a second
  // one.
  if (key == "patient/weight" && number) return text + " kg";
  if (key == "patient/height" && number && patientheight::inMetres(*number)) return text + " m";
  return text;
}

std::string bodyMassIndex(const std::string& height, const std::string& weight) {
  const auto h = workstationNumber(height);
  const auto w = workstationNumber(weight);
  if (!h || !w || *w == 0.0 || !patientheight::inMetres(*h)) return "---";
  char text[64];
  // 70 kg at 1.75 m give 70 / 3.0625 = 22.86. An index below 10 gets a leading space from the
  // field width of 5.
  std::snprintf(text, sizeof text, "%5.2f", *w / (*h * *h));
  std::string result = text;
  const QChar separator = workstationDecimalSeparator();
  if (const auto point = result.find('.'); point != std::string::npos && separator != '.')
    result.replace(point, 1, QString(separator).toStdString());
  return result;
}

long long leadingInt(const std::string& text) {
  // A result of 0 can also mean that no number was found.
  return text::parseInt(text).value_or(0);
}

double leadingDouble(const std::string& text) {
  return text::parseStoredDecimal(text).value_or(0.0);
}

bool isTrue(const std::string& text) {
  if (text.size() != 4) return false;
  const char* word = "true";
  // The cast matters: tolower is undefined for a negative char, which an accented letter may give.
  for (std::size_t i = 0; i < 4; ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
  return true;
}

}  // namespace reportformat
