#pragma once

// A 32-bit float WAV file of a length known in advance, written front to back. Data that a
// RIFF file's 32-bit sizes cannot describe makes it an RF64 file (a "ds64" chunk carries the
// 64-bit sizes). The file is written under a temporary name beside the target and appears under
// its name only when complete; a writer dropped before that removes its temporary.

#include <cstdint>
#include <filesystem>
#include <string>

#include "Vexelo/Foundation/FileDescriptor.h"

namespace vexelo {

class FloatWAVFileWriter {
public:
    // The largest RIFF size a plain RIFF file can state.
    static constexpr std::uint64_t riffSizeLimit = 0xFFFFFFFFu;

    // Throws AudioProcessorError when the temporary file cannot be created. `riffLimit` is the
    // RIFF size above which the file becomes RF64.
    FloatWAVFileWriter(std::filesystem::path path, int channels, int sampleRate,
                       std::uint64_t frames, std::uint64_t riffLimit = riffSizeLimit);
    ~FloatWAVFileWriter();
    FloatWAVFileWriter(const FloatWAVFileWriter&) = delete;
    FloatWAVFileWriter& operator=(const FloatWAVFileWriter&) = delete;

    bool isRF64() const { return m_rf64; }
    // Appends interleaved frames; more than announced is refused.
    void append(const float* interleaved, std::uint64_t frames);
    // Replaces any file at the path with the complete one.
    void commit();

private:
    void put(const void* bytes, std::size_t count);

    std::filesystem::path m_path;
    std::filesystem::path m_temporary;
    FileDescriptor m_file;
    int m_channels;
    std::uint64_t m_frames;
    std::uint64_t m_written = 0;
    bool m_rf64 = false;
    bool m_committed = false;
    std::string m_buffer;
};

}  // namespace vexelo
