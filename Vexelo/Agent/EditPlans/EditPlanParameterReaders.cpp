/*
 * Turns loosely typed agent parameters into checked values in two layers. Keyed readers look a
 * value up and mostly answer with an absent optional when the key is missing or the kind is wrong;
 * the require functions then turn absence into an invalid request, so both cases give the same
 * message. Conversions after that clamp or fall back, and timeRangeParameters combines the layers
 * to place a new item inside the project, reporting given values it had to move.
 */
#include "Vexelo/Agent/EditPlans/EditPlanParameterReaders.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "Vexelo/Agent/EditPlans/EditPlanCompilation.h"
#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"

namespace vexelo {

namespace {

// The result points into the parameter object, so it is good only while that object lives
// unchanged. Null means the key is absent; a key holding a JSON null still gives a pointer.
const VexelJSONValue* parameterValue(std::string_view key, const VexelJSONObject& parameters) {
    auto it = parameters.find(std::string(key));
    return it == parameters.end() ? nullptr : &it->second;
}

// This is 2 to the power 63, which a double holds exactly. The largest 64-bit signed integer is
// one less and would round up to this same value, so the upper bound must be exclusive.
constexpr double readerInt64Limit = 9223372036854775808.0;

// A negative duration counts as 0, which leaves 0 as the only possible result. With a duration of
// 10, -3 gives 0 and 12 gives 10.
double clampedIntoProject(double value, double duration) {
    if (!std::isfinite(value)) return 0;
    return std::min(std::max(value, 0.0), std::max(duration, 0.0));
}

}  // namespace

// Declared noreturn in the header, which is why the readers that end in this call need no return
// after it.
void throwInvalidEditPlanRequest(const std::string& message) {
    throw VexelAgentError::invalidRequest(message);
}

std::string editPlanNumberText(double value) {
    return shortestDecimalText(value);
}

std::string editPlanSecondsText(double seconds) {
    return fmt::format("{:.2f}s", seconds);
}

std::string requiredStringParameter(std::string_view key, const VexelJSONObject& parameters) {
    // Only a string that is present but empty gets its own message; a value of another kind falls
    // through and is reported as missing.
    if (const VexelJSONValue* v = parameterValue(key, parameters))
        if (const std::string* text = v->stringValue()) {
            if (text->empty())
                throwInvalidEditPlanRequest(
                    fmt::format("Required string parameter '{}' is empty.", key));
            return *text;
        }
    throwInvalidEditPlanRequest(fmt::format("Missing required string parameter '{}'.", key));
}

double requiredNumberParameter(std::string_view key, const VexelJSONObject& parameters) {
    if (std::optional<double> number = optionalNumberParameter(key, parameters)) return *number;
    throwInvalidEditPlanRequest(fmt::format("Missing required number parameter '{}'.", key));
}

std::optional<std::string> optionalStringParameter(std::string_view key,
                                                   const VexelJSONObject& parameters) {
    const VexelJSONValue* v = parameterValue(key, parameters);
    if (!v) return std::nullopt;
    const std::string* text = v->stringValue();
    if (!text) return std::nullopt;
    return *text;
}

std::optional<double> optionalNumberParameter(std::string_view key,
                                              const VexelJSONObject& parameters) {
    const VexelJSONValue* v = parameterValue(key, parameters);
    if (!v) return std::nullopt;
    std::optional<double> number = v->numberValue();
    // A non-finite number counts as absent, so callers fall back to their default instead of
    // passing NaN or infinity into arithmetic.
    if (!number || !std::isfinite(*number)) return std::nullopt;
    return number;
}

std::optional<bool> optionalBoolParameter(std::string_view key, const VexelJSONObject& parameters) {
    const VexelJSONValue* v = parameterValue(key, parameters);
    if (!v) return std::nullopt;
    return v->boolValue();
}

std::optional<std::vector<std::string>> optionalStringArrayParameter(
    std::string_view key, const VexelJSONObject& parameters) {
    const VexelJSONValue* v = parameterValue(key, parameters);
    if (!v || v->kind() != VexelJSONValue::Kind::array) return std::nullopt;
    std::vector<std::string> texts;
    for (const VexelJSONValue& element : v->elements())
        if (const std::string* text = element.stringValue()) texts.push_back(*text);
    // An empty array, or one without strings, gives an empty list, which differs from the absent
    // result for a value that is no array.
    return texts;
}

std::optional<VexelRGBAColorPayload> optionalColorParameter(std::string_view key,
                                                            const VexelJSONObject& parameters) {
    const VexelJSONValue* v = parameterValue(key, parameters);
    if (!v) return std::nullopt;
    // The payload's own decoder decides what a valid colour is; its exception is turned into
    // absence here, so a malformed colour does not fail the operation.
    try {
        return decodeJSON<VexelRGBAColorPayload>(v->toJSON());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<Uuid> optionalUUIDParameter(std::string_view key, const VexelJSONObject& parameters) {
    const VexelJSONValue* v = parameterValue(key, parameters);
    if (!v) return std::nullopt;
    const std::string* text = v->stringValue();
    if (!text) return std::nullopt;
    return Uuid::fromString(*text);
}

Uuid requiredUUIDParameter(const std::optional<Uuid>& value, std::string_view name) {
    if (value) return *value;
    throwInvalidEditPlanRequest(fmt::format("Missing required UUID parameter '{}'.", name));
}

double requireValidTime(std::optional<double> value, std::string_view name) {
    // Finiteness is tested here as well because the value may come from a source other than
    // optionalNumberParameter.
    if (value && std::isfinite(*value)) return *value;
    throwInvalidEditPlanRequest(fmt::format("Missing valid time parameter '{}'.", name));
}

double requireValidNumber(std::optional<double> value, std::string_view name) {
    if (value && std::isfinite(*value)) return *value;
    throwInvalidEditPlanRequest(fmt::format("Missing valid number parameter '{}'.", name));
}

bool requireBoolean(std::optional<bool> value, std::string_view name) {
    // Tests presence, not the value: a given false passes and is returned.
    if (value) return *value;
    throwInvalidEditPlanRequest(fmt::format("Missing required boolean parameter '{}'.", name));
}

VexelRectPayload requireRectangle(const std::optional<VexelRectPayload>& value,
                                  std::string_view name) {
    // Only presence is checked. Members that are non-finite or outside the frame pass through, and
    // sanitizedNormalizedRect is the step that bounds them.
    if (value) return *value;
    throwInvalidEditPlanRequest(fmt::format("Missing required rectangle parameter '{}'.", name));
}

std::string requiredTrimmedString(const std::optional<std::string>& value, std::string_view name) {
    if (value) {
        std::string trimmed = trimmedWhitespaceAndNewlines(*value);
        if (!trimmed.empty()) return trimmed;
    }
    throwInvalidEditPlanRequest(fmt::format("Missing required string parameter '{}'.", name));
}

double checkParameterRange(std::string_view name, double value, double minimum, double maximum) {
    // Both bounds are inclusive. Comparisons with NaN are false, so writing the test as the
    // accepted case sends NaN to the error.
    if (minimum <= value && value <= maximum) return value;
    throwInvalidEditPlanRequest(fmt::format(
        "{} must be in {}...{}.", name, editPlanNumberText(minimum), editPlanNumberText(maximum)));
}

std::optional<std::string> trimmedNonEmpty(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    std::string trimmed = trimmedWhitespaceAndNewlines(*value);
    // Blank text is absent here, where requiredTrimmedString would throw.
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

std::optional<std::int64_t> optionalIntegerParameter(std::optional<double> value) {
    if (!value || !std::isfinite(*value)) return std::nullopt;
    const double cut = std::trunc(*value);
    // Must come before the cast, since converting an out-of-range double to an integer is
    // undefined behaviour. The lower limit itself is a valid 64-bit integer and passes, the upper
    // one does not. For ordinary values, 2.9 gives 2 and -2.9 gives -2.
    if (cut >= readerInt64Limit || cut < -readerInt64Limit) return std::nullopt;
    return static_cast<std::int64_t>(cut);
}

TimelineClipEditMode rangeEditModeParameter(const std::optional<std::string>& value) {
    // An absent optional compares unequal to any text, so it reaches the move default without a
    // separate test.
    if (value == "trimStart") return TimelineClipEditMode::trimStart;
    if (value == "trimEnd") return TimelineClipEditMode::trimEnd;
    return TimelineClipEditMode::move;
}

TimelineNormalizedRect sanitizedNormalizedRect(const VexelRectPayload& rect, double defaultX,
                                               double defaultY, double defaultWidth,
                                               double defaultHeight) {
    // Sizes are settled before positions because the largest allowed x is 1 minus the final width.
    // With x 0.9 and width 0.4, x becomes 0.6; a width of 2 becomes 1 and forces x to 0.
    double width = std::isfinite(rect.width) ? rect.width : defaultWidth;
    width = std::min(std::max(width, 0.01), 1.0);
    double height = std::isfinite(rect.height) ? rect.height : defaultHeight;
    height = std::min(std::max(height, 0.01), 1.0);
    double x = std::isfinite(rect.x) ? rect.x : defaultX;
    x = std::min(std::max(x, 0.0), std::max(1 - width, 0.0));
    double y = std::isfinite(rect.y) ? rect.y : defaultY;
    y = std::min(std::max(y, 0.0), std::max(1 - height, 0.0));
    return TimelineNormalizedRect{x, y, width, height};
}

std::optional<TimelineAnnotationFontWeight> annotationFontWeightParameter(
    const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    // An unknown weight is quietly absent, unlike optionalEnumParameter, which throws for one.
    return enumFromRawValue<TimelineAnnotationFontWeight>(*value);
}

EditPlanTimeRange timeRangeParameters(VexelEditPlanOperationType type,
                                      const VexelJSONObject& parameters,
                                      const TimelineProject& project, double defaultLength,
                                      double minimumLength, EditPlanCompilation* warnings) {
    const double duration = project.duration;
    const std::optional<double> givenStart = optionalNumberParameter("start", parameters);
    const std::optional<double> givenEnd = optionalNumberParameter("end", parameters);
    double start = clampedIntoProject(givenStart.value_or(project.playhead), duration);
    double end = givenEnd.value_or(std::min(start + defaultLength, duration));
    // Also repairs an end at or before the start: start 4, end 2 and a minimum of 0.5 give 4.5.
    // This can pass the project's end, so the clamp has to follow.
    end = std::max(end, start + minimumLength);
    end = clampedIntoProject(end, duration);
    // Cut off by the project's end: the range keeps its minimum length by starting earlier, so
    // no item shorter than its lane allows is ever placed.
    // (A nanosecond of slack: 10 - 9.9 falls just short of 0.1 in binary.)
    constexpr double slack = 1e-9;
    // With a duration of 10, the playhead at 9.95 and a minimum of 0.1, the end is raised to 10.05
    // and clamped to 10. Only 0.05 is left, so the start moves back to 9.9.
    if (end - start < minimumLength - slack) start = std::max(end - minimumLength, 0.0);
    // Fails when the project itself is too short: a duration of 0.05 with a minimum of 0.1 leaves
    // 0 to 0.05. The first test also rejects an empty range when the minimum is 0.
    if (end > start && end - start >= minimumLength - slack) {
        if (warnings) {
            const std::string why = fmt::format(
                "the range must lie inside the project (0 to {} s) and last at least {} s",
                std::max(duration, 0.0), minimumLength);
            // Compared exactly, and only for a value the agent gave; moving a start taken from the
            // playhead is not reported.
            if (givenStart && *givenStart != start)
                warnings->warnChangedValue(type, "start", *givenStart, start, why);
            if (givenEnd && *givenEnd != end)
                warnings->warnChangedValue(type, "end", *givenEnd, end, why);
        }
        return {start, end};
    }
    throwInvalidEditPlanRequest(
        fmt::format("Operation '{}' needs a valid time range.", rawValue(type)));
}

// The text is quoted as received: trimmed when it comes from requiredEnumParameter, untouched from
// optionalEnumParameter.
void throwUnsupportedEnumValue(std::string_view value, std::string_view name) {
    throwInvalidEditPlanRequest(fmt::format("Unsupported value '{}' for '{}'.", value, name));
}

}  // namespace vexelo
