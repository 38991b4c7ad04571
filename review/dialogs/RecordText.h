#pragma once
// The fixed-width texts of the stored records as the dialogs' fields show them.
#include <QString>

#include "FixedText.h"

template <size_t Width>
QString fromRecord(const FixedText<Width>& text) {
  return QString::fromStdString(text.str());
}

// Cut to the field's width.
template <size_t Width>
void toRecord(FixedText<Width>& field, const QString& text) {
  field = text.toStdString();
}
