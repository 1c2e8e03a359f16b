#pragma once

// Parameter readings that several operation families need beyond the shared readers: integers
// that refuse what no integer can hold, package paths that must stay inside the package, a time
// brought into the working project, and the agent's colour and rectangle records as the
// project's.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Vexelo/Agent/EditPlans/EditPlanParameterReaders.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Protocol/Agent/VexelAgentValuePayloads.h"
#include "Vexelo/Protocol/Agent/VexelEditPlan.h"

namespace vexelo {

struct TimelineProject;

// A finite number cut toward zero; a number no 64-bit signed integer can hold is refused as an
// invalid request rather than cast or passed over.
std::optional<std::int64_t> planIntegerParameter(const VexelEditPlanOperation& operation,
                                                 std::string_view key);

// Refuses, as an invalid request naming the parameter, a file path an agent gave that does not
// resolve inside the project's package: previews and exports open what the project names, and
// must never read a file elsewhere on an agent's word. A path that is blank once trimmed names
// no file and passes.
void requirePathInsidePackage(std::string_view parameterName, std::string_view path,
                              const TimelineProject& project);

// Inside 0...duration; a time that is not finite is 0, and so is every time of a project whose
// duration is not above 0.
double laneTimeInProject(double time, const TimelineProject& project);
// "time" when it is a finite number, else the playhead, inside the project. A given time that
// had to move into the project is reported to `warnings`.
double laneTimeOrPlayhead(const VexelEditPlanOperation& operation, const TimelineProject& project,
                          EditPlanCompilation* warnings = nullptr);
// Why a time was moved into the project, for such a warning.
std::string projectTimeRangeText(const TimelineProject& project);

TimelineRGBAColor timelineColor(const VexelRGBAColorPayload& color);
// The member decoded as a colour; absent when it does not decode.
std::optional<TimelineRGBAColor> timelineColorParameter(const VexelEditPlanOperation& operation,
                                                        std::string_view key);
TimelineNormalizedRect timelineRect(const VexelRectPayload& rect);

// Each sets `field` from the parameter when it is present and of its kind, and leaves it alone
// otherwise.
void replaceNumberParameter(const VexelEditPlanOperation& operation, std::string_view key,
                            double& field);
void replaceBoolParameter(const VexelEditPlanOperation& operation, std::string_view key,
                          bool& field);
void replaceColorParameter(const VexelEditPlanOperation& operation, std::string_view key,
                           TimelineRGBAColor& field);
// A present text that names no case fails as an unsupported value.
template <RawValueEnum E>
void replaceEnumParameter(const VexelEditPlanOperation& operation, std::string_view key, E& field) {
    if (auto text = operation.readString(key)) field = requiredEnumParameter<E>(text, key);
}

}  // namespace vexelo
