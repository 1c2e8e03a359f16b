/*
 * Carries saves from the callers to one background thread through a single waiting slot, and
 * tracks which content of the session file a save may replace. Queued saves and saveNow both go
 * through write and then report, so they share the same check and the same outcome handler. m_lock
 * guards the shared state but is released around file work and callbacks; m_generation therefore
 * shows a finishing save whether the owner changed that state meanwhile.
 */
#include "Vexelo/Model/TimelineSessionWorker.h"

#include <exception>
#include <utility>

#include "Vexelo/Model/TimelineSessionWriter.h"

namespace vexelo {

std::optional<std::string> writeTimelineSession(
    const TimelineProject& project, const TimelineBackgroundMusicCatalogIndex* musicCatalog) {
    try {
        saveTimelineSession(project, musicCatalog);
        return std::nullopt;
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
}

// m_thread is declared last in the class, so every other member is constructed before run() can
// touch it.
TimelineSessionWorker::TimelineSessionWorker() : m_thread([this] { run(); }) {}

void TimelineSessionWorker::setSessionFileVersion(const TimelineSessionFileVersion& version) {
    std::lock_guard guard(m_lock);
    m_version = version;
    // With no kept copy remembered, the next conflict picks a fresh name.
    m_keptAs.reset();
    m_toldOf.reset();
    ++m_generation;
}

void TimelineSessionWorker::setChangedOnDiskHandler(ChangedOnDisk handler) {
    std::lock_guard guard(m_lock);
    m_changedOnDisk = std::move(handler);
}

void TimelineSessionWorker::setOutcomeHandler(Outcome handler) {
    std::lock_guard guard(m_lock);
    m_outcome = std::move(handler);
}

void TimelineSessionWorker::keepOwnVersion() {
    std::lock_guard guard(m_lock);
    // Only the save the owner was asked about: one that came after the question is asked again.
    if (m_toldOf) m_version = *m_toldOf;
    // m_keptAs stays set, so the next successful save removes that copy. If the file has changed
    // again since the question, the next save is refused and, with this cleared, the owner is told
    // again.
    m_toldOf.reset();
    ++m_generation;
}

void TimelineSessionWorker::discardKeptCopy(std::filesystem::path copy) {
    {
        std::lock_guard guard(m_lock);
        m_discardedCopy = std::move(copy);
    }
    m_wake.notify_one();
}

void TimelineSessionWorker::dropQueued() {
    std::vector<Reported> dropped;
    {
        std::unique_lock guard(m_lock);
        if (m_pending) dropped = std::move(m_pending->done);
        // Emptied before the wait, or the worker would take this job as soon as it finished the
        // current one.
        m_pending.reset();
        m_idle.wait(guard, [&] { return !m_busy && !m_discardedCopy; });
    }
    const std::optional<std::string> why(
        "The project's window was closed without saving, so this save was not written.");
    // Called without m_lock, so a callback may use this object's locking methods.
    for (const Reported& done : dropped) done(why, false);
}

TimelineSessionWorker::Written TimelineSessionWorker::write(
    const TimelineProject& project, const TimelineBackgroundMusicCatalogIndex* musicCatalog) {
    std::optional<TimelineSessionFileVersion> expected;
    std::optional<std::filesystem::path> keptAs;
    std::uint64_t generation = 0;
    {
        std::lock_guard guard(m_lock);
        expected = m_version;
        keptAs = m_keptAs;
        generation = m_generation;
    }
    // Until a version is set, the file is replaced without a check.
    if (!expected) return {writeTimelineSession(project, musicCatalog)};
    try {
        const TimelineSessionFileVersion written =
            saveTimelineSessionOver(project, musicCatalog, *expected, keptAs);
        std::optional<std::filesystem::path> copy;
        {
            std::lock_guard guard(m_lock);
            // The file was written, so this is still a success, but the owner's newer state
            // stands. For example, a save that began at generation 4 and finds 5 stores nothing.
            if (generation != m_generation) return {};
            m_version = written;
            m_toldOf.reset();
            copy = std::exchange(m_keptAs, std::nullopt);
        }
        // The file now holds what the copy held, or newer.
        if (copy) {
            // The save has already succeeded, so a copy that cannot be removed does not turn it
            // into a failure.
            std::error_code ignored;
            std::filesystem::remove(*copy, ignored);
        }
        return {};
    } catch (const TimelineSessionChangedOnDisk& changed) {
        // Later saves go on into the same copy, and the owner is told once of each other save:
        // again only after it answered.
        ChangedOnDisk tell;
        {
            std::lock_guard guard(m_lock);
            if (generation == m_generation) {
                m_keptAs = changed.keptAs();
                if (!m_toldOf) {
                    m_toldOf = changed.found();
                    tell = m_changedOnDisk;
                }
            }
        }
        // Outside m_lock, since the handler may answer at once with keepOwnVersion, which locks
        // it.
        if (tell) tell(changed.keptAs());
        return {std::string(changed.what()), true};
    } catch (const std::exception& error) {
        return {std::string(error.what())};
    }
}

void TimelineSessionWorker::report(const Written& written) {
    Outcome outcome;
    {
        std::lock_guard guard(m_lock);
        if (!written.error) ++m_written;
        outcome = m_outcome;
    }
    if (outcome) outcome(written.error, written.changedOnDisk);
}

TimelineSessionWorker::~TimelineSessionWorker() {
    {
        std::lock_guard guard(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    // run() returns only once nothing waits, so a pending job is still written before the members
    // go.
    m_thread.join();
}

void TimelineSessionWorker::save(
    TimelineProject project,
    std::shared_ptr<const TimelineBackgroundMusicCatalogIndex> musicCatalog, Done done) {
    Reported reported;
    // An empty Done leaves reported empty, and saveReporting then adds no callback.
    if (done)
        reported = [done = std::move(done)](const std::optional<std::string>& error, bool) {
            done(error);
        };
    saveReporting(std::move(project), std::move(musicCatalog), std::move(reported));
}

void TimelineSessionWorker::saveReporting(
    TimelineProject project,
    std::shared_ptr<const TimelineBackgroundMusicCatalogIndex> musicCatalog, Reported reported) {
    {
        std::lock_guard guard(m_lock);
        // Callbacks add up while projects replace each other: if B, C and D arrive during the
        // write of A, only D is written and the callbacks of all three get its result.
        if (m_pending) {
            // The newer copy holds everything the waiting one did.
            m_pending->project = std::move(project);
            m_pending->musicCatalog = std::move(musicCatalog);
        } else {
            m_pending = Job{std::move(project), std::move(musicCatalog), {}};
        }
        if (reported) m_pending->done.push_back(std::move(reported));
    }
    m_wake.notify_one();
}

// Must not be called from a callback on the worker: m_busy stays true until that callback returns,
// so the wait would never end.
void TimelineSessionWorker::waitUntilIdle() {
    std::unique_lock guard(m_lock);
    m_idle.wait(guard, [&] { return !m_pending && !m_busy && !m_discardedCopy; });
}

std::optional<std::string> TimelineSessionWorker::saveNow(
    const TimelineProject& project, const TimelineBackgroundMusicCatalogIndex* musicCatalog) {
    // Older queued projects go first, so none of them can land on top of this one.
    waitUntilIdle();
    Written written = write(project, musicCatalog);
    report(written);
    return std::move(written.error);
}

std::size_t TimelineSessionWorker::writtenCount() const {
    std::lock_guard guard(m_lock);
    return m_written;
}

void TimelineSessionWorker::run() {
    std::unique_lock guard(m_lock);
    while (true) {
        m_wake.wait(guard, [&] { return m_stopping || m_pending || m_discardedCopy; });
        if (m_discardedCopy) {
            const std::filesystem::path copy = std::move(*m_discardedCopy);
            // A moved-from optional still holds a value; without the reset the loop would handle
            // it again.
            m_discardedCopy.reset();
            m_busy = true;
            guard.unlock();
            std::error_code ignored;
            std::filesystem::remove(copy, ignored);
            guard.lock();
            m_busy = false;
            m_idle.notify_all();
            continue;
        }
        if (!m_pending) return;  // stopping with nothing left
        Job job = std::move(*m_pending);
        m_pending.reset();
        // Set before the lock is released, so no waiter can see an empty slot and take the worker
        // for idle.
        m_busy = true;
        guard.unlock();
        const Written written = write(job.project, job.musicCatalog.get());
        report(written);
        // Runs before m_busy clears, so whoever waited for idle knows that these callbacks have
        // finished.
        for (const Reported& done : job.done) done(written.error, written.changedOnDisk);
        guard.lock();
        m_busy = false;
        m_idle.notify_all();
    }
}

}  // namespace vexelo
