#pragma once

// The project's media library: the movie files of the package with their length, picture size,
// capture details and the input events recorded with them. Paths are kept exactly as read;
// whoever opens one resolves it with resolvePackagePath.

#include <cstdint>
#include <optional>
#include <string>

#include "Vexelo/Foundation/CodingDeclarations.h"
#include "Vexelo/Model/BrowserRecordedEventPayload.h"
#include "Vexelo/Model/IDERecordedEventPayload.h"
#include "Vexelo/Model/TimelineRecordedEvents.h"

namespace vexelo {

enum class TimelineMediaItemKind { primary, imported, segment };

template <>
struct EnumTraits<TimelineMediaItemKind> {
    static constexpr std::string_view name = "TimelineMediaItemKind";
    static constexpr EnumCase<TimelineMediaItemKind> cases[] = {
        {TimelineMediaItemKind::primary, "primary"},
        {TimelineMediaItemKind::imported, "imported"},
        {TimelineMediaItemKind::segment, "segment"},
    };
};

struct TimelineMediaCaptureMetadata {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::optional<double> frameRate;
    std::optional<std::string> sourceType;

    bool operator==(const TimelineMediaCaptureMetadata&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineMediaCaptureMetadata fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

// The input events recorded with one media file. The arrays are copy-on-write so that copying
// a project (undo snapshots, renderers) shares them.
struct TimelineMediaTelemetry {
    CowArray<TimelineCursorSample> cursorSamples;
    CowArray<TimelineClickEvent> clickEvents;
    CowArray<TimelineScrollEvent> scrollEvents;
    CowArray<TimelineKeystrokeEvent> keystrokeEvents;
    CowArray<TimelineContextEvent> contextEvents;
    CowArray<IDERecordedEventPayload> ideEvents;
    CowArray<BrowserRecordedEventPayload> browserEvents;

    bool operator==(const TimelineMediaTelemetry&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineMediaTelemetry fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

// One entry of the media library; identified by `id`.
struct TimelineMediaItem {
    Uuid id;
    // Relative to the package; imported movies are copied under "assets/media/".
    std::optional<std::string> relativePath;
    TimelineMediaItemKind kind = TimelineMediaItemKind::primary;
    std::string displayName;
    std::optional<std::string> originalFilename;
    double duration = 0;
    std::optional<std::int64_t> naturalWidth;
    std::optional<std::int64_t> naturalHeight;
    std::optional<TimelineMediaCaptureMetadata> captureMetadata;
    std::optional<TimelineMediaTelemetry> telemetry;
    Date importedAt;

    bool operator==(const TimelineMediaItem&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineMediaItem fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

}  // namespace vexelo
