#pragma once

// A project with one screencast track cut at 10 s: clips 0…10 and 10…20 from two different
// source ranges, so the seam is a real cut that takes a transition; and a sound catalogue of two
// transition sounds.

#include "EditorFixtures.h"
#include "Vexelo/Audio/Sounds/SoundEffectsCatalog.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo::fixtures {

struct AnimationTestProject {
    Uuid leading = fixtureID(1);
    Uuid trailing = fixtureID(2);
    TimelineProject project;

    explicit AnimationTestProject(double trailingSourceStart = 30) {
        project.duration = project.sourceDuration = project.outPoint = 20;
        project.tracks = {fixtureTrack("screen", TimelineTrackKind::screencast)};
        project.trackClips = {
            fixtureClip(leading, "screen", 0, 10, 0, 10),
            fixtureClip(trailing, "screen", 10, 20, trailingSourceStart, trailingSourceStart + 10)};
    }
};

inline SoundEffectsCatalog transitionSoundCatalog() {
    SoundEffectsCatalog catalog;
    const std::pair<const char*, const char*> sounds[] = {{"vexel-whoosh-soft", "Soft whoosh"},
                                                          {"vexel-whoosh-deep", "Deep whoosh"}};
    for (const auto& [id, title] : sounds) {
        const SoundEffectTrack track(id, title, SoundEffectCategory::transition, {}, {});
        catalog.sounds.push_back(track);
        catalog.soundsByID.emplace(id, track);
        catalog.soundsByCategory[SoundEffectCategory::transition].push_back(track);
    }
    return catalog;
}

}  // namespace vexelo::fixtures
