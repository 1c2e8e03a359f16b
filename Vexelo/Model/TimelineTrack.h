#pragma once

// The timeline's tracks: the screen recording, the webcam, audio and voice-over tracks and the
// lanes of recorded or edited items. Clips name their track by its `id`.

#include <optional>
#include <string>

#include "Vexelo/Foundation/CodingDeclarations.h"

namespace vexelo {

// Raw values are snake case. `unknown` is an ordinary case: an unlisted string still fails to
// decode; the readers of a recording's own track list map unknown kinds to it beforehand.
enum class TimelineTrackKind {
    screencast,
    zoom,
    punch3D,
    overlays,
    cursor,
    keystrokes,
    context,
    ide,
    browser,
    agent,
    webcam,
    webcamPresentation,
    webcamStyle,
    webcamLayout,
    audio,
    subtitles,
    redactions,
    unknown,
};

template <>
struct EnumTraits<TimelineTrackKind> {
    static constexpr std::string_view name = "TimelineTrackKind";
    static constexpr EnumCase<TimelineTrackKind> cases[] = {
        {TimelineTrackKind::screencast, "screencast"},
        {TimelineTrackKind::zoom, "zoom"},
        {TimelineTrackKind::punch3D, "punch_3d"},
        {TimelineTrackKind::overlays, "overlays"},
        {TimelineTrackKind::cursor, "cursor"},
        {TimelineTrackKind::keystrokes, "keystrokes"},
        {TimelineTrackKind::context, "context"},
        {TimelineTrackKind::ide, "ide"},
        {TimelineTrackKind::browser, "browser"},
        {TimelineTrackKind::agent, "agent"},
        {TimelineTrackKind::webcam, "webcam"},
        {TimelineTrackKind::webcamPresentation, "webcam_presentation"},
        {TimelineTrackKind::webcamStyle, "webcam_style"},
        {TimelineTrackKind::webcamLayout, "webcam_layout"},
        {TimelineTrackKind::audio, "audio"},
        {TimelineTrackKind::subtitles, "subtitles"},
        {TimelineTrackKind::redactions, "redactions"},
        {TimelineTrackKind::unknown, "unknown"},
    };
};

// One track; identified by `id` ("microphone", "system_audio", "vuz_audio" …).
struct TimelineTrack {
    std::string id;
    TimelineTrackKind kind = TimelineTrackKind::unknown;
    // A device or role name ("Microphone", "Computer audio", "Camera"; "vuz" for voice-over).
    std::optional<std::string> source;
    bool hasContent = false;
    bool editable = false;
    bool isVisible = false;
    // Relative to the package, kept exactly as read; resolve with resolvePackagePath.
    std::optional<std::string> mediaRelativePath;

    bool operator==(const TimelineTrack&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineTrack fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

// One kept voice-over take, handed to the edit operation that places it; never stored as JSON.
struct TimelineVuzTake {
    std::string mediaRelativePath;
    // Timeline time at which the take was recorded.
    double start = 0;
    double duration = 0;
    // The take's movie also holds camera video, so placing it adds a webcam clip too.
    bool includesWebcam = false;
    // Offset into the take's movie at which the placed clips begin.
    double sourceStart = 0;
    // Added to `start` when the take is placed.
    double latencyOffset = 0;

    bool operator==(const TimelineVuzTake&) const = default;

    void hashInto(Hasher& h) const;
};

}  // namespace vexelo
