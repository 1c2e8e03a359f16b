#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QPainter>
#include <cctype>
#include <cmath>
#include <limits>

#include "ExportOverlaysTestSupport.h"
#include "Vexelo/Export/Overlays/ExportDrawingSurface.h"
#include "Vexelo/Export/Overlays/TimelineKeyboardOverlayLayout.h"
#include "Vexelo/Model/TimelineAnnotationStartingStyles.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Rendering/Overlays/AnnotationRenderer.h"
#include "Vexelo/Rendering/States/TimelineKeyboardOverlayPresentation.h"

namespace vexelo {
namespace keyboard_overlay_layout_tests {

using namespace export_overlays_test_support;
using Layout = TimelineKeyboardOverlayLayout;
using Position = TimelineKeyboardOverlayPosition;

TimelineKeyboardOverlayPresentation showing(std::vector<std::string> labels,
                                            Position position = Position::bottom,
                                            double opacity = 1) {
    TimelineKeyboardOverlayPresentation p;
    p.labels = std::move(labels);
    p.settings.isEnabled = true;
    p.settings.position = position;
    p.settings.scale = 1;
    p.settings.opacity = opacity;
    return p;
}

class KeyboardOverlayLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { ensureExportOverlaysTestApplication(); }
};

TEST_F(KeyboardOverlayLayoutTest, BottomContainerSitsAboveTheEdgeOrAVisibleSubtitle) {
    const auto p = showing({"K"});
    const Layout plain = Layout::make(p, false, 1920, 1080, 1.5);
    ASSERT_EQ(plain.keyFrames.size(), 1u);
    EXPECT_DOUBLE_EQ(plain.keyFrames[0].rect.height, 51);
    // A short label gets a square key.
    EXPECT_DOUBLE_EQ(plain.keyFrames[0].rect.width, 51);
    EXPECT_DOUBLE_EQ(plain.containerRect.height, 81);
    EXPECT_DOUBLE_EQ(plain.containerRect.width, 81);
    EXPECT_NEAR(plain.containerRect.y, 75.6, 1e-9);
    EXPECT_DOUBLE_EQ(plain.containerRect.x, (1920 - 81) / 2.0);
    EXPECT_NEAR(Layout::make(p, true, 1920, 1080, 1.5).containerRect.y, 183.6, 1e-9);
    // Small frames keep the fixed margins.
    EXPECT_DOUBLE_EQ(Layout::make(p, false, 320, 200, 1).containerRect.y, 28);
    EXPECT_DOUBLE_EQ(Layout::make(p, true, 320, 200, 1).containerRect.y, 64);
}

TEST_F(KeyboardOverlayLayoutTest, KeysRunLeftToRightInsideThePadding) {
    const Layout layout = Layout::make(showing({"\u2318", "Return", "K"}), false, 1920, 1080, 1);
    ASSERT_EQ(layout.keyFrames.size(), 3u);
    const QImage reference = TimelineExporter::exportMeasuringImage();
    const QFontMetricsF metrics(QFont(layout.keyFrames[1].font, &reference), &reference);
    const double k1 = layout.keyFrames[0].rect.width;
    const double k2 = layout.keyFrames[1].rect.width;
    EXPECT_DOUBLE_EQ(k2, std::ceil(metrics.horizontalAdvance(QStringLiteral("Return"))) + 22);
    EXPECT_GT(k2, 34);
    EXPECT_DOUBLE_EQ(layout.keyFrames[0].rect.x, layout.containerRect.x + 10);
    EXPECT_DOUBLE_EQ(layout.keyFrames[1].rect.x - layout.keyFrames[0].rect.x, k1 + 8);
    EXPECT_DOUBLE_EQ(layout.keyFrames[2].rect.x - layout.keyFrames[0].rect.x, k1 + k2 + 16);
    for (const auto& key : layout.keyFrames)
        EXPECT_DOUBLE_EQ(key.rect.y, layout.containerRect.y + 10);
    const double contentWidth =
        layout.keyFrames[2].rect.x + layout.keyFrames[2].rect.width - layout.keyFrames[0].rect.x;
    EXPECT_DOUBLE_EQ(layout.containerRect.width, contentWidth + 20);
}

TEST_F(KeyboardOverlayLayoutTest, TopContainerKeepsItsMarginAndStaysAboveTwelve) {
    const auto top = showing({"K"}, Position::top);
    const Layout large = Layout::make(top, false, 1920, 1080, 1);
    EXPECT_NEAR(1080 - (large.containerRect.y + large.containerRect.height), 59.4, 1e-9);
    // The subtitle does not move a top container.
    EXPECT_EQ(Layout::make(top, true, 1920, 1080, 1).containerRect.y, large.containerRect.y);
    const Layout small = Layout::make(top, false, 400, 300, 1);
    EXPECT_DOUBLE_EQ(300 - (small.containerRect.y + small.containerRect.height), 24);
    EXPECT_DOUBLE_EQ(Layout::make(top, false, 400, 60, 1).containerRect.y, 12);
}

TEST_F(KeyboardOverlayLayoutTest, AContainerWiderThanTheFrameStartsAtTwelve) {
    const Layout layout =
        Layout::make(showing({"Return", "Return", "Return", "Return"}), false, 200, 200, 1);
    EXPECT_GT(layout.containerRect.width, 200 - 24);
    EXPECT_DOUBLE_EQ(layout.containerRect.x, 12);
}

TEST_F(KeyboardOverlayLayoutTest, ScalesThatAreNotFiniteGiveAFiniteLayout) {
    for (const double scale : {std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity(), 1e300}) {
        auto p = showing({"\u2318", "K"});
        p.settings.scale = scale;
        const Layout layout = Layout::make(p, true, 1920, 1080, 1.5);
        const CanvasRect& c = layout.containerRect;
        for (const double v : {c.x, c.y, c.width, c.height}) EXPECT_TRUE(std::isfinite(v)) << scale;
        for (const auto& key : layout.keyFrames)
            EXPECT_TRUE(std::isfinite(key.rect.width) && std::isfinite(key.rect.x)) << scale;
        PixelBuffer frame(320, 180);
        QImage image = TimelineExporter::exportDrawingImage(frame);
        QPainter painter(&image);
        TimelineExporter::drawKeyboardOverlay(painter, p, true, 320, 180, 1);
    }
}

TEST_F(KeyboardOverlayLayoutTest, DrawsADarkContainerWithLightKeysAtTheLayout) {
    PixelBuffer frame(1280, 720);
    const auto p = showing({"A", "B"});
    {
        QImage image = TimelineExporter::exportDrawingImage(frame);
        QPainter painter(&image);
        TimelineExporter::drawKeyboardOverlay(painter, p, false, 1280, 720, 1);
    }
    const Layout layout = Layout::make(p, false, 1280, 720, 1);
    const CanvasRect& c = layout.containerRect;
    // The outline's half pixel and its antialiasing reach past the rectangle.
    const QRect drawn = boundsOf(frame, [](const Bgra& px) { return px.a > 0; });
    const int top = static_cast<int>(720 - c.y - c.height);
    EXPECT_NEAR(drawn.left(), c.x, 1.5);
    EXPECT_NEAR(drawn.right() + 1, c.x + c.width, 1.5);
    EXPECT_NEAR(drawn.top(), 720 - c.y - c.height, 1.5);
    EXPECT_NEAR(drawn.bottom() + 1, 720 - c.y, 1.5);

    // Inside the container between its edge and the keys: black at 0.22.
    const Bgra padding = pixelAt(frame, static_cast<int>(c.x + c.width / 2), top + 4);
    EXPECT_EQ(padding.r, 0);
    EXPECT_NEAR(padding.a, 0.22 * 255, 2);
    // A key's corner area inside its rounding, away from the label: white at 0.92.
    const CanvasRect& k = layout.keyFrames[0].rect;
    const Bgra key = pixelAt(frame, static_cast<int>(k.x + 12), static_cast<int>(720 - k.y - 6));
    EXPECT_GT(key.a, 0.92 * 255 - 3);
    EXPECT_GT(key.r, 220);
    // The label is dark on the key.
    const QRect keyArea(static_cast<int>(k.x) + 2, static_cast<int>(720 - k.y - k.height) + 2,
                        static_cast<int>(k.width) - 4, static_cast<int>(k.height) - 4);
    int dark = 0;
    for (int y = keyArea.top(); y <= keyArea.bottom(); ++y)
        for (int x = keyArea.left(); x <= keyArea.right(); ++x)
            if (pixelAt(frame, x, y).r < 100 && pixelAt(frame, x, y).a > 200) ++dark;
    EXPECT_GT(dark, 10);
}

TEST_F(KeyboardOverlayLayoutTest, ZeroOpacityDrawsNothingVisible) {
    PixelBuffer frame(640, 360);
    QImage image = TimelineExporter::exportDrawingImage(frame);
    QPainter painter(&image);
    TimelineExporter::drawKeyboardOverlay(painter, showing({"\u2318", "S"}, Position::bottom, 0),
                                          false, 640, 360, 1);
    painter.end();
    EXPECT_TRUE(isAllZero(frame));
}

}  // namespace keyboard_overlay_layout_tests
}  // namespace vexelo

