#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DevicesTestSupport.h"
#include "Vexelo/Capture/Devices/CameraSelection.h"
#include "Vexelo/Capture/Devices/VuzCaptureError.h"

namespace vexelo {
namespace {

using R = RecordingWebcamResolution;
using test::cameraFormat;
using test::lavfiCamera;

TEST(WebcamResolution, ClassifiesFormatsByTheirLongAndShortSide) {
    struct Row {
        const char* name;
        int width, height;
        std::optional<R> expected;
    };
    const Row rows[] = {
        {"720p landscape", 1280, 720, R::p720},   {"720p portrait", 720, 1280, R::p720},
        {"1080p portrait", 1080, 1920, R::p1080}, {"UHD", 3840, 2160, R::p4k},
        {"DCI 4K", 4096, 2160, R::p4k},           {"1440p", 2560, 1440, std::nullopt},
        {"1280x800", 1280, 800, std::nullopt},    {"1920x1200", 1920, 1200, std::nullopt},
        {"negative", -1280, -720, std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(webcamResolutionFromDimensions(row.width, row.height), row.expected) << row.name;
    EXPECT_EQ(allCases<R>(), (std::vector<R>{R::automatic, R::p720, R::p1080, R::p4k}));
    EXPECT_EQ(enumFromRawValue<R>("auto"), R::automatic);
}

TEST(CameraSelection, BestFormatRanksByPixelDistanceThenRateThenCameraOrder) {
    auto fourK =
        lavfiCamera("a", "", {cameraFormat(4096, 2160, 1, 30), cameraFormat(3840, 2160, 1, 30)});
    EXPECT_EQ(bestCameraFormat(*fourK, R::p4k, 30)->width, 3840);

    auto hd =
        lavfiCamera("b", "", {cameraFormat(1920, 1080, 1, 30), cameraFormat(1920, 1080, 1, 60)});
    EXPECT_EQ(maximumFrameRate(*bestCameraFormat(*hd, R::p1080, 30)), 60);

    auto twins = lavfiCamera("c", "", {{1280, 720, {{1, 30}}}, {1280, 720, {{5, 30}}}});
    EXPECT_EQ(bestCameraFormat(*twins, R::p720, 30)->frameRateRanges[0].minFrameRate, 1);

    EXPECT_EQ(bestCameraFormat(*hd, R::automatic, 30), std::nullopt);
    EXPECT_EQ(bestCameraFormat(*hd, R::p720, 30), std::nullopt);
    // Both ends of a range count.
    EXPECT_TRUE(formatSupportsFrameRate(cameraFormat(640, 480, 15, 15), 15));
    EXPECT_FALSE(formatSupportsFrameRate(cameraFormat(640, 480, 15, 15), 16));
    EXPECT_EQ(maximumFrameRate(CameraFormat{640, 480, {}}), 0);
}

TEST(CameraSelection, DiscoveryListsEachCameraOnceAndFallsBackToTheDefault) {
    test::ListedCameraDiscovery discovery;
    auto external =
        lavfiCamera("ext", "", {cameraFormat(1280, 720, 1, 30), cameraFormat(3840, 2160, 1, 30)});
    auto builtIn = lavfiCamera("int", "", {cameraFormat(1920, 1080, 1, 30)},
                               CameraDeviceType::builtInWideAngle);
    discovery.listed = {{CameraDeviceType::external, external},
                        {CameraDeviceType::builtInWideAngle, builtIn},
                        {CameraDeviceType::external, builtIn}};
    discovery.systemDefault = external;

    const auto cameras = availableCameraDevices(discovery);
    ASSERT_EQ(cameras.size(), 2u);
    EXPECT_EQ(cameras[0], builtIn);  // built-in cameras are asked for first
    EXPECT_EQ(cameras[1], external);

    EXPECT_EQ(cameraDeviceWithUniqueID("ext", discovery), external);
    EXPECT_EQ(cameraDeviceWithUniqueID("", discovery), nullptr);
    EXPECT_EQ(cameraDeviceWithUniqueID(std::nullopt, discovery), nullptr);
    EXPECT_EQ(defaultCameraDevice(discovery), builtIn);

    // 720p and 4K, never 1080p; unknown and empty ids use the default (built-in) camera.
    EXPECT_EQ(supportedWebcamResolutions("ext", 30, discovery),
              (std::vector<R>{R::automatic, R::p720, R::p4k}));
    EXPECT_EQ(supportedWebcamResolutions("nope", 30, discovery),
              (std::vector<R>{R::automatic, R::p1080}));
    EXPECT_EQ(supportedWebcamResolutions("", 0, discovery),
              (std::vector<R>{R::automatic, R::p1080}));

    discovery.listed = {{CameraDeviceType::external, external}};
    EXPECT_EQ(defaultCameraDevice(discovery), external);  // the system's default

    test::ListedCameraDiscovery none;
    EXPECT_TRUE(availableCameraDevices(none).empty());
    EXPECT_EQ(supportedWebcamResolutions(std::nullopt, 30, none), (std::vector<R>{R::automatic}));
}

TEST(CameraSelection, ConfigureClampsTheRateAndFallsBackToAPreset) {
    test::ListedCameraDiscovery discovery;
    auto hd = lavfiCamera("hd", "",
                          {cameraFormat(1920, 1080, 1, 30), cameraFormat(1920, 1080, 1, 60),
                           cameraFormat(1280, 720, 15, 15)});
    discovery.listed = {{CameraDeviceType::external, hd}};
    discovery.systemDefault = hd;
    CameraCaptureSession session;

    auto chosen = configureCameraSelection(session, "hd", R::p1080, 60, discovery);
    EXPECT_EQ(chosen.frameRate, 30);
    EXPECT_EQ(chosen.resolution, R::p1080);
    ASSERT_TRUE(chosen.format);
    EXPECT_EQ(maximumFrameRate(*chosen.format), 60);
    EXPECT_EQ(chosen.sessionPreset, std::nullopt);
    EXPECT_EQ(webcamPresetLabel(chosen.resolution, chosen.sessionPreset, chosen.frameRate),
              "1080p • 30 fps");

    // The 720p format runs only at 15: the selection falls back to the high preset.
    auto fallback = configureCameraSelection(session, std::nullopt, R::p720, 30, discovery);
    EXPECT_EQ(fallback.resolution, R::automatic);
    EXPECT_EQ(fallback.format, std::nullopt);
    EXPECT_EQ(fallback.sessionPreset, CameraSessionPreset::high);
    EXPECT_EQ(session.sessionPreset(), CameraSessionPreset::high);
    EXPECT_EQ(webcamPresetLabel(fallback.resolution, fallback.sessionPreset, fallback.frameRate),
              "High • 30 fps max");

    EXPECT_EQ(configureCameraSelection(session, "hd", R::automatic, -5, discovery).frameRate, 1);
    EXPECT_EQ(configureCameraSelection(session, "hd", R::automatic, 120, discovery).frameRate, 30);

    test::ListedCameraDiscovery none;
    try {
        configureCameraSelection(session, "hd", R::p720, 30, none);
        FAIL() << "no camera must fail";
    } catch (const VuzCaptureError& error) {
        EXPECT_EQ(error.kind(), VuzCaptureError::Kind::noCamera);
        EXPECT_STREQ(error.what(), "No camera is available on this computer.");
    }
}

TEST(CameraSelection, LabelsNameTheResolutionOrThePreset) {
    EXPECT_EQ(webcamPresetLabel(R::p720, std::nullopt, 24), "720p • 24 fps");
    EXPECT_EQ(webcamPresetLabel(R::p4k, CameraSessionPreset::low, 30), "4K • 30 fps");
    EXPECT_EQ(webcamPresetLabel(R::automatic, std::nullopt, 30), "Auto • 30 fps max");
    EXPECT_EQ(webcamPresetLabel(R::automatic, CameraSessionPreset::vga640x480, 15),
              "640x480 • 15 fps max");
    EXPECT_EQ(VuzCaptureError::configurationFailed("x.").what(),
              std::string("Voice-over recording could not be configured: x."));
}

TEST(CameraSelection, FormatsApplyOnlyAtASupportedRateAndLockingFailuresAreReported) {
    auto camera = lavfiCamera("a", "", {cameraFormat(1280, 720, 15, 30)});
    EXPECT_FALSE(applyCameraFormat(*camera, camera->formats()[0], 60));
    EXPECT_EQ(camera->activeFormat(), std::nullopt);
    EXPECT_TRUE(applyCameraFormat(*camera, camera->formats()[0], 24));
    EXPECT_EQ(camera->activeFormat(), camera->formats()[0]);
    EXPECT_EQ(camera->activeFrameRate(), 24);
    capCameraFrameRate(*camera, 60);  // not supported by the active format: unchanged
    EXPECT_EQ(camera->activeFrameRate(), 24);
    capCameraFrameRate(*camera, 15);
    EXPECT_EQ(camera->activeFrameRate(), 15);

    // A device node that cannot be opened cannot be configured.
    auto missing = std::make_shared<CameraDevice>(
        "/nonexistent/video9", "Gone", CameraDeviceType::external,
        std::vector{cameraFormat(640, 480, 1, 30)}, "v4l2", "/nonexistent/video9");
    EXPECT_FALSE(applyCameraFormat(*missing, missing->formats()[0], 30));
    EXPECT_EQ(missing->activeFormat(), std::nullopt);
}

TEST(V4L2CameraDiscovery, AFolderWithoutCaptureNodesListsNoCamera) {
    namespace fs = std::filesystem;
    const fs::path folder =
        fs::temp_directory_path() / ("vexelo-video-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "video0") << "not a device";
    V4L2CameraDiscovery discovery(folder.string());
    EXPECT_TRUE(availableCameraDevices(discovery).empty());
    EXPECT_EQ(defaultCameraDevice(discovery), nullptr);
    EXPECT_TRUE(V4L2CameraDiscovery("/nonexistent").devices({CameraDeviceType::external}).empty());
    // The machine's own /dev: whatever it holds, every listed camera is a capture node.
    for (const auto& camera : availableCameraDevices())
        EXPECT_EQ(camera->uniqueID().rfind("/dev/video", 0), 0u);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace vexelo
