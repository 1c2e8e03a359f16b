/*
 * Gives TimelinePunch3DSegment its JSON coding, hashing and non-finite number handling by handing
 * the object to shared field helpers, with codingFields as the one table of keys and members.
 */
#include "Vexelo/Model/TimelinePunch3DSegment.h"

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FiniteNumbers.h"

namespace vexelo {

template <class Visit>
void TimelinePunch3DSegment::codingFields(Visit&& visit) {
    using P = TimelinePunch3DSegment;
    // A new member needs an entry here: without one the defaulted equality would compare it while
    // coding and hashing passed it over. Only lateralOffset has a fallback, so a record without
    // that key gets 0.0.
    visit(required("id", &P::id), required("start", &P::start), required("end", &P::end),
          required("style", &P::style), required("intensity", &P::intensity),
          required("entryDuration", &P::entryDuration), required("exitDuration", &P::exitDuration),
          required("perspective", &P::perspective),
          defaulted("lateralOffset", &P::lateralOffset, 0.0),
          required("interpolation", &P::interpolation));
}

TimelinePunch3DSegment TimelinePunch3DSegment::fromJSON(const JSONReader& r) {
    return decodeFields<TimelinePunch3DSegment>(r);
}
JSON TimelinePunch3DSegment::toJSON() const {
    return encodeFields(*this);
}
void TimelinePunch3DSegment::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelinePunch3DSegment::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelinePunch3DSegment::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelinePunch3DSegment::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

}  // namespace vexelo
