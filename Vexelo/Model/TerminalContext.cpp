/*
 * Decides by a plain substring search over the application and window texts, so a window title
 * alone can make the answer true.
 */
#include "Vexelo/Model/TerminalContext.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace vexelo {

bool isTerminalContext(const std::optional<std::string>& appBundleID,
                       const std::optional<std::string>& appName,
                       const std::optional<std::string>& appCategory,
                       const std::optional<std::string>& windowTitle) {
    std::string joined;
    for (const std::optional<std::string>* field :
         {&appBundleID, &appName, &appCategory, &windowTitle}) {
        if (!*field) continue;
        // The space keeps a name from forming across two fields: "ki" and "tty" become "ki tty",
        // which does not match.
        if (!joined.empty()) joined += ' ';
        joined += **field;
    }
    // The unsigned char parameter matters, since std::tolower is undefined for negative values
    // other than EOF.
    std::transform(joined.begin(), joined.end(), joined.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static constexpr std::string_view terminalNames[] = {"terminal",  "iterm",   "warp",   "kitty",
                                                         "alacritty", "wezterm", "ghostty"};
    return std::any_of(std::begin(terminalNames), std::end(terminalNames),
                       [&](std::string_view name) { return joined.find(name) != joined.npos; });
}

}  // namespace vexelo
