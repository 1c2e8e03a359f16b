/*
 * Tests the analyzer that follows the text under a drawn rectangle through a recording, first step
 * by step on hand-made data and then as a whole on generated movies. At the anchor frame a seed
 * text is chosen from the recognised lines; other frames are searched for the same text, jumps
 * open windows for denser sampling, and the sightings become one redaction with samples. A text
 * replacement then keeps only the continuous run around the anchor and adds a sampled look. The
 * movies are drawn from known positions, so the found regions can be compared with where the text
 * really was.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../../Support/TestMedia.h"
#include "../Scan/ScanTestSupport.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Privacy/Text/TextSimilarity.h"
#include "Vexelo/Privacy/Tracking/TimelineManualRedactionAnalyzer.h"
#include "Vexelo/Rendering/Frames/PixelBuffer.h"

namespace vexelo::manual_redaction_analyzer_tests {

using Analyzer = TimelineManualRedactionAnalyzer;
using Family = TimelineTextReplacementFontFamily;
using Line = Analyzer::RecognizedTextLine;
using scan_test_support::TextLine;

// A recognised line whose box, given with a top-left origin, the recogniser reports with its
// bottom-left one.
Line recognised(std::string text, TimelineNormalizedRect topLeft, float confidence = 0.9f) {
    // Flips the vertical axis: a top of 0.41 with height 0.03 becomes a bottom of 1 - 0.41 - 0.03
    // = 0.56.
    return {{topLeft.x, 1 - topLeft.y - topLeft.height, topLeft.width, topLeft.height},
            {{std::move(text), confidence}}};
}

TEST(DrawnRegionSeed, PicksTheTextTheRectangleWasDrawnOver) {
    struct Row {
        const char* name;
        TimelineNormalizedRect region;
        std::vector<Line> lines;
        std::optional<std::string> expected;
    };
    // In the first row the region ends at x = 0.4 and the centre of "half" lies at 0.41, just
    // outside. In the second, "edge" has 30% of its width inside but its centre at 0.52, while
    // "wide" has about 26% inside and its centre at 0.395, within 0.3 to 0.5, so it wins. In the
    // label rows the region's centre is at x = 0.35 and the labels' centres are at 0.45 and 0.50.
    const Row rows[] = {
        {"the word inside beats the one half inside",
         {0.2, 0.4, 0.2, 0.05},
         {recognised("half", {0.36, 0.41, 0.1, 0.03}),
          recognised("inside", {0.22, 0.41, 0.08, 0.03})},
         "inside"},
        {"a centre inside beats a larger share of a word whose centre is outside",
         {0.3, 0.3, 0.2, 0.1},
         {recognised("edge", {0.47, 0.31, 0.1, 0.04}),
          recognised("wide", {0.01, 0.31, 0.77, 0.04})},
         "wide"},
        {"nothing touches it: a label whose centre lies 0.1 away",
         {0.3, 0.3, 0.1, 0.05},
         {recognised("label", {0.44, 0.31, 0.02, 0.03})},
         "label"},
        {"a label 0.15 away is too far",
         {0.3, 0.3, 0.1, 0.05},
         {recognised("label", {0.49, 0.31, 0.02, 0.03})},
         {}},
        {"blank readings are skipped",
         {0.2, 0.4, 0.2, 0.05},
         {recognised(" \n", {0.22, 0.41, 0.08, 0.03})},
         {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The lines carry bottom-left boxes and the region a top-left one, so a right choice also
        // depends on the conversion between them.
        const auto seed = Analyzer::seedCandidate(r.lines, r.region);
        // Stops this test on a mismatch, so the expected text below is read only when there is
        // one.
        ASSERT_EQ(seed.has_value(), r.expected.has_value());
        if (seed) {
            EXPECT_EQ(seed->canonicalText, *r.expected);
            // The confidence starts as a float, which does not hold 0.9 exactly.
            EXPECT_NEAR(seed->confidence, 0.9, 1e-6);
        }
    }
}

TEST(DrawnRegionMatch, NearTheAnchorTheTextMustStayNearItsPlace) {
    const TimelineNormalizedRect seed{0.2, 0.2, 0.2, 0.05};
    const std::string text = "ABCDEFGHIJKLMNOPQRST";
    const std::vector<Line> elsewhere = {recognised(text, {0.2, 0.5, 0.2, 0.05})};
    // The text reads perfectly but lies 0.3 below the seed. One second from the anchor at 2.0 that
    // is refused; two seconds away, in the next check, the same line is accepted.
    EXPECT_FALSE(Analyzer::matchSeedText(elsewhere, text, seed, 3.0, 2.0));
    ASSERT_TRUE(Analyzer::matchSeedText(elsewhere, text, seed, 4.0, 2.0));

    struct Row {
        const char* name;
        std::string second;
        double secondY;
        std::string expected;
    };
    // The first reading (similarity 0.90) lies 0.05 below the seed.
    const Row rows[] = {
        {"0.95 beats 0.90 by more than 0.02, though farther", "ABCDEFGHIJKLMNOPQRSx", 0.35,
         "ABCDEFGHIJKLMNOPQRSx"},
        {"an equal reading replaces it only when closer", "xBCDEFGHIJKLMNOPQRSx", 0.2,
         "xBCDEFGHIJKLMNOPQRSx"},
        {"an equal reading farther away does not", "xBCDEFGHIJKLMNOPQRSx", 0.35,
         "ABCDEFGHIJKLMNOPQRxx"},
        {"below 0.8 never matches", "ABCDEFGHIJKLMNOPxxxx", 0.2, "ABCDEFGHIJKLMNOPQRxx"},
    };
    // The first reading differs in 2 of 20 characters. A second reading with one wrong character
    // scores 0.95, a lead of 0.05, and wins from 0.15 below the seed. One with two wrong
    // characters also scores 0.90, so distance decides: at y = 0.2 it lies on the seed and wins,
    // at 0.35 it is farther than the first and loses.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::vector<Line> lines = {recognised("ABCDEFGHIJKLMNOPQRxx", {0.2, 0.25, 0.2, 0.05}),
                                         recognised(r.second, {0.2, r.secondY, 0.2, 0.05})};
        const auto match = Analyzer::matchSeedText(lines, text, seed, 2.5, 2.0);
        ASSERT_TRUE(match);
        EXPECT_EQ(match->canonicalText, r.expected);
    }
}

TEST(DrawnRegionTracking, SampleTimesRunTwelveASecondThroughTheRange) {
    TimelineProject project;
    project.inPoint = 1;
    project.outPoint = 1.25;
    // A quarter second in steps of 1/12 s gives 1, 1.083, 1.167 and 1.25, with both ends included.
    const std::vector<double> all = Analyzer::trackingSampleTimes(project, std::nullopt);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_DOUBLE_EQ(all[1], 1 + 1.0 / 12);
    EXPECT_DOUBLE_EQ(all.back(), 1.25);
    // The range is 0.05 s long, shorter than one step, so only its two ends are sampled.
    const std::vector<double> ranged =
        Analyzer::trackingSampleTimes(project, Analyzer::TimeRange{1.1, 1.15});
    EXPECT_EQ(ranged, (std::vector<double>{1.1, 1.15}));
    // A range outside the project's in and out points leaves nothing to sample.
    EXPECT_TRUE(Analyzer::trackingSampleTimes(project, Analyzer::TimeRange{2, 3}).empty());
    // With the out point on the in point there is no time to cover, and the result is empty rather
    // than a single sample.
    project.outPoint = 1;
    EXPECT_TRUE(Analyzer::trackingSampleTimes(project, std::nullopt).empty());
}

TEST(DrawnRegionTracking, SightingsBecomeOneDrawnRedaction) {
    const Uuid id = Uuid::random();
    // The confidence grows with time, so the result shows how the sightings' values are combined.
    const auto at = [](double t, double y) {
        return Analyzer::Observation{t, "token", {0.1, y, 0.2, 0.05}, 0.5 + t / 10};
    };
    // The anchor (appended first) and a sighting 0.5 ms later of the same frame: one sample.
    const TimelineRedactionDetection d = Analyzer::makeDetection(
        {at(1.0, 0.4), at(0.5, 0.3), at(1.0005, 0.9), at(2.0, 0.5), at(1.5, 0.45)}, id, "token",
        1.0);
    // Five sightings came in out of time order; the samples leave sorted, with the pair around 1.0
    // merged.
    ASSERT_EQ(d.samples.size(), 4u);
    EXPECT_EQ(d.id, id);
    EXPECT_EQ(d.origin, TimelineRedactionOrigin::manual);
    EXPECT_EQ(d.kind, TimelineRedactionKind::custom);
    EXPECT_EQ(d.summary, "Custom region");
    EXPECT_EQ(d.canonicalValue, "token");
    EXPECT_EQ(d.anchorTime, 1.0);
    EXPECT_EQ(d.start, 0.5);
    EXPECT_EQ(d.end, 2.0);
    // Four samples: the third (index 2) represents them.
    EXPECT_EQ(d.representativeTime, 1.5);
    // Of the merged pair the one appended first is kept: y is 0.4, not the 0.9 seen at 1.0005.
    EXPECT_EQ(d.samples[1].region.y, 0.4);
    EXPECT_EQ(d.samples[1].source, TimelineRedactionSampleSource::anchor);
    EXPECT_EQ(d.samples[0].source, TimelineRedactionSampleSource::tracked);
    // The highest value of the sightings, 0.5 + 2.0 / 10, and not their average.
    EXPECT_DOUBLE_EQ(d.confidence, 0.7);

    try {
        Analyzer::makeDetection({}, id, "token", 1.0);
        // Reached only if nothing was thrown. An exception of another type is not caught below and
        // fails the test as well.
        FAIL() << "no sighting must throw";
    } catch (const Analyzer::AnalysisError& error) {
        EXPECT_EQ(error.kind(), Analyzer::AnalysisError::Kind::noSampleMatched);
        EXPECT_STREQ(error.what(), "Anchor text didn't match any other frame in the clip.");
    }
}

TEST(DrawnRegionTracking, ScrollWindowsOpenWhereTheTextJumped) {
    const auto at = [](double t, double y) {
        return Analyzer::Observation{t, "token", {0.1, y, 0.2, 0.05}, 1};
    };
    // A move of 0.01 opens no window. The moves of 0.11 and 0.1 that follow open one each, between
    // the two sightings they lie between. The last jump is the largest, but its sightings are only
    // 4 ms apart, so no window is opened for it.
    const auto windows =
        Analyzer::scrollWindows({at(1.0, 0.5), at(1.0 + 1.0 / 12, 0.51), at(1.0 + 2.0 / 12, 0.4),
                                 at(1.25, 0.3), at(1.254, 0.1)});
    // The two windows touch at 1 + 2/12 s and are still kept apart.
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_DOUBLE_EQ(windows[0].start, 1.0 + 1.0 / 12);
    EXPECT_DOUBLE_EQ(windows[1].end, 1.25);
}

TEST(TextReplacementAnchorRun, KeepsTheContinuousRunAroundTheAnchor) {
    const auto sample = [](double t, double x) {
        return TimelineRedactionSample{
            t, {x, 0.5, 0.1, 0.05}, 0.5, TimelineRedactionSampleSource::tracked};
    };
    struct Row {
        const char* name;
        std::vector<TimelineRedactionSample> samples;
        double start, end;
    };
    // In the first row steps of 0.4 s hold the run together. In the second, the centre moves by
    // 0.4 before the anchor and by 0.15 after 1.2 s, both more than the text's width of 0.1, while
    // the 0.05 between 0.8 and 1.2 is within it.
    const Row rows[] = {
        {"a gap of 0.8 s ends the run",
         {sample(0.0, 0.1), sample(0.4, 0.1), sample(0.8, 0.1), sample(1.2, 0.1), sample(2.0, 0.1)},
         0.0,
         1.2},
        {"a jump of the centre ends it",
         {sample(0.4, 0.5), sample(0.8, 0.1), sample(1.2, 0.15), sample(1.6, 0.3)},
         0.8,
         1.2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TimelineRedactionDetection d;
        // All the samples are marked as tracked, so the run has to be found from this time.
        d.anchorTime = 0.8;
        // Lies outside both expected runs, so the result must choose a new one.
        d.representativeTime = 2;
        d.samples = CowArray<TimelineRedactionSample>(r.samples);
        const TimelineRedactionDetection run = Analyzer::trimToAnchorRun(d);
        EXPECT_EQ(run.start, r.start);
        EXPECT_EQ(run.end, r.end);
        EXPECT_EQ(run.anchorTime, 0.8);
        EXPECT_LE(run.samples.size(), r.samples.size());
        // The middle of what was kept: index 2 of four samples in the first row, index 1 of two in
        // the second.
        EXPECT_EQ(run.representativeTime, run.samples[run.samples.size() / 2].t);
    }
}

TEST(TextReplacementStyle, FontGuesses) {
    struct Row {
        const char* text;
        Family family;
        const char* weight;
    };
    // The table covers the borders between the guesses. An underscore or a dot makes a single word
    // look like code. Short text without lower-case letters gets the rounded, heavier look, which
    // takes in digits alone and even the empty string, but 30 capitals are too long for it.
    // Accented letters count as upper or lower case like plain ones.
    const Row rows[] = {
        {"api_key", Family::monospaced, "regular"},
        {"example.com", Family::monospaced, "regular"},
        {"two words", Family::system, "regular"},
        {"SECRET", Family::rounded, "semibold"},
        {"Secret", Family::system, "regular"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCD", Family::system, "regular"},
        {"OK", Family::rounded, "semibold"},
        {"Order12345", Family::system, "medium"},
        {"1234", Family::rounded, "semibold"},
        {"", Family::rounded, "semibold"},
        {"\u00C9T\u00C9", Family::rounded, "semibold"},
        {"\u00E9t\u00E9", Family::system, "regular"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(Analyzer::guessFontFamily(r.text), r.family);
        EXPECT_EQ(Analyzer::guessFontWeight(r.text), r.weight);
    }
}

TEST(TextReplacementStyle, SamplesDarkTextOnALightLabel) {
    std::vector<QRect> boxes;
    const PixelBuffer frame =
        scan_test_support::renderTextFrame(640, 360, {{"HELLO WORLD", 200, 160, 40}}, &boxes);
    ASSERT_EQ(boxes.size(), 1u);
    // The box is widened by 6 pixels on each side so that the sampled region holds label
    // background around the letters, not only the letters.
    const QRect box = boxes[0].adjusted(-6, -6, 6, 6);
    const TimelineNormalizedRect region{box.x() / 640.0, box.y() / 360.0, box.width() / 640.0,
                                        box.height() / 360.0};
    const TimelineTextReplacementStyle style =
        Analyzer::sampleReplacementStyle(frame, "HELLO WORLD", region);
    // The sum of three channels is at most 3, so this asks for an average above 0.8, and the next
    // check for one below 0.4.
    EXPECT_GT(style.backgroundColor.r + style.backgroundColor.g + style.backgroundColor.b, 2.4);
    EXPECT_LT(style.textColor.r + style.textColor.g + style.textColor.b, 1.2);
    EXPECT_EQ(style.textColor.a, 1);
    EXPECT_EQ(style.backgroundOpacity, 0.92);
    // The space keeps this text out of the rounded family, although its capitals still give it the
    // heavier weight.
    EXPECT_EQ(style.fontFamily, Family::system);
    EXPECT_EQ(style.fontWeight, "semibold");
    EXPECT_NEAR(style.fontSize, std::clamp(0.72 * region.height, 0.01, 0.12), 1e-12);

    // Too small to sample: the default style, whose floors are higher.
    const TimelineTextReplacementStyle thin =
        Analyzer::sampleReplacementStyle(frame, "HELLO", {0.3, 0.45, 0.2, 1.0 / 720});
    // In a frame 360 pixels high this region is half a pixel tall.
    EXPECT_EQ(thin, Analyzer::defaultReplacementStyle(1.0 / 720, "HELLO"));
    EXPECT_EQ(thin.fontSize, 0.014);
    EXPECT_EQ(thin.textColor, (TimelineRGBAColor{1, 1, 1, 1}));
    // Sampled at height 0.01: the lower floors.
    const TimelineTextReplacementStyle low =
        Analyzer::sampleReplacementStyle(frame, "HELLO", {0.3, 0.45, 0.2, 0.01});
    // 0.72 times 0.01 is 0.0072, which the floor raises to 0.01.
    EXPECT_EQ(low.fontSize, 0.01);
    EXPECT_EQ(low.padding, 0.002);
    EXPECT_EQ(low.cornerRadius, 0.002);
    // Outside the frame: the default style.
    EXPECT_EQ(Analyzer::sampleReplacementStyle(frame, "x", {1.5, 1.5, 0.2, 0.1}),
              Analyzer::defaultReplacementStyle(0.1, "x"));
}

TEST(DrawnRegionSource, SizeFallsBackToTheAspectRatio) {
    struct Row {
        double aspect;
        double height;
    };
    // At a width of 1920 the ratio gives 1080 for 16:9. For 0.4 it would give 4800, which is
    // limited to 3840, and for 4 it would give 480, which is raised to 540.
    for (const Row& r : {Row{16.0 / 9.0, 1080}, Row{0.4, 3840}, Row{4, 540}}) {
        TimelineProject project;
        project.mediaURL = "/nonexistent/recording.mov";
        project.sourceAspectRatio = r.aspect;
        EXPECT_EQ(Analyzer::loadSourceVideoSize(project), (Analyzer::PixelSize{1920, r.height}));
    }
    // Reading the pixel size directly has no such fallback and throws for the same path.
    EXPECT_ANY_THROW(Analyzer::loadVideoPixelSize("/nonexistent/recording.mov"));
}

// ---- On a generated movie ----------------------------------------------------------------------

constexpr int movieWidth = 960;
constexpr int movieHeight = 540;
const std::string secret = "ACKOTB-PNQPR=zn9Cp6Bc4Mf1";

// Where the secret's line starts at frame i of a 30-frame-a-second movie: still until 1 s, then
// scrolling up 3 px a frame, and at 2 s a jump of 120 px (a page scroll) before scrolling on.
int secretTop(int i) {
    if (i < 30) return 400;
    const int scrolled = 400 - 3 * (i - 30);
    // Frame 59 has the line at 313 and frame 60 at 190: the jump of 120 comes on top of that
    // frame's 3 pixels.
    return i < 60 ? scrolled : scrolled - 120;
}

// The title stays in place while the secret moves. In the last frame, 89, the secret has climbed
// to 103, which is still clear of the title at 40.
std::vector<TextLine> scrollingFrame(int i) {
    return {{"Build settings", 60, 40, 28}, {secret, 120, secretTop(i), 28}};
}

// Two recognisers keep the parallel path without loading one per core.
constexpr int testRecognitionThreads = 2;

class DrawnRegionMovieTest : public ::testing::Test {
protected:
    // Written once for the whole suite; the tests only read the movie, so they can share it.
    static void SetUpTestSuite() {
        s_folder = std::make_unique<testmedia::TemporaryFolder>();
        scan_test_support::writeTextMovie(*s_folder / "recording.mov", movieWidth, movieHeight, 30,
                                          90, scrollingFrame);
    }
    static void TearDownTestSuite() { s_folder.reset(); }

    // Three seconds match the 90 frames at 30 a second, so project time and movie time coincide.
    static TimelineProject project() {
        TimelineProject p;
        p.packageURL = s_folder->path();
        p.mediaURL = *s_folder / "recording.mov";
        p.inPoint = 0;
        p.outPoint = 3;
        p.duration = 3;
        p.sourceDuration = 3;
        p.sourceAspectRatio = 16.0 / 9.0;
        return p;
    }

    // The drawn rectangle around the secret at frame i.
    static TimelineNormalizedRect drawnAround(int i) {
        // Starts 20 pixels left of the line and 8 above it, and is 48 pixels high around text of
        // size 28. For frame 15 the top is 392 of 540.
        return {100.0 / movieWidth, (secretTop(i) - 8.0) / movieHeight, 480.0 / movieWidth,
                48.0 / movieHeight};
    }

    static inline std::unique_ptr<testmedia::TemporaryFolder> s_folder;
};

TEST_F(DrawnRegionMovieTest, SamplesFollowTheScrollingText) {
    std::vector<std::pair<std::string, double>> reports;
    const Uuid id = Uuid::random();
    // The rectangle and the anchor time have to agree: frame 15 is shown at 15 / 30 = 0.5 s.
    const TimelineRedactionDetection d = Analyzer::analyze(
        project(), id, drawnAround(15), 0.5, std::nullopt,
        [&](const std::string& status, double fraction) { reports.emplace_back(status, fraction); },
        nullptr, testRecognitionThreads);

    EXPECT_EQ(d.id, id);
    // The anchor may settle on a neighbouring frame, so one frame's length of difference is
    // allowed.
    EXPECT_NEAR(*d.anchorTime, 0.5, 1.0 / 30 + 1e-9);
    // Read as shown; a character or two may be misread.
    EXPECT_GE(textSimilarity(d.canonicalValue.value_or(""), secret), 0.9);
    // Twelve samples a second over 3 s give about 37, which leaves room for a few frames that were
    // not read.
    ASSERT_GE(d.samples.size(), 30u);
    EXPECT_LT(d.start, 0.1);
    EXPECT_GT(d.end, 2.9);
    int anchors = 0, inJump = 0;
    for (const TimelineRedactionSample& s : d.samples) {
        anchors += s.source == TimelineRedactionSampleSource::anchor;
        // Turns the sample's time back into a frame number, so that the expected place comes from
        // the function that drew the movie.
        const int frame = static_cast<int>(std::lround(s.t * 30));
        const double expectedCentre = (secretTop(frame) + 14.0) / movieHeight;
        SCOPED_TRACE(s.t);
        // Centres are compared, so a recognised box taller or shorter than the drawn line does no
        // harm. The tolerance is about 16 pixels: several frames of slow scrolling fit in it, but
        // the page scroll does not, so a region left behind there would fail.
        EXPECT_NEAR(s.region.y + s.region.height / 2, expectedCentre, 0.03);
        // Re-sampled sightings between the 1/12 s samples around the jump.
        if (s.t > 1.92 && s.t < 2.08 && std::abs(s.t * 12 - std::round(s.t * 12)) > 0.05) ++inJump;
    }
    EXPECT_EQ(anchors, 1);
    EXPECT_GE(inJump, 1);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front(),
              (std::pair<std::string, double>{"Reading anchor frame\u2026", 0.02}));
    EXPECT_EQ(reports.back(), (std::pair<std::string, double>{"Manual redaction ready.", 1.0}));
    // Compares the fractions alone: progress may repeat a value but must not go back.
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end(),
                               [](const auto& a, const auto& b) { return a.second < b.second; }));

    // The same analysis as a text replacement: the run around the anchor and its look.
    Analyzer analyzer;
    const TimelineTextReplacementOverlay overlay =
        analyzer.textReplacementFromAnalysis(project(), d, "hidden");
    EXPECT_EQ(overlay.id, id);
    EXPECT_EQ(overlay.replacementText, "hidden");
    EXPECT_EQ(overlay.sourceText, d.canonicalValue);
    EXPECT_EQ(overlay.samplesSmoothingVersion, 2);
    EXPECT_FALSE(overlay.lockedRegion);
    // The page scroll at 2 s moved the text by less than its width: the run goes on.
    EXPECT_EQ(overlay.start, d.start);
    EXPECT_EQ(overlay.end, d.end);
    EXPECT_EQ(overlay.sampledStyle.fontFamily, Family::monospaced);
    // Only the order of brightness is checked, since the exact colours depend on the sampled
    // pixels.
    EXPECT_LT(overlay.sampledStyle.textColor.r + overlay.sampledStyle.textColor.g +
                  overlay.sampledStyle.textColor.b,
              overlay.sampledStyle.backgroundColor.r + overlay.sampledStyle.backgroundColor.g +
                  overlay.sampledStyle.backgroundColor.b);
}

TEST_F(DrawnRegionMovieTest, FailuresAndCancellation) {
    const Uuid id = Uuid::random();
    // Empty screen far from any text.
    try {
        Analyzer::analyze(project(), id, {0.7, 0.9, 0.1, 0.05}, 0.5, std::nullopt, {}, nullptr,
                          testRecognitionThreads);
        FAIL() << "expected noTextInRegion";
    } catch (const Analyzer::AnalysisError& error) {
        EXPECT_EQ(error.kind(), Analyzer::AnalysisError::Kind::noTextInRegion);
    }
    // A range that leaves out the anchor frame and holds no frame: nothing matched.
    try {
        // The project ends at 3 s, so no sample time falls in this range. Text is found at the
        // anchor, yet that sighting alone does not make a result.
        Analyzer::analyze(project(), id, drawnAround(15), 0.5, Analyzer::TimeRange{3.5, 4}, {},
                          nullptr, testRecognitionThreads);
        FAIL() << "expected noSampleMatched";
    } catch (const Analyzer::AnalysisError& error) {
        EXPECT_EQ(error.kind(), Analyzer::AnalysisError::Kind::noSampleMatched);
    }
    // Set before the call, so the outcome does not depend on how fast the analysis runs.
    std::atomic<bool> cancelled{true};
    // Cancellation has its own exception type, which lets a caller tell it from a failure worth a
    // message.
    EXPECT_THROW(Analyzer::analyze(project(), id, drawnAround(15), 0.5, std::nullopt, {},
                                   &cancelled, testRecognitionThreads),
                 TimelineRegionAnalysisCancelled);
    TimelineProject missing = project();
    missing.mediaURL = *s_folder / "missing.mov";
    EXPECT_ANY_THROW(Analyzer::analyze(missing, id, drawnAround(15), 0.5, std::nullopt, {}, nullptr,
                                       testRecognitionThreads));
}

TEST_F(DrawnRegionMovieTest, RecognisingOnSeveralThreadsGivesTheOneThreadResult) {
    const Uuid id = Uuid::random();
    // The id is shared by both runs, because it is part of the detection compared below.
    auto analysed = [&](int threads) {
        std::vector<std::pair<std::string, double>> reports;
        TimelineRedactionDetection detection = Analyzer::analyze(
            project(), id, drawnAround(15), 0.5, std::nullopt,
            [&](const std::string& status, double fraction) {
                reports.emplace_back(status, fraction);
            },
            nullptr, threads);
        return std::pair{detection, reports};
    };
    const auto one = analysed(1);
    const auto several = analysed(testRecognitionThreads);
    EXPECT_EQ(several.first, one.first);
    // The reports have to match in text, value and order too, so work spread over threads must
    // still report in sequence.
    EXPECT_EQ(several.second, one.second);
    // Two nearly empty results would also be equal, so this makes sure that there was something to
    // compare.
    EXPECT_GE(one.first.samples.size(), 30u);
}

// Lines are carried from frame to frame where their pixels only scrolled; a secret overwritten in
// place must not be carried on, and one that appears later is found.
TEST(DrawnRegionCarriedLines, TextChangedInPlaceIsReadAgain) {
    testmedia::TemporaryFolder folder;
    const std::string typed = "PASSWORD=hunter2-Qx81";
    scan_test_support::writeTextMovie(
        folder / "recording.mov", movieWidth, movieHeight, 30, 90, [&](int i) {
            // Scrolling 2 px a frame; at 1 s the secret's line reads otherwise, at 2 s another
            // secret appears below it.
            const int top = 300 - 2 * i;
            // The title moves at the same 2 pixels a frame, so around the change at 1 s everything
            // but the secret's line merely scrolls.
            std::vector<TextLine> lines = {
                {"Build settings", 60, top - 120, 28},
                {i < 30 ? secret : "Saved: the token was removed", 120, top, 28}};
            // At frame 60 this line enters at 180 + 80 = 260, where no line was drawn before.
            if (i >= 60) lines.push_back({typed, 120, top + 80, 28});
            return lines;
        });
    TimelineProject p;
    p.packageURL = folder.path();
    p.mediaURL = folder / "recording.mov";
    p.outPoint = p.duration = p.sourceDuration = 3;
    p.sourceAspectRatio = 16.0 / 9.0;
    auto around = [](int top) {
        return TimelineNormalizedRect{100.0 / movieWidth, (top - 8.0) / movieHeight,
                                      480.0 / movieWidth, 48.0 / movieHeight};
    };
    // Frame 12 is shown at 0.4 s and has the secret at 276.
    const TimelineRedactionDetection gone = Analyzer::analyze(
        p, Uuid::random(), around(300 - 2 * 12), 0.4, std::nullopt, {}, nullptr, 2);
    // The secret is last drawn in frame 29, at about 0.97 s, and the last regular sample before
    // the change falls at 11/12, or 0.917 s. An end of 1.0 or later would mean that the old text
    // was carried over the new.
    EXPECT_LT(gone.end, 1.0);
    EXPECT_GT(gone.end, 0.9);
    // Frame 75 is shown at 2.5 s; the line is then at 150 and the second secret at 230. The search
    // has to run backwards from there to find where it began.
    const TimelineRedactionDetection appeared = Analyzer::analyze(
        p, Uuid::random(), around(300 - 2 * 75 + 80), 2.5, std::nullopt, {}, nullptr, 2);
    EXPECT_GE(textSimilarity(appeared.canonicalValue.value_or(""), typed), 0.9);
    // The text first appears at 2.0 s, so an earlier start would cover frames that do not show it.
    // The upper limit still admits the next sample, at about 2.08 s.
    EXPECT_GE(appeared.start, 1.99);
    EXPECT_LT(appeared.start, 2.1);
    EXPECT_GT(appeared.end, 2.9);
}

}  // namespace vexelo::manual_redaction_analyzer_tests
