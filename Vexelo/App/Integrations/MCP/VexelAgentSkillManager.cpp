/*
 * Installs the shipped demo skill into the home folder of each supported agent and reports which
 * copies are present or outdated. File work runs as steps on the manager's work queue, which get
 * copies of paths and bytes; their results come back on the manager's thread, where the public
 * state is changed and signals are sent. An install first looks at the present copy, asks the user
 * only if its content differs, then writes, sets the messages and queues a fresh status scan.
 */
#include "Vexelo/App/Integrations/MCP/VexelAgentSkillManager.h"

#include "Vexelo/App/Integrations/MCP/IntegrationWorkQueue.h"
#include "Vexelo/Foundation/ApplicationResources.h"
#include "Vexelo/Foundation/PackageFile.h"

namespace vexelo {

namespace fs = std::filesystem;

namespace {

// The statuses are listed in this order.
constexpr VexelAgentSkillClient allAgentSkillClients[] = {
    VexelAgentSkillClient::cursor, VexelAgentSkillClient::claude, VexelAgentSkillClient::codex};

const char* dotFolder(VexelAgentSkillClient client) {
    switch (client) {
        case VexelAgentSkillClient::cursor:
            return ".cursor";
        case VexelAgentSkillClient::claude:
            return ".claude";
        case VexelAgentSkillClient::codex:
            return ".codex";
    }
    return "";
}

// Missing and unreadable files both give none; callers that need the reason call readFileText
// themselves.
std::optional<std::string> readSkill(const fs::path& path) {
    try {
        return readFileText(path);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Gives one status per client even without a home folder; those entries then keep their defaults
// apart from the client. It works from its arguments alone, so it can run on the worker.
std::vector<VexelAgentSkillInstallStatus> skillStatuses(const std::optional<fs::path>& home,
                                                        const fs::path& shipped) {
    std::vector<VexelAgentSkillInstallStatus> found;
    const auto shippedBytes = readSkill(shipped);
    for (const auto client : allAgentSkillClients) {
        VexelAgentSkillInstallStatus status;
        status.client = client;
        if (home) {
            const fs::path destination = agentSkillDestination(*home, client);
            status.destinationURL = destination.string();
            if (const auto installed = readSkill(destination)) {
                status.isInstalled = true;
                // The comparison is by bytes, so a copy the user edited counts as having an update
                // too. An unreadable shipped skill reports no update.
                status.updateAvailable = shippedBytes && *shippedBytes != *installed;
            }
        }
        found.push_back(std::move(status));
    }
    return found;
}

// What an install found before it writes.
struct SkillInstallLook {
    std::optional<std::string> error;
    std::string shippedBytes;
    // An installed copy with other content, which the user decides about.
    bool differs = false;
};

// Gives none on success and the reason otherwise. Exceptions are caught here because a step on the
// work queue must not throw.
std::optional<std::string> writtenSkill(const fs::path& destination, const std::string& bytes) {
    try {
        fs::create_directories(destination.parent_path());
        writeFileAtomically(destination, bytes);
        return std::nullopt;
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
}

}  // namespace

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

// For the home folder "/home/u" and codex this gives
// "/home/u/.codex/skills/record-vexelo-demo/SKILL.md".
fs::path agentSkillDestination(const fs::path& home, VexelAgentSkillClient client) {
    return home / dotFolder(client) / "skills" / "record-vexelo-demo" / "SKILL.md";
}

fs::path shippedAgentSkillPath() {
    return applicationResourcesDirectory() / "AgentSkills" / "record-vexelo-demo" / "SKILL.md";
}

// The scan is only queued here: statuses is filled once the event loop delivers the result.
VexelAgentSkillManager::VexelAgentSkillManager(VexelAgentSkillEnvironment environment,
                                               QObject* parent)
    : QObject(parent),
      m_environment(std::move(environment)),
      m_work(std::make_unique<IntegrationWorkQueue>(this)) {
    refreshStatuses();
}

// Starts no scan, so statuses stays as it is until one is asked for.
VexelAgentSkillManager::VexelAgentSkillManager(QObject* parent)
    : QObject(parent), m_work(std::make_unique<IntegrationWorkQueue>(this)) {}

VexelAgentSkillManager::~VexelAgentSkillManager() {
    // The running step still posts its result to this object, so the worker is stopped before any
    // other part of the manager goes.
    m_work.reset();
}

bool VexelAgentSkillManager::isBusy() const {
    return m_work->busy();
}

// Replaces both texts together, so an old error cannot stand beside a new success; changed is sent
// only if one of them differs.
void VexelAgentSkillManager::setMessages(std::optional<std::string> message,
                                         std::optional<std::string> error) {
    if (lastMessage == message && lastErrorMessage == error) return;
    lastMessage = std::move(message);
    lastErrorMessage = std::move(error);
    Q_EMIT changed();
}

// The paths are copied into the step so that the worker never reads the manager. The signal
// finished follows every scan, even one that found nothing new.
void VexelAgentSkillManager::refreshStatuses() {
    const auto home = m_environment.homeDirectory;
    const auto shipped = m_environment.shippedSkill;
    m_work->run([home, shipped] { return skillStatuses(home, shipped); },
                [this](std::vector<VexelAgentSkillInstallStatus> found) {
                    if (found != statuses) {
                        statuses = std::move(found);
                        Q_EMIT changed();
                    }
                    Q_EMIT finished();
                });
}

void VexelAgentSkillManager::install(VexelAgentSkillClient client) {
    if (!m_environment.homeDirectory) {
        // Nothing is queued for the install itself; the scan started by endInstall sends finished.
        endInstall(client, "the home folder is not known: HOME is not set.");
        return;
    }
    const fs::path destination = agentSkillDestination(*m_environment.homeDirectory, client);
    const fs::path shipped = m_environment.shippedSkill;
    m_work->run(
        [destination, shipped] {
            SkillInstallLook look;
            try {
                look.shippedBytes = readFileText(shipped);
            } catch (const std::exception& error) {
                look.error = error.what();
                return look;
            }
            const auto installed = readSkill(destination);
            // Stays false when the shipped skill could not be read, because that case returned
            // above with an error.
            look.differs = installed && *installed != look.shippedBytes;
            // An absent, unreadable or equal copy is written without asking.
            if (!look.differs) look.error = writtenSkill(destination, look.shippedBytes);
            return look;
        },
        [this, client, destination](SkillInstallLook look) {
            if (look.differs && !look.error) {
                // Without a confirm callback the answer is no, so a differing copy is never
                // replaced unasked.
                const bool replace = m_environment.confirmReplace &&
                                     m_environment.confirmReplace(client, destination.string());
                if (replace) {
                    // Sends no finished yet, since the write is a further step that reports by
                    // itself.
                    writeSkill(client, std::move(look.shippedBytes));
                } else {
                    // A refusal leaves the file and the last messages as they were.
                    Q_EMIT finished();
                }
                return;
            }
            endInstall(client, look.error);
            // Marks the end of the install; the scan queued by endInstall sends finished once
            // more.
            Q_EMIT finished();
        });
}

// Reached only from install, which has checked that the home folder is set. The bytes are those
// compared before the question, so the user gets the version that was asked about.
void VexelAgentSkillManager::writeSkill(VexelAgentSkillClient client, std::string bytes) {
    const fs::path destination = agentSkillDestination(*m_environment.homeDirectory, client);
    m_work->run([destination, bytes] { return writtenSkill(destination, bytes); },
                [this, client](std::optional<std::string> error) {
                    endInstall(client, std::move(error));
                    Q_EMIT finished();
                });
}

void VexelAgentSkillManager::endInstall(VexelAgentSkillClient client,
                                        std::optional<std::string> error) {
    if (error)
        setMessages(std::nullopt,
                    "Could not install the demo skill for " + displayName(client) + ": " + *error);
    else
        setMessages("Installed the Vexelo demo skill for " + displayName(client) +
                        ". Restart the agent session to load it.",
                    std::nullopt);
    // Scans after a failure as well, so the statuses follow what is really on disk.
    refreshStatuses();
}

}  // namespace vexelo
