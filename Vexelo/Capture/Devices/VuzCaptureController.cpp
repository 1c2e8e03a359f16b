#include "Vexelo/Capture/Devices/VuzCaptureController.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

#include "Vexelo/Capture/Devices/CameraSelection.h"
#include "Vexelo/Capture/Devices/CaptureAuthorization.h"
#include "Vexelo/Capture/Devices/CaptureMainQueue.h"
#include "Vexelo/Capture/Devices/MicrophoneSource.h"
#include "Vexelo/Capture/Devices/SerialDispatchQueue.h"
#include "Vexelo/Capture/Devices/VuzCaptureError.h"
#include "Vexelo/Foundation/ExceptionText.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Platform/Encoding/MovieFileWriter.h"
#include "Vexelo/Platform/PulseAudio/PulseAudioConnection.h"

namespace vexelo {

namespace {

const Logger& vuzLog() {
    static const Logger log("VuzCaptureController");
    return log;
}

constexpr double vuzLevelInterval = 0.05;
constexpr double vuzPreviewInterval = 1.0 / 12.0;
constexpr float vuzLevelWeight = 0.28f;
constexpr int vuzCameraFrameRate = 30;
constexpr int vuzSampleRate = 48000;
constexpr int vuzEncoderThreads = 4;
// How long beginning a camera take waits for the camera's first frame, whose size the picture
// track takes.
constexpr std::chrono::seconds vuzFirstFrameWait{3};
// A stop waits this long at most for the microphone's sound to reach it.
constexpr std::chrono::seconds vuzSoundCatchUpLimit{3};
constexpr std::chrono::milliseconds vuzDeviceWatchInterval{250};
// Sound that ends this far behind its arrival follows a gap: it is timed by its arrival again.
constexpr std::int64_t vuzSoundClockSlack = 5'000'000'000;

std::int64_t vuzHostNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::exception_ptr vuzError(VuzCaptureError error) {
    return std::make_exception_ptr(std::move(error));
}

}  // namespace

namespace vuz_capture_detail {

// The movie file output: sound and, with a camera, picture in one QuickTime movie. Samples come
// from the microphone's and the camera's threads; starting and stopping from the session queue.
// The file is finished on the writer's own threads and `finished` told from there.
//
// The sound server may hand the microphone over in blocks of up to a few seconds, so sound is
// timed by counting its samples from where the stream began (a stream has no holes), and a stop
// waits until the sound has caught up with the moment of the stop before the file is finished.
class VuzMovieOutput {
public:
    using Finished = std::function<void(std::uint64_t take, std::filesystem::path url,
                                        std::optional<std::string> error)>;

    ~VuzMovieOutput() { close(); }

    bool isRecording() const { return m_recording.load(); }
    // Stopped (asked to, or by itself) and not yet finished.
    bool isFinishing() const {
        std::lock_guard lock(m_mutex);
        return m_writer && !m_recording.load();
    }
    std::uint64_t currentTake() const {
        std::lock_guard lock(m_mutex);
        return m_take;
    }

    // Creating the file can fail; the take then ends at once with that error, as a recording
    // that stopped by itself.
    void startRecording(const std::filesystem::path& url, std::optional<std::pair<int, int>> size,
                        int channels, Finished finished) {
        {
            // A take still catching up is finished as it stands.
            std::lock_guard lock(m_mutex);
            if (m_draining) finishLocked();
        }
        joinDrain();
        std::unique_lock lock(m_mutex);
        ++m_take;
        m_url = url;
        m_finished = std::move(finished);
        m_startTime = vuzHostNow();
        m_stopTime.reset();
        m_failure.reset();
        m_hasVideo = size.has_value();
        std::string failure;
        try {
            MovieVideoTrackSettings video;
            video.width = 0;
            video.height = 0;
            if (size) {
                video.codec = MovieVideoCodec::h264;
                video.width = size->first;
                video.height = size->second;
                video.frameRate = vuzCameraFrameRate;
                video.averageBitRate = std::int64_t(size->first) * size->second * 4;
                // A camera picture needs few encoder threads; each one holds pictures of its own.
                video.threads = vuzEncoderThreads;
            }
            MovieAudioTrackSettings audio;
            audio.sampleRate = vuzSampleRate;
            audio.channels = channels;
            audio.bitRate = 128000;
            auto writer = std::make_shared<MovieFileWriter>(
                url, video, std::vector<MovieAudioTrackSettings>{audio});
            writer->startWriting();
            writer->startSession(m_startTime);
            m_writer = std::move(writer);
            m_recording = true;
        } catch (const std::exception& error) {
            failure = error.what();
        }
        if (!failure.empty()) {
            m_writer.reset();
            m_stopTime = m_startTime;
            Finished done = m_finished;
            const auto take = m_take;
            lock.unlock();
            if (done) done(take, url, failure);
        }
    }

