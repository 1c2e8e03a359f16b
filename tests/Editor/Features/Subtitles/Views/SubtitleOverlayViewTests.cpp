#include <QImage>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>
#include <string>
#include <vector>

#include "../../ViewsTestApplication.h"
#include "Vexelo/Editor/Features/Subtitles/Views/SubtitleCaptionDrawing.h"
#include "Vexelo/Editor/Features/Subtitles/Views/SubtitleOverlayView.h"
#include "Vexelo/Export/Overlays/ExportSubtitleBurnIn.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace subtitle_overlay_view_tests {

SubtitleStyleSettings boxStyle() {
    SubtitleStyleSettings style;
    style.fontSize = 40;
    style.textColor = {1, 1, 1, 1};
    style.backgroundEnabled = true;
    style.backgroundColor = {1, 0, 0, 1};
    style.backgroundOpacity = 1;
    style.cornerRadius = 0;
    style.backgroundPadding = 10;
    style.strokeEnabled = false;
    style.shadowEnabled = false;
    style.maxWidth = 0.8;
    return style;
}

QImage blankFrame(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

SubtitleCaptionLayout drawCaption(QImage& image, const SubtitleStyleSettings& style,
                                  const QString& text) {
    QPainter painter(&image);
    return drawSubtitleCaption(
        painter, style, text,
        {static_cast<double>(image.width()), static_cast<double>(image.height())});
}

// Bounds of the pixels that match `keep`, or an empty rect.
template <class Keep>
QRect pixelBounds(const QImage& image, Keep keep) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (keep(image.pixel(x, y))) bounds |= QRect(x, y, 1, 1);
    return bounds;
}

class SubtitleOverlayViewTests : public ViewsTest {};

TEST_F(SubtitleOverlayViewTests, TheBoxHugsTheTextAtItsPlace) {
    struct Row {
        const char* name;
        SubtitlePosition position;
        double verticalOffset;
    };
    for (const Row& row :
         std::vector<Row>{{"bottom", SubtitlePosition::bottom, 0},
                          {"top", SubtitlePosition::top, 0},
                          {"center nudged up", SubtitlePosition::center, 0.1},
                          {"center nudged down", SubtitlePosition::center, -0.1}}) {
        SubtitleStyleSettings style = boxStyle();
        style.position = row.position;
        style.verticalOffset = row.verticalOffset;
        QImage frame = blankFrame(1000, 1000);
        const auto layout = drawCaption(frame, style, QStringLiteral("Hello there"));
        const CanvasRect& box = layout.placement.box;

        // Every drawn pixel lies in the box, and the box is filled edge to edge.
        const QRect drawn = pixelBounds(frame, [](QRgb p) { return qAlpha(p) > 0; });
        EXPECT_NEAR(drawn.left(), box.x, 1) << row.name;
        EXPECT_NEAR(drawn.right() + 1, box.x + box.width, 1) << row.name;
        EXPECT_NEAR(drawn.top(), box.y, 1) << row.name;
        EXPECT_NEAR(drawn.bottom() + 1, box.y + box.height, 1) << row.name;
        EXPECT_EQ(frame.pixel(static_cast<int>(box.x) + 2, static_cast<int>(box.y) + 2),
                  qRgba(255, 0, 0, 255))
            << row.name;
        EXPECT_NEAR(box.x + box.width / 2, 500, 0.5) << row.name << ": centred";
        // White text inside the text rectangle only.
        const QRect white = pixelBounds(frame, [](QRgb p) { return qGreen(p) > 200; });
        ASSERT_FALSE(white.isEmpty()) << row.name;
        const CanvasRect& text = layout.placement.text;
        EXPECT_GE(white.left(), text.x - 1) << row.name;
        EXPECT_LE(white.right(), text.x + text.width + 1) << row.name;

        const double middle = box.y + box.height / 2;
        if (row.position == SubtitlePosition::bottom) {
            EXPECT_NEAR(box.y + box.height, 1000 - 45, 1e-9) << row.name;
        }
        if (row.position == SubtitlePosition::top) {
            EXPECT_NEAR(box.y, 35, 1e-9) << row.name;
        }
        if (row.position == SubtitlePosition::center) {
            EXPECT_NEAR(middle, 500 - row.verticalOffset * 1000, 1e-9) << row.name;
        }
    }
}

