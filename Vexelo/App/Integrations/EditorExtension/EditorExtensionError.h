#pragma once

// A failure of the editor extension manager's own steps: a domain text, an integer code and the
// sentence the settings show after "Could not install the Vexelo extension in <editor>: ".

#include <string>

namespace vexelo {

struct EditorExtensionError {
    std::string domain;
    int code = 0;
    std::string description;
    bool operator==(const EditorExtensionError&) const = default;
};

inline constexpr const char* editorExtensionProcessErrorDomain = "VexelExtensionManager.Process";
inline constexpr const char* editorExtensionAccessErrorDomain = "VexelExtensionManager.Access";
inline constexpr const char* editorExtensionInstallErrorDomain = "VexelExtensionManager.Install";
inline constexpr const char* editorExtensionUninstallErrorDomain =
    "VexelExtensionManager.Uninstall";

}  // namespace vexelo
