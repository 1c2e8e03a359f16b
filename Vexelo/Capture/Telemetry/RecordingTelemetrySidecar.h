#pragma once

// The telemetry sidecar: everything a recording observed besides video and audio, written once
// when the recording stops (or a package is made for an imported video) and read whenever the
// package opens. Reading is strict: the document decodes whole or not at all.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Capture/Telemetry/RecordingConfig.h"
#include "Vexelo/Foundation/CodingDeclarations.h"
#include "Vexelo/Foundation/Date.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/AgentPointerPath.h"  // CursorSamplePayload, ClickEventPayload
#include "Vexelo/Model/AgentSession.h"      // PointPayload
#include "Vexelo/Model/BrowserRecordedEventPayload.h"
#include "Vexelo/Model/IDERecordedEventPayload.h"
#include "Vexelo/Model/RecordingVocabulary.h"

namespace vexelo {

struct KeyEvent;
struct ScrollEvent;

class TelemetrySidecarError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Declares what every coded record of the sidecar has; defined with its field table.
#define VEXELO_TELEMETRY_CODED_RECORD(Type)    \
    template <class Visit>                     \
    static void codingFields(Visit&& visit);   \
    static Type fromJSON(const JSONReader& r); \
    JSON toJSON() const;                       \
    void writeJSON(JSONTextWriter& w) const;   \
    void hashInto(Hasher& h) const;            \
    bool hasNonFiniteNumber() const;           \
    bool replaceNonFiniteNumbers()

// Pixels of the recorded screen video.
struct SizePayload {
    std::int64_t width = 0;
    std::int64_t height = 0;

    bool operator==(const SizePayload&) const = default;
    VEXELO_TELEMETRY_CODED_RECORD(SizePayload);
};

struct KeyEventPayload {
    double t = 0;
    std::uint16_t keyCode = 0;
    std::string combo;
    // Shift, control, option or command; caps lock alone does not count.
    bool hasModifiers = false;

    // The press at `t` seconds of the recording, labelled as it was shown on screen.
    static KeyEventPayload from(const KeyEvent& event, double t);

    bool operator==(const KeyEventPayload&) const = default;
    VEXELO_TELEMETRY_CODED_RECORD(KeyEventPayload);
};

struct ScrollEventPayload {
    double t = 0;
    std::int64_t deltaXLines = 0;
    std::int64_t deltaYLines = 0;
    double deltaXPoints = 0;
    double deltaYPoints = 0;
    bool isContinuous = false;
    std::int64_t phaseRaw = 0;
    std::int64_t momentumPhaseRaw = 0;

    static ScrollEventPayload from(const ScrollEvent& event, double t);

    bool operator==(const ScrollEventPayload&) const = default;
    VEXELO_TELEMETRY_CODED_RECORD(ScrollEventPayload);
};

struct ContextEventPayload {
    double t = 0;
    std::optional<std::string> appBundleID;
    std::string appName;
    // "ide", "terminal", "browser" or "other"; read as any text.
    std::string appCategory;
    std::optional<std::string> windowTitle;

    bool operator==(const ContextEventPayload&) const = default;
    VEXELO_TELEMETRY_CODED_RECORD(ContextEventPayload);
};

struct ZoomSuggestionPayload {
    double t = 0;
    // "cursor", "axElement", "ideSelection", "manual" or "scriptHint"; read as any text.
    std::string source;
    float confidence = 0;
    // Fractions of the captured frame's pixel size.
    RectPayload region;

    bool operator==(const ZoomSuggestionPayload&) const = default;
    VEXELO_TELEMETRY_CODED_RECORD(ZoomSuggestionPayload);
};

// Where the picture changed in the moments after keys were pressed: where the typed text
// shows, which no pointer position says.
struct TypingFocusEventPayload {
    double t = 0;
    // Fractions of the captured frame's pixel size.
    RectPayload region;

    bool operator==(const TypingFocusEventPayload&) const = default;
    VEXELO_TELEMETRY_CODED_RECORD(TypingFocusEventPayload);
};

struct WebcamPresentationEventPayload {
    double t = 0;
    bool isVisible = false;
    bool isFullFrame = false;

