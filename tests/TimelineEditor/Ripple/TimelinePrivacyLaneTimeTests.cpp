#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "EditorFixtures.h"
#include "Vexelo/TimelineEditor/Ripple/TimelineClipFollowing.h"
#include "Vexelo/TimelineEditor/Ripple/TimelinePrivacyLaneTime.h"
#include "Vexelo/TimelineEditor/Ripple/TimelineRippleDelete.h"
#include "Vexelo/TimelineEditor/Ripple/TimelineSpeedChange.h"

namespace vexelo {
namespace {

using fixtures::findByID;
using fixtures::makeEditorFixture;

// --- What the renderers draw, read straight from the stored values ---

// The region a redaction draws at timeline time t: inside its span (widened by 0.01 s), the last
// sample at or before t (+0.002 s), else the first.
std::optional<TimelineNormalizedRect> redactionRegionAt(const TimelineRedactionDetection& d,
                                                        double t) {
    if (!(d.start - 0.01 <= t && t <= d.end + 0.01) || d.samples.empty()) return std::nullopt;
    std::vector<TimelineRedactionSample> sorted = d.samples.elements();
    std::stable_sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.t < b.t; });
    const TimelineRedactionSample* chosen = &sorted.front();
    for (const auto& s : sorted)
        if (s.t <= t + 0.002) chosen = &s;
    return chosen->region;
}

// The box position a text replacement draws at t: within its samples' window, interpolated.
std::optional<TimelineNormalizedRect> replacementRegionAt(const TimelineTextReplacementOverlay& o,
                                                          double t) {
    if (o.samples.empty()) return std::nullopt;
    std::vector<TimelineRedactionSample> s = o.samples.elements();
    std::stable_sort(s.begin(), s.end(), [](auto& a, auto& b) { return a.t < b.t; });
    double end = std::max(o.start, o.end);
    double lo = std::max(o.start, s.front().t);
    double hi = std::min(s.back().t, end);
    if (hi < lo || !(lo - 0.01 <= t && t <= hi + 0.01)) return std::nullopt;
    if (t <= s.front().t) return s.front().region;
    if (t >= s.back().t) return s.back().region;
    const TimelineRedactionSample* before = nullptr;
    const TimelineRedactionSample* after = nullptr;
    for (const auto& x : s)
        if (x.t <= t) before = &x;
    for (const auto& x : s)
        if (x.t >= t) {
            after = &x;
            break;
        }
    double gap = after->t - before->t;
    if (gap <= 0.000001) return before->region;
    double u = (t - before->t) / gap;
    auto lerp = [&](double a, double b) { return a + (b - a) * u; };
    return TimelineNormalizedRect{lerp(before->region.x, after->region.x),
                                  lerp(before->region.y, after->region.y),
                                  lerp(before->region.width, after->region.width),
                                  lerp(before->region.height, after->region.height)};
}

bool near(const TimelineNormalizedRect& a, const TimelineNormalizedRect& b) {
    return std::abs(a.x - b.x) < 1e-9 && std::abs(a.y - b.y) < 1e-9 &&
           std::abs(a.width - b.width) < 1e-9 && std::abs(a.height - b.height) < 1e-9;
}

// Every region drawn at t, redactions then replacements, each list in a fixed order.
std::vector<TimelineNormalizedRect> drawnAt(const TimelineProject& p, double t) {
    std::vector<TimelineNormalizedRect> redactions;
    for (const auto& d : p.redactionDetections)
        if (auto r = redactionRegionAt(d, t)) redactions.push_back(*r);
    std::vector<TimelineNormalizedRect> boxes;
    for (const auto& o : p.textReplacementOverlays)
        if (auto r = replacementRegionAt(o, t)) boxes.push_back(*r);
    auto byX = [](auto& a, auto& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); };
    std::sort(redactions.begin(), redactions.end(), byX);
    std::sort(boxes.begin(), boxes.end(), byX);
    redactions.insert(redactions.end(), boxes.begin(), boxes.end());
    return redactions;
}

void expectSameDrawing(const std::vector<TimelineNormalizedRect>& before,
                       const std::vector<TimelineNormalizedRect>& after, double oldT, double newT) {
    ASSERT_EQ(before.size(), after.size()) << "frame of old time " << oldT << " at " << newT;
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE(near(before[i], after[i])) << "frame of old time " << oldT << " at " << newT;
}

