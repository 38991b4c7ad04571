/*
 * Formats and reads dates in the workstation's short formats, moving a two-digit year into the
 * hundred years that end this year after Qt has parsed it.
 */
#include "ShortDate.h"

#include <QLocale>

#include "WorkstationLocale.h"

namespace shortdate {

namespace {

bool hasTwoDigitYear(const QString& format) {
  // "yyyy" contains "yy" too, so the long form is ruled out first.
  return !format.contains("yyyy") && format.contains("yy");
}

QDate intoRecentCentury(QDate date, const QString& format) {
  if (!date.isValid() || !hasTwoDigitYear(format)) return date;
  // With 2025 as this year, a date read as 2030 becomes 1930 and one read as 1925 becomes 2025.
  const int thisYear = QDate::currentDate().year();
  while (date.year() > thisYear) date = date.addYears(-100);
  while (date.year() <= thisYear - 100) date = date.addYears(100);
  return date;
}

QString dateTimeFormat() {
  return workstationShortDateFormat() + ' ' + workstationShortTimeFormat();
}

}  // namespace

QString dateText(const QDate& date) {
  return QLocale().toString(date, workstationShortDateFormat());
}

QString dateTimeText(const QDateTime& dateTime) {
  return QLocale().toString(dateTime, dateTimeFormat());
}

QDate readDate(const QString& text) {
  const QString format = workstationShortDateFormat();
  return intoRecentCentury(QLocale().toDate(text.trimmed(), format), format);
}

QDateTime readDateTime(const QString& text) {
  QDateTime read = QLocale().toDateTime(text.trimmed(), dateTimeFormat());
  if (read.isValid()) read.setDate(intoRecentCentury(read.date(), workstationShortDateFormat()));
  return read;
}

}  // namespace shortdate
