#pragma once

// Writes "timeline.session.json" away from the GUI thread: an editor window or an agent's disk
// session hands over a copy of the project (cheap: its large lists are shared) and goes on; one
// worker normalises, encodes and writes atomically. A save asked for while another waits
// replaces it, so a burst of edits writes once. The result comes back on the worker; the caller
// hops to its own thread. Once told what the session file was when its owner read it, the writer
// replaces only those bytes or the ones it wrote itself: another editor's save is never written
// over unless the owner, asked about that very save, chose its own version over it.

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
    // Told on the saving thread after every save, whoever asked for it (none on success).
    using Outcome = Reported;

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
    void setOutcomeHandler(Outcome handler);
    // The owner chose its version over the other editor's save it was told of: the next save
    // replaces that save, if the file still holds it, and the copy kept beside the file goes.
    // From then on saves replace only what this writer wrote, as before: a later save of
    // another editor is told again, and a change since the owner was told is too.
    void keepOwnVersion();
    // The copy kept beside the file is the owner's no longer (it read the file again): removed
    // on the worker, before any later save can keep a new copy under that name.
    void discardKeptCopy(std::filesystem::path copy);
    // For a close without saving: the save that waits is dropped (its callers are told it was
    // not written) and the one being written finishes; then nothing is queued.
    void dropQueued();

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
    // Counts a written file and tells the outcome handler.
    void report(const Written& written);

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
    // The other editor's save the owner was told of, until it answers.
    std::optional<TimelineSessionFileVersion> m_toldOf;
    // Counts the reads set and the answers given: a save that began before the last of them
    // leaves the state alone.
    std::uint64_t m_generation = 0;
    std::optional<std::filesystem::path> m_discardedCopy;
    ChangedOnDisk m_changedOnDisk;
    Outcome m_outcome;
    std::thread m_thread;
};

// Writes the project's session document; the failure's description, or none.
std::optional<std::string> writeTimelineSession(
    const TimelineProject& project, const TimelineBackgroundMusicCatalogIndex* musicCatalog);

}  // namespace vexelo
