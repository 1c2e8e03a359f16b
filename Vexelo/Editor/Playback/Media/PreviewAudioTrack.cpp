#include "Vexelo/Editor/Playback/Media/PreviewAudioTrack.h"

#include <algorithm>
#include <exception>

#include "Vexelo/Editor/Playback/Media/PreviewAudioReader.h"

namespace vexelo {

namespace {

// Read ahead of the output by this much: enough to ride out a busy moment, little enough that
// a restart is heard at once.
constexpr std::size_t bufferedSamples =
    PreviewAudioReader::sampleRate * PreviewAudioReader::channels * 3 / 10;
constexpr int readFrames = 2048;

}  // namespace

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
        ++m_restartGeneration;
        m_buffer.clear();
        m_position = 0;
        m_consumed = 0;
    }
    m_wake.notify_all();
}

void PreviewAudioTrack::restart(double seconds, bool audible) {
    {
        std::lock_guard lock(m_mutex);
        ++m_restartGeneration;
        m_buffer.clear();
        m_position = seconds;
        m_audible = audible;
        m_consumed = 0;
    }
    m_wake.notify_all();
}

void PreviewAudioTrack::setVolume(float volume) {
    std::lock_guard lock(m_mutex);
    m_volume = volume;
}

void PreviewAudioTrack::setStreamGains(std::vector<float> gains) {
    {
        std::lock_guard lock(m_mutex);
        if (m_gains == gains) return;
        m_gains = std::move(gains);
        // What is buffered was mixed at the old gains; read it again from where the output is.
        m_position += static_cast<double>(m_consumed) / PreviewAudioReader::sampleRate;
        m_consumed = 0;
        ++m_restartGeneration;
        m_buffer.clear();
    }
    m_wake.notify_all();
}

long PreviewAudioTrack::consumedFrames() const {
    std::lock_guard lock(m_mutex);
    return m_consumed;
}

int PreviewAudioTrack::mixInto(float* mix, int frames) {
    int taken = 0;
    {
        std::lock_guard lock(m_mutex);
        if (!m_audible) return 0;
        const std::size_t samples =
            std::min(m_buffer.size(), static_cast<std::size_t>(frames) * 2) / 2 * 2;
        for (std::size_t i = 0; i < samples; ++i) mix[i] += m_volume * m_buffer[i];
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(samples));
        taken = static_cast<int>(samples / 2);
        m_consumed += taken;
    }
    m_wake.notify_all();
    return taken;
}

void PreviewAudioTrack::run() {
    std::unique_ptr<PreviewAudioReader> reader;
    std::uint64_t openedFile = 0;
    std::uint64_t seekedTo = 0;
    bool ended = false;
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [&] {
            return m_stopping || m_fileGeneration != openedFile ||
                   (m_audible && (m_restartGeneration != seekedTo ||
                                  (!ended && m_buffer.size() < bufferedSamples)));
        });
        if (m_stopping) return;
        if (m_fileGeneration != openedFile) {
            openedFile = m_fileGeneration;
            const std::optional<std::filesystem::path> file = m_file;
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
            seekedTo = m_restartGeneration;
            continue;
        }
        if (m_restartGeneration != seekedTo) {
            seekedTo = m_restartGeneration;
            const double position = m_position;
            lock.unlock();
            reader->seek(position);
            lock.lock();
            ended = reader->streamCount() == 0;
            continue;
        }
        const std::uint64_t generation = m_restartGeneration;
        const std::vector<float> gains = m_gains;
        lock.unlock();
        std::vector<float> block;
        const bool more = reader->read(readFrames, gains, block);
        lock.lock();
        if (generation != m_restartGeneration || openedFile != m_fileGeneration) continue;
        m_buffer.insert(m_buffer.end(), block.begin(), block.end());
        if (!more) ended = true;
    }
}

}  // namespace vexelo
