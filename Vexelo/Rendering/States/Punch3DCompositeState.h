#pragma once

// The 3D punch in effect at one output time: the tilt, a small zoom, the perspective distance,
// a sideways shift and how strongly the punch acts at that instant.

namespace vexelo {

struct TimelineProject;

struct Punch3DCompositeState {
    bool isActive = false;
    double rotateXDeg = 0;
    double rotateYDeg = 0;
    // Always 0: punches never roll.
    double rotateZDeg = 0;
    // 1…1.04
    double scale = 1;
    double perspective = 1500;
    // −0.25…0.25 times the envelope.
    double lateralOffset = 0;
    // 0…1
    double envelope = 0;

    bool operator==(const Punch3DCompositeState&) const = default;

    // The punch of `project` at output time `t` seconds, or the resting state when none covers t.
    static Punch3DCompositeState evaluate(const TimelineProject& project, double t);
};

}  // namespace vexelo
