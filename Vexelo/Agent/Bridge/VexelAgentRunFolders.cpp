#include "Vexelo/Agent/Bridge/VexelAgentRunFolders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

#include "Vexelo/Protocol/Endpoint/VexelAgentEndpoint.h"

namespace vexelo {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view runFolderPrefix = "vexelo-agent-";
constexpr const char* runLockName = ".run.lock";
// A run makes its folder and takes the lock in one go; a folder this young may still be on its
// way to being locked.
constexpr auto unlockedFolderGrace = std::chrono::minutes(1);

bool isOwnPrivateFolder(const fs::path& folder) {
    struct stat status {};
    return ::lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == ::geteuid() && (status.st_mode & 0077) == 0;
}

// Whether a live run still holds the folder's lock; a folder without a lock file counts as held
// while it is young.
bool runIsGoing(const fs::path& folder) {
    const fs::path lock = folder / runLockName;
    const int fd = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        std::error_code error;
        const auto changed = fs::last_write_time(folder, error);
        return !error && fs::file_time_type::clock::now() - changed < unlockedFolderGrace;
    }
    // flock locks belong to one open file description: a run's own lock blocks this one too.
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return !free;
}

}  // namespace

fs::path agentRunFoldersBase() {
    if (const auto home = VexelAgentEndpoint::userHomeDirectory())
        return VexelAgentEndpoint::containerTemporaryFolder(
            *home, VexelAgentEndpoint::applicationBundleIdentifier);
    std::error_code error;
    fs::path base = fs::temp_directory_path(error);
    return error ? fs::path("/tmp") : base;
}

fs::path createAgentRunFolder(const fs::path& base) {
    std::error_code error;
    fs::create_directories(base, error);
    std::string pattern = (base / (std::string(runFolderPrefix) + "XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("Could not create a private temporary folder in " + base.string() +
                                 ": " + std::strerror(errno));
    const fs::path folder(pattern);
    if (!isOwnPrivateFolder(folder))
        throw std::runtime_error("The temporary folder " + pattern + " is not private.");
    // Held open for the rest of the run: the kernel lets the lock go when the process ends,
    // however it ends.
    const fs::path lock = folder / runLockName;
    const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0)
        throw std::runtime_error("Could not lock the temporary folder " + pattern + ": " +
                                 std::strerror(errno));
    return folder;
}

void removeEndedAgentRunFolders(const fs::path& base) {
    std::error_code error;
    for (fs::directory_iterator entries(base, error), end; !error && entries != end;
         entries.increment(error)) {
        const fs::path folder = entries->path();
        if (!folder.filename().string().starts_with(runFolderPrefix)) continue;
        if (!isOwnPrivateFolder(folder) || runIsGoing(folder)) continue;
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
}

}  // namespace vexelo
