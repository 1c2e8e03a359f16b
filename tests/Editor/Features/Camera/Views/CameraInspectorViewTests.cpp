/*
 * Drives the camera inspector's widgets against a real timeline store and checks both directions:
 * which cards and rows a project state shows, and which edits a user's action sends back. Each
 * test builds a project, hands it to the fixture's open(), finds widgets by card kind and object
 * name, then clicks or drags and reads the store, the inspector state or the log of sent
 * operations. Two event filters count show, hide and paint events, to prove that playhead moves
 * leave the widgets alone. Other tests resize the view and measure whether text and buttons fit.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QThread>

#include "../../ViewsTestApplication.h"
#include "../CameraInspectorTestStore.h"
#include "EditorFixtures.h"
#include "Vexelo/Editor/Features/Camera/Views/CameraInspectorView.h"
#include "Vexelo/Editor/Inspector/Views/DisclosureCollapsedCard.h"
#include "Vexelo/Editor/Inspector/Views/InspectorCardChrome.h"
#include "Vexelo/Editor/Inspector/Views/InspectorSliderRow.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSelectionSync.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Kit/KelvarPhysicalSegmentedPicker.h"
#include "Vexelo/UI/Kit/KelvarPhysicalToggle.h"
#include "Vexelo/UI/Kit/KelvarSlider.h"

namespace vexelo {
namespace camera_inspector_view_tests {

using Kind = CameraInspectorCardKind;
using Op = TimelineEditOperation;

class CameraInspectorViewTests : public ViewsTest {
protected:
    // Has to run before t(), view() or in(), which dereference the two pointers filled here. The
    // content check is replaced by a fixed answer, so a test chooses whether the project counts as
    // having camera content whatever its clips are.
    void open(const TimelineProject& project, bool hasCameraContent = true) {
        m_test = std::make_unique<fixtures::CameraInspectorTestStore>(project);
        m_view = std::make_unique<CameraInspectorView>(
            m_test->store, m_test->state, m_test->showWebcamPip, m_test->expandedSections,
            [hasCameraContent](const TimelineProject&) { return hasCameraContent; });
        // The tall page leaves room for many cards at once; tests about narrow widths resize the
        // view again themselves.
        m_view->resize(320, 1600);
        m_view->show();
    }
    fixtures::CameraInspectorTestStore& t() { return *m_test; }
    CameraInspectorView& view() { return *m_view; }

    // Asks whether the widget would be visible if the view were, so the answer depends on the hide
    // and show calls between the two and not on the platform having exposed the window. A null
    // widget counts as not shown.
    bool shown(const QWidget* widget) const { return widget && widget->isVisibleTo(m_view.get()); }
    // Finds a widget of the card by type and object name, hidden ones included, so a test can
    // fetch a row first and check its visibility later. The default type covers the commonest
    // lookup, a slider row.
    template <class W = InspectorSliderRow>
    W* in(Kind card, const QString& name) const {
        W* widget = m_view->card(card)->findChild<W*>(name);
        // EXPECT is needed because the ASSERT macros work only in functions returning void. After
        // a failed lookup the caller gets null back, with the missing name in the failure message.
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    // Drags the row's slider to a fraction of its track, as the user would.
    static void moveSlider(InspectorSliderRow* row, double fraction) {
        clickKelvarSlider(row->slider(), fraction);
    }
    // Sends a press and a release straight to the widget. Both are handled before this returns, so
    // the caller can check the result without running the event loop.
    static void click(QWidget* widget) {
        const QPointF at(4, 4);
        QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        // The release names the left button as its cause but reports no button as still held,
        // which is how Qt describes the state after letting go.
        QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }

    // Declared before the view so that it is destroyed after it: the view works on the store,
    // state and flags that live in here.
    std::unique_ptr<fixtures::CameraInspectorTestStore> m_test;
    std::unique_ptr<CameraInspectorView> m_view;
};

// Returns the whole fixture, not just the project, so callers can go on changing the project
// before they open it.
fixtures::EditorFixture projectWithoutLayout() {
    fixtures::EditorFixture f = fixtures::makeEditorFixture();
    f.project.webcamLayoutEnabled = false;
    return f;
}

TEST_F(CameraInspectorViewTests, WithoutCameraContentOnlyTheMessageCardShows) {
    open(projectWithoutLayout().project, false);
    EXPECT_TRUE(shown(view().card(Kind::noCameraContent)));
    for (Kind kind : {Kind::pictureInPicture, Kind::webcamBackground, Kind::webcamColor,
                      Kind::style, Kind::layout, Kind::layoutSegment})
        EXPECT_FALSE(shown(view().card(kind)));
    QStringList texts;
    for (const QLabel* label : view().card(Kind::noCameraContent)->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("There is no camera content in this project."))
        << texts.join("|").toStdString();
    // The message card offers nothing to edit, so it must hold no slider at all, not even a hidden
    // one.
    EXPECT_TRUE(view().card(Kind::noCameraContent)->findChildren<QSlider*>().isEmpty());
}

// The card's text wraps at the card's width and the card is tall enough for all of its lines, at
// the inspector page's default width, with its scroll bar, and narrower.
TEST_F(CameraInspectorViewTests, TheMessageCardShowsItsWholeText) {
    open(projectWithoutLayout().project, false);
    QWidget* card = view().card(Kind::noCameraContent);
    QLabel* message = nullptr;
    for (QLabel* label : card->findChildren<QLabel*>())
        if (label->text() == "There is no camera content in this project.") message = label;
    ASSERT_NE(message, nullptr);
    for (int width : {312, 297, 220}) {
        SCOPED_TRACE(width);
        view().resize(width, 600);
        // Lets the layout react to the new size; the geometry read below would otherwise still be
        // that of the previous width.
        QApplication::processEvents();
        const int inner = card->width() - 2 * InspectorCardChrome::contentPadding;
        EXPECT_EQ(message->width(), inner);
        // heightForWidth is the height the wrapped text needs at the width it really got, so a
        // label cut off after its first line fails here.
        EXPECT_GE(message->height(), message->heightForWidth(message->width()));
        EXPECT_LE(message->geometry().bottom(),
                  card->height() - InspectorCardChrome::contentPadding);
    }
}

// Counts the shows and hides inside a widget.
class InspectorEventCount : public QObject {
public:
    // A filter on the application object sees the events of every widget in this thread, so
    // widgets created after the count starts are covered too.
    explicit InspectorEventCount(QWidget* root) : m_root(root) { qApp->installEventFilter(this); }
    ~InspectorEventCount() override { qApp->removeEventFilter(this); }
    int shownOrHidden = 0;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(object);
        // isAncestorOf is false for the widget itself, hence the separate comparison with the
        // root. Without it, hiding or showing the root would go uncounted.
        if (!widget || (widget != m_root && !m_root->isAncestorOf(widget))) return false;
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide) ++shownOrHidden;

        // False lets the event travel on; true would swallow it and change the behaviour being
        // measured.
        return false;
    }

private:
    QWidget* m_root;
};

TEST_F(CameraInspectorViewTests, PlayheadMovesLeaveTheShownCardsAsTheyAre) {
    open(fixtures::makeEditorFixture().project);
    QApplication::processEvents();
    ASSERT_TRUE(shown(view().card(Kind::pictureInPicture)));
    // Counting starts after the events of the first show have been processed, since those would be
    // counted as well.
    InspectorEventCount count(&view());
    for (double time : {1.0, 1.02, 2.5, 4.0}) {
        t().store.apply(Op::SetPlayhead{time});
        QApplication::processEvents();
    }
    // Even a hide followed at once by a show counts as two here, so a refresh that toggles cards
    // and ends in the same state still fails.
    EXPECT_EQ(count.shownOrHidden, 0);
}

// Counts the paint events of the slider rows inside a widget and of everything in them.
class SliderRowPaintCount : public QObject {
public:
    explicit SliderRowPaintCount(QWidget* root) : m_root(root) { qApp->installEventFilter(this); }
    ~SliderRowPaintCount() override { qApp->removeEventFilter(this); }
    int painted = 0;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        // Walks from the painted widget up through its parents until it meets a slider row, the
        // root or the top. A label or slider inside a row therefore counts for that row, while a
        // paint elsewhere in the view adds nothing.
        for (auto* widget = qobject_cast<QWidget*>(object); widget && widget != m_root;
             widget = widget->parentWidget())
            if (qobject_cast<InspectorSliderRow*>(widget)) {
                ++painted;
                // Stops at the nearest row, so one paint event adds one to the count however
                // deeply it is nested.
                break;
            }
        return false;
    }

private:
    QWidget* m_root;
};

// While playing, the playhead moves sixty times a second; the rows show nothing that follows it.
TEST_F(CameraInspectorViewTests, PlayheadMovesRepaintNoSliderRowUntilAValueChanges) {
    fixtures::EditorFixture f = projectWithoutLayout();
    open(f.project);
    // Opens the Style section before counting, so that its rows are on show and would be caught
    // repainting.
    toggleInspectorSection(t().expandedSections, InspectorDisclosureSectionID::cameraStyle);
    view().refresh();
    // Guards against an empty proof: with no rows in the view, the zero expected below would hold
    // trivially.
    ASSERT_GT(view().findChildren<InspectorSliderRow*>().size(), 10);
    SliderRowPaintCount paints(&view());
    // The window's first paints come when the platform exposes it: wait until they are done.
    for (int quiet = 0; quiet < 3;) {
        const int before = paints.painted;
        QApplication::processEvents();
        QThread::msleep(10);
        quiet = paints.painted == before ? quiet + 1 : 0;
    }
    paints.painted = 0;
    for (double time : {1.0, 1.02, 2.5, 4.0}) {
        t().store.apply(Op::SetPlayhead{time});
        QApplication::processEvents();
    }
    EXPECT_EQ(paints.painted, 0);

    InspectorSliderRow* size = in(Kind::pictureInPicture, "PiP Size");
    ASSERT_NE(size, nullptr);
    // Scaling the current value by 0.8 makes sure that the new value differs from the shown one.
    // The repaint it causes also proves that the filter works, so the zero above means something.
    t().setSlider(fixtures::camera_rows::pipSize, size->value() * 0.8);
    QApplication::processEvents();
    EXPECT_GT(paints.painted, 0);
}

TEST_F(CameraInspectorViewTests, EachSliderStepIsSentAtOnceAsOneEdit) {
    fixtures::EditorFixture f = projectWithoutLayout();
    // A crop on the left that differs from the top lets the last part of the test see whether the
    // untouched sides survive an edit.
    f.project.webcamCrop.left = 0.2;
    f.project.webcamPipStrokeEnabled = false;
    open(f.project);
    InspectorSliderRow* size = in(Kind::pictureInPicture, "PiP Size");
    EXPECT_EQ(size->valueText(), "24%");
    EXPECT_EQ(size->toolTip(), "Resize the camera picture-in-picture overlay.");
    moveSlider(size, 0.5);
    moveSlider(size, 1.0);
    ASSERT_EQ(t().sent->size(), 2u);
    // The middle of the track gives 0.54 and its end 1.0, which fits a linear range starting at
    // 0.08: 0.08 + 0.5 * 0.92 = 0.54.
    EXPECT_DOUBLE_EQ((*t().sent)[0].payloadIf<Op::SetWebcamPipSize>()->value, 0.54);
    EXPECT_DOUBLE_EQ((*t().sent)[1].payloadIf<Op::SetWebcamPipSize>()->value, 1.0);
    EXPECT_EQ(size->valueText(), "100%");
    EXPECT_DOUBLE_EQ(t().state.pipSizeScale, 1.0);

    // Emptied before the next drag, so that the log then holds that drag's edit alone.
    t().sent->clear();
    InspectorSliderRow* warmth = in(Kind::webcamColor, "Cooler / Warmer");
    EXPECT_EQ(warmth->valueText(), "Neutral");
    moveSlider(warmth, 0);
    EXPECT_DOUBLE_EQ(t().onlySentAs<Op::SetWebcamTemperature>().value, -1);
    EXPECT_EQ(warmth->valueText(), "100 Cooler");
    EXPECT_EQ(warmth->toolTip(), "Adjust cooler / warmer for the selected element.");

    // The crop group lives in the Style card; its rows carry the other insets.
    toggleInspectorSection(t().expandedSections, InspectorDisclosureSectionID::cameraStyle);
    view().refresh();
    t().sent->clear();
    InspectorSliderRow* top = in(Kind::style, "Top");
    moveSlider(top, 1.0);
    const TimelineWebcamCropInsets sent = t().onlySentAs<Op::SetWebcamCrop>().value;
    // The operation carries all four insets as one value. The dragged side arrives at the end of
    // its range, 0.45, and the left side must still be 0.2; an edit built from the moved side
    // alone would lose it.
    EXPECT_DOUBLE_EQ(sent.top, 0.45);
    EXPECT_DOUBLE_EQ(sent.left, 0.2);
    // Both rows exist in the card; the stroke switched off in the project hides its row while the
    // shadow's row stays.
    EXPECT_FALSE(shown(in(Kind::style, "Stroke Width")));
    EXPECT_TRUE(shown(in(Kind::style, "Shadow Radius")));
}

// Walks through the card's modes in one go. The widgets are fetched once and used to the end, so
// the card has to update its rows in place; rebuilding them would leave these pointers dangling.
TEST_F(CameraInspectorViewTests, BackgroundCardShowsKeyingRowsForARemovedGreenScreen) {
    open(projectWithoutLayout().project);
    auto* mode = in<KelvarPhysicalSegmentedPicker>(Kind::webcamBackground, "backgroundModePicker");
    auto* matte = in<KelvarPhysicalSegmentedPicker>(Kind::webcamBackground, "matteMethodPicker");
    InspectorSliderRow* strength = in(Kind::webcamBackground, "Strength");
    EXPECT_FALSE(shown(matte));
    EXPECT_FALSE(shown(strength));

    mode->segment(1)->click();  // "None"
    EXPECT_EQ(t().store.project().webcamBackgroundMode, TimelineWebcamBackgroundMode::removed);
    EXPECT_EQ(mode->selectedIndex(), 1);
    EXPECT_TRUE(shown(matte));
    EXPECT_FALSE(shown(strength));

    matte->segment(1)->click();  // "Green Screen"
    EXPECT_TRUE(shown(strength));
    EXPECT_EQ(strength->valueText(), "45%");
    auto* collapsed =
        in<DisclosureCollapsedCard>(Kind::webcamBackground, "greenScreenAdvancedCollapsed");
    InspectorSliderRow* tolerance = in(Kind::webcamBackground, "Tolerance");
    EXPECT_TRUE(shown(collapsed));
    EXPECT_FALSE(shown(tolerance));
    click(collapsed);
    EXPECT_TRUE(shown(tolerance));
    EXPECT_EQ(tolerance->valueText(), "28%");
    // Each disclosure has its own entry in the set of expanded sections, so opening the green
    // screen details must not open the Style card.
    EXPECT_FALSE(isInspectorSectionExpanded(t().expandedSections,
                                            InspectorDisclosureSectionID::cameraStyle));

    // Pick, then reset: defaults back, picking off.
    moveSlider(tolerance, 0);
    EXPECT_EQ(tolerance->valueText(), "2%");
    auto* pick = in<QPushButton>(Kind::webcamBackground, "eyedropper");
    pick->click();
    EXPECT_TRUE(t().state.isPickingGreenScreenKeyColor);
    EXPECT_TRUE(isKelvarButtonActive(pick));
    in<QPushButton>(Kind::webcamBackground, "arrow.counterclockwise")->click();
    EXPECT_FALSE(t().state.isPickingGreenScreenKeyColor);
    EXPECT_FALSE(isKelvarButtonActive(pick));
    EXPECT_EQ(tolerance->valueText(), "28%");

    mode->segment(2)->click();  // "Blurred" hides everything below the caption
    EXPECT_FALSE(shown(matte));
    EXPECT_FALSE(shown(strength));
    EXPECT_FALSE(shown(tolerance));
}

TEST_F(CameraInspectorViewTests, HidingTheOverlayDisablesAndDimsTheLookCards) {
    fixtures::EditorFixture f = fixtures::makeEditorFixture();
    // With a segment selected the layout segment card has something to edit, so its staying
    // enabled below can be told from a card without content.
    f.project.selectedWebcamLayoutSegmentID = f.webcamLayoutA;
    open(f.project);
    auto* toggle = in<KelvarPhysicalToggle>(Kind::pictureInPicture, "Show Webcam PiP");
    toggle->click();
    EXPECT_FALSE(t().showWebcamPip);
    EXPECT_FALSE(toggle->isOn());
    // Hiding reaches both the inspector's flag and the project's webcam tracks, and the test wants
    // the two to agree.
    EXPECT_FALSE(anyWebcamTrackVisible(t().store.project()));
    for (Kind kind : {Kind::webcamBackground, Kind::webcamColor, Kind::style}) {
        EXPECT_FALSE(view().card(kind)->isEnabled());
        EXPECT_DOUBLE_EQ(kelvarOpacity(view().card(kind)), 0.5);
    }
    InspectorSliderRow* size = in(Kind::pictureInPicture, "PiP Size");
    EXPECT_FALSE(size->isEnabled());
    // The size row is disabled but keeps full opacity, because the dimming belongs to the three
    // look cards as wholes.
    EXPECT_DOUBLE_EQ(kelvarOpacity(size), 1.0);
    // The switch itself has to stay usable, or the overlay could not be brought back from this
    // card.
    EXPECT_TRUE(toggle->isEnabled());
    for (Kind kind : {Kind::layout, Kind::layoutSegment}) {
        EXPECT_TRUE(view().card(kind)->isEnabled());
        EXPECT_DOUBLE_EQ(kelvarOpacity(view().card(kind)), 1.0);
    }
    toggle->click();
    EXPECT_TRUE(view().card(Kind::webcamColor)->isEnabled());
    EXPECT_DOUBLE_EQ(kelvarOpacity(view().card(Kind::webcamColor)), 1.0);
}

TEST_F(CameraInspectorViewTests, StyleCardExpandsAndCollapsesWithItsSummary) {
    open(projectWithoutLayout().project);
    DisclosureCollapsedCard* collapsed = view().collapsedStyleCard();
    EXPECT_TRUE(shown(collapsed));
    EXPECT_FALSE(shown(view().expandedStyleCard()));
    EXPECT_EQ(collapsed->summary(), "stroke + shadow");
    click(collapsed);
    EXPECT_TRUE(shown(view().expandedStyleCard()));
    EXPECT_FALSE(shown(collapsed));
    // Changing the shadow while the card is open lets the summary be checked after collapsing: it
    // has to be made from the current project, not from the text it had before.
    in<KelvarPhysicalToggle>(Kind::style, "Shadow")->click();
    EXPECT_FALSE(t().store.project().webcamPipShadowEnabled);
    EXPECT_FALSE(shown(in(Kind::style, "Shadow X")));
    in<QPushButton>(Kind::style, "disclosureCollapse")->click();
    EXPECT_TRUE(shown(collapsed));
    EXPECT_EQ(collapsed->summary(), "stroke");
}

// Starts with no segment selected, then selects, edits and deletes one, checking after each step
// what the card shows and what was sent.
TEST_F(CameraInspectorViewTests, LayoutSegmentCardFollowsTheSelectionAndSendsWholeSegments) {
    fixtures::EditorFixture f = fixtures::makeEditorFixture();
    f.project.outputAspectPreset = TimelineOutputAspectPreset::ratio16x9;
    open(f.project);
    EXPECT_FALSE(shown(view().card(Kind::layoutSegment)));
    EXPECT_EQ(in<QLabel>(Kind::pictureInPicture, "layoutNote")->text(),
              "Layout timeline is on. Select a layout segment to edit timed camera placement.");

    t().store.apply(Op::SelectWebcamLayoutSegment{.value = f.webcamLayoutA});
    QWidget* card = view().card(Kind::layoutSegment);
    EXPECT_TRUE(shown(card));
    // The card carries the id of the segment it edits as a property, which shows that it is bound
    // to the selected one.
    EXPECT_EQ(card->property("webcamLayoutSegment").toString().toStdString(),
              f.webcamLayoutA.uuidString());
    EXPECT_EQ(in(Kind::pictureInPicture, "PiP Size")->valueText(), "25%");

    t().sent->clear();
    auto* center = in<QPushButton>(Kind::layoutSegment, "Center");
    EXPECT_FALSE(center->property("highlighted").toBool());
    center->click();
    // Built from the test's own copy of the project, which the store's edits do not touch.
    // Comparing the whole segment shows that Center changes the position and leaves times, size
    // and transitions alone.
    TimelineWebcamLayoutSegment wanted = f.project.webcamLayoutSegments[0];
    wanted.positionX = wanted.positionY = 0.5;
    EXPECT_EQ(t().onlySentAs<Op::UpdateWebcamLayoutSegment>().value, wanted);
    EXPECT_TRUE(center->property("highlighted").toBool());

    InspectorSliderRow* segmentSize = in(Kind::layoutSegment, "PiP Size");
    EXPECT_TRUE(segmentSize->isEnabled());
    in<KelvarPhysicalToggle>(Kind::layoutSegment, "Full Frame")->click();
    // A segment filling the frame has no use for a size, so that row is disabled, while opacity
    // still applies.
    EXPECT_FALSE(segmentSize->isEnabled());
    EXPECT_TRUE(in(Kind::layoutSegment, "Opacity")->isEnabled());

    auto* exitKind = in<KelvarPhysicalSegmentedPicker>(Kind::layoutSegment, "Transition Out Kind");
    auto* exitDirection =
        in<KelvarPhysicalSegmentedPicker>(Kind::layoutSegment, "Transition Out Direction");
    // A direction means something for a slide, so the picker is hidden for the fixture's
    // transition and appears once Slide is chosen.
    EXPECT_FALSE(shown(exitDirection));
    exitKind->segment(2)->click();  // Slide
    EXPECT_TRUE(shown(exitDirection));
    EXPECT_EQ(selectedWebcamLayoutSegment(t().store.project())->transitionOut,
              TimelineWebcamLayoutTransition::slide);

    in<QPushButton>(Kind::layoutSegment, "Delete")->click();
    // Deleting the segment also ends its selection, which is what hides the card.
    EXPECT_FALSE(shown(view().card(Kind::layoutSegment)));
}

// The inspector's scroller gives the page the height its lines need at its width; every position
// chip then gets its whole height and text, also where the wrapped lines need more height than
// the page's size hint has.
TEST_F(CameraInspectorViewTests, PositionChipsGetTheirWholeHeightAtTheInspectorsWidths) {
    fixtures::EditorFixture f = fixtures::makeEditorFixture();
    f.project.selectedWebcamLayoutSegmentID = f.webcamLayoutA;
    open(f.project);
    for (int width : {264, 324, 400}) {
        SCOPED_TRACE(width);
        // Does the scroller's part by hand: the page gets exactly the height it reports for this
        // width, so a wrong heightForWidth shows up as squeezed chips.
        view().resize(width, view().heightForWidth(width));
        QApplication::processEvents();
        for (const char* name :
             {"Top Left", "Top Right", "Center", "Bottom Left", "Bottom Right"}) {
            SCOPED_TRACE(name);
            auto* chip = in<QPushButton>(Kind::layoutSegment, name);
            ASSERT_NE(chip, nullptr);
            EXPECT_GE(chip->height(), chip->sizeHint().height());
            EXPECT_GE(chip->width(), chip->sizeHint().width());
            EXPECT_GE(chip->contentsRect().width(),
                      chip->fontMetrics().horizontalAdvance(chip->text()));
            // A chip can have its full size and still be cut off by its container, so its place
            // inside the parent is checked too.
            EXPECT_TRUE(chip->parentWidget()->rect().contains(chip->geometry()));
        }
    }
}

}  // namespace camera_inspector_view_tests
}  // namespace vexelo
