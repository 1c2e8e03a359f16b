/*
 * Reads and edits the clients' configurations without holding up the main thread. A refresh or an
 * install copies what it needs out of the manager, then hands m_work two callables: the first
 * touches the files and returns a plain result, the second takes that result and writes the
 * manager's states. States change through update(), which emits changed() when the value differs.
 * Claude Code and Codex get an entry merged into their own configuration by editConfigFile, while
 * Cursor is handed a link and its configuration is just read.
 */
#include "Vexelo/App/Integrations/MCP/VexelMCPInstallManager.h"

#include <unistd.h>

#include <QPointer>
#include <QStandardPaths>
#include <QString>
#include <cstdlib>
#include <system_error>

#include "Vexelo/App/Integrations/MCP/ConfigFileEdit.h"
#include "Vexelo/App/Integrations/MCP/IntegrationWorkQueue.h"
#include "Vexelo/App/Integrations/MCP/VexelMCPConfigFormats.h"
#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Foundation/UTF8.h"

namespace vexelo {

namespace fs = std::filesystem;

// An unset, empty or relative HOME gives none: for "" the first character is the terminator, not
// '/', so "" and "me/home" are both refused. A relative path would otherwise place the
// configurations under the current working folder.
std::optional<fs::path> realHomeDirectory() {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') return std::nullopt;
    return fs::path(home);
}

// The regular-file test is needed because folders usually carry the execute bit too and would pass
// access() alone. The error_code overload turns a failed lookup into false instead of an
// exception.
bool isExecutableFile(const std::string& path) {
    std::error_code error;
    return fs::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

namespace {

bool cursorInstalled() {
    if (!QStandardPaths::findExecutable(QStringLiteral("cursor")).isEmpty()) return true;
    return !QStandardPaths::locate(QStandardPaths::ApplicationsLocation,
                                   QStringLiteral("cursor.desktop"))
                .isEmpty();
}

// A file's text, or none when it is missing or cannot be read.
std::optional<std::string> readIfPresent(const fs::path& path) {
    try {
        return readFileText(path);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

struct MCPSnapshot {
    bool claude = false;
    bool codex = false;
    bool cursorPresent = false;
    bool cursor = false;
};

struct MCPInstallOutcome {
    std::optional<std::string> error;
};

// Configurations hold keys and tokens: a new one is the owner's alone.
constexpr mode_t privateFileMode = 0600;

void writeClaudeRegistration(const fs::path& home, const std::string& helperPath,
                             const std::function<void()>& beforeReplace) {
    ConfigFileEdit edit;
    edit.path = home / ".claude.json";
    edit.shownName = "~/.claude.json";
    edit.lockFolder = home / ".claude.json.lock";
    edit.merge = [&](const std::optional<std::string>& bytes) {
        return mergedClaudeConfig(bytes, helperPath);
    };
    edit.newFileMode = privateFileMode;
    edit.beforeReplace = beforeReplace;
    editConfigFile(edit);
}

void writeCodexRegistration(const fs::path& home, const std::string& helperPath,
                            const std::function<void()>& beforeReplace) {
    // Checked before the folder is made, so a path that TOML cannot hold leaves nothing behind on
    // disk.
    if (!isValidUTF8(helperPath))
        throw VexelMCPConfigError("The MCP helper's path is not UTF-8 text.");
    const fs::path folder = home / ".codex";
    std::error_code error;
    // A folder made here gets mode 0700; one that exists keeps its permissions. A failure throws,
    // and the install job turns it into the failed state's message.
    if (!fs::is_directory(folder, error)) {
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    }
    ConfigFileEdit edit;
    edit.path = folder / "config.toml";
    edit.shownName = "~/.codex/config.toml";
    edit.merge = [&](const std::optional<std::string>& bytes) {
        const std::string text = bytes.value_or(std::string());
        if (!isValidUTF8(text))
            throw VexelMCPConfigError("~/.codex/config.toml is not UTF-8 text.");
        return mergedCodexConfig(text, helperPath);
    };
    edit.newFileMode = privateFileMode;
    edit.beforeReplace = beforeReplace;
    editConfigFile(edit);
}

std::string clientName(VexelMCPClient client) {
    return client == VexelMCPClient::codex ? "Codex" : "Claude Code";
}

}  // namespace

VexelMCPInstallEnvironment VexelMCPInstallEnvironment::forHome(std::optional<fs::path> home) {
    VexelMCPInstallEnvironment environment;
    environment.homeDirectory = std::move(home);
    environment.cursorIsPresent = &cursorInstalled;
    return environment;
}

VexelMCPInstallManager::VexelMCPInstallManager(VexelMCPInstallEnvironment environment,
                                               QObject* parent)
    : QObject(parent),
      m_environment(std::move(environment)),
      m_work(std::make_unique<IntegrationWorkQueue>(this)) {}

VexelMCPInstallManager::VexelMCPInstallManager(QObject* parent)
    : VexelMCPInstallManager(VexelMCPInstallEnvironment{}, parent) {}

// The queue goes while the states and messages are still alive, since its callbacks write to them
// through `this`. The destructor is defined here because unique_ptr needs the complete
// IntegrationWorkQueue to delete it.
VexelMCPInstallManager::~VexelMCPInstallManager() {
    m_work.reset();
}

bool VexelMCPInstallManager::isBusy() const {
    return m_work->busy();
}

// The comparison covers kind and message, so setting the same failure twice in a row emits
// changed() once, while a different text emits it again.
void VexelMCPInstallManager::update(VexelMCPClientInstallState& field,
                                    VexelMCPClientInstallState state) {
    if (field == state) return;
    field = std::move(state);
    Q_EMIT changed();
}

void VexelMCPInstallManager::setState(VexelMCPClient client, VexelMCPClientInstallState state) {
    update(client == VexelMCPClient::codex ? codexState : claudeState, std::move(state));
}

void VexelMCPInstallManager::refreshStatuses() {
    // Copied here so that the worker's lambda does not read the manager, whose members belong to
    // the main thread.
    const auto home = m_environment.homeDirectory;
    const auto cursorIsPresent = m_environment.cursorIsPresent;
    m_work->run(
        [home, cursorIsPresent] {
            MCPSnapshot found;
            found.cursorPresent = cursorIsPresent && cursorIsPresent();
            // The answer about Cursor's presence is kept even without a home folder, so a present
            // Cursor shows as not installed rather than unavailable.
            if (!home) return found;
            found.claude = hasServerEntry(readIfPresent(*home / ".claude.json"));
            const auto codex = readIfPresent(*home / ".codex" / "config.toml");
            found.codex = codex && isValidUTF8(*codex) && hasCodexSection(*codex);
            if (found.cursorPresent)
                found.cursor = hasServerEntry(readIfPresent(*home / ".cursor" / "mcp.json"));
            return found;
        },
        [this](MCPSnapshot found) {
            using Kind = VexelMCPClientInstallState::Kind;
            auto seen = [](bool installed) {
                return VexelMCPClientInstallState::of(installed ? Kind::installed
                                                                : Kind::notInstalled);
            };
            // An install that is on its way tells its own outcome.
            if (claudeState.kind != Kind::installing) update(claudeState, seen(found.claude));
            if (codexState.kind != Kind::installing) update(codexState, seen(found.codex));
            // Cursor's state follows the snapshot whatever it was before. That is how
            // awaitingConfirmation ends: a refresh turns it into installed once ~/.cursor/mcp.json
            // holds the entry.
            update(cursorState, found.cursorPresent
                                    ? seen(found.cursor)
                                    : VexelMCPClientInstallState::of(Kind::unavailable));
            Q_EMIT finished();
        });
}

// The refusals at the top set a failed state and return without queuing work, so they are told by
// changed() and not by finished().
void VexelMCPInstallManager::install(VexelMCPClient client, const std::string& helperPath) {
    using Kind = VexelMCPClientInstallState::Kind;
    if (!isExecutableFile(helperPath)) {
        setState(client,
                 VexelMCPClientInstallState::failedWith("The bundled MCP helper is missing."));
        return;
    }
    if (!m_environment.homeDirectory) {
        setState(client, VexelMCPClientInstallState::failedWith(
                             "The home folder is not known: HOME is not set."));
        return;
    }
    auto& state = client == VexelMCPClient::codex ? codexState : claudeState;
    auto& message = client == VexelMCPClient::codex ? codexSuccessMessage : claudeSuccessMessage;
    // Read before the state becomes installing, which would wipe the answer. It picks the later
    // wording: an installed client reports "Reinstalled successfully.", one in another state,
    // failed included, "Installed successfully."
    const bool wasInstalled = state.kind == Kind::installed;
    if (message) {
        message.reset();
        Q_EMIT changed();
    }
    // Set before the work is queued, so a refresh that ends in the meantime sees installing and
    // leaves this client's state alone.
    setState(client, VexelMCPClientInstallState::of(Kind::installing));
    const fs::path home = *m_environment.homeDirectory;
    m_work->run(
        [client, home, helperPath, beforeReplace = m_environment.beforeReplace] {
            MCPInstallOutcome outcome;
            try {
                if (client == VexelMCPClient::codex)
                    writeCodexRegistration(home, helperPath, beforeReplace);
                else
                    writeClaudeRegistration(home, helperPath, beforeReplace);
            } catch (const std::exception& error) {
                outcome.error = error.what();
            }
            return outcome;
        },
        [this, client, wasInstalled](MCPInstallOutcome outcome) {
            if (outcome.error) {
                setState(client, VexelMCPClientInstallState::failedWith(*outcome.error));
            } else {
                // The message goes in before the state, so whoever reacts to installed finds it
                // there already and need not fall back to a general sentence.
                auto& message =
                    client == VexelMCPClient::codex ? codexSuccessMessage : claudeSuccessMessage;
                message = std::string(wasInstalled ? "Reinstalled" : "Installed") +
                          " successfully. Start a new " + clientName(client) +
                          " session to load it.";
                Q_EMIT changed();
                setState(client, VexelMCPClientInstallState::of(Kind::installed));
            }
            Q_EMIT finished();
        });
}

// Nothing here goes through m_work, so isBusy() and finished() do not cover Cursor's install; its
// progress shows in cursorState and changed().
void VexelMCPInstallManager::installInCursor(const std::string& helperPath) {
    using Kind = VexelMCPClientInstallState::Kind;
    if (!isExecutableFile(helperPath)) {
        update(cursorState,
               VexelMCPClientInstallState::failedWith("The bundled MCP helper is missing."));
        return;
    }
    const auto link = cursorInstallLink(helperPath);
    if (!link) {
        update(cursorState,
               VexelMCPClientInstallState::failedWith("The install link could not be created."));
        return;
    }
    if (!m_environment.openURL) {
        update(cursorState,
               VexelMCPClientInstallState::failedWith("Cursor did not accept the install link."));
        return;
    }
    // Set before the call because openURL may reply at once; in the other order installing would
    // overwrite that reply.
    update(cursorState, VexelMCPClientInstallState::of(Kind::installing));
    QPointer<VexelMCPInstallManager> self(this);
    m_environment.openURL(*link, [self](std::optional<std::string> failure) {
        // The pointer turns null when the manager is destroyed, so a late reply is dropped. A
        // reply without a failure means just that the link was taken, hence awaitingConfirmation
        // and not installed.
        if (!self) return;
        self->update(self->cursorState,
                     failure ? VexelMCPClientInstallState::failedWith(*failure)
                             : VexelMCPClientInstallState::of(Kind::awaitingConfirmation));
    });
}

}  // namespace vexelo
