#include "Vexelo/Model/TimelineTrackClip.h"

namespace vexelo {

std::string_view displayName(TimelineClipTransitionKind kind) {
    switch (kind) {
        case TimelineClipTransitionKind::dissolve:
            return "Cross Dissolve";
        case TimelineClipTransitionKind::dipColor:
            return "Dip to Color";
        case TimelineClipTransitionKind::slide:
            return "Slide";
        case TimelineClipTransitionKind::zoom:
            return "Zoom Punch";
        case TimelineClipTransitionKind::blur:
            return "Blur";
        case TimelineClipTransitionKind::flip:
            return "Flip";
        case TimelineClipTransitionKind::pixelate:
            return "Pixel Dissolve";
        case TimelineClipTransitionKind::wipe:
            return "Wipe";
        case TimelineClipTransitionKind::whipPan:
            return "Whip Pan";
        case TimelineClipTransitionKind::filmBurn:
            return "Film Burn";
        case TimelineClipTransitionKind::zoomWhoosh:
            return "Zoom Whoosh";
        case TimelineClipTransitionKind::warp:
            return "Chromatic Warp";
    }
    return {};
}

std::string_view shortLabel(TimelineClipTransitionKind kind) {
    switch (kind) {
        case TimelineClipTransitionKind::dissolve:
            return "D";
        case TimelineClipTransitionKind::dipColor:
            return "C";
        case TimelineClipTransitionKind::slide:
            return "S";
        case TimelineClipTransitionKind::zoom:
            return "Z";
        case TimelineClipTransitionKind::blur:
            return "B";
        case TimelineClipTransitionKind::flip:
            return "F";
        case TimelineClipTransitionKind::pixelate:
            return "Px";
        case TimelineClipTransitionKind::wipe:
            return "W";
        case TimelineClipTransitionKind::whipPan:
            return "Wh";
        case TimelineClipTransitionKind::filmBurn:
            return "Fb";
        case TimelineClipTransitionKind::zoomWhoosh:
            return "Zw";
        case TimelineClipTransitionKind::warp:
            return "Wr";
    }
    return {};
}

TimelineClipTransitionKind JSONCoder<TimelineClipTransitionKind>::decode(const JSONReader& r) {
    const JSON& j = r.json();
    if (!j.is_string()) r.failTypeMismatch("String");
    const auto& s = j.get_ref<const std::string&>();
    if (s == "glitch") return TimelineClipTransitionKind::dissolve;
    if (auto kind = enumFromRawValue<TimelineClipTransitionKind>(s)) return *kind;
    r.failDataCorrupted("Unsupported clip transition kind '" + s + "'.");
}

}  // namespace vexelo
