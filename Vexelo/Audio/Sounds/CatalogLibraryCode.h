/*
 * Loads a catalogue lazily on one background thread and hands it out by polling, callback or
 * blocking wait. Each of these takes m_mutex and calls startLocked, which starts the thread at
 * most once.
 */
#pragma once

// The code of CatalogLibrary, included by the one source that makes it for its catalogue.

#include <utility>

#include "Vexelo/Audio/Sounds/CatalogLibrary.h"

namespace vexelo {

template <class Catalog>
CatalogLibrary<Catalog>::CatalogLibrary(std::function<Catalog()> read) : m_read(std::move(read)) {}

template <class Catalog>
CatalogLibrary<Catalog>::~CatalogLibrary() {
    if (m_reader.joinable()) m_reader.join();
}

// The caller must hold m_mutex. A finished thread stays joinable until joined, so the read cannot
// start twice.
template <class Catalog>
void CatalogLibrary<Catalog>::startLocked() {
    if (m_catalog || m_reader.joinable()) return;
    m_reader = std::thread([this] {
        // Reads without the lock, so catalog() is not held up by the disk.
        auto read = std::make_unique<const Catalog>(m_read());
        std::vector<std::function<void()>> waiting;
        {
            std::lock_guard lock(m_mutex);
            m_catalog = std::move(read);
            waiting.swap(m_waiting);
        }
        m_loaded.notify_all();
        // Runs after the lock is released, so a callback may call the library again without
        // deadlock.
        for (const auto& ready : waiting) ready();
    });
}

template <class Catalog>
const Catalog* CatalogLibrary<Catalog>::catalog() {
    std::lock_guard lock(m_mutex);
    startLocked();
    return m_catalog.get();
}

template <class Catalog>
void CatalogLibrary<Catalog>::whenLoaded(std::function<void()> ready) {
    {
        std::lock_guard lock(m_mutex);
        startLocked();
        // Checked under the lock that publishes the catalogue, so no callback is queued too late
        // to be run.
        if (!m_catalog) {
            m_waiting.push_back(std::move(ready));
            return;
        }
    }
    ready();
}

template <class Catalog>
const Catalog& CatalogLibrary<Catalog>::waitForCatalog() {
    std::unique_lock lock(m_mutex);
    startLocked();
    m_loaded.wait(lock, [this] { return m_catalog != nullptr; });
    return *m_catalog;
}

}  // namespace vexelo
