/*
 * Decodes a movie's sound on a thread of its own into m_buffer, from which mixInto adds it to an
 * output block at the playing speed. setFile, restart and setStreamGains never touch the reader:
 * under m_mutex they empty the buffer, raise a generation counter and wake the thread, which
 * compares the counters with those it last served. m_consumed, m_phase and m_skip together tell
 * how far the output has come past m_position.
 */
#include "Vexelo/Editor/Playback/Media/PreviewAudioTrack.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "Vexelo/Editor/Playback/Media/PreviewAudioReader.h"

namespace vexelo {

namespace {

// Read ahead of the output by this much: enough to ride out a busy moment, little enough that
// a restart is heard at once.
constexpr std::size_t bufferedSamples =
    PreviewAudioReader::sampleRate * PreviewAudioReader::channels * 3 / 10;
constexpr int readFrames = 2048;

// Below this many buffered samples the reader reads on; faster sound drains the buffer faster.
std::size_t refillMark(double rate) {
    // Samples count both channels, so 28800 of them are 0.3 s at rate 1. Rate 2 gives 57600, still
    // 0.3 s of output; rates below 1 keep 28800.
    return static_cast<std::size_t>(static_cast<double>(bufferedSamples) * std::max(1.0, rate));
}

}  // namespace

// m_thread is declared last in the class, so the members that run uses are ready before the thread
// starts.
PreviewAudioTrack::PreviewAudioTrack() : m_thread([this] { run(); }) {}

PreviewAudioTrack::~PreviewAudioTrack() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void PreviewAudioTrack::setFile(const std::optional<std::filesystem::path>& file) {
    {
        std::lock_guard lock(m_mutex);
        m_file = file;
        ++m_fileGeneration;
        // Raised as well, so that the new file is sought to m_position before it is read.
        ++m_restartGeneration;
        m_buffer.clear();
        m_position = 0;
        m_consumed = 0;
    }
    m_wake.notify_all();
}

void PreviewAudioTrack::restart(double seconds, double rate, std::int64_t startFrame) {
    {
        std::lock_guard lock(m_mutex);
        ++m_restartGeneration;
        m_buffer.clear();
        m_position = seconds;
        // NaN, infinite and negative rates become 0, at which mixInto adds nothing and the thread
        // stops reading.
        m_rate = std::isfinite(rate) ? std::max(0.0, rate) : 0;
        m_nextFrame = startFrame;
        m_phase = 0;
        m_skip = 0;
        m_consumed = 0;
    }
    m_wake.notify_all();
}

void PreviewAudioTrack::setVolume(float volume) {
    std::lock_guard lock(m_mutex);
    m_volume = volume;
}

void PreviewAudioTrack::setLoops(bool loops) {
    std::lock_guard lock(m_mutex);
    m_loops = loops;
}

void PreviewAudioTrack::setStreamGains(std::vector<float> gains) {
    {
        std::lock_guard lock(m_mutex);
        if (m_gains == gains) return;
        m_gains = std::move(gains);
        // What is buffered was mixed at the old gains; read it again from where the output is.
        m_position +=
            (static_cast<double>(m_consumed) + m_phase + m_skip) / PreviewAudioReader::sampleRate;
        // These now count from the moved m_position: 48000 consumed frames and a phase of 0.5
        // moved it by about 1.00001 s. m_nextFrame stays, as the output's own frames go on.
        m_consumed = 0;
        m_phase = 0;
        m_skip = 0;
        ++m_restartGeneration;
        m_buffer.clear();
    }
    m_wake.notify_all();
}

long PreviewAudioTrack::consumedFrames() const {
    std::lock_guard lock(m_mutex);
    return m_consumed;
}

// Adds to what `mix` already holds and returns how many stereo frames got sound. Where the sound
// starts inside the block, the frames before it are left alone: with firstFrame 1000 and
// m_nextFrame 1100, a block of 512 is filled from its frame 100 on.
int PreviewAudioTrack::mixInto(float* mix, int frames, std::int64_t firstFrame) {
    int mixed = 0;
    bool refill = false;
    {
        std::lock_guard lock(m_mutex);
        if (!(m_rate > 0) || frames <= 0) return 0;
        int offset = 0;
        if (firstFrame > m_nextFrame) {
            // The output is past where this sound should be: what those frames held is gone.
            m_skip += static_cast<double>(firstFrame - m_nextFrame) * m_rate;
            m_nextFrame = firstFrame;
        } else if (firstFrame < m_nextFrame) {
            if (m_nextFrame - firstFrame >= frames) return 0;
            offset = static_cast<int>(m_nextFrame - firstFrame);
        }
        const auto bufferedFrames = [&] { return m_buffer.size() / 2; };
        const auto drop = [&](std::size_t count) {
            count = std::min(count, bufferedFrames());
            m_buffer.erase(m_buffer.begin(),
                           m_buffer.begin() + static_cast<std::ptrdiff_t>(count * 2));
            m_consumed += static_cast<long>(count);
            return count;
        };
        // drop returns what it could take, so frames not yet read stay owed in m_skip.
        if (m_skip >= 1) m_skip -= static_cast<double>(drop(static_cast<std::size_t>(m_skip)));
        if (m_skip >= 1) return 0;
        int k = offset;
        // Linear interpolation between the first two buffered frames; at rate 1 it copies.
        while (k < frames && bufferedFrames() >= 2) {
            const float a = static_cast<float>(1 - m_phase);
            const float b = static_cast<float>(m_phase);
            mix[2 * k] += m_volume * (a * m_buffer[0] + b * m_buffer[2]);
            mix[2 * k + 1] += m_volume * (a * m_buffer[1] + b * m_buffer[3]);
            ++k;
            m_phase += m_rate;
            // Whole steps leave the buffer and the rest stays as the phase: 0.75 at rate 1.5
            // becomes 2.25, which drops two frames and keeps 0.25.
            const double whole = std::floor(m_phase);
            m_phase -= whole;
            const auto wanted = static_cast<std::size_t>(whole);
            const std::size_t dropped = drop(wanted);
            if (dropped < wanted) {
                m_skip += static_cast<double>(wanted - dropped);
                break;
            }
        }
        mixed = k - offset;
        // When the buffer ran dry this is the first frame left without sound, so a later block
        // counts the gap as frames to skip and the sound stays in time.
        m_nextFrame = firstFrame + k;
        // The reader is woken only once there is room for it to read into: at every mix it would
        // wake, find its buffer full enough and sleep again.
        refill = m_buffer.size() < refillMark(m_rate);
    }
    if (refill) m_wake.notify_all();
    return mixed;
}

void PreviewAudioTrack::run() {
    std::unique_ptr<PreviewAudioReader> reader;
    std::uint64_t openedFile = 0;
    std::uint64_t seekedTo = 0;
    bool ended = false;
    bool readSinceSeek = false;
    std::unique_lock lock(m_mutex);
    const auto bufferTarget = [&] { return refillMark(m_rate); };
    while (true) {
        // A file is opened even at rate 0, but seeking and reading wait for a rate above 0.
        m_wake.wait(lock, [&] {
            return m_stopping || m_fileGeneration != openedFile ||
                   (m_rate > 0 && (m_restartGeneration != seekedTo ||
                                   (!ended && m_buffer.size() < bufferTarget())));
        });
        if (m_stopping) return;
        if (m_fileGeneration != openedFile) {
            openedFile = m_fileGeneration;
            const std::optional<std::filesystem::path> file = m_file;
            // Opening, seeking and reading run unlocked, so that mixInto need not wait for the
            // disk. Other calls may change the members meanwhile, so what is needed is copied
            // first.
            lock.unlock();
            reader.reset();
            if (file) {
                try {
                    reader = std::make_unique<PreviewAudioReader>(*file);
                } catch (const std::exception&) {
                    reader.reset();
                }
            }
            lock.lock();
            seekedTo = 0;
            ended = !reader || reader->streamCount() == 0;
            continue;
        }
        if (!reader) {
            ended = true;
            // Marked as served; otherwise the wait would return at once, over and over, with
            // nothing to read.
            seekedTo = m_restartGeneration;
            continue;
        }
        if (m_restartGeneration != seekedTo) {
            seekedTo = m_restartGeneration;
            const double position = m_position;
            lock.unlock();
            reader->seek(position);
            lock.lock();
            readSinceSeek = false;
            ended = reader->streamCount() == 0;
            continue;
        }
        const std::uint64_t generation = m_restartGeneration;
        const std::vector<float> gains = m_gains;
        lock.unlock();
        std::vector<float> block;
        const bool more = reader->read(readFrames, gains, block);
        lock.lock();
        // A block begun before a restart or a new file belongs to the old position, so it is
        // thrown away and the next pass seeks or opens.
        if (generation != m_restartGeneration || openedFile != m_fileGeneration) continue;
        m_buffer.insert(m_buffer.end(), block.begin(), block.end());
        if (more) {
            readSinceSeek = true;
            continue;
        }
        // A loop starts again at once; one that gave nothing since it started again is empty.
        if (!m_loops || !readSinceSeek) {
            ended = true;
            continue;
        }
        readSinceSeek = false;
        lock.unlock();
        reader->seek(0);
        lock.lock();
    }
}

}  // namespace vexelo
