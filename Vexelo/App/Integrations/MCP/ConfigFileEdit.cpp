/*
 * Merges new text into a configuration file that other programs may write at the same time, using
 * optimistic retries. The client's lock folder is held for the whole edit, the real file behind a
 * link is found, and then each attempt reads, merges, checks that the file is unchanged and only
 * then writes. Identity snapshots taken with stat around the read and before the write are what
 * detect a foreign change. Failures leave as exceptions, and the lock is released on that way out
 * too.
 */
#include "Vexelo/App/Integrations/MCP/ConfigFileEdit.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>

#include "Vexelo/App/Integrations/MCP/VexelMCPConfigFormats.h"
#include "Vexelo/Foundation/FileDescriptor.h"
#include "Vexelo/Foundation/PackageFile.h"

namespace vexelo {

namespace fs = std::filesystem;

namespace {

// What tells one state of a file from another without reading it again.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    nlink_t links = 0;
    mode_t mode = 0;
    // Link count and mode are carried for editConfigFile's own checks and are not compared here.
    // The nanoseconds matter: two writes of equal length within one second can differ in nothing
    // else.
    bool same(const FileIdentity& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

// Only a missing file gives none; any other stat failure throws, so an unreadable folder is not
// mistaken for a file to be created.
std::optional<FileIdentity> identityOf(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return std::nullopt;
        throw FileError(
            fmt::format("Could not read \"{}\": {}.", path.string(), std::strerror(errno)));
    }
    return FileIdentity{info.st_dev,  info.st_ino,   info.st_size,
                        info.st_mtim, info.st_nlink, info.st_mode};
}

// proper-lockfile's convention, which Claude Code follows: the lock is a folder; one whose
// time has not been renewed for ten seconds was left by a client that is gone.
class ClientLock {
public:
    ClientLock(const std::optional<fs::path>& folder, const std::string& shownName)
        : m_folder(folder) {
        if (!m_folder) return;
        using namespace std::chrono;
        // The wait is shorter than the ten-second limit, so a lock last renewed 2 seconds ago
        // outlasts it and is reported, while one already 8 seconds old passes the limit during the
        // wait and counts as left behind.
        const auto giveUp = steady_clock::now() + seconds(4);
        for (;;) {
            // mkdir either creates the folder or fails with EEXIST in one step, so two programs
            // cannot both take the lock.
            if (::mkdir(m_folder->c_str(), 0700) == 0) return;
            if (errno != EEXIST)
                throw FileError(
                    fmt::format("Could not lock {}: {}.", shownName, std::strerror(errno)));
            struct stat info {};
            if (::stat(m_folder->c_str(), &info) == 0 &&
                system_clock::now() - system_clock::from_time_t(info.st_mtime) > seconds(10)) {
                ::rmdir(m_folder->c_str());
                continue;
            }
            if (steady_clock::now() > giveUp)
                throw VexelMCPConfigError(fmt::format(
                    "Another program is changing {} right now (it holds {}.lock). Try again in "
                    "a moment.",
                    shownName, shownName));
            std::this_thread::sleep_for(milliseconds(50));
        }
    }
    // Runs only for a lock that was taken: when the constructor throws, there is no destructor
    // call, and the other program's folder stays.
    ~ClientLock() {
        if (m_folder) ::rmdir(m_folder->c_str());
    }
    ClientLock(const ClientLock&) = delete;
    ClientLock& operator=(const ClientLock&) = delete;

private:
    std::optional<fs::path> m_folder;
};

// Where the edit goes: a link is followed so that it stays a link.
fs::path editedPath(const ConfigFileEdit& edit) {
    std::error_code error;
    const auto status = fs::symlink_status(edit.path, error);
    if (error || !fs::is_symlink(status)) return edit.path;
    const fs::path target = fs::read_symlink(edit.path, error);
    if (!fs::exists(edit.path, error))
        throw VexelMCPConfigError(fmt::format(
            "{} is a link to {}, which does not exist. Vexelo leaves the link as it is: point "
            "it at the file or remove it, and install again.",
            edit.shownName, target.string()));
    // Resolves a whole chain of links, so the later replacement lands on the final file.
    return fs::canonical(edit.path);
}

// A file with other names is written through the same inode, so no name is left behind.
void rewriteInPlace(const fs::path& path, const std::string& text, const std::string& shownName) {
    // Opened without O_TRUNC, so the old text is not emptied before the first write.
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    // Reads errno when called, so it must directly follow the call that failed.
    const auto fail = [&] {
        return FileError(fmt::format("Could not write {}: {}.", shownName, std::strerror(errno)));
    };
    if (!fd.valid()) throw fail();
    std::size_t written = 0;
    while (written < text.size()) {
        // pwrite may take only part of the text: if 6 of 10 bytes go out, the next round writes
        // the other 4 at offset 6.
        const ssize_t n = ::pwrite(fd.get(), text.data() + written, text.size() - written,
                                   static_cast<off_t>(written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw fail();
        written += static_cast<std::size_t>(n);
    }
    // Cuts off the rest of a longer old text: 80 new bytes over 100 old ones would otherwise leave
    // 20 behind.
    if (::ftruncate(fd.get(), static_cast<off_t>(text.size())) != 0 || ::fsync(fd.get()) != 0)
        throw fail();
}

}  // namespace

void editConfigFile(const ConfigFileEdit& edit) {
    const ClientLock lock(edit.lockFolder, edit.shownName);
    const fs::path path = editedPath(edit);
    // Another program may write between the read and the rename: its change is kept by merging
    // again, a few times before giving up.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const auto before = identityOf(path);
        std::optional<std::string> bytes;
        if (before) {
            if (!S_ISREG(before->mode))
                throw VexelMCPConfigError(fmt::format("{} is not a regular file.", edit.shownName));
            bytes = readFileText(path);
        }
        // A second look after the read: if the identity moved, the bytes may mix two states, and
        // the attempt is spent without merging.
        const auto read = identityOf(path);
        if (before.has_value() != read.has_value() || (before && !before->same(*read))) continue;
        // May run once per attempt, so merge has to work from its argument alone each time.
        const std::string merged = edit.merge(bytes);
        // Comes before the read-only check, so a read-only file that already holds the entry is no
        // error. With no file, bytes is none and never equals the merged text, so even an empty
        // result is written.
        if (bytes == merged) return;
        // The owner's write bit is the user's say, whoever runs Vexelo (root is let write anyway).
        if (before && (before->mode & S_IWUSR) == 0)
            throw VexelMCPConfigError(fmt::format(
                "{} is read-only (mode {:04o}), so Vexelo leaves it unchanged. Make it writable "
                "and install again.",
                edit.shownName, before->mode & 07777));
        if (before && before->links > 1) {
            if (edit.beforeReplace) edit.beforeReplace();
            const auto now = identityOf(path);
            if (!now || !now->same(*before)) continue;
            rewriteInPlace(path, merged, edit.shownName);
            return;
        }
        // The new text is written out before the last identity check, leaving only the commit
        // between that check and the replacement.
        AtomicFileWriter writer(path, edit.newFileMode);
        writer.write(merged);
        if (edit.beforeReplace) edit.beforeReplace();
        const auto now = identityOf(path);
        if (now.has_value() != before.has_value() || (now && !now->same(*before))) continue;
        writer.commit();
        return;
    }
    throw VexelMCPConfigError(fmt::format(
        "{} kept changing while Vexelo merged its entry in, so it was left as it is. Try again "
        "in a moment.",
        edit.shownName));
}

}  // namespace vexelo
