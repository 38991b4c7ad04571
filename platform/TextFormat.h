#pragma once
// Numbers as text with a decimal point whatever the process locale: "%g", "%.Nf"
// and "%i" as stored in the files, and their readers.
#include <optional>
#include <string>
#include <string_view>

namespace text {

std::string formatG(double value);                    // printf "%g"
std::string formatFixed(double value, int decimals);  // printf "%.<decimals>f"
std::string formatInt(long long value);               // printf "%i"

// Readers in the manner of atof/atoi: leading blanks are skipped, the longest valid
// prefix is read, and text without a number gives nullopt.
std::optional<double> parseDouble(std::string_view text);
std::optional<long long> parseInt(std::string_view text);

// A decimal as typed on any desktop, with each "," read as the decimal point, for the
// readers above: texts are stored as typed.
std::string withDecimalPoint(std::string_view text);

// A stored decimal, read as parseDouble reads it with "," or "." as its decimal point:
// files written on a desktop with a decimal comma carry "2,7".
std::optional<double> parseStoredDecimal(std::string_view text);

}  // namespace text
