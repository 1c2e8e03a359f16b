#pragma once

// The sound-effects catalogue, read on a thread of the library's own: the editor asks for it
// from its GUI thread, which must never wait on the disk.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vexelo {

struct SoundEffectsCatalog;

class SoundEffectsLibrary {
public:
    // `read` runs once, on the library's thread.
    explicit SoundEffectsLibrary(std::function<SoundEffectsCatalog()> read);
    // Waits for a read under way.
    ~SoundEffectsLibrary();
    SoundEffectsLibrary(const SoundEffectsLibrary&) = delete;
    SoundEffectsLibrary& operator=(const SoundEffectsLibrary&) = delete;

    // Null until the catalogue has been read; the first call starts the reading. Never waits.
    const SoundEffectsCatalog* catalog();
    // `ready` runs once the catalogue is there: at once when it is, otherwise on the reading
    // thread. Starts the reading.
    void whenLoaded(std::function<void()> ready);
    // For callers that may wait (exports, agents, audio processing): starts the reading if need
    // be.
    const SoundEffectsCatalog& waitForCatalog();

    // The library of the application's installed resources.
    static SoundEffectsLibrary& shared();

private:
    void startLocked();

    const std::function<SoundEffectsCatalog()> m_read;
    std::mutex m_mutex;
    std::condition_variable m_loaded;
    std::unique_ptr<const SoundEffectsCatalog> m_catalog;
    std::vector<std::function<void()>> m_waiting;
    std::thread m_reader;
};

}  // namespace vexelo
