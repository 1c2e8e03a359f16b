/*
 * Turns relative paths into locations or open descriptors inside a package folder and refuses
 * those that leave it. Both entry points start with the same lexical check. resolvePackagePath
 * then follows links itself and compares the outcome with the root, while openPackageFile has the
 * kernel confine the open, or walks folder by folder where openat2 is missing. The walk reports
 * through errno, which openPackageFile turns into an exception.
 */
#include "Vexelo/Foundation/PackagePath.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>

#include "Vexelo/Foundation/PackageFile.h"

namespace vexelo {

namespace fs = std::filesystem;

namespace {

// Compares whole parts, not characters, so "/a/bc" is not inside "/a/b". Equal paths count as
// inside, which callers must rule out themselves if it matters.
bool isInside(const fs::path& root, const fs::path& candidate) {
    auto r = root.begin(), c = candidate.begin();
    for (; r != root.end(); ++r, ++c) {
        if (r->empty()) continue;  // a trailing separator
        if (c == candidate.end() || *r != *c) return false;
    }
    return true;
}

bool hasPackageExtension(const fs::path& folder) {
    std::string extension = folder.extension().string();
    // The extension includes its dot: "clip." gives "." and no extension gives an empty string, so
    // past this point substr(1) is never empty.
    if (extension.size() < 2) return false;
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (std::string_view known : packageExtensions)
        if (std::string_view(extension).substr(1) == known) return true;
    return false;
}

std::optional<fs::path> nearestPackageAbove(const fs::path& path) {
    std::optional<fs::path> found;
    fs::path built;
    const fs::path parent = path.parent_path();
    for (const fs::path& part : parent) {
        built /= part;
        // Later matches overwrite earlier ones, so the deepest folder wins:
        // "/a.vexelo/b.kelvar/c.mov" gives "/a.vexelo/b.kelvar".
        if (hasPackageExtension(part)) found = built;
    }
    return found;
}

[[noreturn]] void refuse(std::string_view relativePath, std::string_view why) {
    throw PackagePathError(
        fmt::format("The path \"{}\" is not inside the project package: {}.", relativePath, why));
}

// The relative path without "." parts and empty ones; the checks that need no file system.
fs::path cleanedRelativePath(std::string_view relativePath) {
    if (relativePath.empty()) refuse(relativePath, "it is empty");
    // System calls stop at the first NUL, so they would act on a shorter path than the one checked
    // here.
    if (relativePath.find('\0') != std::string_view::npos)
        refuse(relativePath, "it holds a NUL character");
    fs::path relative(relativePath);
    if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory())
        refuse(relativePath, "it is absolute");
    fs::path cleaned;
    for (const auto& part : relative) {
        if (part == "..") refuse(relativePath, "it leads to a parent folder");
        if (part.empty() || part == ".") continue;
        cleaned /= part;
    }
    if (cleaned.empty()) refuse(relativePath, "it names the package itself");
    return cleaned;
}

// Follows links part by part, the way the kernel would, including links whose target does not
// exist (yet): creating the file would create it there.
fs::path followLinks(const fs::path& root, const fs::path& relative, std::string_view original) {
    constexpr int maximumLinks = 40;
    std::deque<fs::path> parts(relative.begin(), relative.end());
    fs::path current = root;
    bool exists = true;
    int links = 0;
    while (!parts.empty()) {
        const fs::path part = parts.front();
        parts.pop_front();
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            current = current.parent_path();
            continue;
        }
        const fs::path next = current / part;
        struct stat info {};
        if (!exists || ::lstat(next.c_str(), &info) != 0) {
            if (exists && errno != ENOENT && errno != ENOTDIR)
                refuse(original, "it cannot be resolved");
            // From the first missing part on, names are appended without asking the file system.
            exists = false;
            current = next;
            continue;
        }
        if (!S_ISLNK(info.st_mode)) {
            current = next;
            continue;
        }
        // Counted over the whole path, not per part: forty links are followed and the next is
        // refused.
        if (++links > maximumLinks) refuse(original, "its links lead round in a loop");
        std::error_code ec;
        const fs::path target = fs::read_symlink(next, ec);
        if (ec) refuse(original, "it cannot be resolved");
        // A relative target continues from the folder holding the link, since current has not
        // moved on to next.
        if (target.is_absolute()) current = target.root_path();
        std::deque<fs::path> targetParts;
        for (const auto& p : target.relative_path()) targetParts.push_back(p);
        // The target's parts go before those still waiting. With root "/p", path "a/b" and a link
        // a to "../q", the queue becomes "..", "q", "b" and the result is "/q/b", which
        // resolvePackagePath refuses.
        parts.insert(parts.begin(), targetParts.begin(), targetParts.end());
    }
    return current;
}

