#pragma once

// Whether the front application of a context change is a terminal.

#include <optional>
#include <string>

namespace vexelo {

// True when the lower-cased fields, joined with spaces, contain one of the known terminal names
// ("terminal", "iterm", "warp", "kitty", "alacritty", "wezterm", "ghostty"). Absent fields are
// left out; all four absent is no terminal.
bool isTerminalContext(const std::optional<std::string>& appBundleID,
                       const std::optional<std::string>& appName,
                       const std::optional<std::string>& appCategory,
                       const std::optional<std::string>& windowTitle);

}  // namespace vexelo
