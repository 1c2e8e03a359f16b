/*
 * Turns the optional fields of an agent's request into a complete recording state, and packs
 * states, listed sources and window resizes into the snapshots an agent reads. The work happens on
 * a copy: the capture source is settled first, then the frame rate, toggles and devices, and the
 * audio mode last because it depends on the final toggles. A field the request leaves out keeps
 * its earlier value. The helpers refuse by throwing, so a broken rule leaves the original state
 * untouched. Availability is judged purely by the lists the caller passes in.
 */
#include "Vexelo/Capture/Engine/AgentRecordingConfiguration.h"

#include <cmath>
#include <limits>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"

namespace vexelo {

namespace {

[[noreturn]] void refuseConfiguration(const std::string& message) {
    throw VexelAgentError::invalidRequest(message);
}

// Decimal digits with an optional leading "+", up to 4294967295; nothing else.
std::optional<std::uint32_t> captureSourceNumber(const std::string& text) {
    // Skipping the sign first lets one test refuse both an empty text and a lone "+".
    std::size_t i = text.empty() || text[0] != '+' ? 0 : 1;
    if (i == text.size()) return std::nullopt;
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + std::uint64_t(text[i] - '0');
        // Testing after each digit keeps the 64-bit value from overflowing on long input: it is at
        // most 4294967295 before the next multiplication. "4294967296" is refused at its last
        // digit.
        if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// Changes the letters A to Z and leaves other bytes alone, whatever the locale, so "Display" and
// "display" name the same kind.
std::string asciiLowercased(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

// Returns a reference into the caller's list, so the result must be copied if it is to outlive
// that list. The kind serves the message alone; an area looks up its display here but is reported
// as 'area'.
const CaptureSourceItem& listedSource(const std::vector<CaptureSourceItem>& list,
                                      CaptureSourceType id, const std::string& kind,
                                      const std::string& sourceID) {
    for (const CaptureSourceItem& item : list)
        if (item.id == id) return item;
    refuseConfiguration("Capture source '" + kind + ":" + sourceID +
                        "' is stale or unavailable. List capture sources again.");
}

// An empty result means the system's default device. That choice passes even when no device is
// listed, because it is tested before the set is searched.
std::optional<std::string> chosenDevice(const std::string& id, const std::set<std::string>& ids,
                                        const char* what) {
    if (id == agentDefaultDeviceID) return std::nullopt;
    if (!ids.count(id))
        refuseConfiguration(std::string(what) + " '" + id +
                            "' is unavailable. List capture sources again.");
    return id;
}

}  // namespace

VexelRecordingConfigurationState VexelRecordingConfigurationState::applying(
    const VexelRecordingConfigurationPayload& p, const std::vector<CaptureSourceItem>& displays,
    const std::vector<CaptureSourceItem>& windows, const std::set<std::string>& microphoneIDs,
    const std::set<std::string>& cameraIDs) const {
    VexelRecordingConfigurationState s = *this;

    if (p.sourceKind.has_value() != p.sourceID.has_value())
        refuseConfiguration("sourceKind and sourceID must be provided together.");
    // Without a source the earlier selection stays, its mode and area included. A region alone is
    // refused because nothing in the request says which display it is measured on.
    if (!p.sourceKind) {
        if (p.region)
            refuseConfiguration("region requires sourceKind 'area' and a display sourceID.");
    } else {
        const std::string kind = asciiLowercased(*p.sourceKind);
        const std::string& sourceID = *p.sourceID;
        // The number is parsed before the kind is looked at, so a request wrong in both is told
        // about the ID first.
        const auto number = captureSourceNumber(sourceID);
        if (!number) refuseConfiguration("Capture source ID '" + sourceID + "' is not valid.");
        if (kind == "display" || kind == "window") {
            if (p.region) refuseConfiguration("region is only valid when sourceKind is 'area'.");
            const bool isDisplay = kind == "display";
            s.selectedSource = listedSource(isDisplay ? displays : windows,
                                            isDisplay ? CaptureSourceType::display(*number)
                                                      : CaptureSourceType::window(*number),
                                            kind, sourceID);
            s.selectedSourceMode =
                isDisplay ? SourceSelectionMode::display : SourceSelectionMode::window;
            // An area left over from an earlier selection would otherwise remain beside a source
            // it does not belong to.
            s.selectedArea.reset();
        } else if (kind == "area") {
            if (!p.region)
                refuseConfiguration(
                    "sourceKind 'area' requires region in display-local top-left points.");
            const VexelBeatRegionPayload& r = *p.region;
            // This has to come before the comparisons below: NaN compares false with everything,
            // so it would pass both the "less than zero" and the "not above zero" tests.
            if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) ||
                !std::isfinite(r.height))
                refuseConfiguration("Area region values must all be finite.");
            if (r.x < 0 || r.y < 0)
                refuseConfiguration("Area region x and y must be greater than or equal to zero.");
            if (r.width <= 0 || r.height <= 0)
                refuseConfiguration("Area region width and height must be greater than zero.");
            const CaptureSourceItem& display =
                listedSource(displays, CaptureSourceType::display(*number), kind, sourceID);
            const double W = display.frame.width;
            const double H = display.frame.height;
            // Comparing the size with the room left avoids adding position and size. On a display
            // 1920 points wide, x 1800 with width 120 fits exactly, while width 121 is refused.
            // The negated form also refuses a display size that is NaN.
            if (!(r.x <= W && r.y <= H && r.width <= W - r.x && r.height <= H - r.y))
                refuseConfiguration("Area region must be entirely within display " + sourceID +
                                    "'s " + shortestDecimalText(W) + " \u00D7 " +
                                    shortestDecimalText(H) + " point bounds.");
            // The source is the whole display and the area is kept beside it, moved from
            // display-local to global points: x 100 on a display whose frame starts at 1920
            // becomes 2020, with width and height unchanged.
            s.selectedSource = display;
            s.selectedSourceMode = SourceSelectionMode::area;
            // The region counts down from the display's top edge, as the listed frames do here.
            s.selectedArea = ContentAreaSelection{
                *number, {display.frame.x + r.x, display.frame.y + r.y, r.width, r.height}};
        } else {
            refuseConfiguration("sourceKind must be 'display', 'window', or 'area'.");
        }
    }