long openat2Call(int folder, const char* path, int flags, mode_t mode) {
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags);
    // openat2 fails with EINVAL on a mode without a creating flag, where openat ignores it.
    how.mode = (flags & O_CREAT) ? mode : 0;
    // RESOLVE_BENEATH also rejects absolute links that point back inside, which resolvePackagePath
    // accepts.
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    return ::syscall(SYS_openat2, folder, path, &how, sizeof how);
}

}  // namespace

std::optional<fs::path> enclosingProjectPackage(const fs::path& path) {
    const fs::path written = path.lexically_normal();
    if (auto package = nearestPackageAbove(written)) return package;
    std::error_code error;
    // A folder on the path may be a link into a package that the written path does not show.
    const fs::path resolved = fs::weakly_canonical(path, error);
    if (error) return std::nullopt;
    return nearestPackageAbove(resolved);
}

fs::path resolvePackagePath(const fs::path& packageRoot, std::string_view relativePath) {
    const fs::path cleaned = cleanedRelativePath(relativePath);
    std::error_code ec;
    // The walk must start from a root free of links, or an absolute link back into the package
    // would not match its spelling.
    const fs::path root = fs::weakly_canonical(packageRoot, ec);
    if (ec) refuse(relativePath, "the package folder cannot be read");
    const fs::path resolved = followLinks(root, cleaned, relativePath);
    // A link to "." resolves to the root itself, which isInside accepts.
    if (!isInside(root, resolved) || resolved == root)
        refuse(relativePath, "a link leads out of the package");
    return resolved;
}

// Needs at least one part in `relative`, as cleanedRelativePath ensures. On failure the descriptor
// is invalid and errno holds the reason.
FileDescriptor openBeneathFollowingNoLinks(int folder, const fs::path& relative, int flags,
                                           mode_t mode) {
    FileDescriptor walked;
    int at = folder;
    auto part = relative.begin();
    // Stops before the last part: for "a/b/c" the loop opens a and b, and c is opened afterwards
    // with the caller's flags.
    for (auto next = std::next(part); next != relative.end(); part = next++) {
        // O_PATH with O_NOFOLLOW opens a link itself, which is then told apart by its type.
        walked = FileDescriptor(::openat(at, part->c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!walked.valid()) return walked;
        struct stat info {};
        if (::fstat(walked.get(), &info) != 0) return FileDescriptor();
        if (!S_ISDIR(info.st_mode)) {
            // fstat succeeded, so errno is set by hand. ELOOP becomes a PackagePathError in
            // openPackageFile, ENOTDIR a FileError.
            errno = S_ISLNK(info.st_mode) ? ELOOP : ENOTDIR;
            return FileDescriptor();
        }
        at = walked.get();
    }
    return FileDescriptor(::openat(at, part->c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode));
}

FileDescriptor openPackageFile(const fs::path& packageRoot, std::string_view relativePath,
                               int flags, mode_t mode) {
    const fs::path cleaned = cleanedRelativePath(relativePath);
    FileDescriptor root(::open(packageRoot.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!root.valid())
        throw FileError(fmt::format("Could not open the package \"{}\": {}", packageRoot.string(),
                                    std::strerror(errno)));
    // Shared by all threads and cleared at the first ENOSYS. Relaxed order suffices because the
    // flag guards no other data; a thread reading an old value just gets ENOSYS itself.
    static std::atomic<bool> kernelHasOpenat2{true};
    FileDescriptor fd;
    if (kernelHasOpenat2.load(std::memory_order_relaxed)) {
        fd = FileDescriptor(
            static_cast<int>(openat2Call(root.get(), cleaned.c_str(), flags | O_CLOEXEC, mode)));
        if (!fd.valid() && errno == ENOSYS) kernelHasOpenat2.store(false);
    }
    // Tested again rather than as an else, so the call that discovers ENOSYS still opens its file.
    if (!kernelHasOpenat2.load(std::memory_order_relaxed))
        fd = openBeneathFollowingNoLinks(root.get(), cleaned, flags, mode);
    if (!fd.valid()) {
        // Saved before formatting the message can change errno.
        const int error = errno;
        // openat2 says EXDEV for a link out of the package; the walk ELOOP for any link met.
        if (error == EXDEV || error == ELOOP)
            refuse(relativePath, "a link leads out of the package");
        throw FileError(fmt::format("Could not open \"{}\" in the package: {}", relativePath,
                                    std::strerror(error)));
    }
    return fd;
}

}  // namespace vexelo
