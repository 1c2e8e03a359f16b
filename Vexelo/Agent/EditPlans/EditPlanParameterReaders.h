#pragma once

// The readers every operation family turns its parameters with. They never coerce between JSON
// kinds, and every failure is VexelAgentError::invalidRequest with a message naming the
// parameter, so every family reports bad input in the same words.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Foundation/Enum.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineAnnotationStyle.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Model/TimelineSelection.h"
#include "Vexelo/Protocol/Agent/VexelAgentValuePayloads.h"
#include "Vexelo/Protocol/Agent/VexelEditPlan.h"

namespace vexelo {

class EditPlanCompilation;

struct TimelineProject;

// --- Messages
[[noreturn]] void throwInvalidEditPlanRequest(const std::string& message);
// The shortest decimal that reads back the same, with a fraction for integral values ("0.9",
// "1500.0"): how numbers appear in messages.
std::string editPlanNumberText(double value);
// "%.2f" then "s": how times appear in descriptions ("12.50s").
std::string editPlanSecondsText(double seconds);

// --- Keyed readers (a key and the parameter object)
// A string of at least one character (not trimmed).
std::string requiredStringParameter(std::string_view key, const VexelJSONObject& parameters);
// A finite number.
double requiredNumberParameter(std::string_view key, const VexelJSONObject& parameters);
// The text of a string value, also when empty.
std::optional<std::string> optionalStringParameter(std::string_view key,
                                                   const VexelJSONObject& parameters);
std::optional<double> optionalNumberParameter(std::string_view key,
                                              const VexelJSONObject& parameters);
std::optional<bool> optionalBoolParameter(std::string_view key, const VexelJSONObject& parameters);
// The string elements of an array, in order, others skipped; absent when not an array.
std::optional<std::vector<std::string>> optionalStringArrayParameter(
    std::string_view key, const VexelJSONObject& parameters);
// The value decoded as a colour; absent when it does not decode.
std::optional<VexelRGBAColorPayload> optionalColorParameter(std::string_view key,
                                                            const VexelJSONObject& parameters);
// A string in the canonical UUID form, either letter case.
std::optional<Uuid> optionalUUIDParameter(std::string_view key, const VexelJSONObject& parameters);

// --- Requirements of an already read value
Uuid requiredUUIDParameter(const std::optional<Uuid>& value, std::string_view name);
// Any finite value passes, negative ones too.
double requireValidTime(std::optional<double> value, std::string_view name);
double requireValidNumber(std::optional<double> value, std::string_view name);
bool requireBoolean(std::optional<bool> value, std::string_view name);
VexelRectPayload requireRectangle(const std::optional<VexelRectPayload>& value,
                                  std::string_view name);
// Trimmed of white space and line breaks at both ends; nothing left fails as missing.
std::string requiredTrimmedString(const std::optional<std::string>& value, std::string_view name);
// The value unchanged when minimum <= value <= maximum; NaN fails.
double checkParameterRange(std::string_view name, double value, double minimum, double maximum);

// --- Conversions that never fail
std::optional<std::string> trimmedNonEmpty(const std::optional<std::string>& value);
// Cut toward zero. A number outside the 64-bit signed range is no integer: absent, never cast.
std::optional<std::int64_t> optionalIntegerParameter(std::optional<double> value);
// Exactly "trimStart" or "trimEnd"; anything else, absent included, is move.
TimelineClipEditMode rangeEditModeParameter(const std::optional<std::string>& value);
// Inside the frame and at least 0.01 wide and high; a rectangle that sticks out is moved in, not
// shrunk. Non-finite members take the defaults.
TimelineNormalizedRect sanitizedNormalizedRect(const VexelRectPayload& rect, double defaultX,
                                               double defaultY, double defaultWidth,
                                               double defaultHeight);
std::optional<TimelineAnnotationFontWeight> annotationFontWeightParameter(
    const std::optional<std::string>& value);

// The range of an operation that places a new item: "start" (else the playhead) and "end"
// (else start plus the default length), inside the project and never shorter than the minimum
// length. Near the project end the range moves back to fit; a project shorter than the minimum
// fails with "Operation '<type>' needs a valid time range.". A given start or end that had to
// change is reported to `warnings`.
struct EditPlanTimeRange {
    double start = 0;
    double end = 0;
};
EditPlanTimeRange timeRangeParameters(VexelEditPlanOperationType type,
                                      const VexelJSONObject& parameters,
                                      const TimelineProject& project, double defaultLength,
                                      double minimumLength,
                                      EditPlanCompilation* warnings = nullptr);

// --- Enumerations by raw value
[[noreturn]] void throwUnsupportedEnumValue(std::string_view value, std::string_view name);

// Trimmed first (blank fails as a missing string), then matched exactly.
template <RawValueEnum E>
E requiredEnumParameter(const std::optional<std::string>& value, std::string_view name) {
    const std::string text = requiredTrimmedString(value, name);
    if (std::optional<E> found = enumFromRawValue<E>(text)) return *found;
    throwUnsupportedEnumValue(text, name);
}

// Matched as given, untrimmed; an empty text matches nothing.
template <RawValueEnum E>
std::optional<E> optionalEnumParameter(const std::optional<std::string>& value,
                                       std::string_view name) {
    if (!value) return std::nullopt;
    if (std::optional<E> found = enumFromRawValue<E>(*value)) return found;
    throwUnsupportedEnumValue(*value, name);
}

}  // namespace vexelo