TEST_F(SubtitleOverlayViewTests, TheBoxTakesItsAlphaFromTheOpacityAsTheExportDoes) {
    // The opacity replaces the colour's own alpha, so the preview shows the exported box.
    struct Row {
        const char* name;
        double colourAlpha;
        double opacity;
        int boxAlpha;
    };
    const Row rows[] = {
        {"a faint colour at full opacity is opaque", 0.2, 1, 255}, {"half opacity", 1, 0.5, 128},
        {"half opacity of a faint colour", 0.2, 0.5, 128},         {"no opacity", 1, 0, 0},
        {"an opacity that is not a number", 1, std::nan(""), 0},
    };
    for (const Row& row : rows) {
        SubtitleStyleSettings style = boxStyle();
        style.backgroundColor.a = row.colourAlpha;
        style.backgroundOpacity = row.opacity;
        QImage frame = blankFrame(1000, 1000);
        const auto layout = drawCaption(frame, style, QStringLiteral("Hello there"));
        const CanvasRect& box = layout.placement.box;
        const QRgb corner = frame.pixel(static_cast<int>(box.x) + 2, static_cast<int>(box.y) + 2);
        EXPECT_NEAR(qAlpha(corner), row.boxAlpha, 1) << row.name;
    }
}

TEST_F(SubtitleOverlayViewTests, LongTextWrapsToTheMaxWidthAndIsCutAfterThreeLines) {
    SubtitleStyleSettings style = boxStyle();
    style.maxWidth = 0.5;
    const QString longText = QStringLiteral(
        "one two three four five six seven eight nine ten eleven twelve thirteen fourteen "
        "fifteen sixteen seventeen eighteen nineteen twenty twenty-one twenty-two");
    const auto layout = layoutSubtitleCaption(style, longText, {800, 1080});
    EXPECT_EQ(layout.lines.size(), 3);
    EXPECT_LE(layout.placement.text.width, layout.metrics.textWrapWidth());
    EXPECT_LE(layout.placement.box.width, 400);
    EXPECT_FALSE(layout.lines.join(' ').contains(QStringLiteral("twenty-two")));
}

TEST_F(SubtitleOverlayViewTests, OutlineAndShadowStayInsideTheirBleed) {
    SubtitleStyleSettings style = boxStyle();
    style.backgroundEnabled = false;
    style.strokeEnabled = true;
    style.strokeWidth = 4;
    style.strokeColor = {0, 0, 1, 1};
    style.shadowEnabled = true;
    style.shadowColor = {0, 1, 0, 1};
    style.shadowOpacity = 1;
    style.shadowRadius = 4;
    style.shadowOffsetX = 0;
    style.shadowOffsetY = 8;
    QImage frame = blankFrame(1000, 1080);
    const auto layout = drawCaption(frame, style, QStringLiteral("Outline"));
    const CanvasRect& text = layout.placement.text;
    const double bleed = layout.metrics.bleedInset;
    EXPECT_EQ(bleed, 12) << "shadow reach 8 + 4 beats the outline's 4";

    const QRect drawn = pixelBounds(frame, [](QRgb p) { return qAlpha(p) > 0; });
    EXPECT_GE(drawn.left(), text.x - bleed - 1);
    EXPECT_LE(drawn.right(), text.x + text.width + bleed + 1);
    EXPECT_LE(drawn.bottom(), text.y + text.height + bleed + 1);

    const QRect outline =
        pixelBounds(frame, [](QRgb p) { return qBlue(p) > 200 && qRed(p) < 50 && qGreen(p) < 50; });
    const QRect shadow =
        pixelBounds(frame, [](QRgb p) { return qGreen(p) > 30 && qRed(p) < 20 && qBlue(p) < 20; });
    ASSERT_FALSE(outline.isEmpty());
    ASSERT_FALSE(shadow.isEmpty());
    EXPECT_GT(shadow.bottom(), outline.bottom()) << "the shadow falls below the text";
}

