/*
 * Reads the default QLocale again on every call and keeps nothing, so a changed locale applies
 * from the next call.
 */
#include "WorkstationLocale.h"

#include <QLocale>

#include "TextFormat.h"

QChar workstationDecimalSeparator() {
  const QString point = QLocale().decimalPoint();
  return point.isEmpty() ? QChar('.') : point.front();
}

QString workstationDecimal(double value, int decimals) {
  QString written = QString::fromStdString(text::formatFixed(value, decimals));
  written.replace(QChar('.'), workstationDecimalSeparator());
  return written;
}

// Years always in four digits: a stored birth date must keep its century.
QString workstationShortDateFormat() {
  QString format = QLocale().dateFormat(QLocale::ShortFormat);
  // The replacement hits every "yy", so a format that already has "yyyy" must be skipped or it
  // would double to eight letters; "dd/MM/yy" becomes "dd/MM/yyyy".
  if (!format.contains(QLatin1String("yyyy"))) format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
  return format;
}

QString workstationShortTimeFormat() {
  return QLocale().timeFormat(QLocale::ShortFormat);
}

QString toWorkstationDecimal(const QString& stored) {
  const QChar separator = workstationDecimalSeparator();
  const QChar other = separator == QChar(',') ? QChar('.') : QChar(',');
  QString text = stored;
  const qsizetype at = text.indexOf(other);
  // With a comma as separator "3.5" becomes "3,5"; text without the other separator is returned
  // unchanged.
  if (at >= 0) text[at] = separator;
  return text;
}
