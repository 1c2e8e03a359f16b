/*
 * Exercises the clock that removes paused stretches from a recording's timeline, in host time for
 * samples and in wall dates for events. Tests feed it pauses and resumes in time order, then ask
 * where a sample, a decode time, a duration or a date lands. A time inside a pause has no place in
 * the recording and gives nothing; a later one moves back by the total length of the pauses before
 * it. Most tests share one fixture of two completed pauses, and some add a third that stays open.
 */
#include <gtest/gtest.h>

#include "Vexelo/Capture/Engine/CaptureSampleBuffer.h"
#include "Vexelo/Capture/Engine/RecordingPauseClock.h"

namespace vexelo {
namespace {

HostTime pauseClockSeconds(double s) {
    return HostTime::fromSeconds(s);
}

// Builds a sample around an empty audio buffer, since only timing and the buffer's identity matter
// here. A time passed as nullopt is left unset in the timing, which lets a test check that no
// decode time is invented.
CaptureSampleBuffer pauseClockSample(std::optional<double> pts, std::optional<double> dts,
                                     std::optional<double> duration = 0.033) {
    CaptureSampleTiming timing;
    if (pts) timing.presentationTimeStamp = pauseClockSeconds(*pts);
    if (dts) timing.decodeTimeStamp = pauseClockSeconds(*dts);
    if (duration) timing.duration = pauseClockSeconds(*duration);
    return CaptureSampleBuffer(
        std::shared_ptr<const CaptureAudioBuffer>(std::make_shared<CaptureAudioBuffer>()),
        {timing});
}

// Two completed pauses, [10, 12) and [20, 23) host seconds, wall dates 1000 s further on.
RecordingPauseClock& twoPauses(RecordingPauseClock& clock) {
    // Needs a clock with no open pause, because a second pause is refused and the results are not
    // checked here. The pauses last 2 s and 3 s, so later times move back by 5 s.
    clock.pause(pauseClockSeconds(10), Date{1010});
    clock.resume(pauseClockSeconds(12), Date{1012});
    clock.pause(pauseClockSeconds(20), Date{1020});
    clock.resume(pauseClockSeconds(23), Date{1023});
    return clock;
}

TEST(RecordingPauseClock, RetimesSamplesAroundCompletedPauses) {
    struct Case {
        const char* name;
        double pts;
        std::optional<double> expected;  // nothing: dropped
    };
    // Pauses are half-open: 10.0 is already dropped, while 12.0 is kept and becomes 12 - 2 = 10.0,
    // joining the picture before the pause without a gap. At 30.0 both pauses count: 30 - 2 - 3 =
    // 25.0.
    const Case cases[] = {
        {"before any pause keeps its time", 5.0, 5.0},
        {"at a pause start is dropped", 10.0, std::nullopt},
        {"inside a pause is dropped", 11.5, std::nullopt},
        {"at a resume moves back by the whole pause", 12.0, 10.0},
        {"between pauses moves back by the first", 15.0, 13.0},
        {"after both moves back by their sum", 30.0, 25.0},
    };
    RecordingPauseClock clock;
    twoPauses(clock);
    for (const Case& c : cases) {
        const CaptureSampleBuffer sample = pauseClockSample(c.pts, std::nullopt);
        const auto retimed = clock.retimedSampleBuffer(sample);
        // Must stop the test on a mismatch, as the lines below dereference the expected value.
        ASSERT_EQ(retimed.has_value(), c.expected.has_value()) << c.name;
        if (!retimed) continue;
        EXPECT_EQ(retimed->presentationTimeStamp(), pauseClockSeconds(*c.expected)) << c.name;
        EXPECT_EQ(retimed->timing().front().duration, pauseClockSeconds(0.033)) << c.name;
        EXPECT_FALSE(retimed->timing().front().decodeTimeStamp) << c.name;
        // The media data is shared, not copied.
        EXPECT_EQ(retimed->audioBuffer(), sample.audioBuffer()) << c.name;
    }
}

TEST(RecordingPauseClock, ShiftsDecodeTimesByThePausesBeforeThemselves) {
    RecordingPauseClock clock;
    twoPauses(clock);
    // The two stamps straddle the second pause. Presentation at 24 lies after both and becomes 24
    // - 5 = 19; decode at 19 lies after the first only and becomes 19 - 2 = 17. Shifting both by 5
    // would put decode at 14.
    const CaptureSampleBuffer sample = pauseClockSample(24.0, 19.0);
    const auto retimed = clock.retimedSampleBuffer(sample);
    ASSERT_TRUE(retimed);
    EXPECT_EQ(retimed->presentationTimeStamp(), pauseClockSeconds(19.0));
    EXPECT_EQ(retimed->timing().front().decodeTimeStamp, pauseClockSeconds(17.0));
    EXPECT_EQ(retimed->audioBuffer(), sample.audioBuffer());
}

TEST(RecordingPauseClock, AnOpenPauseDropsLaterSamplesOnly) {
    RecordingPauseClock clock;
    twoPauses(clock);
    EXPECT_TRUE(clock.pause(pauseClockSeconds(40), Date{1040}));
    EXPECT_FALSE(clock.pause(pauseClockSeconds(45), Date{1045})) << "the first start stands";
    EXPECT_FALSE(clock.retimedSampleBuffer(pauseClockSample(40, std::nullopt)));
    EXPECT_FALSE(clock.retimedSampleBuffer(pauseClockSample(44, std::nullopt)));
    // An open pause leaves earlier samples alone: 39 loses only the 5 s of completed pauses and
    // becomes 34.
    const auto before = clock.retimedSampleBuffer(pauseClockSample(39, std::nullopt));
    ASSERT_TRUE(before);
    EXPECT_EQ(before->presentationTimeStamp(), pauseClockSeconds(34));
    // With no resume yet, the pause has no end, however late the time asked about.
    EXPECT_TRUE(clock.isPaused(pauseClockSeconds(100)));
}

TEST(RecordingPauseClock, PauseAndResumeRefuseTheWrongState) {
    RecordingPauseClock clock;
    // With no pause open there is nothing to close, so the resume is refused.
    EXPECT_FALSE(clock.resume(pauseClockSeconds(1), Date{1}));
    EXPECT_TRUE(clock.pause(pauseClockSeconds(5), Date{5}));
    // A resume before the pause's start closes an empty pause that shifts nothing.
    EXPECT_TRUE(clock.resume(pauseClockSeconds(4), Date{4}));
    ASSERT_EQ(clock.completedIntervals().size(), 1u);
    // The end is held at the start, 5 rather than 4, in both host and wall time. A negative length
    // would push later samples forward; here 9 stays 9.
    EXPECT_EQ(clock.completedIntervals()[0].hostEnd, pauseClockSeconds(5));
    EXPECT_EQ(clock.completedIntervals()[0].wallEnd, Date{5});
    const auto later = clock.retimedSampleBuffer(pauseClockSample(9, std::nullopt));
    ASSERT_TRUE(later);
    EXPECT_EQ(later->presentationTimeStamp(), pauseClockSeconds(9));
}

TEST(RecordingPauseClock, RecordedDurationStandsStillWhilePaused) {
    RecordingPauseClock clock;
    const HostTime start = pauseClockSeconds(100);
    EXPECT_DOUBLE_EQ(clock.recordedDuration(pauseClockSeconds(103), start), 3.0);
    clock.pause(pauseClockSeconds(103), Date{3});
    EXPECT_DOUBLE_EQ(clock.recordedDuration(pauseClockSeconds(103), start), 3.0);
    // While paused, the duration freezes at the pause's start, 103 - 100 = 3, whatever the current
    // time.
    EXPECT_DOUBLE_EQ(clock.recordedDuration(pauseClockSeconds(108), start), 3.0);
    clock.resume(pauseClockSeconds(110), Date{10});
    // The 7 s pause is taken out: 112 - 100 - 7 = 5.
    EXPECT_DOUBLE_EQ(clock.recordedDuration(pauseClockSeconds(112), start), 5.0);
    EXPECT_EQ(clock.recordedDuration(pauseClockSeconds(90), start), 0.0) << "start after now";
}

TEST(RecordingPauseClock, RecordingTimeOfDates) {
    struct Case {
        const char* name;
        double date;
        std::optional<double> expected;
    };
    // Dates are measured from a start at 1000 with the wall side of the pauses: 1015 gives 15 - 2
    // = 13 and 1030 gives 30 - 5 = 25. The open pause excludes its own start, 1040, and every date
    // after it.
    const Case cases[] = {
        {"before the start", 999.0, std::nullopt},
        {"before any pause", 1005.0, 5.0},
        {"inside a completed pause", 1011.0, std::nullopt},
        {"after a completed pause", 1015.0, 13.0},
        {"after both pauses", 1030.0, 25.0},
        {"at the open pause's start", 1040.0, std::nullopt},
        {"after the open pause's start", 1050.0, std::nullopt},
    };
    RecordingPauseClock clock;
    twoPauses(clock);
    clock.pause(pauseClockSeconds(40), Date{1040});
    for (const Case& c : cases) {
        const auto time = clock.recordingTime(Date{c.date}, Date{1000});
        ASSERT_EQ(time.has_value(), c.expected.has_value()) << c.name;
        if (time) {
            EXPECT_DOUBLE_EQ(*time, *c.expected) << c.name;
        }
    }
}

TEST(RecordingPauseClock, ResetForgetsEveryPause) {
    RecordingPauseClock clock;
    twoPauses(clock);
    // Leaves a pause open so that the reset has to clear it as well as the completed ones.
    clock.pause(pauseClockSeconds(40), Date{1040});
    clock.reset();
    EXPECT_TRUE(clock.completedIntervals().empty());
    EXPECT_FALSE(clock.isPaused(pauseClockSeconds(50)));
    const auto retimed = clock.retimedSampleBuffer(pauseClockSample(30, std::nullopt));
    ASSERT_TRUE(retimed);
    EXPECT_EQ(retimed->presentationTimeStamp(), pauseClockSeconds(30));
    // The wall side is forgotten too: 1030 now gives the full 30 s instead of 25.
    EXPECT_EQ(clock.recordingTime(Date{1030}, Date{1000}), 30.0);
}

}  // namespace
}  // namespace vexelo
