/*
 * Gives the beat, interaction and viewport records their JSON form from tables of keys and
 * members, with nested records coded through their own tables. Marking a beat is the exception:
 * its reading is written by hand so that an unknown coordinate space becomes an agent error, while
 * its writing and hashing still follow the table. Numbers and texts pass through as they were
 * sent, with no range checks here.
 */
#include "Vexelo/Protocol/Agent/VexelBeatPayloads.h"

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FieldCodedRecord.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"

namespace vexelo {

template <class Visit>
void VexelBeatPointPayload::codingFields(Visit&& visit) {
    using T = VexelBeatPointPayload;
    visit(required("x", &T::x), required("y", &T::y));
}
VEXELO_CODED_BY_FIELDS(VexelBeatPointPayload)

template <class Visit>
void VexelBeatRegionPayload::codingFields(Visit&& visit) {
    using T = VexelBeatRegionPayload;
    visit(required("x", &T::x), required("y", &T::y), required("width", &T::width),
          required("height", &T::height));
}
VEXELO_CODED_BY_FIELDS(VexelBeatRegionPayload)

template <class Visit>
void VexelMarkBeatPayload::codingFields(Visit&& visit) {
    using T = VexelMarkBeatPayload;
    // This table drives writing and hashing, but not reading. A field added here needs its own
    // line in fromJSON too, or it would be written out and then dropped when read back.
    visit(required("label", &T::label), optional("scriptBeatId", &T::scriptBeatId),
          optional("targetDurationSeconds", &T::targetDurationSeconds),
          optional("detail", &T::detail), optional("point", &T::point),
          optional("region", &T::region), optional("cursorKind", &T::cursorKind),
          optional("action", &T::action), optional("space", &T::space));
}

// The space is read as text last, so a bad point or region is reported first, and an unknown
// space is the agent's error with its own message rather than the reader's.
VexelMarkBeatPayload VexelMarkBeatPayload::fromJSON(const JSONReader& r) {
    // Comes first, so that input of another shape is refused as such before a key is looked up.
    r.requireObject();
    VexelMarkBeatPayload out;
    out.label = r.required<std::string>("label");
    out.scriptBeatId = r.optional<std::string>("scriptBeatId");
    out.targetDurationSeconds = r.optional<double>("targetDurationSeconds");
    out.detail = r.optional<std::string>("detail");
    out.point = r.optional<VexelBeatPointPayload>("point");
    out.region = r.optional<VexelBeatRegionPayload>("region");
    out.cursorKind = r.optional<SyntheticCursorKind>("cursorKind");
    out.action = r.optional<std::string>("action");
    // An absent space skips the block and leaves the member empty. With "region" the lookup yields
    // the enumerator; with "screen" it yields nothing, and the error quotes "screen" back to the
    // agent.
    if (const auto space = r.optional<std::string>("space")) {
        out.space = enumFromRawValue<VexelBeatCoordinateSpace>(*space);
        if (!out.space)
            throw VexelAgentError::invalidRequest(
                "Beat coordinate space must be 'viewport' or 'region'; received '" + *space + "'.");
    }
    return out;
}
// These three are spelled out because the macro would define fromJSON a second time.
JSON VexelMarkBeatPayload::toJSON() const {
    return encodeFields(*this);
}
void VexelMarkBeatPayload::writeJSON(JSONTextWriter& w) const {
    writeFields(w, *this);
}
void VexelMarkBeatPayload::hashInto(Hasher& h) const {
    hashFields(h, *this);
}

template <class Visit>
void VexelMarkBeatResult::codingFields(Visit&& visit) {
    using T = VexelMarkBeatResult;
    // Both places are optional on their own, so a beat marked with neither still yields a complete
    // result of id and timestamp.
    visit(required("id", &T::id), required("timestamp", &T::timestamp),
          optional("normalizedPoint", &T::normalizedPoint),
          optional("normalizedRegion", &T::normalizedRegion));
}
VEXELO_CODED_BY_FIELDS(VexelMarkBeatResult)

template <class Visit>
void VexelAgentInteractionPayload::codingFields(Visit&& visit) {
    using T = VexelAgentInteractionPayload;
    // Since isError is optional, a report that says nothing about failure stays distinct from one
    // that says false.
    visit(required("id", &T::id), required("toolName", &T::toolName), optional("label", &T::label),
          optional("detail", &T::detail), required("phase", &T::phase),
          optional("isError", &T::isError));
}
VEXELO_CODED_BY_FIELDS(VexelAgentInteractionPayload)

template <class Visit>
void VexelAgentInteractionResult::codingFields(Visit&& visit) {
    using T = VexelAgentInteractionResult;
    visit(required("recorded", &T::recorded), optional("timestamp", &T::timestamp));
}
VEXELO_CODED_BY_FIELDS(VexelAgentInteractionResult)

template <class Visit>
void VexelViewportBindingPayload::codingFields(Visit&& visit) {
    using T = VexelViewportBindingPayload;
    // The window frame is a whole region record under one key: if it is present, its four numbers
    // are required as well.
    visit(required("innerWidth", &T::innerWidth), required("innerHeight", &T::innerHeight),
          required("offsetX", &T::offsetX), required("offsetY", &T::offsetY),
          required("devicePixelRatio", &T::devicePixelRatio),
          optional("windowFrame", &T::windowFrame));
}
VEXELO_CODED_BY_FIELDS(VexelViewportBindingPayload)

template <class Visit>
void VexelViewportBindingResult::codingFields(Visit&& visit) {
    using T = VexelViewportBindingResult;
    // The binding is nested under "viewport" with the same keys as in the request, so the agent
    // can compare the two field by field.
    visit(required("bound", &T::bound), required("viewport", &T::viewport));
}
VEXELO_CODED_BY_FIELDS(VexelViewportBindingResult)

}  // namespace vexelo
