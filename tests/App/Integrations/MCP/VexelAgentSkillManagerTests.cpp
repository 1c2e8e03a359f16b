/*
 * Exercises the skill manager against a throwaway home folder: where each agent's copy goes, when
 * a copy counts as outdated, when the user is asked, and what a failed install reports. The
 * fixture builds the manager on first use, so files a test writes earlier are already there for
 * the first status read. Installs finish through the event loop, and the fixture's helper settles
 * each one before a test looks at messages or disk. The confirm callback notes each question and
 * answers with a flag the test can flip at any time.
 */
#include <gtest/gtest.h>

#include "IntegrationTestSupport.h"
#include "Vexelo/App/Integrations/MCP/VexelAgentSkillManager.h"
#include "Vexelo/App/Integrations/MCP/VexelMCPTexts.h"

namespace vexelo {
namespace {

namespace fs = std::filesystem;
using Client = VexelAgentSkillClient;
using test::readAll;
using test::writeAll;

class AgentSkillFixture : public ::testing::Test {
protected:
    AgentSkillFixture() {
        // Settling runs a Qt event loop, which needs an application object first.
        test::ensureCoreApplication();
        shipped = home.path() / "share" / "SKILL.md";
        writeAll(shipped, "---\nname: record-vexelo-demo\n---\nRecord a demo.\n");
    }

    // Builds the manager once and settles it, so the statuses are filled in before the first
    // caller reads them.
    VexelAgentSkillManager& manager() {
        if (!m_manager) {
            VexelAgentSkillEnvironment environment;
            environment.homeDirectory = home.path();
            environment.shippedSkill = shipped;
            environment.confirmReplace = [this](Client client, const std::string& destination) {
                asked.emplace_back(client, destination);
                return replace;
            };
            m_manager = std::make_unique<VexelAgentSkillManager>(std::move(environment));
            EXPECT_TRUE(test::settle(*m_manager));
        }
        return *m_manager;
    }

    // A failed ASSERT leaves only this helper; the calling test records the failure and carries
    // on.
    void install(Client client) {
        manager().install(client);
        ASSERT_TRUE(test::settle(manager()));
    }

    // The enumerator's number is the index, so the list has to follow the enum's order; at()
    // throws if the list is shorter than that.
    const VexelAgentSkillInstallStatus& status(Client client) {
        return manager().statuses.at(std::size_t(client));
    }

    fs::path destination(const char* folder) const {
        return home.path() / folder / "skills" / "record-vexelo-demo" / "SKILL.md";
    }

    test::TemporaryHome home;
    fs::path shipped;
    bool replace = false;
    std::vector<std::pair<Client, std::string>> asked;

private:
    // Declared last and so destroyed first, while the home folder and the fields its callback uses
    // still exist.
    std::unique_ptr<VexelAgentSkillManager> m_manager;
};

TEST_F(AgentSkillFixture, EachAgentHasItsSkillsFolderInTheHome) {
    const auto& statuses = manager().statuses;
    ASSERT_EQ(statuses.size(), 3u);
    const std::pair<Client, const char*> expected[] = {
        {Client::cursor, ".cursor"}, {Client::claude, ".claude"}, {Client::codex, ".codex"}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(statuses[i].client, expected[i].first);
        EXPECT_EQ(statuses[i].destinationURL, destination(expected[i].second).string());
        EXPECT_FALSE(statuses[i].isInstalled);
        EXPECT_EQ(agentSkillActionTitle(statuses[i]), "Install");
    }
}

TEST_F(AgentSkillFixture, InstallsOnlyTheSkillFileAndReportsIt) {
    // Sits in the same folder as the skill, so an install that cleared or replaced the whole
    // folder would lose it.
    const fs::path neighbour = destination(".claude").parent_path() / "notes.md";
    writeAll(neighbour, "mine");
    install(Client::claude);
    EXPECT_EQ(
        manager().lastMessage,
        "Installed the Vexelo demo skill for Claude Code. Restart the agent session to load it.");
    EXPECT_EQ(manager().lastErrorMessage, std::nullopt);
    EXPECT_EQ(readAll(destination(".claude")), readAll(shipped));
    EXPECT_EQ(readAll(neighbour), "mine");
    EXPECT_TRUE(status(Client::claude).isInstalled);
    EXPECT_FALSE(status(Client::claude).updateAvailable);
    EXPECT_EQ(agentSkillActionTitle(status(Client::claude)), "Reinstall");
    EXPECT_FALSE(status(Client::codex).isInstalled);
    // An equal copy is written again without asking.
    install(Client::claude);
    EXPECT_TRUE(asked.empty());
}

TEST_F(AgentSkillFixture, AsksBeforeReplacingAnEditedCopy) {
    writeAll(destination(".codex"), "my edits");
    EXPECT_TRUE(status(Client::codex).updateAvailable);
    EXPECT_EQ(agentSkillActionTitle(status(Client::codex)), "Update");

    install(Client::codex);
    // Has to stop the test on failure, because the next line reads the first element.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], (std::pair{Client::codex, destination(".codex").string()}));
    EXPECT_EQ(readAll(destination(".codex")), "my edits");
    // A declined replacement is neither a success nor an error, so both messages stay empty.
    EXPECT_EQ(manager().lastMessage, std::nullopt);
    EXPECT_EQ(manager().lastErrorMessage, std::nullopt);

    // The callback reads this flag when it is asked, so the manager already built now gets a yes.
    replace = true;
    install(Client::codex);
    EXPECT_EQ(readAll(destination(".codex")), readAll(shipped));
    EXPECT_FALSE(status(Client::codex).updateAvailable);
    EXPECT_TRUE(manager().lastMessage.has_value());
}

TEST_F(AgentSkillFixture, AMissingShippedSkillFailsTheInstallButNotTheStatus) {
    writeAll(destination(".cursor"), "installed earlier");
    fs::remove(shipped);
    install(Client::cursor);
    ASSERT_TRUE(manager().lastErrorMessage.has_value());
    // Finding the text at position 0 means "starts with"; the reason that follows is left out of
    // the comparison.
    EXPECT_EQ(manager().lastErrorMessage->rfind("Could not install the demo skill for Cursor: ", 0),
              0u);
    EXPECT_EQ(manager().lastMessage, std::nullopt);
    EXPECT_TRUE(status(Client::cursor).isInstalled);
    // With no shipped file to compare against, the copy counts as installed but not as outdated.
    EXPECT_FALSE(status(Client::cursor).updateAvailable);
    EXPECT_EQ(readAll(destination(".cursor")), "installed earlier");
}

TEST_F(AgentSkillFixture, AFolderThatCannotBeMadeFailsWithItsReason) {
    // A regular file named skills makes it impossible to create the record-vexelo-demo folder
    // beneath it.
    writeAll(home.path() / ".claude" / "skills", "a file where the folder goes");
    install(Client::claude);
    ASSERT_TRUE(manager().lastErrorMessage.has_value());
    EXPECT_EQ(
        manager().lastErrorMessage->rfind("Could not install the demo skill for Claude Code: ", 0),
        0u);
    EXPECT_FALSE(status(Client::claude).isInstalled);
}

}  // namespace
}  // namespace vexelo
