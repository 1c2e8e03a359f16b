/*
 * Turns JSON into a VexelEditPlan, or throws at the first problem found. Control narrows step by
 * step: decodeEditPlanJSONText parses, decodeEditPlan has validateEditPlan check the envelope and
 * each operation, validateEditPlanOperation checks names against the catalogue entry, and
 * validateOperationParameter checks one value. The functions share no state, and failures they
 * detect leave through rejectPlan. Building starts only after the whole plan has passed, so a
 * caller gets a complete plan or an exception.
 */
#include "Vexelo/Agent/EditPlans/EditPlanValidation.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "Vexelo/Agent/EditPlans/EditPlanCatalogParameters.h"
#include "Vexelo/Agent/EditPlans/EditPlanParameterReaders.h"
#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"

namespace vexelo {

namespace {

// Marked noreturn because callers rely on it: code after a rejection dereferences optionals and
// iterators that the check has just established.
[[noreturn]] void rejectPlan(const std::string& message) {
    throw VexelAgentError::invalidRequest(message);
}

// This is 2^63, which a double holds exactly. The largest int64, one less, has no exact double, so
// the upper test is strict while the lower one includes -2^63.
constexpr double validationInt64Limit = 9223372036854775808.0;

bool isFiniteNumber(const VexelJSONValue& v) {
    std::optional<double> n = v.numberValue();
    return n && std::isfinite(*n);
}

// Integral and inside the 64-bit signed range: a larger whole number cannot become the
// integer it names, so it is refused rather than cast.
bool isInt64Number(const VexelJSONValue& v) {
    // 3.0 passes, 3.5 fails the trunc test, 9223372036854775808 fails the upper bound and
    // -9223372036854775808 passes.
    std::optional<double> n = v.numberValue();
    return n && std::isfinite(*n) && std::trunc(*n) == *n && *n < validationInt64Limit &&
           *n >= -validationInt64Limit;
}

// No member outside `allowed`, every one of `needed` present.
bool hasMemberNames(const VexelJSONObject& members, std::initializer_list<std::string_view> allowed,
                    std::initializer_list<std::string_view> needed) {
    // Unknown names are refused rather than ignored, so a misspelt optional member is reported
    // instead of silently having no effect.
    for (const auto& [key, value] : members)
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) return false;
    for (std::string_view key : needed)
        if (!members.contains(std::string(key))) return false;
    return true;
}

// Words for plain values are settled first; the remaining words describe objects, so other kinds
// of value fail before their members are read. A type word that is not listed here matches
// nothing, so a new word in the catalogue needs a branch here too.
bool fitsTypeWord(const VexelJSONValue& v, std::string_view type) {
    if (type == "uuid") {
        const std::string* text = v.stringValue();
        return text && Uuid::fromString(*text);
    }
    if (type == "seconds" || type == "number") return isFiniteNumber(v);
    if (type == "integer") return isInt64Number(v);
    if (type == "string") return v.stringValue() != nullptr;
    if (type == "boolean") return v.boolValue().has_value();
    if (v.kind() != VexelJSONValue::Kind::object) return false;
    const VexelJSONObject members = v.members();
    if (type == "color") {
        if (!hasMemberNames(members, {"r", "g", "b", "a"}, {"r", "g", "b", "a"})) return false;
        // NaN fails both comparisons, so no separate finiteness test is needed.
        return std::all_of(members.begin(), members.end(), [](const auto& member) {
            std::optional<double> n = member.second.numberValue();
            return n && *n >= 0 && *n <= 1;
        });
    }
    if (type == "rect") {
        if (!hasMemberNames(members, {"x", "y", "width", "height"}, {"x", "y", "width", "height"}))
            return false;
        // Finite is enough here: a rectangle reaching outside 0 to 1 passes, and for privacy
        // regions frameRegionParameter later moves it into the frame and warns.
        return std::all_of(members.begin(), members.end(),
                           [](const auto& member) { return isFiniteNumber(member.second); });
    }
    if (type == "position")
        return hasMemberNames(members, {"x", "y", "anchor"}, {"x", "y", "anchor"}) &&
               isPositionValue(members);
    // Only `kind` is required by name; isAnimationValue then judges the values, and the name check
    // comes first.
    if (type == "animation")
        return hasMemberNames(members,
                              {"kind", "duration", "easing", "slideDirection", "bezierX1",
                               "bezierY1", "bezierX2", "bezierY2", "slideOffset"},
                              {"kind"}) &&
               isAnimationValue(members);
    if (type == "exportSettings")
        return hasMemberNames(
                   members,
                   {"container", "codec", "fps", "quality", "resolutionPreset", "customWidth",
                    "customHeight", "burnsInSubtitles", "writesSubtitleSidecar"},
                   {"container", "codec", "fps", "quality", "resolutionPreset"}) &&
               isExportSettingsValue(members);
    return false;
}

// Sorting makes the message independent of the order in which the members are iterated.
std::string sortedJoined(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return fmt::format("{}", fmt::join(names, ", "));
}

}  // namespace