    // Ends writing: with `drain`, once the sound reaches this moment (or after a time limit);
    // without, now.
    void stopRecording(bool drain) {
        std::unique_lock lock(m_mutex);
        if (m_recording.exchange(false)) {
            m_stopTime = vuzHostNow();
            m_draining = m_writer != nullptr;
            if (m_draining && drain) {
                // An earlier take's waiter ended with that take.
                lock.unlock();
                joinDrain();
                lock.lock();
                if (m_draining) m_drain = std::thread([this] { awaitSound(); });
                return;
            }
        }
        if (m_draining) finishLocked();
        lock.unlock();
        joinDrain();
    }

    // Ends writing now because a device was lost; the take fails with `reason`.
    void fail(const std::string& reason) {
        {
            std::lock_guard lock(m_mutex);
            if (!m_recording.exchange(false)) return;
            m_stopTime = vuzHostNow();
            m_draining = m_writer != nullptr;
            m_failure = reason;
            finishLocked();
        }
        joinDrain();
    }

    // The microphone's thread: a buffer that has just come.
    void appendAudio(const float* samples, std::size_t frames, unsigned channels) {
        if (frames == 0 || channels == 0) return;
        const std::int64_t now = vuzHostNow();
        const std::int64_t duration = std::int64_t(frames) * 1'000'000'000 / vuzSampleRate;
        std::lock_guard lock(m_mutex);
        std::int64_t start = m_soundClock ? *m_soundClock : now - duration;
        // No buffer ends after it came; one that ends far behind follows a gap the server made.
        if (start + duration > now || start + duration < now - vuzSoundClockSlack)
            start = now - duration;
        m_soundClock = start + duration;
        if (!m_writer || (!m_recording.load() && !m_draining)) return;
        if (m_draining && start >= *m_stopTime) {
            finishLocked();
            return;
        }
        auto storage = std::make_shared<std::vector<float>>(samples, samples + frames * channels);
        MovieAudioSamples buffer;
        buffer.samples = storage->data();
        buffer.frames = std::int64_t(frames);
        buffer.channels = int(channels);
        buffer.sampleRate = vuzSampleRate;
        buffer.presentationTime = start;
        buffer.storage = std::move(storage);
        if (!m_writer->appendAudio(0, std::move(buffer)) &&
            m_writer->status() == MovieFileWriter::Status::failed) {
            m_recording = false;
            m_stopTime = now;
            m_draining = true;
            finishLocked();
            return;
        }
        if (m_draining && *m_soundClock >= *m_stopTime) finishLocked();
    }

    // The camera's delivery thread.
    void appendVideo(const CameraSampleBuffer& frame) {
        if (!m_recording.load() || !frame.pixels) return;
        MovieVideoFrame picture;
        picture.format = MoviePixelFormat::bgra;
        picture.width = frame.width;
        picture.height = frame.height;
        picture.planes[0] = frame.pixels->data();
        picture.bytesPerRow[0] = frame.bytesPerRow;
        picture.presentationTime = vuzHostNow();
        picture.storage = frame.pixels;
        std::lock_guard lock(m_mutex);
        if (!m_recording.load() || !m_writer || !m_hasVideo) return;
        if (!m_writer->appendVideo(std::move(picture)) &&
            m_writer->status() == MovieFileWriter::Status::failed) {
            m_recording = false;
            m_stopTime = vuzHostNow();
            m_draining = true;
            finishLocked();
        }
    }

