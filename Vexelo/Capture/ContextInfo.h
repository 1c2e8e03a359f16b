#pragma once

// Which application is in front, what kind of application it is and what its front window is
// called.

#include <optional>
#include <string>

namespace vexelo {

struct ContextInfo {
    std::optional<std::string> appBundleID;
    std::string appName;
    // "ide", "terminal", "browser" or "other".
    std::string appCategory;
    std::optional<std::string> windowTitle;

    bool operator==(const ContextInfo&) const = default;
};

}  // namespace vexelo
