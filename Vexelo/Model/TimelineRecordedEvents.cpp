/*
 * Codes the time-stamped records of a recording (activity, app context, cursor samples, clicks,
 * scrolls, keystrokes) and the spans that show or hide the cursor. Most types list their keys once
 * in codingFields, and shared helpers use that table to read, write, hash and check the fields.
 * Keystroke events do the same by hand, because their key code needs a range check while it is
 * read. The last function answers from the visibility spans whether the cursor is hidden at a
 * given time.
 */
#include "Vexelo/Model/TimelineRecordedEvents.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FiniteNumbers.h"

namespace vexelo {

// The template's body is visible only in this file, so code that instantiates it has to live here
// too. The same holds for the other key tables below.
template <class Visit>
void TimelineActivityPoint::codingFields(Visit&& visit) {
    using P = TimelineActivityPoint;
    visit(required("id", &P::id), required("t", &P::t), required("x", &P::x), required("y", &P::y),
          required("weight", &P::weight), required("source", &P::source));
}

TimelineActivityPoint TimelineActivityPoint::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineActivityPoint>(r);
}
JSON TimelineActivityPoint::toJSON() const {
    return encodeFields(*this);
}
void TimelineActivityPoint::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineActivityPoint::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineActivityPoint::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineActivityPoint::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

template <class Visit>
void TimelineContextEvent::codingFields(Visit&& visit) {
    using P = TimelineContextEvent;
    // The bundle id and window title may be absent, while the app name and category are required,
    // so an event can be told apart by app even without the optional two.
    visit(required("id", &P::id), required("t", &P::t), optional("appBundleID", &P::appBundleID),
          required("appName", &P::appName), required("appCategory", &P::appCategory),
          optional("windowTitle", &P::windowTitle));
}

TimelineContextEvent TimelineContextEvent::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineContextEvent>(r);
}
JSON TimelineContextEvent::toJSON() const {
    return encodeFields(*this);
}
void TimelineContextEvent::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineContextEvent::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineContextEvent::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineContextEvent::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

template <class Visit>
void TimelineCursorSample::codingFields(Visit&& visit) {
    using P = TimelineCursorSample;
    // A sample without a "kind" key reads as an arrow cursor. outsideCapture has no such default:
    // it is an optional, so an absent value stays distinct from a stored false.
    visit(required("t", &P::t), required("x", &P::x), required("y", &P::y),
          required("activity", &P::activity),
          defaulted("kind", &P::kind, SyntheticCursorKind::arrow),
          optional("outsideCapture", &P::outsideCapture));
}

TimelineCursorSample TimelineCursorSample::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineCursorSample>(r);
}
JSON TimelineCursorSample::toJSON() const {
    return encodeFields(*this);
}
void TimelineCursorSample::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineCursorSample::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineCursorSample::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineCursorSample::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

template <class Visit>
void TimelineClickEvent::codingFields(Visit&& visit) {
    using P = TimelineClickEvent;
    // Clicks are written without an id, so two clicks with the same time and position encode
    // identically.
    visit(required("t", &P::t), required("x", &P::x), required("y", &P::y));
}

TimelineClickEvent TimelineClickEvent::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineClickEvent>(r);
}
JSON TimelineClickEvent::toJSON() const {
    return encodeFields(*this);
}
void TimelineClickEvent::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineClickEvent::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineClickEvent::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineClickEvent::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

template <class Visit>
void TimelineScrollEvent::codingFields(Visit&& visit) {
    using P = TimelineScrollEvent;
    // Line and point deltas are stored side by side and neither is derived from the other here.
    // Code that changes one has to keep the other in step itself.
    visit(required("id", &P::id), required("t", &P::t), required("deltaXLines", &P::deltaXLines),
          required("deltaYLines", &P::deltaYLines), required("deltaXPoints", &P::deltaXPoints),
          required("deltaYPoints", &P::deltaYPoints), required("isContinuous", &P::isContinuous),
          required("phaseRaw", &P::phaseRaw), required("momentumPhaseRaw", &P::momentumPhaseRaw));
}

TimelineScrollEvent TimelineScrollEvent::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineScrollEvent>(r);
}
JSON TimelineScrollEvent::toJSON() const {
    return encodeFields(*this);
}
void TimelineScrollEvent::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineScrollEvent::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineScrollEvent::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineScrollEvent::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

template <class Visit>
void TimelineCursorVisibilitySegment::codingFields(Visit&& visit) {
    using P = TimelineCursorVisibilitySegment;
    // Start and end are coded as they stand; nothing here orders them or clamps them to the
    // project.
    visit(required("id", &P::id), required("start", &P::start), required("end", &P::end),
          required("hidesCursor", &P::hidesCursor));
}

