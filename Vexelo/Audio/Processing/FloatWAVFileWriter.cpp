/*
 * Streams float samples to disk through one buffer that begins with the finished header, since the
 * sizes follow from the announced frame count before any audio arrives. The constructor opens the
 * temporary and builds the header, append fills or flushes the buffer, and commit writes the
 * remainder, closes and renames. Nothing seeks back to patch the header, so commit has to refuse a
 * frame total that differs from the announced one. Until commit sets its flag, the destructor
 * treats the file as unfinished.
 */
#include "Vexelo/Audio/Processing/FloatWAVFileWriter.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <random>

#include "Vexelo/Audio/Processing/AudioProcessorError.h"

namespace vexelo {

namespace {

// RIFF header, ds64 (or JUNK of the same size), fmt with cbSize, fact, data header.
constexpr std::uint64_t wavHeaderBytes = 12 + (8 + 28) + (8 + 18) + (8 + 4) + 8;
constexpr std::size_t wavBufferBytes = std::size_t{1} << 20;
constexpr std::uint16_t ieeeFloatFormat = 3;

void putLE(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Reads errno, so it has to run straight after the failing call. Callers pass the target path,
// which keeps the temporary name out of the message.
[[noreturn]] void failWAV(const std::filesystem::path& path, const char* what) {
    throw AudioProcessorError::processingFailed(fmt::format(
        "Could not {} “{}”: {}.", what, path.filename().string(), std::strerror(errno)));
}

}  // namespace

FloatWAVFileWriter::FloatWAVFileWriter(std::filesystem::path path, int channels, int sampleRate,
                                       std::uint64_t frames, std::uint64_t riffLimit)
    : m_path(std::move(path)), m_channels(channels), m_frames(frames) {
    std::random_device random;
    m_temporary = m_path;
    m_temporary.replace_filename(
        fmt::format(".{}.vexelo-tmp-{:08x}", m_path.filename().string(), random()));
    // O_EXCL turns an existing file of this name into an error instead of overwriting it.
    m_file =
        FileDescriptor(::open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!m_file.valid()) failWAV(m_path, "create");

    const std::uint64_t blockAlign = static_cast<std::uint64_t>(channels) * 4;
    const std::uint64_t dataBytes = frames * blockAlign;
    // A RIFF size leaves out the 8 bytes of its own tag and size field. The header is 94 bytes, so
    // 48000 stereo frames make 384000 data bytes and a RIFF size of 384086.
    const std::uint64_t riffSize = wavHeaderBytes - 8 + dataBytes;
    m_rf64 = riffSize > riffLimit;
    // In an RF64 file the 32-bit fields hold all ones, which sends readers to the ds64 chunk for
    // the real values.
    auto clamp32 = [&](std::uint64_t value) { return m_rf64 ? 0xFFFFFFFFu : value; };

    std::string header;
    header += m_rf64 ? "RF64" : "RIFF";
    putLE(header, clamp32(riffSize), 4);
    header += "WAVE";
    // Reserved for the 64-bit sizes either way, so both forms share one layout.
    header += m_rf64 ? "ds64" : "JUNK";
    putLE(header, 28, 4);
    putLE(header, m_rf64 ? riffSize : 0, 8);
    putLE(header, m_rf64 ? dataBytes : 0, 8);
    putLE(header, m_rf64 ? frames : 0, 8);
    putLE(header, 0, 4);
    header += "fmt ";
    putLE(header, 18, 4);
    putLE(header, ieeeFloatFormat, 2);
    putLE(header, static_cast<std::uint64_t>(channels), 2);
    putLE(header, static_cast<std::uint64_t>(sampleRate), 4);
    putLE(header, static_cast<std::uint64_t>(sampleRate) * blockAlign, 4);
    putLE(header, blockAlign, 2);
    putLE(header, 32, 2);
    putLE(header, 0, 2);
    header += "fact";
    putLE(header, 4, 4);
    putLE(header, clamp32(frames), 4);
    header += "data";
    putLE(header, clamp32(dataBytes), 4);
    m_buffer.reserve(wavBufferBytes);
    m_buffer = std::move(header);
}

FloatWAVFileWriter::~FloatWAVFileWriter() {
    if (!m_committed) {
        m_file.reset();
        ::unlink(m_temporary.c_str());
    }
}

void FloatWAVFileWriter::put(const void* bytes, std::size_t count) {
    const auto* data = static_cast<const char*>(bytes);
    while (count > 0) {
        const ssize_t done = ::write(m_file.get(), data, count);
        // An interrupted write is retried, and a short one continues from where it stopped.
        if (done < 0 && errno == EINTR) continue;
        if (done == 0) errno = EIO;
        if (done <= 0) failWAV(m_path, "write");
        data += done;
        count -= static_cast<std::size_t>(done);
    }
}

void FloatWAVFileWriter::append(const float* interleaved, std::uint64_t frames) {
    if (frames > m_frames - m_written)
        throw AudioProcessorError::processingFailed("More audio than announced was written.");
    // Little-endian floats are the file's own byte order on every machine this runs on.
    static_assert(std::endian::native == std::endian::little);
    const std::size_t bytes =
        static_cast<std::size_t>(frames) * static_cast<std::size_t>(m_channels) * 4;
    // Flushing first keeps the file in order: a block of 1 MiB or more bypasses the buffer, and by
    // then the header and earlier frames have already gone out.
    if (m_buffer.size() + bytes > wavBufferBytes) {
        put(m_buffer.data(), m_buffer.size());
        m_buffer.clear();
    }
    if (bytes >= wavBufferBytes)
        put(interleaved, bytes);
    else
        m_buffer.append(reinterpret_cast<const char*>(interleaved), bytes);
    m_written += frames;
}

void FloatWAVFileWriter::commit() {
    if (m_written != m_frames)
        throw AudioProcessorError::processingFailed("The audio file was not written to its end.");
    put(m_buffer.data(), m_buffer.size());
    m_buffer.clear();
    // Closing can still report a failed write, so it is checked before the rename replaces the
    // target. The flag is set last, so a failure at either step leaves the temporary to the
    // destructor.
    if (::close(m_file.release()) != 0) failWAV(m_path, "finish");
    if (::rename(m_temporary.c_str(), m_path.c_str()) != 0) failWAV(m_path, "save");
    m_committed = true;
}

}  // namespace vexelo
