#include "Vexelo/Capture/Telemetry/RecordingTakeLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Vexelo/Capture/Telemetry/HeldFolder.h"
#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FileURL.h"

namespace vexelo {

namespace {

using Kind = RecordingTakeLock::Kind;

// The two locks, a byte each: the take records (until the session file is written), and its
// files are not finished (until the movies have their index at the end as well).
constexpr off_t recordingByte = 0;
constexpr off_t finishingByte = 1;
// A take writes a few hundred bytes into its lock file; more is none of its.
constexpr off_t maximumOriginBytes = 64 * 1024;

struct flock lockOf(short type, off_t start, off_t length) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    return lock;
}

// An open file description lock refused because the file system (or the kernel) keeps none,
// rather than because someone holds it.
bool lacksByteRangeLocks(int error) {
    return error == EINVAL || error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS;
}

// Whether another open file description holds a lock on `byte` of the file; none when the
// file system keeps no such locks.
std::optional<bool> isHeld(int fd, off_t byte) {
    struct flock lock = lockOf(F_WRLCK, byte, 1);
    if (::fcntl(fd, F_OFD_GETLK, &lock) != 0) return std::nullopt;
    return lock.l_type != F_UNLCK;
}

// The hold as any opener sees it, asked the way the lock file's file system keeps locks.
RecordingTakeState heldState(int fd) {
    if (const std::optional<bool> recording = isHeld(fd, recordingByte)) {
        if (*recording) return RecordingTakeState::recording;
        return isHeld(fd, finishingByte).value_or(false) ? RecordingTakeState::finishing
                                                         : RecordingTakeState::none;
    }
    if (!lacksByteRangeLocks(errno)) return RecordingTakeState::none;
    // A recording take's exclusive lock refuses even a shared one; a finishing take's shared one
    // refuses only an exclusive one. What is taken here to ask goes again at once.
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? RecordingTakeState::recording : RecordingTakeState::none;
    const bool finishing = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::flock(fd, LOCK_UN);
    return finishing ? RecordingTakeState::finishing : RecordingTakeState::none;
}

// Why a hold could not be taken: someone holds it, or the file system keeps no lock at all.
struct HoldRefusal {
    bool held = false;
    // The open file description lock's error, and the whole-file lock's.
    int byteRangeError = 0;
    int wholeFileError = 0;
};

// Takes the whole hold (both bytes, or the exclusive whole-file lock) the way the file system
// keeps locks. `patient`: an opener asks a whole-file lock by taking it for a moment, which a
// take waits out rather than taking it for another take's hold.
std::optional<Kind> takeHold(int fd, bool patient, HoldRefusal& refusal) {
    struct flock both = lockOf(F_WRLCK, recordingByte, 2);
    if (::fcntl(fd, F_OFD_SETLK, &both) == 0) return Kind::byteRanges;
    if (errno == EAGAIN || errno == EACCES) {
        refusal.held = true;
        return std::nullopt;
    }
    refusal.byteRangeError = errno;
    if (!lacksByteRangeLocks(errno)) return std::nullopt;
    for (int attempt = 0;; ++attempt) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return Kind::wholeFile;
        refusal.wholeFileError = errno;
        refusal.held = errno == EWOULDBLOCK;
        if (!refusal.held || !patient || attempt >= 20) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The takes of this process: the path each began with and its folder's identity.
struct RecordedHere {
    std::mutex mutex;
    std::vector<std::pair<std::string, FileIdentity>> takes;
};

RecordedHere& recordedHere() {
    // Never destroyed: a take's rewrite may let go of its lock as the process ends.
    static auto* const recorded = new RecordedHere;
    return *recorded;
}

// Whether the lock file's name in `folder` is still the file `opened`.
bool namesFile(int folder, const struct stat& opened) {
    struct stat named {};
    return ::fstatat(folder, recordingTakeLockFileName, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           named.st_ino == opened.st_ino && named.st_dev == opened.st_dev;
}

std::string key(const std::filesystem::path& package) {
    return standardizedFileURL(package).string();
}

// The folder's path without dot components or a closing separator.
std::filesystem::path folderPath(const std::filesystem::path& package) {
    std::filesystem::path folder = package.lexically_normal();
    if (!folder.has_filename() && folder.has_parent_path() && folder != folder.root_path())
        folder = folder.parent_path();
    return folder;
}

// Never through a link, and never waiting on a FIFO put in the file's place.
FileDescriptor openLockFile(const std::filesystem::path& package) {
    FileDescriptor file(::open((package / recordingTakeLockFileName).c_str(),
                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (!file.valid() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return {};
    return file;
}

// What the lock file tells whoever finds it with no lock on it: where the take recorded.
void writeOrigin(int fd, const std::filesystem::path& package, const FileIdentity& folder) {
    const JSON origin = {{"package", package.string()},
                         {"device", static_cast<std::uint64_t>(folder.device)},
                         {"inode", static_cast<std::uint64_t>(folder.inode)}};
    const std::string text = origin.dump(-1, ' ', false, JSON::error_handler_t::replace);
    // Only a message reads it: a file left short says nothing, as one of an earlier version.
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, text.data(), text.size(), 0);
}

std::optional<std::string> readSmallFile(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || status.st_size <= 0 || status.st_size > maximumOriginBytes)
        return std::nullopt;
    std::string text(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t read = 0;
    while (read < text.size()) {
        const ssize_t got = ::pread(fd, text.data() + read, text.size() - read, off_t(read));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        read += std::size_t(got);
    }
    text.resize(read);
    return text;
}

}  // namespace

RecordingTakeState recordingTakeState(const std::filesystem::path& package) {
    const FileDescriptor file = openLockFile(package);
    return file.valid() ? heldState(file.get()) : RecordingTakeState::none;
}

bool isRecordedInThisProcess(const std::filesystem::path& package) {
    std::vector<FileIdentity> folders;
    {
        RecordedHere& recorded = recordedHere();
        const std::lock_guard lock(recorded.mutex);
        for (const auto& [path, folder] : recorded.takes) folders.push_back(folder);
    }
    if (folders.empty()) return false;
    // By the folder, not its path: a package renamed or moved on its disk is the same take.
    const std::optional<FileIdentity> asked = fileIdentity(package);
    return asked && std::find(folders.begin(), folders.end(), *asked) != folders.end();
}

std::optional<AbandonedTakeOrigin> abandonedTakeOrigin(const std::filesystem::path& package) {
    const FileDescriptor file = openLockFile(package);
    if (!file.valid() || heldState(file.get()) != RecordingTakeState::none) return std::nullopt;
    const std::optional<std::string> text = readSmallFile(file.get());
    const std::optional<FileIdentity> folder = fileIdentity(package);
    if (!text || !folder) return std::nullopt;
    try {
        const JSON origin = parseJSONText(*text);
        if (!origin.is_object()) return std::nullopt;
        const auto path = origin.find("package");
        const auto device = origin.find("device");
        const auto inode = origin.find("inode");
        if (path == origin.end() || !path->is_string() || device == origin.end() ||
            !device->is_number_unsigned() || inode == origin.end() || !inode->is_number_unsigned())
            return std::nullopt;
        const FileIdentity recorded{static_cast<dev_t>(device->get<std::uint64_t>()),
                                    static_cast<ino_t>(inode->get<std::uint64_t>())};
        return AbandonedTakeOrigin{path->get<std::string>(), recorded == *folder};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool removeAbandonedRecordingTakeLock(const std::filesystem::path& package) {
    const FileDescriptor folder(::open(package.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) return false;
    const FileDescriptor file(::openat(folder.get(), recordingTakeLockFileName,
                                       O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (!file.valid() || ::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode))
        return false;
    // Taken for the removal, so that no take takes it meanwhile.
    HoldRefusal refusal;
    if (!takeHold(file.get(), false, refusal)) return false;
    return namesFile(folder.get(), opened) &&
           ::unlinkat(folder.get(), recordingTakeLockFileName, 0) == 0;
}

std::shared_ptr<RecordingTakeLock> RecordingTakeLock::acquire(
    const std::filesystem::path& package) {
    const auto failed = [&](const std::string& why) {
        return RecordingTakeLockError("The recording cannot hold its project package \"" +
                                      package.string() + "\": " + why);
    };
    FileDescriptor folder(::open(package.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat folderStatus {};
    if (!folder.valid() || ::fstat(folder.get(), &folderStatus) != 0)
        throw failed(std::strerror(errno));
    const FileIdentity identity{folderStatus.st_dev, folderStatus.st_ino};
    // A file removed by the take before, or as a killed one's leftover, between its opening here
    // and its lock, is opened again: a lock on a file without its name holds nothing.
    for (int attempt = 0; attempt < 8; ++attempt) {
        FileDescriptor file(::openat(folder.get(), recordingTakeLockFileName,
                                     O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
        struct stat status {};
        if (!file.valid() || ::fstat(file.get(), &status) != 0) throw failed(std::strerror(errno));
        if (!S_ISREG(status.st_mode)) throw failed("its lock file is not a regular file.");
        HoldRefusal refusal;
        const std::optional<Kind> kind = takeHold(file.get(), true, refusal);
        if (!kind) {
            if (refusal.held)
                throw RecordingTakeLockError("Another recording is still being written into \"" +
                                             package.string() + "\".");
            if (!refusal.wholeFileError) throw failed(std::strerror(refusal.byteRangeError));
            throw failed(
                "its file system keeps no file locks (" +
                std::string(std::strerror(refusal.wholeFileError)) +
                "), and a recording needs one so that nothing reads or changes its package while "
                "it records.");
        }
        if (!namesFile(folder.get(), status)) continue;
        writeOrigin(file.get(), package, identity);
        {
            RecordedHere& recorded = recordedHere();
            const std::lock_guard lock(recorded.mutex);
            recorded.takes.emplace_back(key(package), identity);
        }
        return std::shared_ptr<RecordingTakeLock>(
            new RecordingTakeLock(package, std::move(folder), std::move(file), *kind, identity));
    }
    throw failed("its lock file was taken away.");
}

RecordingTakeLock::RecordingTakeLock(std::filesystem::path package, FileDescriptor folder,
                                     FileDescriptor file, Kind kind, FileIdentity identity)
    : m_package(folderPath(package)),
      m_folder(std::move(folder)),
      m_file(std::move(file)),
      m_kind(kind),
      m_identity(identity),
      m_places{m_package} {}

std::optional<std::filesystem::path> RecordingTakeLock::packageNow() const {
    // Where it was last found, most often where it still is.
    std::filesystem::path last;
    {
        const std::lock_guard lock(m_placesMutex);
        last = m_places.back();
    }
    if (fileIdentity(last) == m_identity) return last;
    const std::optional<std::filesystem::path> now = currentFolderPath(m_folder.get(), m_identity);
    if (!now) return std::nullopt;
    // Kept with the others, last: paths written at any of them still lead here.
    const std::lock_guard lock(m_placesMutex);
    if (const auto known = std::find(m_places.begin(), m_places.end(), *now);
        known != m_places.end())
        m_places.erase(known);
    m_places.push_back(*now);
    return now;
}

std::optional<std::filesystem::path> RecordingTakeLock::whereNow(
    const std::filesystem::path& inside) const {
    std::optional<std::filesystem::path> now = packageNow();
    const std::filesystem::path path = inside.lexically_normal();
    const std::lock_guard lock(m_placesMutex);
    for (auto place = m_places.rbegin(); place != m_places.rend(); ++place) {
        const std::filesystem::path relative = path.lexically_relative(*place);
        if (relative.empty() || *relative.begin() == "..") continue;
        if (!now) return std::nullopt;
        if (relative != ".") *now /= relative;
        return now;
    }
    return inside;
}

void RecordingTakeLock::endRecording() {
    if (!m_recording) return;
    m_recording = false;
    if (m_kind == Kind::byteRanges) {
        struct flock recording = lockOf(F_UNLCK, recordingByte, 1);
        ::fcntl(m_file.get(), F_OFD_SETLK, &recording);
    } else {
        // Held exclusively until now, so the change to shared waits for nobody.
        ::flock(m_file.get(), LOCK_SH);
    }
    RecordedHere& recorded = recordedHere();
    const std::lock_guard lock(recorded.mutex);
    const auto found = std::find(recorded.takes.begin(), recorded.takes.end(),
                                 std::pair{key(m_package), m_identity});
    if (found != recorded.takes.end()) recorded.takes.erase(found);
}

RecordingTakeLock::~RecordingTakeLock() {
    endRecording();
    // Removed while still held, and only while the name is still this file: an opener that
    // opened it meanwhile finds it let go of as the descriptor closes.
    struct stat opened {};
    if (::fstat(m_file.get(), &opened) == 0 && namesFile(m_folder.get(), opened))
        ::unlinkat(m_folder.get(), recordingTakeLockFileName, 0);
}

}  // namespace vexelo
