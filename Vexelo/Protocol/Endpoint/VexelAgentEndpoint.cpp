/*
 * Builds the paths by which agents find the application, each a plain join onto a home folder the
 * caller passes in. Only userHomeDirectory consults the environment and the password database, and
 * no folder is created or checked here.
 */
#include "Vexelo/Protocol/Endpoint/VexelAgentEndpoint.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace vexelo::VexelAgentEndpoint {

std::filesystem::path agentAPIDirectory(const std::filesystem::path& home) {
    return home / ".local" / "share" / "Vexelo" / "AgentAPI";
}

std::filesystem::path descriptorPath(const std::filesystem::path& home) {
    return agentAPIDirectory(home) / "agent-bridge.json";
}

std::filesystem::path containerTemporaryFolder(const std::filesystem::path& home,
                                               const std::string& bundleIdentifier) {
    return home / ".cache" / bundleIdentifier / "tmp";
}

std::optional<std::filesystem::path> userHomeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return std::filesystem::path(home);
    // sysconf gives -1 when the system states no limit; the buffer then takes 16384 bytes.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry yields 0 with found still null, hence both tests. pw_dir points into
    // buffer, so it is copied into a path before buffer goes.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir == '/')
        return std::filesystem::path(found->pw_dir);
    return std::nullopt;
}

}  // namespace vexelo::VexelAgentEndpoint
