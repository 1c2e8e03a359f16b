#pragma once

// The samples of a sound-effect WAV file, read whole for a preview player: PCM of 8 to 32 bits
// or 32-bit float, plain or extensible, as 32-bit floats interleaved by channel.

#include <filesystem>
#include <string_view>
#include <vector>

namespace vexelo {

struct SoundEffectWAVFile {
    int sampleRate = 0;
    int channels = 0;
    // Interleaved frames, full scale -1…1.
    std::vector<float> samples;

    // Throws SoundEffectPlayerError saying what is wrong with the file.
    static SoundEffectWAVFile read(const std::filesystem::path& file);
    static SoundEffectWAVFile parse(std::string_view bytes);
};

}  // namespace vexelo
