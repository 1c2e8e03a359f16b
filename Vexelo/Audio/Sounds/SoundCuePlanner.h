#pragma once

// The sound hits that accompany a project's visual events: transitions, zooms and 3D punches,
// clicks, and the entrances and exits of annotations and visual assets. A pure function of the
// project, so that the preview and the export hear the same cues.

#include <string>
#include <vector>

#include "Vexelo/Audio/Sounds/SoundCue.h"

namespace vexelo {

struct TimelineProject;
struct TimelineClipTransition;
struct SoundEffectsCatalog;

struct SoundCuePlanner {
    SoundCuePlanner() = delete;

    // A click that began a browser text selection and the time the selection was reported.
    struct SelectionGesture {
        double start = 0;
        double end = 0;
        bool operator==(const SelectionGesture&) const = default;
    };

    // Every source's cues in ascending time, ties within 0.0001 s by id; empty when sound
    // effects are off. The one-argument forms read SoundEffectsCatalog::shared().
    static std::vector<SoundCue> plan(const TimelineProject& project);
    static std::vector<SoundCue> plan(const TimelineProject& project,
                                      const SoundEffectsCatalog& catalog);

    // The transition's own sound when it is a catalogue transition sound, else its kind's.
    static std::string transitionSoundID(const TimelineClipTransition& transition);
    static std::string transitionSoundID(const TimelineClipTransition& transition,
                                         const SoundEffectsCatalog& catalog);

    // The sources, each in its own order.
    static std::vector<SoundCue> transitionCues(const TimelineProject& project,
                                                const SoundEffectsCatalog& catalog);
    // Zoom segments, then 3D punches.
    static std::vector<SoundCue> zoomCues(const TimelineProject& project);
    // In click order, a press cue directly followed by its release cue.
    static std::vector<SoundCue> clickCues(const TimelineProject& project,
                                           const SoundEffectsCatalog& catalog);
    static std::vector<SoundCue> animationCues(const TimelineProject& project);

    // Sorted by start.
    static std::vector<SelectionGesture> selectionGestures(const TimelineProject& project);
};

}  // namespace vexelo
