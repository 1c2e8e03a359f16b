/*
 * Converts overlay annotations to and from JSON, hashes them, and places their boxes in the frame.
 * The position, provenance and annotation structs each describe their fields in a codingFields
 * table that shared helpers work from. TimelineAnnotationKind is coded by hand instead, because it
 * is a variant: a case name picks the alternative, and the style it carries is coded under that
 * name. Names and alternatives are tied together by index alone, so their orders must agree.
 */
#include "Vexelo/Model/TimelineAnnotation.h"

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FiniteNumbers.h"

namespace vexelo {

// The keys are the stored format: renaming one changes what is written and which documents can be
// read.
template <class Visit>
void TimelineAnnotationPosition::codingFields(Visit&& visit) {
    using P = TimelineAnnotationPosition;
    visit(required("x", &P::x), required("y", &P::y), required("anchor", &P::anchor));
}

TimelineAnnotationPosition TimelineAnnotationPosition::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineAnnotationPosition>(r);
}
JSON TimelineAnnotationPosition::toJSON() const {
    return encodeFields(*this);
}
void TimelineAnnotationPosition::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineAnnotationPosition::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineAnnotationPosition::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineAnnotationPosition::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

template <class Visit>
void TimelineAnnotationGenerationProvenance::codingFields(Visit&& visit) {
    using P = TimelineAnnotationGenerationProvenance;
    visit(required("version", &P::version), required("targetKey", &P::targetKey),
          required("isUserEdited", &P::isUserEdited));
}

TimelineAnnotationGenerationProvenance TimelineAnnotationGenerationProvenance::fromJSON(
    const JSONReader& r) {
    return decodeFields<TimelineAnnotationGenerationProvenance>(r);
}
JSON TimelineAnnotationGenerationProvenance::toJSON() const {
    return encodeFields(*this);
}
void TimelineAnnotationGenerationProvenance::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineAnnotationGenerationProvenance::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineAnnotationGenerationProvenance::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineAnnotationGenerationProvenance::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

// generationProvenance is the one optional entry, matching its std::optional member; annotations
// without it still decode.
template <class Visit>
void TimelineAnnotation::codingFields(Visit&& visit) {
    using A = TimelineAnnotation;
    visit(required("id", &A::id), required("kind", &A::kind), required("startTime", &A::startTime),
          required("endTime", &A::endTime), required("position", &A::position),
          required("entranceAnimation", &A::entranceAnimation),
          required("exitAnimation", &A::exitAnimation), required("zOrder", &A::zOrder),
          optional("generationProvenance", &A::generationProvenance));
}

TimelineAnnotation TimelineAnnotation::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineAnnotation>(r);
}
JSON TimelineAnnotation::toJSON() const {
    return encodeFields(*this);
}
void TimelineAnnotation::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void TimelineAnnotation::hashInto(Hasher& h) const {
    hashFields(h, *this);
}
bool TimelineAnnotation::hasNonFiniteNumber() const {
    return fieldsHaveNonFiniteNumber(*this);
}
bool TimelineAnnotation::replaceNonFiniteNumbers() {
    return replaceNonFiniteFields(*this);
}

namespace {

// Case names in case-index order.
constexpr std::string_view annotationKindCaseNames[] = {
    "titleCard", "lowerThird", "callout", "codeSnippet", "stepCounter", "spotlight",
};

// Turns a runtime index into a compile-time alternative by trying I = 0, 1, 2 and so on. Index 2
// passes over the first two and decodes the carried value as a CalloutStyle.
template <std::size_t I = 0>
TimelineAnnotationKind decodeAnnotationKindCase(std::size_t index, const JSONReader& carried) {
    using Variant = decltype(TimelineAnnotationKind::value);
    if constexpr (I < std::variant_size_v<Variant>) {
        if (index == I)
            return TimelineAnnotationKind{Variant(
                std::in_place_index<I>, carried.decode<std::variant_alternative_t<I, Variant>>())};
        return decodeAnnotationKindCase<I + 1>(index, carried);
    } else {
        carried.failDataCorrupted("Unknown annotation kind.");
    }
}

}  // namespace

// The index handed to the callback is a position in this list. A seventh alternative therefore
// needs its name both in the array and here, at the same place as in the variant.
TimelineAnnotationKind TimelineAnnotationKind::fromJSON(const JSONReader& r) {
    return decodeSingleValueCase(
        r,
        {annotationKindCaseNames[0], annotationKindCaseNames[1], annotationKindCaseNames[2],
         annotationKindCaseNames[3], annotationKindCaseNames[4], annotationKindCaseNames[5]},
        "TimelineAnnotationKind", [](std::size_t index, const JSONReader& carried) {
            return decodeAnnotationKindCase(index, carried);
        });
}

JSON TimelineAnnotationKind::toJSON() const {
    return std::visit(
        [&](const auto& style) {
            // The index is that of the alternative being visited, so it stays within the name
            // array; a variant without a value makes std::visit throw before this line.
            return encodeSingleValueCase(annotationKindCaseNames[value.index()], encodeJSON(style));
        },
        value);
}

void TimelineAnnotationKind::hashInto(Hasher& h) const {
    // The case index goes in ahead of the style, so two kinds whose styles feed the same values
    // still feed different input. The cast fixes the width, which std::size_t leaves to the
    // platform.
    h.combine(static_cast<std::int64_t>(value.index()));
    std::visit([&](const auto& style) { h.combine(style); }, value);
}

// y grows downwards, so the bottom anchors have y = 1.
TimelineAnnotationPoint unitPoint(TimelineAnnotationAnchor anchor) {
    using A = TimelineAnnotationAnchor;
    switch (anchor) {
        case A::topLeft:
            return {0, 0};
        case A::top:
            return {0.5, 0};
        case A::topRight:
            return {1, 0};
        case A::left:
            return {0, 0.5};
        case A::center:
            return {0.5, 0.5};
        case A::right:
            return {1, 0.5};
        case A::bottomLeft:
            return {0, 1};
        case A::bottom:
            return {0.5, 1};
        case A::bottomRight:
            return {1, 1};
    }
    // Reached only by a value outside the nine enumerators; it then acts like topLeft.
    return {0, 0};
}

// Finds the anchor's place in the frame, then steps back by the anchor's share of the box. In a
// 1920 × 1080 frame, a 400 × 200 box anchored bottomRight at (0.9, 0.9) starts at 1728 - 400 =
// 1328 and 972 - 200 = 772. The result is not limited to the frame: the same box anchored there at
// (0, 0) starts at (-400, -200).
TimelineAnnotationPoint TimelineAnnotationPosition::boxOrigin(double frameWidth, double frameHeight,
                                                              double boxWidth,
                                                              double boxHeight) const {
    TimelineAnnotationPoint u = unitPoint(anchor);
    return {x * frameWidth - u.x * boxWidth, y * frameHeight - u.y * boxHeight};
}

}  // namespace vexelo