    // Seconds since writing began (the movie's time of this moment), up to the stop.
    double recordedDuration() const {
        std::lock_guard lock(m_mutex);
        if (m_startTime == 0) return 0;
        const std::int64_t end = m_stopTime ? *m_stopTime : vuzHostNow();
        return double(end - m_startTime) / 1e9;
    }

    // A new session: its stream starts a new sound clock, and nothing is recorded yet.
    void resetForSession() {
        std::lock_guard lock(m_mutex);
        m_soundClock.reset();
        if (!m_recording.load() && !m_draining) {
            m_startTime = 0;
            m_stopTime.reset();
        }
    }

    // Lets go of a writer that has finished, on the session queue (never on the writer's own
    // threads, which its release waits for).
    void release(std::uint64_t take) {
        joinDrain();
        std::shared_ptr<MovieFileWriter> finished;
        std::lock_guard lock(m_mutex);
        if (take != m_take || m_recording.load() || m_draining) return;
        finished = std::move(m_writer);
    }

    // The end of the recorder: an unfinished movie is closed as far as it was written.
    void close() {
        std::shared_ptr<MovieFileWriter> writer;
        {
            std::lock_guard lock(m_mutex);
            m_recording = false;
            m_draining = false;
            m_finished = nullptr;
            writer = std::move(m_writer);
        }
        m_drained.notify_all();
        joinDrain();
        if (writer) writer->cancelWriting();
    }

private:
    void awaitSound() {
        std::unique_lock lock(m_mutex);
        if (!m_drained.wait_for(lock, vuzSoundCatchUpLimit, [&] { return !m_draining; }))
            finishLocked();
    }
    void joinDrain() {
        if (m_drain.joinable()) m_drain.join();
    }

    void finishLocked() {
        if (!m_draining || !m_writer) return;
        m_draining = false;
        m_drained.notify_all();
        const auto take = m_take;
        const auto url = m_url;
        Finished done = m_finished;
        m_writer->finishWriting([done, take, url, failure = m_failure](MovieFinishStatus status) {
            if (!done) return;
            // A lost device fails the take, however well the file was completed.
            if (failure)
                done(take, url, failure);
            else if (status.completed)
                done(take, url, std::nullopt);
            else
                done(take, url, status.failureReason);
        });
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_drained;
    std::thread m_drain;
    std::atomic<bool> m_recording{false};
    bool m_draining = false;
    std::shared_ptr<MovieFileWriter> m_writer;
    std::filesystem::path m_url;
    Finished m_finished;
    std::uint64_t m_take = 0;
    bool m_hasVideo = false;
    std::int64_t m_startTime = 0;
    std::optional<std::int64_t> m_stopTime;
    std::optional<std::string> m_failure;
    // Where the microphone's next sample lies on the host clock.
    std::optional<std::int64_t> m_soundClock;
};

}  // namespace vuz_capture_detail

using vuz_capture_detail::VuzMovieOutput;

// The capture session and everything it is made of. Its fields change on the session queue
// only, but for the level (the microphone's thread) and the preview throttle (the camera's).
struct VuzCaptureController::Session {
    Session(Environment environment, std::weak_ptr<VuzCaptureController> owner)
        : env(std::move(environment)), owner(std::move(owner)) {}

    Environment env;
    std::weak_ptr<VuzCaptureController> owner;
    // Shared with the movie writer's finish, which may outlive the recorder for a moment.
    std::shared_ptr<SerialDispatchQueue> queue =
        std::make_shared<SerialDispatchQueue>(sessionQueueLabel);

    // The microphone input: its connection's loop thread is the audio queue.
    std::unique_ptr<PulseAudioConnection> microphone;
    std::atomic<bool> levelOutputAttached{false};
    CameraCaptureSession camera;
    std::shared_ptr<CameraDeviceInput> cameraInput;
    std::shared_ptr<CameraVideoDataOutput> previewOutput;
    std::atomic<bool> previewOutputAttached{false};
    bool movieOutputAttached = false;
    bool running = false;
    int channels = 1;
    VuzCaptureMode mode = VuzCaptureMode::audioOnly;

