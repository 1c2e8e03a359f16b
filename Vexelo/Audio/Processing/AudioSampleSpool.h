#pragma once

// Interleaved float frames kept in an unnamed file instead of memory, so that a whole track of
// an hour-long mix costs the process only the blocks it is working on. The file starts as
// silence and disappears with the spool.

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "Vexelo/Foundation/FileDescriptor.h"

namespace vexelo {

class AudioSampleSpool {
public:
    // Creates the file in `folder`; throws AudioProcessorError when it cannot.
    AudioSampleSpool(const std::filesystem::path& folder, int channels, std::int64_t frames);

    int channels() const { return m_channels; }
    std::int64_t frames() const { return m_frames; }

    // Frames [start, start + count), which must lie inside the spool.
    void read(std::int64_t start, std::int64_t count, float* interleaved) const;
    void write(std::int64_t start, std::int64_t count, const float* interleaved);
    // Back to silence.
    void clear();

private:
    FileDescriptor m_file;
    int m_channels;
    std::int64_t m_frames;
};

}  // namespace vexelo
