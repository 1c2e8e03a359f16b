#pragma once

// Privacy redactions: regions of the recorded screen blurred or pixelated in the preview and in
// every export, found by the secret scan or drawn by the user and tracked through the clip.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Vexelo/Foundation/CodingDeclarations.h"
#include "Vexelo/Foundation/CowArray.h"
#include "Vexelo/Foundation/Enum.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"

namespace vexelo {

enum class TimelineRedactionKind {
    email,
    phoneNumber,
    apiKey,
    token,
    credential,
    businessIdentifier,
    personalIdentifier,
    custom,
};

template <>
struct EnumTraits<TimelineRedactionKind> {
    static constexpr std::string_view name = "TimelineRedactionKind";
    static constexpr EnumCase<TimelineRedactionKind> cases[] = {
        {TimelineRedactionKind::email, "email"},
        {TimelineRedactionKind::phoneNumber, "phoneNumber"},
        {TimelineRedactionKind::apiKey, "apiKey"},
        {TimelineRedactionKind::token, "token"},
        {TimelineRedactionKind::credential, "credential"},
        {TimelineRedactionKind::businessIdentifier, "businessIdentifier"},
        {TimelineRedactionKind::personalIdentifier, "personalIdentifier"},
        {TimelineRedactionKind::custom, "custom"},
    };
};

enum class TimelineRedactionOrigin { ocr, manual };

template <>
struct EnumTraits<TimelineRedactionOrigin> {
    static constexpr std::string_view name = "TimelineRedactionOrigin";
    static constexpr EnumCase<TimelineRedactionOrigin> cases[] = {
        {TimelineRedactionOrigin::ocr, "ocr"},
        {TimelineRedactionOrigin::manual, "manual"},
    };
};

enum class TimelineRedactionSampleSource { anchor, tracked };

template <>
struct EnumTraits<TimelineRedactionSampleSource> {
    static constexpr std::string_view name = "TimelineRedactionSampleSource";
    static constexpr EnumCase<TimelineRedactionSampleSource> cases[] = {
        {TimelineRedactionSampleSource::anchor, "anchor"},
        {TimelineRedactionSampleSource::tracked, "tracked"},
    };
};

enum class TimelineRedactionStyle { blur, pixelate };

template <>
struct EnumTraits<TimelineRedactionStyle> {
    static constexpr std::string_view name = "TimelineRedactionStyle";
    static constexpr EnumCase<TimelineRedactionStyle> cases[] = {
        {TimelineRedactionStyle::blur, "blur"},
        {TimelineRedactionStyle::pixelate, "pixelate"},
    };
};

// A closed range of times, lowerBound <= upperBound.
struct TimelineSampleTimeRange {
    double lowerBound = 0;
    double upperBound = 0;

    bool operator==(const TimelineSampleTimeRange&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineSampleTimeRange fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

// The region a redaction or a text replacement covers at one time.
struct TimelineRedactionSample {
    double t = 0;
    TimelineNormalizedRect region;
    double confidence = 1.0;
    TimelineRedactionSampleSource source = TimelineRedactionSampleSource::anchor;
    // The second of the redaction's movie the sample was taken on; none on a frame of another
    // movie, or in files from before redactions were bound to their movie.
    std::optional<double> sourceTime;

    bool operator==(const TimelineRedactionSample&) const = default;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineRedactionSample fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

// The earliest and the latest `t` of the samples; nothing without samples, or when a NaN time
// leaves the bounds unordered.
std::optional<TimelineSampleTimeRange> redactionSampleTimeRange(
    const CowArray<TimelineRedactionSample>& samples);

// One redaction over start…end of the project timeline, where the privacy lane shows it. Bound to
// a movie (see TimelineRecordedFrame.h), it hides that movie's frames of its source ranges
// wherever they are shown; unbound, whatever the timeline shows over start…end.
struct TimelineRedactionDetection {
    Uuid id;
    TimelineRedactionKind kind = TimelineRedactionKind::custom;
    double start = 0;
    double end = 0;
    double representativeTime = 0;
    TimelineNormalizedRect region;
    std::string summary;
    std::string preview;
    // The found text itself. Kept in memory for the analysis that produced it, but never
    // written: a saved project must not carry the secret it hides. Older files that hold it
    // still read.
    std::optional<std::string> canonicalValue;
    CowArray<TimelineRedactionSample> samples;
    double confidence = 0;
    TimelineRedactionOrigin origin = TimelineRedactionOrigin::ocr;
    std::optional<std::string> userLabel;
    std::optional<double> anchorTime;
    int row = 0;
    // The movie's path inside the package and the stretches of its seconds the redaction hides,
    // in order and apart from each other.
    std::optional<std::string> sourceMedia;
    std::optional<std::vector<TimelineSampleTimeRange>> sourceRanges;

    bool operator==(const TimelineRedactionDetection&) const = default;

    std::optional<TimelineSampleTimeRange> sampleTimeRange() const {
        return redactionSampleTimeRange(samples);
    }

    // A drawn redaction whose tracked samples stop short of its range (beyond 0.05 s).
    bool needsTrackingRefresh() const;

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineRedactionDetection fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();
};

// The lowest privacy-lane row that no drawn redaction overlapping start…end takes; scan results
// never block a row and ranges that only touch do not overlap.
int firstFreeRedactionRow(std::span<const TimelineRedactionDetection> detections, double start,
                          double end);

// The project-wide switches of redaction.
struct TimelineRedactionSettings {
    bool isEnabled = false;
    TimelineRedactionStyle style = TimelineRedactionStyle::pixelate;
    double intensity = 0.72;
    std::vector<Uuid> dismissedDetectionIDs;
    double bleed = 0;

    bool operator==(const TimelineRedactionSettings&) const = default;

    static const TimelineRedactionSettings& defaultValue();

    // The key table, defined with the coding in the .cpp.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineRedactionSettings fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
    bool hasNonFiniteNumber() const;
    bool replaceNonFiniteNumbers();

    // Only the padding is clamped on reading; the intensity is taken as written.
    static void didDecode(TimelineRedactionSettings& s);
};

}  // namespace vexelo
