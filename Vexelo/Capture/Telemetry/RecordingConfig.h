#pragma once

// The settings of one recording. The recording window owns one value and hands a copy to the
// capture engine when a recording starts; it lives only in memory and is never compared whole.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "Vexelo/Foundation/Enum.h"
#include "Vexelo/Model/BrowserRecordedEventPayload.h"  // RectPayload
#include "Vexelo/Model/RecordingVocabulary.h"

namespace vexelo {

enum class RecordingAudioInputMode { off, system, microphone, both };

template <>
struct EnumTraits<RecordingAudioInputMode> {
    static constexpr std::string_view name = "AudioInputMode";
    static constexpr EnumCase<RecordingAudioInputMode> cases[] = {
        {RecordingAudioInputMode::off, "off"},
        {RecordingAudioInputMode::system, "system"},
        {RecordingAudioInputMode::microphone, "microphone"},
        {RecordingAudioInputMode::both, "both"},
    };
};

enum class RecordingWebcamResolution { automatic, p720, p1080, p4k };

template <>
struct EnumTraits<RecordingWebcamResolution> {
    static constexpr std::string_view name = "WebcamResolution";
    static constexpr EnumCase<RecordingWebcamResolution> cases[] = {
        {RecordingWebcamResolution::automatic, "auto"},
        {RecordingWebcamResolution::p720, "p720"},
        {RecordingWebcamResolution::p1080, "p1080"},
        {RecordingWebcamResolution::p4k, "p4k"},
    };
};

enum class RecordingChromaSubsampling { yuv420, yuv444 };

// The encoding quality; only `custom` carries a value (a constant-rate factor).
struct RecordingEncodingQuality {
    struct custom {
        float crf = 0;
    };
    struct codeOptimized {};
    struct balanced {};
    struct maxQuality {};
    struct smallFile {};

    std::variant<custom, codeOptimized, balanced, maxQuality, smallFile> value = codeOptimized{};
};

struct RecordingConfig {
    using AudioInputMode = RecordingAudioInputMode;
    using WebcamShape = RecordingWebcamShape;
    using WebcamPosition = RecordingWebcamPosition;
    using WebcamResolution = RecordingWebcamResolution;
    using ChromaSubsampling = RecordingChromaSubsampling;
    using EncodingQuality = RecordingEncodingQuality;

    std::int64_t frameRate = 30;
    bool captureRetina = true;
    bool showsCursor = true;
    bool autoZoomEnabled = true;
    bool autoSpotlightEnabled = true;
    // In the display's own point coordinates; absent captures the whole source.
    std::optional<RectPayload> captureRegion;
    AudioInputMode audioMode = AudioInputMode::system;
    std::optional<std::string> microphoneDeviceID;
    std::optional<std::string> microphoneDisplayName;
    bool capturesWebcam = false;
    std::optional<std::string> webcamDeviceID;
    std::optional<std::string> webcamDisplayName;
    bool webcamVisible = true;
    bool webcamFullFrame = false;
    WebcamShape webcamShape = WebcamShape::square;
    WebcamPosition webcamPosition = WebcamPosition::bottomRight;
    std::optional<double> webcamPositionX;
    std::optional<double> webcamPositionY;
    double webcamSize = 0.2;
    float webcamOpacity = 1.0f;
    double webcamCornerRadius = 10.0;
    WebcamResolution webcamResolution = WebcamResolution::automatic;
    ChromaSubsampling chromaSubsampling = ChromaSubsampling::yuv444;
    EncodingQuality quality;
};

// Classifies a camera format by its pixel size, portrait like landscape; never `automatic`.
std::optional<RecordingWebcamResolution> webcamResolutionFromDimensions(std::int32_t width,
                                                                        std::int32_t height);

// The settings pickers' labels ("Auto", "720p", "1080p", "4K"; "Square", "Circle", "Rounded").
std::string_view displayLabel(RecordingWebcamResolution resolution);
std::string_view displayLabel(RecordingWebcamShape shape);

// Bits per pixel-frame at 30 frames per second that the quality asks of the screen movie.
double bitRateFactor(const RecordingEncodingQuality& quality);

// width × height × factor × frameRate ÷ 30, truncated; a product beyond the integer range (or
// not a number) is brought to the range's nearest end instead of overflowing the conversion.
std::int64_t videoAverageBitRate(std::int64_t width, std::int64_t height,
                                 const RecordingConfig& config);

}  // namespace vexelo
