#include "Vexelo/Model/TimelineSessionWorker.h"

#include <exception>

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

TimelineSessionWorker::TimelineSessionWorker() : m_thread([this] { run(); }) {}

void TimelineSessionWorker::setSessionFileVersion(const TimelineSessionFileVersion& version) {
    std::lock_guard guard(m_lock);
    m_version = version;
    m_keptAs.reset();
    m_keepsOwnVersion = false;
    ++m_read;
}

void TimelineSessionWorker::setChangedOnDiskHandler(ChangedOnDisk handler) {
    std::lock_guard guard(m_lock);
    m_changedOnDisk = std::move(handler);
}

void TimelineSessionWorker::keepOwnVersion() {
    std::lock_guard guard(m_lock);
    m_keepsOwnVersion = true;
}

TimelineSessionWorker::Written TimelineSessionWorker::write(
    const TimelineProject& project, const TimelineBackgroundMusicCatalogIndex* musicCatalog) {
    std::optional<TimelineSessionFileVersion> expected;
    std::optional<std::filesystem::path> keptAs;
    bool replaces = false;
    std::uint64_t read = 0;
    {
        std::lock_guard guard(m_lock);
        expected = m_version;
        keptAs = m_keptAs;
        replaces = m_keepsOwnVersion;
        read = m_read;
    }
    if (!expected) return {writeTimelineSession(project, musicCatalog)};
    try {
        const TimelineSessionFileVersion written =
            replaces ? saveTimelineSessionReplacing(project, musicCatalog)
                     : saveTimelineSessionOver(project, musicCatalog, *expected, keptAs);
        std::lock_guard guard(m_lock);
        if (read != m_read) return {};
        m_version = written;
        if (replaces && m_keptAs) {
            // The file now holds what the copy held, or newer.
            std::error_code ignored;
            std::filesystem::remove(*m_keptAs, ignored);
            m_keptAs.reset();
        }
        return {};
    } catch (const TimelineSessionChangedOnDisk& changed) {
        // Later saves go on into the same copy, and keep saying why, until the owner chooses.
        ChangedOnDisk tell;
        {
            std::lock_guard guard(m_lock);
            if (read == m_read && !m_keptAs) {
                m_keptAs = changed.keptAs();
                tell = m_changedOnDisk;
            }
        }
        if (tell) tell(changed.keptAs());
        return {std::string(changed.what()), true};
    } catch (const std::exception& error) {
        return {std::string(error.what())};
    }
}

TimelineSessionWorker::~TimelineSessionWorker() {
    {
        std::lock_guard guard(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void TimelineSessionWorker::save(
    TimelineProject project,
    std::shared_ptr<const TimelineBackgroundMusicCatalogIndex> musicCatalog, Done done) {
    Reported reported;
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

void TimelineSessionWorker::waitUntilIdle() {
    std::unique_lock guard(m_lock);
    m_idle.wait(guard, [&] { return !m_pending && !m_busy; });
}

std::optional<std::string> TimelineSessionWorker::saveNow(
    const TimelineProject& project, const TimelineBackgroundMusicCatalogIndex* musicCatalog) {
    waitUntilIdle();
    Written written = write(project, musicCatalog);
    std::lock_guard guard(m_lock);
    if (!written.error) ++m_written;
    return std::move(written.error);
}

std::size_t TimelineSessionWorker::writtenCount() const {
    std::lock_guard guard(m_lock);
    return m_written;
}

void TimelineSessionWorker::run() {
    std::unique_lock guard(m_lock);
    while (true) {
        m_wake.wait(guard, [&] { return m_stopping || m_pending; });
        if (!m_pending) return;  // stopping with nothing left
        Job job = std::move(*m_pending);
        m_pending.reset();
        m_busy = true;
        guard.unlock();
        const Written written = write(job.project, job.musicCatalog.get());
        for (const Reported& done : job.done) done(written.error, written.changedOnDisk);
        guard.lock();
        if (!written.error) ++m_written;
        m_busy = false;
        m_idle.notify_all();
    }
}

}  // namespace vexelo
