#pragma once

// Writes "timeline.session.json" away from the GUI thread: an editor window or an agent's disk
// session hands over a copy of the project (cheap: its large lists are shared) and goes on; one
// worker normalises, encodes and writes atomically. A save asked for while another waits
// replaces it, so a burst of edits writes once. The result comes back on the worker; the caller
// hops to its own thread. Once told what the session file was when its owner read it, the writer
// replaces only those bytes or the ones it wrote itself: another editor's save is never written
// over unless the owner chooses its own version over it.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineSessionWriter.h"

namespace vexelo {

class TimelineSessionWorker {
public:
    // None on success, else the failure's description.
    using Done = std::function<void(const std::optional<std::string>& error)>;
    // The same, and whether the save was refused over another editor's save.
    using Reported =
        std::function<void(const std::optional<std::string>& error, bool changedOnDisk)>;
    // Told on the saving thread, with where its version went, when a save first finds another
    // editor's save since the owner read or wrote the file; the saves after it are refused too,
    // without telling again, until the owner chooses.
    using ChangedOnDisk = std::function<void(const std::filesystem::path& keptAs)>;

    TimelineSessionWorker();
    // Finishes what is queued.
    ~TimelineSessionWorker();
    TimelineSessionWorker(const TimelineSessionWorker&) = delete;
    TimelineSessionWorker& operator=(const TimelineSessionWorker&) = delete;

    void save(TimelineProject project,
              std::shared_ptr<const TimelineBackgroundMusicCatalogIndex> musicCatalog, Done done);
    void saveReporting(TimelineProject project,
                       std::shared_ptr<const TimelineBackgroundMusicCatalogIndex> musicCatalog,
                       Reported reported);
    // Waits for queued saves, then writes on the calling thread: for closing, renaming and
    // moving to the Trash, and the passes that save as they go, which must know the outcome
    // before they go on.
    std::optional<std::string> saveNow(const TimelineProject& project,
                                       const TimelineBackgroundMusicCatalogIndex* musicCatalog);
    void waitUntilIdle();
    // The session file as its owner read it; from then on every save checks it first. A new
    // read ends the owner's choice below, and a save still under way from before it changes
    // nothing of what was set here.
    void setSessionFileVersion(const TimelineSessionFileVersion& version);
    void setChangedOnDiskHandler(ChangedOnDisk handler);
    // The owner chose its version over another editor's: from now on every save replaces the
    // file, and the copy kept beside it goes once one has.
    void keepOwnVersion();

    // How many files the writer has written (tests and benchmarks).
    std::size_t writtenCount() const;

private:
    struct Job {
        TimelineProject project;
        std::shared_ptr<const TimelineBackgroundMusicCatalogIndex> musicCatalog;
        std::vector<Reported> done;
    };
    struct Written {
        std::optional<std::string> error;
        bool changedOnDisk = false;
    };
    void run();
    Written write(const TimelineProject& project,
                  const TimelineBackgroundMusicCatalogIndex* musicCatalog);

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::optional<Job> m_pending;
    bool m_busy = false;
    bool m_stopping = false;
    std::size_t m_written = 0;
    // What the session file is while it is still the one read or written here; none until set.
    std::optional<TimelineSessionFileVersion> m_version;
    // Where the owner's version went when another editor's save was found.
    std::optional<std::filesystem::path> m_keptAs;
    bool m_keepsOwnVersion = false;
    // Counts the reads set: a save that began before the last one leaves the state alone.
    std::uint64_t m_read = 0;
    ChangedOnDisk m_changedOnDisk;
    std::thread m_thread;
};

// Writes the project's session document; the failure's description, or none.
std::optional<std::string> writeTimelineSession(
    const TimelineProject& project, const TimelineBackgroundMusicCatalogIndex* musicCatalog);

}  // namespace vexelo
