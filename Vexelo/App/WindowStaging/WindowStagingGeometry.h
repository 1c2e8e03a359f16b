#pragma once

// The geometry of staging other applications' windows. Inside the program every rectangle is in
// the source list's convention: global points, origin at the top-left corner of the primary
// screen, y downwards. Agents send and receive frames with the origin at the bottom-left corner
// of the primary screen, y upwards; they convert here, at the edge, against the height of the
// first screen (0 without screens).

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Capture/Sources/CaptureSourceItem.h"
#include "Vexelo/Protocol/WindowHelper/WindowHelperMessages.h"

// The staging records have a field named `slots`.
#pragma push_macro("slots")
#undef slots
#include "Vexelo/Protocol/Agent/VexelWindowStagingPayloads.h"
#pragma pop_macro("slots")

namespace vexelo {

struct StagingScreen {
    // Nothing for a screen the platform gives no number.
    std::optional<std::uint32_t> number;
    CaptureSourceRect frame;
    // The part panels and docks leave free.
    CaptureSourceRect visibleFrame;

    bool operator==(const StagingScreen&) const = default;
};

// The height agents' frames flip against: the first screen's.
double primaryScreenHeight(const std::vector<StagingScreen>& screens);

VexelRectPayload agentFrame(const CaptureSourceRect& rect, double primaryHeight);
CaptureSourceRect programFrame(const VexelRectPayload& rect, double primaryHeight);

// Equal within 2 points in x, y, width and height. Frames an agent states are compared in its
// convention, where its y is measured.
bool framesMatch(const CaptureSourceRect& a, const CaptureSourceRect& b);
bool framesMatch(const VexelRectPayload& a, const VexelRectPayload& b);

// The screen holding most of the rectangle, else the one whose centre is nearest (the earlier
// screen on a tie); nothing without screens.
std::optional<std::size_t> screenIndexForRect(const std::vector<StagingScreen>& screens,
                                              const CaptureSourceRect& rect);

// A preset's size on a screen of this visible frame; without one, the preset's own size.
WindowResizeSize presetSizeOnScreen(WindowResizePreset preset,
                                    const std::optional<CaptureSourceRect>& visibleFrame);

// Slot 0 and slot 1 of a layout inside `region`: the left and right parts, the upper and lower
// parts, or the whole region twice.
std::array<CaptureSourceRect, 2> stagingSlotFrames(VexelStageLayout layout,
                                                   const CaptureSourceRect& region,
                                                   double primaryHeight);

// An agent's time-out: 10 seconds when absent (or not a number), kept within 0.1 to 30.
double agentWindowTimeoutSeconds(std::optional<double> requested);
// One decimal, as the time-out messages print it.
std::string agentTimeoutText(double seconds);

}  // namespace vexelo
