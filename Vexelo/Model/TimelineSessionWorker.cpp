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
}

std::optional<std::string> TimelineSessionWorker::write(
    const TimelineProject& project, const TimelineBackgroundMusicCatalogIndex* musicCatalog) {
    std::optional<TimelineSessionFileVersion> expected;
    std::optional<std::filesystem::path> keptAs;
    {
        std::lock_guard guard(m_lock);
        expected = m_version;
        keptAs = m_keptAs;
    }
    if (!expected) return writeTimelineSession(project, musicCatalog);
    try {
        const TimelineSessionFileVersion written =
            saveTimelineSessionOver(project, musicCatalog, *expected, keptAs);
        std::lock_guard guard(m_lock);
        m_version = written;
        return std::nullopt;
    } catch (const TimelineSessionChangedOnDisk& changed) {
        // Later saves go on into the same copy, and keep saying why.
        std::lock_guard guard(m_lock);
        m_keptAs = changed.keptAs();
        return std::string(changed.what());
    } catch (const std::exception& error) {
        return std::string(error.what());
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
    {
        std::lock_guard guard(m_lock);
        if (m_pending) {
            // The newer copy holds everything the waiting one did.
            m_pending->project = std::move(project);
            m_pending->musicCatalog = std::move(musicCatalog);
        } else {
            m_pending = Job{std::move(project), std::move(musicCatalog), {}};
        }
        if (done) m_pending->done.push_back(std::move(done));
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
    auto error = write(project, musicCatalog);
    std::lock_guard guard(m_lock);
    if (!error) ++m_written;
    return error;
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
        const auto error = write(job.project, job.musicCatalog.get());
        for (const Done& done : job.done) done(error);
        guard.lock();
        if (!error) ++m_written;
        m_busy = false;
        m_idle.notify_all();
    }
}

}  // namespace vexelo
