#pragma once
// Colours as stored in settings, the colour catalogue and the controls' colour tables: the
// decimal text of 0x00BBGGRR, red in the low byte.
#include <QColor>

#include <string>

QColor colorFromCode(long code);
long codeFromColor(const QColor& color);
// The colour of a stored decimal text; false when the text is not a whole number.
bool parseColorCode(const std::string& text, QColor& color);
