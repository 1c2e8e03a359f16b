#include "Vexelo/Capture/Telemetry/RecordingTakeLock.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "Vexelo/Foundation/FileURL.h"

namespace vexelo {

namespace {

// The two locks, a byte each: the take records (until the session file is written), and its
// files are not finished (until the movies have their index at the end as well).
constexpr off_t recordingByte = 0;
constexpr off_t finishingByte = 1;

struct flock lockOf(short type, off_t start, off_t length) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    return lock;
}

// Whether another open file description holds a lock on `byte` of the file.
bool isHeld(int fd, off_t byte) {
    struct flock lock = lockOf(F_WRLCK, byte, 1);
    return ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

// The packages this process's takes record into.
struct RecordedHere {
    std::mutex mutex;
    std::multiset<std::string> packages;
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

}  // namespace

RecordingTakeState recordingTakeState(const std::filesystem::path& package) {
    // Never through a link, and never waiting on a FIFO put in the file's place.
    const FileDescriptor file(::open((package / recordingTakeLockFileName).c_str(),
                                     O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (!file.valid() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return RecordingTakeState::none;
    if (isHeld(file.get(), recordingByte)) return RecordingTakeState::recording;
    if (isHeld(file.get(), finishingByte)) return RecordingTakeState::finishing;
    return RecordingTakeState::none;
}

bool isRecordedInThisProcess(const std::filesystem::path& package) {
    RecordedHere& recorded = recordedHere();
    const std::lock_guard lock(recorded.mutex);
    return recorded.packages.count(key(package)) > 0;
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
    struct flock both = lockOf(F_WRLCK, recordingByte, 2);
    if (::fcntl(file.get(), F_OFD_SETLK, &both) != 0) return false;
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
    if (!folder.valid()) throw failed(std::strerror(errno));
    // A file removed by the take before, or as a killed one's leftover, between its opening here
    // and its lock, is opened again: a lock on a file without its name holds nothing.
    for (int attempt = 0; attempt < 8; ++attempt) {
        FileDescriptor file(::openat(folder.get(), recordingTakeLockFileName,
                                     O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
        struct stat status {};
        if (!file.valid() || ::fstat(file.get(), &status) != 0) throw failed(std::strerror(errno));
        if (!S_ISREG(status.st_mode)) throw failed("its lock file is not a regular file.");
        struct flock both = lockOf(F_WRLCK, recordingByte, 2);
        if (::fcntl(file.get(), F_OFD_SETLK, &both) != 0) {
            if (errno == EAGAIN || errno == EACCES)
                throw RecordingTakeLockError("Another recording is still being written into \"" +
                                             package.string() + "\".");
            throw failed(std::strerror(errno));
        }
        if (!namesFile(folder.get(), status)) continue;
        {
            RecordedHere& recorded = recordedHere();
            const std::lock_guard lock(recorded.mutex);
            recorded.packages.insert(key(package));
        }
        return std::shared_ptr<RecordingTakeLock>(
            new RecordingTakeLock(package, std::move(folder), std::move(file)));
    }
    throw failed("its lock file was taken away.");
}

RecordingTakeLock::RecordingTakeLock(std::filesystem::path package, FileDescriptor folder,
                                     FileDescriptor file)
    : m_package(std::move(package)), m_folder(std::move(folder)), m_file(std::move(file)) {}

void RecordingTakeLock::endRecording() {
    if (!m_recording) return;
    m_recording = false;
    struct flock recording = lockOf(F_UNLCK, recordingByte, 1);
    ::fcntl(m_file.get(), F_OFD_SETLK, &recording);
    RecordedHere& recorded = recordedHere();
    const std::lock_guard lock(recorded.mutex);
    if (const auto found = recorded.packages.find(key(m_package)); found != recorded.packages.end())
        recorded.packages.erase(found);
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
