#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
}

#include <cmath>
#include <cstring>

#include "ExportSetupTestSupport.h"
#include "Vexelo/Export/Setup/ExportTransitionStills.h"

namespace vexelo::export_setup_tests {
namespace {

using TimelineExporter::loadTransitionStills;
using TimelineExporter::TransitionStillKey;

// Which source frame a still shows, read back from the two halves of the index picture.
int stillFrameIndex(const PixelBuffer& still) {
    const auto step = [&](int x, int stepSize) {
        const int grey = still.row(still.height() / 2)[x * 4];
        return static_cast<int>(std::lround(grey * 219.0 / 255.0 / stepSize));
    };
    return step(still.width() / 8, test_movies::lowStep) * 1 +
           step(still.width() * 7 / 8, test_movies::highStep) * 8;
}

// Outgoing clip 0…1.51 s of "a.mov"; incoming clip from 1.51 s on "b.mov". The seam is off the
// 30 fps grid so no source time lands on a rounding tie.
struct TransitionFixture {
    ScratchPackage package;
    TimelineTrackClip outgoing = makeClip("screen", 0, 1.51, "a.mov");
    TimelineTrackClip incoming = makeClip("screen", 1.51, 3, "b.mov");
    TimelineClipTransition transition;

    TransitionFixture() {
        av_log_set_level(AV_LOG_QUIET);
        package.writeMovie("a.mov");
        package.writeMovie("b.mov");
        incoming.sourceStart = 0.52;
        incoming.sourceEnd = 2.01;
        package.project.tracks = {makeTrack("screen", TimelineTrackKind::screencast, true)};
        transition.id = Uuid::random();
        transition.trackID = "screen";
        transition.leadingClipID = outgoing.id;
        transition.trailingClipID = incoming.id;
        transition.kind = TimelineClipTransitionKind::dissolve;
        transition.duration = 0.5;
        apply();
    }
    void apply() {
        package.project.trackClips = {outgoing, incoming};
        package.project.clipTransitions = {transition};
    }
    TransitionStillKey key(bool trailing) const { return {transition.id, trailing}; }
};

TEST(ExportTransitionStills, BothSidesOfTheSeamAreTakenHalfAFrameAway) {
    struct Row {
        const char* name;
        double incomingEnd, sourceStart, sourceEnd;
        int trailingFrame;
    };
    const Row rows[] = {
        // 1.51 + 1/60 maps to 0.52 + 1/60 s: frame 16.
        {"same speed", 3, 0.52, 2.01, 16},
        // Ten times the speed: ten times the half frame into the source, 0.5 + 1/6 s, frame 20.
        {"sped up", 1.71, 0.5, 2.5, 20},
        // A source range that runs backwards is held at its end, 0.3 s: frame 9.
        {"reversed source range", 3, 1.0, 0.3, 9},
        // Shorter than half a frame: its own end, 0.705 s, frame 21.
        {"shorter than half a frame", 1.515, 0.7, 0.705, 21},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TransitionFixture fixture;
        fixture.incoming.end = row.incomingEnd;
        fixture.incoming.sourceStart = row.sourceStart;
        fixture.incoming.sourceEnd = row.sourceEnd;
        fixture.apply();
        const auto stills = loadTransitionStills(fixture.package.project, 30);
        ASSERT_EQ(stills.size(), 2u);
        ASSERT_TRUE(stills.count(fixture.key(true)));
        ASSERT_TRUE(stills.count(fixture.key(false)));
        EXPECT_EQ(stillFrameIndex(stills.at(fixture.key(true))), row.trailingFrame);
        // 1.51 − 1/60 s of the outgoing clip: frame 45.
        EXPECT_EQ(stillFrameIndex(stills.at(fixture.key(false))), 45);
        EXPECT_EQ(stills.at(fixture.key(false)).width(), 64);
        EXPECT_EQ(stills.at(fixture.key(false)).height(), 48);
    }
}

TEST(ExportTransitionStills, OnlyTwoPictureKindsGetStills) {
    using K = TimelineClipTransitionKind;
    const std::pair<K, bool> kinds[] = {
        {K::dissolve, true}, {K::slide, true},     {K::flip, true},        {K::pixelate, true},
        {K::wipe, true},     {K::whipPan, true},   {K::dipColor, false},   {K::zoom, false},
        {K::blur, false},    {K::filmBurn, false}, {K::zoomWhoosh, false}, {K::warp, false},
    };
    TransitionFixture fixture;
    for (const auto& [kind, stillBacked] : kinds) {
        EXPECT_EQ(TimelineExporter::isStillBackedTransition(kind), stillBacked);
    }
    fixture.transition.kind = K::blur;
    fixture.apply();
    EXPECT_TRUE(loadTransitionStills(fixture.package.project, 30).empty());
    fixture.package.project.clipTransitions = {};
    EXPECT_TRUE(loadTransitionStills(fixture.package.project, 30).empty());
}

TEST(ExportTransitionStills, AMissingSideLosesOnlyItsOwnStill) {
    TransitionFixture fixture;
    fs::remove(fixture.package / "a.mov");
    const auto stills = loadTransitionStills(fixture.package.project, 30);
    ASSERT_EQ(stills.size(), 1u);
    EXPECT_TRUE(stills.count(fixture.key(true)));

    // Clips that do not touch make no valid transition.
    TransitionFixture apart;
    apart.incoming.start = 2;
    apart.apply();
    EXPECT_TRUE(loadTransitionStills(apart.package.project, 30).empty());

    // A movie path leaving the package is refused, not read.
    TransitionFixture outside;
    test_movies::writeMovie(outside.package.scratch / "c.mov", {});
    outside.outgoing.mediaRelativePath = "../c.mov";
    outside.apply();
    const auto refused = loadTransitionStills(outside.package.project, 30);
    EXPECT_EQ(refused.size(), 1u);
    EXPECT_FALSE(refused.count(outside.key(false)));
}

TEST(ExportTransitionStills, AFrameRateOfZeroCountsAsOne) {
    TransitionFixture fixture;
    const auto stills = loadTransitionStills(fixture.package.project, 0);
    ASSERT_TRUE(stills.count(fixture.key(false)));
    // Half a second before the seam, 1.01 s, on a one-frame-a-second grid: 1 s, frame 30.
    EXPECT_EQ(stillFrameIndex(stills.at(fixture.key(false))), 30);
}

TEST(ExportTransitionStills, RedactionsAndReplacementsAreBurntIntoStills) {
    ensureExportSetupTestApplication();
    TransitionFixture fixture;
    const auto clean = loadTransitionStills(fixture.package.project, 30);
    ASSERT_EQ(clean.size(), 2u);

    // A blurred box across the middle seam of the picture (where the two halves meet), and a
    // replacement box in the top-left corner, both active around the seam.
    const TimelineNormalizedRect blurred{0.25, 0.4, 0.5, 0.3};
    const TimelineNormalizedRect replaced{0.0, 0.0, 0.25, 0.25};
    TimelineRedactionSample redactionSample;
    redactionSample.t = 1;
    redactionSample.region = blurred;
    TimelineRedactionDetection detection;
    detection.id = Uuid::random();
    detection.start = 1;
    detection.end = 2;
    detection.representativeTime = 1;
    detection.region = blurred;
    detection.samples.assign({redactionSample});
    fixture.package.project.redactionSettings.isEnabled = true;
    fixture.package.project.redactionSettings.style = TimelineRedactionStyle::blur;
    fixture.package.project.redactionDetections = TimelineRedactionLane({detection});

    TimelineRedactionSample replacementSample = redactionSample;
    replacementSample.region = replaced;
    TimelineTextReplacementOverlay replacement;
    replacement.id = Uuid::random();
    replacement.start = 1;
    replacement.end = 2;
    replacement.representativeTime = 1;
    replacement.region = replaced;
    // Replacements show only between their first and last tracked sample.
    TimelineRedactionSample laterSample = replacementSample;
    laterSample.t = 2;
    replacement.samples.assign({replacementSample, laterSample});
    replacement.replacementText = "HIDDEN";
    replacement.sampledStyle.backgroundColor = {0, 0, 1, 1};
    replacement.sampledStyle.backgroundOpacity = 1;
    fixture.package.project.textReplacementOverlays = TimelineTextReplacementLane({replacement});

    const auto burnt = loadTransitionStills(fixture.package.project, 30);
    ASSERT_EQ(burnt.size(), 2u);
    for (const bool trailing : {true, false}) {
        SCOPED_TRACE(trailing ? "incoming" : "outgoing");
        const PixelBuffer& before = clean.at(fixture.key(trailing));
        const PixelBuffer& after = burnt.at(fixture.key(trailing));
        const int y = 24;
        // Beside the halves' edge the blur mixes both greys.
        EXPECT_NE(after.row(y)[31 * 4], before.row(y)[31 * 4]);
        // The replacement box covers most of its corner.
        int changed = 0;
        for (int py = 0; py < 12; ++py)
            changed += std::memcmp(after.row(py), before.row(py), 16 * 4) != 0;
        EXPECT_GE(changed, 10);
        // Outside both boxes nothing changes.
        EXPECT_EQ(std::memcmp(after.row(46), before.row(46), 64 * 4), 0);
    }
}

TEST(ExportTransitionStills, APreviewLoadsOnlyTheStillsNearTheFrameItDraws) {
    TransitionFixture fixture;
    fixture.apply();
    const auto all = TimelineExporter::loadTransitionStills(fixture.package.project, 30);
    ASSERT_EQ(all.size(), 2u);
    // The seam lies at 1.51 s: a frame far from it needs none, one at the seam both, the same.
    TimelineExporter::TransitionStills near;
    TimelineExporter::loadTransitionStillsNear(fixture.package.project, 30, 40.0, near);
    EXPECT_TRUE(near.empty());
    TimelineExporter::loadTransitionStillsNear(fixture.package.project, 30, 1.5, near);
    ASSERT_EQ(near.size(), 2u);
    for (const auto& [key, still] : all) {
        ASSERT_TRUE(near.count(key));
        EXPECT_EQ(stillFrameIndex(near.at(key)), stillFrameIndex(still));
    }
}

}  // namespace
}  // namespace vexelo::export_setup_tests
