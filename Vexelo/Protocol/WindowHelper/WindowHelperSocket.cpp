#include "Vexelo/Protocol/WindowHelper/WindowHelperSocket.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace vexelo {

bool isPrivateUserFolder(const std::string& folder) {
    struct stat status {};
    if (folder.empty() || ::lstat(folder.c_str(), &status) != 0) return false;
    return S_ISDIR(status.st_mode) && status.st_uid == ::getuid() &&
           (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

std::string windowHelperSocketPath(const std::string& serviceName) {
    if (serviceName.find('/') != std::string::npos) return serviceName;
    std::string folder;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime && isPrivateUserFolder(runtime))
        folder = runtime;
    else {
        folder = "/tmp/vexelo-runtime-" + std::to_string(::getuid());
        ::mkdir(folder.c_str(), 0700);  // fails harmlessly when it is there; checked below
        if (!isPrivateUserFolder(folder)) return {};
    }
    return folder + "/" + serviceName;
}

}  // namespace vexelo
