#pragma once

// An engine wired to a private X server, loopback bridges on free ports and a lavfi camera, for
// the engine's tests. `Manual` drives it from the test thread with a run loop whose clocks move
// only when told; `Live` uses the Qt main thread and the real clocks for recordings.

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "Devices/DevicesTestSupport.h"
#include "Vexelo/Capture/Bridges/BrowserBridge.h"
#include "Vexelo/Capture/Bridges/IDEBridge.h"
#include "Vexelo/Capture/Devices/WebcamCaptureManager.h"
#include "Vexelo/Capture/Engine/CaptureEngine.h"
#include "Vexelo/Capture/ManualCaptureRunLoop.h"
#include "Vexelo/Capture/QtCaptureRunLoop.h"
#include "Vexelo/Capture/X11InputEventTapProvider.h"
#include "Vexelo/Capture/X11PointerMonitorPlatform.h"
#include "Vexelo/Capture/X11WorkspacePlatform.h"
#include "Vexelo/Platform/Encoding/MovieFileWriter.h"
#include "XvfbServer.h"

namespace vexelo::test {

// One X server for the whole test program.
inline XvfbServer* engineTestDisplay() {
    static std::unique_ptr<XvfbServer> server =
        XvfbServer::isInstalled() ? XvfbServer::start() : nullptr;
    return server.get();
}

struct EngineWorld {
    explicit EngineWorld(const std::string& display, CaptureRunLoop& runLoop,
                         CaptureMainQueue& mainQueue)
        : pointer(display),
          taps(display),
          workspace(display),
          authorization(CaptureAuthorizationStatus::authorized) {
        ensureQtCoreApplication();
        IDEBridge::Options ideOptions;
        ideOptions.port = 0;
        ideBridge = std::make_unique<IDEBridge>(ideOptions);
        BrowserBridge::Options browserOptions;
        browserOptions.port = 0;
        browserBridge = std::make_unique<BrowserBridge>(browserOptions);
        camera = lavfiCamera("cam", "testsrc2=size=320x240:rate=30");
        discovery.listed.push_back({CameraDeviceType::external, camera});
        discovery.systemDefault = camera;
        webcam = WebcamCaptureManager::create({&mainQueue, &authorization, &discovery});
        environment.mainQueue = &mainQueue;
        environment.runLoop = &runLoop;
        environment.pointerPlatform = &pointer;
        environment.inputTaps = &taps;
        environment.workspace = &workspace;
        environment.ideBridge = ideBridge.get();
        environment.browserBridge = browserBridge.get();
        environment.webcamManager = webcam;
        environment.displayName = display;
    }

    X11PointerMonitorPlatform pointer;
    X11InputEventTapProvider taps;
    X11WorkspacePlatform workspace;
    std::unique_ptr<IDEBridge> ideBridge;
    std::unique_ptr<BrowserBridge> browserBridge;
    ScriptedAuthorization authorization;
    ListedCameraDiscovery discovery;
    std::shared_ptr<CameraDevice> camera;
    std::shared_ptr<WebcamCaptureManager> webcam;
    CaptureEngine::Environment environment;
};

// The test thread is the main thread; nothing runs unless the test runs it.
struct ManualEngine {
    explicit ManualEngine(const std::string& display)
        : world(display, runLoop, mainQueue), engine(world.environment) {}
    ~ManualEngine() { world.webcam->stop(); }

    ManualCaptureRunLoop runLoop;
    TestMainQueue mainQueue;
    EngineWorld world;
    CaptureEngine engine;
};

// A folder removed with the test, once the movies' rewrites that a stop left running are done:
// the last of them lets go of the take's lock and removes its file, which would otherwise go
// from under the removal.
struct ScratchFolder {
    ScratchFolder() {
        path = std::filesystem::temp_directory_path() /
               ("vexelo-engine-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScratchFolder() {
        waitForBackgroundMovieRewrites(std::chrono::seconds(60));
        std::error_code left;
        std::filesystem::remove_all(path, left);
    }
    static int& counter() {
        static int n = 0;
        return n;
    }
    std::filesystem::path path;
};

}  // namespace vexelo::test