TEST_F(SubtitleOverlayViewTests, TheOverlayFollowsTimeAndCrossFadesOnCueChanges) {
    TimelineProject project;
    project.duration = project.outPoint = 20;
    const Uuid first = Uuid::random();
    const Uuid second = Uuid::random();
    project.subtitleSegments =
        std::vector<TimelineSubtitleSegment>{{first, 1, 3, "First"}, {second, 3, 5, "Second"}};
    TimelineEditorStore store(project);
    SubtitleOverlayView overlay(store);
    overlay.resize(640, 360);

    overlay.setTime(0.5);
    EXPECT_FALSE(overlay.shownSegment());
    overlay.setTime(1);
    ASSERT_TRUE(overlay.shownSegment());
    EXPECT_EQ(overlay.shownSegment()->id, first) << "a cue covers its start";
    overlay.fadeAnimation()->setCurrentTime(SubtitleOverlayView::fadeMilliseconds);
    EXPECT_EQ(overlay.fadeProgress(), 1);

    overlay.setTime(3);
    EXPECT_EQ(overlay.shownSegment()->id, second) << "and not its end";
    ASSERT_TRUE(overlay.fadingSegment());
    EXPECT_EQ(overlay.fadingSegment()->text, "First");
    EXPECT_EQ(overlay.fadeProgress(), 0);
    overlay.fadeAnimation()->setCurrentTime(SubtitleOverlayView::fadeMilliseconds);
    EXPECT_FALSE(overlay.fadingSegment());

    // Retyping the cue shown redraws at once, without a fade.
    store.apply(TimelineEditOperation::UpdateSubtitleSegmentText{.id = second, .text = "Edited"});
    EXPECT_EQ(overlay.shownSegment()->text, "Edited");
    EXPECT_EQ(overlay.fadeProgress(), 1);
    EXPECT_FALSE(overlay.fadingSegment());
}

// The caption over the preview is the one the export burns in; through a cue change the cue
// going out and the one coming in are both drawn, each at its share of the fade.
TEST_F(SubtitleOverlayViewTests, TheOverlayDrawsTheExportsCaptionAndCrossFadesBetweenCues) {
    TimelineProject project;
    project.duration = project.outPoint = 20;
    project.subtitleSettings = boxStyle();
    project.subtitleSettings.position = SubtitleStyleSettings{}.position;
    const Uuid first = Uuid::random();
    const Uuid second = Uuid::random();
    project.subtitleSegments = std::vector<TimelineSubtitleSegment>{
        {first, 1, 3, "First"}, {second, 3, 5, "A much longer second cue"}};
    TimelineEditorStore store(project);
    SubtitleOverlayView overlay(store);
    overlay.resize(640, 360);
    auto rendered = [&] {
        QImage image = blankFrame(640, 360);
        overlay.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    auto exported = [&](const TimelineSubtitleSegment& cue) {
        QImage image = blankFrame(640, 360);
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        QPainter painter(&image);
        TimelineExporter::drawSubtitle(painter, cue, project.subtitleSettings, 640, 360);
        return image;
    };
    auto red = [](QRgb p) { return qRed(p) > 0 && qGreen(p) == 0 && qAlpha(p) > 0; };

    overlay.setTime(2);
    overlay.fadeAnimation()->setCurrentTime(SubtitleOverlayView::fadeMilliseconds);
    const QImage firstShown = rendered();
    EXPECT_EQ(firstShown, exported(project.subtitleSegments[0]));

    overlay.setTime(3.5);
    overlay.fadeAnimation()->setCurrentTime(SubtitleOverlayView::fadeMilliseconds / 2);
    const double progress = overlay.fadeProgress();
    ASSERT_GT(progress, 0.2);
    ASSERT_LT(progress, 0.8);
    const QImage between = rendered();
    const QRect firstBox = pixelBounds(exported(project.subtitleSegments[0]), red);
    const QRect secondBox = pixelBounds(exported(project.subtitleSegments[1]), red);
    ASSERT_GT(secondBox.width(), firstBox.width());
    // Outside the first cue's box only the second one shows, at the fade's share; inside both.
    const QPoint onlySecond(secondBox.left() + 2, secondBox.center().y());
    ASSERT_FALSE(firstBox.contains(onlySecond));
    EXPECT_NEAR(qAlpha(between.pixel(onlySecond)), 255 * progress, 8);
    const QPoint bothBoxes(firstBox.left() + 2, firstBox.center().y());
    ASSERT_TRUE(secondBox.contains(bothBoxes));
    EXPECT_GT(qAlpha(between.pixel(bothBoxes)), qAlpha(between.pixel(onlySecond)));

    overlay.fadeAnimation()->setCurrentTime(SubtitleOverlayView::fadeMilliseconds);
    EXPECT_EQ(rendered(), exported(project.subtitleSegments[1]));
}

}  // namespace subtitle_overlay_view_tests
}  // namespace vexelo