    VuzMovieOutput movie;
    std::optional<std::filesystem::path> activeOutputURL;
    // The file of a finished take is its owner's: a later cancel leaves it alone.
    bool activeOutputDelivered = false;
    std::vector<StopCompletion> stopContinuations;
    std::set<std::uint64_t> cancelledTakes;
    // Every set-up counts one up; a take remembers the set-up it was recorded on, so that a
    // take that finishes after the next prepare leaves the new session alone.
    std::uint64_t setUpGeneration = 0;
    std::map<std::uint64_t, std::uint64_t> takeGenerations;

    // The camera's latest frame size, for the picture track of the next take.
    std::mutex frameMutex;
    std::condition_variable frameArrived;
    std::optional<std::pair<int, int>> frameSize;

    // While a take is written, the devices are looked at a few times a second: the platform
    // tells of none that goes away.
    std::thread watcher;
    std::mutex watchMutex;
    std::condition_variable watchWake;
    bool watching = false;

    std::atomic<float> smoothedLevel{0};
    std::atomic<double> lastPublishedAt{0};
    std::atomic<double> lastPreviewPublishedAt{0};

    // ---- publishing: every callback is called on the main queue, in publishing order per kind.
    // The callback is read there, where the owner sets it.

    void publishStatus(VuzCaptureStatus status) {
        env.mainQueue->async([weak = owner, status = std::move(status)] {
            if (auto self = weak.lock())
                if (self->onStatusChange) self->onStatusChange(status);
        });
    }
    void publishLevel(float level) {
        env.mainQueue->async([weak = owner, level] {
            if (auto self = weak.lock())
                if (self->onLevelChange) self->onLevelChange(level);
        });
    }
    void publishPreview(const CameraSampleBuffer& image) {
        env.mainQueue->async([weak = owner, image] {
            if (auto self = weak.lock())
                if (self->onPreviewImage) self->onPreviewImage(image);
        });
    }
    void complete(const Completion& done, std::exception_ptr error) {
        env.mainQueue->async([done, error] {
            if (done) done(error);
        });
    }
    void completeStop(const StopCompletion& done, std::filesystem::path url,
                      std::exception_ptr error) {
        env.mainQueue->async([done, url = std::move(url), error] {
            if (done) done(url, error);
        });
    }

    // ---- samples

    void receiveAudio(const float* samples, std::size_t frames, unsigned channelCount) {
        if (levelOutputAttached.load()) meter(samples, frames, channelCount);
        movie.appendAudio(samples, frames, channelCount);
    }

    void meter(const float* samples, std::size_t frames, unsigned channelCount) {
        std::array<float, maximumMeteredChannels> powers{};
        channelCount = averageChannelPowers(samples, frames, channelCount, powers);
        processChannelPowers(std::span<const float>(powers.data(), channelCount));
    }

    void processChannelPowers(std::span<const float> powers) {
        const float level = VuzCaptureController::normalizedPowerLevel(powers);
        const float smoothed = 0.72f * smoothedLevel.load() + vuzLevelWeight * level;
        smoothedLevel.store(smoothed);
        const double now = env.mediaClock();
        if (now - lastPublishedAt.load() >= vuzLevelInterval) {
            lastPublishedAt.store(now);
            publishLevel(smoothed);
        }
    }

    void receiveVideo(const CameraSampleBuffer& frame) {
        // Only a new size is told: the take waits on the first frame alone.
        bool newSize = false;
        {
            std::lock_guard lock(frameMutex);
            const std::pair size{frame.width, frame.height};
            newSize = frameSize != size;
            if (newSize) frameSize = size;
        }
        if (newSize) frameArrived.notify_all();
        movie.appendVideo(frame);
        if (!previewOutputAttached.load()) return;
        const double now = env.mediaClock();
        if (now - lastPreviewPublishedAt.load() < vuzPreviewInterval) return;
        // The slot is used up before anything can fail.
        lastPreviewPublishedAt.store(now);
        if (!frame.pixels || frame.width <= 0 || frame.height <= 0) return;
        publishPreview(frame);
    }

    // ---- session queue

