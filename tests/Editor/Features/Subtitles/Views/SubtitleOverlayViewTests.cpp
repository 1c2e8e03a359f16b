/*
 * Checks the caption drawn over the preview: which cue it shows at a time, when it repaints, and
 * whether its pixels equal the exporter's. Tests put a SubtitleOverlayView on a store with two
 * cues, then move it by setTime or by edits to the store. The fade's clock is set by hand, so no
 * test waits for real time to pass. For the pixel checks, overlay and exporter paint into equal
 * transparent frames.
 */
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>
#include <string>
#include <vector>

#include "../../ViewsTestApplication.h"
#include "Vexelo/Editor/Features/Subtitles/Views/SubtitleOverlayView.h"
#include "Vexelo/Export/Overlays/ExportSubtitleBurnIn.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace subtitle_overlay_view_tests {

// Made so that the caption's box can be found by colour: opaque pure red with square corners, and
// no stroke or shadow to blur its edges. The text is white, so it can be told from the box.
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
    // A new QImage holds uninitialised memory, and the frames are later compared pixel by pixel.
    image.fill(Qt::transparent);
    return image;
}

// Bounds of the pixels that match `keep`, or an empty rect.
template <class Keep>
QRect pixelBounds(const QImage& image, Keep keep) {
    // Starts empty and grows with each match, since uniting with an empty rect gives the other
    // one. Matches at (3, 4) and (7, 5) give x 3 to 7 and y 4 to 5, a width of 5.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (keep(image.pixel(x, y))) bounds |= QRect(x, y, 1, 1);
    return bounds;
}

class SubtitleOverlayViewTests : public ViewsTest {};

TEST_F(SubtitleOverlayViewTests, TheOverlayFollowsTimeAndCrossFadesOnCueChanges) {
    TimelineProject project;
    project.duration = project.outPoint = 20;
    const Uuid first = Uuid::random();
    const Uuid second = Uuid::random();
    // The two cues meet at 3, so that time tests which of them owns the boundary.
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
    // Jumps to the end of the fade, so the next cue change starts from a settled caption.
    overlay.fadeAnimation()->setCurrentTime(SubtitleOverlayView::fadeMilliseconds);
    EXPECT_EQ(overlay.fadeProgress(), 1);

    // 3 is both the end of the first cue and the start of the second. The second is shown, while
    // the first is kept as the one fading out.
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
TEST_F(SubtitleOverlayViewTests, OnlyAChangeOfTheCaptionShownRepaintsIt) {
    TimelineProject project;
    project.duration = project.outPoint = 20;
    const Uuid shown = Uuid::random();
    const Uuid later = Uuid::random();
    project.subtitleSegments =
        std::vector<TimelineSubtitleSegment>{{shown, 1, 3, "Shown"}, {later, 8, 9, "Later"}};
    TimelineEditorStore store(project);
    SubtitleOverlayView overlay(store);
    overlay.resize(320, 180);
    overlay.setTime(2);
    // Finished before counting starts: a running fade repaints by itself and would spoil the
    // checks for zero.
    overlay.fadeAnimation()->setCurrentTime(SubtitleOverlayView::fadeMilliseconds);
    overlay.show();
    // Lets the paint caused by show() happen now, so it is not counted against the first edit.
    QApplication::processEvents();
    // Counts paint events and returns false, so the overlay still gets them and draws as usual.
    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++paints;
            return false;
        }
    } count;
    overlay.installEventFilter(&count);
    const auto paintsAfter = [&](const TimelineEditOperation& edit) {
        // A repaint request is normally queued, so the events have to be processed before the
        // count is read.
        count.paints = 0;
        store.apply(edit);
        QApplication::processEvents();
        return count.paints;
    };
    using Op = TimelineEditOperation;
    EXPECT_EQ(paintsAfter(Op::SetTrimRange{.inPoint = 0.5, .outPoint = 19}), 0)
        << "an edit elsewhere in the project";
    EXPECT_EQ(paintsAfter(Op::UpdateSubtitleSegmentText{.id = later, .text = "Elsewhere"}), 0)
        << "a cue that is not shown";
    EXPECT_GT(paintsAfter(Op::UpdateSubtitleSegmentText{.id = shown, .text = "Retyped"}), 0);
    // Adding to the current size makes sure the edit really changes the style.
    EXPECT_GT(paintsAfter(Op::SetSubtitleFontSize{store.project().subtitleSettings.fontSize + 10}),
              0)
        << "the style";
}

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
        // DrawChildren without the window background leaves pixels outside the caption
        // transparent, as they are in the exported frame.
        overlay.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    auto exported = [&](const TimelineSubtitleSegment& cue) {
        QImage image = blankFrame(640, 360);
        // Text sized in points depends on the image's resolution, so it is fixed here and not left
        // to the default.
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        QPainter painter(&image);
        TimelineExporter::drawSubtitle(painter, cue, project.subtitleSettings, 640, 360);
        return image;
    };
    // Matches the bare box. Pixels of white text, or of its edges blended with red, have some
    // green and drop out, but the box's border still gives its full bounds.
    auto red = [](QRgb p) { return qRed(p) > 0 && qGreen(p) == 0 && qAlpha(p) > 0; };

    overlay.setTime(2);
    overlay.fadeAnimation()->setCurrentTime(SubtitleOverlayView::fadeMilliseconds);
    const QImage firstShown = rendered();
    // With the fade over, the match must be exact, with no tolerance.
    EXPECT_EQ(firstShown, exported(project.subtitleSegments[0]));

    overlay.setTime(3.5);
    overlay.fadeAnimation()->setCurrentTime(SubtitleOverlayView::fadeMilliseconds / 2);
    const double progress = overlay.fadeProgress();
    // Half the time need not mean half the fade, so the real progress is read and only has to lie
    // clearly between the ends.
    ASSERT_GT(progress, 0.2);
    ASSERT_LT(progress, 0.8);
    const QImage between = rendered();
    const QRect firstBox = pixelBounds(exported(project.subtitleSegments[0]), red);
    const QRect secondBox = pixelBounds(exported(project.subtitleSegments[1]), red);
    // The second cue is longer on purpose: its box must reach beyond the first to leave a spot
    // that it alone covers.
    ASSERT_GT(secondBox.width(), firstBox.width());
    // Outside the first cue's box only the second one shows, at the fade's share; inside both.
    const QPoint onlySecond(secondBox.left() + 2, secondBox.center().y());
    ASSERT_FALSE(firstBox.contains(onlySecond));
    // At a progress of 0.5 the opaque box should show an alpha near 127, give or take 8.
    EXPECT_NEAR(qAlpha(between.pixel(onlySecond)), 255 * progress, 8);
    const QPoint bothBoxes(firstBox.left() + 2, firstBox.center().y());
    ASSERT_TRUE(secondBox.contains(bothBoxes));
    // Two half-transparent layers lie over each other here, so together they cover more than the
    // second does alone.
    EXPECT_GT(qAlpha(between.pixel(bothBoxes)), qAlpha(between.pixel(onlySecond)));

    overlay.fadeAnimation()->setCurrentTime(SubtitleOverlayView::fadeMilliseconds);
    EXPECT_EQ(rendered(), exported(project.subtitleSegments[1]));
}

}  // namespace subtitle_overlay_view_tests
}  // namespace vexelo
