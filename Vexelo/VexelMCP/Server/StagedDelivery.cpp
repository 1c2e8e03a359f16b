/*
 * Puts a finished file at its destination in steps: the destination is checked, the bytes go to a
 * temporary file beside it and are flushed, and one rename makes them visible. validateStagedFile
 * is not part of that path, so a caller has to run it on the staged file itself; copyStagedFile
 * repeats only the destination check. Unacceptable arguments surface as MCPToolArgumentError,
 * failed system calls as MCPRuntimeError.
 */
#include "Vexelo/VexelMCP/Server/StagedDelivery.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "Vexelo/Foundation/PackagePath.h"
#include "Vexelo/Protocol/Endpoint/VexelAgentEndpoint.h"
#include "Vexelo/VexelMCP/Messages/MCPMessages.h"

namespace vexelo {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void failWithSystemError(const std::string& what, int error) {
    throw MCPRuntimeError(what + ": " + std::strerror(error));
}

// Copies the bytes of `source` into the open descriptor.
void copyInto(const fs::path& source, int out, const fs::path& temporary) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) failWithSystemError("Could not read " + source.string(), errno);
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved first, because close may overwrite errno before the message is built.
            const int error = errno;
            ::close(in);
            failWithSystemError("Could not read " + source.string(), error);
        }
        if (n == 0) break;
        // write may take fewer bytes than offered: if it accepts 4096 of 65536, the next round
        // starts at 4096 with 61440 left.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) {
                const int error = errno;
                ::close(in);
                failWithSystemError("Could not write " + temporary.string(), error);
            }
            done += w;
        }
    }
    // mkostemp creates the file readable and writable by its owner only, so the permission bits of
    // the source are carried over here. A failure in this step does not fail the copy.
    struct stat sourceStatus {};
    if (::fstat(in, &sourceStatus) == 0) ::fchmod(out, sourceStatus.st_mode & 07777);
    ::close(in);
}

}  // namespace

void checkStagedDestination(const fs::path& destination, bool overwrite) {
    std::error_code error;
    if (!fs::is_directory(destination.parent_path(), error))
        throw MCPToolArgumentError("Destination directory does not exist.");
    // A delivery into a package would replace or add to the recording the render read.
    if (const auto package = enclosingProjectPackage(destination))
        throw MCPToolArgumentError("Destination lies inside the project package '" +
                                   package->string() +
                                   "'. Choose a folder outside any project package.");
    // The link itself is examined, not its target, so a dangling link also counts as existing
    // output. With overwrite, the later rename replaces the link and leaves its target alone.
    const fs::file_status status = fs::symlink_status(destination, error);
    if (!fs::exists(status)) return;
    if (!overwrite)
        throw MCPToolArgumentError("Output already exists. Pass overwrite: true to replace it.");
    if (fs::is_directory(status))
        throw MCPToolArgumentError("Output names a folder; give the path of a file.");
}

std::string normalizedStagingPath(const fs::path& file) {
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(file.lexically_normal(), error);
    if (error) resolved = file.lexically_normal();
    std::string text = resolved.string();
    // Erases the 8 characters of "/private", so "/private/var/x" and "/var/x" compare equal. The
    // slash in the tested prefix keeps "/private/various" unchanged.
    if (text == "/private/var" || text.rfind("/private/var/", 0) == 0) text.erase(0, 8);
    return text;
}

std::vector<fs::path> stagingRoots(const fs::path& home) {
    std::vector<fs::path> roots;
    std::error_code error;
    if (fs::path temporary = fs::temp_directory_path(error); !error) roots.push_back(temporary);
    const std::string bundle = VexelAgentEndpoint::applicationBundleIdentifier;
    roots.push_back(VexelAgentEndpoint::containerTemporaryFolder(home, bundle));
    roots.push_back(VexelAgentEndpoint::containerTemporaryFolder(home, bundle + ".debug"));
    return roots;
}

void validateStagedFile(const fs::path& staged, const fs::path& home) {
    const std::string file = normalizedStagingPath(staged);
    for (const fs::path& root : stagingRoots(home)) {
        std::string prefix = normalizedStagingPath(root);
        // The closing slash makes the comparison stop at a whole folder name: with root "/tmp",
        // the prefix "/tmp/" accepts "/tmp/a" but not "/tmp2/a". The size test below also refuses
        // the root itself.
        if (prefix.empty() || prefix.back() != '/') prefix += '/';
        if (file.size() > prefix.size() && file.compare(0, prefix.size(), prefix) == 0) return;
    }
    throw MCPToolArgumentError("Vexelo returned an invalid staged file path.");
}

void copyStagedFile(const fs::path& source, const fs::path& destination, bool overwrite) {
    checkStagedDestination(destination, overwrite);
    // Staying in the destination's folder keeps the rename within one directory. mkostemp replaces
    // the six X characters in place, so pattern holds the real name afterwards.
    std::string pattern =
        (destination.parent_path() / ("." + destination.filename().string() + ".XXXXXX")).string();
    const int out = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (out < 0)
        failWithSystemError("Could not write in " + destination.parent_path().string(), errno);
    const fs::path temporary = pattern;
    try {
        copyInto(source, out, temporary);
        // Flushed before the rename, so that the final name is not given to data the system has
        // yet to write out.
        if (::fsync(out) != 0) failWithSystemError("Could not write " + temporary.string(), errno);
    } catch (...) {
        ::close(out);
        ::unlink(temporary.c_str());
        throw;
    }
    ::close(out);
    // RENAME_NOREPLACE lets the kernel test and rename in one step, which closes the gap between
    // the check above and this point.
    const int renamed = overwrite ? ::rename(temporary.c_str(), destination.c_str())
                                  : ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD,
                                                destination.c_str(), RENAME_NOREPLACE);
    if (renamed != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        // A file that appeared during the copy gets the same message as one found by the first
        // check.
        if (error == EEXIST)
            throw MCPToolArgumentError(
                "Output already exists. Pass overwrite: true to replace it.");
        failWithSystemError("Could not write " + destination.string(), error);
    }
}

void removeItemIgnoringErrors(const fs::path& item) {
    std::error_code error;
    fs::remove_all(item, error);
}

}  // namespace vexelo
