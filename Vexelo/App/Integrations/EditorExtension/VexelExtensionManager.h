#pragma once

// The installer and status source of the editor extension. For each supported editor it knows
// whether the editor's command-line tool and extensions folder are on this computer and which
// version of the extension that folder holds; it knows the shipped package and the newest
// published release. It installs, updates and removes the extension with the editor's own tool
// and waits until the folder shows the result. Lives on the main thread; its disk reads run on
// the thread pool, its tools as child processes and its manifest download through the network
// manager, each handing the result back to the main thread. `changed` follows every write that
// changes a value.

#include <QObject>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/App/Integrations/EditorExtension/EditorDiscovery.h"
#include "Vexelo/App/Integrations/EditorExtension/EditorExtensionReleases.h"

class QNetworkAccessManager;

namespace vexelo {

// Everything the manager reads of its surroundings; a default one finds nothing.
struct EditorExtensionEnvironment {
    EditorDiscoveryPlaces places;
    // Where "VexelExtension/vexelo-extension-bundle.json" is looked for; empty: no package.
    std::filesystem::path resourcesDirectory;
    // The user's own folder in which each install makes its private user-data folder.
    std::filesystem::path privateFolderParent;
    std::optional<std::string> manifestURLVariable;
    std::optional<std::string> manifestURLSetting;
    // The tools' environment, to which HOME is set to the home folder.
    std::map<std::string, std::string> processEnvironment;
    std::chrono::milliseconds commandTimeLimit = std::chrono::minutes(2);
    std::chrono::milliseconds verificationTimeout = std::chrono::seconds(20);
    std::chrono::milliseconds pollInterval = std::chrono::seconds(1);
    std::chrono::milliseconds manifestTimeout = std::chrono::seconds(15);
    // The steady clock when empty.
    std::function<std::chrono::steady_clock::time_point()> now;
    std::function<void(const std::string&)> copyText;
    // Hands an address to the desktop; the reply, on the main thread, says why it did not open.
    using OpenReply = std::function<void(std::optional<std::string> failure)>;
    using Opener = std::function<void(const std::string& address, OpenReply reply)>;
    Opener openURL;

    // This process's: $HOME, $PATH, the installed resources, the runtime folder (else the cache
    // folder), the manifest address of the environment and of the build.
    static EditorExtensionEnvironment application(std::function<void(const std::string&)> copyText,
                                                  Opener openURL);
};

class VexelExtensionManager : public QObject {
    Q_OBJECT
public:
    enum class OperationKind { install, uninstall };

    explicit VexelExtensionManager(EditorExtensionEnvironment environment = {},
                                   QObject* parent = nullptr);
    ~VexelExtensionManager() override;

    // The application's manager, made with these functions on the first call and refreshed
    // then; kept to the end of the process.
    static std::shared_ptr<VexelExtensionManager> shared(
        std::function<void(const std::string&)> copyText,
        EditorExtensionEnvironment::Opener openURL);

    // Observed state, written by the manager.
    std::optional<BundledVexelExtensionInfo> bundledExtension;
    // One per supported editor, in table order; empty until the first refresh.
    std::vector<VexelEditorInstallStatus> editorStatuses;
    std::optional<VexelRemoteExtensionRelease> remoteRelease;
    std::optional<std::string> lastErrorMessage;
    std::optional<std::string> lastInstallMessage;
    bool isRefreshing = false;
    std::optional<std::string> activeEditorOperationID;
    std::optional<OperationKind> activeOperationKind;

    // Every operation calls its `done` on the main thread once it has ended, however it ended.

    // The shipped package, the statuses and the remote release again.
    void refresh(std::function<void()> done = {});
    void refreshEditorStatuses(std::function<void()> done = {});
    void fetchRemoteRelease(std::function<void()> done = {});
    bool isRemoteNewer() const;

    // Installs or replaces the extension from the shipped package, then waits until the editor's
    // folder lists that version or a newer one.
    void installBundledExtension(const std::string& editorID, std::function<void()> done = {});
    // Removes it with the editor's tool (by hand when the tool fails but its folder is there),
    // then waits until the folder no longer lists it.
    void uninstallExtension(const std::string& editorID, std::function<void()> done = {});
    // Puts a shell command that installs the shipped package on the clipboard.
    void copyInstallCommand(const std::string& editorID, std::function<void()> done = {});
    // Opens the extension's page in the editor's own marketplace view, or its public listing in
    // the browser; what the desktop could not open is the error line.
    void openExtensionPage(const std::string& editorID);
    void openPublicListing();

Q_SIGNALS:
    void changed();

private:
    struct Wait;
    struct Prepared;
    template <class T>
    void set(T& field, T value);
    void open(const std::string& address);
    void publish();
    // Looks the editor up (an id that is not in the table ends the operation at once, with no
    // change), stops without a shipped package when the operation needs one, and hands on the
    // editor's status read afresh.
    void prepare(
        const std::string& editorID, bool needsPackage, std::function<void()> done,
        std::function<void(const VexelSupportedEditor&, Prepared, std::function<void()>)> next);
    // The checks passed: marks the operation running and runs the tool with a fresh private
    // user-data folder.
    void begin(const VexelSupportedEditor& editor, OperationKind kind, Prepared prepared,
               std::function<void()> done);
    std::map<std::string, std::string> toolEnvironment() const;
    // An operation that stops before it starts its work, with this failure.
    void refuse(const std::string& message, const std::function<void()>& done);
    void installWithTool(const VexelSupportedEditor& editor, const std::string& cli,
                         const std::filesystem::path& folder, const std::filesystem::path& data,
                         std::function<void()> done);
    void uninstallWithTool(const VexelSupportedEditor& editor, const std::string& cli,
                           const std::filesystem::path& folder, const std::filesystem::path& data,
                           std::function<void()> done);
    void removeByHand(const VexelSupportedEditor& editor, const std::filesystem::path& folder,
                      const std::filesystem::path& data, std::function<void()> done);
    void poll(std::shared_ptr<Wait> wait);
    void fail(const std::string& prefix, const EditorExtensionError& error,
              const std::filesystem::path& data, std::function<void()> done);
    void finish(const std::filesystem::path& data, std::function<void()> done);
    std::chrono::steady_clock::time_point now() const;

    EditorExtensionEnvironment m_environment;
    QNetworkAccessManager* m_network = nullptr;
    bool m_dirty = false;
};

// The summary of the manager's shipped package against its remote release.
std::optional<std::string> remoteReleaseSummary(const VexelExtensionManager& manager);

}  // namespace vexelo