// Sample regions that move with time, so a wrong region shows.
TimelineRedactionSample movingSample(double t, double offset = 0) {
    TimelineRedactionSample s;
    s.t = t;
    s.region = {0.01 * t + offset, 0.02 * t, 0.1 + 0.001 * t, 0.05};
    s.source = TimelineRedactionSampleSource::tracked;
    return s;
}

CowArray<TimelineRedactionSample> movingSamples(double from, double to, double step,
                                                double offset = 0) {
    std::vector<TimelineRedactionSample> out;
    for (double t = from; t <= to + 1e-9; t += step) out.push_back(movingSample(t, offset));
    return CowArray<TimelineRedactionSample>(out);
}

// The fixture with tracked privacy items whose regions move: the manual redaction 5…7, the OCR
// redaction 13…16, the replacement 10…12, plus a redaction 7…11 and a replacement 6.5…14.5 across
// the screen clips' seam and gap.
fixtures::EditorFixture privacyFixture() {
    auto f = makeEditorFixture();
    TimelineProject& p = f.project;
    findByID(p.redactionDetections, f.manualRedaction)->samples = movingSamples(5, 7, 0.4);
    findByID(p.redactionDetections, f.ocrRedaction)->samples = movingSamples(13, 16, 0.7, 0.1);
    findByID(p.textReplacementOverlays, f.textReplacement)->samples = movingSamples(10, 12, 0.3);
    TimelineRedactionDetection across = p.redactionDetections.front();
    across.id = fixtures::fixtureID(43);
    across.start = 7;
    across.end = 11;
    across.representativeTime = 10.6;
    across.anchorTime = 7.2;
    across.samples = movingSamples(7, 11, 0.9, 0.2);
    p.redactionDetections.push_back(across);
    TimelineTextReplacementOverlay wide = p.textReplacementOverlays.front();
    wide.id = fixtures::fixtureID(44);
    wide.start = 6.5;
    wide.end = 14.5;
    wide.samples = movingSamples(6.5, 14.5, 1.3, 0.3);
    p.textReplacementOverlays.push_back(wide);
    return f;
}

// Grid times that stay clear of every half second, where the edits below cut.
std::vector<double> gridTimes(double from, double to) {
    std::vector<double> out;
    for (double t = std::floor(from) + 0.0375; t < to; t += 0.1)
        if (t > from) out.push_back(t);
    return out;
}

// For every grid time of the old timeline whose frame the map keeps: the same regions are drawn
// at its new time as were drawn at the old one.
void expectCoverageFollows(const TimelineProject& before, const TimelineProject& after,
                           const std::function<std::optional<double>(double)>& newTime) {
    for (double t : gridTimes(0, 25))
        if (auto n = newTime(t)) expectSameDrawing(drawnAt(before, t), drawnAt(after, *n), t, *n);
}

// The recorded (source) time the screen track shows at timeline time t, if any.
std::optional<double> screenSourceAt(const TimelineProject& p, double t) {
    for (const auto& c : p.trackClips) {
        if (c.trackID != "screen" || !(c.start <= t && t < c.end)) continue;
        double fraction = (t - c.start) / (c.end - c.start);
        return c.sourceStart + fraction * (c.sourceEnd - c.sourceStart);
    }
    return std::nullopt;
}

// The timeline time at which the screen track shows recorded time `source`, if any.
std::optional<double> screenTimeOf(const TimelineProject& p, double source) {
    for (const auto& c : p.trackClips) {
        if (c.trackID != "screen" || !(c.sourceStart <= source && source < c.sourceEnd)) continue;
        double fraction = (source - c.sourceStart) / (c.sourceEnd - c.sourceStart);
        return c.start + fraction * (c.end - c.start);
    }
    return std::nullopt;
}

// Through the clips: each recorded frame still on screen gets the regions it had.
void expectRecordedContentStillCovered(const TimelineProject& before,
                                       const TimelineProject& after) {
    int checked = 0;
    for (double t : gridTimes(0, after.duration)) {
        auto source = screenSourceAt(after, t);
        if (!source) continue;
        auto oldT = screenTimeOf(before, *source);
        ASSERT_TRUE(oldT.has_value());
        expectSameDrawing(drawnAt(before, *oldT), drawnAt(after, t), *oldT, t);
        ++checked;
    }
    EXPECT_GT(checked, 50);
}

