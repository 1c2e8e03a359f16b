#pragma once

// What the settings say about the extension in one editor: which of three states it is in, the
// status and troubleshooting sentences, and the links to its page in the editor's own
// marketplace view and on the public registry.

#include <optional>
#include <string>

#include "Vexelo/App/Integrations/EditorExtension/EditorDiscovery.h"

namespace vexelo {

struct EditorExtensionBadgeState {
    enum class Kind { connected, onDisk, notInstalled };
    Kind kind = Kind::notInstalled;
    // The connected or the installed version.
    std::string version;
    // Of `notInstalled`: neither the editor's folder nor its tool was found.
    bool editorMissing = false;
    bool operator==(const EditorExtensionBadgeState&) const = default;
};

// Connected (a non-empty connected version), else on disk (a non-empty installed version), else
// not installed.
EditorExtensionBadgeState editorExtensionBadgeState(
    const std::optional<std::string>& connectedVersion,
    const std::optional<std::string>& installedVersion, bool editorFound);
std::string editorExtensionStatusSentence(const std::string& name,
                                          const EditorExtensionBadgeState& state);
// The troubleshooting hint.
std::string editorExtensionNextStepSentence(const std::string& name,
                                            const EditorExtensionBadgeState& state);

// "<scheme>:extension/vexelo.vexelo", or nothing for an editor without a scheme.
std::optional<std::string> extensionPageURL(const VexelSupportedEditor& editor);
// The same for an editor of the table; nothing for an id that is not in it.
std::optional<std::string> marketplaceURL(const std::string& editorID);
inline constexpr const char* noMarketplaceListingMessage =
    "This editor cannot open the Vexelo marketplace listing directly.";

// The extension's page on the public registry (the registry's address is a build setting), and
// its host.
std::string publicListingURL();
std::string publicListingHost();

}  // namespace vexelo
