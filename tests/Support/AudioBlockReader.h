#pragma once

// A sample reader that hands out prepared blocks in order, for the waveform tests.

#include <cstddef>
#include <utility>
#include <vector>

#include "Vexelo/Model/AudioWaveformData.h"

namespace vexelo::test_audio {

class BlockReader final : public AudioSampleBufferReader {
public:
    explicit BlockReader(std::vector<AudioSampleBuffer> blocks, bool starts = true)
        : m_blocks(std::move(blocks)), m_starts(starts) {}
    bool startReading() override { return m_starts; }
    bool nextBuffer(AudioSampleBuffer& buffer) override {
        if (m_next == m_blocks.size()) return false;
        buffer = m_blocks[m_next++];
        return true;
    }

private:
    std::vector<AudioSampleBuffer> m_blocks;
    bool m_starts;
    std::size_t m_next = 0;
};

}  // namespace vexelo::test_audio
