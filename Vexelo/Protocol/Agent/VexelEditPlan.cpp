/*
 * Holds the plan's JSON writing, its hashing and the parameter readers that the rest of the agent
 * layer calls by name. The operation types and the named readers are both expanded from .def
 * lists, and compile-time checks tie the type list to its numbering. Each named reader passes its
 * own name as the key to a generic reader, which looks the member up in the payload and gives an
 * empty optional when it does not fit. The writers produce either the listed key order or the
 * sorted one, as the text writer asks.
 */
#include "Vexelo/Protocol/Agent/VexelEditPlan.h"

#include <cmath>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Protocol/Agent/VexelExportSettingsPayload.h"

namespace vexelo {

namespace {

// Expands each row into a test that its written number equals both the enumerator's value and the
// count of rows before it. Rows numbered 0, 1, 3 fail at the third, where the position is 2.
// Reaching the end still requires the full count, so a row dropped from the end is caught as well.
constexpr bool planOperationTypeRowsAreInOrder() {
    std::size_t position = 0;
#define VEXELO_PLAN_OPERATION_TYPE(number, name)                                \
    if (static_cast<std::size_t>(VexelEditPlanOperationType::name) != number || \
        position != number)                                                     \
        return false;                                                           \
    ++position;
#include "Vexelo/Protocol/Agent/VexelEditPlanOperationTypes.def"
#undef VEXELO_PLAN_OPERATION_TYPE
    return position == VexelEditPlanOperation::operationTypeCount;
}
static_assert(planOperationTypeRowsAreInOrder(), "a row of the operation types is out of place");
static_assert(std::size(EnumTraits<VexelEditPlanOperationType>::cases) ==
              VexelEditPlanOperation::operationTypeCount);

// 2^63: the first double beyond the 64-bit signed range (its negation is the range's start).
constexpr double int64Limit = 9223372036854775808.0;

// Null when the member is missing. The pointer leads into the payload itself, so it must not
// outlive the map entry.
const VexelJSONValue* planMember(const VexelJSONObject& payload, std::string_view name) {
    auto it = payload.find(std::string(name));
    return it == payload.end() ? nullptr : &it->second;
}

}  // namespace

const std::vector<VexelEditPlanOperationType>& allEditPlanOperationTypes() {
    // Built once, on the first call; later calls share the same vector, so the returned reference
    // stays good.
    static const std::vector<VexelEditPlanOperationType> types =
        allCases<VexelEditPlanOperationType>();
    return types;
}

void VexelEditPlanOperation::hashInto(Hasher& h) const {
    h.combine(type);
    // The size goes in ahead of the entries to mark where the payload ends. The map iterates in
    // key order, so equal payloads feed the hash the same sequence.
    h.combine(payload.size());
    for (const auto& [key, value] : payload) {
        h.combine(key);
        value.hashInto(h);
    }
}

JSON VexelEditPlanOperation::toJSON() const {
    JSON out = JSON::object();
    for (const auto& [key, value] : payload) out[key] = value.toJSON();
    // Set after the payload is copied, so that it wins over a payload member of the same name.
    out["type"] = std::string(rawValue(type));
    return out;
}

// Streams the members without building an object first, so the place of "type" has to be worked
// out here. With payload keys "id" and "url", listed order gives type, id, url and sorted order
// gives id, type, url.
void VexelEditPlanOperation::writeJSON(JSONTextWriter& w) const {
    w.beginObject();
    auto writeType = [&] {
        w.key("type");
        w.value(rawValue(type));
    };
    const bool typeFirst = w.keepsListedKeyOrder();
    if (typeFirst) writeType();
    bool typeWritten = typeFirst;
    for (const auto& [key, value] : payload) {
        // Skipped so that the key is written once, with the operation's own type as its value.
        if (key == "type") continue;
        if (!typeWritten && key > "type") {
            writeType();
            typeWritten = true;
        }
        w.key(key);
        w.value(value.toJSON());
    }
    // Reached in sorted order when no payload key sorts after "type", an empty payload included.
    if (!typeWritten) writeType();
    w.endObject();
}

std::optional<std::string> VexelEditPlanOperation::readString(std::string_view name) const {
    const VexelJSONValue* v = planMember(payload, name);
    if (!v) return std::nullopt;
    const std::string* text = v->stringValue();
    if (!text) return std::nullopt;
    return *text;
}

std::optional<double> VexelEditPlanOperation::readNumber(std::string_view name) const {
    const VexelJSONValue* v = planMember(payload, name);
    if (!v) return std::nullopt;
    std::optional<double> number = v->numberValue();
    if (!number || !std::isfinite(*number)) return std::nullopt;
    return number;
}

// Cuts toward zero, so 2.9 reads as 2 and -2.9 as -2.
std::optional<std::int64_t> VexelEditPlanOperation::readInteger(std::string_view name) const {
    std::optional<double> number = readNumber(name);
    if (!number) return std::nullopt;
    const double cut = std::trunc(*number);
    // The bounds differ because -2^63 fits in the type and 2^63 does not. The test must precede
    // the cast, which is undefined for a value out of range.
    if (cut >= int64Limit || cut < -int64Limit) return std::nullopt;
    return static_cast<std::int64_t>(cut);
}

std::optional<bool> VexelEditPlanOperation::readBool(std::string_view name) const {
    const VexelJSONValue* v = planMember(payload, name);
    if (!v) return std::nullopt;
    return v->boolValue();
}

std::optional<Uuid> VexelEditPlanOperation::readUUID(std::string_view name) const {
    const VexelJSONValue* v = planMember(payload, name);
    if (!v) return std::nullopt;
    const std::string* text = v->stringValue();
    if (!text) return std::nullopt;
    return Uuid::fromString(*text);
}

template <class T>
std::optional<T> VexelEditPlanOperation::readDecoded(std::string_view name) const {
    const VexelJSONValue* v = planMember(payload, name);
    if (!v) return std::nullopt;
    // Decoding reports a misfit by throwing; catching it here keeps the promise that readers do
    // not fail.
    try {
        return decodeJSON<T>(v->toJSON());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The template's body is in this file, so callers elsewhere can link just the types instantiated
// here. A further type needs its own line.
template std::optional<VexelRGBAColorPayload> VexelEditPlanOperation::readDecoded(
    std::string_view) const;
template std::optional<VexelRectPayload> VexelEditPlanOperation::readDecoded(
    std::string_view) const;
template std::optional<VexelPositionPayload> VexelEditPlanOperation::readDecoded(
    std::string_view) const;
template std::optional<VexelAgentPositionPreset> VexelEditPlanOperation::readDecoded(
    std::string_view) const;
template std::optional<VexelAgentAnimationPayload> VexelEditPlanOperation::readDecoded(
    std::string_view) const;
template std::optional<VexelExportSettingsPayload> VexelEditPlanOperation::readDecoded(
    std::string_view) const;

// A row's kind picks its reader here and its return type in the header, so a new kind needs a
// macro in both. The row's name is both the method and the JSON key: renaming it changes which
// member is read.
#define VEXELO_PLAN_READ_uuid(name) readUUID(name)
#define VEXELO_PLAN_READ_string(name) readString(name)
#define VEXELO_PLAN_READ_number(name) readNumber(name)
#define VEXELO_PLAN_READ_integer(name) readInteger(name)
#define VEXELO_PLAN_READ_boolean(name) readBool(name)
#define VEXELO_PLAN_READ_color(name) readDecoded<VexelRGBAColorPayload>(name)
#define VEXELO_PLAN_READ_rect(name) readDecoded<VexelRectPayload>(name)
#define VEXELO_PLAN_READ_positionPreset(name) readDecoded<VexelAgentPositionPreset>(name)
#define VEXELO_PLAN_READ_animation(name) readDecoded<VexelAgentAnimationPayload>(name)
#define VEXELO_PLAN_READ_exportSettings(name) readDecoded<VexelExportSettingsPayload>(name)
#define VEXELO_PLAN_READER(kind, name)                                                   \
    std::optional<VEXELO_PLAN_READER_TYPE_##kind> VexelEditPlanOperation::name() const { \
        return VEXELO_PLAN_READ_##kind(#name);                                           \
    }
#include "Vexelo/Protocol/Agent/VexelEditPlanParameterReaders.def"
#undef VEXELO_PLAN_READER

void VexelEditPlan::hashInto(Hasher& h) const {
    h.combine(version);
    h.combine(operations.size());
    // Operations are hashed in list order, since the same operations in another order make a
    // different plan.
    for (const VexelEditPlanOperation& op : operations) op.hashInto(h);
}

JSON VexelEditPlan::toJSON() const {
    JSON out = JSON::object();
    out["version"] = version;
    JSON list = JSON::array();
    for (const VexelEditPlanOperation& op : operations) list.push_back(op.toJSON());
    out["operations"] = std::move(list);
    return out;
}

void VexelEditPlan::writeJSON(JSONTextWriter& w) const {
    w.beginObject();
    auto writeOperations = [&] {
        w.key("operations");
        w.beginArray();
        for (const VexelEditPlanOperation& op : operations) op.writeJSON(w);
        w.endArray();
    };
    // "operations" sorts before "version", so it goes first unless the writer keeps the listed
    // order.
    if (!w.keepsListedKeyOrder()) writeOperations();
    w.key("version");
    w.value(version);
    if (w.keepsListedKeyOrder()) writeOperations();
    w.endObject();
}

}  // namespace vexelo
