/*
 * Routes an edit operation to the one overload that carries it out, and proves at compile time
 * that there is exactly one. The case table is included twice: once to assert that each payload
 * has its overload in the named group and nowhere else, once to build an array of groups indexed
 * by case number. At run time the operation's visit yields the typed payload, its case number
 * picks the group from that array, and reduceInGroup makes the call. The per-group entries filter
 * by group first and then take the same path.
 */
#include "Vexelo/TimelineEditor/Reducer/TimelineEditReducer.h"

#include <cmath>
#include <concepts>
#include <type_traits>

#include "Vexelo/TimelineEditor/Reducer/ReduceOverlaysAndPrivacyCases.h"
#include "Vexelo/TimelineEditor/Reducer/ReduceProjectSettingsCases.h"
#include "Vexelo/TimelineEditor/Reducer/ReduceSelectionAndClipsCases.h"
#include "Vexelo/TimelineEditor/Reducer/ReduceStyleSettingsCases.h"
#include "Vexelo/TimelineEditor/Reducer/ReduceTransitionsCases.h"
#include "Vexelo/TimelineEditor/Reducer/ReduceWebcamLayoutCases.h"
#include "Vexelo/TimelineEditor/Reducer/ReduceZoomAndCursorCases.h"

namespace vexelo {

namespace {

using Op = TimelineEditOperation;
using Group = TimelineEditHandlerGroup;

// Whether group G has an overload for payload P. The project settings work on the project
// alone, except those that read the context (the music catalogue); every other group gets the
// whole context.
template <Group G, class P>
constexpr bool groupHandles = false;

// Tells the two project settings signatures apart. The build check and reduceInGroup read this
// same flag, so the overload that was checked is the one that gets called.
template <class P>
constexpr bool projectSettingsReadContext = requires(TimelineEditContext& context,
                                                     const P& payload) {
    { project_settings::reduce(context, payload) } -> std::same_as<bool>;
};

// Either signature will do here. A payload with both still counts as one group, and the context
// overload then wins in reduceInGroup.
template <class P>
constexpr bool groupHandles<Group::projectSettings, P> = projectSettingsReadContext<P> ||
                                                         requires(TimelineProject& project,
                                                                  const P& payload) {
    { project_settings::reduce(project, payload) } -> std::same_as<bool>;
};

// The probe has to stay the same call that reduceInGroup makes, or the check would vouch for a
// call that is never made. A result merely convertible to bool does not pass.
#define VEXELO_GROUP_HANDLES(group, ns)                             \
    template <class P>                                              \
    constexpr bool groupHandles<Group::group, P> =                  \
        requires(TimelineEditContext & context, const P& payload) { \
        { ns::reduce(context, payload) } -> std::same_as<bool>;     \
    };
VEXELO_GROUP_HANDLES(selectionAndClips, selection_and_clips)
VEXELO_GROUP_HANDLES(transitions, transitions)
VEXELO_GROUP_HANDLES(zoomAndCursor, zoom_and_cursor)
VEXELO_GROUP_HANDLES(overlaysAndPrivacy, overlays_and_privacy)
VEXELO_GROUP_HANDLES(styleSettings, style_settings)
VEXELO_GROUP_HANDLES(webcamLayout, webcam_layout)
#undef VEXELO_GROUP_HANDLES

template <class P>
constexpr int groupsHandling =
    groupHandles<Group::projectSettings, P> + groupHandles<Group::selectionAndClips, P> +
    groupHandles<Group::transitions, P> + groupHandles<Group::zoomAndCursor, P> +
    groupHandles<Group::overlaysAndPrivacy, P> + groupHandles<Group::styleSettings, P> +
    groupHandles<Group::webcamLayout, P>;

// Every case has exactly one overload, in the group the case table names for it.
#define VEXELO_FIELD(type, label)
// The first assertion catches an overload placed in the wrong group, the second a duplicate. A
// zoomAndCursor payload that also had an overload in transitions would add up to 2 and stop the
// build.
#define VEXELO_EDIT_CASE(number, name, Payload, group, recorded, fields) \
    static_assert(groupHandles<Group::group, Op::Payload>,               \
                  #name " has no overload in its group, " #group);       \
    static_assert(groupsHandling<Op::Payload> == 1,                      \
                  #name " has an overload in more than one group");
#include "Vexelo/Model/TimelineEditOperationCases.def"
#undef VEXELO_EDIT_CASE
#undef VEXELO_FIELD

// The group column of the case table, by case number.
constexpr Group caseGroups[] = {
#define VEXELO_FIELD(type, label)
#define VEXELO_EDIT_CASE(number, name, Payload, group, recorded, fields) Group::group,
#include "Vexelo/Model/TimelineEditOperationCases.def"
#undef VEXELO_EDIT_CASE
#undef VEXELO_FIELD
};
// The array is indexed by P::caseNumber, so a row's position in the table, counted from 0, must
// equal its case number. This line compares the count alone.
static_assert(std::size(caseGroups) == Op::caseCount);

template <Group G, class P>
bool reduceInGroup(TimelineEditContext& context, const P& payload) {
    // This test comes before the plain project settings branch, which would otherwise take these
    // payloads and hand them only the project. The last branch names no group, so a new group
    // needs a branch of its own above it.
    if constexpr (G == Group::projectSettings && projectSettingsReadContext<P>)
        return project_settings::reduce(context, payload);
    else if constexpr (G == Group::projectSettings)
        return project_settings::reduce(context.project, payload);
    else if constexpr (G == Group::selectionAndClips)
        return selection_and_clips::reduce(context, payload);
    else if constexpr (G == Group::transitions)
        return transitions::reduce(context, payload);
    else if constexpr (G == Group::zoomAndCursor)
        return zoom_and_cursor::reduce(context, payload);
    else if constexpr (G == Group::overlaysAndPrivacy)
        return overlays_and_privacy::reduce(context, payload);
    else if constexpr (G == Group::styleSettings)
        return style_settings::reduce(context, payload);
    else
        return webcam_layout::reduce(context, payload);
}

bool reduceIfInGroup(Group group, TimelineEditContext& context,
                     const TimelineEditOperation& operation) {
    // The group is compared first, so an operation of another group gives false before any handler
    // runs.
    return operation.handlerGroup() == group && reduceTimelineEdit(context, operation);
}

}  // namespace

bool reduceTimelineEdit(TimelineEditContext& context, const TimelineEditOperation& operation) {
    return operation.visit([&context](const auto& payload) -> bool {
        using P = std::decay_t<decltype(payload)>;
        // The payload type fixes the case number and so the group, which lets the branch be chosen
        // at compile time; only the visit itself decides at run time.
        return reduceInGroup<caseGroups[P::caseNumber]>(context, payload);
    });
}

bool reduceProjectSettings(TimelineEditContext& context, const TimelineEditOperation& operation) {
    return reduceIfInGroup(Group::projectSettings, context, operation);
}
bool reduceSelectionAndClips(TimelineEditContext& context, const TimelineEditOperation& operation) {
    return reduceIfInGroup(Group::selectionAndClips, context, operation);
}
bool reduceTransitions(TimelineEditContext& context, const TimelineEditOperation& operation) {
    return reduceIfInGroup(Group::transitions, context, operation);
}
bool reduceZoomAndCursor(TimelineEditContext& context, const TimelineEditOperation& operation) {
    return reduceIfInGroup(Group::zoomAndCursor, context, operation);
}
bool reduceOverlaysAndPrivacy(TimelineEditContext& context,
                              const TimelineEditOperation& operation) {
    return reduceIfInGroup(Group::overlaysAndPrivacy, context, operation);
}
bool reduceStyleSettings(TimelineEditContext& context, const TimelineEditOperation& operation) {
    return reduceIfInGroup(Group::styleSettings, context, operation);
}
bool reduceWebcamLayout(TimelineEditContext& context, const TimelineEditOperation& operation) {
    return reduceIfInGroup(Group::webcamLayout, context, operation);
}

double clampedTimelineTime(const TimelineProject& project, double time) {
    // The finite test is needed for NaN, which compares false with everything and would otherwise
    // come out as the duration. Positive infinity gives 0 as well, not the end.
    if (!std::isfinite(time) || time <= 0) return 0;
    return time < project.duration ? time : project.duration;
}

}  // namespace vexelo
