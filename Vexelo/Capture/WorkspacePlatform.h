#pragma once

// What the context collector reads of the platform: the frontmost application and the window
// server's list of on-screen windows.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vexelo {

struct FrontmostApplication {
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> localizedName;
    std::int64_t processIdentifier = 0;
};

// One entry of the window list; a missing value is a key the entry does not carry.
struct WindowListEntry {
    std::optional<std::int64_t> ownerPID;
    std::optional<std::int64_t> layer;
    std::optional<std::string> name;
};

class WorkspacePlatform {
public:
    virtual ~WorkspacePlatform() = default;
    virtual std::optional<FrontmostApplication> frontmostApplication() = 0;
    // On-screen windows without desktop elements, front to back; nothing when the list cannot
    // be read.
    virtual std::optional<std::vector<WindowListEntry>> onScreenWindowList() = 0;
};

}  // namespace vexelo