namespace vexelo {
namespace keyboard_overlay_layout_tests {

// A key typed at 2 s over a 10 s recording of `width` × `height`, and, when asked, the lower
// third a user adds first (bottom centre, its box's bottom at 85 % of the frame) over 1-5 s.
TimelineProject typingUnderALowerThird(bool withLowerThird, double hudScale = 1) {
    TimelineProject p;
    p.tracks = {
        TimelineTrack{.id = "screen", .kind = TimelineTrackKind::screencast},
        TimelineTrack{.id = "overlays", .kind = TimelineTrackKind::overlays, .isVisible = true}};
    p.duration = p.sourceDuration = p.outPoint = 10;
    p.trackClips.push_back(TimelineTrackClip{.id = Uuid::random(),
                                             .trackID = "screen",
                                             .start = 0,
                                             .end = 10,
                                             .sourceStart = 0,
                                             .sourceEnd = 10,
                                             .speed = 1});
    p.keystrokeEvents = RecordedLane<TimelineKeystrokeEvent>(
        std::vector<TimelineKeystrokeEvent>{{Uuid::random(), 2, 40, "K", false}});
    p.keyboardOverlaySettings.isEnabled = true;
    p.keyboardOverlaySettings.position = Position::bottom;
    p.keyboardOverlaySettings.displayDuration = 3;
    p.keyboardOverlaySettings.scale = hudScale;
    p.subtitleSegments = {
        TimelineSubtitleSegment{.id = Uuid::random(), .start = 2, .end = 2.6, .text = "Hello"}};
    if (withLowerThird) {
        TimelineAnnotation lowerThird;
        lowerThird.id = Uuid::random();
        lowerThird.kind.value = startingLowerThirdStyle();
        lowerThird.startTime = 1;
        lowerThird.endTime = 5;
        lowerThird.position = {0.5, 0.85, TimelineAnnotationAnchor::bottom};
        p.annotations = std::vector<TimelineAnnotation>{lowerThird};
    }
    return p;
}

QRectF topDown(const CanvasRect& r, int height) {
    return QRectF(r.x, height - r.y - r.height, r.width, r.height);
}

// The keystroke HUD and a lower third both sit at the bottom centre. At the defaults they miss
// by a few pixels from 720p up and by far on a vertical frame; on a small frame, with a larger
// HUD or with a caption under it they would meet, and there the HUD moves up above the lower
// third. Without a lower third it stays where its edge padding puts it.
TEST_F(KeyboardOverlayLayoutTest, ABottomHUDNeverCoversALowerThird) {
    struct Case {
        const char* name;
        int width, height;
        double hudScale;
        double time;  // 2.3 s shows the caption, 3 s does not
        bool lifted;
    };
    const Case cases[] = {
        {"720p", 1280, 720, 1, 3, false},
        {"1080p", 1920, 1080, 1, 3, false},
        {"1440p", 2560, 1440, 1, 3, false},
        {"4K", 3840, 2160, 1, 3, false},
        {"vertical 1080x1920", 1080, 1920, 1, 3, false},
        {"a small window's 800x450", 800, 450, 1, 3, true},
        {"1080p, HUD at 1.8x", 1920, 1080, 1.8, 3, true},
        {"1080p over a caption", 1920, 1080, 1, 2.3, true},
        {"vertical over a caption", 1080, 1920, 1, 2.3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TimelineProject alone = typingUnderALowerThird(false, c.hudScale);
        const TimelineProject both = typingUnderALowerThird(true, c.hudScale);
        const auto plain = keyboardOverlayFrameAt(alone, c.time, true, c.width, c.height);
        const auto frame = keyboardOverlayFrameAt(both, c.time, true, c.width, c.height);
        ASSERT_TRUE(plain && frame);
        const QRectF lowerThird =
            AnnotationRenderer::annotationBox(both.annotations[0], c.width, c.height);
        ASSERT_FALSE(lowerThird.isEmpty());
        const QRectF hud = topDown(frame->layout.containerRect, c.height);
        EXPECT_FALSE(hud.intersects(lowerThird))
            << "HUD " << hud.top() << "…" << hud.bottom() << ", lower third " << lowerThird.top()
            << "…" << lowerThird.bottom();
        EXPECT_GE(hud.top(), 0);
        EXPECT_EQ(frame->layout.containerRect.y != plain->layout.containerRect.y, c.lifted);
        if (c.lifted) EXPECT_LT(hud.bottom(), lowerThird.top());
        // The keys move with their container.
        ASSERT_EQ(frame->layout.keyFrames.size(), 1u);
        EXPECT_TRUE(topDown(frame->layout.containerRect, c.height)
                        .contains(topDown(frame->layout.keyFrames[0].rect, c.height)));
    }
    // The preview lays the HUD out at the export's size and scales it down, so a small preview
    // of a recording of unknown size shows the 720p case.
    const CanvasSize preview = keyboardOverlayOutputSize(typingUnderALowerThird(true), 320, 180);
    EXPECT_EQ(preview.width, 1280);
    EXPECT_EQ(preview.height, 720);
    // A hidden overlays lane draws no lower third, so nothing moves the HUD.
    TimelineProject hidden = typingUnderALowerThird(true, 1.8);
    hidden.tracks[1].isVisible = false;
    EXPECT_EQ(keyboardOverlayFrameAt(hidden, 3, true, 1920, 1080)->layout.containerRect,
              keyboardOverlayFrameAt(typingUnderALowerThird(false, 1.8), 3, true, 1920, 1080)
                  ->layout.containerRect);
}

// Half a frame past 1 s, so no key falls on a frame's time; nor does one leave the display
// duration exactly at one.
constexpr double typingStart = 1 + 1 / 60.0;

// `text` typed from typingStart on, one key every `gap` seconds (spaces with the space bar's
// code), as the recorder writes it: letters upper-cased.
TimelineProject typing(const std::string& text, double gap, double duration, double scale) {
    TimelineProject p;
    p.duration = p.sourceDuration = p.outPoint = 30;
    std::vector<TimelineKeystrokeEvent> keys;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const std::string combo(1, char(std::toupper(static_cast<unsigned char>(c))));
        keys.push_back({Uuid::random(), typingStart + gap * double(i),
                        std::uint16_t(c == ' ' ? 49 : 4), combo, false});
    }
    p.keystrokeEvents = RecordedLane<TimelineKeystrokeEvent>(std::move(keys));
    p.keyboardOverlaySettings.isEnabled = true;
    p.keyboardOverlaySettings.displayDuration = duration;
    p.keyboardOverlaySettings.scale = scale;
    return p;
}

// What the typing shows at every 30 fps frame from the first key to a second after the last,
// with the text of the keys of the display duration up to then; frames showing nothing are left
// out.
struct ShownText {
    double time;
    std::string typed;
    std::string shown;
    CanvasRect container;
};
std::vector<ShownText> shownWhileTyping(const std::string& text, double gap, double duration,
                                        double scale, int width, int height) {
    const TimelineProject project = typing(text, gap, duration, scale);
    std::vector<ShownText> frames;
    for (int frame = 31; frame / 30.0 <= 2 + gap * double(text.size()); ++frame) {
        const double t = frame / 30.0;
        const auto shown = keyboardOverlayFrameAt(project, t, false, width, height);
        if (!shown) continue;
        EXPECT_EQ(shown->layout.keyFrames.size(), 1u) << t;
        if (shown->layout.keyFrames.size() != 1) continue;
        // The keys typed by t and at most the display duration before it.
        const std::size_t count =
            std::min(text.size(), std::size_t(std::floor((t - typingStart) / gap)) + 1);
        const std::size_t first =
            std::size_t(std::max(0.0, std::ceil((t - duration - typingStart) / gap)));
        frames.push_back({t, text.substr(first, count - first), shown->layout.keyFrames[0].label,
                          shown->layout.containerRect});
    }
    return frames;
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

TEST_F(KeyboardOverlayLayoutTest, ASentenceShowsAsOneGrowingRunWithItsSpaces) {
    const std::string sentence = "echo hello from the shell";
    const auto frames = shownWhileTyping(sentence, 0.25, 1.51, 1, 1920, 1080);
    ASSERT_GT(frames.size(), 150u);
    for (const ShownText& frame : frames) {
        SCOPED_TRACE(frame.time);
        EXPECT_NE(frame.shown, "Space");
        EXPECT_EQ(frame.shown, trimmed(frame.typed));
    }
}

TEST_F(KeyboardOverlayLayoutTest, ARunLongerThanTheBubbleGivesUpWholeCharactersFromItsStart) {
    const std::string sentence =
        "echo hello from the other side of a small window, typed quickly and shown large";
    constexpr int width = 634;
    constexpr int height = 404;
    constexpr double scale = 2;
    const auto frames = shownWhileTyping(sentence, 0.07, 3.01, scale, width, height);
    ASSERT_GT(frames.size(), 150u);
    const std::string ellipsis = "\u2026";
    auto large = showing({"K"});
    large.settings.scale = scale;
    const QImage reference = TimelineExporter::exportMeasuringImage();
    const QFontMetricsF metrics(
        QFont(Layout::make(large, false, width, height, 1).keyFrames[0].font, &reference),
        &reference);
    int shortened = 0;
    for (const ShownText& frame : frames) {
        SCOPED_TRACE(frame.time);
        const std::string typed = trimmed(frame.typed);
        EXPECT_GE(frame.container.x, 12);
        EXPECT_LE(frame.container.x + frame.container.width, width - 12);
        if (frame.shown == typed) continue;
        ++shortened;
        // The ellipsis, then the end of what was typed from a whole character on.
        ASSERT_TRUE(frame.shown.starts_with(ellipsis)) << frame.shown;
        const std::string end = frame.shown.substr(ellipsis.size());
        ASSERT_FALSE(end.empty());
        EXPECT_NE(end.front(), ' ');
        EXPECT_TRUE(typed.ends_with(end)) << frame.shown;
        // Nothing more of the run would fit: from the character before on, the text is wider
        // than the cap's room in a container with the frame's margins.
        std::size_t from = typed.size() - end.size();
        ASSERT_GT(from, 0u);
        do --from;
        while (from > 0 && typed[from] == ' ');
        const QString longer = QString::fromStdString(ellipsis + typed.substr(from));
        EXPECT_GT(std::ceil(metrics.horizontalAdvance(longer)), width - 24 - (20 + 22) * scale);
    }
    EXPECT_GT(shortened, 60);
}

}  // namespace keyboard_overlay_layout_tests
}  // namespace vexelo
