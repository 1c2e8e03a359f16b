#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/WebcamCompositeState.h"

namespace vexelo {
namespace webcam_composite_state_tests {

TEST(WebcamCompositeStateLayout, ScaleInStartsFromTheRecordedCorner) {
    TimelineProject p;
    p.duration = 10;
    p.outputAspectPreset = TimelineOutputAspectPreset::ratio16x9;
    TimelineWebcamStyleKeyframe style;
    style.shape = "circle";
    style.position = "bottomRight";
    style.size = 0.2;
    style.opacity = 1;
    p.webcamStyleKeyframes = {style};
    TimelineWebcamLayoutSegment s;
    s.start = 2;
    s.end = 6;
    s.positionX = 0.5;
    s.positionY = 0.5;
    s.size = 0.3;
    s.opacity = 1;
    s.isVisible = true;
    s.transitionIn = TimelineWebcamLayoutTransition::scale;
    s.transitionInDuration = 1;
    p.webcamLayoutEnabled = true;
    p.webcamLayoutSegments = {s};

    // The recorded corner: 0.03 of the width from the right edge and from the bottom, for a
    // 0.2-wide picture on a 16:9 output.
    const double aspect = 16.0 / 9.0;
    const double cornerX = 0.97 - 0.1;
    const double cornerY = 1 - 0.03 * aspect - 0.2 * aspect * 0.5625 / 2;
    // Elastic ease at 0.1: 1 + 2^-1 · sin(0.25 · 2π/3) = 1.25.
    const double e = 1 + 0.5 * std::sin(0.25 * 2 * std::numbers::pi / 3);
    const WebcamCompositeState state = WebcamCompositeState::evaluate(p, std::nullopt, 2.1);
    EXPECT_NEAR(*state.customX, cornerX + (0.5 - cornerX) * e, 1e-9);
    EXPECT_NEAR(*state.customY, cornerY + (0.5 - cornerY) * e, 1e-9);
    EXPECT_NEAR(state.opacity, 1, 1e-9);  // 1.25, held to 1
    // Without a segment before it the size does not animate.
    EXPECT_NEAR(state.size, 0.3, 1e-9);
    EXPECT_TRUE(state.isVisible);
}

}  // namespace webcam_composite_state_tests
}  // namespace vexelo
