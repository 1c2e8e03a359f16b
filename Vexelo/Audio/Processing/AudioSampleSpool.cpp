/*
 * Keeps a mix's interleaved float frames in a working file instead of memory, and reads and writes
 * them at frame positions. The file has no name in the folder, so it vanishes when its descriptor
 * is closed, even if the program crashes. Its size is fixed by the channel and frame counts, and
 * callers must keep within it.
 */
#include "Vexelo/Audio/Processing/AudioSampleSpool.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "Vexelo/Audio/Processing/AudioProcessorError.h"

namespace vexelo {

namespace {

// Reads errno, so it has to be called before anything else can change it.
[[noreturn]] void failSpool(const char* what) {
    throw AudioProcessorError::processingFailed(std::string("Could not ") + what +
                                                " the mix's working file: " + std::strerror(errno) +
                                                ".");
}

}  // namespace

AudioSampleSpool::AudioSampleSpool(const std::filesystem::path& folder, int channels,
                                   std::int64_t frames)
    : m_channels(channels), m_frames(frames) {
    const std::filesystem::path where = folder.empty() ? std::filesystem::path(".") : folder;
    m_file = FileDescriptor(::open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (!m_file.valid()) {
        // File systems without unnamed files get a named one that is unlinked at once.
        std::string name = (where / ".vexelo-mix-XXXXXX").string();
        // Replaces the X's in `name` with the characters chosen, which is why unlink() can use the
        // same string.
        m_file = FileDescriptor(::mkostemp(name.data(), O_CLOEXEC));
        if (!m_file.valid()) failSpool("create");
        ::unlink(name.c_str());
    }
    clear();
}

void AudioSampleSpool::clear() {
    const auto bytes =
        static_cast<off_t>(m_frames) * m_channels * static_cast<off_t>(sizeof(float));
    // Cutting the file to 0 drops the old samples; growing it again gives zero bytes, which read
    // back as silence.
    if (::ftruncate(m_file.get(), 0) != 0 || ::ftruncate(m_file.get(), bytes) != 0)
        failSpool("size");
}

void AudioSampleSpool::read(std::int64_t start, std::int64_t count, float* interleaved) const {
    auto* bytes = reinterpret_cast<char*>(interleaved);
    std::size_t left =
        static_cast<std::size_t>(count) * static_cast<std::size_t>(m_channels) * sizeof(float);
    // Frame 10 of a stereo spool starts at byte 10 * 2 * 4 = 80.
    auto offset = static_cast<off_t>(start) * m_channels * static_cast<off_t>(sizeof(float));
    while (left > 0) {
        const ssize_t got = ::pread(m_file.get(), bytes, left, offset);
        if (got < 0 && errno == EINTR) continue;
        // The end of the file is no system error and leaves errno unset, so one is supplied for
        // the message.
        if (got == 0) errno = EIO;
        if (got <= 0) failSpool("read");
        bytes += got;
        left -= static_cast<std::size_t>(got);
        offset += got;
    }
}

void AudioSampleSpool::write(std::int64_t start, std::int64_t count, const float* interleaved) {
    const auto* bytes = reinterpret_cast<const char*>(interleaved);
    std::size_t left =
        static_cast<std::size_t>(count) * static_cast<std::size_t>(m_channels) * sizeof(float);
    auto offset = static_cast<off_t>(start) * m_channels * static_cast<off_t>(sizeof(float));
    // A write may take just part of the data, so it goes on from there until nothing is left.
    while (left > 0) {
        const ssize_t put = ::pwrite(m_file.get(), bytes, left, offset);
        if (put < 0 && errno == EINTR) continue;
        if (put == 0) errno = EIO;
        if (put <= 0) failSpool("write");
        bytes += put;
        left -= static_cast<std::size_t>(put);
        offset += put;
    }
}

}  // namespace vexelo