TEST(PrivacyLaneTime, RippleRangeDeletionKeepsEveryRecordedFrameCovered) {
    auto f = privacyFixture();
    const TimelineProject before = f.project;
    ASSERT_TRUE(rippleDeleteRange(f.project, 6, 11));
    expectRecordedContentStillCovered(before, f.project);
    // The redaction across the cut now covers 6…6, the frames of 5…6 and nothing of 11…: it
    // ended inside the cut, so only its part before it is left.
    auto manual = findByID(f.project.redactionDetections, f.manualRedaction);
    ASSERT_TRUE(manual);
    EXPECT_EQ(manual->start, 5);
    EXPECT_EQ(manual->end, 6);
    auto ocr = findByID(f.project.redactionDetections, f.ocrRedaction);
    ASSERT_TRUE(ocr);
    EXPECT_EQ(ocr->start, 8);
    EXPECT_EQ(ocr->end, 11);
}

TEST(PrivacyLaneTime, ClipMoveKeepsEveryRecordedFrameCovered) {
    auto f = privacyFixture();
    TimelineProject& p = f.project;
    p.duration = p.outPoint = 40;
    const TimelineProject before = p;
    // What the reducer does for a move of the second screen clip to 24…34.
    auto* clip = findByID(p.trackClips, f.screenClipB);
    const TimelineTrackClip old = *clip;
    clip->start = 24;
    clip->end = 34;
    syncLanesWithScreenClipEdit(p, old, TimelineClipEditMode::move, 24, 34);
    expectRecordedContentStillCovered(before, p);

    // The redaction over the seam split: its frames of the first clip and the gap stay, those of
    // the moved clip went with it under a new id, without the drawn-on frame.
    std::vector<TimelineRedactionDetection> across;
    for (const auto& d : p.redactionDetections)
        if (d.summary == before.redactionDetections.front().summary &&
            (d.id == fixtures::fixtureID(43) || d.start >= 24))
            across.push_back(d);
    ASSERT_EQ(across.size(), 2u);
    EXPECT_EQ(across[0].id, fixtures::fixtureID(43));
    EXPECT_EQ(across[0].start, 7);
    EXPECT_EQ(across[0].end, 10);
    EXPECT_EQ(across[0].anchorTime, 7.2);
    EXPECT_NE(across[1].id, fixtures::fixtureID(43));
    EXPECT_EQ(across[1].start, 24);
    EXPECT_EQ(across[1].end, 25);
    EXPECT_EQ(across[1].anchorTime, std::nullopt);
    EXPECT_EQ(across[1].representativeTime, 24.6);  // 10.6 moved with its frame
    EXPECT_TRUE(fixtures::unsortedLanes(p).empty());
}

TEST(PrivacyLaneTime, RangeSpeedChangeKeepsEveryRecordedFrameCovered) {
    // The run 6…14 holds the end of the first screen clip, the gap and the start of the second:
    // its clips play at double speed end to end, the gap closes and what follows moves earlier.
    auto f = privacyFixture();
    const TimelineProject before = f.project;
    ASSERT_TRUE(speedUpRange(f.project, 6, 14, 2));
    expectRecordedContentStillCovered(before, f.project);
    EXPECT_TRUE(fixtures::unsortedLanes(f.project).empty());

    // And for a single clip sped up in place, as the clip-speed edit remaps the lanes.
    auto g = privacyFixture();
    const TimelineProject original = g.project;
    auto* clip = findByID(g.project.trackClips, g.screenClipB);  // 10…20, the last screen clip
    clip->end = 15;
    clip->speed = 2;
    remapTimes(g.project, true, 10, 20, 2);
    expectRecordedContentStillCovered(original, g.project);
}