    bool operator==(const WebcamPresentationEventPayload&) const = default;
    VEXELO_TELEMETRY_CODED_RECORD(WebcamPresentationEventPayload);
};

struct WebcamStylePayload {
    // Raw values of the configuration's webcam shape and position, kept as text.
    std::string shape;
    std::string position;
    std::optional<double> positionX;
    std::optional<double> positionY;
    double size = 0;
    float opacity = 0;
    double cornerRadius = 0;

    // The seven look fields of a recording's configuration.
    static WebcamStylePayload from(const RecordingConfig& config);

    bool operator==(const WebcamStylePayload&) const = default;
    VEXELO_TELEMETRY_CODED_RECORD(WebcamStylePayload);
};

struct WebcamStyleEventPayload {
    double t = 0;
    std::string shape;
    std::string position;
    std::optional<double> positionX;
    std::optional<double> positionY;
    double size = 0;
    float opacity = 0;
    double cornerRadius = 0;

    static WebcamStyleEventPayload from(const WebcamStylePayload& style, double t);

    bool operator==(const WebcamStyleEventPayload&) const = default;
    VEXELO_TELEMETRY_CODED_RECORD(WebcamStyleEventPayload);
};

struct CursorCaptureDebugSamplePayload {
    double t = 0;
    // Global coordinates.
    PointPayload rawMouse;
    // As stored in the pointer sample (clamped).
    PointPayload normalized;
    // Before clamping.
    std::optional<PointPayload> displayNormalized;
    std::optional<PointPayload> windowNormalized;
    RectPayload sourceFrame;

    bool operator==(const CursorCaptureDebugSamplePayload&) const = default;
    VEXELO_TELEMETRY_CODED_RECORD(CursorCaptureDebugSamplePayload);
};

struct CursorCaptureDebugPayload {
    std::optional<RectPayload> selectedSourceFrame;
    std::optional<RectPayload> baseSourceFrame;
    std::optional<RectPayload> initialFilterContentRect;
    std::optional<RectPayload> latestFrameContentRect;
    // At most the first 24 samples.
    std::vector<CursorCaptureDebugSamplePayload> firstSamples;

    bool operator==(const CursorCaptureDebugPayload&) const = default;
    VEXELO_TELEMETRY_CODED_RECORD(CursorCaptureDebugPayload);
};

struct TimelineTrackPayload {
    std::string id;
    std::string kind;
    std::optional<std::string> source;
    bool hasContent = false;
    bool editable = false;

    bool operator==(const TimelineTrackPayload&) const = default;
    VEXELO_TELEMETRY_CODED_RECORD(TimelineTrackPayload);
};

struct RecordingTelemetrySidecar {
    // What writers write; readers accept any version.
    static constexpr std::int64_t currentSchemaVersion = 9;

    std::int64_t schemaVersion = currentSchemaVersion;
    // ISO 8601 in UTC; kept as text, so a value that does not parse only loses the title's time.
    std::string createdAt;
    std::string appVersion;
    Uuid sessionID;
    std::string recordingFileName;
    // Relative to the folder that holds the sidecar.
    std::string recordingRelativePath;
    std::int64_t frameRate = 0;
    std::optional<double> recordingDuration;
    SizePayload captureSize;
    // "display", "window" or "import".
    std::optional<std::string> captureSourceType;
    std::optional<std::string> captureSourceTitle;
    std::optional<RectPayload> captureScreenFrame;
    std::optional<CursorCaptureMode> cursorCaptureMode;
    std::optional<bool> cursorEnabled;
    std::vector<CursorSamplePayload> cursorSamples;
    std::vector<ClickEventPayload> clickEvents;
    std::vector<KeyEventPayload> keyEvents;
    std::optional<std::vector<ScrollEventPayload>> scrollEvents;
    std::vector<ContextEventPayload> contextEvents;
    std::optional<std::vector<IDERecordedEventPayload>> ideEvents;
    std::optional<std::vector<BrowserRecordedEventPayload>> browserEvents;
    std::optional<bool> autoZoomEnabled;
    std::optional<bool> autoSpotlightEnabled;
    std::vector<ZoomSuggestionPayload> suggestedZoomEvents;
    // Absent when nothing was typed or the recording predates it.
    std::optional<std::vector<TypingFocusEventPayload>> typingFocusEvents;
    std::vector<WebcamPresentationEventPayload> webcamPresentationEvents;
    std::vector<WebcamStyleEventPayload> webcamStyleEvents;
    std::optional<WebcamStylePayload> webcamStyle;
    std::optional<CursorCaptureDebugPayload> cursorDebug;
    std::vector<TimelineTrackPayload> tracks;

