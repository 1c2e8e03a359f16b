/*
 * Draws subtitle cues onto plain grey frames and checks the resulting pixels. The geometry tests
 * paint in strong colours, find the bounds of the pixels of one colour and compare them with sizes
 * worked out from the frame and the style. Others compare whole frames byte for byte, where two
 * inputs must give the same picture. The last two tests use a burn-in object directly: one keeps
 * it over a series of frames and checks it against fresh drawings, the other checks the area it
 * returns.
 */
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <cmath>
#include <limits>

#include "ExportOverlaysTestSupport.h"
#include "Vexelo/Export/Overlays/ExportDrawingSurface.h"
#include "Vexelo/Export/Overlays/ExportSubtitleBurnIn.h"
#include "Vexelo/Rendering/Overlays/DrawingFont.h"

namespace vexelo {
namespace subtitle_burn_in_tests {

using namespace export_overlays_test_support;
using TimelineExporter::drawSubtitle;

// An opaque grey that none of the colour tests below accept, so a pixel they find was drawn by the
// subtitle.
const Bgra backdrop{40, 40, 40, 255};

// Each call makes a new random id, so comparing two cues of the same text also shows that the id
// leaves no mark on the pixels.
TimelineSubtitleSegment cue(std::string text) {
    return TimelineSubtitleSegment{Uuid::random(), 0, 5, std::move(text)};
}

// A style whose box is opaque red and whose glyphs are invisible, so the box alone shows.
SubtitleStyleSettings boxOnly() {
    SubtitleStyleSettings style;
    // The colour's own alpha must give way to backgroundOpacity. At 0.2 the red over the backdrop
    // would come to 0.2 * 255 + 0.8 * 40 = 83, and isRed asks for more than 200.
    style.backgroundColor = {1, 0, 0, 0.2};
    style.backgroundOpacity = 1;
    style.textColor = {1, 1, 1, 0};
    style.cornerRadius = 0;
    return style;
}

// Starts from a new backdrop on every call, so two results can differ only through the cue, the
// style or the size.
PixelBuffer burnt(const TimelineSubtitleSegment& segment, const SubtitleStyleSettings& style,
                  int width, int height) {
    PixelBuffer frame(width, height);
    fill(frame, backdrop);
    drawSubtitle(frame, segment, style, width, height);
    return frame;
}

// An edge pixel counts only when about three quarters covered: half red over the backdrop gives a
// red of about 147. Measured bounds can therefore lie up to a pixel inside the true edge, hence
// the tolerances of 1 and more.
bool isRed(const Bgra& p) {
    return p.r > 200 && p.g < 40 && p.b < 40;
}

// The rectangle is null when no pixel is red. QRect's right() and bottom() are the last pixels
// inside, so the tests add 1 to get the edge.
QRect boxOf(const PixelBuffer& frame) {
    return boundsOf(frame, isRed);
}

// Qt needs a running GUI application before fonts can be used, so it is set up ahead of each test.
class SubtitleBurnInTest : public ::testing::Test {
protected:
    void SetUp() override { ensureExportOverlaysTestApplication(); }
};

TEST_F(SubtitleBurnInTest, ABlankCueLeavesTheFrameUntouched) {
    PixelBuffer frame(320, 180);
    fill(frame, backdrop);
    const PixelBuffer before = frame.clone();
    drawSubtitle(frame, cue(" \n\t \n"), SubtitleStyleSettings::defaultValue(), 320, 180);
    EXPECT_TRUE(sameBytes(frame, before));
}

TEST_F(SubtitleBurnInTest, TheBoxStandsAboveTheBottomAndMovesWithTheOffset) {
    // The box's bottom edge: 48.6 pixels up at 1080, 12 at 200 pixels of height.
    const QRect large = boxOf(burnt(cue("Hello"), boxOnly(), 1920, 1080));
    ASSERT_FALSE(large.isNull());
    // The margin is 4.5 % of the height but at least 12 pixels: 0.045 * 1080 = 48.6, while 0.045 *
    // 200 = 9 is raised to 12.
    EXPECT_NEAR(1080 - (large.bottom() + 1), 48.6, 1);
    EXPECT_NEAR((large.left() + large.right() + 1) / 2.0, 960, 1);
    const QRect small = boxOf(burnt(cue("Hello"), boxOnly(), 400, 200));
    ASSERT_FALSE(small.isNull());
    EXPECT_NEAR(200 - (small.bottom() + 1), 12, 1);

    for (const SubtitlePosition position :
         {SubtitlePosition::bottom, SubtitlePosition::center, SubtitlePosition::top}) {
        SubtitleStyleSettings style = boxOnly();
        style.position = position;
        const QRect still = boxOf(burnt(cue("Hello"), style, 1920, 1080));
        // A top box is moved down, so that it stays inside the frame.
        const double offset = position == SubtitlePosition::top ? -0.1 : 0.1;
        style.verticalOffset = offset;
        const QRect moved = boxOf(burnt(cue("Hello"), style, 1920, 1080));
        ASSERT_FALSE(still.isNull());
        // The offset is a fraction of the frame height and positive means up: 0.1 moves the box
        // 108 pixels up, -0.1 moves it 108 down.
        EXPECT_NEAR(still.top() - moved.top(), offset * 1080, 1) << static_cast<int>(position);
        EXPECT_EQ(still.height(), moved.height());
    }
    SubtitleStyleSettings top = boxOnly();
    top.position = SubtitlePosition::top;
    const QRect atTop = boxOf(burnt(cue("Hello"), top, 1920, 1080));
    // The top margin has its own rule, 3.5 % of the height but at least 10 pixels, which is 37.8
    // here.
    EXPECT_NEAR(atTop.top(), std::max(10.0, 0.035 * 1080), 1);
}

TEST_F(SubtitleBurnInTest, LongCuesWrapToThreeLinesInsideTheWidthLimit) {
    std::string longText;
    for (int i = 0; i < 12; ++i)
        longText += "This caption runs on and on across the whole frame so that it wraps. ";
    const QRect oneLine = boxOf(burnt(cue("Short words"), boxOnly(), 1920, 1080));
    const QRect wrapped = boxOf(burnt(cue(longText), boxOnly(), 1920, 1080));
    ASSERT_FALSE(oneLine.isNull());
    ASSERT_FALSE(wrapped.isNull());
    // The default limit is 80 % of the frame, 1536 pixels. The lower bound of 1344 shows that the
    // lines are really filled and not broken early.
    EXPECT_LE(wrapped.width(), 0.8 * 1920 + 1);
    EXPECT_GT(wrapped.width(), 0.7 * 1920);
    // Three lines: two more line heights than a single line's box.
    const double lineHeight = (wrapped.height() - oneLine.height()) / 2.0;
    EXPECT_GT(lineHeight, 30);
    EXPECT_LT(lineHeight, 60);

    SubtitleStyleSettings narrow = boxOnly();
    // A limit of 0.1 is raised to 0.3, so the box may be 576 pixels wide instead of 192.
    narrow.maxWidth = 0.1;
    const QRect limited = boxOf(burnt(cue(longText), narrow, 1920, 1080));
    EXPECT_LE(limited.width(), 0.3 * 1920 + 1);
    EXPECT_GT(limited.width(), 0.25 * 1920);
    // Narrower lines hold less text, yet the box does not grow: the cue still stops at three
    // lines.
    EXPECT_EQ(limited.height(), wrapped.height());
}

TEST_F(SubtitleBurnInTest, AOneWordBoxFitsTheWordAndItsPadding) {
    const QRect box = boxOf(burnt(cue("Word"), boxOnly(), 1920, 1080));
    const QImage reference = TimelineExporter::exportMeasuringImage();
    const SubtitleStyleSettings style = boxOnly();
    // Both the font and the metrics take the measuring image's resolution. With another device's
    // resolution the same point size could give another width.
    const QFontMetricsF metrics(
        QFont(resolveDrawingFont(style.fontFamily, style.fontWeight, style.fontSize), &reference),
        &reference);
    // The padding on each side is 1.8 times the setting but at least 6 pixels: a setting of 10
    // gives 18, one of 3 would give 5.4 and becomes 6. No scale is applied, as it is 1 at a height
    // of 1080.
    const double ph = std::max(6.0, 1.8 * style.backgroundPadding);
    EXPECT_NEAR(box.width(), std::ceil(metrics.horizontalAdvance(QStringLiteral("Word"))) + 2 * ph,
                1.5);
}

TEST_F(SubtitleBurnInTest, SmallFontsAreRaisedToFourteenPoints) {
    SubtitleStyleSettings ten = boxOnly();
    ten.fontSize = 10;
    SubtitleStyleSettings fourteen = boxOnly();
    fourteen.fontSize = 14;
    EXPECT_TRUE(
        sameBytes(burnt(cue("Tiny"), ten, 1920, 1080), burnt(cue("Tiny"), fourteen, 1920, 1080)));
    // At 720 pixels the scale is 0.7 (not 720 / 1080), so 40 points draw at 28, as 28 do at
    // 1080; the paddings scale alike.
    SubtitleStyleSettings forty = boxOnly();
    forty.fontSize = 40;
    SubtitleStyleSettings twentyEight = boxOnly();
    twentyEight.fontSize = 28;
    // The minimum of 6 pixels is left out here, so this holds only while the default padding is
    // large enough to stay above it.
    const double ph = 1.8 * boxOnly().backgroundPadding;
    const QRect at720 = boxOf(burnt(cue("Scaled caption words"), forty, 1280, 720));
    const QRect at1080 = boxOf(burnt(cue("Scaled caption words"), twentyEight, 1920, 1080));
    // Taking each box's own padding off leaves the widths of the two texts, which must agree.
    EXPECT_NEAR(at720.width() - 2 * ph * 0.7, at1080.width() - 2 * ph, 1.5);
}

TEST_F(SubtitleBurnInTest, CornersAreAtMostFortyFivePercentOfTheShorterSide) {
    SubtitleStyleSettings round = boxOnly();
    round.cornerRadius = 500;
    const PixelBuffer frame = burnt(cue("Round"), round, 1920, 1080);
    const QRect square = boxOf(burnt(cue("Round"), boxOnly(), 1920, 1080));
    const int inset = static_cast<int>(0.1 * square.height());
    // With a radius of 45 % of the height, a point 10 % in from both sides lies outside the arc.
    // For a height of 60 the radius is 27 and the point is 21 * 1.414 = 29.7 from the arc's
    // centre. A radius below about 34 % would leave this pixel red.
    EXPECT_FALSE(isRed(pixelAt(frame, square.left() + inset, square.top() + inset)));
    // The flat middle of the top edge is still the box.
    EXPECT_TRUE(isRed(pixelAt(frame, square.center().x(), square.top() + 1)));
    // 45 % of the height leaves a little straight edge on the sides.
    EXPECT_TRUE(isRed(pixelAt(frame, square.left() + 1, square.center().y())));
}

TEST_F(SubtitleBurnInTest, WithoutABoxTheTextKeepsItsPlace) {
    SubtitleStyleSettings style = SubtitleStyleSettings::defaultValue();
    style.backgroundColor = {1, 0, 0, 1};
    style.backgroundOpacity = 1;
    style.textColor = {0, 0, 1, 1};
    // Matches neither the red box nor the backdrop, so the same test finds the glyphs in both
    // frames. Their soft edges blend with different colours, which is why the bounds may differ by
    // a pixel.
    const auto isText = [](const Bgra& p) { return p.b > 150 && p.r < 100; };
    const PixelBuffer boxed = burnt(cue("Hello there"), style, 1280, 720);
    style.backgroundEnabled = false;
    const PixelBuffer bare = burnt(cue("Hello there"), style, 1280, 720);
    EXPECT_TRUE(boxOf(bare).isNull());
    const QRect box = boxOf(boxed);
    const QRect text = boundsOf(bare, isText);
    ASSERT_FALSE(text.isNull());
    EXPECT_TRUE(box.contains(text));
    const QRect onBox = boundsOf(boxed, isText);
    EXPECT_NEAR(text.left(), onBox.left(), 1);
    EXPECT_NEAR(text.right(), onBox.right(), 1);
    EXPECT_NEAR(text.top(), onBox.top(), 1);
    EXPECT_NEAR(text.bottom(), onBox.bottom(), 1);
}

TEST_F(SubtitleBurnInTest, TheShadowFallsFromTheGlyphsNotTheBox) {
    SubtitleStyleSettings style = boxOnly();
    style.textColor = {1, 1, 1, 1};
    style.shadowEnabled = true;
    // As with the box, shadowOpacity must win over the colour's alpha: at 0.1 the green over the
    // backdrop would reach only about 61, and isShadow needs more than 150.
    style.shadowColor = {0, 1, 0, 0.1};
    style.shadowOpacity = 1;
    // Without blur the shadow has sharp edges that can be measured.
    style.shadowRadius = 0;
    style.shadowOffsetX = 400;
    style.shadowOffsetY = 0;
    const PixelBuffer frame = burnt(cue("Shade"), style, 1920, 1080);
    const QRect box = boxOf(frame);
    const auto isShadow = [](const Bgra& p) { return p.g > 150 && p.r < 100; };
    const QRect shadow = boundsOf(frame, isShadow);
    ASSERT_FALSE(shadow.isNull());
    // Only the glyphs' shape: the box's own rows of padding cast nothing.
    EXPECT_GT(shadow.left(), box.left() + 400);
    EXPECT_GT(shadow.top(), box.top() + 3);
    EXPECT_LT(shadow.bottom(), box.bottom() - 3);
}

TEST_F(SubtitleBurnInTest, TheOutlineLiesUnderTheFill) {
    SubtitleStyleSettings style = boxOnly();
    style.backgroundEnabled = false;
    // Large, heavy letters have stems wide enough to hold fully white pixels, which isWhite needs.
    style.fontSize = 80;
    style.fontWeight = "heavy";
    style.textColor = {1, 1, 1, 1};
    style.strokeEnabled = true;
    style.strokeColor = {0, 1, 0, 1};
    style.strokeWidth = 2;
    const auto isWhite = [](const Bgra& p) { return p.r > 250 && p.g > 250 && p.b > 250; };
    const auto isGreen = [](const Bgra& p) { return p.g > 200 && p.r < 60; };
    const PixelBuffer outlined = burnt(cue("HI"), style, 1920, 1080);
    const QRect white = boundsOf(outlined, isWhite);
    const QRect green = boundsOf(outlined, isGreen);
    ASSERT_FALSE(white.isNull());
    ASSERT_FALSE(green.isNull());
    EXPECT_TRUE(green.contains(white));
    EXPECT_GT(green.width(), white.width());

    // Glyphs of a clear colour keep their outline.
    style.textColor = {1, 1, 1, 0};
    // The bounds follow the outline's outer edge, so they stay the same when the fill no longer
    // covers its inner part.
    const QRect clearGreen = boundsOf(burnt(cue("HI"), style, 1920, 1080), isGreen);
    EXPECT_NEAR(clearGreen.width(), green.width(), 1);
    EXPECT_NEAR(clearGreen.height(), green.height(), 1);

    // The outline is still enabled here. A Qt pen of width zero draws a line one pixel wide, so
    // zero has to mean no outline at all.
    style.strokeWidth = 0;
    EXPECT_TRUE(boundsOf(burnt(cue("HI"), style, 1920, 1080), isGreen).isNull());
}

TEST_F(SubtitleBurnInTest, ValuesThatAreNotFiniteFallBackToTheirDefaults) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    SubtitleStyleSettings style = boxOnly();
    style.verticalOffset = nan;
    style.fontSize = nan;
    style.maxWidth = nan;
    style.cornerRadius = nan;
    style.shadowEnabled = true;
    style.shadowRadius = nan;
    // This value is finite, so a check for finite numbers alone would let it through, yet it is
    // far beyond any pixel coordinate.
    style.shadowOffsetY = 1e300;
    style.shadowOffsetX = -std::numeric_limits<double>::infinity();
    const QRect box = boxOf(burnt(cue("Odd"), style, 640, 360));
    ASSERT_FALSE(box.isNull());
    // The usual bottom margin, 0.045 * 360 = 16.2, shows that an offset of NaN counts as none.
    EXPECT_NEAR(360 - (box.bottom() + 1), 0.045 * 360, 1);
    EXPECT_NEAR((box.left() + box.right() + 1) / 2.0, 320, 1);
}

TEST_F(SubtitleBurnInTest, AKeptCueDrawsWhatAFreshOneDrawsAndAnyChangeMakesItAgain) {
    SubtitleStyleSettings shadowed = SubtitleStyleSettings::defaultValue();
    shadowed.shadowEnabled = true;
    shadowed.shadowRadius = 6;
    shadowed.strokeEnabled = true;
    shadowed.strokeWidth = 2;
    SubtitleStyleSettings top = shadowed;
    top.position = SubtitlePosition::top;
    struct Step {
        const char* name;
        std::string text;
        SubtitleStyleSettings style;
        int width, height;
    };
    // The order matters: the second step repeats the first, and the next three each change just
    // one thing from the step before, the text, the style or the size. A stale picture kept from
    // the previous step would then show. The last step returns to a cue drawn earlier.
    const Step steps[] = {
        {"first cue", "Step one of the export", shadowed, 320, 180},
        {"same cue on the next frame", "Step one of the export", shadowed, 320, 180},
        {"another cue", "Step two", shadowed, 320, 180},
        {"another style", "Step two", top, 320, 180},
        {"another size", "Step two", top, 400, 240},
        {"back to the first", "Step one of the export", shadowed, 320, 180},
    };
    // Must live outside the loop, or nothing could be kept from one step to the next.
    TimelineExporter::SubtitleBurnIn burnIn;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        PixelBuffer frame(step.width, step.height);
        fill(frame, backdrop);
        burnIn.draw(frame, cue(step.text), step.style, step.width, step.height);
        EXPECT_TRUE(sameBytes(frame, burnt(cue(step.text), step.style, step.width, step.height)));
    }
}

