/*
 * Codes clips and transitions through one key table per type, shared by reading, writing, hashing
 * and the non-finite checks. Transition kinds have their own coder at the end, which also accepts
 * one retired name, and two switches that supply their titles and lane marks. The tables are
 * templates defined here, so the members that use them belong in this file too.
 */
#include "Vexelo/Model/TimelineTrackClip.h"

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FiniteNumbers.h"

namespace vexelo {

template <class Visit>
void TimelineTrackClip::codingFields(Visit&& visit) {
    using T = TimelineTrackClip;
    // start and end are listed ahead of the two source fields, whose defaults read them from the
    // clip itself: a clip stored as 4…9 without source keys gets 4 and 9. A missing speed or
    // isHold gives 1 or false, an ordinary playing clip.
    visit(required("id", &T::id), required("trackID", &T::trackID), required("start", &T::start),
          required("end", &T::end),
          // A clip stored without a source range plays the media at its timeline times.
          defaulted("sourceStart", &T::sourceStart, [](const T& c) { return c.start; }),
          defaulted("sourceEnd", &T::sourceEnd, [](const T& c) { return c.end; }),
          defaulted("speed", &T::speed, 1.0), defaulted("isHold", &T::isHold, false),
          optional("mediaRelativePath", &T::mediaRelativePath),
          optional("sourceIdentifier", &T::sourceIdentifier),
          optional("sourceLabel", &T::sourceLabel), optional("mediaDuration", &T::mediaDuration));
}

TimelineTrackClip TimelineTrackClip::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineTrackClip>(r);
}
JSON TimelineTrackClip::toJSON() const {
    return encodeFields(*this);
}
void TimelineTrackClip::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineTrackClip::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineTrackClip::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineTrackClip::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

template <class Visit>
void TimelineClipTransition::codingFields(Visit&& visit) {
    using T = TimelineClipTransition;
    // Only the sound keys may be missing: sound is then on, at volume 1, with no soundID. These
    // defaults repeat the member initialisers in the header, so both places must change together.
    visit(required("id", &T::id), required("trackID", &T::trackID),
          required("leadingClipID", &T::leadingClipID),
          required("trailingClipID", &T::trailingClipID), required("kind", &T::kind),
          required("duration", &T::duration), required("easing", &T::easing),
          required("direction", &T::direction), required("color", &T::color),
          required("intensity", &T::intensity), defaulted("soundEnabled", &T::soundEnabled, true),
          optional("soundID", &T::soundID), defaulted("soundVolume", &T::soundVolume, 1.0));
}

TimelineClipTransition TimelineClipTransition::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineClipTransition>(r);
}
JSON TimelineClipTransition::toJSON() const {
    return encodeFields(*this);
}
void TimelineClipTransition::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineClipTransition::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineClipTransition::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineClipTransition::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

template <class Visit>
void TimelineBoundaryTransition::codingFields(Visit&& visit) {
    using T = TimelineBoundaryTransition;
    // There is no id key because id() returns the edge. Unlike a clip transition, this one has no
    // sound keys, and every key is required.
    visit(required("edge", &T::edge), required("kind", &T::kind),
          required("duration", &T::duration), required("easing", &T::easing),
          required("direction", &T::direction), required("color", &T::color),
          required("intensity", &T::intensity));
}

TimelineBoundaryTransition TimelineBoundaryTransition::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineBoundaryTransition>(r);
}
JSON TimelineBoundaryTransition::toJSON() const {
    return encodeFields(*this);
}
void TimelineBoundaryTransition::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineBoundaryTransition::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineBoundaryTransition::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineBoundaryTransition::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

// The switch has no default case, so a compiler that checks enum switches can point out a kind
// added without a title.
std::string_view displayName(TimelineClipTransitionKind kind) {
    switch (kind) {
        case TimelineClipTransitionKind::dissolve:
            return "Cross Dissolve";
        case TimelineClipTransitionKind::dipColor:
            return "Dip to Color";
        case TimelineClipTransitionKind::slide:
            return "Slide";
        case TimelineClipTransitionKind::zoom:
            return "Zoom Punch";
        case TimelineClipTransitionKind::blur:
            return "Blur";
        case TimelineClipTransitionKind::flip:
            return "Flip";
        case TimelineClipTransitionKind::pixelate:
            return "Pixel Dissolve";
        case TimelineClipTransitionKind::wipe:
            return "Wipe";
        case TimelineClipTransitionKind::whipPan:
            return "Whip Pan";
        case TimelineClipTransitionKind::filmBurn:
            return "Film Burn";
        case TimelineClipTransitionKind::zoomWhoosh:
            return "Zoom Whoosh";
        case TimelineClipTransitionKind::warp:
            return "Chromatic Warp";
    }
    // Reached only by a value outside the named kinds, such as one made by a cast; the title is
    // then empty.
    return {};
}

// No two kinds share a mark: dipColor takes C because dissolve has D, and wipe, whipPan and warp
// are told apart as W, Wh and Wr.
std::string_view shortLabel(TimelineClipTransitionKind kind) {
    switch (kind) {
        case TimelineClipTransitionKind::dissolve:
            return "D";
        case TimelineClipTransitionKind::dipColor:
            return "C";
        case TimelineClipTransitionKind::slide:
            return "S";
        case TimelineClipTransitionKind::zoom:
            return "Z";
        case TimelineClipTransitionKind::blur:
            return "B";
        case TimelineClipTransitionKind::flip:
            return "F";
        case TimelineClipTransitionKind::pixelate:
            return "Px";
        case TimelineClipTransitionKind::wipe:
            return "W";
        case TimelineClipTransitionKind::whipPan:
            return "Wh";
        case TimelineClipTransitionKind::filmBurn:
            return "Fb";
        case TimelineClipTransitionKind::zoomWhoosh:
            return "Zw";
        case TimelineClipTransitionKind::warp:
            return "Wr";
    }
    return {};
}

// Writes the current raw value, so a kind read as "glitch" is saved as "dissolve".
JSON JSONCoder<TimelineClipTransitionKind>::encode(TimelineClipTransitionKind v) {
    return std::string(rawValue(v));
}

TimelineClipTransitionKind JSONCoder<TimelineClipTransitionKind>::decode(const JSONReader& r) {
    const JSON& j = r.json();
    // Tested first because get_ref throws its own error on a value that is not a string.
    if (!j.is_string()) r.failTypeMismatch("String");
    const auto& s = j.get_ref<const std::string&>();
    // The enum table has no such name, so without this line the lookup below would find nothing
    // and decoding would fail.
    if (s == "glitch") return TimelineClipTransitionKind::dissolve;
    if (auto kind = enumFromRawValue<TimelineClipTransitionKind>(s)) return *kind;
    // No return follows, so the function relies on this call not coming back.
    r.failDataCorrupted("Unsupported clip transition kind '" + s + "'.");
}

}  // namespace vexelo