void validateOperationParameter(const VexelJSONValue& value,
                                const VexelOperationParameter& parameter,
                                std::string_view typeText) {
    // The type is checked first, so the tests below can skip a value that holds no string or no
    // number without letting a wrong type through.
    if (!fitsTypeWord(value, parameter.type))
        rejectPlan(fmt::format("{}.{} must be {}.", typeText, parameter.name, parameter.type));
    if (const std::string* text = value.stringValue(); text && parameter.values) {
        const std::vector<std::string>& values = *parameter.values;
        if (std::find(values.begin(), values.end(), *text) == values.end())
            rejectPlan(fmt::format("{}.{} must be one of: {}.", typeText, parameter.name,
                                   fmt::join(values, ", ")));
    }
    if (std::optional<double> number = value.numberValue()) {
        // Both bounds are inclusive: with a minimum of 0.1, the value 0.1 passes and 0.05 is
        // rejected.
        if (parameter.minimum && *number < *parameter.minimum)
            rejectPlan(fmt::format("{}.{} must be at least {}.", typeText, parameter.name,
                                   editPlanNumberText(*parameter.minimum)));
        if (parameter.maximum && *number > *parameter.maximum)
            rejectPlan(fmt::format("{}.{} must be at most {}.", typeText, parameter.name,
                                   editPlanNumberText(*parameter.maximum)));
    }
}

std::string unknownOperationTypeMessage(std::string_view type) {
    return fmt::format(
        "Operation has an unknown operation type '{}'; call vexelo_describe_operations with no "
        "arguments to list every operation.",
        type);
}

std::string tooManyOperationsMessage(std::size_t count) {
    return fmt::format(
        "Edit plan holds {} operations; a plan may hold at most {}. Split it into several plans.",
        count, maxEditPlanOperations);
}

