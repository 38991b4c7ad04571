#pragma once
// The user's number and date conventions, read from QLocale (the default locale, so tests
// may set it with QLocale::setDefault).
#include <QChar>
#include <QString>

QChar workstationDecimalSeparator();
// printf "%.<decimals>f" with the workstation's decimal separator.
QString workstationDecimal(double value, int decimals);
QString workstationShortDateFormat();  // with a four-digit year
QString workstationShortTimeFormat();
// A stored number with the other separator turned into the workstation's (first occurrence).
QString toWorkstationDecimal(const QString& stored);
