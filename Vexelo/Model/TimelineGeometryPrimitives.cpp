/*
 * Codes colours and normalized rectangles field by field and brings colours into range. Each type
 * lists its keys in codingFields, and its reading, writing, hashing and finite-number methods go
 * through that list. Clamping is a separate step that the coding methods here do not call
 * themselves.
 */
#include "Vexelo/Model/TimelineGeometryPrimitives.h"

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FiniteNumbers.h"
#include "Vexelo/Foundation/NumericClamp.h"

namespace vexelo {

template <class Visit>
void TimelineRGBAColor::codingFields(Visit&& visit) {
    visit(required("r", &TimelineRGBAColor::r), required("g", &TimelineRGBAColor::g),
          required("b", &TimelineRGBAColor::b), required("a", &TimelineRGBAColor::a));
}

TimelineRGBAColor TimelineRGBAColor::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineRGBAColor>(r);
}
JSON TimelineRGBAColor::toJSON() const {
    return encodeFields(*this);
}
void TimelineRGBAColor::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineRGBAColor::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineRGBAColor::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineRGBAColor::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

// The keys are part of the stored form. The template is defined in the .cpp, so other files cannot
// instantiate it and have to use the methods below.
template <class Visit>
void TimelineNormalizedRect::codingFields(Visit&& visit) {
    visit(required("x", &TimelineNormalizedRect::x), required("y", &TimelineNormalizedRect::y),
          required("width", &TimelineNormalizedRect::width),
          required("height", &TimelineNormalizedRect::height));
}

TimelineNormalizedRect TimelineNormalizedRect::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineNormalizedRect>(r);
}
JSON TimelineNormalizedRect::toJSON() const {
    return encodeFields(*this);
}
void TimelineNormalizedRect::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineNormalizedRect::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineNormalizedRect::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineNormalizedRect::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

// For example (1.5, -0.2, 0.5, NaN) becomes (1, 0, 0.5, 0). Alpha is treated like the rest, so one
// that is not finite ends as 0.
TimelineRGBAColor TimelineRGBAColor::clamped() const {
    return {clampedOr(r, 0, 1, 0), clampedOr(g, 0, 1, 0), clampedOr(b, 0, 1, 0),
            clampedOr(a, 0, 1, 0)};
}

}  // namespace vexelo
