#pragma once
// The system's reason for a failed call (an errno value) in the current language.
#include <string>

namespace i18n {

// The common reasons of file operations come from the "default" catalogue; any other is the
// system's own text.
std::string systemReason(int error);

}  // namespace i18n
