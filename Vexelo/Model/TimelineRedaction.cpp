/*
 * Holds the saved form of redactions, their samples and settings, plus the small rules that work
 * on them. The codingFields table of a type pairs its JSON keys with its members, and its reading,
 * writing, hashing and number-checking methods all hand the object to shared helpers. The tables
 * are templates declared in the header but defined here, so code that uses them has to stay in
 * this file. Below the coding come the time span of samples, the test for stale tracking, the
 * choice of a free lane row and the default settings.
 */
#include "Vexelo/Model/TimelineRedaction.h"

#include <algorithm>
#include <set>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FiniteNumbers.h"

namespace vexelo {

template <class Visit>
void TimelineRedactionSample::codingFields(Visit&& visit) {
    using S = TimelineRedactionSample;
    // The key strings are the file format: renaming one breaks reading of saved projects. The last
    // three keys may be absent, in which case a sample counts as a fully confident anchor without
    // a source time.
    visit(required("t", &S::t), required("region", &S::region),
          defaulted("confidence", &S::confidence, 1.0),
          defaulted("source", &S::source, TimelineRedactionSampleSource::anchor),
          optional("sourceTime", &S::sourceTime));
}

TimelineRedactionSample TimelineRedactionSample::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineRedactionSample>(r);
}
JSON TimelineRedactionSample::toJSON() const {
    return encodeFields(*this);
}
void TimelineRedactionSample::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineRedactionSample::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineRedactionSample::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineRedactionSample::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

template <class Visit>
void TimelineSampleTimeRange::codingFields(Visit&& visit) {
    using R = TimelineSampleTimeRange;
    // Both bounds are stored as read; nothing in this table puts them in order.
    visit(required("lowerBound", &R::lowerBound), required("upperBound", &R::upperBound));
}

TimelineSampleTimeRange TimelineSampleTimeRange::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineSampleTimeRange>(r);
}
JSON TimelineSampleTimeRange::toJSON() const {
    return encodeFields(*this);
}
void TimelineSampleTimeRange::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineSampleTimeRange::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineSampleTimeRange::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineSampleTimeRange::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

// A file with start 3 and neither representativeTime nor samples reads as representativeTime 3
// with one anchor sample at 3 over the detection's region. canonicalValue is read but not written,
// so a detection that had one no longer compares equal after saving and reloading.
template <class Visit>
void TimelineRedactionDetection::codingFields(Visit&& visit) {
    using D = TimelineRedactionDetection;
    // Table order matters: the defaults of representativeTime and samples read earlier keys.
    visit(required("id", &D::id), required("kind", &D::kind), required("start", &D::start),
          required("end", &D::end),
          defaulted("representativeTime", &D::representativeTime,
                    [](const D& partial) { return partial.start; }),
          required("region", &D::region), required("summary", &D::summary),
          required("preview", &D::preview),
          optional("canonicalValue", &D::canonicalValue).readOnly(),
          defaulted("samples", &D::samples,
                    [](const D& partial) {
                        // Built from the partly decoded detection, so representativeTime and
                        // region must already be in place. sourceTime stays empty.
                        return CowArray<TimelineRedactionSample>{
                            TimelineRedactionSample{partial.representativeTime, partial.region, 1.0,
                                                    TimelineRedactionSampleSource::anchor}};
                    }),
          required("confidence", &D::confidence),
          defaulted("origin", &D::origin, TimelineRedactionOrigin::ocr),
          optional("userLabel", &D::userLabel), optional("anchorTime", &D::anchorTime),
          defaulted("row", &D::row, 0), optional("sourceMedia", &D::sourceMedia),
          optional("sourceRanges", &D::sourceRanges));
}

TimelineRedactionDetection TimelineRedactionDetection::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineRedactionDetection>(r);
}
JSON TimelineRedactionDetection::toJSON() const {
    return encodeFields(*this);
}
void TimelineRedactionDetection::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineRedactionDetection::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineRedactionDetection::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineRedactionDetection::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

template <class Visit>
void TimelineRedactionSettings::codingFields(Visit&& visit) {
    using S = TimelineRedactionSettings;
    // The dismissed list and bleed may be missing and then start out empty and 0; didDecode limits
    // bleed to its range.
    visit(required("isEnabled", &S::isEnabled), required("style", &S::style),
          required("intensity", &S::intensity),
          defaulted("dismissedDetectionIDs", &S::dismissedDetectionIDs, std::vector<Uuid>{}),
          defaulted("bleed", &S::bleed, 0.0));
}

TimelineRedactionSettings TimelineRedactionSettings::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineRedactionSettings>(r);
}
JSON TimelineRedactionSettings::toJSON() const {
    return encodeFields(*this);
}
void TimelineRedactionSettings::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineRedactionSettings::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineRedactionSettings::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineRedactionSettings::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

std::optional<TimelineSampleTimeRange> redactionSampleTimeRange(
    const CowArray<TimelineRedactionSample>& samples) {
    // Returning here also protects the read of samples[0] below.
    if (samples.empty()) return std::nullopt;
    double lower = samples[0].t;
    double upper = samples[0].t;
    for (const auto& s : samples) {
        // The samples need not be in time order. A NaN after the first sample loses both
        // comparisons and is ignored, so 2, NaN, 5 gives 2…5; a NaN in first place stays in both
        // bounds and yields nothing.
        lower = std::min(lower, s.t);
        upper = std::max(upper, s.t);
    }
    // Only a NaN time can leave the bounds unordered.
    if (!(lower <= upper)) return std::nullopt;
    return TimelineSampleTimeRange{lower, upper};
}

bool TimelineRedactionDetection::needsTrackingRefresh() const {
    constexpr double tolerance = 0.05;
    // Scan results are never reported as stale; only drawn redactions are.
    if (origin != TimelineRedactionOrigin::manual) return false;
    auto range = sampleTimeRange();
    // No samples, or no usable times, means the whole range still needs tracking.
    if (!range) return true;
    // With samples over 1…4, a start of 0.96 is close enough, while 0.9 asks for a refresh. The
    // end is tested the same way: 4.04 passes, 4.1 does not.
    if (range->lowerBound - tolerance > start) return true;
    return end > range->upperBound + tolerance;
}

// If overlapping drawn redactions hold rows 0 and 2, the result is 1. A drawn detection that is
// itself in the list blocks its own row.
int firstFreeRedactionRow(std::span<const TimelineRedactionDetection> detections, double start,
                          double end) {
    std::set<int> taken;
    for (const auto& d : detections) {
        if (d.origin != TimelineRedactionOrigin::manual) continue;
        // Strict on both sides: a redaction over 2…4 leaves its row free for a new one over 4…6.
        if (start < d.end && d.start < end) taken.insert(d.row);
    }
    int row = 0;
    while (taken.count(row)) ++row;
    return row;
}

// Built once, on the first call, and valid until the program ends. The values repeat the member
// initialisers in the header, so a change to one has to be made in both to keep them equal.
const TimelineRedactionSettings& TimelineRedactionSettings::defaultValue() {
    static const TimelineRedactionSettings value{
        .isEnabled = false,
        .style = TimelineRedactionStyle::pixelate,
        .intensity = 0.72,
        .dismissedDetectionIDs = {},
        .bleed = 0,
    };
    return value;
}

// A stored bleed of 3 becomes 1 and one of -0.2 becomes 0.
void TimelineRedactionSettings::didDecode(TimelineRedactionSettings& s) {
    s.bleed = std::clamp(s.bleed, 0.0, 1.0);
}

}  // namespace vexelo
