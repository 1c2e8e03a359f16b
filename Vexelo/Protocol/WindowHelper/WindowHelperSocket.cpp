#include "Vexelo/Protocol/WindowHelper/WindowHelperSocket.h"

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace vexelo {

bool isPrivateUserFolder(const std::string& folder) {
    struct stat status {};
    if (folder.empty() || ::lstat(folder.c_str(), &status) != 0) return false;
    return S_ISDIR(status.st_mode) && status.st_uid == ::getuid() &&
           (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

namespace {

// A local socket's name holds at most this many bytes (sun_path less its closing zero).
constexpr std::size_t longestSocketPath = sizeof(sockaddr_un::sun_path) - 1;

// This user's private folder in /tmp, made when missing; empty when it is not private.
std::string privateTemporaryFolder() {
    std::string folder = "/tmp/vexelo-runtime-" + std::to_string(::getuid());
    ::mkdir(folder.c_str(), 0700);  // fails harmlessly when it is there; checked below
    return isPrivateUserFolder(folder) ? folder : std::string();
}

// FNV-1a: the same text gives the same short name in every process of every build.
std::string shortHash(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return digits;
}

}  // namespace

std::string windowHelperSocketPath(const std::string& serviceName) {
    if (serviceName.find('/') != std::string::npos) return serviceName;
    std::string folder;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime && isPrivateUserFolder(runtime))
        folder = runtime;
    if (!folder.empty() && folder.size() + 1 + serviceName.size() <= longestSocketPath)
        return folder + "/" + serviceName;
    // Too long a runtime folder for a socket's name: every launch in it meets in the same short
    // name of the private /tmp folder, one name per runtime folder.
    const std::string fallback = privateTemporaryFolder();
    if (fallback.empty()) return {};
    if (folder.empty()) return fallback + "/" + serviceName;
    return fallback + "/" + serviceName + "-" + shortHash(folder);
}

}  // namespace vexelo
