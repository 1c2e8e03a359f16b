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
    void cancelInstall() override {
        // Its install ends at once: nothing is ever downloading.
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

IntegrationManagers unavailableIntegrationManagers(std::function<void(const std::string&)> copyText,
                                                   EditorExtensionEnvironment::Opener openURL) {
    IntegrationManagers managers;
    // Without a home folder or browsers to look at, nothing is found and nothing installs.
    managers.browserExtensions =
        std::make_shared<BrowserExtensionManager>(BrowserExtensionEnvironment{});
    managers.mcpInstaller = std::make_shared<VexelMCPInstallManager>(VexelMCPInstallEnvironment{});
    managers.agentSkills = std::make_shared<VexelAgentSkillManager>(VexelAgentSkillEnvironment{});
    EditorExtensionEnvironment nowhere;
    nowhere.copyText = std::move(copyText);
    nowhere.openURL = std::move(openURL);
    managers.editorExtensions = std::make_shared<VexelExtensionManager>(std::move(nowhere));
    managers.browserAutomation = std::make_shared<NoBrowserAutomationRuntimeManager>();
    return managers;
}

}  // namespace vexelo
