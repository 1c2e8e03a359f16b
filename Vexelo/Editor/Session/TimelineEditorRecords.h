#pragma once

// Small values the editor's views share that are not part of the saved project.

#include <string>

#include "Vexelo/Foundation/Enum.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"

namespace vexelo {

// A freeze frame waiting for the user to confirm its length.
struct FrameHoldRequest {
    Uuid id = Uuid::random();
    Uuid clipID;
    std::string trackID;
    double time = 0;

    bool operator==(const FrameHoldRequest&) const = default;
};

// Where two clips of one track touch and can be merged or joined by a transition.
struct TrackMergeSeam {
    Uuid leftClipID;
    Uuid rightClipID;
    // The left clip's end.
    double t = 0;

    // "<left>-<right>".
    std::string id() const;

    bool operator==(const TrackMergeSeam&) const = default;
};

enum class TimelineSpotlightResizeHandle { topLeft, topRight, bottomLeft, bottomRight };

template <>
struct EnumTraits<TimelineSpotlightResizeHandle> {
    static constexpr std::string_view name = "TimelineSpotlightResizeHandle";
    static constexpr EnumCase<TimelineSpotlightResizeHandle> cases[] = {
        {TimelineSpotlightResizeHandle::topLeft, "topLeft"},
        {TimelineSpotlightResizeHandle::topRight, "topRight"},
        {TimelineSpotlightResizeHandle::bottomLeft, "bottomLeft"},
        {TimelineSpotlightResizeHandle::bottomRight, "bottomRight"},
    };
};

// The spotlight `rect` (fractions of the frame, y down) with the handle's corner moved by
// (dx, dy) and the opposite edges kept: it stays inside the frame and at least 0.01 on each
// side, the minimum size winning where the two collide.
TimelineNormalizedRect resizedRect(TimelineSpotlightResizeHandle handle,
                                   const TimelineNormalizedRect& rect, double dx, double dy);

// What the sidebar shows: the inspector or the timeline assistant.
enum class EditorSidebarMode { ui, ai };

template <>
struct EnumTraits<EditorSidebarMode> {
    static constexpr std::string_view name = "EditorSidebarMode";
    static constexpr EnumCase<EditorSidebarMode> cases[] = {
        {EditorSidebarMode::ui, "ui"},
        {EditorSidebarMode::ai, "ai"},
    };
};

// Whether a split cuts the selected track only or every track.
enum class TimelineSplitScope { selected, all };

template <>
struct EnumTraits<TimelineSplitScope> {
    static constexpr std::string_view name = "TimelineSplitScope";
    static constexpr EnumCase<TimelineSplitScope> cases[] = {
        {TimelineSplitScope::selected, "selected"},
        {TimelineSplitScope::all, "all"},
    };
};

}  // namespace vexelo
