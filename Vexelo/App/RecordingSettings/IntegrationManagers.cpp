#include "Vexelo/App/RecordingSettings/IntegrationManagers.h"

#include <QFileInfo>
#include <QTimer>

#include "Vexelo/App/RecordingSettings/IntegrationTexts.h"
#include "Vexelo/Protocol/Endpoint/VexelAgentEndpoint.h"

namespace vexelo {

namespace {

// Installing is left to a later version; until then each install says so.
constexpr const char* runtimeInstallUnavailable =
    "Browser Automation cannot be downloaded in this version of Vexelo.";

class NoEditorExtensionManager final : public VexelExtensionManager {
public:
    NoEditorExtensionManager(std::function<void(const std::string&)> copyText,
                             std::function<void(const std::string&)> openURL)
        : m_copyText(std::move(copyText)), m_openURL(std::move(openURL)) {}

    void openExtensionPage(const std::string& editorID) override {
        const auto* status = find(editorID);
        const auto url = status ? extensionPageURL(status->editor) : std::nullopt;
        if (!url) {
            lastErrorMessage = "This editor cannot open the Vexelo marketplace listing directly.";
        } else {
            lastErrorMessage.reset();
            if (m_openURL) m_openURL(*url);
        }
        Q_EMIT changed();
    }
    void installBundledExtension(const std::string& editorID) override {
        const auto* status = find(editorID);
        if (!status) return;
        if (!bundledExtension)
            lastErrorMessage = "Vexelo could not find the bundled Vexelo extension.";
        else if (!status->cliURL)
            lastErrorMessage = status->editor.displayName +
                               " is not available for automatic install on this computer.";
        Q_EMIT changed();
    }
    void copyInstallCommand(const std::string& editorID) override {
        const auto* status = find(editorID);
        if (!status) return;
        const auto outcome = editorExtensionCopyCommand(*status, bundledExtension);
        if (outcome.command && m_copyText) {
            m_copyText(*outcome.command);
            lastInstallMessage = outcome.message;
            lastErrorMessage.reset();
        } else {
            lastErrorMessage = outcome.message;
        }
        Q_EMIT changed();
    }
    void uninstallExtension(const std::string& editorID) override {
        const auto* status = find(editorID);
        if (!status) return;
        const std::string& name = status->editor.displayName;
        if (!status->cliURL)
            lastErrorMessage = name + " is not available for automatic removal on this computer.";
        else if (!status->installedVersion)
            lastErrorMessage = "Vexelo is not currently installed in " + name + ".";
        Q_EMIT changed();
    }

private:
    const VexelEditorInstallStatus* find(const std::string& editorID) const {
        for (const auto& status : editorStatuses)
            if (status.editor.editorID == editorID) return &status;
        return nullptr;
    }
    std::function<void(const std::string&)> m_copyText;
    std::function<void(const std::string&)> m_openURL;
};

class NoBrowserAutomationRuntimeManager final : public BrowserAutomationRuntimeManager {
public:
    void load() override {
        descriptor.reset();
        state = {};
        Q_EMIT changed();
    }
    void install(std::function<void()> done) override {
        if (state.kind == BrowserAutomationRuntimeState::Kind::downloading) return;
        lastMessage.reset();
        state = {BrowserAutomationRuntimeState::Kind::failed, false, runtimeInstallUnavailable};
        Q_EMIT changed();
        if (done) QTimer::singleShot(0, this, std::move(done));
    }
    void setEnabled(bool) override {
        // Without a runtime there is nothing to switch.
    }
    void remove() override {
        descriptor.reset();
        state = {};
        lastMessage = "Removed Browser Automation.";
        Q_EMIT changed();
    }
    std::optional<std::int64_t> installedNodeSize() const override { return std::nullopt; }
};

}  // namespace

IntegrationManagers unavailableIntegrationManagers(
    std::function<void(const std::string&)> copyText,
    std::function<void(const std::string&)> openURL) {
    IntegrationManagers managers;
    // Without a home folder or browsers to look at, nothing is found and nothing installs.
    managers.browserExtensions =
        std::make_shared<BrowserExtensionManager>(BrowserExtensionEnvironment{});
    managers.mcpInstaller = std::make_shared<VexelMCPInstallManager>(VexelMCPInstallEnvironment{});
    managers.agentSkills = std::make_shared<VexelAgentSkillManager>(VexelAgentSkillEnvironment{});
    managers.editorExtensions =
        std::make_shared<NoEditorExtensionManager>(std::move(copyText), std::move(openURL));
    managers.browserAutomation = std::make_shared<NoBrowserAutomationRuntimeManager>();
    return managers;
}

}  // namespace vexelo