TEST(PrivacyLaneTime, EveryEditKeepsTheRegionOfEveryKeptFrame) {
    struct Case {
        const char* name;
        std::function<bool(TimelineProject&)> edit;
        std::function<std::optional<double>(double)> newTime;
    };
    const std::vector<Case> cases = {
        {"ripple cut 6…11", [](auto& p) { return cutPrivacyLanes(p, 6, 11, true); },
         [](double t) -> std::optional<double> {
             if (t < 6) return t;
             if (t < 11) return std::nullopt;
             return t - 5;
         }},
        {"move 10…15 to 30", [](auto& p) { return movePrivacyLanes(p, 10, 15, 30); },
         [](double t) -> std::optional<double> {
             if (10 <= t && t < 15) return t + 20;
             return t;
         }},
        {"move 10…15 to 2, over other items",
         [](auto& p) { return movePrivacyLanes(p, 10, 15, 2); },
         [](double t) -> std::optional<double> {
             if (10 <= t && t < 15) return t - 8;
             if (2 <= t && t < 7) return std::nullopt;  // now under the moved frames
             return t;
         }},
        {"gap of 3 at 11", [](auto& p) { return insertTimeInPrivacyLanes(p, 11, 3); },
         [](double t) -> std::optional<double> { return t < 11 ? t : t + 3; }},
        {"hold of 2 at 10.75", [](auto& p) { return holdFrameInPrivacyLanes(p, 10.75, 2); },
         [](double t) -> std::optional<double> { return t < 10.75 ? t : t + 2; }},
        {"speed ×2 over 9…13 with ripple",
         [](auto& p) { return remapPrivacyLanesForSpeedChange(p, true, 9, 13, 2); },
         [](double t) -> std::optional<double> {
             if (t <= 9) return t;
             if (t >= 13) return t - 2;
             return 9 + (t - 9) / 2;
         }},
        {"speed ×2 over 9…13 without ripple",
         [](auto& p) { return remapPrivacyLanesForSpeedChange(p, false, 9, 13, 2); },
         [](double t) -> std::optional<double> {
             if (t <= 9 || t >= 13) return t;
             return 9 + (t - 9) / 2;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = privacyFixture();
        const TimelineProject before = f.project;
        ASSERT_TRUE(c.edit(f.project));
        expectCoverageFollows(before, f.project, c.newTime);
        EXPECT_TRUE(fixtures::unsortedLanes(f.project).empty());
        auto changed = fixtures::changedFields(before, f.project);
        changed.erase(std::remove_if(changed.begin(), changed.end(),
                                     [](auto& n) {
                                         return n == "redactionDetections" ||
                                                n == "textReplacementOverlays";
                                     }),
                      changed.end());
        EXPECT_TRUE(changed.empty()) << changed.front();
    }
}

TEST(PrivacyLaneTime, HeldFrameKeepsItsRegionForTheWholeHold) {
    auto f = privacyFixture();
    const TimelineProject before = f.project;
    ASSERT_TRUE(holdFrameInPrivacyLanes(f.project, 10.75, 2));
    for (double t = 10.76; t < 12.75; t += 0.1)
        expectSameDrawing(drawnAt(before, 10.75), drawnAt(f.project, t), 10.75, t);
}

TimelineRedactionDetection redaction(double start, double end) {
    TimelineRedactionDetection d;
    d.id = Uuid::random();
    d.start = start;
    d.end = end;
    d.representativeTime = start;
    d.summary = "Token";
    d.samples = movingSamples(start, end, 0.5);
    return d;
}

TEST(PrivacyLaneTime, RippleCutShortensMovesAndDropsLikeTheOtherRangeLanes) {
    struct Row {
        double start, end;
        std::optional<std::pair<double, double>> after;
    };
    const std::vector<Row> rows = {{0, 2, std::pair{0.0, 2.0}},   {1, 5, std::pair{1.0, 4.0}},
                                   {1, 2.5, std::pair{1.0, 2.0}}, {2.5, 6, std::pair{2.0, 5.0}},
                                   {2, 3, std::nullopt},          {2.2, 2.8, std::nullopt},
                                   {3, 4, std::pair{2.0, 3.0}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.start << "…" << row.end);
        TimelineProject p;
        p.redactionDetections = {redaction(row.start, row.end)};
        const Uuid id = p.redactionDetections.front().id;
        bool changed = cutPrivacyLanes(p, 2, 3, true);
        if (!row.after) {
            EXPECT_TRUE(changed);
            EXPECT_TRUE(p.redactionDetections.empty());
            continue;
        }
        ASSERT_EQ(p.redactionDetections.size(), 1u);
        const auto& d = p.redactionDetections.front();
        EXPECT_EQ(d.id, id);
        EXPECT_EQ(std::pair(d.start, d.end), *row.after);
        EXPECT_EQ(changed, std::pair(row.start, row.end) != *row.after);
    }
}

TEST(PrivacyLaneTime, NothingToDoChangesNothingAndKeepsStorage) {
    auto f = privacyFixture();
    const TimelineProject before = f.project;
    const double nan = std::nan("");
    EXPECT_FALSE(cutPrivacyLanes(f.project, 6, 11, false));  // a lift moves no frame
    EXPECT_FALSE(cutPrivacyLanes(f.project, 6, 6, true));
    EXPECT_FALSE(cutPrivacyLanes(f.project, 7, 6, true));
    EXPECT_FALSE(cutPrivacyLanes(f.project, nan, 6, true));
    EXPECT_FALSE(movePrivacyLanes(f.project, 10, 15, 10));
    EXPECT_FALSE(movePrivacyLanes(f.project, 10, 10, 12));
    EXPECT_FALSE(insertTimeInPrivacyLanes(f.project, 5, 0));
    EXPECT_FALSE(holdFrameInPrivacyLanes(f.project, 5, -1));
    EXPECT_FALSE(remapPrivacyLanesForSpeedChange(f.project, true, 5, 4, 2));
    EXPECT_FALSE(remapPrivacyLanes(f.project, [](double t) { return t; }));
    EXPECT_FALSE(copyPrivacyLanes(f.project, 30, 31, 2));  // nothing there
    EXPECT_EQ(f.project, before);

    // A cut after every item leaves the items, their samples' storage included, as they were.
    ASSERT_TRUE(cutPrivacyLanes(f.project, 15, 15.5, true));
    auto manual = findByID(f.project.redactionDetections, f.manualRedaction);
    EXPECT_TRUE(manual->samples.sharesStorageWith(
        findByID(before.redactionDetections, f.manualRedaction)->samples));
}

TEST(PrivacyLaneTime, GapInsertionMovesLaterItemsAndStretchesThoseAcrossIt) {
    TimelineProject p;
    TimelineRedactionDetection d = redaction(8, 12);
    d.representativeTime = 9;
    d.anchorTime = 11;
    d.samples = {movingSample(8), movingSample(10), movingSample(11)};
    TimelineRedactionDetection later = redaction(10, 11);
    TimelineRedactionDetection earlier = redaction(4, 10);
    p.redactionDetections = {earlier, d, later};
    ASSERT_TRUE(insertTimeInPrivacyLanes(p, 10, 2));
    ASSERT_EQ(p.redactionDetections.size(), 3u);
    EXPECT_EQ(std::pair(p.redactionDetections[0].start, p.redactionDetections[0].end),
              std::pair(4.0, 10.0));  // ends at the insertion: stays
    const auto& stretched = p.redactionDetections[1];
    EXPECT_EQ(std::pair(stretched.start, stretched.end), std::pair(8.0, 14.0));
    EXPECT_EQ(stretched.representativeTime, 9);
    std::vector<double> sampleTimes;
    for (const auto& s : stretched.samples) sampleTimes.push_back(s.t);
    EXPECT_EQ(sampleTimes, (std::vector<double>{8, 12, 13}));
    // The drawn-on frame moved, so the time naming it moves too.
    EXPECT_EQ(stretched.anchorTime, 13);
    EXPECT_EQ(std::pair(p.redactionDetections[2].start, p.redactionDetections[2].end),
              std::pair(12.0, 13.0));
}

TEST(PrivacyLaneTime, HoldStretchesEveryItemShowingTheHeldFrame) {
    TimelineProject p;
    p.redactionDetections = {redaction(4, 10), redaction(10, 12), redaction(10.5, 11),
                             redaction(2, 3)};
    ASSERT_TRUE(holdFrameInPrivacyLanes(p, 10, 2));
    std::vector<std::pair<double, double>> spans = fixtures::spans(p.redactionDetections);
    // An item ending or starting exactly at the held frame shows it, so it covers the hold.
    EXPECT_EQ(spans,
              (std::vector<std::pair<double, double>>{{2, 3}, {4, 12}, {10, 14}, {12.5, 13}}));
}

TEST(PrivacyLaneTime, MoveSplitsAnItemWhoseFramesPartCompany) {
    TimelineProject p;
    TimelineTextReplacementOverlay o;
    o.id = fixtures::fixtureID(1);
    o.start = 3;
    o.end = 7;
    o.representativeTime = 3.5;
    o.anchorTime = 3.5;
    o.samples = movingSamples(3, 7, 0.5);
    p.textReplacementOverlays = {o};
    ASSERT_TRUE(movePrivacyLanes(p, 4, 6, 20));
    auto spans = fixtures::spans(p.textReplacementOverlays);
    EXPECT_EQ(spans, (std::vector<std::pair<double, double>>{{3, 4}, {6, 7}, {20, 22}}));
    const auto& items = p.textReplacementOverlays;
    EXPECT_EQ(items[0].id, o.id);
    EXPECT_EQ(items[0].anchorTime, 3.5);
    for (std::size_t i : {1u, 2u}) {
        EXPECT_NE(items[i].id, o.id);
        EXPECT_EQ(items[i].anchorTime, std::nullopt);
        EXPECT_GE(items[i].representativeTime, items[i].start);
        EXPECT_LE(items[i].representativeTime, items[i].end);
        EXPECT_EQ(items[i].replacementText, o.replacementText);
    }
    EXPECT_NE(items[1].id, items[2].id);
}

TEST(PrivacyLaneTime, CopyCoversADuplicatedSpanAndKeepsTheOriginals) {
    auto f = privacyFixture();
    const TimelineProject before = f.project;
    ASSERT_TRUE(copyPrivacyLanes(f.project, 10, 20, 20));
    // The originals are all still there, unchanged.
    for (const auto& d : before.redactionDetections) {
        auto same = findByID(f.project.redactionDetections, d.id);
        ASSERT_TRUE(same);
        EXPECT_EQ(*same, d);
    }
    // The copy draws at 20 + x what the original drew at 10 + x.
    for (double t : gridTimes(10, 20))
        expectSameDrawing(drawnAt(before, t), drawnAt(f.project, t + 10), t, t + 10);
}

// Which items a copy takes, read through the maps an earlier cut left on their slices: the
// lane is recorded 100 s later and rippled back first.
TEST(PrivacyLaneTime, CopyTakesWhatReachesIntoTheSpanOnly) {
    const std::vector<std::pair<double, double>> recorded = {
        {1, 3}, {2, 12}, {5, 10}, {10, 10}, {12, 12}, {18, 25}, {20, 21}, {40, 45}};
    TimelineProject p;
    std::vector<TimelineRedactionDetection> items;
    for (const auto& [start, end] : recorded) items.push_back(redaction(start + 100, end + 100));
    items.insert(items.begin(), redaction(0, 0.5));
    p.redactionDetections = items;
    ASSERT_TRUE(cutPrivacyLanes(p, 0.5, 100.5, true));
    ASSERT_EQ(fixtures::spans(p.redactionDetections).size(), recorded.size() + 1);

    ASSERT_TRUE(copyPrivacyLanes(p, 10, 20, 30));
    std::vector<std::pair<double, double>> copies;
    for (const auto& span : fixtures::spans(p.redactionDetections))
        if (span.first >= 30 && span.second <= 40) copies.push_back(span);
    std::sort(copies.begin(), copies.end());
    // What lies before, ends at or starts at the span's end is not copied; what crosses an edge
    // is copied in part; a still item at the span's start is.
    EXPECT_EQ(copies,
              (std::vector<std::pair<double, double>>{{30, 30}, {30, 32}, {32, 32}, {38, 40}}));
    EXPECT_EQ(p.redactionDetections.size(), recorded.size() + 1 + copies.size());
}

TEST(PrivacyLaneTime, GenericRemapMapsEveryTime) {
    TimelineProject p;
    TimelineRedactionDetection d = redaction(2, 6);
    d.anchorTime = 3;
    d.representativeTime = 4;
    p.redactionDetections = {d};
    ASSERT_TRUE(remapPrivacyLanes(p, [](double t) { return t * 2; }));
    const auto& r = p.redactionDetections.front();
    EXPECT_EQ(std::pair(r.start, r.end), std::pair(4.0, 12.0));
    EXPECT_EQ(r.anchorTime, 6);
    EXPECT_EQ(r.representativeTime, 8);
    EXPECT_EQ(r.samples.front().t, 4);
    // A time the function cannot map stays where it was.
    ASSERT_FALSE(remapPrivacyLanes(p, [](double) { return std::nan(""); }));
}

TEST(PrivacyLaneTime, SlowDownWithoutRippleCoversBothFoldedParts) {
    // 10…20 at half speed without ripple: 10…20 plays over 10…30 while what followed stays.
    TimelineProject p;
    p.redactionDetections = {redaction(18, 24)};
    ASSERT_TRUE(remapPrivacyLanesForSpeedChange(p, false, 10, 20, 0.5));
    const auto& r = p.redactionDetections.front();
    EXPECT_EQ(std::pair(r.start, r.end), std::pair(20.0, 30.0));  // 18→26…30 and 20…24
}

}  // namespace
}  // namespace vexelo
