/*
 * Drives the timeline's marker lanes as real widgets in a shown canvas and checks where they sit,
 * how much they paint, what hovering reveals and who takes a click. The fixture builds store,
 * observers, context and canvas, then has the features place the lanes on the canvas's viewport.
 * Tests find lanes by C++ type, turn times into pointer positions through the lane's own scale,
 * and read results back from the store, the editor state and the list of focused inspector tabs.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTest>

#include "EditorFixtures.h"
#include "TimelineViewsTestApplication.h"
#include "Vexelo/Editor/Session/EditorContext.h"
#include "Vexelo/Editor/Session/TimelineEditorObservers.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Shell/Views/EditorFeatures.h"
#include "Vexelo/Editor/Timeline/Views/EventMarkerLaneView.h"
#include "Vexelo/Editor/Timeline/Views/KeystrokeLaneView.h"
#include "Vexelo/Editor/Timeline/Views/RecordedMarkerLaneView.h"
#include "Vexelo/Editor/Timeline/Views/TimelineCanvasView.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace {

TimelineTrack markerTrack(std::string id, TimelineTrackKind kind) {
    TimelineTrack t;
    t.id = std::move(id);
    t.kind = kind;
    t.isVisible = true;
    return t;
}

// The fixture (keys 3 and 13, contexts 0 and 10, editor events 2 and 12, browser events 4 and
// 14) with a row for every marker lane; the browser event at 14 is a sensitive login field.
TimelineProject markerProject() {
    TimelineProject p = fixtures::makeEditorFixture().project;
    for (auto [id, kind] : std::vector<std::pair<const char*, TimelineTrackKind>>{
             {"keys", TimelineTrackKind::keystrokes},
             {"ide", TimelineTrackKind::ide},
             {"context", TimelineTrackKind::context},
             {"presentation", TimelineTrackKind::webcamPresentation},
             {"style", TimelineTrackKind::webcamStyle}})
        p.tracks.push_back(markerTrack(id, kind));
    // The events are edited in a vector copy and assigned back as a whole. Index 1 is the event at
    // 14, so the fixture must supply at least two browser events.
    std::vector<BrowserRecordedEventPayload> browser(p.browserEvents.begin(),
                                                     p.browserEvents.end());
    browser[1].eventType = "input";
    browser[1].page = BrowserPagePayload{"https://bank.example", "/login", std::nullopt};
    browser[1].element = BrowserElementSnapshotPayload{};
    browser[1].element->labelHint = "Password";
    browser[1].element->privacyFlags = std::vector<std::string>{"password"};
    p.browserEvents = browser;
    return p;
}

class MarkerLaneViewTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ensureTimelineViewsTestApplication(); }

    void SetUp() override {
        store = std::make_unique<TimelineEditorStore>(markerProject());
        observers = std::make_unique<TimelineEditorObservers>(state, store->project(),
                                                              TimelineEditorObserverHooks{});
        context = std::make_unique<EditorContext>(EditorContext{
            *store, state, *observers, {}, [this](InspectorTab tab) { focused.push_back(tab); }});
        canvas = std::make_unique<TimelineCanvasView>(*store, state, [] {});
        features = std::make_unique<EditorFeatures>(*context);
        features->placeLaneViews(*canvas);
        canvas->resize(1012, 900);
        canvas->show();
        QApplication::processEvents();
    }

    // The lanes are plain widgets without meta-objects of their own.
    template <class Lane>
    std::vector<Lane*> lanes() const {
        std::vector<Lane*> found;
        for (QWidget* child : canvas->viewport()->findChildren<QWidget*>())
            if (auto* lane = dynamic_cast<Lane*>(child)) found.push_back(lane);
        return found;
    }
    // Null stands for both no lane and more than one, so a test's null check also catches a lane
    // placed twice.
    template <class Lane>
    Lane* lane() const {
        const std::vector<Lane*> found = lanes<Lane>();
        return found.size() == 1 ? found.front() : nullptr;
    }
    const TimelinePaneRow* row(const std::string& id) const {
        for (const TimelinePaneRow& r : canvas->pane().rows)
            if (r.track.id == id) return &r;
        return nullptr;
    }
    // The point of `time` on a lane, `dx` points to its right.
    static QPoint on(const TimelineMarkerLaneWidget& lane, double time, double dx = 0, int y = 10) {
        // Mouse positions are whole points, so a time read back from a click can be slightly off;
        // the seek checks allow 0.05 s for that.
        return QPoint(int(std::round(lane.laneScale().timelineX(time) + dx)), y);
    }

    // Members are destroyed in reverse order, so the canvas and the lane widgets under its
    // viewport go before the features, context, observers, store and state. Keep the canvas
    // declared after them.
    TimelineEditorState state;
    std::unique_ptr<TimelineEditorStore> store;
    std::unique_ptr<TimelineEditorObservers> observers;
    std::unique_ptr<EditorContext> context;
    std::unique_ptr<EditorFeatures> features;
    std::unique_ptr<TimelineCanvasView> canvas;
    std::vector<InspectorTab> focused;
};

TEST_F(MarkerLaneViewTest, EachMarkerLaneIsOnePaintedWidgetOnItsRow) {
    struct Case {
        const char* track;
        QWidget* view;
    };
    const auto recorded = lanes<RecordedMarkerLaneView>();
    ASSERT_EQ(recorded.size(), 3u);
    std::map<RecordedMarkerLaneKind, QWidget*> byKind;
    // A kind that came twice would leave another one missing. Looking up a missing kind below
    // yields a null pointer, which the check on c.view reports.
    for (RecordedMarkerLaneView* v : recorded) byKind[v->index().kind()] = v;
    for (const Case& c :
         std::vector<Case>{{"keys", lane<KeystrokeLaneView>()},
                           {"ide", lane<EventMarkerLaneView>()},
                           {"context", byKind[RecordedMarkerLaneKind::context]},
                           {"presentation", byKind[RecordedMarkerLaneKind::webcamPresentation]},
                           {"style", byKind[RecordedMarkerLaneKind::webcamStyle]}}) {
        ASSERT_TRUE(c.view) << c.track;
        ASSERT_TRUE(row(c.track)) << c.track;
        // The top is cut to a whole point and the height rounded up: 30.5 and 27.2 would give 30
        // and 28. No scroll offset is applied, so the canvas must be scrolled to the top.
        EXPECT_EQ(c.view->y(), int(row(c.track)->top)) << c.track;
        EXPECT_EQ(c.view->height(), int(std::ceil(row(c.track)->height))) << c.track;
        EXPECT_TRUE(c.view->findChildren<QWidget*>().isEmpty()) << c.track;
        EXPECT_FALSE(c.view->accessibleName().isEmpty()) << c.track;
    }
    EXPECT_EQ(lane<EventMarkerLaneView>()->height(), 28);
    // Keys at 3 and 13 are too far apart to share a run, hence two runs. Two editor and two
    // browser events share one lane, hence four markers.
    EXPECT_EQ(lane<KeystrokeLaneView>()->runs().size(), 2u);
    EXPECT_EQ(lane<EventMarkerLaneView>()->index().markers().size(), 4u);
}

TEST_F(MarkerLaneViewTest, ALaneOfAnHourPaintsOnlyTheRunsInTheExposedPart) {
    TimelineProject hour = store->project();
    hour.duration = hour.sourceDuration = hour.outPoint = 3600;
    std::vector<TimelineKeystrokeEvent> keys;
    for (int i = 0; i < 16200; ++i) {
        TimelineKeystrokeEvent k;
        // Integer division picks the run and the remainder the key inside it: i = 10 gives 1 * 2.0
        // + 1 * 0.1 = 2.1. Keys in a run are 0.1 s apart, with 1.2 s between the last key of one
        // run and the first of the next, so 16200 keys make 1800 runs.
        k.t = (i / 9) * 2.0 + (i % 9) * 0.1;  // runs of nine, one every 2 s
        keys.push_back(k);
    }
    hour.keystrokeEvents = keys;
    store->setProject(hour);
    store->setTimelineScale(12);
    QApplication::processEvents();
    KeystrokeLaneView* keysLane = lane<KeystrokeLaneView>();
    ASSERT_TRUE(keysLane);
    ASSERT_EQ(keysLane->runs().size(), 1800u);
    QImage image(keysLane->size().boundedTo({20000, 20}), QImage::Format_ARGB32_Premultiplied);
    const QRect exposed(int(keysLane->laneScale().timelineX(1800)), 0, 400, 20);
    keysLane->render(&image, QPoint(), QRegion(exposed));
    const KeystrokeRunRange painted = keysLane->paintedRuns();
    // The range is half open and must not be empty, because painted.end - 1 is used as an index
    // below.
    ASSERT_LT(painted.begin, painted.end);
    // A run every 2 s: the exposed 400 points and half a symbol either side hold this many, and a
    // paint touches no more.
    const double runSpacing =
        keysLane->laneScale().timelineX(2) - keysLane->laneScale().timelineX(0);
    // The extra 2 leaves room for a run cut off at each end. At a spacing of 24 points, for
    // example, 416 / 24 + 2 is about 19.3, so at most 19 runs may be painted.
    EXPECT_LE(double(painted.end - painted.begin), (400 + 16) / runSpacing + 2);
    // Run 900 has its keys from 1800 to 1800.8. Run 901 begins at 1802, so the first painted run
    // is 900 or earlier; run 899 has its last key at 1798.8, so the last painted run is 900 or
    // later.
    EXPECT_LE(keysLane->runs()[painted.begin].start, 1800 + 1);
    EXPECT_GE(keysLane->runs()[painted.end - 1].end, 1800);
}

TEST_F(MarkerLaneViewTest, HoveringNearAMarkerShowsItsCardAboveTheLaneAndHidesSensitiveDetails) {
    EventMarkerLaneView* events = lane<EventMarkerLaneView>();
    ASSERT_TRUE(events);
    QTest::mouseMove(events, on(*events, 2, 20));
    ASSERT_TRUE(events->hoveredEvent());
    EXPECT_EQ(*events->hoveredEvent(),
              EventLaneRef::ide(store->project().ideEvents[0].signature()));
    EventHoverCardView* card = events->hoverCard();
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(card->parentWidget(), canvas->viewport());
    const double x = events->laneScale().timelineX(2);
    // The card is the viewport's child, so the lane's position is added. Its left edge follows the
    // marker, not the pointer: 100 points to the marker's left but not below zero, so a marker at
    // x = 60 would give 0.
    EXPECT_EQ(card->pos(), events->pos() + QPoint(int(std::round(std::max(0.0, x - 100))), -82));
    EXPECT_EQ(card->card().label, "File");
    EXPECT_TRUE(card->card().detail);

    QTest::mouseMove(events, on(*events, 14, -3));
    ASSERT_EQ(events->hoveredEvent(), EventLaneRef::browser(1));
    EXPECT_TRUE(card->card().isSensitive);
    EXPECT_FALSE(card->card().detail);
    // Measuring hovers the event at 4 and leaves the pointer there, so the next check reads the
    // same card showing a plain event. Going back to 14 must shrink it, as the detail is gone.
    const int plainHeight = [&] {
        QTest::mouseMove(events, on(*events, 4));
        return card->height();
    }();
    EXPECT_FALSE(card->card().isSensitive);
    QTest::mouseMove(events, on(*events, 14));
    EXPECT_LT(card->height(), plainHeight);

    // 24.5 points off reaches nothing; leaving the lane hides the card.
    QTest::mouseMove(events, on(*events, 14, 24.5));
    EXPECT_FALSE(events->hoveredEvent());
    EXPECT_FALSE(card->isVisible());
}

TEST_F(MarkerLaneViewTest, AClickNearAnEventSelectsItAndTheRowDoesNotAlsoTakeIt) {
    EventMarkerLaneView* events = lane<EventMarkerLaneView>();
    ASSERT_TRUE(events);
    // Ten points right of the editor event at 12: the row's own click would seek to the
    // pointer's time instead.
    QTest::mouseClick(events, Qt::LeftButton, {}, on(*events, 12, 10));
    EXPECT_EQ(store->project().selectedIDEEventSignature,
              store->project().ideEvents[1].signature());
    // The playhead takes the event's own time, not the time under the pointer ten points away, so
    // no tolerance is needed.
    EXPECT_DOUBLE_EQ(store->project().playhead, 12);
    EXPECT_EQ(focused, std::vector<InspectorTab>{InspectorTab::ide});

    QTest::mouseClick(events, Qt::LeftButton, {}, on(*events, 4, -15));
    EXPECT_EQ(state.selectedBrowserEventIndex, 0u);
    EXPECT_FALSE(store->project().selectedIDEEventSignature);
    EXPECT_DOUBLE_EQ(store->project().playhead, 4);

    // Away from every marker the click is the row's: it seeks and the selection stays.
    QTest::mouseClick(events, Qt::LeftButton, {}, on(*events, 8));
    EXPECT_NEAR(store->project().playhead, 8, 0.05);
    EXPECT_EQ(state.selectedBrowserEventIndex, 0u);
    // Each of the two marker clicks added one tab; the seek through the row added none.
    EXPECT_EQ(focused.size(), 2u);

    // The display-only lanes leave every click to their rows.
    KeystrokeLaneView* keys = lane<KeystrokeLaneView>();
    ASSERT_TRUE(keys);
    QTest::mouseClick(keys, Qt::LeftButton, {}, on(*keys, 13));
    EXPECT_NEAR(store->project().playhead, 13, 0.05);
}

}  // namespace
}  // namespace vexelo
