/*
 * Converts the webcam's segments, keyframes and settings to and from JSON, and supplies defaults
 * and range limits for the settings. Each struct lists its keys in codingFields, and its coding,
 * hashing and finite-number methods hand the struct to shared field helpers. The background mode
 * has a hand-written coder instead, because it accepts an additional name and tolerates unknown
 * ones. For the green screen, colour correction and crop settings, normalized() returns a limited
 * copy and leaves the object itself alone. fromJSON does not call it, so limiting the values is a
 * separate step.
 */
#include "Vexelo/Model/TimelineWebcam.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FiniteNumbers.h"
#include "Vexelo/Foundation/NumericClamp.h"

namespace vexelo {

// The body of this template is visible only in this file, so other files reach the table through
// the ordinary methods below.
template <class Visit>
void TimelineWebcamPresentationSegment::codingFields(Visit&& visit) {
    using S = TimelineWebcamPresentationSegment;
    visit(required("id", &S::id), required("t", &S::t), required("isVisible", &S::isVisible),
          required("isFullFrame", &S::isFullFrame));
}

TimelineWebcamPresentationSegment TimelineWebcamPresentationSegment::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineWebcamPresentationSegment>(r);
}
JSON TimelineWebcamPresentationSegment::toJSON() const {
    return encodeFields(*this);
}
// Writes through the text writer without first building the JSON value that toJSON returns. Both
// start from the same table, so a key is renamed in one place.
void TimelineWebcamPresentationSegment::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineWebcamPresentationSegment::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineWebcamPresentationSegment::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineWebcamPresentationSegment::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

template <class Visit>
void TimelineWebcamStyleKeyframe::codingFields(Visit&& visit) {
    using K = TimelineWebcamStyleKeyframe;
    // Only the two coordinates are optional, and separately so: a keyframe may carry position
    // alone, or position with just one of them.
    visit(required("id", &K::id), required("t", &K::t), required("shape", &K::shape),
          required("position", &K::position), optional("positionX", &K::positionX),
          optional("positionY", &K::positionY), required("size", &K::size),
          required("opacity", &K::opacity), required("cornerRadius", &K::cornerRadius));
}

TimelineWebcamStyleKeyframe TimelineWebcamStyleKeyframe::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineWebcamStyleKeyframe>(r);
}
JSON TimelineWebcamStyleKeyframe::toJSON() const {
    return encodeFields(*this);
}
void TimelineWebcamStyleKeyframe::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineWebcamStyleKeyframe::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineWebcamStyleKeyframe::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineWebcamStyleKeyframe::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

// The two directions are the only entries with a fallback. The transition kinds and durations are
// required, so a segment must state them even where it leaves the direction out.
template <class Visit>
void TimelineWebcamLayoutSegment::codingFields(Visit&& visit) {
    using S = TimelineWebcamLayoutSegment;
    // An entrance without a direction comes from the right, an exit leaves to the left.
    visit(required("id", &S::id), required("start", &S::start), required("end", &S::end),
          required("positionX", &S::positionX), required("positionY", &S::positionY),
          required("size", &S::size), required("shape", &S::shape),
          required("opacity", &S::opacity), required("cornerRadius", &S::cornerRadius),
          required("isVisible", &S::isVisible), required("isFullFrame", &S::isFullFrame),
          required("transitionIn", &S::transitionIn),
          defaulted("transitionInDirection", &S::transitionInDirection,
                    TimelineWebcamLayoutSlideDirection::right),
          required("transitionInDuration", &S::transitionInDuration),
          required("transitionOut", &S::transitionOut),
          defaulted("transitionOutDirection", &S::transitionOutDirection,
                    TimelineWebcamLayoutSlideDirection::left),
          required("transitionOutDuration", &S::transitionOutDuration));
}

TimelineWebcamLayoutSegment TimelineWebcamLayoutSegment::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineWebcamLayoutSegment>(r);
}
JSON TimelineWebcamLayoutSegment::toJSON() const {
    return encodeFields(*this);
}
void TimelineWebcamLayoutSegment::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineWebcamLayoutSegment::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineWebcamLayoutSegment::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineWebcamLayoutSegment::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

template <class Visit>
void TimelineGreenScreenSettings::codingFields(Visit&& visit) {
    using S = TimelineGreenScreenSettings;
    visit(required("keyColor", &S::keyColor), required("strength", &S::strength),
          required("tolerance", &S::tolerance), required("edgeSoftness", &S::edgeSoftness),
          required("spillReduction", &S::spillReduction));
}

// Returns the decoded values without calling normalized(). A strength of 3, for example, is
// brought down to 1 by that later call.
TimelineGreenScreenSettings TimelineGreenScreenSettings::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineGreenScreenSettings>(r);
}
JSON TimelineGreenScreenSettings::toJSON() const {
    return encodeFields(*this);
}
void TimelineGreenScreenSettings::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineGreenScreenSettings::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineGreenScreenSettings::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineGreenScreenSettings::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

// A member added to this struct needs a place in this table, in defaultValue() and in
// normalized(), which builds its result by position.
template <class Visit>
void TimelineWebcamColorCorrectionSettings::codingFields(Visit&& visit) {
    using S = TimelineWebcamColorCorrectionSettings;
    visit(required("brightness", &S::brightness), required("contrast", &S::contrast),
          required("saturation", &S::saturation), required("temperature", &S::temperature));
}

