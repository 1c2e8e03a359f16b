/*
 * Composes the texts of window staging: warnings for agents, the status after a resize, and the
 * titles of the size menu. For the menu, windowSizeMenuTargetSize finds the window's screen and
 * asks the geometry functions for the preset's size there; the closed title and the item titles
 * both build on that result, so they agree on what a preset means. Sizes are compared with one
 * tolerance but printed in two ways, rounded in the status messages and truncated in the menu. The
 * results depend on the arguments alone, without stored state.
 */
#include "Vexelo/App/WindowStaging/WindowStagingTexts.h"

#include <cmath>

namespace vexelo {

namespace {

constexpr double sizeTolerance = 2;

// One dimension out of tolerance is enough, and a gap of exactly 2 still counts as equal: 1278 x
// 720 matches 1280 x 720, while 1277 x 720 does not.
bool sizeDiffers(WindowResizeSize size, double width, double height) {
    return std::fabs(size.width - width) > sizeTolerance ||
           std::fabs(size.height - height) > sizeTolerance;
}

// Converting NaN or infinity to an integer is undefined in C++, so such values print as 0.
std::string roundedNumber(double value) {
    return std::isfinite(value) ? std::to_string(static_cast<long long>(std::round(value)))
                                : std::string("0");
}

// Cuts the fraction off where roundedNumber would round: 1279.9 gives 1279 here and 1280 there.
std::string truncatedNumber(double value) {
    return std::isfinite(value) ? std::to_string(static_cast<long long>(std::trunc(value)))
                                : std::string("0");
}

}  // namespace

std::vector<std::string> agentListingWarnings(bool permissionGranted) {
    if (permissionGranted)
        return {
            "Window IDs are ephemeral; list sources again before selecting a window in a "
            "later session."};
    return {"Screen Recording permission is required before Vexelo can list capture sources."};
}

std::vector<VexelRecordingDeviceSnapshot> agentDeviceRows(
    const std::string& defaultName, std::vector<VexelRecordingDeviceSnapshot> devices) {
    // The default row goes in even when there are no devices, so the result is never empty.
    devices.insert(devices.begin(), VexelRecordingDeviceSnapshot{"default", defaultName});
    return devices;
}

std::vector<std::string> agentConfigurationWarnings(SourceSelectionMode mode,
                                                    bool includesMicrophone, bool includesWebcam) {
    // The conditions are independent, so the result holds from none to three warnings, in this
    // order.
    std::vector<std::string> warnings;
    if (mode == SourceSelectionMode::window)
        warnings.push_back(
            "The selected window ID is ephemeral and is valid only while that window remains "
            "open.");
    if (includesMicrophone)
        warnings.push_back("Recording needs a microphone that PulseAudio offers when it starts.");
    if (includesWebcam)
        warnings.push_back(
            "Recording needs a readable camera device (/dev/video*) when it starts.");
    return warnings;
}

std::string windowResizePresetLabel(WindowResizePreset preset) {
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
    // Reached only when the value is none of the enumerators above, which a cast can produce.
    return "720p";
}

std::string windowSizeText(double width, double height) {
    return roundedNumber(width) + " \u00D7 " + roundedNumber(height);
}

std::string windowResizeWorkingMessage(WindowResizePreset preset) {
    return "Resizing to " + windowResizePresetLabel(preset) + "\u2026";
}

// Compares the requested size with the preset's nominal one to tell whether the preset was changed
// on the way. A 720p request of 1200 x 675 gives the 16:9 text, while one of 1280 x 720 falls
// through to the last line, which prints the size the app applied and not the one requested.
std::string windowResizeSuccessMessage(const WindowResizeOutcome& outcome) {
    const WindowResizeSize requested = outcome.requestedSize;
    switch (outcome.preset) {
        case WindowResizePreset::hd720p:
            if (sizeDiffers(requested, 1280, 720)) return "Resized to 16:9 for 720p export.";
            break;
        case WindowResizePreset::fullHD1080p:
            if (sizeDiffers(requested, 1920, 1080)) return "Resized to 16:9 for 1080p export.";
            break;
        case WindowResizePreset::maxPortrait9x16:
            if (sizeDiffers(requested, 720, 1280)) return "Resized to 9:16 to fit this screen.";
            break;
        // These two have no text for a changed size and report the applied one.
        case WindowResizePreset::portrait720p:
        case WindowResizePreset::square1080p:
            break;
    }
    return "Resized to " + windowSizeText(outcome.appliedFrame.width, outcome.appliedFrame.height) +
           ".";
}

std::string windowResizeWarningMessage(const WindowResizeOutcome& outcome) {
    return "Requested " +
           windowSizeText(outcome.requestedSize.width, outcome.requestedSize.height) +
           ", app applied " +
           windowSizeText(outcome.appliedFrame.width, outcome.appliedFrame.height) + ".";
}

WindowResizeRowText windowResizeErrorText(const WindowResizeError& error) {
    WindowResizeRowText text;
    text.message = error.message();
    // An error without a message gets the general sentence and no debug line; the two kinds
    // excluded below show their message alone.
    if (text.message.empty()) {
        text.message = "Unable to resize the selected window.";
    } else if (!error.is<WindowResizeError::NotWindowSource>() &&
               !error.is<WindowResizeError::MissingOwningProcess>()) {
        text.message += "\nDebug: " + error.debug();
    }
    text.showsAccessibilitySettingsButton =
        error.is<WindowResizeError::AccessibilityPermissionRequired>();
    return text;
}

std::string windowSizeMenuSymbol(WindowResizePreset preset) {
    switch (preset) {
        case WindowResizePreset::hd720p:
        case WindowResizePreset::fullHD1080p:
            return "display";
        case WindowResizePreset::portrait720p:
        case WindowResizePreset::maxPortrait9x16:
            return "iphone";
        case WindowResizePreset::square1080p:
            return "square";
    }
    return "display";
}

std::string sourceRowSizeText(double width, double height) {
    return truncatedNumber(width) + " x " + truncatedNumber(height);
}

WindowResizeSize windowSizeMenuTargetSize(WindowResizePreset preset,
                                          const CaptureSourceRect& windowFrame,
                                          const std::vector<StagingScreen>& screens) {
    // The window's frame picks the screen, so moving a window to another screen can change the
    // size a preset stands for.
    const auto index = screenIndexForRect(screens, windowFrame);
    if (!index) return presetSizeOnScreen(preset, std::nullopt);
    return presetSizeOnScreen(preset, screens[*index].visibleFrame);
}

bool windowSizeMenuPresetIsCurrent(WindowResizePreset preset, const CaptureSourceRect& windowFrame,
                                   WindowResizeSize currentSize,
                                   const std::vector<StagingScreen>& screens) {
    // The frame serves only to find the screen; the size compared is currentSize, which may have
    // been measured separately.
    const WindowResizeSize target = windowSizeMenuTargetSize(preset, windowFrame, screens);
    return !sizeDiffers(target, currentSize.width, currentSize.height);
}

std::string windowSizeMenuTitle(const CaptureSourceRect& windowFrame, WindowResizeSize currentSize,
                                const std::vector<StagingScreen>& screens) {
    // The first match in the order of windowResizePresets wins, which settles the title when two
    // presets give nearly the same size. Where 720p gives 1280 x 720, a window of 1279 x 719 reads
    // "720p"; one that matches no preset, say 1000 x 700, reads "Current: 1000 x 700".
    for (const WindowResizePreset preset : windowResizePresets)
        if (windowSizeMenuPresetIsCurrent(preset, windowFrame, currentSize, screens))
            return windowResizePresetLabel(preset);
    return "Current: " + sourceRowSizeText(currentSize.width, currentSize.height);
}

std::string windowSizeMenuItemTitle(WindowResizePreset preset, const CaptureSourceRect& windowFrame,
                                    const std::vector<StagingScreen>& screens) {
    const WindowResizeSize size = windowSizeMenuTargetSize(preset, windowFrame, screens);
    return windowResizePresetLabel(preset) + " (" + sourceRowSizeText(size.width, size.height) +
           ")";
}

}  // namespace vexelo
