#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "../../Support/TestMedia.h"
#include "Vexelo/Agent/Bridge/VexelAgentRunFolders.h"

namespace vexelo::run_folder_tests {

namespace fs = std::filesystem;

// A run folder as a run that was killed leaves it: private, with its lock file (the kernel let
// the lock go with the process) and a half-written export.
fs::path endedRun(const fs::path& base, const std::string& name, bool withLockFile) {
    const fs::path folder = base / name;
    fs::create_directories(folder / "vexelo-export-1");
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    std::ofstream(folder / "vexelo-export-1" / "Demo.mp4") << "half a movie";
    if (withLockFile) std::ofstream(folder / ".run.lock");
    return folder;
}

void age(const fs::path& folder) {
    fs::last_write_time(folder, fs::file_time_type::clock::now() - std::chrono::hours(2));
}

TEST(AgentRunFolders, ALaunchRemovesTheFoldersOfRunsThatEndedAndKeepsTheRest) {
    testmedia::TemporaryFolder temporary;
    const fs::path base = temporary.path() / "tmp";
    const fs::path live = createAgentRunFolder(base);
    EXPECT_TRUE(live.filename().string().starts_with("vexelo-agent-"));
    EXPECT_EQ(fs::status(live).permissions() & fs::perms::all, fs::perms::owner_all);
    fs::create_directory(live / "vexelo-export-2");
    std::ofstream(live / "vexelo-export-2" / "Now.mp4") << "being written";

    const fs::path ended = endedRun(base, "vexelo-agent-ended1", true);
    const fs::path endedLongAgo = endedRun(base, "vexelo-agent-older1", false);
    age(endedLongAgo);
    // Without a lock file and young: a run may be between making its folder and locking it.
    const fs::path starting = endedRun(base, "vexelo-agent-young1", false);
    const fs::path elsewhere = endedRun(temporary.path(), "vexelo-agent-target", true);
    fs::create_directory_symlink(elsewhere, base / "vexelo-agent-link1");
    const fs::path unrelated = endedRun(base, "other-folder", true);

    removeEndedAgentRunFolders(base);

    EXPECT_FALSE(fs::exists(ended));
    EXPECT_FALSE(fs::exists(endedLongAgo));
    EXPECT_TRUE(fs::exists(live / "vexelo-export-2" / "Now.mp4")) << "its run still holds it";
    EXPECT_TRUE(fs::exists(starting));
    EXPECT_TRUE(fs::is_symlink(base / "vexelo-agent-link1"));
    EXPECT_TRUE(fs::exists(elsewhere / "vexelo-export-1" / "Demo.mp4"));
    EXPECT_TRUE(fs::exists(unrelated));
    EXPECT_NO_THROW(removeEndedAgentRunFolders(temporary.path() / "missing"));
}

}  // namespace vexelo::run_folder_tests
