#pragma once

// The runtime manager that downloads, verifies, installs, switches and removes the private
// Node.js runtime. Its values live on the main thread; every file read or write, the download,
// the digests, the extraction and the child processes run on one worker thread of its own, one
// job after another, and hand their outcome back to the main thread.

#include <QThread>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "Vexelo/App/Integrations/BrowserRuntime/BrowserAutomationRuntimeManager.h"
#include "Vexelo/App/Integrations/BrowserRuntime/BrowserAutomationRuntimeRelease.h"
#include "Vexelo/Foundation/Date.h"

namespace vexelo {

struct BrowserAutomationRuntimeEnvironment {
    // The folder the agent API folder is under: $HOME. Empty: none is known, and every
    // operation fails saying so.
    std::filesystem::path home;
    // `uname`'s machine name.
    std::function<std::string()> architecture;
    // The release for a machine name. Runs on the worker thread, since finding the registry may
    // ask npm.
    std::function<BrowserAutomationRuntimeRelease(const std::string&)> release;
    // The version an install must bring; an installed runtime of another asks for an update.
    std::string runtimeVersion = pinnedBrowserAutomationNodeVersion;
    // How long `node --version` may take, and how long a download may go without a byte.
    std::chrono::milliseconds processTimeLimit{15000};
    std::chrono::milliseconds downloadStallLimit{60000};
    // The least a download must bring in each window of this length (a server that trickles a
    // byte now and then is never stalled, and would never end).
    std::int64_t minimumDownloadBytesPerWindow = std::int64_t{256} << 10;
    std::chrono::milliseconds downloadRateWindow{30000};
    // A larger download is refused as it arrives.
    std::int64_t maximumArchiveBytes = std::int64_t{512} << 20;
    std::function<Date()> now;

    // $HOME, the machine's name, and the registry from the settings, else npm's configuration.
    static BrowserAutomationRuntimeEnvironment application();
};

// Where the runtime is downloaded from: the `configured` address when there is one, else the
// registry npm itself uses (`npm config get registry` run in `home`, which also reads npm's
// environment and every configuration file), else the `registry=` line of `home`'s ".npmrc"
// when npm cannot answer. Blocks while npm runs. Throws BrowserAutomationRuntimeError when none
// names one.
std::string browserAutomationRegistryAddress(
    const std::string& configured, const std::filesystem::path& home,
    const std::string& npmProgram = "npm",
    std::chrono::milliseconds npmTimeLimit = std::chrono::seconds(20));

class InstallingBrowserAutomationRuntimeManager final : public BrowserAutomationRuntimeManager {
public:
    explicit InstallingBrowserAutomationRuntimeManager(
        BrowserAutomationRuntimeEnvironment environment, QObject* parent = nullptr);
    ~InstallingBrowserAutomationRuntimeManager() override;

    void load() override { refresh({}); }
    void install(std::function<void()> done) override;
    void cancelInstall() override;
    void setEnabled(bool enabled) override { setEnabled(enabled, {}); }
    void remove() override { remove({}); }
    std::optional<std::int64_t> installedNodeSize() const override { return m_nodeSize; }

    // The same operations, calling `done` on the main thread once their outcome is in the
    // manager's values (at once when there is nothing to do).
    void refresh(std::function<void()> done);
    void setEnabled(bool enabled, std::function<void()> done);
    void remove(std::function<void()> done);

    bool isInstalling() const { return m_installing; }

private:
    class Worker;
    struct Staged;

    void assign(BrowserAutomationRuntimeState newState,
                std::optional<BrowserAutomationRuntimeDescriptor> newDescriptor,
                std::optional<std::string> newMessage, std::optional<std::int64_t> newSize);
    void finishInstall(const Staged& staged);
    void failInstall(const std::string& message);
    void endInstall();

    BrowserAutomationRuntimeEnvironment m_environment;
    std::optional<std::int64_t> m_nodeSize;
    bool m_installing = false;
    bool m_cancelling = false;
    int m_pendingRemovals = 0;
    std::function<void()> m_installDone;
    QThread m_thread;
    Worker* m_worker = nullptr;
};

}  // namespace vexelo
