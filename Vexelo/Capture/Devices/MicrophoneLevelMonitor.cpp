/*
 * Measures a microphone's loudness and reports it, with a status, to callbacks on the main queue.
 * Work is split over three threads: start and stop are called on the main thread, the connection
 * is opened and closed on a serial session queue, and sample buffers arrive on the connection's
 * loop thread. A buffer becomes power per channel, then a level from 0 to 1, then a smoothed value
 * that is published at intervals. The start token is shared under a mutex; renewing it makes a
 * pending permission answer or queued configuration give up. The smoothed level and last
 * publishing time are atomics because the session queue resets them.
 */
#include "Vexelo/Capture/Devices/MicrophoneLevelMonitor.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

#include "Vexelo/Capture/Devices/CaptureAuthorization.h"
#include "Vexelo/Capture/Devices/CaptureMainQueue.h"
#include "Vexelo/Capture/Devices/MicrophoneSource.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Platform/PulseAudio/PulseAudioConnection.h"

namespace vexelo {

namespace {

const Logger& monitorLog() {
    static const Logger log("MicrophoneLevelMonitor");
    return log;
}

constexpr const char* microphoneUnavailableOnThisSystem =
    "Microphone access is unavailable on this computer.";
constexpr const char* noMicrophone = "No microphone is available on this computer.";
// In seconds, compared with differences of mediaClock.
constexpr double publishInterval = 0.05;
// Share of the new reading in the smoothed level. From 0 with a steady input of 1, the level goes
// 0.28, 0.4816, 0.6268 and so on towards 1.
constexpr float smoothingWeight = 0.28f;

}  // namespace

// Each call opens its own connection and closes it on return. A server error is logged, not
// thrown, and leaves the devices collected so far.
std::vector<MicrophoneDevice> availableMicrophoneDevices() {
    std::vector<MicrophoneDevice> devices;
    try {
        PulseAudioConnection connection("vexelo-pa-list");
        for (const auto& source : connection.sources()) {
            if (source.isMonitor) continue;
            const bool seen = std::any_of(devices.begin(), devices.end(),
                                          [&](const auto& d) { return d.uniqueID == source.name; });
            if (!seen) devices.push_back({source.name, source.description});
        }
    } catch (const PulseAudioError& error) {
        monitorLog().error("{}", error.what());
    }
    return devices;
}

std::optional<MicrophoneDevice> microphoneDevice(const std::optional<std::string>& uniqueID) {
    if (!uniqueID || uniqueID->empty()) return std::nullopt;
    for (auto& device : availableMicrophoneDevices())
        if (device.uniqueID == *uniqueID) return device;
    return std::nullopt;
}

std::shared_ptr<MicrophoneLevelMonitor> MicrophoneLevelMonitor::create() {
    return create({&qtCaptureMainQueue(), &systemCaptureAuthorization(), {}});
}

std::shared_ptr<MicrophoneLevelMonitor> MicrophoneLevelMonitor::create(Environment environment) {
    if (!environment.mediaClock)
        environment.mediaClock = [] {
            return std::chrono::duration<double>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
    // The constructor is private, which rules out make_shared. The object must be owned by a
    // shared_ptr, as start, stop and the publishing methods take weak or shared references to
    // themselves.
    return std::shared_ptr<MicrophoneLevelMonitor>(
        new MicrophoneLevelMonitor(std::move(environment)));
}

MicrophoneLevelMonitor::MicrophoneLevelMonitor(Environment environment)
    : m_environment(std::move(environment)), m_startToken(Uuid::random()) {}

// The token goes first so that queued work gives up, and the sync call returns only after the
// stream has been stopped. Buffers arriving meanwhile publish nothing, since weak_from_this no
// longer yields an owner here.
MicrophoneLevelMonitor::~MicrophoneLevelMonitor() {
    renewToken();
    onLevelChange = nullptr;
    onStatusChange = nullptr;
    // Ends the stream before the members it calls into go; never waits on its own queue.
    m_sessionQueue.sync([this] { teardownSession(); });
}

Uuid MicrophoneLevelMonitor::currentToken() const {
    std::lock_guard lock(m_tokenMutex);
    return m_startToken;
}

// Returns the new token under the same lock that stores it, so the caller gets exactly the value
// it set.
Uuid MicrophoneLevelMonitor::renewToken() {
    std::lock_guard lock(m_tokenMutex);
    m_startToken = Uuid::random();
    return m_startToken;
}

void MicrophoneLevelMonitor::start(const std::optional<std::string>& deviceID) {
    // Queues the tear-down of the old session without an idle status. The queue is serial, so this
    // runs before the configuration queued below, and two inputs never overlap.
    stop(false);
    const Uuid token = renewToken();
    const auto status = m_environment.authorization->authorizationStatus(CaptureMediaType::audio);
    switch (status) {
        case CaptureAuthorizationStatus::restricted:
        case CaptureAuthorizationStatus::denied:
            monitorLog().error("Microphone access denied or restricted.");
            publishStatus(MicrophoneLevelMonitorStatus::permissionDenied());
            publishLevel(0);
            return;
        case CaptureAuthorizationStatus::notDetermined: {
            publishStatus(MicrophoneLevelMonitorStatus::requestingPermission());
            // A weak reference, so an unanswered permission request does not keep the monitor
            // alive. The main queue pointer is copied because the answer may come after the
            // monitor is gone.
            std::weak_ptr<MicrophoneLevelMonitor> weak = weak_from_this();
            CaptureMainQueue* mainQueue = m_environment.mainQueue;
            m_environment.authorization->requestAccess(
                CaptureMediaType::audio, [weak, mainQueue, deviceID, token](bool granted) {
                    mainQueue->async([weak, deviceID, token, granted] {
                        auto self = weak.lock();
                        // Checked on the main queue, where start and stop also run, so neither can
                        // slip in between this check and the action that follows.
                        if (!self || self->currentToken() != token) return;
                        if (granted) {
                            self->scheduleConfiguration(deviceID, token);
                        } else {
                            monitorLog().error("Microphone access denied after permission prompt.");
                            self->publishStatus(MicrophoneLevelMonitorStatus::permissionDenied());
                            self->publishLevel(0);
                        }
                    });
                });
            return;
        }
        case CaptureAuthorizationStatus::authorized:
            scheduleConfiguration(deviceID, token);
            return;
    }
    // Reached when the status holds a raw value outside the four named ones, as none of the cases
    // takes it.
    monitorLog().error("{}", microphoneUnavailableOnThisSystem);
    publishStatus(MicrophoneLevelMonitorStatus::unavailable(microphoneUnavailableOnThisSystem));
    publishLevel(0);
}

// The token changes at once, while the tear-down waits its turn on the session queue. A
// configuration not yet begun sees the new token and returns; one already running finishes and is
// then torn down.
void MicrophoneLevelMonitor::stop(bool publishIdle) {
    renewToken();
    std::weak_ptr<MicrophoneLevelMonitor> weak = weak_from_this();
    m_sessionQueue.async([weak, publishIdle] {
        auto self = weak.lock();
        if (!self) return;
        self->teardownSession();
        if (publishIdle) self->publishStatus(MicrophoneLevelMonitorStatus::idle());
        self->publishLevel(0);
    });
}

void MicrophoneLevelMonitor::scheduleConfiguration(const std::optional<std::string>& deviceID,
                                                   Uuid token) {
    std::weak_ptr<MicrophoneLevelMonitor> weak = weak_from_this();
    m_sessionQueue.async([weak, deviceID, token] {
        if (auto self = weak.lock()) self->configureSession(deviceID, token);
    });
}

void MicrophoneLevelMonitor::fail(const std::string& text) {
    monitorLog().error("{}", text);
    publishStatus(MicrophoneLevelMonitorStatus::unavailable(text));
    publishLevel(0);
}

void MicrophoneLevelMonitor::configureSession(const std::optional<std::string>& deviceID,
                                              Uuid token) {
    // The token is compared just here. A stop during the steps below is handled by the tear-down
    // it queues behind this task.
    if (currentToken() != token) return;

    // Opening the server is creating the input: its loop thread delivers the buffers.
    std::unique_ptr<PulseAudioConnection> connection;
    std::optional<PulseAudioSource> source;
    std::string openFailure;
    try {
        connection = std::make_unique<PulseAudioConnection>(outputQueueLabel);
        source = chosenMicrophoneSource(*connection, deviceID);
    } catch (const PulseAudioError& error) {
        openFailure = error.what();
    }
    // Empty both when the server could not be reached and when it offered no suitable source. The
    // user sees the same text in both cases; the log also gets the connection error.
    if (!source) {
        // Without a server there is no microphone to list either.
        if (!openFailure.empty()) monitorLog().error("{}", openFailure);
        fail(noMicrophone);
        return;
    }
    const std::string name = source->description.empty() ? source->name : source->description;
    publishStatus(MicrophoneLevelMonitorStatus::starting(name));

    try {
        connection->startRecording(
            *source, [this](const float* samples, std::size_t frames, unsigned channels) {
                processAudioBuffer(samples, frames, channels);
            });
    } catch (const PulseAudioError& error) {
        monitorLog().error("Failed to create microphone input: {}", error.what());
        publishStatus(MicrophoneLevelMonitorStatus::unavailable("Could not open " + name + "."));
        publishLevel(0);
        return;
    }
    // Stored only after recording was started without an error. On the failure path above, the
    // local connection is released on return and m_currentInput stays empty.
    m_currentInput = std::move(connection);

    if (m_currentInput->waitUntilRecording()) {
        publishStatus(MicrophoneLevelMonitorStatus::running(name));
    } else {
        // The input stays until the next tear-down.
        fail("The microphone check for " + name + " failed to start.");
    }
}

// Harmless to repeat or to run without an input. Clearing both values keeps the next session from
// starting at the old level or waiting out the old publishing interval.
void MicrophoneLevelMonitor::teardownSession() {
    if (m_currentInput) {
        m_currentInput->stopRecording();
        m_currentInput.reset();
    }
    m_smoothedLevel.store(0);
    m_lastPublishedAt.store(0);
}

// The task owns the monitor until it has run, so the callback is looked up on a live object on the
// main queue. shared_from_this throws without an owner, so this must not be called during
// destruction.
void MicrophoneLevelMonitor::publishStatus(MicrophoneLevelMonitorStatus status) {
    m_environment.mainQueue->async([self = shared_from_this(), status = std::move(status)] {
        if (self->onStatusChange) self->onStatusChange(status);
    });
}

void MicrophoneLevelMonitor::publishLevel(float level) {
    // Called on the output queue too, while the owner may be letting go: no new owner then.
    auto self = weak_from_this().lock();
    if (!self) return;
    m_environment.mainQueue->async([self = std::move(self), level] {
        if (self->onLevelChange) self->onLevelChange(level);
    });
}

void MicrophoneLevelMonitor::processAudioBuffer(const float* samples, std::size_t frames,
                                                unsigned channels) {
    std::array<float, maximumMeteredChannels> powers{};
    // The returned count replaces the buffer's own channel count and bounds the span, so just the
    // measured entries of the fixed array are passed on.
    channels = averageChannelPowers(samples, frames, channels, powers);
    processChannelPowers(std::span<const float>(powers.data(), channels));
}

// For -45 and -30 dB the loudest is -30, which gives (-30 + 60) / 60 = 0.5. If every channel is
// NaN, loudest stays at minus infinity, is raised to -60 and gives 0.
float MicrophoneLevelMonitor::normalizedPowerLevel(std::span<const float> averagePowerLevels) {
    if (averagePowerLevels.empty()) return 0;
    float loudest = -HUGE_VALF;
    // A channel whose meter reads no number counts as silence.
    for (float power : averagePowerLevels)
        if (!std::isnan(power)) loudest = std::max(loudest, power);
    if (loudest >= 0) return 1;
    return (std::max(loudest, -60.0f) + 60.0f) / 60.0f;
}

void MicrophoneLevelMonitor::processChannelPowers(std::span<const float> averagePowerLevels) {
    const float normalized = normalizedPowerLevel(averagePowerLevels);
    // Every buffer moves the smoothed level, even if nothing is published: from 0.5, a reading of
    // 1 gives 0.28 + 0.72 * 0.5 = 0.64.
    const float smoothed =
        smoothingWeight * normalized + (1 - smoothingWeight) * m_smoothedLevel.load();
    m_smoothedLevel.store(smoothed);
    const double now = m_environment.mediaClock();
    // A buffer 0.02 s after the last publication is held back, but its effect stays in the
    // smoothed level and shows in the next one sent.
    if (now - m_lastPublishedAt.load() >= publishInterval) {
        m_lastPublishedAt.store(now);
        publishLevel(smoothed);
    }
}

}  // namespace vexelo