TimelineCursorVisibilitySegment TimelineCursorVisibilitySegment::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineCursorVisibilitySegment>(r);
}
JSON TimelineCursorVisibilitySegment::toJSON() const {
    return encodeFields(*this);
}
void TimelineCursorVisibilitySegment::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineCursorVisibilitySegment::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineCursorVisibilitySegment::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineCursorVisibilitySegment::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

// UInt16 has no coder of its own: a key code outside 0…65535 is corrupt data, not a wrap.
static std::uint16_t decodeKeyCode(const JSONReader& r) {
    // One constant serves both the lookup and the child reader, so an error is reported against
    // the same key that was looked up.
    constexpr std::string_view key = "keyCode";
    const JSON* v = r.member(key);
    // Must not return, because v is dereferenced right after. An absent key and an explicit null
    // are reported as different errors.
    if (!v) r.failKeyNotFound(key);
    JSONReader c = r.child(*v, key);
    if (v->is_null()) c.failValueNotFound("UInt16");
    constexpr auto limit = std::numeric_limits<std::uint16_t>::max();
    // The JSON library keeps unsigned, signed and floating numbers as separate types, so each gets
    // its own range check before the narrowing cast. Without the checks 65536 would wrap to 0.
    switch (v->type()) {
        case JSON::value_t::number_unsigned:
            // 36 is returned here, while 70000 exceeds 65535 and breaks out to the failure after
            // the switch.
            if (v->get<std::uint64_t>() <= limit)
                return static_cast<std::uint16_t>(v->get<std::uint64_t>());
            break;
        case JSON::value_t::number_integer: {
            auto n = v->get<std::int64_t>();
            // Testing the sign first keeps -1 from being cast to 65535; a negative number ends at
            // the same failure as one that is too large.
            if (n >= 0 && n <= limit) return static_cast<std::uint16_t>(n);
            break;
        }
        case JSON::value_t::number_float: {
            double d = v->get<double>();
            // A number written with a fraction or exponent is accepted when its value is whole:
            // 36.0 and 3.6e1 both give 36, while 36.5 fails. The range test comes before the cast
            // because converting an out-of-range double to an integer is undefined.
            if (std::isfinite(d) && std::trunc(d) == d && d >= 0 && d <= limit)
                return static_cast<std::uint16_t>(d);
            c.failDataCorrupted(fmt::format("Parsed JSON number <{}> does not fit in UInt16.",
                                            shortestDecimalText(d)));
        }
        default:
            // Strings, booleans, arrays and objects are a type mismatch, kept apart from numbers
            // that merely do not fit.
            c.failTypeMismatch("UInt16");
    }
    // Reached only by whole numbers outside the range, whose exact digits dump() puts in the
    // message.
    c.failDataCorrupted(fmt::format("Parsed JSON number <{}> does not fit in UInt16.", v->dump()));
}

TimelineKeystrokeEvent TimelineKeystrokeEvent::fromJSON(const JSONReader& r) {
    // Checked first, so a value that is not an object is reported as such and not as a missing
    // "id".
    r.requireObject();
    TimelineKeystrokeEvent e;
    e.id = r.required<Uuid>("id");
    e.t = r.required<double>("t");
    e.keyCode = decodeKeyCode(r);
    e.combo = r.required<std::string>("combo");
    e.hasModifiers = r.required<bool>("hasModifiers");
    return e;
}

JSON TimelineKeystrokeEvent::toJSON() const {
    JSON out = JSON::object();
    // These keys must match the ones fromJSON reads, as no shared table ties the two together. A
    // new field has to be added to both and to hashInto.
    out["id"] = encodeJSON(id);
    out["t"] = encodeJSON(t);
    out["keyCode"] = keyCode;
    out["combo"] = combo;
    out["hasModifiers"] = hasModifiers;
    return out;
}

void TimelineKeystrokeEvent::hashInto(Hasher& h) const {
    h.combine(id);
    h.combine(t);
    h.combine(keyCode);
    h.combine(combo);
    h.combine(hasModifiers);
}

bool TimelineKeystrokeEvent::hasNonFiniteNumber() const {
    // Time is the only floating-point field coded here, so it alone needs the test.
    return !std::isfinite(t);
}

bool TimelineKeystrokeEvent::replaceNonFiniteNumbers() {
    // Returns true only when the time was replaced, so a second call on the same event returns
    // false.
    if (std::isfinite(t)) return false;
    t = 0;
    return true;
}

bool cursorHiddenBySegments(std::span<const TimelineCursorVisibilitySegment> segments, double t) {
    // Walks from the back so that the later entry in the list wins where spans overlap. With 0 to
    // 5 hiding and then 4 to 8 showing, time 4.5 finds the second span first and gives false,
    // while 3 falls through to the first and gives true. Both ends count as inside, so at exactly
    // 5 the second span still decides. The order is that of the list, not of the start times.
    for (auto it = segments.rbegin(); it != segments.rend(); ++it)
        if (it->start <= t && t <= it->end) return it->hidesCursor;
    // Outside all spans, and for an empty list, the cursor stays visible.
    return false;
}

}  // namespace vexelo
