/*
 * Turns what is known about the extension in one editor into a badge state, and that state into
 * the sentences shown to the user. editorExtensionBadgeState makes the decision once, and both
 * sentence functions take its result, so badge and texts cannot disagree. The links are built
 * separately, from the editor table and the registry setting, and do not depend on the state.
 */
#include "Vexelo/App/Integrations/EditorExtension/EditorExtensionTexts.h"

#include <QString>
#include <QUrl>

#include "Vexelo/App/Integrations/EditorExtension/InstalledExtensionDetection.h"

namespace vexelo {

namespace {

// An empty version counts as unknown; otherwise the sentences would show a gap where the version
// belongs.
bool hasText(const std::optional<std::string>& text) {
    return text && !text->empty();
}

}  // namespace

EditorExtensionBadgeState editorExtensionBadgeState(
    const std::optional<std::string>& connectedVersion,
    const std::optional<std::string>& installedVersion, bool editorFound) {
    using Kind = EditorExtensionBadgeState::Kind;
    // A live connection outranks the disk, so the version shown is the connected one even when
    // another is installed.
    if (hasText(connectedVersion)) return {Kind::connected, *connectedVersion, false};
    if (hasText(installedVersion)) return {Kind::onDisk, *installedVersion, false};
    // `editorFound` matters only here: a version from either source wins even when the editor was
    // not found.
    return {Kind::notInstalled, {}, !editorFound};
}

std::string editorExtensionStatusSentence(const std::string& name,
                                          const EditorExtensionBadgeState& state) {
    using Kind = EditorExtensionBadgeState::Kind;
    switch (state.kind) {
        case Kind::connected:
            return name + " is connected and running Vexelo " + state.version + ".";
        case Kind::onDisk:
            return "Vexelo " + state.version + " is on disk for " + name +
                   " but is not connected. Reload the editor window, or install from Open VSX if "
                   "it is missing.";
        case Kind::notInstalled:
            if (state.editorMissing)
                return "Vexelo could not find a compatible " + name + " install.";
            return name +
                   " is installed. Add the Vexelo extension from Open VSX to stream editor "
                   "context.";
    }
    // Reached only for a value outside the enumeration; the cases above all return.
    return {};
}

std::string editorExtensionNextStepSentence(const std::string& name,
                                            const EditorExtensionBadgeState& state) {
    const std::string reload = "reload the " + name + " window (Ctrl+Shift+P → Reload Window)";
    if (state.kind == EditorExtensionBadgeState::Kind::connected)
        return "After a marketplace update, " + reload + " so the new build reconnects.";
    return "Install or update from Open VSX, then " + reload + " to connect.";
}

std::optional<std::string> extensionPageURL(const VexelSupportedEditor& editor) {
    if (!editor.extensionDeepLinkScheme || editor.extensionDeepLinkScheme->empty())
        return std::nullopt;
    // With the scheme "vscode" this gives "vscode:extension/" followed by the identifier.
    const std::string link =
        *editor.extensionDeepLinkScheme + ":extension/" + std::string(extensionIdentifier);
    if (!QUrl(QString::fromStdString(link), QUrl::StrictMode).isValid()) return std::nullopt;
    return link;
}

std::optional<std::string> marketplaceURL(const std::string& editorID) {
    const auto* editor = findSupportedEditor(editorID);
    // An unknown id and an editor without a scheme both give nothing, so the caller cannot tell
    // them apart.
    return editor ? extensionPageURL(*editor) : std::nullopt;
}

std::string publicListingURL() {
    // Trailing slashes are dropped so that exactly one separates the registry from the path,
    // whether the setting ends in none, one or several.
    std::string registry = VEXELO_EXTENSION_REGISTRY_URL;
    while (!registry.empty() && registry.back() == '/') registry.pop_back();
    return registry + "/extension/vexelo/vexelo";
}

std::string publicListingHost() {
    // Taken from the full listing address, so the host shown belongs to the page that is opened.
    // It is empty when the address has no host.
    const QUrl url(QString::fromStdString(publicListingURL()));
    return url.host().toStdString();
}

}  // namespace vexelo
