/*
 * One key table drives the reading, writing, hashing and non-finite checks of a track, so a field
 * added to the table reaches all of them. The voice-over take has no table and hashes its fields
 * by hand.
 */
#include "Vexelo/Model/TimelineTrack.h"

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FiniteNumbers.h"

namespace vexelo {

template <class Visit>
void TimelineTrack::codingFields(Visit&& visit) {
    using P = TimelineTrack;
    visit(required("id", &P::id), required("kind", &P::kind), optional("source", &P::source),
          required("hasContent", &P::hasContent), required("editable", &P::editable),
          required("isVisible", &P::isVisible),
          optional("mediaRelativePath", &P::mediaRelativePath));
}

TimelineTrack TimelineTrack::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineTrack>(r);
}
JSON TimelineTrack::toJSON() const {
    return encodeFields(*this);
}
void TimelineTrack::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineTrack::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineTrack::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineTrack::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

// Combines the same six fields that the defaulted == compares. A field added to the struct needs
// its own line here, or takes that differ only in it hash alike.
void TimelineVuzTake::hashInto(Hasher& h) const {
    h.combine(mediaRelativePath);
    h.combine(start);
    h.combine(duration);
    h.combine(includesWebcam);
    h.combine(sourceStart);
    h.combine(latencyOffset);
}

}  // namespace vexelo
