#pragma once

// An edit plan: a version and an ordered list of operations, each naming one of 92 operation
// types and carrying its parameters beside its "type" on the wire. Reading a plan from JSON
// checks it against the operation catalogue first, so that lives with the catalogue
// (Agent/EditPlans, `decodeEditPlan`); this layer holds the values, their JSON writing and the
// lenient parameter readers.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Foundation/Enum.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/VexelJSONValue.h"
#include "Vexelo/Protocol/Agent/VexelAgentValuePayloads.h"

namespace vexelo {

struct VexelExportSettingsPayload;

// The parameters of one operation: every member of its object but "type". Unordered on the wire.
using VexelJSONObject = std::map<std::string, VexelJSONValue>;

struct VexelEditPlanOperation {
    // Declaration order is the catalogue's order; the underlying value is the type's number.
    enum class OperationType : std::uint8_t {
#define VEXELO_PLAN_OPERATION_TYPE(number, name) name,
#include "Vexelo/Protocol/Agent/VexelEditPlanOperationTypes.def"
#undef VEXELO_PLAN_OPERATION_TYPE
    };
    static constexpr std::size_t operationTypeCount = 92;

    OperationType type{};
    VexelJSONObject payload;

    bool operator==(const VexelEditPlanOperation&) const = default;
    void hashInto(Hasher& h) const;
    // The payload with "type" set to the type's raw value (a "type" in the payload is replaced).
    JSON toJSON() const;
    // The same text; on the agent wire "type" comes first.
    void writeJSON(JSONTextWriter& w) const;

    // --- Lenient readers: absent when the member is missing, of another JSON kind or not
    // convertible; they never fail. Names are exact and case-sensitive.
    std::optional<std::string> readString(std::string_view name) const;
    // A finite number.
    std::optional<double> readNumber(std::string_view name) const;
    // A finite number cut toward zero; absent outside the 64-bit signed range rather than cast.
    std::optional<std::int64_t> readInteger(std::string_view name) const;
    std::optional<bool> readBool(std::string_view name) const;
    // A string in the hyphenated 8-4-4-4-12 form, either letter case.
    std::optional<Uuid> readUUID(std::string_view name) const;
    // The member decoded as T by T's own JSON rules (a colour, a rectangle, a position, a
    // position preset, an animation, export settings); a decoding failure reads as absent.
    template <class T>
    std::optional<T> readDecoded(std::string_view name) const;

#define VEXELO_PLAN_READER_TYPE_uuid Uuid
#define VEXELO_PLAN_READER_TYPE_string std::string
#define VEXELO_PLAN_READER_TYPE_number double
#define VEXELO_PLAN_READER_TYPE_integer std::int64_t
#define VEXELO_PLAN_READER_TYPE_boolean bool
#define VEXELO_PLAN_READER_TYPE_color VexelRGBAColorPayload
#define VEXELO_PLAN_READER_TYPE_rect VexelRectPayload
#define VEXELO_PLAN_READER_TYPE_positionPreset VexelAgentPositionPreset
#define VEXELO_PLAN_READER_TYPE_animation VexelAgentAnimationPayload
#define VEXELO_PLAN_READER_TYPE_exportSettings VexelExportSettingsPayload
#define VEXELO_PLAN_READER(kind, name) std::optional<VEXELO_PLAN_READER_TYPE_##kind> name() const;
#include "Vexelo/Protocol/Agent/VexelEditPlanParameterReaders.def"
#undef VEXELO_PLAN_READER
};

using VexelEditPlanOperationType = VexelEditPlanOperation::OperationType;

template <>
struct EnumTraits<VexelEditPlanOperationType> {
    static constexpr std::string_view name = "OperationType";
    static constexpr EnumCase<VexelEditPlanOperationType> cases[] = {
#define VEXELO_PLAN_OPERATION_TYPE(number, name) {VexelEditPlanOperationType::name, #name},
#include "Vexelo/Protocol/Agent/VexelEditPlanOperationTypes.def"
#undef VEXELO_PLAN_OPERATION_TYPE
    };
};

// The 92 types in declaration order.
const std::vector<VexelEditPlanOperationType>& allEditPlanOperationTypes();

struct VexelEditPlan {
    std::int64_t version = 2;
    std::vector<VexelEditPlanOperation> operations;

    bool operator==(const VexelEditPlan&) const = default;
    void hashInto(Hasher& h) const;
    // {"version": 2, "operations": [...]}
    JSON toJSON() const;
    // The same text; on the agent wire "version" comes first.
    void writeJSON(JSONTextWriter& w) const;
};

}  // namespace vexelo
