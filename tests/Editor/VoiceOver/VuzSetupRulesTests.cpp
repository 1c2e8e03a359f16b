/*
 * Checks the pure display rules of the voice-over setup: time texts, the level meter's width and
 * the look of the record button. Each is a function of its arguments, so tables of inputs and
 * results are enough.
 */
#include <gtest/gtest.h>

#include "Vexelo/Editor/VoiceOver/TimelineVuzSetup.h"

namespace vexelo {
namespace {

TEST(VuzSetupRules, TimeText) {
    // Seconds are cut, not rounded, negative times read as zero, and minutes run past 59 without
    // turning into hours.
    const std::pair<double, const char*> cases[] = {
        {0, "0:00"}, {59.99, "0:59"}, {61, "1:01"}, {3600, "60:00"}, {-5, "0:00"}, {0.7, "0:00"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(vuzTimeText(seconds), text) << seconds;
    TimelineVuzReviewTake take;
    take.duration = 12.34;
    take.start = 75.9;
    EXPECT_EQ(vuzReviewLine(take), "Recorded 12.3 s from 1:15");
}

TEST(VuzSetupRules, LevelMeterFill) {
    EXPECT_DOUBLE_EQ(vuzLevelMeterFillWidth(0, 200), 4);
    // The fill never drops below 4, so silence still shows a sliver, and levels above 1 stop at
    // the full width.
    EXPECT_DOUBLE_EQ(vuzLevelMeterFillWidth(-1, 200), 4);
    EXPECT_DOUBLE_EQ(vuzLevelMeterFillWidth(0.5, 200), 100);
    EXPECT_DOUBLE_EQ(vuzLevelMeterFillWidth(1.7, 200), 200);
}

TEST(VuzSetupRules, RecordButtonFollowsThePhase) {
    using Kind = TimelineVuzPhase::Kind;
    const std::pair<TimelineVuzPhase, VuzRecordButtonLook> cases[] = {
        {{Kind::idle}, {"Record dub", "mic.circle.fill", false}},
        {{Kind::setup}, {"Record dub", "mic.circle.fill", false}},
        {{Kind::starting}, {"Cancel dub recording", "xmark.circle.fill", true}},
        {{Kind::countdown, 2}, {"Cancel dub recording", "xmark.circle.fill", true}},
        {{Kind::recording}, {"Stop dub recording", "stop.circle.fill", true}},
        {{Kind::review},
         {"Review current dub take before recording again", "mic.circle.fill", false}},
    };
    for (const auto& [phase, look] : cases) EXPECT_EQ(vuzRecordButtonLook(phase), look);
}

}  // namespace
}  // namespace vexelo
