/*
 * Turns the zoom lane's data into JSON and back, hashes it, checks it for non-finite numbers, and
 * brings decoded ramp durations into range. Each type lists its keys in one table, codingFields,
 * and hands itself to the shared field helpers for the rest, so the members under a table hold no
 * logic of their own. The tables are templates defined here, so other source files cannot
 * instantiate them and go through plain members such as fromJSON and toJSON. The two didDecode
 * functions work in place on an object whose fields are already filled.
 */
#include "Vexelo/Model/TimelineZoom.h"

#include <algorithm>
#include <cmath>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FiniteNumbers.h"

namespace vexelo {

template <class Visit>
void TimelineZoomSettings::codingFields(Visit&& visit) {
    // The fallback is the constant that also initialises the member, so settings made in code and
    // settings with no stored duration agree.
    visit(defaulted("transitionDuration", &TimelineZoomSettings::transitionDuration,
                    defaultTransitionDuration));
}

TimelineZoomSettings TimelineZoomSettings::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineZoomSettings>(r);
}
JSON TimelineZoomSettings::toJSON() const {
    return encodeFields(*this);
}
void TimelineZoomSettings::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineZoomSettings::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
// Worth asking before saving or comparing: JSON has no literal for NaN or infinity, and a NaN
// makes the defaulted operator== false even against an exact copy.
bool TimelineZoomSettings::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineZoomSettings::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

template <class Visit>
void TimelineZoomGenerationProvenance::codingFields(Visit&& visit) {
    using P = TimelineZoomGenerationProvenance;
    // A version, intent or target key that is absent stays an empty optional, which keeps it
    // distinct from a stored 0 or an empty string.
    visit(required("kind", &P::kind), optional("version", &P::version),
          optional("intent", &P::intent), optional("targetKey", &P::targetKey),
          required("isUserEdited", &P::isUserEdited));
}

TimelineZoomGenerationProvenance TimelineZoomGenerationProvenance::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineZoomGenerationProvenance>(r);
}
JSON TimelineZoomGenerationProvenance::toJSON() const {
    return encodeFields(*this);
}
void TimelineZoomGenerationProvenance::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineZoomGenerationProvenance::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
// The record consists of an enum, an int, strings and a bool, so it has no floating-point value
// that could be non-finite.
bool TimelineZoomGenerationProvenance::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineZoomGenerationProvenance::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

template <class Visit>
void TimelineZoomCameraPathTarget::codingFields(Visit&& visit) {
    using P = TimelineZoomCameraPathTarget;
    // Ease and curve are optional instead of defaulted because cameraPathRegion gives their
    // absence a meaning: up to 0.9 s of easing, limited by the gap to the previous target, and the
    // smooth curve.
    visit(required("id", &P::id), required("t", &P::t), required("region", &P::region),
          optional("easeDuration", &P::easeDuration), optional("curve", &P::curve));
}

TimelineZoomCameraPathTarget TimelineZoomCameraPathTarget::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineZoomCameraPathTarget>(r);
}
JSON TimelineZoomCameraPathTarget::toJSON() const {
    return encodeFields(*this);
}
void TimelineZoomCameraPathTarget::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineZoomCameraPathTarget::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineZoomCameraPathTarget::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineZoomCameraPathTarget::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

template <class Visit>
void TimelineZoomSegment::codingFields(Visit&& visit) {
    using S = TimelineZoomSegment;
    // The fallbacks repeat the member initialisers in the header and have to change together with
    // them. The optional keys carry meaning when absent: without both manual centres there is no
    // manual framing, and without an override the project's transition duration applies.
    visit(required("id", &S::id), required("start", &S::start), required("end", &S::end),
          required("source", &S::source), required("confidence", &S::confidence),
          required("region", &S::region), required("interpolation", &S::interpolation),
          optional("manualCenterX", &S::manualCenterX),
          optional("manualCenterY", &S::manualCenterY),
          defaulted("rampStyle", &S::rampStyle, TimelineZoomRampStyle::holdInOut),
          defaulted("curve", &S::curve, TimelineZoomCurve::smooth),
          optional("transitionDurationOverride", &S::transitionDurationOverride),
          defaulted("textClarityEnabled", &S::textClarityEnabled, false),
          optional("generationProvenance", &S::generationProvenance),
          defaulted("cameraPath", &S::cameraPath, std::vector<TimelineZoomCameraPathTarget>{}));
}

TimelineZoomSegment TimelineZoomSegment::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineZoomSegment>(r);
}
JSON TimelineZoomSegment::toJSON() const {
    return encodeFields(*this);
}
void TimelineZoomSegment::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineZoomSegment::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineZoomSegment::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineZoomSegment::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

template <class Visit>
void TimelineZoomKeyframe::codingFields(Visit&& visit) {
    using K = TimelineZoomKeyframe;
    // Unlike the segment table, this one has no optional or defaulted key, so a key added here as
    // required would also be demanded of documents saved before it existed.
    visit(required("id", &K::id), required("t", &K::t), required("source", &K::source),
          required("confidence", &K::confidence), required("region", &K::region),
          required("interpolation", &K::interpolation));
}

TimelineZoomKeyframe TimelineZoomKeyframe::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineZoomKeyframe>(r);
}
JSON TimelineZoomKeyframe::toJSON() const {
    return encodeFields(*this);
}
void TimelineZoomKeyframe::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineZoomKeyframe::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineZoomKeyframe::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineZoomKeyframe::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

void TimelineZoomSettings::didDecode(TimelineZoomSettings& settings) {
    // A NaN passes every comparison of a clamp; it counts as no value.
    if (std::isnan(settings.transitionDuration))
        settings.transitionDuration = defaultTransitionDuration;
    // Infinity needs no test of its own, since it compares normally: it ends at 1.5, as 2 does,
    // while 0.01 becomes 0.05.
    settings.transitionDuration = std::clamp(settings.transitionDuration, minimumTransitionDuration,
                                             maximumTransitionDuration);
}

// Applies a lower bound only: 0.01 rises to 0.05, but 5 stays 5, because zoomRampDuration later
// limits the ramp to half the segment's length. An empty override is left empty, so the project's
// duration stays in effect.
void TimelineZoomSegment::didDecode(TimelineZoomSegment& s) {
    if (s.transitionDurationOverride) {
        // A NaN override would pass the lower bound; the segment then uses the project's timing.
        if (std::isnan(*s.transitionDurationOverride))
            s.transitionDurationOverride.reset();
        else
            s.transitionDurationOverride = std::max(
                *s.transitionDurationOverride, TimelineZoomSettings::minimumTransitionDuration);
    }
}

}  // namespace vexelo
