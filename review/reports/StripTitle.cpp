/*
 * Turns a stored stage-end title into the current language: it reads the title against the
 * catalogue of one language after another, then builds it again from the phase and number found. A
 * title that fits none of them comes back unchanged.
 */
#include "StripTitle.h"

#include <array>
#include <cctype>
#include <optional>
#include <string_view>

#include "Translation.h"

namespace {

constexpr std::array<const char*, 3> phaseWords = {i18n::N_("Reposo"), i18n::N_("Esfuerzo"),
                                                   i18n::N_("Recuperación")};
constexpr const char* stagePattern = i18n::N_("Fin de etapa %iº ");
constexpr std::array<const char*, 4> languages = {"es", "en", "it", "pt"};

struct StageEnd {
  std::size_t phase = 0;
  std::string number;  // empty: the bare phase word
};

bool allDigits(std::string_view text) {
  if (text.empty() || text.size() > 3) return false;
  for (const char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// The stage end the title names in the current language's default catalogue.
std::optional<StageEnd> readStageEnd(std::string_view title) {
  const std::string pattern = i18n::dgettext("default", stagePattern);
  const auto directive = pattern.find("%i");
  for (std::size_t phase = 0; phase < phaseWords.size(); ++phase) {
    const std::string word = i18n::dgettext("default", phaseWords[phase]);
    if (title == word) return StageEnd{phase, {}};
    // The length test keeps the texts before and after the number from overlapping in a short
    // title, and so keeps the number's computed length from going below zero.
    if (directive == std::string::npos || title.size() < pattern.size() - 2 + word.size()) continue;
    const std::string_view before = std::string_view(pattern).substr(0, directive);
    const std::string after = pattern.substr(directive + 2) + word;
    if (title.substr(0, before.size()) != before || title.substr(title.size() - after.size()) != after)
      continue;
    // "Fin de etapa 1º Reposo" begins with "Fin de etapa " and ends with "º Reposo", which leaves
    // "1". An empty remainder is refused by allDigits.
    const std::string_view number = title.substr(before.size(), title.size() - before.size() - after.size());
    if (allDigits(number)) return StageEnd{phase, std::string(number)};
  }
  return std::nullopt;
}

}  // namespace

std::string stripTitle(const std::string& stored) {
  std::optional<StageEnd> end;
  for (const char* language : languages) {
    // The switch ends with each pass, also on the break, so the lookups after the loop use the
    // caller's language again.
    const i18n::LanguageSwitch reading(language, i18n::textDomain());
    if ((end = readStageEnd(stored))) break;
  }
  if (!end) return stored;
  const std::string word = i18n::dgettext("default", phaseWords[end->phase]);
  if (end->number.empty()) return word;
  return i18n::substitute(i18n::dgettext("default", stagePattern), {end->number}) + word;
}
