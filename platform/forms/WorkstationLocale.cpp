#include "WorkstationLocale.h"

#include <QLocale>

QChar workstationDecimalSeparator() {
  const QString point = QLocale().decimalPoint();
  return point.isEmpty() ? QChar('.') : point.front();
}

QString workstationShortDateFormat() { return QLocale().dateFormat(QLocale::ShortFormat); }

QString workstationShortTimeFormat() { return QLocale().timeFormat(QLocale::ShortFormat); }

QString toWorkstationDecimal(const QString& stored) {
  const QChar separator = workstationDecimalSeparator();
  const QChar other = separator == QChar(',') ? QChar('.') : QChar(',');
  QString text = stored;
  const qsizetype at = text.indexOf(other);
  if (at >= 0) text[at] = separator;
  return text;
}