    RecordingTelemetrySidecar();
    RecordingTelemetrySidecar(const RecordingTelemetrySidecar&);
    RecordingTelemetrySidecar(RecordingTelemetrySidecar&&) noexcept;
    RecordingTelemetrySidecar& operator=(const RecordingTelemetrySidecar&);
    RecordingTelemetrySidecar& operator=(RecordingTelemetrySidecar&&) noexcept;
    ~RecordingTelemetrySidecar();
    bool operator==(const RecordingTelemetrySidecar&) const;

    VEXELO_TELEMETRY_CODED_RECORD(RecordingTelemetrySidecar);

    // The creation instant as the capture engine writes it (with milliseconds) and as the
    // imported-media project builder does (without).
    static std::string createdAtText(Date date);
    static std::string createdAtTextWithoutFraction(Date date);
    // `createdAt` read with milliseconds, else without; nothing when neither form fits.
    std::optional<Date> createdAtDate() const;

    // The source's title trimmed, else the capitalised source type, else `fallback`; then
    // " · " and the creation time (hours and minutes, in the user's locale and time zone) when
    // `createdAt` parses.
    std::string displayTitle(std::string_view fallback) const;

    // The sidecar written with a take's first frame, before any pointer sample: it states a
    // length of 0 and holds no event. The stop's states the movie's length, or none.
    bool isFirstOfTake() const;

    // The sidecar of a package: "session.vexelo.json", or the legacy "session.kelvar.json" when
    // only that one is there. A folder of either name is no sidecar. Need not exist.
    static std::filesystem::path resolveURL(const std::filesystem::path& packageURL);

    // The screen movie the sidecar names: `recordingRelativePath` inside the sidecar's folder,
    // "." segments dropped. Fails when the path would leave the folder or names no file.
    std::filesystem::path recordingURL(const std::filesystem::path& sidecarURL) const;

    // Text that came from outside as bytes (window titles, device names) with every byte that
    // starts no UTF-8 sequence replaced by U+FFFD. Events read from JSON are valid already.
    bool replaceTextThatIsNotUTF8();

    // Pretty-printed with sorted keys. Fails with EncodingError, naming where, on a number
    // that is not finite or text that is not UTF-8; writers call replaceNonFiniteNumbers and
    // replaceTextThatIsNotUTF8 first.
    std::string encodedText() const;
    static RecordingTelemetrySidecar decode(std::string_view text);

    // Atomically: the old file stays as it was on any failure. A folder at `url` fails with
    // TelemetrySidecarError saying so; a value that cannot be encoded writes nothing.
    void write(const std::filesystem::path& url) const;
    // Fails with TelemetrySidecarError when nothing readable is there (a folder included), and
    // with DecodingError when the text is not a sidecar.
    static RecordingTelemetrySidecar read(const std::filesystem::path& url);
};

#undef VEXELO_TELEMETRY_CODED_RECORD

// A global point as a fraction of the source frame, each coordinate clamped to 0…1; a value
// that is not a finite number (an empty frame included) becomes 0.
PointPayload normalizedPosition(const PointPayload& globalPoint, const RectPayload& sourceFrame);

// What the capture engine knows at stop about the tracks beyond the sidecar's own lists.
struct RecordingTrackFacts {
    bool ideEventsRecorded = false;
    bool browserEventsRecorded = false;
    RecordingAudioInputMode audioMode = RecordingAudioInputMode::off;
    bool systemAudioReachedRecording = false;
    bool microphoneAudioReachedRecording = false;
    std::optional<std::string> microphoneDisplayName;
    bool cameraRecorded = false;
    bool cameraFramesReachedRecording = false;
    std::optional<std::string> cameraDisplayName;
};

// The tracks a recording offers, in their fixed order, from its lists and `facts`.
std::vector<TimelineTrackPayload> recordingTimelineTracks(const RecordingTelemetrySidecar& sidecar,
                                                          const RecordingTrackFacts& facts);
// The tracks of a package made for an imported video.
std::vector<TimelineTrackPayload> importedMediaTimelineTracks(bool hasSound);

}  // namespace vexelo
