#pragma once
// The catalogue's and the records' std::string texts as the widgets take them.
#include <QString>
#include <string>

inline QString qs(const std::string& text) {
  return QString::fromStdString(text);
}
