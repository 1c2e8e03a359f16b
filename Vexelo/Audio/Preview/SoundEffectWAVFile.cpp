/*
 * Decodes a WAV file into interleaved floats. read() checks the size and loads the whole file,
 * then parse() walks the RIFF chunks, keeps views of the format and data chunks, validates the
 * format and converts sample by sample with wavSample(). The views point into the caller's bytes,
 * while the result holds samples of its own. Input that is refused ends in a
 * SoundEffectPlayerError.
 */
#include "Vexelo/Audio/Preview/SoundEffectWAVFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "Vexelo/Audio/Preview/SoundEffectPlayer.h"

namespace vexelo {

namespace {

// Sound effects last a second or two; a preview player refuses anything near this size.
constexpr std::uintmax_t soundEffectFileSizeLimit = std::uintmax_t{64} << 20;
constexpr std::uint16_t wavFormatPCM = 1;
constexpr std::uint16_t wavFormatFloat = 3;
constexpr std::uint16_t wavFormatExtensible = 0xFFFE;

// The caller must make sure that bytes at to at + 3 exist. The cast to uint8_t keeps bytes from
// 0x80 up from sign-extending over the others. Bytes 80 BB 00 00 give 0xBB80, which is 48000.
std::uint32_t littleEndian32(std::string_view bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    return v;
}

std::uint16_t littleEndian16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                      (static_cast<std::uint8_t>(bytes[at + 1]) << 8));
}

[[noreturn]] void failWAV(const std::string& why) {
    throw SoundEffectPlayerError("The sound file is not a playable WAV file: " + why);
}

float wavSample(std::string_view data, std::size_t at, int bits, bool isFloat) {
    if (isFloat) {
        const std::uint32_t word = littleEndian32(data, at);
        float value;
        std::memcpy(&value, &word, sizeof value);
        // NaN and infinity become silence; finite values beyond full scale pass unchanged.
        return std::isfinite(value) ? value : 0.0f;
    }
    switch (bits) {
        case 8:
            // 8-bit WAV samples are unsigned around 128: 0 gives -1, 128 gives 0 and 255 gives
            // about 0.992.
            return (static_cast<std::uint8_t>(data[at]) - 128) / 128.0f;
        case 16:
            return static_cast<std::int16_t>(littleEndian16(data, at)) / 32768.0f;
        case 24: {
            std::uint32_t word = static_cast<std::uint8_t>(data[at]) |
                                 (static_cast<std::uint8_t>(data[at + 1]) << 8) |
                                 (static_cast<std::uint8_t>(data[at + 2]) << 16);
            // Moves the sign from bit 23 to bit 31 and shifts back, so the top byte fills with it:
            // 0xFFFFFF becomes -1, not 16777215.
            const auto value = static_cast<std::int32_t>(word << 8) >> 8;
            return static_cast<float>(value / 8388608.0);
        }
        default:
            return static_cast<float>(static_cast<std::int32_t>(littleEndian32(data, at)) /
                                      2147483648.0);
    }
}

}  // namespace

SoundEffectWAVFile SoundEffectWAVFile::read(const std::filesystem::path& file) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error) throw SoundEffectPlayerError("The sound file cannot be read: " + file.string());
    if (size > soundEffectFileSizeLimit) failWAV("it is too large for a sound effect");
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof())
        throw SoundEffectPlayerError("The sound file cannot be read: " + file.string());
    return parse(bytes);
}

SoundEffectWAVFile SoundEffectWAVFile::parse(std::string_view bytes) {
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
        failWAV("no RIFF/WAVE header");

    std::optional<std::string_view> format;
    std::optional<std::string_view> data;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string_view id = bytes.substr(at, 4);
        const std::uint64_t length = littleEndian32(bytes, at + 4);
        const std::size_t body = at + 8;
        // A data chunk cut short (or sized for streaming) holds what the file has.
        const std::size_t available =
            static_cast<std::size_t>(std::min<std::uint64_t>(length, bytes.size() - body));
        if (id == "fmt ") format = bytes.substr(body, available);
        if (id == "data") data = bytes.substr(body, available);
        // Chunks start at even offsets, so an odd length is followed by a pad byte: body 20 with
        // length 5 leads to 26. A repeated chunk replaces the earlier one, and data may come
        // before the format because decoding waits for the end of the walk.
        at = body + available + (available & 1);
    }
    if (!format || format->size() < 16) failWAV("no format chunk");
    if (!data) failWAV("no data chunk");

    std::uint16_t tag = littleEndian16(*format, 0);
    const int channels = littleEndian16(*format, 2);
    const std::uint32_t rate = littleEndian32(*format, 4);
    const int bits = littleEndian16(*format, 14);
    if (tag == wavFormatExtensible) {
        if (format->size() < 26) failWAV("a short extensible format chunk");
        // An extensible chunk carries the real format in the first two bytes of its sub-format, at
        // offset 24, hence the 26 bytes required.
        tag = littleEndian16(*format, 24);
    }
    const bool isFloat = tag == wavFormatFloat;
    if (!(tag == wavFormatPCM && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) &&
        !(isFloat && bits == 32))
        failWAV("an unsupported sample format");
    if (channels < 1 || channels > 8) failWAV("an unsupported channel count");
    if (rate < 1000 || rate > 384000) failWAV("an unsupported sample rate");

    // The checks above make this at least 1, so the division below is defined. A trailing partial
    // frame is dropped: 10 bytes of 16-bit stereo give 2 frames, or 4 samples.
    const std::size_t bytesPerFrame = static_cast<std::size_t>(channels) * (bits / 8);
    const std::size_t frames = data->size() / bytesPerFrame;
    SoundEffectWAVFile wav;
    wav.sampleRate = static_cast<int>(rate);
    wav.channels = channels;
    wav.samples.resize(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < wav.samples.size(); ++i)
        wav.samples[i] = wavSample(*data, i * (bits / 8), bits, isFloat);
    return wav;
}

}  // namespace vexelo
