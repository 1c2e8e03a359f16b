#pragma once

// What the settings card reads besides the window's state, and what the Advanced tab's
// integration cards are handed: the window's state, these services and the card's settings.

#include <QPointer>
#include <QString>
#include <functional>
#include <string>

#include "Vexelo/App/RecordingSettings/IntegrationManagers.h"
#include "Vexelo/App/RecordingWindow/RecordingWindowState.h"
#include "Vexelo/Foundation/Date.h"
#include "Vexelo/Foundation/Observation.h"

class QSettings;

namespace vexelo {

class BrowserBridge;
class IDEBridge;

// The services the card reads besides the window's state.
struct RecordingSettingsEnvironment {
    IDEBridge* ideBridge = nullptr;
    BrowserBridge* browserBridge = nullptr;
    IntegrationManagers managers;
    // The agent bridge's listener (none: not running), and where the card subscribes to its
    // changes (none: it reads it again with everything else).
    std::function<AgentBridgeStatus()> agentBridgeStatus;
    std::function<Subscription(std::function<void()>)> observeAgentBridge;
    // Where "VexelIDEAutomationEnabled" lives; none: the application's settings.
    QSettings* settings = nullptr;
    // The path of the MCP server program.
    std::string mcpHelperPath;
    std::function<Date()> now;
    std::function<void(const QString&)> copyText;
    // Hands an address to the desktop; the reply says why it did not open.
    EditorExtensionEnvironment::Opener openURL;

    // The application's: the shared bridges, this build's managers, the clipboard and the
    // desktop's URL handler.
    static RecordingSettingsEnvironment application();
};

// An integration card's parts: built anew each time the Advanced tab opens.
struct IntegrationCardContext {
    RecordingWindowState& state;
    RecordingSettingsEnvironment& environment;
    // The settings the card writes.
    QSettings* settings;
    // The settings card: a reply that comes after it is gone does nothing.
    QPointer<QObject> owner;
};

}  // namespace vexelo
