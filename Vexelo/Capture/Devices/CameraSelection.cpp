/*
 * Turns a requested camera ID, resolution and frame rate into something the hardware can deliver.
 * The camera is looked up by ID with a default as fallback, then its formats are filtered by frame
 * rate and named resolution and the closest one wins. If none fits, configureCameraSelection sets
 * a preset on the session and reports the resolution as automatic. Choosing a format leaves the
 * camera untouched; applyCameraFormat sets it in a separate step under the device's configuration
 * lock. No camera list is cached, so lookups query the discovery again.
 */
#include "Vexelo/Capture/Devices/CameraSelection.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "Vexelo/Capture/Devices/VuzCaptureError.h"
#include "Vexelo/Foundation/Log.h"

namespace vexelo {

namespace {

const Logger& cameraLog() {
    static const Logger log("WebcamCaptureManager");
    return log;
}

// Keeps requests within 1 to 30: 60 becomes 30, and 0 or a negative number becomes 1. The list of
// resolutions and the final configuration both go through it, so they judge formats by the same
// rate.
int effectiveFrameRate(int frameRate) {
    return std::clamp(frameRate, 1, 30);
}

std::int64_t targetPixelCount(RecordingWebcamResolution resolution) {
    switch (resolution) {
        case RecordingWebcamResolution::p720:
            return 1280 * 720;
        case RecordingWebcamResolution::p1080:
            return 1920 * 1080;
        case RecordingWebcamResolution::p4k:
            return 3840 * 2160;
        case RecordingWebcamResolution::automatic:
            return 0;
    }
    return 0;
}

// An ID that is missing, empty or no longer present falls through to the default camera instead of
// failing. The result can still be null, so callers check it.
std::shared_ptr<CameraDevice> chosenCamera(const std::optional<std::string>& cameraID,
                                           const CameraDiscovery& discovery) {
    if (auto named = cameraDeviceWithUniqueID(cameraID, discovery)) return named;
    return defaultCameraDevice(discovery);
}

}  // namespace

std::vector<std::shared_ptr<CameraDevice>> availableCameraDevices(
    const CameraDiscovery& discovery) {
    const std::vector<CameraDeviceType> types = {CameraDeviceType::builtInWideAngle,
                                                 CameraDeviceType::external};
    std::vector<std::shared_ptr<CameraDevice>> cameras;
    for (auto& device : discovery.devices(types)) {
        // The first device with a given ID is kept and later ones are dropped, so the discovery's
        // order survives. Lookup by ID and the choice of default both depend on that order.
        const bool seen = std::any_of(cameras.begin(), cameras.end(), [&](const auto& c) {
            return c->uniqueID() == device->uniqueID();
        });
        if (!seen) cameras.push_back(std::move(device));
    }
    return cameras;
}

std::shared_ptr<CameraDevice> cameraDeviceWithUniqueID(const std::optional<std::string>& uniqueID,
                                                       const CameraDiscovery& discovery) {
    if (!uniqueID || uniqueID->empty()) return nullptr;
    for (auto& device : availableCameraDevices(discovery))
        if (device->uniqueID() == *uniqueID) return device;
    return nullptr;
}

// The first built-in wide-angle camera wins over external ones, even if an external one is listed
// earlier. Without a built-in camera the discovery's own default decides, and that may be null.
std::shared_ptr<CameraDevice> defaultCameraDevice(const CameraDiscovery& discovery) {
    for (auto& device : availableCameraDevices(discovery))
        if (device->deviceType() == CameraDeviceType::builtInWideAngle) return device;
    return discovery.defaultDevice();
}

// Both ends of a range count, and a single range must hold the rate. With ranges 5 to 10 and 15 to
// 30, a rate of 30 fits but 12 does not. A format without ranges supports nothing.
bool formatSupportsFrameRate(const CameraFormat& format, int framesPerSecond) {
    const double rate = framesPerSecond;
    return std::any_of(
        format.frameRateRanges.begin(), format.frameRateRanges.end(),
        [&](const auto& r) { return r.minFrameRate <= rate && rate <= r.maxFrameRate; });
}

double maximumFrameRate(const CameraFormat& format) {
    double highest = 0;
    for (const auto& range : format.frameRateRanges)
        highest = std::max(highest, range.maxFrameRate);
    return highest;
}

std::vector<RecordingWebcamResolution> supportedWebcamResolutions(
    const std::optional<std::string>& cameraID, int frameRate, const CameraDiscovery& discovery) {
    const auto camera = chosenCamera(cameraID, discovery);
    if (!camera) return {RecordingWebcamResolution::automatic};
    const int rate = effectiveFrameRate(frameRate);
    // The set drops duplicates, as many formats can map to one named resolution. The loop below
    // then fixes the order as automatic, 720p, 1080p, 4K, whatever order the camera lists its
    // formats in.
    std::set<RecordingWebcamResolution> offered;
    for (const auto& format : camera->formats())
        if (formatSupportsFrameRate(format, rate))
            if (auto named = webcamResolutionFromDimensions(format.width, format.height))
                offered.insert(*named);
    std::vector<RecordingWebcamResolution> result = {RecordingWebcamResolution::automatic};
    for (auto resolution : {RecordingWebcamResolution::p720, RecordingWebcamResolution::p1080,
                            RecordingWebcamResolution::p4k})
        if (offered.count(resolution)) result.push_back(resolution);
    return result;
}

// The rate is tested as given, so callers clamp it first. An empty result means that no format
// matches or that automatic was asked for; configureCameraSelection answers both with a session
// preset.
std::optional<CameraFormat> bestCameraFormat(const CameraDevice& camera,
                                             RecordingWebcamResolution resolution, int frameRate) {
    if (resolution == RecordingWebcamResolution::automatic) return std::nullopt;
    std::vector<CameraFormat> kept;
    for (const auto& format : camera.formats())
        if (formatSupportsFrameRate(format, frameRate) &&
            webcamResolutionFromDimensions(format.width, format.height) == resolution)
            kept.push_back(format);
    const std::int64_t target = targetPixelCount(resolution);
    auto distance = [&](const CameraFormat& f) {
        // Width is widened before multiplying, so the product is computed in 64 bits. For 1080p
        // the target is 2073600 pixels; a 1920x1088 format has 2088960 and is 15360 away, so an
        // exact 1920x1080 sorts before it.
        return std::llabs(std::int64_t(f.width) * f.height - target);
    };
    // Stable, so the camera's own order decides between equals.
    std::stable_sort(kept.begin(), kept.end(), [&](const auto& a, const auto& b) {
        if (distance(a) != distance(b)) return distance(a) < distance(b);
        // Between equally close formats, the one reaching the higher frame rate comes first.
        return maximumFrameRate(a) > maximumFrameRate(b);
    });
    if (kept.empty()) return std::nullopt;
    return kept.front();
}

// Tries the presets in this fixed order and returns the first one the session accepts, so the
// order of the list is the preference.
std::optional<CameraSessionPreset> fallbackSessionPreset(const CameraCaptureSession& session) {
    for (auto preset : {CameraSessionPreset::high, CameraSessionPreset::medium,
                        CameraSessionPreset::vga640x480, CameraSessionPreset::low})
        if (session.canSetSessionPreset(preset)) return preset;
    return std::nullopt;
}

// On return exactly one of format and sessionPreset is set. With a format the session is left
// alone and the caller has the format to apply; otherwise the preset is already on the session.
CameraCaptureSelection configureCameraSelection(CameraCaptureSession& session,
                                                const std::optional<std::string>& cameraID,
                                                RecordingWebcamResolution resolution, int frameRate,
                                                const CameraDiscovery& discovery) {
    const int rate = effectiveFrameRate(frameRate);
    auto camera = chosenCamera(cameraID, discovery);
    if (!camera) throw VuzCaptureError::noCamera();
    CameraCaptureSelection selection{camera, rate, resolution, std::nullopt, std::nullopt};
    if (auto format = bestCameraFormat(*camera, resolution, rate)) {
        selection.format = std::move(format);
        return selection;
    }
    // The requested size was not met, so the selection must not claim it. webcamPresetLabel then
    // shows the preset's name instead of, say, 4K.
    selection.resolution = RecordingWebcamResolution::automatic;
    selection.sessionPreset = fallbackSessionPreset(session);
    if (!selection.sessionPreset)
        throw VuzCaptureError::configurationFailed("No supported camera preset is available for " +
                                                   camera->localizedName() + ".");
    session.setSessionPreset(*selection.sessionPreset);
    return selection;
}

// Returns false, with the camera unchanged, if the format cannot run at this rate or the lock is
// refused. The format is set before the rate because the rate was checked against that format's
// ranges.
bool applyCameraFormat(CameraDevice& camera, const CameraFormat& format, int frameRate) {
    if (!formatSupportsFrameRate(format, frameRate)) return false;
    try {
        camera.lockForConfiguration();
    } catch (const CameraError& error) {
        cameraLog().error("Failed to configure webcam format: {}", error.what());
        return false;
    }
    camera.setActiveFormat(format);
    camera.setActiveFrameRate(frameRate);
    camera.unlockForConfiguration();
    return true;
}

void capCameraFrameRate(CameraDevice& camera, int frameRate) {
    // A camera not yet set to a format takes the cap as it is; the session holds it to it.
    const auto active = camera.activeFormat();
    // A rate outside the active format's ranges is skipped without a log entry, and the camera
    // keeps its current rate.
    if (active && !formatSupportsFrameRate(*active, frameRate)) return;
    try {
        camera.lockForConfiguration();
    } catch (const CameraError& error) {
        cameraLog().error("Failed to cap webcam frame rate: {}", error.what());
        return;
    }
    camera.setActiveFrameRate(frameRate);
    camera.unlockForConfiguration();
}

// A named resolution ignores the preset: 720p at 30 gives "720p • 30 fps". Automatic uses the
// preset's name, or "Auto • 30 fps max" without one, where the rate is an upper limit.
std::string webcamPresetLabel(RecordingWebcamResolution resolution,
                              std::optional<CameraSessionPreset> preset, int frameRate) {
    const std::string rate = std::to_string(frameRate);
    switch (resolution) {
        case RecordingWebcamResolution::p720:
            return "720p • " + rate + " fps";
        case RecordingWebcamResolution::p1080:
            return "1080p • " + rate + " fps";
        case RecordingWebcamResolution::p4k:
            return "4K • " + rate + " fps";
        case RecordingWebcamResolution::automatic:
            break;
    }
    const std::string name = preset ? std::string(cameraSessionPresetName(*preset)) : "Auto";
    return name + " • " + rate + " fps max";
}

}  // namespace vexelo
