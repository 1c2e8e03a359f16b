/*
 * Runs a producer thread that fills a bounded queue, which next() empties in order. m_lock guards
 * the queue and the flags, and both sides wait on m_changed, one for room and the other for a
 * block or the end.
 */
#include "Vexelo/Audio/Processing/AudioDecodeAhead.h"

#include "Vexelo/Audio/Processing/AudioRangeReader.h"

namespace vexelo {

// m_thread is declared last, so the lock, queue and flags exist before decode() uses them.
AudioDecodeAhead::AudioDecodeAhead(AudioRangeReader& reader, std::size_t blockFrames,
                                   std::size_t depth)
    : m_depth(depth), m_thread([this, &reader, blockFrames] { decode(reader, blockFrames); }) {}

AudioDecodeAhead::~AudioDecodeAhead() {
    {
        std::lock_guard guard(m_lock);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void AudioDecodeAhead::decode(AudioRangeReader& reader, std::size_t blockFrames) {
    try {
        for (;;) {
            std::vector<float> block;
            if (reader.read(block, blockFrames) == 0) break;
            std::unique_lock guard(m_lock);
            // The block is already decoded when the thread waits here, so up to depth + 1 blocks
            // are held.
            m_changed.wait(guard, [&] { return m_stopping || m_blocks.size() < m_depth; });
            if (m_stopping) return;
            m_blocks.push_back(std::move(block));
            guard.unlock();
            m_changed.notify_all();
        }
    } catch (...) {
        std::lock_guard guard(m_lock);
        m_failure = std::current_exception();
    }
    {
        std::lock_guard guard(m_lock);
        m_ended = true;
    }
    m_changed.notify_all();
}

bool AudioDecodeAhead::next(std::vector<float>& block) {
    std::unique_lock guard(m_lock);
    m_changed.wait(guard, [&] { return !m_blocks.empty() || m_ended; });
    if (!m_blocks.empty()) {
        block = std::move(m_blocks.front());
        m_blocks.pop_front();
        guard.unlock();
        m_changed.notify_all();
        return true;
    }
    // Reached only once the queue is empty, so blocks decoded before a failure are delivered
    // first.
    if (m_failure) std::rethrow_exception(m_failure);
    return false;
}

}  // namespace vexelo
