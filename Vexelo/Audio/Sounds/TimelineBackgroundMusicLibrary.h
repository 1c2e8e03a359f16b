#pragma once

// The background-music catalogue, read on a thread of the library's own: the editor asks for it
// from its GUI thread, which must never wait on the disk.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vexelo {

struct TimelineBackgroundMusicCatalog;

class TimelineBackgroundMusicLibrary {
public:
    // `read` runs once, on the library's thread.
    explicit TimelineBackgroundMusicLibrary(std::function<TimelineBackgroundMusicCatalog()> read);
    // Waits for a read under way.
    ~TimelineBackgroundMusicLibrary();
    TimelineBackgroundMusicLibrary(const TimelineBackgroundMusicLibrary&) = delete;
    TimelineBackgroundMusicLibrary& operator=(const TimelineBackgroundMusicLibrary&) = delete;

    // Null until the catalogue has been read; the first call starts the reading. Never waits.
    const TimelineBackgroundMusicCatalog* catalog();
    // `ready` runs once the catalogue is there: at once when it is, otherwise on the reading
    // thread. Starts the reading.
    void whenLoaded(std::function<void()> ready);
    // For callers that may wait (exports, agents, project loading): starts the reading if need be.
    const TimelineBackgroundMusicCatalog& waitForCatalog();

    // The library of the application's installed resources.
    static TimelineBackgroundMusicLibrary& shared();

private:
    void startLocked();

    const std::function<TimelineBackgroundMusicCatalog()> m_read;
    std::mutex m_mutex;
    std::condition_variable m_loaded;
    std::unique_ptr<const TimelineBackgroundMusicCatalog> m_catalog;
    std::vector<std::function<void()>> m_waiting;
    std::thread m_reader;
};

}  // namespace vexelo
