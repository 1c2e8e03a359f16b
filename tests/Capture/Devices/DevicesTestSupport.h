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

// A camera whose frames are the lavfi test pattern `graph`.
inline std::shared_ptr<CameraDevice> lavfiCamera(
    std::string id, std::string graph, std::vector<CameraFormat> formats = {},
    CameraDeviceType type = CameraDeviceType::external) {
    return std::make_shared<CameraDevice>(id, "Pattern " + id, type, std::move(formats), "lavfi",
                                          std::move(graph));
}

// A PulseAudio server of our own: a null sink and a 440 Hz sine source of amplitude 0.5, on a
// socket in a private folder that PULSE_SERVER names while it runs.
class PulseAudioServer {
public:
    static bool isInstalled() { return std::system("command -v pulseaudio >/dev/null 2>&1") == 0; }

    static std::unique_ptr<PulseAudioServer> start() {
        namespace fs = std::filesystem;
        char pattern[] = "/tmp/vexelo-pulse-XXXXXX";
        if (!::mkdtemp(pattern)) return nullptr;
        const fs::path folder = pattern;
        fs::create_directories(folder / "runtime");
        fs::permissions(folder / "runtime", fs::perms::owner_all);
        const std::string socket = (folder / "native").string();
        std::ofstream(folder / "server.pa")
            << "load-module module-native-protocol-unix auth-anonymous=1 socket=" << socket << "\n"
            << "load-module module-null-sink sink_name=vexelo_null\n"
            << "load-module module-sine-source source_name=vexelo_sine frequency=440 "
               "rate=48000\n"
            << "set-default-source vexelo_sine\n";
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("PULSE_RUNTIME_PATH", (folder / "runtime").c_str(), 1);
            ::setenv("XDG_RUNTIME_DIR", (folder / "runtime").c_str(), 1);
            ::setenv("HOME", folder.c_str(), 1);
            const std::string script = (folder / "server.pa").string();
            const std::string log = (folder / "server.log").string();
            std::freopen(log.c_str(), "w", stderr);
            std::freopen("/dev/null", "w", stdout);
            ::execlp("pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                     "--system=false", "-F", script.c_str(), "--log-target=stderr",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        auto server = std::unique_ptr<PulseAudioServer>(new PulseAudioServer(pid, folder, socket));
        // The server is ready once its socket exists.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!fs::exists(socket)) {
            if (std::chrono::steady_clock::now() > deadline ||
                ::waitpid(pid, nullptr, WNOHANG) != 0)
                return nullptr;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
        return server;
    }

    ~PulseAudioServer() {
        ::unsetenv("PULSE_SERVER");
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    const std::string& socket() const { return m_socket; }

private:
    PulseAudioServer(pid_t pid, std::filesystem::path folder, std::string socket)
        : m_pid(pid), m_folder(std::move(folder)), m_socket(std::move(socket)) {}
    pid_t m_pid;
    std::filesystem::path m_folder;
    std::string m_socket;
};

}  // namespace vexelo::test
