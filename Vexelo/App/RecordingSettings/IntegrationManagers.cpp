#include "Vexelo/App/RecordingSettings/IntegrationManagers.h"

#include <QFileInfo>
#include <QTimer>

#include "Vexelo/App/RecordingSettings/IntegrationTexts.h"
#include "Vexelo/Protocol/Endpoint/VexelAgentEndpoint.h"

namespace vexelo {

std::string displayName(BrowserTelemetryBrowser browser) {
    return browser == BrowserTelemetryBrowser::safari ? "Safari" : "Chrome";
}

std::string displayName(VexelAgentSkillClient client) {
    switch (client) {
        case VexelAgentSkillClient::cursor:
            return "Cursor";
        case VexelAgentSkillClient::claude:
            return "Claude Code";
        case VexelAgentSkillClient::codex:
            return "Codex";
    }
    return {};
}

std::vector<BrowserTelemetryBrowser> BrowserExtensionManager::installedBrowsers() const {
    std::vector<BrowserTelemetryBrowser> found;
    for (auto browser : {BrowserTelemetryBrowser::safari, BrowserTelemetryBrowser::chrome})
        if (appURLs.count(browser)) found.push_back(browser);
    return found;
}

namespace {

// Installing is left to a later version; until then each install says so.
constexpr const char* mcpInstallUnavailable =
    "Automatic installation is not available in this version of Vexelo. Copy the MCP config "
    "below instead.";
constexpr const char* skillInstallUnavailable =
    "the demo skill is not included in this version of Vexelo.";
constexpr const char* runtimeInstallUnavailable =
    "Browser Automation cannot be downloaded in this version of Vexelo.";

class NoBrowserExtensionManager final : public BrowserExtensionManager {
public:
    BrowserInstallAvailability installAvailability(BrowserTelemetryBrowser) const override {
        return {};
    }
    void refresh() override {
        appURLs.clear();
        lastErrorMessage.reset();
        std::string found;
        for (auto browser : installedBrowsers())
            found += (found.empty() ? "" : ", ") + displayName(browser);
        lastStatusMessage = found.empty() ? "No supported browsers were found on this computer."
                                          : "Browser status refreshed for " + found + ".";
        Q_EMIT changed();
    }
    void performInstallAction(BrowserTelemetryBrowser browser) override {
        refresh();
        lastErrorMessage.reset();
        lastStatusMessage = browserUnavailableNote(browser);
        Q_EMIT changed();
    }
};

class NoMCPInstallManager final : public VexelMCPInstallManager {
public:
    void refreshStatuses() override {
        claudeState =
            VexelMCPClientInstallState::of(VexelMCPClientInstallState::Kind::notInstalled);
        codexState = VexelMCPClientInstallState::of(VexelMCPClientInstallState::Kind::notInstalled);
        // No Cursor is looked for, so none is found.
        cursorState = VexelMCPClientInstallState::of(VexelMCPClientInstallState::Kind::unavailable);
        Q_EMIT changed();
    }
    void install(VexelMCPClient client, const std::string& helperPath) override {
        auto& state = client == VexelMCPClient::claudeCode ? claudeState : codexState;
        state = VexelMCPClientInstallState::failedWith(isExecutable(helperPath)
                                                           ? mcpInstallUnavailable
                                                           : "The bundled MCP helper is missing.");
        Q_EMIT changed();
    }
    void installInCursor(const std::string& helperPath) override {
        cursorState = VexelMCPClientInstallState::failedWith(
            isExecutable(helperPath) ? "The install link could not be created."
                                     : "The bundled MCP helper is missing.");
        Q_EMIT changed();
    }

private:
    static bool isExecutable(const std::string& path) {
        const QFileInfo info(QString::fromStdString(path));
        return info.isFile() && info.isExecutable();
    }
};

class NoAgentSkillManager final : public VexelAgentSkillManager {
public:
    void refreshStatuses() override {
        const auto home = VexelAgentEndpoint::userHomeDirectory().value_or("/");
        auto destination = [&](const char* folder) {
            return (home / folder / "skills" / "record-vexelo-demo" / "SKILL.md").string();
        };
        statuses = {{VexelAgentSkillClient::cursor, destination(".cursor"), false, false},
                    {VexelAgentSkillClient::claude, destination(".claude"), false, false},
                    {VexelAgentSkillClient::codex, destination(".codex"), false, false}};
        Q_EMIT changed();
    }
    void install(VexelAgentSkillClient client) override {
        lastErrorMessage = "Could not install the demo skill for " + displayName(client) + ": " +
                           skillInstallUnavailable;
        Q_EMIT changed();
    }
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
    managers.browserExtensions = std::make_shared<NoBrowserExtensionManager>();
    managers.mcpInstaller = std::make_shared<NoMCPInstallManager>();
    managers.agentSkills = std::make_shared<NoAgentSkillManager>();
    EditorExtensionEnvironment nowhere;
    nowhere.copyText = std::move(copyText);
    nowhere.openURL = std::move(openURL);
    managers.editorExtensions = std::make_shared<VexelExtensionManager>(std::move(nowhere));
    managers.browserAutomation = std::make_shared<NoBrowserAutomationRuntimeManager>();
    return managers;
}

}  // namespace vexelo
