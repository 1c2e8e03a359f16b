#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "../../ViewsTestApplication.h"
#include "EditorFixtures.h"
#include "Vexelo/Editor/Features/Zoom/Views/ZoomInspectorView.h"
#include "Vexelo/Editor/Inspector/Views/InspectorSliderRow.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSelectionSync.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarSlider.h"

namespace vexelo {
namespace zoom_inspector_view_tests {

using Op = TimelineEditOperation;

class ZoomInspectorViewTests : public ViewsTest {
protected:
    // With segment A selected, or nothing.
    void open(bool selectA) {
        fixtures::EditorFixture f = fixtures::makeEditorFixture();
        segmentA = f.zoomSegmentA;
        if (selectA) f.project.selectedZoomSegmentID = segmentA;
        f.project.playhead = 9;
        store = std::make_unique<TimelineEditorStore>(f.project);
        view = std::make_unique<ZoomInspectorView>(
            *store, state, sections, std::function<void(InspectorTab)>{}, [this] { return now; });
        view->resize(320, 2400);
        view->show();
    }
    // Pointer events on the slider at a fraction of its track, the button held between them.
    void send(KelvarSlider* slider, QEvent::Type type, double fraction) {
        const VexelSliderGeometry& g = slider->sliderGeometry();
        const QPointF at(g.thumbSize.width() / 2 + fraction * g.travel(slider->width()),
                         slider->height() / 2.0);
        const bool release = type == QEvent::MouseButtonRelease;
        QMouseEvent event(type, at, slider->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          release ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(slider, &event);
    }
    double selectedLevel() const { return 1 / selectedZoomSegment(store->project())->region.width; }

    double now = 100;
    Uuid segmentA;
    TimelineEditorState state;
    InspectorDisclosureSectionSet sections;
    std::unique_ptr<TimelineEditorStore> store;
    std::unique_ptr<ZoomInspectorView> view;
};

TEST_F(ZoomInspectorViewTests, ALevelDragEditsOncePerFrameWithTheNewestValueAsOneUndoStep) {
    open(true);
    KelvarSlider* slider = view->zoomLevelSlider();
    ASSERT_TRUE(slider && slider->isVisibleTo(view.get()));
    const std::size_t steps = store->undoStack().size();
    const double before = selectedLevel();
    const int revision = store->project().revision;
    const auto changes = [&] { return store->project().revision - revision; };

    // The press applies at once; moves within the same frame wait, the newest replacing the rest.
    send(slider, QEvent::MouseButtonPress, 0.2);
    EXPECT_EQ(changes(), 1);
    EXPECT_NEAR(selectedLevel(), 0.25 + 0.2 * 3.75, 1e-6);
    for (double fraction : {0.3, 0.4, 0.5}) send(slider, QEvent::MouseMove, fraction);
    EXPECT_EQ(changes(), 1);
    // Not yet a frame later nothing goes; when the frame has come the newest of the three is
    // applied, as one edit.
    now += 0.01;
    view->flushPendingLevel();
    EXPECT_EQ(changes(), 1);
    now += 0.01;
    view->flushPendingLevel();
    EXPECT_EQ(changes(), 2);
    EXPECT_NEAR(selectedLevel(), 0.25 + 0.5 * 3.75, 1e-6);
    // A move after a full frame goes at once; the release sends the last one without waiting.
    now += 1.0;
    send(slider, QEvent::MouseMove, 0.6);
    EXPECT_EQ(changes(), 3);
    send(slider, QEvent::MouseMove, 0.8);
    send(slider, QEvent::MouseButtonRelease, 0.8);
    EXPECT_EQ(changes(), 4);
    EXPECT_NEAR(selectedLevel(), 0.25 + 0.8 * 3.75, 1e-6);
    EXPECT_FALSE(view->levelPacer().pending());
    // The whole drag is one undo step, as the Length and Animation Speed sliders' drags are.
    EXPECT_EQ(store->undoStack().size(), steps + 1);
    store->undo();
    EXPECT_NEAR(selectedLevel(), before, 1e-6);

    // A key press is a step of its own, and the drag's step does not swallow it.
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Right);
    view->flushPendingLevel();
    EXPECT_EQ(store->undoStack().size(), steps + 1);
    QTest::keyClick(slider, Qt::Key_Right);
    now += 1.0;
    view->flushPendingLevel();
    EXPECT_EQ(store->undoStack().size(), steps + 2);
}

TEST_F(ZoomInspectorViewTests, ATypedTimeIsOneEditOnReturnAndNoneOnFocusOut) {
    open(true);
    sections.insert(InspectorDisclosureSectionID::zoomKeyframes);
    view->refresh();
    ASSERT_TRUE(view->keyframeCard());
    const auto segment = *selectedZoomSegment(store->project());
    const Uuid keyframe = sortedCameraKeyframes(segment).front().id;
    // The field of that keyframe in the card shown now (a new order rebuilds the card).
    const auto timeField = [&] {
        return view->keyframeCard()->findChild<QLineEdit*>(
            QString::fromStdString(zoomKeyframeRowName(zoom_row::keyframeTimePrefix, keyframe)));
    };
    QLineEdit* field = timeField();
    ASSERT_NE(field, nullptr);
    view->activateWindow();
    field->setFocus();
    field->selectAll();
    const std::size_t steps = store->undoStack().size();
    QTest::keyClicks(field, "5.5");
    // Typing alone changes nothing.
    EXPECT_EQ(store->undoStack().size(), steps);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(store->undoStack().size(), steps + 1);
    // Moving past the next keyframe reorders the rows.
    QApplication::processEvents();
    field = timeField();
    ASSERT_NE(field, nullptr);
    field->setFocus();
    field->clearFocus();
    QApplication::processEvents();
    EXPECT_EQ(store->undoStack().size(), steps + 1);
    double t = 0;
    for (const auto& k : selectedZoomSegment(store->project())->cameraPath)
        if (k.id == keyframe) t = k.t;
    EXPECT_DOUBLE_EQ(t, 5.5);
    EXPECT_EQ(field->text(), QStringLiteral("5.50"));

    // Letters are no number: nothing is sent and the field shows the value again.
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, "ab");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(store->undoStack().size(), steps + 1);
    EXPECT_EQ(field->text(), QStringLiteral("5.50"));
}

TEST_F(ZoomInspectorViewTests, APressOnAKeyframesRowFocusesItAndScrollsToIt) {
    open(true);
    QScrollArea area;
    area.setWidgetResizable(true);
    area.setWidget(view.release());
    auto* page = static_cast<ZoomInspectorView*>(area.widget());
    area.resize(320, 400);
    area.show();
    sections.insert(InspectorDisclosureSectionID::zoomKeyframes);
    page->refresh();
    QApplication::processEvents();
    const TimelineZoomCameraPathTarget second =
        sortedCameraKeyframes(*selectedZoomSegment(store->project())).back();
    const auto row = [&] {
        return page->keyframeCard()->findChild<QWidget*>(
            QString::fromStdString(zoomKeyframeRowName(zoom_row::keyframePrefix, second.id)));
    };
    ASSERT_NE(row(), nullptr);
    const auto rowInView = [&] {
        const QRect shown(row()->mapTo(area.viewport(), QPoint(0, 0)), row()->size());
        return area.viewport()->rect().intersects(shown);
    };
    EXPECT_FALSE(rowInView());
    // In the row's padding, away from its controls.
    const QPointF at(3, 3);
    QMouseEvent press(QEvent::MouseButtonPress, at, row()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(row(), &press);
    EXPECT_EQ(state.selectedZoomCameraKeyframeID, second.id);
    EXPECT_DOUBLE_EQ(store->project().playhead, second.t);
    EXPECT_TRUE(processEventsUntil([&] { return !page->inspector().pendingKeyframeScroll; }));
    EXPECT_TRUE(rowInView());
}

TEST_F(ZoomInspectorViewTests, EveryControlHasAnAccessibleName) {
    open(true);
    sections.insert(InspectorDisclosureSectionID::zoomKeyframes);
    view->refresh();
    int controls = 0;
    for (QWidget* widget : view->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(view.get()) || widget->focusPolicy() == Qt::NoFocus) continue;
        if (!qobject_cast<QAbstractButton*>(widget) && !qobject_cast<QLineEdit*>(widget) &&
            !qobject_cast<QComboBox*>(widget) && !qobject_cast<KelvarSlider*>(widget))
            continue;
        ++controls;
        EXPECT_FALSE(widget->accessibleName().isEmpty())
            << widget->metaObject()->className() << " " << widget->objectName().toStdString();
    }
    EXPECT_GT(controls, 10);
}

TEST_F(ZoomInspectorViewTests, TheAddKeyframeButtonFollowsThePlayhead) {
    open(true);
    sections.insert(InspectorDisclosureSectionID::zoomKeyframes);
    view->refresh();
    const auto button = [&] {
        return view->keyframeCard()->findChild<QPushButton*>(
            QString::fromStdString(std::string(zoom_row::addKeyframeButton)));
    };
    ASSERT_NE(button(), nullptr);
    // The playhead at 9 lies after the segment's 2…6; a move alone of the playhead updates it.
    EXPECT_FALSE(button()->isEnabled());
    // Disabled, it says why and what to do.
    EXPECT_TRUE(button()->toolTip().contains("outside this zoom segment"))
        << button()->toolTip().toStdString();
    store->apply(Op::SetPlayhead{4});
    EXPECT_TRUE(button()->isEnabled());
    EXPECT_EQ(button()->toolTip(), "Capture the current camera position and zoom at the playhead.");
    store->apply(Op::SetPlayhead{6.01});
    EXPECT_FALSE(button()->isEnabled());
    EXPECT_TRUE(button()->toolTip().contains("Move the playhead into the segment"));
}

TEST_F(ZoomInspectorViewTests, TheKeyframesCardIsNotRebuiltUnderADrag) {
    open(true);
    sections.insert(InspectorDisclosureSectionID::zoomKeyframes);
    view->refresh();
    InspectorCardView* card = view->keyframeCard();
    ASSERT_TRUE(card);
    KelvarSlider* slider = view->zoomLevelSlider();
    send(slider, QEvent::MouseButtonPress, 0.3);
    // A new keyframe arrives mid-drag (from the lane): the card stays as it was.
    store->apply(Op::AddZoomCameraKeyframe{.segmentID = segmentA, .t = 2.5});
    EXPECT_EQ(view->keyframeCard(), card);
    send(slider, QEvent::MouseButtonRelease, 0.3);
    // After the drag the card shows the new list.
    EXPECT_NE(view->keyframeCard(), card);
}

TEST_F(ZoomInspectorViewTests, TheWheelOverTheCurveMenuScrollsInsteadOfPicking) {
    open(true);
    auto* curve = view->findChild<QComboBox*>(QString::fromStdString(std::string(zoom_row::curve)));
    ASSERT_NE(curve, nullptr);
    const std::size_t steps = store->undoStack().size();
    const QPointF at(10, 10);
    QWheelEvent wheel(at, curve->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(curve, &wheel);
    EXPECT_EQ(curve->currentIndex(), 0);
    EXPECT_EQ(store->undoStack().size(), steps);
    EXPECT_EQ(selectedZoomSegment(store->project())->curve, TimelineZoomCurve::smooth);
}

TEST_F(ZoomInspectorViewTests, WrappedCaptionsGetTheirWholeHeightInTheScrollingPanel) {
    // As the inspector holds its pages: a narrow scrolling column with a stretch under them.
    fixtures::EditorFixture f = fixtures::makeEditorFixture();
    f.project.playhead = 13;
    store = std::make_unique<TimelineEditorStore>(f.project);
    QScrollArea area;
    area.setWidgetResizable(true);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* stack = new QWidget;
    auto* pages = new QVBoxLayout(stack);
    pages->setContentsMargins(0, 0, 0, 0);
    pages->addStretch(1);
    area.setWidget(stack);
    auto* page = new ZoomInspectorView(*store, state, sections);
    pages->insertWidget(0, page);
    area.resize(300, 660);
    area.show();
    QApplication::processEvents();
    // A segment without keyframes is selected and its keyframes card opened.
    store->apply(Op::SelectZoomSegment{f.zoomSegmentB});
    sections.insert(InspectorDisclosureSectionID::zoomKeyframes);
    page->refresh();
    // The layouts settle over a few turns of the event loop.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    const QList<QLabel*> labels = page->findChildren<QLabel*>();
    ASSERT_FALSE(labels.isEmpty());
    for (const QLabel* label : labels)
        if (label->isVisibleTo(page) && label->wordWrap())
            EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                << label->text().toStdString();
}

TEST_F(ZoomInspectorViewTests, AQuickAddShowsTheNewSegmentsCard) {
    open(false);
    QWidget* segmentCard = view->card(ZoomInspectorCardKind::segment);
    EXPECT_FALSE(segmentCard->isVisibleTo(view.get()));
    auto* button = view->findChild<QPushButton*>(QStringLiteral("Smooth Zoom"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled());
    button->click();
    EXPECT_TRUE(segmentCard->isVisibleTo(view.get()));
    EXPECT_EQ(selectedZoomSegment(store->project())->source, "preset");
    // The playhead is now covered: every quick add is off.
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(view->findChild<QPushButton*>(QStringLiteral("Gentle Reframe"))->isEnabled());
}

}  // namespace zoom_inspector_view_tests
}  // namespace vexelo

namespace vexelo {
namespace zoom_inspector_view_tests {

// Left half red, right half blue, twice as wide as high.
QImage halvesPicture(QColor left, QColor right) {
    QImage picture(400, 200, QImage::Format_RGB32);
    picture.fill(right);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width() / 2; ++x) picture.setPixelColor(x, y, left);
    return picture;
}

bool near(QColor a, QColor b, int tolerance = 24) {
    return std::abs(a.red() - b.red()) < tolerance && std::abs(a.green() - b.green()) < tolerance &&
           std::abs(a.blue() - b.blue()) < tolerance;
}

// Whether a pixel within one of `at` is not the picture's `under`: the marker's lines are a point
// wide, antialiased and drawn in a colour of the theme's that may be translucent.
bool drawnOver(const QImage& shot, QPoint at, QColor under) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (!near(shot.pixelColor(at + QPoint(dx, dy)), under, 60)) return true;
    return false;
}

TEST_F(ZoomInspectorViewTests, TheCenterPickerShowsThePreviewsPictureFittedUnderItsMarker) {
    open(true);
    view->inspector().setZoomMode(segmentA, TimelineZoomMode::manual);
    store->apply(Op::SetZoomSegmentManualCenter{.id = segmentA, .x = 0.25, .y = 0.25});
    view->resize(480, 2400);
    view->refresh();
    view->showPreviewPicture(halvesPicture(Qt::red, Qt::blue));
    QWidget* picker = view->centerPicker();
    ASSERT_TRUE(picker && picker->isVisible());
    EXPECT_EQ(picker->height(), 160);
    ASSERT_GT(picker->width(), 320) << "the box is wider than the fitted picture";

    // Fitted by its height and centred: bands of the box's own fill on both sides.
    const QRectF at = view->centerPickerPictureRect();
    EXPECT_NEAR(at.height(), 160, 1e-6);
    EXPECT_NEAR(at.width(), 320, 1e-6);
    EXPECT_NEAR(at.left(), (picker->width() - 320) / 2.0, 1e-6);
    QImage shot = picker->grab().toImage();
    const int y = 120;
    EXPECT_TRUE(near(shot.pixelColor(int(at.left() + 40), y), Qt::red));
    EXPECT_TRUE(near(shot.pixelColor(int(at.right() - 40), y), Qt::blue));
    EXPECT_FALSE(near(shot.pixelColor(int(at.left()) - 3, y), Qt::red)) << "not letterboxed";
    EXPECT_FALSE(near(shot.pixelColor(int(at.right()) + 3, y), Qt::blue)) << "not letterboxed";
    // The marker lies over the picture at the centre, as fractions of the box.
    const QPoint centre(int(0.25 * picker->width()), 40);
    ASSERT_LT(centre.x() + 30, at.center().x()) << "the marker lies over the red half";
    EXPECT_TRUE(drawnOver(shot, centre + QPoint(0, 6), Qt::red));
    EXPECT_TRUE(drawnOver(shot, centre + QPoint(6, 0), Qt::red));
    EXPECT_FALSE(drawnOver(shot, centre + QPoint(30, 30), Qt::red));

    // A new picture of the preview (the playhead moved) replaces it.
    view->showPreviewPicture(halvesPicture(Qt::green, Qt::green));
    shot = picker->grab().toImage();
    EXPECT_TRUE(near(shot.pixelColor(int(at.right() - 40), y), Qt::green));
    EXPECT_TRUE(near(shot.pixelColor(int(at.left() + 40), y), Qt::green));
}

}  // namespace zoom_inspector_view_tests
}  // namespace vexelo
