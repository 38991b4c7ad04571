#pragma once
// Internal to review/reports: the texts both report templates print. Numbers use the
// workstation's decimal separator; clock texts keep whole minutes or hours past the hour
// or the day.
#include <optional>
#include <string>

namespace reportformat {

// The value rounded to `decimals` places (halves away from zero), as the patterns "0" and
// "0.0" print it; a value that rounds to zero never prints a minus sign.
std::string decimal(double value, int decimals);

// A 14-digit stamp (year, month, day, hour, minute, second) as the workstation's short
// date, or its short date and short time; "???" when it is not a valid date.
std::string stampDate(const std::string& stamp);
std::string stampDateTime(const std::string& stamp);

// Whole minutes, then seconds (truncated): 3725 s gives "62:05".
std::string minutesSeconds(double seconds);
// Whole hours, then minutes: 90000 s gives "25:00".
std::string hoursMinutes(double seconds);

// The text without leading and trailing white space.
std::string trimmed(const std::string& text);

// A whole number written with the workstation's decimal separator, a point or a comma;
// nullopt when the text is not one number.
std::optional<double> workstationNumber(const std::string& text);

// A study text as the templates print it: without surrounding blanks, "---" when nothing
// remains; the patient's sex ("patient/gender") as the current language words its item; a
// weight that reads as a number with " kg", a height that reads as metres with " m".
std::string studyText(const std::string& key, const std::string& stored);

// weight ÷ height² as "%5.2f"; "---" when either is not a number, the weight is 0 or the
// height is not in metres.
std::string bodyMassIndex(const std::string& height, const std::string& weight);

// The leading integer of the text as the C library reads it; 0 when there is none.
long long leadingInt(const std::string& text);
// The leading decimal of the text (decimal comma or point) as the C library reads it; 0 when none.
double leadingDouble(const std::string& text);

// Whether the text is "true" without regard to case.
bool isTrue(const std::string& text);

}  // namespace reportformat
