#pragma once

// What the settings' runtime row reads and drives: whether the private Node.js runtime for
// browser automation is installed, current and enabled, and the operations that install, switch
// and remove it. An observable object of the main thread: views read its values and redraw on
// `changed`, which is emitted only when one of them changed.

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Vexelo/App/Integrations/BrowserRuntime/BrowserAutomationRuntimeDescriptor.h"

namespace vexelo {

struct BrowserAutomationRuntimeState {
    enum class Kind { installed, updateRequired, failed, notInstalled, downloading };
    Kind kind = Kind::notInstalled;
    bool enabled = false;  // of `installed`
    std::string text;      // the installed version of `updateRequired`, the message of `failed`
    bool operator==(const BrowserAutomationRuntimeState&) const = default;

    static BrowserAutomationRuntimeState installed(bool enabled) {
        return {Kind::installed, enabled, {}};
    }
    static BrowserAutomationRuntimeState updateRequired(std::string installedVersion) {
        return {Kind::updateRequired, false, std::move(installedVersion)};
    }
    static BrowserAutomationRuntimeState failed(std::string message) {
        return {Kind::failed, false, std::move(message)};
    }
    static BrowserAutomationRuntimeState of(Kind kind) { return {kind, false, {}}; }
};

class BrowserAutomationRuntimeManager : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    BrowserAutomationRuntimeState state;
    std::optional<BrowserAutomationRuntimeDescriptor> descriptor;
    std::optional<std::string> lastMessage;

    // Reads the descriptor again.
    virtual void load() = 0;
    // Calls `done` on the main thread when the install has ended, however it ended.
    virtual void install(std::function<void()> done) = 0;
    // Stops a download under way; the install then ends with what is on disk, as before it.
    virtual void cancelInstall() = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual void remove() = 0;
    virtual std::optional<std::int64_t> installedNodeSize() const = 0;

Q_SIGNALS:
    void changed();
};

// The application's manager, made on first use and kept while the application runs.
std::shared_ptr<BrowserAutomationRuntimeManager> sharedBrowserAutomationRuntimeManager();

}  // namespace vexelo
