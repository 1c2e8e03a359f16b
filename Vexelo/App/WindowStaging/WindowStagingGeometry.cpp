/*
 * Converts rectangles between the program's top-left convention and the agents' bottom-left one,
 * and answers what staging asks of them: whether two frames match, which screen a window is on,
 * how large a preset is there and where the two slots lie. The functions hold no state; the caller
 * passes the screens or the primary height each time. One height must serve both directions of a
 * conversion, or the frame comes back shifted vertically.
 */
#include "Vexelo/App/WindowStaging/WindowStagingGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Vexelo/WindowHelper/Service/WindowResizeScreenFrame.h"

namespace vexelo {

namespace {

constexpr double frameTolerance = 2;

WindowResizeRect helperRect(const CaptureSourceRect& r) {
    return {r.x, r.y, r.width, r.height};
}

}  // namespace

double primaryScreenHeight(const std::vector<StagingScreen>& screens) {
    return screens.empty() ? 0 : screens.front().frame.height;
}

VexelRectPayload agentFrame(const CaptureSourceRect& rect, double primaryHeight) {
    // The rectangle's lower edge becomes the new y. With a primary height of 1080, y 100 and
    // height 300 give 1080 - 400 = 680, and programFrame takes that back to 1080 - 980 = 100.
    return {rect.x, primaryHeight - (rect.y + rect.height), rect.width, rect.height};
}

CaptureSourceRect programFrame(const VexelRectPayload& rect, double primaryHeight) {
    return {rect.x, primaryHeight - (rect.y + rect.height), rect.width, rect.height};
}

bool framesMatch(const CaptureSourceRect& a, const CaptureSourceRect& b) {
    return std::fabs(a.x - b.x) <= frameTolerance && std::fabs(a.y - b.y) <= frameTolerance &&
           std::fabs(a.width - b.width) <= frameTolerance &&
           std::fabs(a.height - b.height) <= frameTolerance;
}

bool framesMatch(const VexelRectPayload& a, const VexelRectPayload& b) {
    return framesMatch(CaptureSourceRect{a.x, a.y, a.width, a.height},
                       CaptureSourceRect{b.x, b.y, b.width, b.height});
}

std::optional<std::size_t> screenIndexForRect(const std::vector<StagingScreen>& screens,
                                              const CaptureSourceRect& rect) {
    std::vector<WindowResizeScreenFrame> frames;
    frames.reserve(screens.size());
    // The entries keep the order of `screens`, so the index found is valid for both lists.
    for (const StagingScreen& screen : screens)
        frames.push_back({helperRect(screen.frame), helperRect(screen.visibleFrame)});
    return WindowResizeScreenFrame::bestScreenIndex(frames, helperRect(rect));
}

WindowResizeSize presetSizeOnScreen(WindowResizePreset preset,
                                    const std::optional<CaptureSourceRect>& visibleFrame) {
    std::optional<WindowResizeRect> visible;
    if (visibleFrame) visible = helperRect(*visibleFrame);
    return windowResizePresetSize(preset, visible);
}

std::array<CaptureSourceRect, 2> stagingSlotFrames(VexelStageLayout layout,
                                                   const CaptureSourceRect& region,
                                                   double primaryHeight) {
    // The split rule is the agent protocol's; it reads upper and lower in its own convention.
    const auto frames = slotFrames(layout, agentFrame(region, primaryHeight));
    return {programFrame(frames[0], primaryHeight), programFrame(frames[1], primaryHeight)};
}

double agentWindowTimeoutSeconds(std::optional<double> requested) {
    // NaN has to be replaced before the clamp, which would pass it through because comparisons
    // with NaN are false. A request of 0 becomes 0.1 and one of 90 becomes 30.
    const double seconds = requested && !std::isnan(*requested) ? *requested : 10.0;
    return std::clamp(seconds, 0.1, 30.0);
}

std::string agentTimeoutText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", seconds);
    return text;
}

}  // namespace vexelo
