#pragma once
// The patient's sex as the study-data dialog offers it. A study keeps the item's text in the
// language of the workstation that stored it; the patient list keeps "F" or "M".
#include <array>
#include <string>

#include "Translation.h"

namespace patientsex {

// The items in the box's order, as message ids.
inline constexpr std::array<const char*, 3> items = {i18n::N_("N/C"), i18n::N_("Femenino"),
                                                     i18n::N_("Masculino")};
inline constexpr int female = 1;

// The item that a stored text names: its message id, its translation in any installed
// catalogue, or the patient list's "F" or "M"; -1 when it names none.
int itemOf(const std::string& stored);

// The stored text as the current language words its item; the text itself when it names none.
std::string shown(const std::string& stored);

}  // namespace patientsex
