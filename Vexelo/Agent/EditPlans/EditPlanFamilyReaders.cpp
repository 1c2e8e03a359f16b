/*
 * Turns loosely typed operation parameters into values a family can put in an edit. Bad input is
 * met in one of three ways: integers out of range and paths outside the package throw, times are
 * clamped into the project, and the replace functions leave the field as it was when nothing
 * usable was read.
 */
#include "Vexelo/Agent/EditPlans/EditPlanFamilyReaders.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "Vexelo/Agent/EditPlans/EditPlanCompilation.h"
#include "Vexelo/Agent/EditPlans/EditPlanParameterReaders.h"
#include "Vexelo/Foundation/PackagePath.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"

namespace vexelo {

std::optional<std::int64_t> planIntegerParameter(const VexelEditPlanOperation& operation,
                                                 std::string_view key) {
    // A missing or unreadable number returns nothing, while a number such as 1e19, above the
    // 64-bit limit, throws, so callers can tell "not given" from "refused".
    const std::optional<double> number = operation.readNumber(key);
    if (!number) return std::nullopt;
    const std::optional<std::int64_t> integer = optionalIntegerParameter(number);
    if (!integer)
        throwInvalidEditPlanRequest("Parameter '" + std::string(key) +
                                    "' must be an integer within the 64-bit signed range.");
    return integer;
}

void requirePathInsidePackage(std::string_view parameterName, std::string_view path,
                              const TimelineProject& project) {
    // The store keeps the path trimmed, so the trimmed path is the one that will be opened.
    const std::string trimmed = trimmedWhitespaceAndNewlines(path);
    // Comes before the package check, so a blank path passes even in a project that has no
    // package.
    if (trimmed.empty()) return;
    const std::string lead = "Parameter '" + std::string(parameterName) + "' is invalid: ";
    if (project.packageURL.empty())
        throwInvalidEditPlanRequest(lead + "the project has no package to hold the file.");
    // The resolved path is dropped; the call matters only for its exception, which is rethrown
    // with the parameter's name in front.
    try {
        resolvePackagePath(project.packageURL, trimmed);
    } catch (const PackagePathError& error) {
        throwInvalidEditPlanRequest(lead + error.what());
    }
}

// With a duration of 18.85, a time of 25 becomes 18.85 and -3 becomes 0. Infinity also gives 0,
// not the end, because the finite check comes first.
double laneTimeInProject(double time, const TimelineProject& project) {
    if (!std::isfinite(time)) return 0;
    const double t = time > 0 ? time : 0;
    const double duration = project.duration > 0 ? project.duration : 0;
    return t > duration ? duration : t;
}

double laneTimeOrPlayhead(const VexelEditPlanOperation& operation, const TimelineProject& project,
                          EditPlanCompilation* warnings) {
    const std::optional<double> given = operation.time();
    const double time = laneTimeInProject(given.value_or(project.playhead), project);
    // A playhead used as the fallback may be moved too, but without a warning, since the agent did
    // not give it. Exact comparison works because a time already in range is returned unchanged.
    if (warnings && given && *given != time)
        warnings->warnChangedValue(operation.type, "time", *given, time,
                                   projectTimeRangeText(project));
    return time;
}

std::string projectTimeRangeText(const TimelineProject& project) {
    // A negative duration reads as 0, matching the clamp in laneTimeInProject.
    return fmt::format("the project runs from 0 to {} s", std::max(project.duration, 0.0));
}

TimelineRGBAColor timelineColor(const VexelRGBAColorPayload& color) {
    return {color.r, color.g, color.b, color.a};
}

std::optional<TimelineRGBAColor> timelineColorParameter(const VexelEditPlanOperation& operation,
                                                        std::string_view key) {
    if (const auto color = operation.readDecoded<VexelRGBAColorPayload>(key))
        return timelineColor(*color);
    return std::nullopt;
}

TimelineNormalizedRect timelineRect(const VexelRectPayload& rect) {
    return {rect.x, rect.y, rect.width, rect.height};
}

// `field` must already hold the value to keep, because that is what remains when the parameter is
// absent.
void replaceNumberParameter(const VexelEditPlanOperation& operation, std::string_view key,
                            double& field) {
    if (auto number = operation.readNumber(key)) field = *number;
}

void replaceBoolParameter(const VexelEditPlanOperation& operation, std::string_view key,
                          bool& field) {
    if (auto value = operation.readBool(key)) field = *value;
}

void replaceColorParameter(const VexelEditPlanOperation& operation, std::string_view key,
                           TimelineRGBAColor& field) {
    if (auto color = timelineColorParameter(operation, key)) field = *color;
}

}  // namespace vexelo
