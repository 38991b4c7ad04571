#pragma once
// Dates as the patient and study dialogs show and store them: the workstation's short date
// and time formats. A two-digit year reads into the hundred years that end this year.
#include <QDate>
#include <QDateTime>
#include <QString>

namespace shortdate {

QString dateText(const QDate& date);
QString dateTimeText(const QDateTime& dateTime);
// An invalid date or date-time when the text does not read in the format.
QDate readDate(const QString& text);
QDateTime readDateTime(const QString& text);

}  // namespace shortdate
