/*
 * Checks the moving dot that previews an annotation's animation, from pure functions up to painted
 * pixels. `animationMiniIconPose` and `animationMenuThumbnailPose` give the pose at either end of
 * a half-cycle, `animationPreviewLoopProgress` turns time into eased progress, and
 * `interpolatedAnimationDotPose` blends the two ends. The widget tests then set the loop's time by
 * hand and read `currentPose()`, so nothing waits for a real clock. In a pose function the phase
 * false means the start and true the rest.
 */
#include <QAbstractAnimation>
#include <QImage>
#include <QPixmap>
#include <cmath>
#include <memory>

#include "../../ViewsTestApplication.h"
#include "Vexelo/Editor/Features/Annotations/Views/AnimationDotPose.h"
#include "Vexelo/Editor/Features/Annotations/Views/AnimationMenuThumbnail.h"
#include "Vexelo/Editor/Features/Annotations/Views/AnimationMiniIcon.h"

namespace vexelo {
namespace {

using Kind = TimelineAnnotationAnimationKind;
using Dir = TimelineAnimationSlideDirection;
using E = TimelineAnnotationEasing;

// Starts from the default fade, so the fields a test does not name hold valid values.
TimelineAnnotationAnimation animation(Kind kind, Dir direction = Dir::right) {
    TimelineAnnotationAnimation a = TimelineAnnotationAnimation::defaultFade();
    a.kind = kind;
    a.slideDirection = direction;
    return a;
}

// Takes the five numbers in the order used by the tables below and leaves `ring` at its default.
AnimationDotPose pose(double x, double y, double opacity, double scale, double blur) {
    return {.offsetX = x, .offsetY = y, .opacity = opacity, .scale = scale, .blurRadius = blur};
}

// One expected start pose. No rest pose is listed, because the kinds in these tables all come to
// rest in the default pose.
struct PoseRow {
    const char* name;
    Kind kind;
    Dir direction;
    AnimationDotPose start;
};

// A slide is named after the way the dot travels, so it starts on the opposite side. Y grows
// downwards: sliding up starts at +8 and rises to 0.
TEST(AnimationDotPose, MiniIconStartsInTheKindsPoseAndRestsAtTheCentre) {
    const PoseRow rows[] = {
        {"none stays still", Kind::none, Dir::right, pose(0, 0, 1, 1, 0)},
        {"fade", Kind::fade, Dir::right, pose(0, 0, 0.15, 1, 0)},
        {"slide up starts below", Kind::slide, Dir::up, pose(0, 8, 1, 1, 0)},
        {"slide down starts above", Kind::slide, Dir::down, pose(0, -8, 1, 1, 0)},
        {"slide left starts right", Kind::slide, Dir::left, pose(10, 0, 1, 1, 0)},
        {"slide right starts left", Kind::slide, Dir::right, pose(-10, 0, 1, 1, 0)},
        {"slideFade", Kind::slideFade, Dir::up, pose(0, 8, 0.2, 1, 0)},
        {"scale", Kind::scale, Dir::right, pose(0, 0, 1, 0.2, 0)},
        {"pop", Kind::pop, Dir::right, pose(0, 0, 1, 0.1, 0)},
        {"bounce", Kind::bounce, Dir::right, pose(0, -8, 1, 0.8, 0)},
        {"blur", Kind::blur, Dir::right, pose(0, 0, 0.3, 1, 3)},
    };
    for (const PoseRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(animationMiniIconPose(animation(row.kind, row.direction), false), row.start);
        EXPECT_EQ(animationMiniIconPose(animation(row.kind, row.direction), true),
                  AnimationDotPose{});
    }
}

// The thumbnail halves the travel, 4 for 8 vertically and 5 for 10 horizontally. Pop is left out
// of the table because its rest pose is not the default one.
TEST(AnimationDotPose, ThumbnailPosesAreSmallerAndPopHasARing) {
    const PoseRow rows[] = {
        {"none", Kind::none, Dir::right, pose(0, 0, 1, 1, 0)},
        {"fade", Kind::fade, Dir::right, pose(0, 0, 0.2, 1, 0)},
        {"slide up", Kind::slide, Dir::up, pose(0, 4, 1, 1, 0)},
        {"slide down", Kind::slide, Dir::down, pose(0, -4, 1, 1, 0)},
        {"slide left", Kind::slide, Dir::left, pose(5, 0, 1, 1, 0)},
        {"slideFade right", Kind::slideFade, Dir::right, pose(-5, 0, 0.2, 1, 0)},
        {"scale", Kind::scale, Dir::right, pose(0, 0, 1, 0.18, 0)},
        {"bounce", Kind::bounce, Dir::right, pose(0, -4, 1, 0.8, 0)},
        {"blur", Kind::blur, Dir::right, pose(0, 0, 0.25, 1, 2)},
    };
    for (const PoseRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(animationMenuThumbnailPose(animation(row.kind, row.direction), false), row.start);
        EXPECT_EQ(animationMenuThumbnailPose(animation(row.kind, row.direction), true),
                  AnimationDotPose{});
    }
    AnimationDotPose popStart = pose(0, 0, 1, 0.12, 0);
    popStart.ring = AnimationDotRing{4, 0.35};
    // Pop rests larger than normal at 1.35, while its ring has grown from 4 to 11 and faded from
    // 0.35 to 0.08.
    AnimationDotPose popRest = pose(0, 0, 1, 1.35, 0);
    popRest.ring = AnimationDotRing{11, 0.08};
    EXPECT_EQ(animationMenuThumbnailPose(animation(Kind::pop), false), popStart);
    EXPECT_EQ(animationMenuThumbnailPose(animation(Kind::pop), true), popRest);
}

// Changes the timing, the curve and the slide distance and expects identical poses in both phases,
// so a preview's range of movement does not depend on the user's settings.
TEST(AnimationDotPose, OnlyKindAndDirectionShapeThePreview) {
    TimelineAnnotationAnimation a = animation(Kind::slideFade, Dir::left);
    TimelineAnnotationAnimation b = a;
    b.duration = 7;
    b.easing = E::cubicBezier;
    b.bezierX1 = 0;
    b.bezierY2 = 1.4;
    b.slideOffset = 0.1;
    for (bool phase : {false, true}) {
        EXPECT_EQ(animationMiniIconPose(a, phase), animationMiniIconPose(b, phase));
        EXPECT_EQ(animationMenuThumbnailPose(a, phase), animationMenuThumbnailPose(b, phase));
    }
}

TEST(AnimationDotPose, EveryPropertyMovesInProportion) {
    AnimationDotPose start = animationMenuThumbnailPose(animation(Kind::pop), false);
    AnimationDotPose rest = animationMenuThumbnailPose(animation(Kind::pop), true);
    AnimationDotPose quarter = interpolatedAnimationDotPose(start, rest, 0.25);
    // Scale, ring diameter and ring opacity use the same fraction. A quarter of the way from 0.12
    // to 1.35 is 0.4275, and the ring is 5.75 wide.
    EXPECT_DOUBLE_EQ(quarter.scale, 0.12 + 0.25 * (1.35 - 0.12));
    ASSERT_TRUE(quarter.ring);
    EXPECT_DOUBLE_EQ(quarter.ring->diameter, 4 + 0.25 * 7);
    EXPECT_DOUBLE_EQ(quarter.ring->opacity, 0.35 + 0.25 * (0.08 - 0.35));

    AnimationDotPose blurHalf =
        interpolatedAnimationDotPose(animationMiniIconPose(animation(Kind::blur), false),
                                     animationMiniIconPose(animation(Kind::blur), true), 0.5);
    EXPECT_DOUBLE_EQ(blurHalf.opacity, 0.65);
    EXPECT_DOUBLE_EQ(blurHalf.blurRadius, 1.5);
    // Properties that are equal at both ends must stay exactly equal in between, hence no
    // tolerance.
    EXPECT_EQ(blurHalf.scale, 1);
    EXPECT_EQ(blurHalf.offsetX, 0);
    EXPECT_EQ(blurHalf.offsetY, 0);

    // The two ends of a half-cycle are the two poses exactly, whatever their numbers.
    for (Kind kind :
         {Kind::fade, Kind::slideFade, Kind::scale, Kind::pop, Kind::bounce, Kind::blur}) {
        for (bool thumbnail : {false, true}) {
            SCOPED_TRACE(static_cast<int>(kind));
            // Both pose functions have the same signature, so one pointer serves either and the
            // checks are written once.
            auto poseOf = thumbnail ? animationMenuThumbnailPose : animationMiniIconPose;
            AnimationDotPose from = poseOf(animation(kind, Dir::up), false);
            AnimationDotPose to = poseOf(animation(kind, Dir::up), true);
            EXPECT_EQ(interpolatedAnimationDotPose(from, to, 0), from);
            // Exact equality matters here: `from + (to - from)` can miss `to` by a rounding error,
            // which would leave the dot slightly off its rest pose.
            EXPECT_EQ(interpolatedAnimationDotPose(from, to, 1), to);
        }
    }
}

// A half-cycle lasts 0.6 s and the way back mirrors the way out. At 0.75 s the dot is a quarter
// into its return, so progress is 1 - 0.12916 = 0.87084. At 12.3 s ten full cycles of 1.2 s have
// passed and 0.3 s remain, which gives 0.5. A negative time counts as the start.
TEST(AnimationDotPose, LoopEasesInAndOutEveryHalfCycle) {
    // The standard ease-in-out curve: about 0.12916 a quarter of the way, 0.5 half-way.
    struct Row {
        double seconds;
        double progress;
    };
    const Row rows[] = {
        {0, 0},     {0.15, 0.12916}, {0.3, 0.5}, {0.45, 0.87084}, {0.6, 1},    {0.75, 0.87084},
        {0.9, 0.5}, {1.05, 0.12916}, {1.2, 0},   {1.35, 0.12916}, {12.3, 0.5}, {-1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.seconds);
        EXPECT_NEAR(animationPreviewLoopProgress(row.seconds), row.progress, 1e-5);
    }
    // Not the linear half-cycle: the dot lags at the start and catches up in the middle.
    EXPECT_LT(animationPreviewLoopProgress(0.06), 0.1 / 2);
}

class AnimationPreviewWidgetTest : public ViewsTest {};

// Visibility drives the loop: showing starts it and sets the phase, hiding pauses it, and showing
// again resumes it. The phase stays true while hidden, so a pause is not a return to the start
// pose.
TEST_F(AnimationPreviewWidgetTest, MiniIconHoldsItsStartPoseUntilShownThenLoops) {
    AnimationMiniIcon icon(animation(Kind::slide, Dir::up));
    icon.resize(40, 22);
    EXPECT_FALSE(icon.phase());
    EXPECT_EQ(icon.currentPose(), pose(0, 8, 1, 1, 0));
    EXPECT_NE(icon.loop()->state(), QAbstractAnimation::Running);

    icon.show();
    EXPECT_TRUE(icon.phase());
    EXPECT_EQ(icon.loop()->state(), QAbstractAnimation::Running);

    // Rising from 8 below the centre along the eased curve, then back down.
    const std::pair<int, double> frames[] = {
        {150, 8 * (1 - 0.12916)}, {300, 4}, {600, 0}, {900, 4}, {1200, 8},
        {1350, 8 * (1 - 0.12916)}};
    for (auto [milliseconds, offsetY] : frames) {
        SCOPED_TRACE(milliseconds);
        // The test does not run the event loop between setting the time and reading the pose, so
        // the running animation cannot move on in between.
        icon.loop()->setCurrentTime(milliseconds);
        EXPECT_NEAR(icon.currentPose().offsetY, offsetY, 1e-3);
        EXPECT_EQ(icon.currentPose().offsetX, 0);
    }

    icon.hide();
    // Paused, not stopped, so the loop keeps its place for the next `show()`.
    EXPECT_EQ(icon.loop()->state(), QAbstractAnimation::Paused);
    EXPECT_TRUE(icon.phase());
    icon.show();
    EXPECT_EQ(icon.loop()->state(), QAbstractAnimation::Running);
}

// Uses a linear easing and a 3 s duration, both of which must be ignored. At 150 ms the icon's
// opacity is about 0.26; with linear easing over the same half-cycle it would be 0.3625.
TEST_F(AnimationPreviewWidgetTest, IconsEaseWithTheStandardCurveNotTheAnimationsOwn) {
    TimelineAnnotationAnimation linearFade = animation(Kind::fade);
    linearFade.easing = E::linear;
    linearFade.duration = 3;
    AnimationMiniIcon icon(linearFade);
    AnimationMenuThumbnail thumbnail(linearFade);
    icon.show();
    thumbnail.show();
    icon.loop()->setCurrentTime(150);
    thumbnail.loop()->setCurrentTime(150);
    EXPECT_NEAR(icon.currentPose().opacity, 0.15 + 0.85 * 0.12916, 1e-4);
    EXPECT_NEAR(thumbnail.currentPose().opacity, 0.2 + 0.8 * 0.12916, 1e-4);
}

// The loop may run for this kind, but both ends are the default pose, so every moment in between
// is too.
TEST_F(AnimationPreviewWidgetTest, NoneStaysStillAtTheCentre) {
    AnimationMiniIcon icon(animation(Kind::none));
    icon.show();
    for (int milliseconds : {0, 200, 600, 1000}) {
        icon.loop()->setCurrentTime(milliseconds);
        EXPECT_EQ(icon.currentPose(), AnimationDotPose{});
    }
}

// The share of `color` in a pixel that is `opacity` of it over `background`.
bool isBlendOf(QColor pixel, QColor color, QColor background, double opacity) {
    // Compares one colour channel with the expected mix and allows 4 levels of 255 for rounding
    // while painting. An opacity of 0 therefore asks for the plain background.
    auto near = [&](int p, int c, int b) {
        return std::abs(p - (opacity * c + (1 - opacity) * b)) <= 4;
    };
    return near(pixel.red(), color.red(), background.red()) &&
           near(pixel.green(), color.green(), background.green()) &&
           near(pixel.blue(), color.blue(), background.blue());
}

// Paints the icon into an image and reads single pixels. The kind none keeps the dot at the
// centre, so in a 40 by 22 widget it covers pixel (20, 11) without the widget being shown.
TEST_F(AnimationPreviewWidgetTest, DotIsDrawnInTheThemesClipLabelColour) {
    AnimationEditorPalette theme = AnimationEditorPalette::current();
    theme.clipLabelText = QColor(220, 20, 30);
    AnimationMiniIcon icon(animation(Kind::none), theme);
    icon.resize(40, 22);
    // Taken from the widget's own palette, so the check does not depend on the colours of the
    // desktop it runs on.
    const QColor background = icon.palette().color(QPalette::Window);
    QImage image = icon.grab().toImage();
    EXPECT_TRUE(isBlendOf(image.pixelColor(20, 11), theme.clipLabelText, background, 0.95))
        << image.pixelColor(20, 11).name().toStdString();
    // Outside the 6-point dot nothing is drawn.
    EXPECT_TRUE(isBlendOf(image.pixelColor(20, 3), theme.clipLabelText, background, 0));

    // The second colour is far from the first in the red and blue channels, so a dot still painted
    // in the old colour could not pass within the tolerance.
    theme.clipLabelText = QColor(10, 40, 230);
    icon.setTheme(theme);
    image = icon.grab().toImage();
    EXPECT_TRUE(isBlendOf(image.pixelColor(20, 11), theme.clipLabelText, background, 0.95))
        << image.pixelColor(20, 11).name().toStdString();
}

}  // namespace
}  // namespace vexelo
