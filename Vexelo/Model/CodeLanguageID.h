#pragma once

// Whether an editor's language identifier names a programming, markup, data or shell language.

#include <optional>
#include <string>

namespace vexelo {

// Compares the lower-cased identifier exactly with the known ones; no trimming, no prefixes. An
// absent identifier is no code language.
bool isCodeLanguageID(const std::optional<std::string>& language);

}  // namespace vexelo
