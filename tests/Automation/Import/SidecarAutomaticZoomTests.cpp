/*
 * Checks how planned zoom candidates become timeline segments, and how whole recordings become
 * lists of them. Most tests hand a made-up candidate straight to automaticZoomSegment, which clips
 * it to the recording, retimes it on a click or frames its semantic target, and then records a
 * provenance key. The last two tests run the full path: activity points are computed from the
 * sidecar first, and the planner receives both, so the points must be computed again whenever the
 * sidecar's events change. Regions are fractions of the frame and times are seconds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ImportActivityFixtures.h"
#include "Vexelo/Automation/Import/SidecarActivityPoints.h"
#include "Vexelo/Automation/Import/SidecarAutomaticZoom.h"
#include "Vexelo/Model/AgentSession.h"

namespace vexelo::SidecarAutomaticZoomTests {
namespace {

using namespace ImportActivityFixtures;

// The default centre and score suit tests that look only at timing or source; with them the
// position part of the dwell key is 10:5.
ZoomPlanner::Candidate candidate(double start, double end, std::set<std::string> sources,
                                 double score = 3, double cx = 0.5, double cy = 0.25) {
    ZoomPlanner::Candidate c;
    c.start = start;
    c.end = end;
    c.centerX = cx;
    c.centerY = cy;
    c.score = score;
    c.sources = std::move(sources);
    return c;
}

ZoomPlanner::SemanticTarget target(std::string source, TimelineNormalizedRect region) {
    ZoomPlanner::SemanticTarget t;
    t.t = 5;
    t.region = region;
    t.source = std::move(source);
    t.weight = 0.8;
    // The key is built from the member because the parameter has already been moved from and its
    // content can no longer be relied on.
    t.targetKey = t.source + ":key";
    t.allowsStandaloneFocus = true;
    return t;
}

// Equal fractions of width and height mean the crop has the frame's own aspect ratio, so zooming
// into it does not distort the picture. The small tolerance absorbs rounding when a square has
// been shifted against an edge.
void expectSquareInsideTheFrame(const TimelineNormalizedRect& r) {
    EXPECT_NEAR(r.width, r.height, 1e-12);
    EXPECT_GE(r.x, -1e-12);
    EXPECT_GE(r.y, -1e-12);
    EXPECT_LE(r.x + r.width, 1 + 1e-12);
    EXPECT_LE(r.y + r.height, 1 + 1e-12);
}

TEST(SidecarAutomaticZoom, SegmentFieldsAndProvenanceOfAnActivityCandidate) {
    RecordingTelemetrySidecar sidecar;
    const auto segment = SidecarResolver::automaticZoomSegment(
        candidate(12.34, 14, {"cursor", "ideFocus"}), sidecar, 13.5);
    EXPECT_DOUBLE_EQ(segment.start, 12.34);
    EXPECT_DOUBLE_EQ(segment.end, 13.5);  // clipped to the recording
    EXPECT_EQ(segment.source, "auto.activity");
    EXPECT_EQ(segment.interpolation, TimelineInterpolation::easeInOut);
    EXPECT_EQ(segment.rampStyle, TimelineZoomRampStyle::holdInOut);
    EXPECT_EQ(segment.curve, TimelineZoomCurve::smooth);
    EXPECT_FALSE(segment.transitionDurationOverride);
    EXPECT_FALSE(segment.manualCenterX);
    EXPECT_FALSE(segment.textClarityEnabled);
    EXPECT_TRUE(segment.cameraPath.empty());
    ASSERT_TRUE(segment.generationProvenance);
    const auto& provenance = *segment.generationProvenance;
    EXPECT_EQ(provenance.kind, TimelineZoomGenerationKind::automatic);
    EXPECT_EQ(provenance.version, 8);
    EXPECT_EQ(provenance.intent, "dwell");
    // The centre is counted in steps of 0.05 and the start in tenths of a second: 0.5 / 0.05 = 10,
    // 0.25 / 0.05 = 5, and 12.34 × 10 rounds to 123.
    EXPECT_EQ(provenance.targetKey, "dwell:10:5:123");
    EXPECT_FALSE(provenance.isUserEdited);
    expectSquareInsideTheFrame(segment.region);
    // A side of at least 0.25 limits the magnification to 4.
    EXPECT_GE(segment.region.width, 0.25 - 1e-12);
    EXPECT_LE(segment.region.width, 1 + 1e-12);

    // Halves round away from zero on both sides: −0.025 / 0.05 = −0.5 gives −1, 0.975 / 0.05 =
    // 19.5 gives 20, and 0.05 × 10 = 0.5 gives 1.
    EXPECT_EQ(SidecarResolver::dwellTargetKey(-0.025, 0.975, 0.05), "dwell:-1:20:1");
}

TEST(SidecarAutomaticZoom, ConfidenceFollowsTheScore) {
    RecordingTelemetrySidecar sidecar;
    struct Case {
        double score;
        float confidence;
    };
    // From score 5 to 10 the confidence rises by 0.04 per point. That line would reach only 0.55
    // at score 0, so the first case meets the floor of 0.6, and score 40 meets the cap of 0.95.
    for (const Case c : {Case{0, 0.6f}, Case{5, 0.75f}, Case{10, 0.95f}, Case{40, 0.95f}}) {
        SCOPED_TRACE(c.score);
        EXPECT_FLOAT_EQ(
            SidecarResolver::automaticZoomSegment(candidate(2, 4, {"typing"}, c.score), sidecar, 10)
                .confidence,
            c.confidence);
    }
}

TEST(SidecarAutomaticZoom, ClickSupportedCandidatesAreTimedOnTheNearestClick) {
    struct Case {
        const char* name;
        ZoomPlanner::Candidate candidate;
        std::vector<double> clicks;
        double start;
        double end;
        bool timed;
        const char* source;
    };
    // The click nearest the candidate's middle, 5 for a range of 4 to 6, sets the times. The start
    // is the earlier of the candidate's start and the click − 0.4, but not below 0; the end is the
    // earlier of the candidate's end and the click + 0.7. A click at 4.2 gives 3.8 to 4.9, and one
    // at 4.5 gives 4.0 to 5.2. The tie case lists 5.5 first to show that time decides, not list
    // order.
    const std::vector<Case> cases = {
        {"nearest click 5.5",
         candidate(4, 6, {"click"}),
         {4.2, 5.5},
         4.0,
         6.0,
         true,
         "auto.activity"},
        {"single click 4.2",
         candidate(4, 6, {"browserClick"}),
         {4.2},
         3.8,
         4.9,
         true,
         "auto.activity"},
        {"equal distance takes the earlier",
         candidate(4, 6, {"click"}),
         {5.5, 4.5},
         4.0,
         5.2,
         true,
         "auto.activity"},
        {"clicks outside the range",
         candidate(4, 6, {"click"}),
         {3.9, 6.1},
         4.0,
         6.0,
         false,
         "auto.activity"},
        {"never before 0", candidate(0.1, 1.5, {"click"}), {0.2}, 0.0, 0.9, true, "auto.activity"},
        {"typing keeps the range",
         candidate(4, 6, {"click", "typing"}),
         {4.2},
         4.0,
         6.0,
         false,
         "auto.typing"},
        {"no click source",
         candidate(4, 6, {"cursor", "ideFocus"}),
         {4.2},
         4.0,
         6.0,
         false,
         "auto.activity"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingTelemetrySidecar sidecar;
        for (double t : c.clicks) sidecar.clickEvents.push_back(clickAt(t, 0.5, 0.5));
        const auto segment = SidecarResolver::automaticZoomSegment(c.candidate, sidecar, 20);
        EXPECT_NEAR(segment.start, c.start, 1e-12);
        EXPECT_NEAR(segment.end, c.end, 1e-12);
        // The override is set only when a click did the timing, so its absence shows that the
        // candidate's range was kept.
        EXPECT_EQ(segment.transitionDurationOverride,
                  c.timed ? std::optional<double>(0.3) : std::nullopt);
        EXPECT_EQ(segment.source, c.source);
        // The key is the candidate's, not the timed range's.
        EXPECT_EQ(segment.generationProvenance->targetKey,
                  SidecarResolver::dwellTargetKey(0.5, 0.25, c.candidate.start));
    }
}

TEST(SidecarAutomaticZoom, BrowserTargetsAreFramedBySquaresThatHoldThem) {
    struct Case {
        const char* name;
        ZoomPlanner::SemanticTarget target;
        TimelineNormalizedRect expected;
    };
    // The side is the largest of 1 / zoom and the padded width and height of the target, capped at
    // the whole frame. For the large selection, 0.9 × 1.15 = 1.035 is capped at 1. The tall field
    // gets 0.5 × 1.65 = 0.825, centred on (0.425, 0.45), so its corner lies at (0.0125, 0.0375).
    const std::vector<Case> cases = {
        // z 2.0: side 0.5, margin 0.035; the square centred on the selection already holds it.
        {"selection", target("browserSelection", {0.3, 0.4, 0.2, 0.1}), {0.15, 0.2, 0.5, 0.5}},
        // z 1.45 at the right edge: shifted inward, never cut.
        {"element at the edge",
         target("browserElement", {0.9, 0.0, 0.1, 0.05}),
         {1 - 1 / 1.45, 0, 1 / 1.45, 1 / 1.45}},
        {"large selection takes the frame",
         target("browserSelection", {0.05, 0.1, 0.9, 0.5}),
         {0, 0, 1, 1}},
        // A tall field: its height pad (1.65 × 0.5) outgrows the zoom's side of 1 / 2.1.
        {"tall field",
         target("browserInputFocus", {0.4, 0.2, 0.05, 0.5}),
         {0.0125, 0.0375, 0.825, 0.825}},
    };
    RecordingTelemetrySidecar sidecar;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Typing is among the sources on purpose: without a target it would give "auto.typing",
        // but the target's own source has to win.
        auto withTarget = candidate(4, 6, {"browserSelection", "typing"}, 2);
        withTarget.semanticTarget = c.target;
        const auto segment = SidecarResolver::automaticZoomSegment(withTarget, sidecar, 20);
        const auto& r = segment.region;
        expectSquareInsideTheFrame(r);
        EXPECT_GE(r.width, 0.25);
        // It holds the target.
        EXPECT_LE(r.x, c.target.region.x + 1e-12);
        EXPECT_LE(r.y, c.target.region.y + 1e-12);
        EXPECT_GE(r.x + r.width, c.target.region.x + c.target.region.width - 1e-12);
        EXPECT_GE(r.y + r.height, c.target.region.y + c.target.region.height - 1e-12);
        EXPECT_EQ(segment.source, "auto." + c.target.source);
        EXPECT_EQ(segment.generationProvenance->targetKey, c.target.targetKey);
        EXPECT_DOUBLE_EQ(segment.start, 4);
        EXPECT_DOUBLE_EQ(segment.end, 6);
        EXPECT_FALSE(segment.transitionDurationOverride);
        EXPECT_NEAR(r.x, c.expected.x, 1e-9);
        EXPECT_NEAR(r.y, c.expected.y, 1e-9);
        EXPECT_NEAR(r.width, c.expected.width, 1e-9);
    }
}

TEST(SidecarAutomaticZoom, FramingTableBySource) {
    struct Case {
        const char* source;
        double w;
        double h;
        SidecarResolver::BrowserTargetFraming framing;
    };
    // The four numbers are zoom, width pad, height pad and margin. A selection zooms less once it
    // covers 0.05 of the frame: 0.2 × 0.25 reaches that, 0.2 × 0.24 = 0.048 does not. An element
    // goes the other way: 0.015 of the frame gets 1.45, while 0.016 gets the stronger 1.65.
    const std::vector<Case> cases = {
        {"browserSelection", 0.2, 0.25, {1.75, 1.15, 1.45, 0.035}},
        {"browserSelection", 0.2, 0.24, {2.0, 1.15, 1.45, 0.035}},
        {"browserInputFocus", 0.2, 0.2, {2.1, 1.35, 1.65, 0.06}},
        {"browserModal", 0.2, 0.2, {1.55, 1.15, 1.2, 0.045}},
        {"browserRoute", 0.2, 0.2, {1.25, 1.15, 1.2, 0.045}},
        {"browserPage", 0.2, 0.2, {1.25, 1.15, 1.2, 0.045}},
        {"browserElement", 0.15, 0.1, {1.45, 1.35, 1.65, 0.06}},
        {"browserElement", 0.16, 0.1, {1.65, 1.35, 1.65, 0.06}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " " + std::to_string(c.w) + "×" + std::to_string(c.h));
        EXPECT_EQ(SidecarResolver::browserTargetFraming(c.source, c.w, c.h), c.framing);
    }
}

TEST(SidecarAutomaticZoom, SegmentsFromTelemetryAndAgentPrompts) {
    RecordingTelemetrySidecar sidecar;
    EXPECT_TRUE(SidecarResolver::automaticZoomSegments(sidecar, {}, {}, 10).empty());

    for (double t : {2.0, 2.5, 3.0, 3.5}) sidecar.clickEvents.push_back(clickAt(t, 0.5, 0.5));
    // A page-ready without a time adds the boundary 0, which plans nothing more.
    sidecar.browserEvents = std::vector<BrowserRecordedEventPayload>{
        browserEvent("pageReady", std::nullopt, std::nullopt)};
    const auto points = SidecarResolver::activityPoints(sidecar);
    auto segments = SidecarResolver::automaticZoomSegments(sidecar, points, {}, 10);
    ASSERT_EQ(segments.size(), 1u);
    // Clicks 2.5 and 3.0 lie equally near the middle 2.75: the earlier one times it.
    EXPECT_DOUBLE_EQ(segments[0].start, 2.0);
    // The candidate itself runs from 2.0 to 3.5; the click at 2.5 pulls the end in to 2.5 + 0.7 =
    // 3.2, while its 2.5 − 0.4 = 2.1 is too late to move the start.
    EXPECT_DOUBLE_EQ(segments[0].end, 3.2);
    EXPECT_EQ(segments[0].transitionDurationOverride, 0.3);
    EXPECT_EQ(segments[0].generationProvenance->targetKey, "dwell:10:10:20");

    // A prompt of the agent cuts the fixation into windows too short to plan.
    AgentSessionEvent prompt;
    prompt.kind = AgentSessionEventKind::prompt;
    prompt.t = 2.75;
    // The cut at 2.75 leaves clicks from 2.0 to 2.5 on one side and from 3.0 to 3.5 on the other.
    // The tool use at the same moment, checked below, cuts nothing.
    EXPECT_TRUE(SidecarResolver::automaticZoomSegments(sidecar, points, {prompt}, 10).empty());
    prompt.kind = AgentSessionEventKind::toolUse;
    EXPECT_EQ(SidecarResolver::automaticZoomSegments(sidecar, points, {prompt}, 10).size(), 1u);
}

TEST(SidecarAutomaticZoom, NoZoomCoversTheUseOfASensitiveField) {
    RecordingTelemetrySidecar sidecar;
    sidecar.captureScreenFrame = wholeScreenFrame();
    // These are the four clicks that yield one segment in the test above, so an empty result here
    // comes from the password field.
    for (double t : {2.0, 2.5, 3.0, 3.5}) sidecar.clickEvents.push_back(clickAt(t, 0.5, 0.5));
    auto field = elementWith("input", "textbox", RectPayload{0.4, 0.45, 0.2, 0.05});
    field.labelHint = "Password";
    field.inputType = "password";
    auto click = browserEvent("click", 3.0, field);
    sidecar.browserEvents = std::vector<BrowserRecordedEventPayload>{click};
    const auto points = SidecarResolver::activityPoints(sidecar);
    EXPECT_TRUE(SidecarResolver::automaticZoomSegments(sidecar, points, {}, 10).empty());

    // The same clicks into an ordinary field are zoomed.
    field.labelHint = "Search";
    field.inputType = "search";
    // The event is built anew from the changed field, and the activity points are computed anew
    // below, because the earlier ones were taken while the field was still sensitive.
    sidecar.browserEvents =
        std::vector<BrowserRecordedEventPayload>{browserEvent("click", 3.0, field)};
    EXPECT_FALSE(SidecarResolver::automaticZoomSegments(
                     sidecar, SidecarResolver::activityPoints(sidecar), {}, 10)
                     .empty());
}

}  // namespace
}  // namespace vexelo::SidecarAutomaticZoomTests
