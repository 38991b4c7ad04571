#pragma once
// Internal to the zip classes: a failure to open, read, create or write a file, told in the
// current language, naming it, with the system's reason (left out when 0).
#include <string>

#include "ErgoError.h"
#include "SystemReason.h"
#include "Translation.h"

[[noreturn]] inline void zipFileFailure(const char* pattern, const std::string& path, int reason) {
  std::string text = i18n::substitute(i18n::_(pattern), {path});
  if (reason != 0) text += " " + i18n::systemReason(reason);
  throw ErgoError(text);
}