VexelEditPlanOperation validateEditPlanOperation(const VexelJSONValue& operation) {
    const VexelJSONObject members = operation.members();
    std::optional<VexelEditPlanOperationType> type;
    if (operation.kind() == VexelJSONValue::Kind::object) {
        // A string that names no operation gets its own message with the word quoted; a missing or
        // non-string type falls through to the general message below.
        auto found = members.find("type");
        if (found != members.end())
            if (const std::string* text = found->second.stringValue()) {
                type = enumFromRawValue<VexelEditPlanOperationType>(*text);
                if (!type) rejectPlan(unknownOperationTypeMessage(*text));
            }
    }
    if (!type) rejectPlan("Operation requires a supported string type.");
    const std::string_view typeText = rawValue(*type);
    const VexelOperationCatalogEntry& entry = operationCatalogEntry(*type);
    // Stands in for a list the catalogue entry leaves out, and must live as long as the two
    // references below.
    const std::vector<VexelOperationParameter> none;
    const std::vector<VexelOperationParameter>& required = entry.required ? *entry.required : none;
    const std::vector<VexelOperationParameter>& optional = entry.optional ? *entry.optional : none;
    auto parameterNamed = [&](const std::string& name) -> const VexelOperationParameter* {
        for (const VexelOperationParameter& p : required)
            if (p.name == name) return &p;
        for (const VexelOperationParameter& p : optional)
            if (p.name == name) return &p;
        return nullptr;
    };

    // Unsupported names are reported before missing ones, so writing `regoin` for a required
    // `region` points at the misspelling rather than at an absent parameter.
    std::vector<std::string> unsupported;
    for (const auto& [key, value] : members)
        if (key != "type" && !parameterNamed(key)) unsupported.push_back(key);
    if (!unsupported.empty())
        rejectPlan(fmt::format("{} contains unsupported parameter(s): {}.", typeText,
                               sortedJoined(std::move(unsupported))));
    // Left in catalogue order, unlike the unsupported names, which are sorted.
    std::vector<std::string> missing;
    for (const VexelOperationParameter& p : required)
        if (!members.contains(p.name)) missing.push_back(p.name);
    if (!missing.empty())
        rejectPlan(
            fmt::format("{} requires parameter(s): {}.", typeText, fmt::join(missing, ", ")));
    // Values are checked once the names are settled; an optional parameter that is absent is
    // skipped, and the first bad value ends the check.
    for (const std::vector<VexelOperationParameter>* list : {&required, &optional})
        for (const VexelOperationParameter& p : *list)
            if (auto found = members.find(p.name); found != members.end())
                validateOperationParameter(found->second, p, typeText);

    VexelEditPlanOperation result;
    result.type = *type;
    result.payload = members;
    result.payload.erase("type");
    return result;
}

void validateEditPlan(const VexelJSONValue& plan) {
    if (plan.kind() != VexelJSONValue::Kind::object) rejectPlan("Edit plan must be an object.");
    const VexelJSONObject members = plan.members();
    std::vector<std::string> unsupported;
    for (const auto& [key, value] : members)
        if (key != "version" && key != "operations") unsupported.push_back(key);
    if (!unsupported.empty())
        rejectPlan("Edit plan contains unsupported parameter(s): " +
                   sortedJoined(std::move(unsupported)) + ".");
    auto version = members.find("version");
    // A version without a number value yields an empty optional, which compares unequal to 2.0 and
    // is rejected by the same test.
    if (version == members.end() || version->second.numberValue() != 2.0)
        rejectPlan("Edit plan requires version 2.");
    auto operations = members.find("operations");
    if (operations == members.end() || operations->second.kind() != VexelJSONValue::Kind::array)
        rejectPlan("Edit plan requires an operations array.");
    if (const std::size_t count = operations->second.elements().size();
        count > maxEditPlanOperations)
        rejectPlan(tooManyOperationsMessage(count));
    // Counted from 1, as the agent counts them.
    std::size_t index = 1;
    for (const VexelJSONValue& operation : operations->second.elements()) {
        // Puts the position in front of the operation's own message: a second operation without a
        // type gives "Edit plan operation 2 is invalid: Operation requires a supported string
        // type."
        try {
            validateEditPlanOperation(operation);
        } catch (const VexelAgentError& e) {
            rejectPlan(fmt::format("Edit plan operation {} is invalid: {}", index, e.what()));
        }
        ++index;
    }
}

VexelEditPlan decodeEditPlan(const VexelJSONValue& plan) {
    // Must come first: it checks the envelope and adds positions to the messages. The loop below
    // runs the operation check a second time to obtain the built operations.
    validateEditPlan(plan);
    VexelEditPlan decoded;
    decoded.version = 2;
    std::optional<VexelJSONValue> operations = plan.member("operations");
    if (!operations) rejectPlan("Invalid edit plan.");
    for (const VexelJSONValue& operation : operations->elements())
        decoded.operations.push_back(validateEditPlanOperation(operation));
    return decoded;
}

VexelEditPlan decodeEditPlanJSONText(std::string_view text) {
    return decodeEditPlan(decodeJSONText<VexelJSONValue>(text));
}

}  // namespace vexelo
