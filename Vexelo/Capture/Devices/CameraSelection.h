#pragma once

// Stateless camera operations shared by the webcam capture, the camera and resolution pickers
// and the voice-over recorder: list and find cameras, tell which resolutions a camera offers,
// choose a format or a session preset, apply it, and label it. Discovery is the system's V4L2
// one unless another is given.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Capture/Telemetry/RecordingConfig.h"
#include "Vexelo/Platform/Camera/CameraCaptureSession.h"
#include "Vexelo/Platform/Camera/CameraDevice.h"

namespace vexelo {

struct CameraCaptureSelection {
    std::shared_ptr<CameraDevice> device;
    int frameRate = 30;
    RecordingWebcamResolution resolution = RecordingWebcamResolution::automatic;
    std::optional<CameraSessionPreset> sessionPreset;
    std::optional<CameraFormat> format;
};

std::vector<std::shared_ptr<CameraDevice>> availableCameraDevices(
    const CameraDiscovery& discovery = systemCameraDiscovery());
std::shared_ptr<CameraDevice> cameraDeviceWithUniqueID(
    const std::optional<std::string>& uniqueID,
    const CameraDiscovery& discovery = systemCameraDiscovery());
std::shared_ptr<CameraDevice> defaultCameraDevice(
    const CameraDiscovery& discovery = systemCameraDiscovery());

bool formatSupportsFrameRate(const CameraFormat& format, int framesPerSecond);
double maximumFrameRate(const CameraFormat& format);

std::vector<RecordingWebcamResolution> supportedWebcamResolutions(
    const std::optional<std::string>& cameraID, int frameRate,
    const CameraDiscovery& discovery = systemCameraDiscovery());
std::optional<CameraFormat> bestCameraFormat(const CameraDevice& camera,
                                             RecordingWebcamResolution resolution, int frameRate);
std::optional<CameraSessionPreset> fallbackSessionPreset(const CameraCaptureSession& session);

// Throws VuzCaptureError (noCamera, configurationFailed).
CameraCaptureSelection configureCameraSelection(
    CameraCaptureSession& session, const std::optional<std::string>& cameraID,
    RecordingWebcamResolution resolution, int frameRate,
    const CameraDiscovery& discovery = systemCameraDiscovery());

bool applyCameraFormat(CameraDevice& camera, const CameraFormat& format, int frameRate);
void capCameraFrameRate(CameraDevice& camera, int frameRate);

std::string webcamPresetLabel(RecordingWebcamResolution resolution,
                              std::optional<CameraSessionPreset> preset, int frameRate);

}  // namespace vexelo