    void startWatch() {
        stopWatch();
        watching = true;
        watcher = std::thread([this, queue = queue, weak = owner] {
            std::unique_lock lock(watchMutex);
            while (!watchWake.wait_for(lock, vuzDeviceWatchInterval, [&] { return !watching; }))
                queue->async([weak] {
                    if (auto self = weak.lock()) self->m_session->checkDevices();
                });
        });
    }
    void stopWatch() {
        {
            std::lock_guard lock(watchMutex);
            watching = false;
        }
        watchWake.notify_all();
        if (watcher.joinable()) watcher.join();
    }
    void checkDevices() {
        if (!movie.isRecording() || !running) return;
        if (!microphone || !microphone->isRecording())
            movie.fail("The microphone was disconnected.");
        else if (mode == VuzCaptureMode::audioAndWebcam && !camera.isRunning())
            movie.fail("The camera was disconnected.");
    }

    bool isRunning() {
        if (!running) return false;
        if (!microphone || !microphone->isRecording()) return false;
        return mode != VuzCaptureMode::audioAndWebcam || camera.isRunning();
    }

    void teardown(bool publish = true) {
        stopWatch();
        if (running) {
            if (microphone) microphone->stopRecording();
            camera.stopRunning();
            running = false;
        }
        camera.beginConfiguration();
        movie.stopRecording(false);
        movieOutputAttached = false;
        levelOutputAttached = false;
        microphone.reset();
        if (previewOutput) {
            previewOutput->setSampleBufferDelegate({}, videoQueueLabel);
            camera.removeOutput(previewOutput);
            previewOutput.reset();
        }
        previewOutputAttached = false;
        if (cameraInput) camera.removeInput(cameraInput);
        cameraInput.reset();
        {
            std::lock_guard lock(frameMutex);
            frameSize.reset();
        }
        smoothedLevel = 0;
        lastPublishedAt = 0;
        lastPreviewPublishedAt = 0;
        camera.commitConfiguration();
        if (publish) publishLevel(0);
    }

    void setUp(VuzCaptureMode takeMode, const std::filesystem::path& outputURL,
               const std::optional<std::string>& audioDeviceID,
               const std::optional<std::string>& cameraDeviceID) {
        teardown();
        ++setUpGeneration;
        mode = takeMode;
        movie.resetForSession();
        if (outputURL.has_parent_path())
            std::filesystem::create_directories(outputURL.parent_path());
        if (std::filesystem::exists(std::filesystem::symlink_status(outputURL)))
            std::filesystem::remove(outputURL);

        camera.beginConfiguration();
        camera.setSessionPreset(CameraSessionPreset::high);
        try {
            attachMicrophone(audioDeviceID);
            std::shared_ptr<CameraDevice> chosenCamera;
            if (mode == VuzCaptureMode::audioAndWebcam) {
                const CameraDiscovery& discovery =
                    env.cameraDiscovery ? *env.cameraDiscovery : systemCameraDiscovery();
                auto selection = configureCameraSelection(camera, cameraDeviceID,
                                                          RecordingWebcamResolution::automatic,
                                                          vuzCameraFrameRate, discovery);
                chosenCamera = selection.device;
                auto input = CameraDeviceInput::create(chosenCamera);
                if (!camera.canAddInput(input))
                    throw VuzCaptureError::configurationFailed(
                        "The camera input could not be attached.");
                camera.addInput(input);
                cameraInput = std::move(input);
            }
            // The movie output takes the microphone's and the camera's samples as they come;
            // it holds to no device of its own, so one that is free is always attachable.
            if (movieOutputAttached)
                throw VuzCaptureError::configurationFailed(
                    "The movie writer could not be attached.");
            movieOutputAttached = true;
            if (mode == VuzCaptureMode::audioAndWebcam) {
                auto output = std::make_shared<CameraVideoDataOutput>();
                output->alwaysDiscardsLateVideoFrames = true;
                output->pixelFormat = cameraPixelFormatBGRA;
                output->setSampleBufferDelegate(
                    {[this](const CameraSampleBuffer& frame) { receiveVideo(frame); }, {}},
                    videoQueueLabel);
                if (camera.canAddOutput(output)) {
                    camera.addOutput(output);
                    previewOutput = std::move(output);
                    previewOutputAttached = true;
                } else {
                    output->setSampleBufferDelegate({}, videoQueueLabel);
                }
                camera.commitConfiguration();
                capCameraFrameRate(*chosenCamera, vuzCameraFrameRate);
                // The camera's frames reach the movie through the session's video output.
                if (!previewOutput)
                    throw VuzCaptureError::configurationFailed(
                        "The selected camera could not be connected to the dub recorder.");
            } else {
                camera.commitConfiguration();
            }
        } catch (...) {
            camera.commitConfiguration();
            throw;
        }
        activeOutputURL = outputURL;
        activeOutputDelivered = false;
    }