// A copy of the frame in another format follows the area the burn-in reports: every pixel it
// changed lies inside, whatever the box, shadow, outline or place; a blank cue reports none.
TEST_F(SubtitleBurnInTest, TheReportedAreaHoldsEveryPixelDrawn) {
    SubtitleStyleSettings shadowed = SubtitleStyleSettings::defaultValue();
    shadowed.shadowEnabled = true;
    shadowed.shadowRadius = 8;
    shadowed.shadowOffsetX = 6;
    shadowed.shadowOffsetY = 6;
    shadowed.strokeEnabled = true;
    shadowed.strokeWidth = 3;
    SubtitleStyleSettings top = shadowed;
    top.position = SubtitlePosition::top;
    SubtitleStyleSettings noBox = SubtitleStyleSettings::defaultValue();
    // Hides the box through its opacity while leaving backgroundEnabled as it is.
    noBox.backgroundOpacity = 0;
    // The shadow alone reaches past the glyphs.
    SubtitleStyleSettings farShadow = noBox;
    farShadow.shadowEnabled = true;
    farShadow.shadowRadius = 4;
    farShadow.shadowOffsetX = 30;
    farShadow.shadowOffsetY = 30;
    for (const SubtitleStyleSettings& style :
         {SubtitleStyleSettings::defaultValue(), shadowed, top, noBox, farShadow, boxOnly()}) {
        TimelineExporter::SubtitleBurnIn burnIn;
        PixelBuffer frame(640, 360);
        fill(frame, backdrop);
        const CanvasRect reported =
            burnIn.draw(frame, cue("Burnt into the frame\nover two lines"), style, 640, 360);
        // Looks for any difference from the backdrop, so that faint blur and soft edges count too,
        // which the colour tests would miss.
        const QRect changed = boundsOf(frame, [](const Bgra& p) { return !(p == backdrop); });
        ASSERT_FALSE(changed.isNull());
        // The reported area is measured from the top left corner of the frame, like the pixel
        // bounds.
        EXPECT_LE(reported.x, changed.left());
        EXPECT_LE(reported.y, changed.top());
        EXPECT_GE(reported.x + reported.width, changed.right() + 1);
        EXPECT_GE(reported.y + reported.height, changed.bottom() + 1);
        // Not the whole frame either.
        EXPECT_LT(reported.height, 200);
    }
    TimelineExporter::SubtitleBurnIn burnIn;
    PixelBuffer frame(320, 180);
    const CanvasRect blank =
        burnIn.draw(frame, cue(" \n "), SubtitleStyleSettings::defaultValue(), 320, 180);
    // An area counts as empty when either side is zero or less, so its position does not matter.
    EXPECT_FALSE(blank.width > 0 && blank.height > 0);
}

}  // namespace subtitle_burn_in_tests
}  // namespace vexelo
