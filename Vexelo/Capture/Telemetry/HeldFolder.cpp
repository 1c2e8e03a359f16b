#include "Vexelo/Capture/Telemetry/HeldFolder.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace vexelo {

std::optional<std::filesystem::path> currentFolderPath(int descriptor,
                                                       const FileIdentity& identity) {
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(self.c_str(), target, sizeof target);
    if (length <= 0 || std::size_t(length) >= sizeof target) return std::nullopt;
    std::filesystem::path now(std::string(target, std::size_t(length)));
    // A removed folder's link names its old path with " (deleted)", and another folder may
    // stand there by now: only the path that leads to this folder is where it went.
    if (fileIdentity(now) != identity) return std::nullopt;
    return now;
}

HeldFolder::HeldFolder(const std::filesystem::path& path)
    : m_folder(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)), m_last(path) {
    struct stat status {};
    if (m_folder.valid() && ::fstat(m_folder.get(), &status) == 0)
        m_identity = {status.st_dev, status.st_ino};
    else
        m_folder.reset();
}

std::optional<std::filesystem::path> HeldFolder::pathNow() const {
    if (!holds()) return std::nullopt;
    const std::lock_guard lock(m_mutex);
    if (fileIdentity(m_last) == m_identity) return m_last;
    std::optional<std::filesystem::path> now = currentFolderPath(m_folder.get(), m_identity);
    if (now) m_last = *now;
    return now;
}

}  // namespace vexelo