    if (p.frameRate) {
        if (*p.frameRate != 30 && *p.frameRate != 60)
            refuseConfiguration("frameRate must be 30 or 60.");
        s.recordingConfig.frameRate = *p.frameRate;
    }

    // Presence is tested apart from the value, so an explicit false switches a setting off while a
    // missing field leaves it alone.
    if (p.captureRetina) s.recordingConfig.captureRetina = *p.captureRetina;
    if (p.autoZoomEnabled) s.recordingConfig.autoZoomEnabled = *p.autoZoomEnabled;
    if (p.autoSpotlightEnabled) s.recordingConfig.autoSpotlightEnabled = *p.autoSpotlightEnabled;
    if (p.countdownEnabled) s.countdownEnabled = *p.countdownEnabled;
    if (p.includesSystemAudio) s.includesSystemAudio = *p.includesSystemAudio;
    if (p.includesMicrophone) s.includesMicrophone = *p.includesMicrophone;
    if (p.includesWebcam) s.includesWebcam = *p.includesWebcam;

    // A missing field keeps the earlier device, whereas the default ID clears it. The ID is
    // checked even if the microphone itself is switched off.
    if (p.microphoneDeviceID)
        s.recordingConfig.microphoneDeviceID =
            chosenDevice(*p.microphoneDeviceID, microphoneIDs, "Microphone");
    if (p.webcamDeviceID)
        s.recordingConfig.webcamDeviceID = chosenDevice(*p.webcamDeviceID, cameraIDs, "Camera");

    using Mode = RecordingAudioInputMode;
    // Reads the merged toggles, not the payload: if the microphone was already on and the request
    // just turns on system audio, the mode becomes both.
    s.recordingConfig.audioMode = s.includesSystemAudio
                                      ? (s.includesMicrophone ? Mode::both : Mode::system)
                                      : (s.includesMicrophone ? Mode::microphone : Mode::off);
    s.recordingConfig.capturesWebcam = s.includesWebcam;
    return s;
}

VexelRecordingSettingsSnapshot VexelRecordingConfigurationState::settingsSnapshot() const {
    const std::string defaultID(agentDefaultDeviceID);
    // The values are matched to the snapshot's fields by position, so their order must follow its
    // declaration. An unset device is written as the default ID, which applying turns back into an
    // unset device.
    return {recordingConfig.frameRate,
            recordingConfig.captureRetina,
            countdownEnabled,
            includesSystemAudio,
            includesMicrophone,
            recordingConfig.microphoneDeviceID.value_or(defaultID),
            includesWebcam,
            recordingConfig.webcamDeviceID.value_or(defaultID),
            recordingConfig.autoZoomEnabled,
            recordingConfig.autoSpotlightEnabled};
}

VexelCaptureSourceSnapshot makeCaptureSourceSnapshot(const CaptureSourceItem& item) {
    const bool isWindow = item.id.isWindow();
    // Width and height are reported as magnitudes, so a frame with width -300 reads as 300; x and
    // y pass through unchanged.
    return {isWindow ? "window" : "display",
            std::to_string(item.id.number),
            item.title,
            {item.frame.x, item.frame.y, std::fabs(item.frame.width), std::fabs(item.frame.height)},
            item.isOnScreen,
            item.appName,
            item.appBundleID,
            item.owningApplicationPID,
            isWindow};
}

VexelWindowResizeSnapshot makeWindowResizeSnapshot(const WindowResizeOutcome& outcome) {
    // A preset the screen could not hold is not exact at the nearest size that fits.
    const WindowResizeSize asked = outcome.presetSize.value_or(outcome.requestedSize);
    // The size asked for comes before the size applied. With no preset, the first pair is the
    // requested size.
    return {asked.width, asked.height, outcome.appliedFrame.width, outcome.appliedFrame.height,
            outcome.matchesPreset()};
}

}  // namespace vexelo
