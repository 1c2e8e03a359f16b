#include "Vexelo/Foundation/PackageFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "Vexelo/Foundation/PackagePath.h"
#include "Vexelo/Foundation/UTF8.h"
#include "Vexelo/Foundation/Uuid.h"

namespace vexelo {

namespace {

std::string systemError(std::string_view what, const std::filesystem::path& path, int error) {
    return fmt::format("{} \"{}\": {}", what, path.string(), std::strerror(error));
}

std::string systemError(std::string_view what, const std::filesystem::path& path) {
    return systemError(what, path, errno);
}

std::string_view fileKindName(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// Where a document holds something with no JSON text: a non-finite number or text that is not
// UTF-8. Walked only once writing the document has failed.
bool findUnencodable(const JSON& j, std::string& path, std::string& what) {
    switch (j.type()) {
        case JSON::value_t::number_float:
            if (std::isfinite(j.get<double>())) return false;
            what = "a non-finite number";
            return true;
        case JSON::value_t::string:
            if (isValidUTF8(j.get_ref<const std::string&>())) return false;
            what = "text that is not valid UTF-8";
            return true;
        case JSON::value_t::object:
            for (const auto& [k, v] : j.items()) {
                auto mark = path.size();
                path += path.empty() ? k : "." + k;
                if (!isValidUTF8(k)) {
                    what = "a key that is not valid UTF-8";
                    return true;
                }
                if (findUnencodable(v, path, what)) return true;
                path.resize(mark);
            }
            return false;
        case JSON::value_t::array: {
            int i = 0;
            for (const auto& v : j) {
                auto mark = path.size();
                path += fmt::format("{}Index {}", path.empty() ? "" : ".", i++);
                if (findUnencodable(v, path, what)) return true;
                path.resize(mark);
            }
            return false;
        }
        default:
            return false;
    }
}

bool allFinite(const JSON& j) {
    switch (j.type()) {
        case JSON::value_t::number_float:
            return std::isfinite(j.get<double>());
        case JSON::value_t::object:
        case JSON::value_t::array:
            for (const auto& v : j)
                if (!allFinite(v)) return false;
            return true;
        default:
            return true;
    }
}

[[noreturn]] void throwUnencodable(const JSON& document) {
    std::string path, what;
    if (!findUnencodable(document, path, what)) what = "a value with no JSON form";
    throw EncodingError(
        fmt::format("Unable to encode {} at \"{}\".", what, path.empty() ? "." : path));
}

// Long names are cut so the temporary's name stays within the file system's limit; the cut is
// the same each time, so an earlier write's temporaries are still found.
std::string temporaryFilePrefix(const std::string& name) {
    constexpr std::size_t kept = 200;
    return "." + name.substr(0, kept) + std::string(temporaryFileMarker);
}

// Removes the temporaries that an interrupted write of `name` left in the folder. A write in
// progress holds a lock on its temporary, so only abandoned ones are taken.
bool removeIfAbandoned(int folder, const char* name) {
    FileDescriptor stale(
        ::openat(folder, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
    if (!stale.valid()) return false;
    struct stat opened {
    }, named{};
    if (::fstat(stale.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) return false;
    if (::flock(stale.get(), LOCK_EX | LOCK_NB) != 0) return false;
    // The name must still be the file that was checked, not one made since.
    if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (named.st_ino != opened.st_ino || named.st_dev != opened.st_dev) return false;
    return ::unlinkat(folder, name, 0) == 0;
}

void removeStaleTemporaries(int folder, const std::string& name) {
    const std::string prefix = temporaryFilePrefix(name);
    int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view entryName = entry->d_name;
        if (entryName.starts_with(prefix)) removeIfAbandoned(folder, entry->d_name);
    }
    ::closedir(dir);
}

FileDescriptor openFolderOf(const std::filesystem::path& path) {
    auto folder = path.parent_path();
    if (folder.empty()) folder = ".";
    return FileDescriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

}  // namespace

FileDescriptor openRegularFileForReading(const std::filesystem::path& path) {
    // Without O_NONBLOCK opening a FIFO waits for a writer that may never come.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid()) throw FileError(systemError("Could not open", path));
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) throw FileError(systemError("Could not read", path));
    if (!S_ISREG(info.st_mode))
        throw FileError(fmt::format("Could not open \"{}\": it is {}, not a regular file.",
                                    path.string(), fileKindName(info.st_mode)));
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        throw FileError(systemError("Could not open", path));
    return fd;
}

AtomicFileWriter::AtomicFileWriter(const std::filesystem::path& path,
                                   std::optional<mode_t> newFileMode)
    : m_path(path) {
    const std::string name = path.filename().string();
    if (name.empty() || name == "." || name == "..")
        throw FileError(fmt::format("Could not write \"{}\": it names no file", path.string()));
    // Everything below happens beneath the folder's descriptor, so swapping the folder for a
    // link part-way cannot send the file elsewhere.
    m_folder = openFolderOf(path);
    if (!m_folder.valid()) throw FileError(systemError("Could not open the folder of", path));
    removeStaleTemporaries(m_folder.get(), name);

    struct stat existing {};
    if (::fstatat(m_folder.get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(existing.st_mode)) {
        m_keptMode = existing.st_mode & 07777;
        m_keptOwner = std::pair{existing.st_uid, existing.st_gid};
    } else if (newFileMode) {
        m_keptMode = *newFileMode & 07777;
    }

    for (int attempt = 0; attempt < 16 && !m_file.valid(); ++attempt) {
        m_temporary = temporaryFilePrefix(name) + Uuid::random().uuidString().substr(0, 8);
        // 0666 lets the umask decide the mode of a new file.
        m_file =
            FileDescriptor(::openat(m_folder.get(), m_temporary.c_str(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!m_file.valid()) {
            if (errno != EEXIST) break;
            continue;
        }
        // Held until the file is in place, so no other save or open takes it for abandoned.
        if (::flock(m_file.get(), LOCK_EX) != 0)
            fail("Could not lock a temporary file beside", errno);
        // Another writer of the same name may have taken the file for abandoned between its
        // creation and the lock; then start again under a fresh name.
        struct stat opened {
        }, named{};
        if (::fstat(m_file.get(), &opened) != 0 ||
            ::fstatat(m_folder.get(), m_temporary.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            named.st_ino != opened.st_ino || named.st_dev != opened.st_dev)
            m_file.reset();
    }
    if (!m_file.valid())
        throw FileError(systemError("Could not create a temporary file beside", path));
}

AtomicFileWriter::~AtomicFileWriter() {
    discard();
}

void AtomicFileWriter::discard() {
    if (!m_file.valid()) return;
    m_file.reset();
    ::unlinkat(m_folder.get(), m_temporary.c_str(), 0);
}

void AtomicFileWriter::fail(std::string_view what, int error) {
    std::string message = systemError(what, m_path, error);
    discard();
    throw FileError(message);
}

void AtomicFileWriter::write(std::string_view text) {
    if (!m_file.valid()) throw std::logic_error("AtomicFileWriter: written after commit");
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(m_file.get(), p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("Could not write", errno);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

void AtomicFileWriter::commit() {
    if (!m_file.valid()) throw std::logic_error("AtomicFileWriter: committed twice");
    // A file someone else owns is not silently taken over: keeping its owner must succeed.
    if (m_keptOwner) {
        struct stat written {};
        if (::fstat(m_file.get(), &written) != 0) fail("Could not read the owner of", errno);
        if ((written.st_uid != m_keptOwner->first || written.st_gid != m_keptOwner->second) &&
            ::fchown(m_file.get(), m_keptOwner->first, m_keptOwner->second) != 0)
            fail("Could not keep the owner of", errno);
    }
    if (m_keptMode && ::fchmod(m_file.get(), *m_keptMode) != 0)
        fail("Could not set the permissions of", errno);
    if (::fsync(m_file.get()) != 0) fail("Could not flush", errno);
    const std::string name = m_path.filename().string();
    if (::renameat(m_folder.get(), m_temporary.c_str(), m_folder.get(), name.c_str()) != 0)
        fail("Could not replace", errno);
    if (::close(m_file.release()) != 0) throw FileError(systemError("Could not close", m_path));
    // The rename itself must survive a crash too.
    ::fsync(m_folder.get());
}

void writeFileAtomically(const std::filesystem::path& path, std::string_view contents,
                         std::optional<mode_t> newFileMode) {
    AtomicFileWriter file(path, newFileMode);
    file.write(contents);
    file.commit();
}

namespace {

// The whole of a regular file opened for reading, at most `limit` bytes.
std::string readOpenedFile(const FileDescriptor& fd, const std::filesystem::path& path,
                           std::size_t limit) {
    const auto tooLarge = [&] {
        const std::string most = limit >= (std::size_t{1} << 20) ? fmt::format("{} MB", limit >> 20)
                                                                 : fmt::format("{} bytes", limit);
        return FileError(
            fmt::format("Could not read \"{}\": it is larger than the {} a document may hold.",
                        path.string(), most));
    };
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) throw FileError(systemError("Could not read", path));
    if (static_cast<std::uintmax_t>(info.st_size) > limit) throw tooLarge();
    std::string text;
    text.resize(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t filled = 0;
    for (;;) {
        // A file that grows while it is read is still held to the limit.
        if (filled == text.size()) {
            if (text.size() > limit) throw tooLarge();
            text.resize(std::min(text.size() * 2 + 4096, limit + 1));
        }
        const ssize_t n = ::read(fd.get(), text.data() + filled, text.size() - filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileError(systemError("Could not read", path));
        }
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    if (filled > limit) throw tooLarge();
    text.resize(filled);
    return text;
}

}  // namespace

bool removeAbandonedFile(const std::filesystem::path& path) {
    const FileDescriptor folder = openFolderOf(path);
    return folder.valid() && removeIfAbandoned(folder.get(), path.filename().c_str());
}

bool removeAbandonedFileAt(int folder, const char* name) {
    return removeIfAbandoned(folder, name);
}

void removeAbandonedTemporaries(const std::filesystem::path& path) {
    if (FileDescriptor folder = openFolderOf(path); folder.valid())
        removeStaleTemporaries(folder.get(), path.filename().string());
}

std::string readFileText(const std::filesystem::path& path, std::size_t limit) {
    removeAbandonedTemporaries(path);
    return readOpenedFile(openRegularFileForReading(path), path, limit);
}

std::string readPackageFileText(const std::filesystem::path& packageRoot,
                                std::string_view relativePath, std::size_t limit) {
    const std::filesystem::path path = packageRoot / relativePath;
    removeAbandonedTemporaries(path);
    // Without O_NONBLOCK opening a FIFO waits for a writer that may never come.
    FileDescriptor fd =
        openPackageFile(packageRoot, relativePath, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) throw FileError(systemError("Could not read", path));
    if (!S_ISREG(info.st_mode))
        throw FileError(fmt::format("Could not open \"{}\": it is {}, not a regular file.",
                                    path.string(), fileKindName(info.st_mode)));
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        throw FileError(systemError("Could not open", path));
    return readOpenedFile(fd, path, limit);
}

std::string packageJSONText(const JSON& document) {
    // The walk that names where the number stands runs only once one is known to be there.
    if (!allFinite(document)) throwUnencodable(document);
    try {
        return document.dump(2) + "\n";
    } catch (const JSON::exception&) {
        throwUnencodable(document);
    }
}

void writePackageJSON(const std::filesystem::path& path, const JSON& document) {
    writeFileAtomically(path, packageJSONText(document));
}

}  // namespace vexelo
