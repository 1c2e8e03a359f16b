#pragma once

// Registers VexelMCP with Claude Code and Codex by editing their configurations in the home
// folder, hands Cursor its one-click install link, and tells for each whether its configuration
// names the server. Lives on the main thread; reading and writing the files happens on its own
// worker, and each outcome comes back as a state and a message.

#include <QObject>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vexelo {

class IntegrationWorkQueue;

struct VexelMCPClientInstallState {
    enum class Kind {
        failed,
        checking,
        unavailable,
        notInstalled,
        installing,
        awaitingConfirmation,
        installed
    };
    Kind kind = Kind::notInstalled;
    std::string message;  // of `failed`
    static VexelMCPClientInstallState of(Kind kind) { return {kind, {}}; }
    static VexelMCPClientInstallState failedWith(std::string text) {
        return {Kind::failed, std::move(text)};
    }
    bool operator==(const VexelMCPClientInstallState&) const = default;
};

enum class VexelMCPClient { claudeCode, codex };

struct VexelMCPInstallEnvironment {
    // The folder the configurations are in; none when the account has no home folder.
    std::optional<std::filesystem::path> homeDirectory;
    // Whether Cursor is installed; runs on the worker.
    std::function<bool()> cursorIsPresent;
    // Hands a link to the desktop; the reply, on the main thread, says why nothing took it.
    using OpenReply = std::function<void(std::optional<std::string> failure)>;
    std::function<void(const std::string& link, OpenReply reply)> openURL;
    // Runs on the worker between a configuration's merge and its replacement (tests change the
    // file there).
    std::function<void()> beforeReplace;

    // HOME, Cursor looked for as a program on PATH or a desktop entry, and no link handler.
    static VexelMCPInstallEnvironment forHome(std::optional<std::filesystem::path> home);
};

class VexelMCPInstallManager : public QObject {
    Q_OBJECT
public:
    explicit VexelMCPInstallManager(VexelMCPInstallEnvironment environment,
                                    QObject* parent = nullptr);
    // Without a home folder: finds nothing and installs nothing.
    explicit VexelMCPInstallManager(QObject* parent = nullptr);
    ~VexelMCPInstallManager() override;

    VexelMCPClientInstallState claudeState;
    VexelMCPClientInstallState codexState;
    VexelMCPClientInstallState cursorState;
    std::optional<std::string> claudeSuccessMessage;
    std::optional<std::string> codexSuccessMessage;

    // Looks again at the three configurations.
    virtual void refreshStatuses();
    virtual void install(VexelMCPClient client, const std::string& helperPath);
    virtual void installInCursor(const std::string& helperPath);

    // A refresh or an install is still on its way.
    bool isBusy() const;

Q_SIGNALS:
    void changed();
    // A refresh or an install has handed its outcome back.
    void finished();

private:
    void setState(VexelMCPClient client, VexelMCPClientInstallState state);
    void update(VexelMCPClientInstallState& field, VexelMCPClientInstallState state);

    VexelMCPInstallEnvironment m_environment;
    std::unique_ptr<IntegrationWorkQueue> m_work;
};

// The account's home folder: HOME when it holds an absolute path, never the password database.
std::optional<std::filesystem::path> realHomeDirectory();

// Whether the file at `path` is an executable regular file.
bool isExecutableFile(const std::string& path);

}  // namespace vexelo