    void attachMicrophone(const std::optional<std::string>& deviceID) {
        std::unique_ptr<PulseAudioConnection> connection;
        std::optional<PulseAudioSource> source;
        try {
            connection = std::make_unique<PulseAudioConnection>(audioQueueLabel);
            source = chosenMicrophoneSource(*connection, deviceID);
        } catch (const PulseAudioError& error) {
            // Without a sound server there is no microphone either.
            vuzLog().error("{}", error.what());
        }
        if (!source) throw VuzCaptureError::noMicrophone();
        if (microphone)
            throw VuzCaptureError::configurationFailed(
                "The microphone input could not be attached.");
        channels = int(std::clamp(source->channels, 1u, 2u));
        source->channels = unsigned(channels);
        // A microphone that goes away ends the take rather than another one taking its place.
        connection->startRecording(
            *source,
            [this](const float* samples, std::size_t frames, unsigned channelCount) {
                receiveAudio(samples, frames, channelCount);
            },
            true);
        microphone = std::move(connection);
        levelOutputAttached = true;
    }

    void startRunning() {
        running = true;
        bool runs = microphone && microphone->waitUntilRecording();
        if (runs && mode == VuzCaptureMode::audioAndWebcam) {
            camera.startRunning();
            runs = camera.isRunning();
            if (!runs) vuzLog().error("The camera did not start: {}", camera.lastError());
        }
        if (!runs)
            throw VuzCaptureError::configurationFailed("The capture session failed to start.");
    }

    void begin(const Completion& done) {
        if (!activeOutputURL) {
            complete(done,
                     vuzError(VuzCaptureError::recordingFailed("No prepared dub recording.")));
            return;
        }
        if (!isRunning()) {
            complete(done, vuzError(VuzCaptureError::configurationFailed(
                               "The capture session is not running.")));
            return;
        }
        if (!movie.isRecording()) {
            std::optional<std::pair<int, int>> size;
            if (mode == VuzCaptureMode::audioAndWebcam) {
                std::unique_lock lock(frameMutex);
                frameArrived.wait_for(lock, vuzFirstFrameWait,
                                      [&] { return frameSize.has_value(); });
                size = frameSize;
                if (!size) vuzLog().error("The camera gave no frame before recording began.");
            }
            const std::filesystem::path url = *activeOutputURL;
            publishStatus(VuzCaptureStatus::recording(url));
            movie.startRecording(
                url, size, channels,
                // Told on the writer's thread, which must not end the recorder.
                [weak = owner, queue = queue](std::uint64_t take, std::filesystem::path file,
                                              std::optional<std::string> error) {
                    queue->async([weak, take, file = std::move(file), error] {
                        if (auto self = weak.lock()) self->m_session->finished(take, file, error);
                    });
                });
            takeGenerations[movie.currentTake()] = setUpGeneration;
            if (movie.isRecording()) startWatch();
        }
        complete(done, nullptr);
    }

    void stop(StopCompletion done) {
        if (movie.isRecording()) {
            publishStatus(VuzCaptureStatus::finishing());
            stopContinuations.push_back(std::move(done));
            movie.stopRecording(true);
            return;
        }
        if (movie.isFinishing()) {
            // The file is being finished already: this stop waits for the same answer.
            stopContinuations.push_back(std::move(done));
            return;
        }
        teardown();
        if (activeOutputURL) {
            // Handed to the owner, the file is the owner's.
            activeOutputDelivered = true;
            completeStop(done, *activeOutputURL, nullptr);
            return;
        }
        completeStop(done, {},
                     vuzError(VuzCaptureError::recordingFailed("No active dub recording.")));
    }

