/*
 * Answers what runtime is installed by checking the descriptor against the disk, and writes or
 * removes those files. Helpers throw FileError; inspection turns every standard exception into a
 * failed state, while writing and removal let errors reach the caller. The descriptor is the
 * record of an installation: without it, a runtime folder left on disk counts as not installed.
 */
#include "Vexelo/App/Integrations/BrowserRuntime/BrowserAutomationRuntimeInspection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Protocol/Endpoint/VexelAgentEndpoint.h"

namespace vexelo {

namespace fs = std::filesystem;

namespace {

// A descriptor is a few hundred bytes; anything this large is not one.
constexpr std::size_t maximumDescriptorBytes = 1 << 20;

void createFolders(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        throw FileError("Could not create " + folder.string() + ": " + error.message() + ".");
}

// A missing item is no error for either call. Neither follows a link at `path`: the link is
// deleted and its target stays.
void removeItem(const fs::path& path, bool withContents) {
    std::error_code error;
    if (withContents)
        fs::remove_all(path, error);
    else
        fs::remove(path, error);
    if (error) throw FileError("Could not delete " + path.string() + ": " + error.message() + ".");
}

// The folder, made when missing; one call when it exists, as it nearly always does.
void ensureFolder(const fs::path& folder) {
    // `mkdir` makes only the last folder, so a missing parent fails here and falls through to
    // `createFolders`, which makes the whole chain. EEXIST also covers a plain file of that name;
    // opening the descriptor beneath it then fails and is reported.
    if (::mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST) return;
    createFolders(folder);
}

// The descriptor's text; nothing when there is no file. Throws FileError.
std::optional<std::string> readDescriptorText(const fs::path& file) {
    // O_NONBLOCK keeps the open from hanging if the path is a FIFO with no writer. The type check
    // on the opened descriptor then rejects anything but a regular file.
    const FileDescriptor input(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!input.valid() && errno == ENOENT) return std::nullopt;
    struct stat status {};
    if (!input.valid() || ::fstat(input.get(), &status) != 0)
        throw FileError("Could not read " + file.string() + ": " + std::strerror(errno) + ".");
    if (!S_ISREG(status.st_mode) || std::size_t(status.st_size) > maximumDescriptorBytes)
        throw FileError(file.string() + " is not a descriptor file.");
    std::string text(std::size_t(status.st_size), '\0');
    std::size_t got = 0;
    // A read may return fewer bytes than asked for, so the loop goes on until the size seen by
    // `fstat` is reached. If the file shrinks meanwhile, the read returns 0 and the text is cut to
    // what arrived; bytes added after `fstat` are not read.
    while (got < text.size()) {
        const ssize_t n = ::read(input.get(), text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            throw FileError("Could not read " + file.string() + ": " + std::strerror(errno) + ".");
        if (n == 0) break;
        got += std::size_t(n);
    }
    text.resize(got);
    return text;
}

}  // namespace

std::optional<std::int64_t> fileSize(const fs::path& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (error) return std::nullopt;
    return static_cast<std::int64_t>(size);
}

BrowserAutomationRuntimeInspection inspectBrowserAutomationRuntime(
    const fs::path& home, const std::string& architecture, const std::string& currentVersion) {
    using State = BrowserAutomationRuntimeState;
    try {
        if (home.empty() || !home.is_absolute())
            throw FileError("the home folder is not known (HOME is not an absolute path).");
        ensureFolder(VexelAgentEndpoint::agentAPIDirectory(home));
        const auto text = readDescriptorText(browserAutomationDescriptorPath(home));
        if (!text) return {State::of(State::Kind::notInstalled), {}, {}};
        const auto decoded = decodeBrowserAutomationDescriptor(*text);
        // One look at the node answers both whether it runs and its size.
        struct stat node {};
        // `lstat` does not follow links, so a symbolic link at `nodePath` counts as not installed
        // even if it leads to a working node. One execute bit, whether owner, group or other, is
        // enough.
        if (decoded.architecture != architecture || ::lstat(decoded.nodePath.c_str(), &node) != 0 ||
            !S_ISREG(node.st_mode) || (node.st_mode & 0111) == 0)
            return {State::of(State::Kind::notInstalled), {}, {}};
        // Versions are compared for equality, not order: with "24.13.0" current, both "24.12.0"
        // and "24.14.0" ask for an update. That state does not carry the enabled switch, but the
        // descriptor returned beside it does.
        const State state = decoded.version != currentVersion ||
                                    decoded.protocolVersion != browserAutomationProtocolVersion
                                ? State::updateRequired(decoded.version)
                                : State::installed(decoded.enabled);
        return {state, decoded, std::int64_t(node.st_size)};
    } catch (const std::exception& failure) {
        return {
            State::failed(std::string("Could not inspect Browser Automation: ") + failure.what()),
            {},
            {}};
    }
}

void writeBrowserAutomationDescriptor(const fs::path& home,
                                      const BrowserAutomationRuntimeDescriptor& descriptor) {
    // Making the runtime folder also makes its parent, the agent API folder, which the descriptor
    // is written into.
    createFolders(browserAutomationDirectory(home));
    writeFileAtomically(browserAutomationDescriptorPath(home),
                        browserAutomationDescriptorText(descriptor));
}

bool isInstalledRuntimeFolder(const fs::path& home, const fs::path& folder) {
    // Normalizing first resolves ".." by text, so "BrowserAutomation/runtime-a/../../other" is
    // judged as "other" beside the folder and refused. `symlink_status` then keeps a link named
    // "runtime-a" from passing as a folder.
    const fs::path normal = folder.lexically_normal();
    if (normal.parent_path() != browserAutomationDirectory(home).lexically_normal()) return false;
    if (normal.filename().string().rfind("runtime-", 0) != 0) return false;
    std::error_code error;
    return fs::is_directory(fs::symlink_status(normal, error));
}

void removeBrowserAutomationRuntime(const fs::path& home,
                                    const std::optional<std::string>& nodePath) {
    createFolders(VexelAgentEndpoint::agentAPIDirectory(home));
    std::error_code error;
    const fs::path file = browserAutomationDescriptorPath(home);
    // The descriptor goes first: if deleting the folder then fails, no descriptor is left naming a
    // half-deleted runtime. Looking at the link itself means a dangling one is deleted too.
    if (fs::exists(fs::symlink_status(file, error))) removeItem(file, false);
    if (!nodePath) return;
    // The node must lie directly in the runtime folder: "runtime-a/node" yields "runtime-a", but
    // "runtime-a/bin/node" yields "bin", which is refused and left on disk.
    const fs::path folder = fs::path(*nodePath).parent_path();
    if (isInstalledRuntimeFolder(home, folder)) removeItem(folder, true);
}

}  // namespace vexelo
