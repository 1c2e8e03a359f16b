#pragma once

// A catalogue read once, on a thread of the library's own: the editor asks for it from its GUI
// thread, which must never wait on the disk. Its code is made for each catalogue in that
// catalogue's library source (CatalogLibraryCode.h), so users need only the catalogue's name.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vexelo {

template <class Catalog>
class CatalogLibrary {
public:
    // `read` runs once, on the library's thread.
    explicit CatalogLibrary(std::function<Catalog()> read);
    // Waits for a read under way.
    ~CatalogLibrary();
    CatalogLibrary(const CatalogLibrary&) = delete;
    CatalogLibrary& operator=(const CatalogLibrary&) = delete;

    // Null until the catalogue has been read; the first call starts the reading. Never waits.
    const Catalog* catalog();
    // `ready` runs once the catalogue is there: at once when it is, otherwise on the reading
    // thread. Starts the reading.
    void whenLoaded(std::function<void()> ready);
    // For callers that may wait (exports, agents, project loading, audio processing): starts the
    // reading if need be.
    const Catalog& waitForCatalog();

private:
    void startLocked();

    const std::function<Catalog()> m_read;
    std::mutex m_mutex;
    std::condition_variable m_loaded;
    std::unique_ptr<const Catalog> m_catalog;
    std::vector<std::function<void()>> m_waiting;
    std::thread m_reader;
};

}  // namespace vexelo
