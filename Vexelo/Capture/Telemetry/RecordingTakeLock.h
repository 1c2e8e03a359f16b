#pragma once

// A take's hold on the package it records into. The capture engine takes it before the take's
// first frame and lets go of it once the stop has written the session file and the movies their
// index at the end; until then nobody else rewrites the package's movies, sweeps its leftovers
// or takes it for a take that was never stopped. The hold is a pair of kernel locks on a file of
// the package (open file description locks, which every other opener meets, in this process or
// another): a Vexelo that dies lets go of them with its last descriptor, so its take is found as
// one that was never stopped. Where the file system keeps no such locks, a whole-file flock(2)
// holds it instead, exclusive while recording and shared while finishing, and every opener asks
// that one there.
//
// The hold keeps the package folder's descriptor: a package renamed or moved on its disk while it
// records is found where it went, by the take and by this process's openers.

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

#include "Vexelo/Foundation/FileDescriptor.h"
#include "Vexelo/Foundation/FileIdentity.h"

namespace vexelo {

// The file of the package the locks are on, there only while a take holds it (or left by one
// that was killed, with no lock on it).
inline constexpr const char* recordingTakeLockFileName = ".recording.lock";

enum class RecordingTakeState {
    // No take writes into the package: none did, its take ended, or its process died.
    none,
    // A take records into it: its movie and its session file are still being written.
    recording,
    // Its take stopped and wrote its session file; its movies are still being given their
    // index at the end by the take's own process.
    finishing,
};

// What a take is doing with the package, as any process sees it. Asks the locks only: reads no
// content and never waits. A package that cannot be looked into counts as none.
RecordingTakeState recordingTakeState(const std::filesystem::path& package);

// Whether a take of this process still records into the package, wherever it was moved on its
// disk since. Looks at the disk only while a take of this process records.
bool isRecordedInThisProcess(const std::filesystem::path& package);

// What the lock file a take left, with no lock on it, says of the folder that take recorded into:
// its path then, and whether it is this folder (a killed take) or another (the package is a copy
// of a take made while it recorded, or moved to another disk). None when the file says nothing
// (there is none, or a take of an earlier version left it empty).
struct AbandonedTakeOrigin {
    std::filesystem::path package;
    bool isThisFolder = true;
};
std::optional<AbandonedTakeOrigin> abandonedTakeOrigin(const std::filesystem::path& package);

// Removes the lock file a killed take left in the package, with no lock on it; never one a
// take holds. True when one was removed.
bool removeAbandonedRecordingTakeLock(const std::filesystem::path& package);

struct RecordingTakeLockError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class RecordingTakeLock {
public:
    // Holds the package as recording and finishing. Throws RecordingTakeLockError when another
    // take holds it, its file cannot be made, or its file system offers no lock at all.
    static std::shared_ptr<RecordingTakeLock> acquire(const std::filesystem::path& package);
    // Lets go of both and removes the file.
    ~RecordingTakeLock();
    RecordingTakeLock(const RecordingTakeLock&) = delete;
    RecordingTakeLock& operator=(const RecordingTakeLock&) = delete;

    // The stop wrote the session file: the package opens again. Whoever still holds the lock
    // (the movies' rewrites) keeps it finishing.
    void endRecording();

    // The package's path when the take began.
    const std::filesystem::path& package() const { return m_package; }
    // Where the package is now, followed through renames and moves on its disk; none once its
    // folder was removed (a move to another disk copies it and removes this one). From any
    // thread.
    std::optional<std::filesystem::path> packageNow() const;
    // Where `inside`, a path beneath the package at any place it was found, is now; none when
    // the package is gone, `inside` itself when it lies outside the package.
    std::optional<std::filesystem::path> whereNow(const std::filesystem::path& inside) const;

    enum class Kind { byteRanges, wholeFile };

private:
    RecordingTakeLock(std::filesystem::path package, FileDescriptor folder, FileDescriptor file,
                      Kind kind, FileIdentity identity);

    std::filesystem::path m_package;
    FileDescriptor m_folder;
    FileDescriptor m_file;
    Kind m_kind;
    FileIdentity m_identity;
    bool m_recording = true;
    // Every path the package was found at, the first one first.
    mutable std::mutex m_placesMutex;
    mutable std::vector<std::filesystem::path> m_places;
};

}  // namespace vexelo
