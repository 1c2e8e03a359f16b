#pragma once

// Tells which application is in front and names its front window. Keeps no state: every call
// reads the platform anew.

#include <cstdint>
#include <optional>
#include <string>

#include "Vexelo/Capture/ContextInfo.h"
#include "Vexelo/Capture/WorkspacePlatform.h"

namespace vexelo {

class ContextCollector {
public:
    explicit ContextCollector(WorkspacePlatform& workspace) : m_workspace(workspace) {}

    ContextInfo currentContext() const;
    // "ide", "terminal", "browser" or "other" from fragments of the lower-cased bundle
    // identifier and name, first matching rule wins.
    static std::string categorize(const std::optional<std::string>& bundleID,
                                  const std::string& name);
    // The name of the process's frontmost on-screen window at layer 0 that has a name.
    std::optional<std::string> frontWindowTitle(std::int64_t processIdentifier) const;

private:
    WorkspacePlatform& m_workspace;
};

}  // namespace vexelo
