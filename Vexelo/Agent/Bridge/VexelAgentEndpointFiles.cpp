/*
 * Publishes how to reach the running bridge as one small JSON file. The order of the steps
 * matters: the folders are made, the last one is checked and closed to others, a temporary file is
 * filled and flushed, and only then is it moved over the real name. A step that fails throws, so a
 * file already published stays as it was until the move.
 */
#include "Vexelo/Agent/Bridge/VexelAgentEndpointFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Protocol/Endpoint/VexelAgentEndpoint.h"

namespace vexelo::VexelAgentEndpointFiles {
namespace {

std::optional<std::string> environmentText(const char* name) {
    const char* value = std::getenv(name);
    // A variable set to nothing counts as unset, so its key is left out of the file.
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

[[noreturn]] void failWithErrno(const std::string& what, const std::filesystem::path& path) {
    throw std::runtime_error(what + " " + path.string() + ": " + std::strerror(errno));
}

// Makes `folder` and its missing parents; new folders are 0700.
void makePrivateFolders(const std::filesystem::path& folder) {
    // For /a/b this tries /, /a and /a/b in turn. EEXIST passes whatever is there, which is why
    // the caller inspects the last folder itself.
    std::filesystem::path built;
    for (const auto& part : folder) {
        built /= part;
        if (::mkdir(built.c_str(), 0700) != 0 && errno != EEXIST)
            failWithErrno("Could not create the folder", built);
    }
}

}  // namespace

Descriptor descriptorOfThisProcess(std::string host, std::uint16_t port, std::string token) {
    return {std::move(host), port, std::move(token), environmentText("DISPLAY"),
            environmentText("XAUTHORITY")};
}

void writeDescriptor(const std::filesystem::path& home, const Descriptor& descriptor) {
    const std::filesystem::path folder = VexelAgentEndpoint::agentAPIDirectory(home);
    makePrivateFolders(folder);
    struct stat status {};
    // lstat looks at the link itself, so a symbolic link fails the folder test below instead of
    // passing as what it points to.
    if (::lstat(folder.c_str(), &status) != 0) failWithErrno("Could not inspect", folder);
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
        throw std::runtime_error("The agent folder " + folder.string() +
                                 " is not a folder of the current user.");
    if ((status.st_mode & 0777) != 0700 && ::chmod(folder.c_str(), 0700) != 0)
        failWithErrno("Could not make private", folder);

    JSON json = {{"host", descriptor.host}, {"port", descriptor.port}, {"token", descriptor.token}};
    if (descriptor.display) json["display"] = *descriptor.display;
    if (descriptor.xauthority) json["xauthority"] = *descriptor.xauthority;
    const std::string text = json.dump();
    const std::filesystem::path target = VexelAgentEndpoint::descriptorPath(home);
    // In the target's own folder, since rename replaces a file only within one file system.
    std::string temporary = (folder / ".agent-bridge.json.XXXXXX").string();
    // mkstemp makes the file 0600 and exclusively ours.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) failWithErrno("Could not create a file in", folder);
    std::size_t written = 0;
    // write may take less than it is given: if 50 of 120 bytes go out, the next call starts at 50
    // with 70 left.
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            ::unlink(temporary.c_str());
            failWithErrno("Could not write", temporary);
        }
        written += static_cast<std::size_t>(n);
    }
    // Flushed before the rename, so that a crash does not leave the real name on contents that had
    // not reached the disk.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        ::unlink(temporary.c_str());
        failWithErrno("Could not write", temporary);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        failWithErrno("Could not replace", target);
    }
}

}  // namespace vexelo::VexelAgentEndpointFiles