    void finished(std::uint64_t take, const std::filesystem::path& url,
                  const std::optional<std::string>& error) {
        movie.release(take);
        const bool cancelled = cancelledTakes.erase(take) > 0;
        const auto generation = takeGenerations.find(take);
        const bool current =
            generation != takeGenerations.end() && generation->second == setUpGeneration;
        if (generation != takeGenerations.end()) takeGenerations.erase(generation);
        if (current) teardown();
        auto continuations = std::move(stopContinuations);
        stopContinuations.clear();
        if (cancelled) {
            // The take was abandoned and its file deleted: nothing of it is left to return.
            publishStatus(VuzCaptureStatus::idle());
            for (auto& done : continuations)
                completeStop(
                    done, {},
                    vuzError(VuzCaptureError::recordingFailed("No active dub recording.")));
            return;
        }
        if (current) {
            activeOutputURL = url;
            activeOutputDelivered = !error;
        }
        if (error) {
            vuzLog().error("Vuz recording failed: {}", *error);
            publishStatus(VuzCaptureStatus::failed(*error));
            for (auto& done : continuations)
                completeStop(done, {}, vuzError(VuzCaptureError::recordingFailed(*error)));
            return;
        }
        publishStatus(VuzCaptureStatus::idle());
        for (auto& done : continuations) completeStop(done, url, nullptr);
    }

    void cancel() {
        // A take still being written or finished is marked, so its finish returns nothing.
        if (movie.isRecording() || movie.isFinishing()) cancelledTakes.insert(movie.currentTake());
        movie.stopRecording(false);
        teardown();
        if (activeOutputURL && !activeOutputDelivered) {
            std::error_code ignored;
            std::filesystem::remove(*activeOutputURL, ignored);
        }
        activeOutputURL.reset();
        activeOutputDelivered = false;
        publishStatus(VuzCaptureStatus::idle());
    }

