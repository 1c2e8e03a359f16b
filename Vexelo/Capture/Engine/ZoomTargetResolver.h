#pragma once

// The live zoom focus of a running recording: the rectangle a zoom of `zoomLevel` would show,
// centred on the code editor's current line when an editor in front reports its state, on the
// pointer otherwise.

#include <string_view>

#include "Vexelo/Foundation/Enum.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"

namespace vexelo {

struct ContextSnapshot;
struct IDEState;

enum class ZoomFocusSource { cursor, axElement, ideSelection, manual, scriptHint };

template <>
struct EnumTraits<ZoomFocusSource> {
    static constexpr std::string_view name = "ZoomFocusSource";
    static constexpr EnumCase<ZoomFocusSource> cases[] = {
        {ZoomFocusSource::cursor, "cursor"},
        {ZoomFocusSource::axElement, "axElement"},
        {ZoomFocusSource::ideSelection, "ideSelection"},
        {ZoomFocusSource::manual, "manual"},
        {ZoomFocusSource::scriptHint, "scriptHint"},
    };
};

struct ZoomFocusTarget {
    // In the coordinates of the bounds it was resolved in.
    CanvasRect rect;
    // 0…1.
    float confidence = 0;
    ZoomFocusSource source = ZoomFocusSource::cursor;

    bool operator==(const ZoomFocusTarget&) const = default;
};

class ZoomTargetResolver {
public:
    // The capture bounds divided by it give the focus size.
    float zoomLevel = 2.0f;

    // A rectangle of the bounds' size divided by `zoomLevel`, kept inside the bounds (a level
    // below 1 overhangs them on the low side). A level that is not a positive finite number is
    // refused and shows the whole bounds.
    ZoomFocusTarget focusRect(const ContextSnapshot& snapshot, const CanvasRect& bounds) const;

    // How sure an editor-based focus is: a selection says most, then a known function, then a
    // code language.
    static float ideFocusConfidence(const IDEState& state);
};

// Whether an editor language identifier names a programming, markup, data or shell language.
bool isCodeLanguage(std::string_view identifier);

}  // namespace vexelo
