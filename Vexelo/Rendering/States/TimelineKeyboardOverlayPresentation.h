#pragma once

// What the keystroke overlay shows at one time of the timeline: the key caps of the newest key
// pressed within the display duration, or the word a run of typed characters spells. The export
// draws it into every frame; the editor preview shows it over the canvas. The typing of a secret
// the scan found is never shown while the redaction hides the secret (its line's characters and
// spaces; its shortcuts and named keys still are), so the overlay cannot spell what the frame
// hides.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineCursorSettings.h"

namespace vexelo {

struct TimelineProject;
struct TimelineKeystrokeEvent;

struct TimelineKeyboardOverlayPresentation {
    // The keystroke shown: the newest one of a typing run.
    Uuid eventID;
    // One per key cap, left to right.
    std::vector<std::string> labels;
    // The project's settings at the time of the call.
    TimelineKeyboardOverlaySettings settings;

    // The preview compares presentations to tell whether the overlay changed.
    bool operator==(const TimelineKeyboardOverlayPresentation&) const;

    // Nothing when the overlay is off or no key is to be shown at `time` (seconds).
    static std::optional<TimelineKeyboardOverlayPresentation> evaluate(
        const TimelineProject& project, double time);

    // The key-cap labels of one keystroke: each leading modifier symbol alone, then the rest of
    // the combo, or the key's name when the rest is blank. Possibly none.
    static std::vector<std::string> keyLabels(const TimelineKeystrokeEvent& event);

    // The text typed by the run of plain or shifted characters and spaces that ends with
    // `event`, letters as typed, or nothing when the event is no such character or space, typed
    // a secret, or the run spells nothing (a space on its own). The run starts after the last
    // key that typed a secret.
    static std::optional<std::string> typingRunLabel(const TimelineProject& project,
                                                     const TimelineKeystrokeEvent& event,
                                                     double time, double displayDuration);

    // The shown name of a named key ("Return", "Space", the arrows...), by virtual key code.
    static std::optional<std::string> keyName(std::uint16_t keyCode);
};

// How far the overlay's container sits from its edge (the bottom or the top) of a frame or canvas
// `height` high; a visible subtitle lifts a bottom overlay above it. The export's layout and the
// preview's view both place the overlay by it.
double keyboardOverlayEdgePadding(TimelineKeyboardOverlayPosition position, bool subtitleVisible,
                                  double height);

}  // namespace vexelo