    // The recorder's end: nothing is published any more, waiting callers get an answer.
    void end() {
        teardown(false);
        movie.close();
        for (auto& done : stopContinuations)
            completeStop(done, {},
                         vuzError(VuzCaptureError::recordingFailed("No active dub recording.")));
        stopContinuations.clear();
    }
};

float VuzCaptureController::normalizedPowerLevel(std::span<const float> averagePowerLevels) {
    if (averagePowerLevels.empty()) return 0;
    float peak = -HUGE_VALF;
    for (float power : averagePowerLevels) {
        if (std::isnan(power)) return 1;
        peak = std::max(peak, power);
    }
    if (peak >= 0) return 1;
    return (std::max(peak, -60.0f) + 60.0f) / 60.0f;
}

std::shared_ptr<VuzCaptureController> VuzCaptureController::create() {
    return create({&qtCaptureMainQueue(), &systemCaptureAuthorization(), nullptr, {}});
}

std::shared_ptr<VuzCaptureController> VuzCaptureController::create(Environment environment) {
    if (!environment.mediaClock)
        environment.mediaClock = [] {
            return std::chrono::duration<double>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
    auto controller = std::shared_ptr<VuzCaptureController>(new VuzCaptureController(environment));
    controller->m_session = std::make_unique<Session>(std::move(environment), controller);
    return controller;
}

VuzCaptureController::VuzCaptureController() = default;

VuzCaptureController::VuzCaptureController(Environment environment)
    : m_environment(std::move(environment)) {}

VuzCaptureController::~VuzCaptureController() {
    if (!m_session) return;
    Session* session = m_session.get();
    session->queue->sync([session] { session->end(); });
}

bool VuzCaptureController::isMovieOutputRecording() const {
    return m_session && m_session->movie.isRecording();
}

void VuzCaptureController::prepare(VuzCaptureMode mode, const std::filesystem::path& outputURL,
                                   const std::optional<std::string>& audioDeviceID,
                                   const std::optional<std::string>& cameraDeviceID,
                                   Completion done) {
    Session& session = *m_session;
    session.publishStatus(VuzCaptureStatus::requestingPermission());
    std::weak_ptr<VuzCaptureController> weak = weak_from_this();
    CaptureMainQueue* mainQueue = m_environment.mainQueue;
    CaptureAuthorization* authorization = m_environment.authorization;

    // The session work, once access is granted.
    auto configure = [weak, mainQueue, mode, outputURL, audioDeviceID, cameraDeviceID, done] {
        auto self = weak.lock();
        if (!self) {
            mainQueue->async([done] {
                done(vuzError(
                    VuzCaptureError::configurationFailed("The capture session is not running.")));
            });
            return;
        }
        self->m_session->publishStatus(VuzCaptureStatus::starting());
        self->m_session->queue->async([weak, mainQueue, mode, outputURL, audioDeviceID,
                                       cameraDeviceID, done] {
            auto owner = weak.lock();
            if (!owner) {
                mainQueue->async([done] {
                    done(vuzError(VuzCaptureError::configurationFailed(
                        "The capture session is not running.")));
                });
                return;
            }
            Session& s = *owner->m_session;
            try {
                s.setUp(mode, outputURL, audioDeviceID, cameraDeviceID);
                s.startRunning();
                s.complete(done, nullptr);
            } catch (...) {
                const auto error = std::current_exception();
                s.teardown();
                s.publishStatus(VuzCaptureStatus::failed(exceptionText(error, "Unknown error.")));
                s.complete(done, error);
            }
        });
    };

    // Asks for one kind of access; `granted` runs on the main thread, a refusal ends the
    // preparation there with `refusal`.
    auto check = [weak, mainQueue, authorization, done](CaptureMediaType type,
                                                        VuzCaptureError refusal,
                                                        std::function<void()> granted) {
        const auto refuse = [mainQueue, done, refusal] {
            mainQueue->async([done, refusal] { done(vuzError(refusal)); });
        };
        switch (authorization->authorizationStatus(type)) {
            case CaptureAuthorizationStatus::authorized:
                granted();
                return;
            case CaptureAuthorizationStatus::notDetermined:
                authorization->requestAccess(
                    type, [mainQueue, granted = std::move(granted), refuse](bool allowed) {
                        mainQueue->async([granted, refuse, allowed] {
                            if (allowed)
                                granted();
                            else
                                refuse();
                        });
                    });
                return;
            case CaptureAuthorizationStatus::denied:
            case CaptureAuthorizationStatus::restricted:
                break;
        }
        refuse();
    };

    check(CaptureMediaType::audio, VuzCaptureError::microphonePermissionDenied(),
          [check, mode, configure] {
              if (mode != VuzCaptureMode::audioAndWebcam) {
                  configure();
                  return;
              }
              check(CaptureMediaType::video, VuzCaptureError::cameraPermissionDenied(), configure);
          });
}

void VuzCaptureController::beginPreparedRecording(Completion done) {
    std::weak_ptr<VuzCaptureController> weak = weak_from_this();
    CaptureMainQueue* mainQueue = m_environment.mainQueue;
    m_session->queue->async([weak, mainQueue, done = std::move(done)] {
        if (auto self = weak.lock()) {
            self->m_session->begin(done);
            return;
        }
        mainQueue->async([done] {
            done(vuzError(
                VuzCaptureError::configurationFailed("The capture session is not running.")));
        });
    });
}

void VuzCaptureController::stop(StopCompletion done) {
    std::weak_ptr<VuzCaptureController> weak = weak_from_this();
    CaptureMainQueue* mainQueue = m_environment.mainQueue;
    m_session->queue->async([weak, mainQueue, done = std::move(done)]() mutable {
        if (auto self = weak.lock()) {
            self->m_session->stop(std::move(done));
            return;
        }
        mainQueue->async([done] {
            done({}, vuzError(VuzCaptureError::recordingFailed("No active dub recording.")));
        });
    });
}

void VuzCaptureController::currentRecordedDuration(DurationCompletion done) {
    std::weak_ptr<VuzCaptureController> weak = weak_from_this();
    CaptureMainQueue* mainQueue = m_environment.mainQueue;
    m_session->queue->async([weak, mainQueue, done = std::move(done)] {
        double seconds = 0;
        if (auto self = weak.lock()) seconds = self->m_session->movie.recordedDuration();
        if (!std::isfinite(seconds) || seconds <= 0) seconds = 0;
        mainQueue->async([done, seconds] { done(seconds); });
    });
}

void VuzCaptureController::cancel() {
    std::weak_ptr<VuzCaptureController> weak = weak_from_this();
    m_session->queue->async([weak] {
        if (auto self = weak.lock()) self->m_session->cancel();
    });
}

}  // namespace vexelo
