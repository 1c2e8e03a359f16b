#pragma once

// A project with one screencast track cut at 10 s: clips 0…10 and 10…20 from two different
// source ranges, so the seam is a real cut that takes a transition.

#include "EditorFixtures.h"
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

}  // namespace vexelo::fixtures
