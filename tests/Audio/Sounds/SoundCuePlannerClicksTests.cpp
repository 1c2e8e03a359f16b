/*
 * Checks how recorded mouse clicks become sound cues. Clicks are put in time order, thinned by a
 * minimum spacing and a limit per second, and given rotating sound variants; a click followed soon
 * enough by a selection report becomes a press and a release instead. Most tests build a small
 * project, run the click planner against a test catalog and compare times, sounds and ids. The
 * pairing of clicks with selections is also tested by itself.
 */
#include <gtest/gtest.h>

#include <limits>

#include "SoundCueTestCatalog.h"
#include "Vexelo/Audio/Sounds/SoundCuePlanner.h"
#include "Vexelo/Audio/Sounds/SoundCueRules.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {
namespace click_cue_tests {

// Clicks at the default click volume (0.6) under a master volume of 1, from 0 to 30 s.
TimelineProject clickProject(std::vector<double> clickTimes,
                             const std::string& clickSound = "vexel-click-001") {
    TimelineProject p;
    p.inPoint = 0;
    p.outPoint = 30;
    p.soundEffectsSettings.masterVolume = 1;
    // With the entry gone the planner uses the default click volume; an entry left here would
    // override the 0.6 the gains below rely on.
    p.soundEffectsSettings.categorySettings.erase(SoundEffectCategory::click);
    p.cursorSettings.clickSoundID = clickSound;
    std::vector<TimelineClickEvent> clicks;
    for (double t : clickTimes) clicks.push_back({t, 0.5, 0.5});
    p.clickEvents = clicks;
    return p;
}

// Appends a selection report to those already there by rebuilding the list. An empty t stands for
// a report without a time.
void addSelection(TimelineProject& p, std::optional<double> t) {
    BrowserRecordedEventPayload event;
    event.eventType = "selection";
    event.t = t;
    std::vector<BrowserRecordedEventPayload> events(p.browserEvents.begin(), p.browserEvents.end());
    events.push_back(event);
    p.browserEvents = events;
}

std::vector<double> cueTimes(const std::vector<SoundCue>& cues) {
    std::vector<double> times;
    for (const auto& c : cues) times.push_back(c.time);
    return times;
}

class ClickCuesTest : public ::testing::Test {
protected:
    std::vector<SoundCue> clicks(const TimelineProject& p) const {
        return SoundCuePlanner::clickCues(p, catalog);
    }
    testmedia::TemporaryFolder folder;
    // Must stay below folder: members are initialised in order of declaration, and the catalog is
    // loaded from that folder's path.
    SoundEffectsCatalog catalog = cuetest::loadCueTestCatalog(folder.path());
};

TEST_F(ClickCuesTest, SpacingAndRateLimit) {
    // 0.1 s after the last click is too close, while 0.15 s is far enough.
    EXPECT_EQ(cueTimes(clicks(clickProject({1.0, 1.1}))), std::vector<double>{1.0});
    EXPECT_EQ(cueTimes(clicks(clickProject({1.0, 1.15}))), (std::vector<double>{1.0, 1.15}));

    // Every 0.122 s: eight within a second, the ninth dropped; the tenth sounds once the first
    // lies a second back, the dropped ninth not counting.
    std::vector<double> times;
    // The ninth falls at 0.976, when eight have sounded since 0. At 1.098 the click at 0 has left
    // the window, seven remain, and there is room again.
    for (int i = 0; i < 10; ++i) times.push_back(i * 0.122);
    std::vector<double> expected(times.begin(), times.begin() + 8);
    expected.push_back(times[9]);
    EXPECT_EQ(cueTimes(clicks(clickProject(times))), expected);

    // Unsorted clicks are taken in time order.
    EXPECT_EQ(cueTimes(clicks(clickProject({2.0, 1.0}))), (std::vector<double>{1.0, 2.0}));
}

TEST_F(ClickCuesTest, VariantsRotateOverAcceptedClicks) {
    // The click before the in point is neither sounded nor counted; the second of the pair at
    // 3.0/3.05 is dropped and does not count either.
    TimelineProject p = clickProject({0.5, 1, 2, 3, 3.05, 4, 5});
    p.inPoint = 1;
    const auto cues = clicks(p);
    std::vector<std::string> sounds;
    for (const auto& c : cues) sounds.push_back(c.soundID);
    EXPECT_EQ(sounds,
              (std::vector<std::string>{"vexel-click-001", "vexel-click-001~1", "vexel-click-001~2",
                                        "vexel-click-001~3", "vexel-click-001"}));
    // The number in the id counts cues from 0, so the skipped click at 0.5 leaves no gap. The time
    // in the id is the click's own.
    EXPECT_EQ(cues[0].id, "click-0-1.0-click-vexel-click-001");
    EXPECT_EQ(cues[4].id, "click-4-5.0-click-vexel-click-001");
    for (const auto& c : cues) {
        // The variant stays the chosen sound, whichever rotated one is played.
        EXPECT_EQ(c.variant, "vexel-click-001");
        EXPECT_EQ(c.category, SoundEffectCategory::click);
        EXPECT_DOUBLE_EQ(c.gain, 0.6);
    }

    // A sound without synthesised variants plays its own id every time.
    for (const auto& c : clicks(clickProject({1, 2, 3}, "plain-click")))
        EXPECT_EQ(c.soundID, "plain-click");
}

TEST_F(ClickCuesTest, SelectionMakesPressAndRelease) {
    TimelineProject p = clickProject({4.0, 9.0});
    // Comes 1.5 s after the click at 4.0, which makes that click a press with its release at 5.5.
    addSelection(p, 5.5);
    const auto cues = clicks(p);
    ASSERT_EQ(cues.size(), 3u);
    EXPECT_EQ(cues[0].id, "click-0-4.0-click-vexel-click-001-press");
    EXPECT_EQ(cues[0].soundID, "vexel-click-001-press");
    EXPECT_DOUBLE_EQ(cues[0].gain, 0.6);
    EXPECT_EQ(cues[1].id, "click-release-1-5.5-click-vexel-click-001-release");
    EXPECT_EQ(cues[1].soundID, "vexel-click-001-release");
    EXPECT_EQ(cues[1].time, 5.5);
    // A release plays at 0.7 of the click's gain, here 0.42.
    EXPECT_DOUBLE_EQ(cues[1].gain, 0.6 * 0.7);
    // Both halves used variant 0; the next click goes on with 1.
    EXPECT_EQ(cues[2].id, "click-2-9.0-click-vexel-click-001");
    // The id number has moved on by two, one for each half, but the variant by one: ids count
    // cues, variants count clicks.
    EXPECT_EQ(cues[2].soundID, "vexel-click-001~1");

    // A release past the out point is dropped; the press stays.
    p.outPoint = 5.5;
    // The out point itself is outside the range, so a release at exactly 5.5 is dropped, as is the
    // click at 9.0.
    EXPECT_EQ(cueTimes(clicks(p)), std::vector<double>{4.0});

    // A click sound without press and release sounds plays one plain click.
    TimelineProject plain = clickProject({4.0}, "plain-click");
    addSelection(plain, 5.5);
    const auto plainCues = clicks(plain);
    ASSERT_EQ(plainCues.size(), 1u);
    EXPECT_EQ(plainCues[0].id, "click-0-4.0-click-plain-click");
}

TEST_F(ClickCuesTest, UnknownClickSoundPlaysTheDefault) {
    const auto cues = clicks(clickProject({1, 2}, "gone"));
    ASSERT_EQ(cues.size(), 2u);
    // The default sound brings its own variants, which rotate as usual, while id and variant keep
    // the name that was asked for.
    EXPECT_EQ(cues[0].soundID, "vexel-click-002");
    EXPECT_EQ(cues[1].soundID, "vexel-click-002~1");
    EXPECT_EQ(cues[0].variant, "gone");
    EXPECT_EQ(cues[0].id, "click-0-1.0-click-gone");
}

TEST_F(ClickCuesTest, NothingWithoutClicksOrGain) {
    EXPECT_TRUE(clicks(clickProject({})).empty());
    TimelineProject p = clickProject({1, 2});
    p.soundEffectsSettings.categorySettings[SoundEffectCategory::click] = {true, 0};
    EXPECT_TRUE(clicks(p).empty());
    // A time that is not a number is dropped, and 30.0 is the out point, already outside.
    p = clickProject({std::numeric_limits<double>::quiet_NaN(), 30.0});
    EXPECT_TRUE(clicks(p).empty());
}

TEST(SoundCuePlannerClicks, SelectionGestures) {
    using G = SoundCuePlanner::SelectionGesture;
    // A report pairs with the last click before it, provided that click is recent enough: 1.8 s
    // still counts, 2.5 s does not. With clicks at 1 and 4, a report at 4.0 finds nothing, since
    // it is not later than the second click and lies 3 s after the first.
    struct Row {
        const char* name;
        std::vector<double> clicks;
        std::vector<std::optional<double>> selections;
        std::vector<G> gestures;
    };
    const Row rows[] = {
        {"one gesture", {1, 4}, {5.5}, {{4, 5.5}}},
        {"reported too late", {1, 4}, {6.5}, {}},
        {"at the click itself", {1, 4}, {4.0}, {}},
        {"the latest report counts", {4}, {5.0, 5.8, 4.5}, {{4, 5.8}}},
        {"before every click", {4}, {3.0}, {}},
        {"a report without time counts as 0", {0}, {std::nullopt, 1.0}, {{0, 1.0}}},
        {"no clicks", {}, {1.0}, {}},
        {"sorted by start", {1, 4}, {5.0, 2.0}, {{1, 2.0}, {4, 5.0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TimelineProject p = clickProject(row.clicks);
        for (const auto& t : row.selections) addSelection(p, t);
        // Adds an event of another type to each row. If it were taken for a selection, the
        // "reported too late" row would gain a gesture from 4 to 4.5.
        BrowserRecordedEventPayload other;
        other.eventType = "click";
        other.t = 4.5;
        std::vector<BrowserRecordedEventPayload> events(p.browserEvents.begin(),
                                                        p.browserEvents.end());
        events.push_back(other);
        p.browserEvents = events;
        EXPECT_EQ(SoundCuePlanner::selectionGestures(p), row.gestures);
    }
}

// These texts become part of the cue ids, so whole numbers must keep their ".0" and very small
// ones their exponent.
TEST(SoundCuePlannerClicks, NumbersInIds) {
    EXPECT_EQ(soundCueNumberText(3), "3.0");
    EXPECT_EQ(soundCueNumberText(1e-05), "1e-05");
    EXPECT_EQ(soundCueNumberText(0.976), "0.976");
    EXPECT_EQ(soundCueNumberText(0), "0.0");
    EXPECT_EQ(soundCueNumberText(12345.5), "12345.5");
}

}  // namespace click_cue_tests
}  // namespace vexelo
