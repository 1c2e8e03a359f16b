#include "Vexelo/Audio/Sounds/TimelineBackgroundMusicLibrary.h"

#include "Vexelo/Audio/Sounds/TimelineBackgroundMusicCatalog.h"
#include "Vexelo/Foundation/ApplicationResources.h"

namespace vexelo {

TimelineBackgroundMusicLibrary::TimelineBackgroundMusicLibrary(
    std::function<TimelineBackgroundMusicCatalog()> read)
    : m_read(std::move(read)) {}

TimelineBackgroundMusicLibrary::~TimelineBackgroundMusicLibrary() {
    if (m_reader.joinable()) m_reader.join();
}

void TimelineBackgroundMusicLibrary::startLocked() {
    if (m_catalog || m_reader.joinable()) return;
    m_reader = std::thread([this] {
        auto read = std::make_unique<const TimelineBackgroundMusicCatalog>(m_read());
        std::vector<std::function<void()>> waiting;
        {
            std::lock_guard lock(m_mutex);
            m_catalog = std::move(read);
            waiting.swap(m_waiting);
        }
        m_loaded.notify_all();
        for (const auto& ready : waiting) ready();
    });
}

const TimelineBackgroundMusicCatalog* TimelineBackgroundMusicLibrary::catalog() {
    std::lock_guard lock(m_mutex);
    startLocked();
    return m_catalog.get();
}

void TimelineBackgroundMusicLibrary::whenLoaded(std::function<void()> ready) {
    {
        std::lock_guard lock(m_mutex);
        startLocked();
        if (!m_catalog) {
            m_waiting.push_back(std::move(ready));
            return;
        }
    }
    ready();
}

const TimelineBackgroundMusicCatalog& TimelineBackgroundMusicLibrary::waitForCatalog() {
    std::unique_lock lock(m_mutex);
    startLocked();
    m_loaded.wait(lock, [this] { return m_catalog != nullptr; });
    return *m_catalog;
}

TimelineBackgroundMusicLibrary& TimelineBackgroundMusicLibrary::shared() {
    static TimelineBackgroundMusicLibrary library(
        [] { return TimelineBackgroundMusicCatalog::load(applicationResourcesDirectory()); });
    return library;
}

}  // namespace vexelo
