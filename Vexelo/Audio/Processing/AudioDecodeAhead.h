#pragma once

// Decodes a reader's blocks on a thread of its own, a few blocks ahead of the caller, so that
// decoding and the clean-up of what was decoded run side by side.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace vexelo {

class AudioRangeReader;

class AudioDecodeAhead {
public:
    // `reader` must have started; it is used only by the decoding thread from now on.
    AudioDecodeAhead(AudioRangeReader& reader, std::size_t blockFrames, std::size_t depth);
    // Stops decoding and waits for the thread.
    ~AudioDecodeAhead();
    AudioDecodeAhead(const AudioDecodeAhead&) = delete;
    AudioDecodeAhead& operator=(const AudioDecodeAhead&) = delete;

    // The next block of interleaved frames; false at the end. Rethrows what decoding threw.
    bool next(std::vector<float>& block);

private:
    void decode(AudioRangeReader& reader, std::size_t blockFrames);

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<std::vector<float>> m_blocks;
    std::size_t m_depth;
    bool m_ended = false;
    bool m_stopping = false;
    std::exception_ptr m_failure;
    std::thread m_thread;
};

}  // namespace vexelo
