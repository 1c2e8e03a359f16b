#include "Vexelo/Audio/Sounds/SoundEffectsLibrary.h"

#include "Vexelo/Audio/Sounds/SoundEffectsCatalog.h"
#include "Vexelo/Foundation/ApplicationResources.h"

namespace vexelo {

SoundEffectsLibrary::SoundEffectsLibrary(std::function<SoundEffectsCatalog()> read)
    : m_read(std::move(read)) {}

SoundEffectsLibrary::~SoundEffectsLibrary() {
    if (m_reader.joinable()) m_reader.join();
}

void SoundEffectsLibrary::startLocked() {
    if (m_catalog || m_reader.joinable()) return;
    m_reader = std::thread([this] {
        auto read = std::make_unique<const SoundEffectsCatalog>(m_read());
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

const SoundEffectsCatalog* SoundEffectsLibrary::catalog() {
    std::lock_guard lock(m_mutex);
    startLocked();
    return m_catalog.get();
}

void SoundEffectsLibrary::whenLoaded(std::function<void()> ready) {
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

const SoundEffectsCatalog& SoundEffectsLibrary::waitForCatalog() {
    std::unique_lock lock(m_mutex);
    startLocked();
    m_loaded.wait(lock, [this] { return m_catalog != nullptr; });
    return *m_catalog;
}

SoundEffectsLibrary& SoundEffectsLibrary::shared() {
    static SoundEffectsLibrary library(
        [] { return SoundEffectsCatalog::load(applicationResourcesDirectory()); });
    return library;
}

}  // namespace vexelo
