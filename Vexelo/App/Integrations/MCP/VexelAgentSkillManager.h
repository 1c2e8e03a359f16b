#pragma once

// Copies the shipped agent demo skill, "SKILL.md", into the "record-vexelo-demo" folder of each
// agent's skills folder in the home folder (".cursor/skills", ".claude/skills",
// ".codex/skills"), and tells per agent whether it is there and whether it differs from the
// shipped one. Lives on the main thread; the files are read and written on its own worker.

#include <QObject>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vexelo {

class IntegrationWorkQueue;

enum class VexelAgentSkillClient { cursor, claude, codex };
std::string displayName(VexelAgentSkillClient client);

struct VexelAgentSkillInstallStatus {
    VexelAgentSkillClient client = VexelAgentSkillClient::cursor;
    // "SKILL.md" in the client's "record-vexelo-demo" skill folder.
    std::string destinationURL;
    bool isInstalled = false;
    bool updateAvailable = false;
    bool operator==(const VexelAgentSkillInstallStatus&) const = default;
};

// <home>/.<client>/skills/record-vexelo-demo/SKILL.md
std::filesystem::path agentSkillDestination(const std::filesystem::path& home,
                                            VexelAgentSkillClient client);

// The shipped skill among the application's resources.
std::filesystem::path shippedAgentSkillPath();

struct VexelAgentSkillEnvironment {
    std::optional<std::filesystem::path> homeDirectory;
    std::filesystem::path shippedSkill;
    // Asked on the main thread before an installed copy with other content is replaced; true to
    // replace it.
    std::function<bool(VexelAgentSkillClient client, const std::string& destination)>
        confirmReplace;
};

class VexelAgentSkillManager : public QObject {
    Q_OBJECT
public:
    // Looks at the installed copies at once.
    explicit VexelAgentSkillManager(VexelAgentSkillEnvironment environment,
                                    QObject* parent = nullptr);
    // Without a home folder, and without a first look: finds nothing and installs nothing.
    explicit VexelAgentSkillManager(QObject* parent = nullptr);
    ~VexelAgentSkillManager() override;

    std::vector<VexelAgentSkillInstallStatus> statuses;
    std::optional<std::string> lastMessage;
    std::optional<std::string> lastErrorMessage;

    virtual void refreshStatuses();
    virtual void install(VexelAgentSkillClient client);

    bool isBusy() const;

Q_SIGNALS:
    void changed();
    // A refresh or an install has handed its outcome back.
    void finished();

private:
    void setMessages(std::optional<std::string> message, std::optional<std::string> error);
    void writeSkill(VexelAgentSkillClient client, std::string bytes);
    void endInstall(VexelAgentSkillClient client, std::optional<std::string> error);

    VexelAgentSkillEnvironment m_environment;
    std::unique_ptr<IntegrationWorkQueue> m_work;
};

}  // namespace vexelo
