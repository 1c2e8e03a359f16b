#pragma once

// What the engine's own files share: its two logs, the Input Monitoring check and the hop of a
// callback onto the main queue that ends when the engine is gone.

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "Vexelo/Capture/Devices/CaptureMainQueue.h"
#include "Vexelo/Foundation/Log.h"

namespace vexelo {

class CaptureEngine;
class PermissionPlatform;

// "com.kelvar.CaptureEngine": the engine's failures and results.
const Logger& captureEngineLog();
// "com.kelvar.CapturePerformance": the slow-frame line and the capture summary.
const Logger& capturePerformanceLog();

bool listenEventAccessGranted(PermissionPlatform& permissions);

// Runs `step` with the engine on the main queue, unless the engine is gone by then.
template <class Step>
void onMainQueue(CaptureMainQueue& queue, std::weak_ptr<CaptureEngine*> engine, Step&& step) {
    queue.async([engine = std::move(engine), step = std::forward<Step>(step)]() mutable {
        if (auto self = engine.lock()) step(**self);
    });
}

// The user-facing text of a failure.
inline std::string errorText(const std::exception_ptr& error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown";
    }
}

}  // namespace vexelo
