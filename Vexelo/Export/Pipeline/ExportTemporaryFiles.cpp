/*
 * Gives each export's temporary files a shared random name and clears away those whose export has
 * ended. While an export runs, it holds an flock on a lock file of that name; the sweep tries the
 * same lock without waiting and passes over the export when refused. The kernel releases the lock
 * when the process ends, even in a crash, which is what makes leftovers removable. Both sides may
 * race over the lock file's name, so each compares the open file with what the name currently
 * leads to.
 */
#include "Vexelo/Export/Pipeline/ExportTemporaryFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Foundation/Uuid.h"

namespace vexelo::TimelineExporter {

namespace {

constexpr std::string_view lockSuffix = ".lock";
constexpr std::size_t uuidTextLength = 36;

// Inode numbers are unique only within one device, so both have to match.
bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_ino == b.st_ino && a.st_dev == b.st_dev;
}

// The UUID an export file's name carries after the prefix (and the "." a hidden temporary of
// it starts with); empty for any other name.
std::string exportUuidOf(std::string_view name, std::string_view prefix) {
    // With the prefix "export-", both "export-<uuid>.mp4" and ".export-<uuid>.mp4" match. A prefix
    // that starts with a dot itself keeps it, as the dot is then part of the match.
    if (!prefix.starts_with('.') && name.starts_with('.')) name.remove_prefix(1);
    if (!name.starts_with(prefix)) return {};
    const std::string_view rest = name.substr(prefix.size());
    if (rest.size() < uuidTextLength) return {};
    const std::string_view text = rest.substr(0, uuidTextLength);
    // What follows the UUID is not looked at, so files with any suffix belong to the export. The
    // text is returned as spelled in the name, so the sweep can rebuild the lock's name from it.
    return Uuid::fromString(text) ? std::string(text) : std::string();
}

}  // namespace

ExportTemporaryLock::ExportTemporaryLock(const std::filesystem::path& folder,
                                         std::string_view prefix)
    : m_folder(folder) {
    m_folderDescriptor = FileDescriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!m_folderDescriptor.valid())
        throw FileError("Could not open the folder " + folder.string() + ": " +
                        std::strerror(errno));
    for (int attempt = 0; attempt < 16 && !m_lock.valid(); ++attempt) {
        m_stem = std::string(prefix) + Uuid::random().uuidString();
        const std::string name = m_stem + std::string(lockSuffix);
        // O_EXCL ensures that the file is new: a name already taken fails with EEXIST and costs
        // one of the 16 attempts, while any other error ends the search.
        m_lock = FileDescriptor(::openat(m_folderDescriptor.get(), name.c_str(),
                                         O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!m_lock.valid()) {
            if (errno == EEXIST) continue;
            throw FileError("Could not create a lock file in " + folder.string() + ": " +
                            std::strerror(errno));
        }
        // A sweep may have taken the fresh file for abandoned before it was locked: then the
        // name no longer leads to it, and a fresh name is tried.
        struct stat opened {
        }, named{};
        // This flock waits, as a sweep may hold the file for a moment and unlink it before letting
        // go. Only a lock whose name still leads to the same file counts; otherwise the reset lets
        // the loop try again.
        if (::flock(m_lock.get(), LOCK_EX) != 0 || ::fstat(m_lock.get(), &opened) != 0 ||
            ::fstatat(m_folderDescriptor.get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            !sameFile(opened, named))
            m_lock.reset();
    }
    if (!m_lock.valid()) throw FileError("Could not lock a file in " + folder.string());
}

ExportTemporaryLock::~ExportTemporaryLock() {
    // The name goes while the lock is still held, since m_lock closes only after this body. The
    // export's other files are not removed here.
    const std::string name = m_stem + std::string(lockSuffix);
    ::unlinkat(m_folderDescriptor.get(), name.c_str(), 0);
}

// Only builds the path and creates nothing. The suffix ".lock" is taken by the lock file itself.
std::filesystem::path ExportTemporaryLock::file(std::string_view suffix) const {
    return m_folder / (m_stem + std::string(suffix));
}

void removeStaleExportFiles(const std::filesystem::path& folder, std::string_view prefix) {
    const FileDescriptor folderDescriptor(
        ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderDescriptor.valid()) return;
    // Grouping the names first means that each lock is taken once for all of its export's files,
    // and that nothing is deleted while the folder is being read.
    std::map<std::string, std::vector<std::string>> filesByExport;
    {
        // A second descriptor is opened because fdopendir takes it over and closedir closes it,
        // while folderDescriptor is still needed below.
        const int listing =
            ::openat(folderDescriptor.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (listing < 0) return;
        DIR* dir = ::fdopendir(listing);
        if (!dir) {
            ::close(listing);
            return;
        }
        while (const dirent* entry = ::readdir(dir)) {
            std::string uuid = exportUuidOf(entry->d_name, prefix);
            if (!uuid.empty()) filesByExport[std::move(uuid)].emplace_back(entry->d_name);
        }
        ::closedir(dir);
    }
    const int at = folderDescriptor.get();
    for (const auto& [uuid, names] : filesByExport) {
        const std::string lockName = std::string(prefix) + uuid + std::string(lockSuffix);
        // O_NONBLOCK keeps the open from hanging if the name belongs to a FIFO. Files whose lock
        // file is gone count as left behind and are removed without one.
        const FileDescriptor lock(
            ::openat(at, lockName.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
        // Held: that export is still running.
        if (lock.valid() && ::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) continue;
        for (const std::string& name : names) {
            // The lock file keeps its name until the export's other files have been dealt with.
            if (name == lockName) continue;
            struct stat info {};
            // Only regular files are removed; folders and symbolic links with a matching name
            // stay.
            if (::fstatat(at, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
                !S_ISREG(info.st_mode))
                continue;
            ::unlinkat(at, name.c_str(), 0);
        }
        if (!lock.valid()) continue;
        // The name must still be the lock that was taken, not one made since.
        struct stat opened {
        }, named{};
        if (::fstat(lock.get(), &opened) == 0 &&
            ::fstatat(at, lockName.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            sameFile(opened, named))
            ::unlinkat(at, lockName.c_str(), 0);
    }
}

}  // namespace vexelo::TimelineExporter
