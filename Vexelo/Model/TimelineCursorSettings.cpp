#include "Vexelo/Model/TimelineCursorSettings.h"

namespace vexelo {

const TimelineCursorSettings& TimelineCursorSettings::defaultValue() {
    static const TimelineCursorSettings value{};
    return value;
}

const TimelineKeyboardOverlaySettings& TimelineKeyboardOverlaySettings::defaultValue() {
    static const TimelineKeyboardOverlaySettings value{};
    return value;
}

}  // namespace vexelo
