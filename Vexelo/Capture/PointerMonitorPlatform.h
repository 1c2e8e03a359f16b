#pragma once

// What the cursor tracker needs of the platform: global mouse-event monitors, the pointer's
// location and the shape of the pointer the system shows. Masks use the platform's event-type
// bits (1 << type).

#include <cstdint>
#include <functional>
#include <optional>

#include "Vexelo/Model/RecordingVocabulary.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"

namespace vexelo {

enum PointerEventType : std::uint32_t {
    pointerEventLeftMouseDown = 1,
    pointerEventLeftMouseUp = 2,
    pointerEventRightMouseDown = 3,
    pointerEventRightMouseUp = 4,
    pointerEventMouseMoved = 5,
    pointerEventLeftMouseDragged = 6,
    pointerEventRightMouseDragged = 7,
    pointerEventOtherMouseDragged = 27,
};

class PointerMonitorPlatform {
public:
    using MonitorToken = std::uint64_t;

    virtual ~PointerMonitorPlatform() = default;

    // Calls `handler` on the main run loop for each event of the mask that happens anywhere in
    // the session; nothing when the platform declines to install the monitor.
    virtual std::optional<MonitorToken> addGlobalMonitor(std::uint64_t eventMask,
                                                         std::function<void()> handler) = 0;
    virtual void removeMonitor(MonitorToken token) = 0;

    // Global screen points: origin at the bottom-left corner of the first screen, y upwards.
    virtual CanvasPoint mouseLocation() = 0;
    // The shape of the pointer the system shows now; arrow when it shows none or an unknown one.
    virtual SyntheticCursorKind currentSystemCursorKind() = 0;
};

}  // namespace vexelo