TimelineWebcamColorCorrectionSettings TimelineWebcamColorCorrectionSettings::fromJSON(
    const JSONReader& r) {
    return decodeFields<TimelineWebcamColorCorrectionSettings>(r);
}
JSON TimelineWebcamColorCorrectionSettings::toJSON() const {
    return encodeFields(*this);
}
void TimelineWebcamColorCorrectionSettings::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineWebcamColorCorrectionSettings::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineWebcamColorCorrectionSettings::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineWebcamColorCorrectionSettings::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

template <class Visit>
void TimelineWebcamCropInsets::codingFields(Visit&& visit) {
    using S = TimelineWebcamCropInsets;
    visit(required("left", &S::left), required("top", &S::top), required("right", &S::right),
          required("bottom", &S::bottom));
}

TimelineWebcamCropInsets TimelineWebcamCropInsets::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineWebcamCropInsets>(r);
}
JSON TimelineWebcamCropInsets::toJSON() const {
    return encodeFields(*this);
}
void TimelineWebcamCropInsets::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineWebcamCropInsets::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineWebcamCropInsets::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineWebcamCropInsets::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

JSON JSONCoder<TimelineWebcamBackgroundMode>::encode(TimelineWebcamBackgroundMode v) {
    return std::string(rawValue(v));
}

// Null and non-string values are reported as errors, while a string with an unknown name is
// accepted and read as normal.
TimelineWebcamBackgroundMode JSONCoder<TimelineWebcamBackgroundMode>::decode(const JSONReader& r) {
    // Null is tested first because it is not a string either and would otherwise be reported as a
    // type mismatch.
    if (r.isNull()) r.failValueNotFound("String");
    const JSON& j = r.json();
    if (!j.is_string()) r.failTypeMismatch("String");
    // Binds to the string inside the JSON value without copying it, which requires the type check
    // above to have passed.
    const auto& s = j.get_ref<const std::string&>();
    // An additional accepted spelling for removed. It has to come before the general lookup, where
    // a name that is not found ends up as normal.
    if (s == "blendedHeadshot") return TimelineWebcamBackgroundMode::removed;
    return enumFromRawValue<TimelineWebcamBackgroundMode>(s).value_or(
        TimelineWebcamBackgroundMode::normal);
}

// The four plain numbers lie inside the ranges that normalized() applies, so it leaves them as
// they are. Tolerance and edge softness also serve there as replacements for NaN.
const TimelineGreenScreenSettings& TimelineGreenScreenSettings::defaultValue() {
    static const TimelineGreenScreenSettings value{
        .keyColor = {0, 0.69, 0.25, 1},
        .strength = 0.45,
        .tolerance = 0.28,
        .edgeSoftness = 0.1,
        .spillReduction = 0.25,
    };
    return value;
}

const TimelineWebcamColorCorrectionSettings& TimelineWebcamColorCorrectionSettings::defaultValue() {
    // Contrast and saturation rest at 1, brightness and temperature at 0. normalized() repeats
    // these four values as literal fallbacks, so a change here has to be made there as well.
    static const TimelineWebcamColorCorrectionSettings value{
        .brightness = 0, .contrast = 1, .saturation = 1, .temperature = 0};
    return value;
}

const TimelineWebcamCropInsets& TimelineWebcamCropInsets::defaultValue() {
    static const TimelineWebcamCropInsets value{.left = 0, .top = 0, .right = 0, .bottom = 0};
    return value;
}

// Limits every field on a copy. The fallbacks differ on purpose of use: strength and spill
// reduction fall back to 0, not to their defaults of 0.45 and 0.25, while tolerance and edge
// softness fall back to the defaults.
TimelineGreenScreenSettings TimelineGreenScreenSettings::normalized() const {
    const auto& d = defaultValue();
    TimelineGreenScreenSettings s = *this;
    s.keyColor = keyColor.clamped();
    s.strength = clampedOr(strength, 0, 1, 0);
    s.spillReduction = clampedOr(spillReduction, 0, 1, 0);
    // The lower bound is above zero, so a tolerance of 0 becomes 0.02; 1.5 becomes 0.8.
    s.tolerance = clampedNaNTo(tolerance, 0.02, 0.8, d.tolerance);
    s.edgeSoftness = clampedNaNTo(edgeSoftness, 0, 0.3, d.edgeSoftness);
    return s;
}

TimelineWebcamColorCorrectionSettings TimelineWebcamColorCorrectionSettings::normalized() const {
    // The values are given by position and must stay in the order brightness, contrast,
    // saturation, temperature. Each fallback is the middle of its range: contrast runs from 0.5 to
    // 1.5 around 1, so 2 becomes 1.5 and an unusable value becomes 1.
    return {clampedOr(brightness, -0.5, 0.5, 0), clampedOr(contrast, 0.5, 1.5, 1),
            clampedOr(saturation, 0, 2, 1), clampedOr(temperature, -1, 1, 0)};
}

TimelineWebcamCropInsets TimelineWebcamCropInsets::normalized() const {
    // Each side is limited on its own, without looking at the opposite one. The cap of 0.45 keeps
    // a pair at 0.9 or less: left and right of 0.6 both become 0.45, which leaves 0.1 of a unit
    // width between them. NaN becomes 0, the default inset.
    return {clampedNaNTo(left, 0, 0.45, 0), clampedNaNTo(top, 0, 0.45, 0),
            clampedNaNTo(right, 0, 0.45, 0), clampedNaNTo(bottom, 0, 0.45, 0)};
}

}  // namespace vexelo
