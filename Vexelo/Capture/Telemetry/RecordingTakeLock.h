#pragma once

// A take's hold on the package it records into. The capture engine takes it before the take's
// first frame and lets go of it once the stop has written the session file and the movies their
// index at the end; until then nobody else rewrites the package's movies, sweeps its leftovers
// or takes it for a take that was never stopped. The hold is a pair of kernel locks on a file of
// the package (open file description locks, which every other opener meets, in this process or
// another): a Vexelo that dies lets go of them with its last descriptor, so its take is found as
// one that was never stopped.

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "Vexelo/Foundation/FileDescriptor.h"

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

// Whether a take of this process still records into the package, known without the disk.
bool isRecordedInThisProcess(const std::filesystem::path& package);

// Removes the lock file a killed take left in the package, with no lock on it; never one a
// take holds. True when one was removed.
bool removeAbandonedRecordingTakeLock(const std::filesystem::path& package);

struct RecordingTakeLockError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class RecordingTakeLock {
public:
    // Holds the package as recording and finishing. Throws RecordingTakeLockError when another
    // take holds it, or its file cannot be made.
    static std::shared_ptr<RecordingTakeLock> acquire(const std::filesystem::path& package);
    // Lets go of both and removes the file.
    ~RecordingTakeLock();
    RecordingTakeLock(const RecordingTakeLock&) = delete;
    RecordingTakeLock& operator=(const RecordingTakeLock&) = delete;

    // The stop wrote the session file: the package opens again. Whoever still holds the lock
    // (the movies' rewrites) keeps it finishing.
    void endRecording();

    const std::filesystem::path& package() const { return m_package; }

private:
    RecordingTakeLock(std::filesystem::path package, FileDescriptor folder, FileDescriptor file);

    std::filesystem::path m_package;
    FileDescriptor m_folder;
    FileDescriptor m_file;
    bool m_recording = true;
};

}  // namespace vexelo
