// The whole road of one resize request: checks, trust, the window, then a preset size (with one
// aspect refit) or an exact frame, read back and reported.

#include <algorithm>
#include <cctype>
#include <cmath>

#include "Vexelo/WindowHelper/Service/WindowResizeHelperService.h"

namespace vexelo {

namespace {

std::string_view presetLabel(WindowResizePreset preset) {
    switch (preset) {
        case WindowResizePreset::hd720p:
            return "720p";
        case WindowResizePreset::fullHD1080p:
            return "1080p";
        case WindowResizePreset::portrait720p:
            return "Portrait 720";
        case WindowResizePreset::maxPortrait9x16:
            return "Max 9:16";
        case WindowResizePreset::square1080p:
            return "Square 1080";
    }
    // Reached only by a value outside the enumeration, such as one cast from an integer; it then
    // reads as 720p, the same preset that windowResizePresetSize falls back to.
    return "720p";
}

// A difference of exactly the tolerance still passes, and a NaN on either side fails, since every
// comparison with it is false.
bool sizeWithinTolerance(WindowResizeSize a, WindowResizeSize b) {
    return std::fabs(a.width - b.width) <= WindowResizeHelperService::tolerance &&
           std::fabs(a.height - b.height) <= WindowResizeHelperService::tolerance;
}

bool frameWithinTolerance(const WindowResizeRect& a, const WindowResizeRect& b) {
    return std::fabs(a.x - b.x) <= WindowResizeHelperService::tolerance &&
           std::fabs(a.y - b.y) <= WindowResizeHelperService::tolerance &&
           sizeWithinTolerance({a.width, a.height}, {b.width, b.height});
}

std::string lowercased(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative arguments,
    // which a plain char can hold for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The size a window that settled at `applied` is refitted to, keeping the preset's shape.
WindowResizeSize refitSize(WindowResizePreset preset, WindowResizeSize applied) {
    const double w = applied.width;
    const double h = applied.height;
    switch (preset) {
        case WindowResizePreset::hd720p:
            // The preset's own size is taken again when the window settled larger than it on both
            // sides. Otherwise the shape is cut out of what the window took: 1280x700 gives
            // 1244x700, as 16 * 700 / 9 floors to 1244.
            return w >= 1280 && h >= 720 ? WindowResizeSize{1280, 720} : windowResizeFit16x9(w, h);
        case WindowResizePreset::fullHD1080p:
            return w >= 1920 && h >= 1080 ? WindowResizeSize{1920, 1080}
                                          : windowResizeFit16x9(w, h);
        case WindowResizePreset::maxPortrait9x16:
            return windowResizeFit9x16(w, h);
        // resize asks isRefitted first, so these two presets do not arrive here; they would keep
        // the size the window settled at.
        case WindowResizePreset::portrait720p:
        case WindowResizePreset::square1080p:
            break;
    }
    return applied;
}

// Must name the same presets that refitSize has a rule for. One listed here without a rule there
// would be refitted to the size it already has.
bool isRefitted(WindowResizePreset preset) {
    return preset == WindowResizePreset::hd720p || preset == WindowResizePreset::fullHD1080p ||
           preset == WindowResizePreset::maxPortrait9x16;
}

}  // namespace

// A match anywhere in either name is enough, whatever its case. A process that is no longer
// running does not match.
bool WindowResizeHelperService::isCursorApplication(std::int32_t pid) {
    const auto application = m_system.runningApplication(pid);
    if (!application) return false;
    return lowercased(application->bundleIdentifier).find("cursor") != std::string::npos ||
           lowercased(application->localizedName).find("cursor") != std::string::npos;
}

// Joins the two steps that resize calls one by one in order to log the number of candidates
// between them.
WindowResizeHelperService::WindowCandidate WindowResizeHelperService::findWindow(
    const WindowResizeRequest& request) {
    return bestCandidate(windowCandidates(request), request);
}

// The request is checked before the trust check and before any call to the window system, so a
// malformed one moves nothing. Each refusal here is thrown as a WindowResizeHelperError, which
// resizeWindow turns into a failure response.
WindowResizeOutcome WindowResizeHelperService::resize(const WindowResizeRequest& request) {
    using Error = WindowResizeHelperError;
    if (request.windowID == 0)
        throw Error(Error::InvalidRequest{debugText("request", {"windowID=0"})});
    // To kill(), a pid of 0 or below addresses a group of processes and not a single one.
    if (request.pid < 1)
        throw Error(
            Error::InvalidRequest{debugText("request", {"pid=" + std::to_string(request.pid)})});
    if (const auto& target = request.targetFrame) {
        // The window system later rounds these values to whole points, and std::lround has no
        // defined result for a NaN or an infinity.
        const bool usable = std::isfinite(target->x) && std::isfinite(target->y) &&
                            std::isfinite(target->width) && std::isfinite(target->height) &&
                            std::fabs(target->width) > 0 && std::fabs(target->height) > 0;
        if (!usable)
            throw Error(Error::InvalidRequest{
                debugText("request-target-frame", {"frame=" + rectDescription(*target)})});
    }
    logger().info("Starting helper resize for title={} windowID={} pid={} frame={} preset={}",
                  request.title, request.windowID, request.pid, rectDescription(request.frame),
                  presetLabel(request.preset));
    requireAccessibilityTrust();

    const std::vector<WindowCandidate> candidates = windowCandidates(request);
    logger().debug("Found {} AX window candidates for {}", candidates.size(), request.title);
    const WindowCandidate chosen = bestCandidate(candidates, request);
    const WindowHelperElement window = chosen.element;

    const bool cursor = isCursorApplication(request.pid);
    // The raise and the activation are attempts: neither result is read, and the resize goes on
    // after the wait either way.
    if (cursor) {
        m_system.raise(window);
        if (m_system.runningApplication(request.pid))
            m_system.activateApplication(request.pid, false);
        m_system.wait(cursorRaiseWait);
    }

    if (const auto& asked = request.targetFrame) {
        // A window that grows in steps is aimed at the largest size it can take inside the frame,
        // at the frame's corner, and that is the frame reported.
        const WindowResizeSize fitted = windowHelperAllowedSizeWithin(
            m_system.sizeHints(window), {asked->width, asked->height});
        // The corner stays as asked while the size may shrink, so any slack is left at the right
        // and the bottom.
        const WindowResizeRect target{asked->x, asked->y, fitted.width, fitted.height};
        applyExactFrame(window, request.title, cursor, target);
        // A change need not be done when the call returns: on X11 the window manager handles it
        // later, and a read without this wait could still give the old frame.
        m_system.wait(readBackWait);
        const auto applied = windowFrame(window);
        if (!applied)
            throw Error(Error::CouldNotReadWindowGeometry{
                debugText("post-exact-resize-geometry", {"requested=" + rectDescription(target)})});
        // Position and size both count here, and a miss is an error. The preset path below reports
        // whatever size the window ended at.
        if (!frameWithinTolerance(*applied, target))
            throw Error(Error::ResizeFailed{
                windowHelperResult::failure,
                debugText("exact-resize-verification", {"requested=" + rectDescription(target),
                                                        "applied=" + rectDescription(*applied)})});
        return {request.preset, {target.width, target.height}, target, *applied};
    }

    // A window that grows in steps (a terminal's character cells) is aimed at the size nearest the
    // preset's that it can take, and that is the size reported.
    const WindowHelperSizeHints hints = m_system.sizeHints(window);
    const WindowHelperDecorations decorations = m_system.decorations(window);
    // Kept apart from the size rounded to steps. The last line compares it with the preset's own
    // size, so a difference that comes from steps alone is not reported as a screen limit.
    const WindowResizeSize wanted = presetSize(request.preset, chosen.frame, decorations);
    // The nearest size may be the larger one: with a step of 7 and a base of 0, 1280 lies closest
    // to 183 steps, 1281. That is why the room is checked next.
    WindowResizeSize size = windowHelperAllowedSize(hints, wanted);
    // A step up that would not fit the screen is a step down instead.
    if (const auto room = clientRoom(chosen.frame, decorations);
        room && (size.width > room->width || size.height > room->height))
        size = windowHelperAllowedSizeWithin(hints, wanted);
    resizeToSize(window, request.title, cursor, size, chosen.frame);
    m_system.wait(readBackWait);
    auto applied = windowFrame(window);
    if (!applied) {
        const std::string debug = debugText(
            "post-resize-geometry",
            {"candidateTitle=" + chosen.title, "candidateFrame=" + rectDescription(chosen.frame)});
        logger().error("Failed reading post-resize geometry. {}", debug);
        throw Error(Error::CouldNotReadWindowGeometry{debug});
    }
    WindowResizeSize requested = size;
    const WindowResizeSize appliedSize{applied->width, applied->height};
    // With no steps, a 1920x1080 request that settles at 1920x1040 is refitted to 1848x1040, if
    // the miss is beyond the tolerance.
    if (isRefitted(request.preset) && !sizeWithinTolerance(appliedSize, size)) {
        const WindowResizeSize adjusted =
            windowHelperAllowedSize(hints, refitSize(request.preset, appliedSize));
        // A window held at 1400x800 by its minimum refits 720p to 1280x720, which was just asked
        // for, so it is not asked again.
        if (!sizeWithinTolerance(adjusted, size)) {
            logger().info(
                "Refitting aspect resize for {}. initialRequested={} initialApplied={} "
                "adjusted={}",
                request.title, sizeDescription(size), sizeDescription(appliedSize),
                sizeDescription(adjusted));
            // Copied because applied is overwritten below, while this frame is still needed as the
            // second resize's starting frame and in the error text.
            const WindowResizeRect beforeRefit = *applied;
            resizeToSize(window, request.title, cursor, adjusted, beforeRefit);
            m_system.wait(readBackWait);
            applied = windowFrame(window);
            if (!applied) {
                const std::string debug =
                    debugText("post-aspect-refit-geometry",
                              {"candidateTitle=" + chosen.title,
                               "candidateFrame=" + rectDescription(beforeRefit)});
                logger().error("Failed reading post-refit geometry. {}", debug);
                throw Error(Error::CouldNotReadWindowGeometry{debug});
            }
            // Changed only once the refit has been read back. There is a single refit, and a
            // window that still misses is reported as it stands.
            requested = adjusted;
        }
    }
    logger().info("Resize finished for {}. requested={} applied={}", request.title,
                  sizeDescription(requested), sizeDescription({applied->width, applied->height}));
    // A preset the screen could not hold is reported against its own size.
    const WindowResizeSize own = windowResizePresetSize(request.preset, std::nullopt);
    return {request.preset, requested, std::nullopt, *applied,
            sizeWithinTolerance(wanted, own) ? std::nullopt : std::optional(own)};
}

}  // namespace vexelo
