/*
 * Checks the pure rules behind a timeline clip's look and behaviour: speed tag, label placement,
 * waveform bars, blade cuts, context menu, trim preview and the preview of a take under review.
 * Most tests call a rule with hand-made numbers or a small clip and compare the result; the others
 * start from the shared editor fixture, whose clips, zoom segment, punch and playhead supply the
 * expected times. Menu tests run in two steps: they build the rows for a clip, pick one by title
 * or action, then turn that row into edit operations and look at the payloads. No edit is applied
 * to a project here, so the tests prove which edits are asked for, not what they do.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "EditorFixtures.h"
#include "Vexelo/Editor/Timeline/ClipItemRules.h"
#include "Vexelo/Editor/Timeline/TimelineClipDrag.h"

namespace vexelo {
namespace {

using ClipRow = ClipMenuRow;

// Builds a clip whose source range equals its timeline range whatever the speed, so a clip at
// speed 2 still has as much source as timeline. Rules under test that read the speed take it from
// the field, not from the two lengths. The id and the "screen" track are the same for every clip
// made here, so don't use two of them where clips must be told apart.
TimelineTrackClip clipOf(double start, double end, double speed = 1, bool hold = false) {
    TimelineTrackClip clip;
    clip.id = fixtures::fixtureID(99);
    clip.trackID = "screen";
    clip.start = start;
    clip.end = end;
    clip.sourceStart = start;
    clip.sourceEnd = end;
    clip.speed = speed;
    clip.isHold = hold;
    return clip;
}

// Returns the payload of the expected case by reference, so the edit must outlive the result. A
// different case throws with its name, which googletest reports as a failure of that test, instead
// of letting a null pointer be read.
template <class P>
const P& as(const TimelineEditOperation& edit) {
    const P* payload = edit.payloadIf<P>();
    if (!payload) throw std::runtime_error("another case: " + std::string(edit.caseName()));
    return *payload;
}

// The reference points into the project's own list, so it holds while that list is neither changed
// nor destroyed. An unknown id throws, which ends the test at the lookup rather than at a later,
// less clear check.
const TimelineTrack& trackOf(const TimelineProject& project, const std::string& id) {
    for (const TimelineTrack& track : project.tracks)
        if (track.id == id) return track;
    throw std::runtime_error("no track " + id);
}

// Like trackOf, this returns a reference into the project. Tests that go on to alter their project
// may touch the selection, playhead or segments, but adding or removing track clips would leave
// the reference dangling.
const TimelineTrackClip& clipWithID(const TimelineProject& project, const Uuid& id) {
    for (const TimelineTrackClip& clip : project.trackClips)
        if (clip.id == id) return clip;
    throw std::runtime_error("no clip");
}

// Separators become "-" so that one list comparison checks the grouping of the rows as well as
// their titles and order.
std::vector<std::string> titles(const std::vector<ClipRow>& rows) {
    std::vector<std::string> out;
    for (const ClipRow& row : rows)
        out.push_back(row.kind == ClipRow::Kind::separator ? "-" : row.title);
    return out;
}

// The result refers into the given vector, so callers keep the rows in a named variable. Passing a
// temporary would leave a dangling reference, also when looping over the submenu of the row found.
const ClipRow& rowTitled(const std::vector<ClipRow>& rows, const std::string& title) {
    for (const ClipRow& row : rows)
        if (row.title == title) return row;
    throw std::runtime_error("no row " + title);
}

// The tag is left out for a speed of exactly 1, before any rounding: 1.0004 still gets a tag,
// though two decimals print it as "1x". A hold is tested ahead of the speed, so speed 2 does not
// show on it.
TEST(ClipItemLabel, SpeedTagsShowTwoDecimalsAtMostAndHoldsSayHold) {
    struct Case {
        const char* name;
        double speed;
        bool hold;
        std::optional<std::string> tag;
    };
    const Case cases[] = {
        {"normal speed has no tag", 1, false, std::nullopt},
        {"whole speeds are digits", 2, false, "2x"},
        {"twelve", 12, false, "12x"},
        {"unlisted whole speed", 3, false, "3x"},
        {"quarter", 0.25, false, "0.25x"},
        {"one and a half", 1.5, false, "1.5x"},
        {"two decimals kept", 1.25, false, "1.25x"},
        {"nearly one still tagged", 1.0004, false, "1x"},
        {"hold whatever its speed", 2, true, "Hold"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clipSpeedTag(clipOf(0, 4, c.speed, c.hold)), c.tag) << c.name;
}

TEST(ClipItemGeometry, ShortClipsWidenAndLabelsKeepClearOfTheHeaders) {
    // The 5 pt between 100 and 105 are widened to 12. The 40 pt row gives a 38 pt body, and the 9
    // pt inset leaves 29 pt for content; a 20 pt row is not tall and takes the smaller inset of 6.
    const ClipItemGeometry narrow = clipItemGeometry(100, 105, 40);
    EXPECT_EQ(narrow.itemWidth, 12);
    EXPECT_EQ(narrow.bodyHeight, 38);
    EXPECT_TRUE(narrow.tall);
    EXPECT_EQ(narrow.innerInset, 9);
    EXPECT_EQ(narrow.contentHeight, 29);
    const ClipItemGeometry low = clipItemGeometry(0, 200, 20);
    EXPECT_FALSE(low.tall);
    EXPECT_EQ(low.innerInset, 6);
    EXPECT_EQ(low.contentHeight, 12);

    // Scrolled so that the clip's start lies 100 pt under the 56 pt headers.
    EXPECT_EQ(clipLabelOffsetX(300, 256, 400), 100);
    // The label never comes nearer than 150 pt to the right end.
    EXPECT_EQ(clipLabelOffsetX(1000, 256, 400), 250);
    // An item of 100 pt has no room for the 150 pt reserve, so the limit stops at 0 instead of
    // going to -50.
    EXPECT_EQ(clipLabelOffsetX(1000, 256, 100), 0);
    // The intro button over the clip's start pushes the label past it, under the same limit.
    EXPECT_EQ(clipLabelOffsetX(0, 256, 400, 256, 280), 24);
    // The button ends at 280, which asks for a shift of 24 from the clip's start at 256, but 160 -
    // 150 leaves just 10.
    EXPECT_EQ(clipLabelOffsetX(0, 256, 160, 256, 280), 10);
    EXPECT_EQ(clipLabelOffsetX(300, 256, 400, 256, 280),
              100);                                         // the headers already push it further
    EXPECT_EQ(clipLabelOffsetX(0, 256, 400, 600, 624), 0);  // a control elsewhere does not
    EXPECT_EQ(clipLabelOffsetX(0, 256, 400), 0);
}

// The cursor-visibility strip lies over a screen lane's bottom band: a clip it meets keeps its
// label above the strip, room enough for the label's line; others keep the label where it was.
TEST(ClipItemLabel, ALabelKeepsAboveTheCursorStripOfItsClip) {
    // For the 40 pt row the body starts at 100 + 1 + 2 = 103 and the strip at 140 - 13.6 - 4 =
    // 122.4, so 19.4 pt remain for a label that needs at least 12.
    for (const double height : {40.0, 56.0}) {
        SCOPED_TRACE(height);
        const double rowTop = 100;
        const ClipItemGeometry g = clipItemGeometry(0, 300, height);
        const double bodyTop = rowTop + (height - g.bodyHeight) / 2 + 2;
        // The strip is 34% of the row, with a floor of 12 pt that takes over in rows lower than
        // about 35 pt. These numbers are worked out here independently, so a change to the strip's
        // layout has to be made here too.
        const double stripTop = rowTop + height - std::max(0.34 * height, 12.0) - 4;
        const ClipLabelBand plain = clipLabelBand(rowTop, height, bodyTop, g, false);
        EXPECT_DOUBLE_EQ(plain.height, g.contentHeight);
        const ClipLabelBand raised = clipLabelBand(rowTop, height, bodyTop, g, true);
        // The slack of 1e-9 absorbs rounding where the label's bottom edge lands exactly on the
        // strip.
        EXPECT_LE(raised.top + raised.height, stripTop + 1e-9);
        EXPECT_GE(raised.top, bodyTop);
        EXPECT_GE(raised.height, 12);
    }
    TimelineProject project;
    // Empty and never shown by hand, the strip draws nothing.
    EXPECT_FALSE(cursorStripMeetsClip(project, 0, 10));
    // Segments count even though this project has not been given a cursor track yet. Ranges that
    // merely touch do not meet: a clip from 4 or one up to 2 stays clear of the segment 2…4.
    project.cursorVisibilitySegments = {{Uuid::random(), 2, 4, true}};
    EXPECT_TRUE(cursorStripMeetsClip(project, 3, 10));
    EXPECT_TRUE(cursorStripMeetsClip(project, 0, 2.5));
    EXPECT_FALSE(cursorStripMeetsClip(project, 4, 10));
    EXPECT_FALSE(cursorStripMeetsClip(project, 0, 2));
    // Hidden, it meets nothing; shown with no segment, it runs under every clip.
    TimelineTrack strip{.id = "cursor", .kind = TimelineTrackKind::cursor, .isVisible = false};
    project.tracks.push_back(strip);
    EXPECT_FALSE(cursorStripMeetsClip(project, 3, 10));
    project.tracks.back().isVisible = true;
    project.cursorVisibilitySegments.clear();
    EXPECT_TRUE(cursorStripMeetsClip(project, 4, 10));
}

TEST(ClipWaveform, VisiblePeaksAreTheSourceRangesBins) {
    AudioWaveformData waveform;
    // Ten peaks a second make the 100 peaks last 10 s. The range 2…4 covers 20 of them, while 9…12
    // finds just the last ten.
    waveform.sampleRate = 10;
    waveform.peaks = std::vector<float>(100, 0.5f);
    EXPECT_EQ(visibleWaveformPeaks(waveform, {2, 4}).size(), 20u);
    EXPECT_EQ(visibleWaveformPeaks(waveform, {9, 12}).size(), 10u) << "cut at the last peak";
    EXPECT_TRUE(visibleWaveformPeaks(waveform, {11, 12}).empty()) << "after the last peak";
    // Without a rate no time can be turned into a peak index, so the result is empty rather than a
    // division by zero.
    waveform.sampleRate = 0;
    EXPECT_TRUE(visibleWaveformPeaks(waveform, {0, 5}).empty());

    // Only the source range is turned round; the timeline range 0…4 stays in order, so the refusal
    // must come from the source times.
    TimelineTrackClip reversed = clipOf(0, 4);
    reversed.sourceStart = 5;
    reversed.sourceEnd = 3;
    EXPECT_FALSE(clipWaveformSourceRange(reversed)) << "an unordered source range draws nothing";
    ASSERT_TRUE(clipWaveformSourceRange(clipOf(2, 4)));
}

TEST(ClipWaveform, BarsTakeTheLoudestPeakOfTheirColumn) {
    std::vector<WaveformBar> bars;
    const std::vector<float> flat(200, 1.0f);
    // At 2 pt a column, 100 pt give 50 bars, each 1.5 pt wide with a 0.5 pt gap. A full bar is
    // 0.95 * 20 = 19 pt high and centred, which puts its top at 0.5.
    waveformBars(flat, 1, {0, 0, 100, 20}, 0, 100, bars);
    ASSERT_EQ(bars.size(), 50u);
    EXPECT_DOUBLE_EQ(bars[1].x, 2);
    EXPECT_DOUBLE_EQ(bars[0].width, 1.5);
    EXPECT_NEAR(bars[0].height, 19, 1e-9) << "a full peak at gain 1 fills 0.95 of the height";
    EXPECT_NEAR(bars[0].y, 0.5, 1e-9);

    // Three points hold one whole column, which stretches over the full width: 3 less the 0.5 gap
    // is 2.5. The size of 1 also shows that a call replaces the 50 bars left in the vector instead
    // of adding to them.
    waveformBars(flat, 1, {0, 0, 3, 20}, 0, 3, bars);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_DOUBLE_EQ(bars[0].width, 2.5);

    // Ten peaks over fifty columns: each peak fills five neighbours.
    std::vector<float> ten(10, 0.0f);
    // With five columns to a peak, peak 3 owns columns 15 to 19. Column 14 belongs to the silent
    // peak 2 and keeps the minimum height of 1.5.
    ten[3] = 1;
    waveformBars(ten, 1, {0, 0, 100, 20}, 0, 100, bars);
    int loud = 0;
    for (const WaveformBar& bar : bars) loud += bar.height > 10;
    EXPECT_EQ(loud, 5);
    EXPECT_NEAR(bars[15].height, 19, 1e-9);
    EXPECT_EQ(bars[14].height, 1.5);

    // Muted draws the 1.5 pt line; volume 3 draws as 2.
    const std::vector<float> quiet(50, 0.2f);
    waveformBars(quiet, 0, {0, 0, 100, 20}, 0, 100, bars);
    for (const WaveformBar& bar : bars) EXPECT_EQ(bar.height, 1.5);
    // A second vector is needed because each call overwrites its output. With the gain held at 2,
    // a peak of 0.2 becomes 0.4, and 0.4 to the power 0.6 times 19 is about 10.96 pt; an unlimited
    // gain of 3 would give about 13.98.
    std::vector<WaveformBar> louder;
    waveformBars(quiet, 3, {0, 0, 100, 20}, 0, 100, bars);
    waveformBars(quiet, 2, {0, 0, 100, 20}, 0, 100, louder);
    EXPECT_NEAR(bars[0].height, louder[0].height, 1e-12);
    EXPECT_NEAR(bars[0].height, std::pow(0.4, 0.6) * 19, 1e-6);
}

TEST(ClipWaveform, OnlyTheVisibleColumnsAreBuilt) {
    std::vector<WaveformBar> bars;
    const std::vector<float> peaks(1000, 0.5f);
    // A clip 100 000 pt wide of which 200 pt are on screen.
    waveformBars(peaks, 1, {0, 0, 100000, 20}, 50000, 50200, bars);
    ASSERT_FALSE(bars.empty());
    // The 200 pt on screen hold 100 columns, and one more may be cut by each edge. Building the
    // whole clip would make some 50,000 bars, so this bound guards the cost of drawing a long clip
    // when zoomed in.
    EXPECT_LE(bars.size(), 102u);
    EXPECT_LE(bars.front().x, 50000);
    EXPECT_GE(bars.back().x + bars.back().width, 50200);
    // The window 300…400 lies wholly past the clip's end at 100. The bars of the call before must
    // be gone too, or they would be drawn at stale places.
    waveformBars(peaks, 1, {0, 0, 100, 20}, 300, 400, bars);
    EXPECT_TRUE(bars.empty());
}

TEST(ClipBlade, CutsKeepAQuarterSecondOfTheClipOnEachSide) {
    const TimelineProject project = fixtures::makeEditorFixture().project;
    struct Case {
        const char* name;
        TimelineTrackClip clip;
        TimelineSplitScope scope;
        double time;
        bool cuts;
    };
    const Case cases[] = {
        {"0.4 s clip, middle", clipOf(10, 10.4), TimelineSplitScope::selected, 10.2, false},
        {"1 s clip, at the margin", clipOf(10, 11), TimelineSplitScope::selected, 10.25, false},
        {"1 s clip, past the margin", clipOf(10, 11), TimelineSplitScope::selected, 10.26, true},
        {"near its end", clipOf(10, 11), TimelineSplitScope::selected, 10.8, false},
        // Scope all asks every clip of the project, not the one under the pointer.
        {"all: another clip allows", clipOf(10, 11), TimelineSplitScope::all, 12.1, true},
    };
    for (const Case& c : cases) {
        // The yes-or-no answer and the edit itself must agree in each case; otherwise the pointer
        // could promise a cut that a click does not make.
        EXPECT_EQ(clipBladeCutAllowed(project, c.clip, c.scope, c.time), c.cuts) << c.name;
        EXPECT_EQ(clipBladeCut(project, c.clip, c.scope, c.time).has_value(), c.cuts) << c.name;
    }
    // The scope decides the kind of edit: one clip gives a SplitClip with the time and the blade
    // mode, all clips give a SplitAllClips.
    const auto cut = clipBladeCut(project, clipOf(10, 11), TimelineSplitScope::selected, 10.5);
    ASSERT_TRUE(cut);
    const auto* split = cut->payloadIf<TimelineEditOperation::SplitClip>();
    ASSERT_TRUE(split);
    EXPECT_EQ(split->at, 10.5);
    EXPECT_EQ(split->mode, TimelineSplitMode::blade);
    const auto all = clipBladeCut(project, clipOf(10, 11), TimelineSplitScope::all, 12.1);
    ASSERT_TRUE(all);
    EXPECT_TRUE((all->payloadIf<TimelineEditOperation::SplitAllClips>() != nullptr));

    // Scope all, a time only a zoom segment allows: 0.1 s inside segment 2…6, within 0.25 s of
    // every clip edge of a project whose only clips end there.
    TimelineProject zoomOnly = project;
    zoomOnly.trackClips = {clipOf(0, 2.2)};
    EXPECT_TRUE(
        clipBladeCutAllowed(zoomOnly, zoomOnly.trackClips[0], TimelineSplitScope::all, 2.1));

    // An item of no width cannot map a pointer position to a time, so there is no value. Otherwise
    // the position is a share of the width: 50 of 100 pt in 10…11 is 10.5.
    EXPECT_FALSE(clipBladeTime(10, 11, 5, 0));
    EXPECT_EQ(clipBladeTime(10, 11, 50, 100), 10.5);
    EXPECT_EQ(clipBladeTime(10, 11, -5, 100), 10) << "the pointer is kept inside the item";
    EXPECT_EQ(clipBladeTime(10, 11, 500, 100), 11);

    // No pointer time is passed here, so the answer rests on the clip and the tool. Two quarter
    // seconds make 0.5 s the shortest clip to get the crosshair; in select mode even the 0.4 s
    // clip gets the open hand.
    EXPECT_EQ(clipPointerCursor(TimelineInteractionMode::blade, clipOf(0, 0.4)),
              ClipPointerCursor::operationNotAllowed);
    EXPECT_EQ(clipPointerCursor(TimelineInteractionMode::blade, clipOf(0, 0.5)),
              ClipPointerCursor::crosshair);
    EXPECT_EQ(clipPointerCursor(TimelineInteractionMode::select, clipOf(0, 0.4)),
              ClipPointerCursor::openHand);
}

TEST(ClipMenu, RowsFollowTheLaneAndTheClip) {
    fixtures::EditorFixture f = fixtures::makeEditorFixture();
    const TimelineProject& p = f.project;
    const std::vector<std::string> common = {"Split Here", "Duplicate",
                                             "Set Project End to Segment End", "Speed"};
    for (const char* lane : {"webcam", "microphone"}) {
        // The lane is a C string, so one side is made a std::string; comparing two C strings with
        // == would compare their addresses.
        const TimelineTrackClip& clip =
            clipWithID(p, lane == std::string("webcam") ? f.webcamClip : f.micClip);
        std::vector<std::string> expected = common;
        expected.insert(expected.end(), {"-", "Delete", "Ripple Delete"});
        EXPECT_EQ(titles(clipMenuRows(p, trackOf(p, lane), clip, 0, 20)), expected) << lane;
    }
    const TimelineTrackClip& screen = clipWithID(p, f.screenClipA);
    std::vector<std::string> expected = common;
    expected.insert(expected.end(), {"-", "Hide Cursor In Clip", "Add 3D Punch at Playhead",
                                     "Add Frame Hold…", "-", "Delete", "Ripple Delete"});
    const std::vector<ClipRow> rows = clipMenuRows(p, trackOf(p, "screen"), screen, 0, 8);
    EXPECT_EQ(titles(rows), expected);
    EXPECT_TRUE(rowTitled(rows, "Add Frame Hold…").isEnabled);
    std::vector<std::string> speeds;
    // The checked preset comes from the clip's speed, so the loop tests both that 1x has the mark
    // and that no other preset has it.
    for (const ClipRow& row : rowTitled(rows, "Speed").submenu) {
        speeds.push_back(row.title);
        EXPECT_EQ(row.isChecked, row.title == "1x") << row.title;
    }
    EXPECT_EQ(speeds,
              (std::vector<std::string>{"0.25x", "0.5x", "1x", "1.5x", "2x", "4x", "8x", "12x"}));

    // A hold: no speed, a greyed frame hold.
    const std::vector<ClipRow> holdRows =
        clipMenuRows(p, trackOf(p, "screen"), clipOf(8, 9, 1, true), 8, 9);
    const std::vector<std::string> holdTitles = titles(holdRows);
    EXPECT_EQ(std::count(holdTitles.begin(), holdTitles.end(), "Speed"), 0);
    EXPECT_FALSE(rowTitled(holdRows, "Add Frame Hold…").isEnabled);

    // Within a thousandth a preset is checked; speed 3 checks none.
    for (const auto& [speed, checked] :
         std::vector<std::pair<double, std::string>>{{1.0004, "1x"}, {3, ""}, {0.25, "0.25x"}}) {
        // Joining the titles of all checked rows lets one comparison catch a missing mark, a wrong
        // one and a second one. Speed 3 is no preset, so its string stays empty.
        std::string found;
        const std::vector<ClipRow> speedRows =
            clipMenuRows(p, trackOf(p, "webcam"), clipOf(0, 4, speed), 0, 4);
        for (const ClipRow& row : rowTitled(speedRows, "Speed").submenu)
            if (row.isChecked) found += row.title;
        EXPECT_EQ(found, checked) << speed;
    }
}

TEST(ClipMenu, EditsEachRowApplies) {
    fixtures::EditorFixture f = fixtures::makeEditorFixture();
    // A copy, since the selection and playhead are changed further down. The rows are built once,
    // before those changes, and used again after them: clipMenuEdits reads the current project, so
    // the same row can give different edits.
    TimelineProject p = f.project;
    const TimelineTrackClip& screen = clipWithID(p, f.screenClipA);
    const std::vector<ClipRow> rows = clipMenuRows(p, trackOf(p, "screen"), screen, 0, 8);
    using Op = TimelineEditOperation;

    // The order of the two edits matters: the split acts on the selected clip, so the clip under
    // the menu has to be selected first.
    const auto split = clipMenuEdits(p, screen, rowTitled(rows, "Split Here"), 0, 8);
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(as<Op::SelectClip>(split[0]).value, f.screenClipA);
    EXPECT_TRUE((split[1].payloadIf<Op::SplitSelectedClipAtPlayhead>() != nullptr));

    // The displayed range is passed apart from the clip, and 7.5 differs from the clip's own end
    // of 8 on purpose: the row has to use what is shown.
    const auto end =
        clipMenuEdits(p, screen, rowTitled(rows, "Set Project End to Segment End"), 0, 7.5);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(as<Op::SetProjectLength>(end[0]).value, 7.5) << "the displayed end";

    // Index 4 is the 2x preset in the order 0.25, 0.5, 1, 1.5, 2, so adding a preset before it
    // would shift this row.
    ClipRow twice = rowTitled(rows, "Speed").submenu[4];
    const auto speed = clipMenuEdits(p, screen, twice, 0, 8);
    ASSERT_EQ(speed.size(), 1u);
    EXPECT_EQ(as<Op::SetClipSpeed>(speed[0]).speed, 2);

    // Outside the selection, Delete selects the clip first; inside, it deletes the selection.
    const auto lift = clipMenuEdits(p, screen, rowTitled(rows, "Delete"), 0, 8);
    ASSERT_EQ(lift.size(), 2u);
    EXPECT_TRUE((lift[0].payloadIf<Op::SelectTimelineItem>() != nullptr));
    EXPECT_EQ(as<Op::DeleteSelectedTimelineItems>(lift[1]).mode, TimelineDeleteMode::lift);
    // The clip is now part of a selection that also holds a zoom segment. A select edit in front
    // would drop that segment from the deletion, so a single edit is expected.
    p.selectedTimelineItems = {TimelineSelectionItem::clip(f.screenClipA),
                               TimelineSelectionItem::zoomSegment(f.zoomSegmentA)};
    const auto ripple = clipMenuEdits(p, screen, rowTitled(rows, "Ripple Delete"), 0, 8);
    ASSERT_EQ(ripple.size(), 1u);
    EXPECT_EQ(as<Op::DeleteSelectedTimelineItems>(ripple[0]).mode, TimelineDeleteMode::ripple);

    // The playhead (6) is inside the clip and no punch (13…15): a tilt right punch there.
    const ClipRow& punch = rowTitled(rows, "Add 3D Punch at Playhead");
    const auto added = clipMenuEdits(p, screen, punch, 0, 8);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(as<Op::AddPunch3DSegment>(added[0]).at, 6);
    EXPECT_EQ(as<Op::AddPunch3DSegment>(added[0]).style, TimelinePunch3DStyle::tiltRight);
    const TimelineTrackClip& later = clipWithID(p, f.screenClipB);
    EXPECT_TRUE(clipMenuEdits(p, later, punch, 10, 20).empty()) << "playhead outside the clip";
    // The playhead at 14 is inside the clip's range 10…20, so this time the punch at 13…15 alone
    // is what stops the edit.
    p.playhead = 14;
    EXPECT_TRUE(clipMenuEdits(p, later, punch, 10, 20).empty()) << "playhead inside a punch";
}

TEST(ClipMenu, CursorHidingMatchesTheDisplayedRangeWithinAMillisecond) {
    fixtures::EditorFixture f = fixtures::makeEditorFixture();
    TimelineProject p = f.project;
    const TimelineTrackClip& screen = clipWithID(p, f.screenClipA);
    using Op = TimelineEditOperation;
    // Rebuilds the menu on every call and captures the project by reference, so it sees the
    // segment added later. The row is found by its action because its title switches between Hide
    // and Show, and it is returned by value because the rows are local.
    auto rowFor = [&](double start, double end) {
        const std::vector<ClipRow> rows = clipMenuRows(p, trackOf(p, "screen"), screen, start, end);
        for (const ClipRow& row : rows)
            if (row.action == ClipMenuAction::toggleCursor) return row;
        throw std::runtime_error("no cursor row");
    };
    const ClipRow hide = rowFor(0, 8);
    EXPECT_EQ(hide.title, "Hide Cursor In Clip");
    const auto add = clipMenuEdits(p, screen, hide, 0, 8);
    ASSERT_EQ(add.size(), 1u);
    const auto& segment = as<Op::AddCursorVisibilitySegment>(add[0]);
    EXPECT_EQ(segment.start, 0);
    EXPECT_EQ(segment.end, 8);
    EXPECT_TRUE(segment.hidesCursor);

    TimelineCursorVisibilitySegment hiding;
    hiding.id = fixtures::fixtureID(77);
    // Half a millisecond off the clip's start is within the tolerance, so the segment counts as
    // hiding this clip's cursor and the row turns into Show. Ending the range at 7.99 is 10 ms
    // off, which is too far.
    hiding.start = 0.0005;
    hiding.end = 8;
    hiding.hidesCursor = true;
    p.cursorVisibilitySegments.push_back(hiding);
    const ClipRow show = rowFor(0, 8);
    EXPECT_EQ(show.title, "Show Cursor In Clip");
    const auto removed = clipMenuEdits(p, screen, show, 0, 8);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(as<Op::DeleteCursorVisibilitySegment>(removed[0]).id, hiding.id);
    // Trimmed by a hundredth, the clip no longer matches it.
    EXPECT_EQ(rowFor(0, 7.99).title, "Hide Cursor In Clip");
}

TEST(ClipMenu, TheClickTimeStaysInsideTheItemAndTheLane) {
    // A 20 s project on a lane 1000 pt wide (56 pt inset, 6 pt margin): 46.9 pt a second.
    const double t = clipMenuClickTime(20, 50, 200, 100, 1000);
    EXPECT_NEAR(t, (250.0 - 56) / (1000 - 56 - 6) * 20, 1e-9);
    EXPECT_EQ(clipMenuClickTime(20, -30, 200, 100, 1000), clipMenuClickTime(20, 0, 200, 100, 1000));
    EXPECT_EQ(clipMenuClickTime(20, 500, 200, 100, 1000),
              clipMenuClickTime(20, 100, 200, 100, 1000));
}

TEST(ClipTrimPreview, NeverTurnsARangeInsideOut) {
    fixtures::EditorFixture f = fixtures::makeEditorFixture();
    const TimelineProject& p = f.project;
    const TimelineTrackClip& b = clipWithID(p, f.screenClipB);
    for (TimelineClipEditMode mode : {TimelineClipEditMode::trimStart,
                                      TimelineClipEditMode::trimEnd, TimelineClipEditMode::move}) {
        // The shifts of a thousand seconds go far past both the neighbour and the project's end,
        // so the limits must hold for each mode; the small and zero shifts cover drags that barely
        // move.
        for (double shift : {-1000.0, -10.0, -0.01, 0.0, 9.99, 10.0, 1000.0}) {
            const TimelineClipRange r =
                clipDragPreviewRange(p, b, mode, {b.id}, {b.start, b.end}, shift);
            EXPECT_LT(r.start, r.end) << int(mode) << " by " << shift;
            // The slack of 1e-12 allows for rounding when a trim stops at exactly the minimum
            // length.
            EXPECT_GE(r.end - r.start, clipDragMinimumLength - 1e-12) << int(mode) << shift;
            EXPECT_GE(r.start, 8) << "clip A ends at 8";
            EXPECT_LE(r.end, 20);
        }
    }
}

TEST(ClipReview, TheTakeUnderReviewShowsOnTheVoiceOverLanes) {
    TimelineProject project = fixtures::makeEditorFixture().project;
    TimelineTrack audio;
    audio.id = "vuz_audio";
    audio.kind = TimelineTrackKind::audio;
    TimelineTrack webcam;
    webcam.id = "vuz_webcam";
    webcam.kind = TimelineTrackKind::webcam;
    TimelineVuzReviewTake take;
    take.mediaRelativePath = "assets/vuz/take.mov";
    // The take would run from 15 to 23 but the project ends at 20, so the timeline range is cut
    // while the source range stays 1…9. The preview's two ranges therefore differ in length.
    take.start = 15;
    take.duration = 8;
    take.sourceStart = 1;
    take.audioClipID = fixtures::fixtureID(91);
    take.webcamClipID = fixtures::fixtureID(92);
    TimelineVuzPhase review;
    review.kind = TimelineVuzPhase::Kind::review;

    const auto clips = vuzReviewPreviewClips(project, review, take, audio);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].id, take.audioClipID);
    EXPECT_EQ(clips[0].trackID, "vuz_audio");
    EXPECT_EQ(clips[0].start, 15);
    EXPECT_EQ(clips[0].end, 20) << "cut at the project's end";
    EXPECT_EQ(clips[0].sourceStart, 1);
    EXPECT_EQ(clips[0].sourceEnd, 9) << "the whole take";
    EXPECT_EQ(clips[0].mediaRelativePath, take.mediaRelativePath);

    EXPECT_TRUE(vuzReviewPreviewClips(project, review, take, webcam).empty())
        << "recorded without the camera";
    // The webcam clip id was set from the start, so it is this flag, not the presence of an id,
    // that makes the webcam lane show the take.
    take.includesWebcam = true;
    ASSERT_EQ(vuzReviewPreviewClips(project, review, take, webcam).size(), 1u);
    EXPECT_EQ(vuzReviewPreviewClips(project, review, take, webcam)[0].id, *take.webcamClipID);
    EXPECT_TRUE(
        vuzReviewPreviewClips(project, review, take, trackOf(project, "microphone")).empty());
    EXPECT_TRUE(vuzReviewPreviewClips(project, TimelineVuzPhase{}, take, audio).empty());
    EXPECT_TRUE(vuzReviewPreviewClips(project, review, std::nullopt, audio).empty());
    // Starting exactly at the project's end leaves a range of no length, which gives no clip
    // rather than an empty one.
    take.start = 20;
    EXPECT_TRUE(vuzReviewPreviewClips(project, review, take, audio).empty()) << "past the end";
}

}  // namespace
}  // namespace vexelo
