#pragma once

// What the device tests share: the test thread as the main queue, a scripted answer on access,
// a camera discovery of lavfi test patterns, and a private PulseAudio server.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PulseAudioServer.h"
#include "Vexelo/Capture/Devices/CaptureAuthorization.h"
#include "Vexelo/Capture/Devices/CaptureMainQueue.h"
#include "Vexelo/Platform/Camera/CameraDevice.h"

namespace vexelo::test {

// The test's own thread is the main thread: posted work runs only inside runUntil.
class TestMainQueue final : public CaptureMainQueue {
public:
    void async(std::function<void()> task) override {
        {
            std::lock_guard lock(m_mutex);
            m_tasks.push_back(std::move(task));
        }
        m_wake.notify_all();
    }
    bool isCurrent() const override { return std::this_thread::get_id() == m_owner; }

    // Runs posted work until `done` holds; false when the time limit passes first.
    bool runUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (done()) return true;
            std::function<void()> task;
            {
                std::unique_lock lock(m_mutex);
                if (!m_wake.wait_until(lock, deadline, [&] { return !m_tasks.empty(); }))
                    return done();
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            task();
        }
    }
    // Runs what was posted so far (and what that posts).
    void runPosted() {
        for (;;) {
            std::function<void()> task;
            {
                std::lock_guard lock(m_mutex);
                if (m_tasks.empty()) return;
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            task();
        }
    }
    std::size_t pendingCount() {
        std::lock_guard lock(m_mutex);
        return m_tasks.size();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    std::thread::id m_owner = std::this_thread::get_id();
};

// The user's answer, given when the test says so.
class ScriptedAuthorization final : public CaptureAuthorization {
public:
    explicit ScriptedAuthorization(CaptureAuthorizationStatus status) : status(status) {}
    CaptureAuthorizationStatus authorizationStatus(CaptureMediaType) const override {
        return status;
    }
    void requestAccess(CaptureMediaType, std::function<void(bool)> completion) override {
        pending.push_back(std::move(completion));
    }
    // Answers every open prompt from another thread, as the system does.
    void answer(bool granted) {
        auto completions = std::move(pending);
        pending.clear();
        std::thread([&completions, granted] {
            for (auto& c : completions) c(granted);
        }).join();
    }

    CaptureAuthorizationStatus status;
    std::vector<std::function<void(bool)>> pending;
};

// Cameras given by the test, in the order and under the types it lists.
class ListedCameraDiscovery final : public CameraDiscovery {
public:
    std::vector<std::pair<CameraDeviceType, std::shared_ptr<CameraDevice>>> listed;
    std::shared_ptr<CameraDevice> systemDefault;

    std::vector<std::shared_ptr<CameraDevice>> devices(
        const std::vector<CameraDeviceType>& types) const override {
        std::vector<std::shared_ptr<CameraDevice>> out;
        for (auto type : types)
            for (const auto& [t, device] : listed)
                if (t == type) out.push_back(device);
        return out;
    }
    std::shared_ptr<CameraDevice> defaultDevice() const override { return systemDefault; }
};

inline CameraFormat cameraFormat(int width, int height, double minRate, double maxRate) {
    return {width, height, {{minRate, maxRate}}};
}

// A camera whose frames are the lavfi test pattern `graph`, given at the pattern's own rate as
// a camera gives them: a lavfi graph alone makes frames as fast as they are read, and the reader
// then spent a core drawing, converting and encoding frames that were dropped.
inline std::shared_ptr<CameraDevice> lavfiCamera(
    std::string id, std::string graph, std::vector<CameraFormat> formats = {},
    CameraDeviceType type = CameraDeviceType::external) {
    if (!graph.empty()) graph += ",realtime";
    return std::make_shared<CameraDevice>(id, "Pattern " + id, type, std::move(formats), "lavfi",
                                          std::move(graph));
}

}  // namespace vexelo::test
