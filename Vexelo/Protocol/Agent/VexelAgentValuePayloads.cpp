/*
 * Ties each small value record to its JSON form through one table of keys and members, from which
 * the coding macro supplies reading, writing and hashing. The tables are templates defined only in
 * this source file, so other code reaches them through the four plain functions, not by visiting
 * the fields itself. Apart from that, two pure functions turn a named place into fixed frame
 * fractions, one for annotations and one for the webcam picture.
 */
#include "Vexelo/Protocol/Agent/VexelAgentValuePayloads.h"

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FieldCodedRecord.h"

namespace vexelo {

template <class Visit>
void VexelRectPayload::codingFields(Visit&& visit) {
    using T = VexelRectPayload;
    // The quoted string is the JSON key and the pointer is the member, so renaming a member leaves
    // the JSON alone while changing a string changes what agents must send.
    visit(required("x", &T::x), required("y", &T::y), required("width", &T::width),
          required("height", &T::height));
}
VEXELO_CODED_BY_FIELDS(VexelRectPayload)

template <class Visit>
void VexelPositionPayload::codingFields(Visit&& visit) {
    using T = VexelPositionPayload;
    visit(required("x", &T::x), required("y", &T::y), required("anchor", &T::anchor));
}
VEXELO_CODED_BY_FIELDS(VexelPositionPayload)

template <class Visit>
void VexelRGBAColorPayload::codingFields(Visit&& visit) {
    using T = VexelRGBAColorPayload;
    visit(required("r", &T::r), required("g", &T::g), required("b", &T::b), required("a", &T::a));
}
VEXELO_CODED_BY_FIELDS(VexelRGBAColorPayload)

template <class Visit>
void VexelAgentAnimationPayload::codingFields(Visit&& visit) {
    using T = VexelAgentAnimationPayload;
    // Only the kind has to be given; an absent field stays an empty optional, so whoever applies
    // the animation can tell "not given" from a given zero.
    visit(required("kind", &T::kind), optional("duration", &T::duration),
          optional("easing", &T::easing), optional("slideDirection", &T::slideDirection),
          optional("bezierX1", &T::bezierX1), optional("bezierY1", &T::bezierY1),
          optional("bezierX2", &T::bezierX2), optional("bezierY2", &T::bezierY2),
          optional("slideOffset", &T::slideOffset));
}
VEXELO_CODED_BY_FIELDS(VexelAgentAnimationPayload)

template <class Visit>
void VexelAnimationSnapshot::codingFields(Visit&& visit) {
    using T = VexelAnimationSnapshot;
    // Unlike the request, a snapshot requires all four fields, and it has no place for bezier
    // points or a slide offset.
    visit(required("kind", &T::kind), required("duration", &T::duration),
          required("easing", &T::easing), required("slideDirection", &T::slideDirection));
}
VEXELO_CODED_BY_FIELDS(VexelAnimationSnapshot)

TimelineAnnotationPosition annotationPosition(VexelAgentPositionPreset preset) {
    using A = TimelineAnnotationAnchor;
    // The anchor matches the preset, so a topRight annotation has its own top right corner at
    // (0.88, 0.10) and extends inwards from there.
    switch (preset) {
        case VexelAgentPositionPreset::topLeft:
            return {0.12, 0.10, A::topLeft};
        case VexelAgentPositionPreset::topCenter:
            return {0.50, 0.10, A::top};
        case VexelAgentPositionPreset::topRight:
            return {0.88, 0.10, A::topRight};
        case VexelAgentPositionPreset::center:
            return {0.50, 0.50, A::center};
        case VexelAgentPositionPreset::bottomLeft:
            return {0.12, 0.85, A::bottomLeft};
        case VexelAgentPositionPreset::bottomCenter:
            return {0.50, 0.85, A::bottom};
        case VexelAgentPositionPreset::bottomRight:
            return {0.88, 0.85, A::bottomRight};
    }
    // Reached only by a value outside the seven presets, which lands in the centre.
    return {0.50, 0.50, A::center};
}

// The result has no anchor, and the margins are 0.18 on all sides, so opposite places mirror each
// other: 0.18 and 0.82 add up to 1.
VexelWebcamPipPoint webcamPipPosition(VexelAgentPositionPreset preset) {
    switch (preset) {
        case VexelAgentPositionPreset::topLeft:
            return {0.18, 0.18};
        case VexelAgentPositionPreset::topCenter:
            return {0.50, 0.18};
        case VexelAgentPositionPreset::topRight:
            return {0.82, 0.18};
        case VexelAgentPositionPreset::center:
            return {0.50, 0.50};
        case VexelAgentPositionPreset::bottomLeft:
            return {0.18, 0.82};
        case VexelAgentPositionPreset::bottomCenter:
            return {0.50, 0.82};
        case VexelAgentPositionPreset::bottomRight:
            return {0.82, 0.82};
    }
    return {0.50, 0.50};
}

}  // namespace vexelo
