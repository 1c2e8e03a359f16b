/*
 * Checks how a helper's socket name is turned into a path, depending on the folder named by
 * XDG_RUNTIME_DIR. Each scenario builds real folders under the temp directory, puts one of them
 * into the environment through a scoped guard and compares the returned path. The environment is
 * state of the whole process, so a guard has to end before the next value is tried.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "Vexelo/Protocol/WindowHelper/WindowHelperSocket.h"

namespace vexelo {
namespace {

namespace fs = std::filesystem;

// Holds XDG_RUNTIME_DIR at the given value for one scope, or unset for nullopt, and puts the
// previous state back at the end, including having been unset.
class RuntimeFolderEnvironment {
public:
    explicit RuntimeFolderEnvironment(const std::optional<std::string>& value) {
        // Copied into a string before the change, because setenv or unsetenv may invalidate the
        // pointer getenv returned.
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) m_old = old;
        if (value)
            ::setenv("XDG_RUNTIME_DIR", value->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }
    ~RuntimeFolderEnvironment() {
        if (m_old)
            ::setenv("XDG_RUNTIME_DIR", m_old->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }

private:
    std::optional<std::string> m_old;
};

fs::path makeFolder(const fs::path& path, mode_t mode) {
    // The mode is set by chmod afterwards since the umask would cut down one given at creation.
    // Parents created on the way keep their default mode.
    fs::create_directories(path);
    ::chmod(path.c_str(), mode);
    return path;
}

TEST(WindowHelperSocket, BareNamesGoIntoAPrivateFolderAndPathsStayAsGiven) {
    const fs::path root =
        fs::temp_directory_path() / ("vexelo-socket-test-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path privateFolder = makeFolder(root / "private", 0700);
    const fs::path openFolder = makeFolder(root / "open", 0755);
    // The link leads to the 0700 folder, so only its being a link can rule it out.
    fs::create_directory_symlink(privateFolder, root / "link");
    const std::string fallback = "/tmp/vexelo-runtime-" + std::to_string(::getuid());

    struct Case {
        std::optional<std::string> runtime;
        std::string expectedFolder;
    };
    const Case cases[] = {
        {privateFolder.string(), privateFolder.string()},
        // A folder others may enter, a link or a missing folder is not used.
        {openFolder.string(), fallback},
        {(root / "link").string(), fallback},
        {(root / "missing").string(), fallback},
        {std::nullopt, fallback},
    };
    for (const Case& c : cases) {
        RuntimeFolderEnvironment environment(c.runtime);
        EXPECT_EQ(windowHelperSocketPath("helper"), c.expectedFolder + "/helper")
            << c.runtime.value_or("(unset)");
    }
    // Asked after four rows have fallen back to this folder, which must by then exist and be
    // private itself.
    EXPECT_TRUE(isPrivateUserFolder(fallback));
    EXPECT_EQ(windowHelperSocketPath("/run/some/socket"), "/run/some/socket");
    fs::remove_all(root);
}

// A socket's name holds at most 107 bytes: a runtime folder longer than that leaves room for
// gets a short name of its own in the private /tmp folder, the same for every launch in it.
TEST(WindowHelperSocket, ARuntimeFolderTooLongForASocketGivesAShortNameOfItsOwn) {
    const fs::path root =
        fs::temp_directory_path() / ("vexelo-socket-long-" + std::to_string(::getpid()));
    fs::remove_all(root);
    // Ninety letters fit one path component, yet with the test folder's name and "/runtime" the
    // path passes 107 bytes under any temp directory. Both folders are equally long and differ in
    // one repeated letter, so a name built from the length alone would collide.
    const fs::path deep = makeFolder(root / std::string(90, 'r') / "runtime", 0700);
    const fs::path other = makeFolder(root / std::string(90, 's') / "runtime", 0700);
    const std::string fallback = "/tmp/vexelo-runtime-" + std::to_string(::getuid());
    std::string first;
    {
        RuntimeFolderEnvironment environment(deep.string());
        first = windowHelperSocketPath("vexelo-instance");
        EXPECT_EQ(windowHelperSocketPath("vexelo-instance"), first);
    }
    EXPECT_LE(first.size(), 107u);
    EXPECT_EQ(fs::path(first).parent_path(), fallback);
    // rfind from position 0 can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(fs::path(first).filename().string().rfind("vexelo-instance-", 0), 0u) << first;
    {
        RuntimeFolderEnvironment environment(other.string());
        EXPECT_NE(windowHelperSocketPath("vexelo-instance"), first)
            << "another runtime folder, another name";
    }
    fs::remove_all(root);
}

}  // namespace
}  // namespace vexelo
