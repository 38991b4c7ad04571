#pragma once
// Decimal numbers of the protocol forms: the number a text begins with, read with a point or
// a comma as the decimal separator. Values are written with workstationDecimal.
#include <QString>

#include <optional>

// Leading blanks are skipped, then an optional sign, digits, and one separator ('.' or ',')
// followed by digits; whatever comes after is ignored ("3,5 km/h" is 3.5). nullopt when the
// text does not begin with a number.
std::optional<double> leadingDecimal(const QString& text);
