/*
 * Checks the rules by which recorded events become marks on the timeline's lanes: key presses
 * grouped into runs, editor and browser events given a kind, symbol and colour, and plain recorded
 * markers. Small tables pin the limits, while random data with a fixed seed compares the fast
 * range and nearest searches with full scans. The lane indexes answer from the project passed to
 * their last update, so a test updates them after changing the project and before asking. Most
 * positions use a scale of 10 points a second, so an expected x is ten times the event's time.
 */
#include <gtest/gtest.h>

#include <random>

#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Timeline/EventMarkerLaneLayout.h"
#include "Vexelo/Editor/Timeline/KeystrokeLaneLayout.h"
#include "Vexelo/Editor/Timeline/RecordedMarkerLaneLayout.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

// GoogleTest finds PrintTo through the argument's namespace, so both overloads stand in vexelo and
// outside the unnamed namespace below. They make failed comparisons readable.
void PrintTo(const KeystrokeRun& r, std::ostream* os) {
    *os << r.start << "…" << r.end << " ×" << r.count << (r.containsShortcut ? " shortcut" : "");
}
void PrintTo(const EventLaneRef& r, std::ostream* os) {
    // An editor event is identified by its signature and a browser event by its index in the
    // project's list, so the field printed depends on the source.
    if (r.source == EventLaneRef::Source::ide)
        *os << "ide " << r.signature;
    else
        *os << "browser " << r.index;
}

namespace {

// 100 s over 1,000 usable points (6 trailing): 10 points a second, x = 10 t.
constexpr TimelineLaneScale tenPerSecond{100, 1006, 0};

TimelineKeystrokeEvent key(double t, bool modifiers = false) {
    TimelineKeystrokeEvent e;
    e.t = t;
    e.hasModifiers = modifiers;
    return e;
}

// File and function stay unset unless given; the classification table needs events both with and
// without them.
IDERecordedEventPayload ideEvent(double t, std::string type,
                                 std::optional<std::string> file = std::nullopt,
                                 std::optional<std::string> function = std::nullopt) {
    IDERecordedEventPayload e;
    e.t = t;
    e.type = std::move(type);
    e.file = std::move(file);
    e.functionName = std::move(function);
    return e;
}

// The time is optional because a browser event may have none; the lane then treats it as being at
// 0.
BrowserRecordedEventPayload browserEvent(std::optional<double> t, std::string type) {
    BrowserRecordedEventPayload e;
    e.t = t;
    e.eventType = std::move(type);
    return e;
}

TEST(KeystrokeLane, PressesGroupIntoRunsSplitOnlyByPausesLongerThanTheGap) {
    struct Case {
        const char* name;
        std::vector<TimelineKeystrokeEvent> keys;
        std::vector<KeystrokeRun> runs;
    };
    // A run lists its first time, last time, number of presses and whether any press had a
    // modifier. Presses at 1.0, 1.5 and 2.0 are 0.5 s apart and stay together; 2.75 comes 0.75 s
    // later and starts a new run. A pause of exactly 0.7 s, from 0.5 to 1.2, still joins. In the
    // unsorted case the single modifier press at 0.5 marks the whole run of four.
    const std::vector<Case> cases = {
        {"no keys", {}, {}},
        {"0.75 s pause splits",
         {key(1.0), key(1.5), key(2.0), key(2.75)},
         {{1.0, 2.0, 3, false}, {2.75, 2.75, 1, false}}},
        {"exactly 0.7 s keeps one run", {key(0.5), key(1.2)}, {{0.5, 1.2, 2, false}}},
        {"just over 0.7 s splits",
         {key(0.5), key(1.2000001)},
         {{0.5, 0.5, 1, false}, {1.2000001, 1.2000001, 1, false}}},
        {"sorted before grouping",
         {key(2.0), key(0.5, true), key(1.5), key(1.0)},
         {{0.5, 2.0, 4, true}}},
        {"a later shortcut marks the run", {key(1), key(1.2, true)}, {{1, 1.2, 2, true}}},
        {"a lone shortcut", {key(4, true)}, {{4, 4, 1, true}}},
    };
    for (const Case& c : cases) EXPECT_EQ(keystrokeRuns(c.keys), c.runs) << c.name;
}

TEST(KeystrokeLane, RunsBecomeSymbolThenCapsuleThenCapsuleWithCountAsTheyWiden) {
    struct Case {
        const char* name;
        KeystrokeRun run;
        bool isCapsule;
        bool showsCount;
        const char* symbol;
        KeystrokeRunColor color;
        double left;
        double top;
    };
    using C = KeystrokeRunColor;
    // At 10 points a second, 10 to 11.39 s is 13.9 points wide and stays a symbol; 11.4 makes it
    // 14 and a capsule. A capsule starts at the run's own x of 100, while a symbol starts 8 points
    // earlier, at 92. The "command" symbol needs a run of one press with a modifier: with two
    // presses the run shows "keyboard" even if one was a shortcut.
    const std::vector<Case> cases = {
        {"13.9 pt: symbol", {10, 11.39, 3, false}, false, false, "keyboard", C::frozenWater, 92, 0},
        {"14 pt: capsule", {10, 11.4, 3, false}, true, false, "keyboard", C::frozenWater, 100, 4},
        {"42 pt: count", {10, 14.2, 3, true}, true, true, "keyboard", C::frozenWater, 100, 4},
        {"lone shortcut", {10, 10, 1, true}, false, false, "command", C::controlActive, 92, 0},
        {"lone plain key", {10, 10, 1, false}, false, false, "keyboard", C::frozenWater, 92, 0},
        {"two keys, one shortcut",
         {10, 10.5, 2, true},
         false,
         false,
         "keyboard",
         C::frozenWater,
         92,
         0},
    };
    for (const Case& c : cases) {
        const KeystrokeRunMark mark = keystrokeRunMark(c.run, tenPerSecond, 20);
        EXPECT_EQ(mark.isCapsule, c.isCapsule) << c.name;
        EXPECT_EQ(mark.showsCount, c.showsCount) << c.name;
        EXPECT_STREQ(mark.symbol, c.symbol) << c.name;
        EXPECT_EQ(mark.color, c.color) << c.name;
        EXPECT_DOUBLE_EQ(mark.left, c.left) << c.name;
        EXPECT_DOUBLE_EQ(mark.top, c.top) << c.name;
        // In a lane 20 points high, a 12-point capsule is centred with 4 above it, while a symbol
        // takes the full height from 0.
        EXPECT_DOUBLE_EQ(mark.height, c.isCapsule ? 12 : 20) << c.name;
    }
    // The same run at a deeper zoom grows from symbol to capsule to capsule with count.
    const KeystrokeRun run{10, 11, 5, false};
    // The run lasts 1 s, so its width equals the points per second: 1,000 / 100 = 10 gives a
    // symbol, 1,500 / 100 = 15 a capsule without a count, and 4,200 / 100 = 42 just reaches the
    // count.
    EXPECT_FALSE(keystrokeRunMark(run, {100, 1006, 0}, 20).isCapsule);
    EXPECT_TRUE(keystrokeRunMark(run, {100, 1506, 0}, 20).isCapsule);
    EXPECT_FALSE(keystrokeRunMark(run, {100, 1506, 0}, 20).showsCount);
    EXPECT_TRUE(keystrokeRunMark(run, {100, 4206, 0}, 20).showsCount);
}

TEST(KeystrokeLane, TheVisibleRunsAreExactlyThoseWhoseMarksMeetTheWindow) {
    // A fixed seed makes the keys the same on each run with a given standard library, so a failure
    // can be repeated.
    std::mt19937 rng(3);
    std::vector<TimelineKeystrokeEvent> keys;
    double t = 0;
    for (int i = 0; i < 20000; ++i) {
        // Pauses from 0.05 to 2.5 s fall on both sides of the 0.7 s limit, giving single presses
        // as well as longer runs.
        t += std::uniform_real_distribution<>(0.05, 2.5)(rng);
        keys.push_back(key(t, i % 17 == 0));
    }
    const std::vector<KeystrokeRun> runs = keystrokeRuns(keys);
    for (const double width : {2000.0, 40000.0, 400000.0}) {
        // The duration is the time of the last key, so the runs fill the lane to its end. The
        // three widths change how many marks are symbols and how many are capsules.
        const TimelineLaneScale scale{t, width, 56};
        for (const double left : {0.0, width * 0.3, width - 500}) {
            // The last window starts 500 points before the lane's end and so reaches 700 points
            // past it, which tests a range cut off by the end of the list.
            const double right = left + 1200;
            const KeystrokeRunRange range = visibleKeystrokeRuns(runs, scale, left, right);
            for (std::size_t i = 0; i < runs.size(); ++i) {
                const KeystrokeRunMark m = keystrokeRunMark(runs[i], scale, 20);
                // Edges that only touch count as meeting, so a mark ending exactly at the window's
                // left edge must be in the range.
                const bool meets = m.left <= right && m.left + m.width >= left;
                if (meets) {
                    EXPECT_TRUE(i >= range.begin && i < range.end) << width << " " << i;
                }
            }
            // And holds nothing far from it.
            for (std::size_t i = range.begin; i < range.end; ++i) {
                // The range may hold a few runs whose marks just miss the window, but none more
                // than 16 points away. Without this half, a range that returned every run would
                // pass.
                const KeystrokeRunMark m = keystrokeRunMark(runs[i], scale, 20);
                EXPECT_TRUE(m.left <= right + 16 && m.left + m.width >= left - 16) << i;
            }
        }
    }
}

TEST(EventMarkerLane, EditorEventsAreClassifiedByTheFirstRuleThatHolds) {
    using K = EditorEventMarkerKind;
    IDERecordedEventPayload focusWithSelection = ideEvent(1, "editorFocus", "/a.cpp");
    focusWithSelection.selectedStartLine = 3;
    focusWithSelection.selectedEndLine = 5;
    // The end line is before the start line, so this doesn't count as a selection and the event
    // falls through to the cursor kind.
    IDERecordedEventPayload backwardsSelection = ideEvent(1, "cursorMove", "/a.cpp");
    backwardsSelection.selectedStartLine = 5;
    backwardsSelection.selectedEndLine = 3;
    // These serve as the previous event. They differ in the function alone, which separates
    // entering a function from staying in it.
    const IDERecordedEventPayload inA = ideEvent(0, "cursorMove", "/a.cpp");
    const IDERecordedEventPayload inAWithF = ideEvent(0, "cursorMove", "/a.cpp", "f");
    struct Case {
        const char* name;
        IDERecordedEventPayload event;
        std::optional<IDERecordedEventPayload> previous;
        K kind;
    };
    // Several rows would fit more than one rule and so fix the order. The blur event is in another
    // file than the one before it, yet stays an editor event, so blur is tested before the change
    // of file. An activeEditorChanged event counts as a file event even when the file is the same.
    const std::vector<Case> cases = {
        {"focus with a valid selection", focusWithSelection, inA, K::selection},
        {"selection type", ideEvent(1, "selection", "/a.cpp"), inA, K::selection},
        {"blur", ideEvent(1, "editorBlur", "/b.cpp"), inA, K::editor},
        {"first event with a file", ideEvent(1, "cursorMove", "/a.cpp"), std::nullopt, K::file},
        {"first event without a file", ideEvent(1, "cursorMove"), std::nullopt, K::cursor},
        {"active editor changed, same file", ideEvent(1, "activeEditorChanged", "/a.cpp"), inA,
         K::file},
        {"file differs", ideEvent(1, "cursorMove", "/b.cpp"), inA, K::file},
        {"same file, no function", ideEvent(1, "cursorMove", "/a.cpp"), inA, K::cursor},
        {"same file, new function", ideEvent(1, "cursorMove", "/a.cpp", "f"), inA, K::function},
        {"same function again", ideEvent(1, "cursorMove", "/a.cpp", "f"), inAWithF, K::cursor},
        {"visible range", ideEvent(1, "visibleRange", "/a.cpp"), inA, K::scroll},
        {"backwards selection is a cursor move", backwardsSelection, inA, K::cursor},
        {"unknown type counts as a cursor move", ideEvent(1, "teleport", "/a.cpp"), inA, K::cursor},
    };
    // A null pointer means there is no earlier event; otherwise the pointer refers to the table's
    // own entry, which lives through the call.
    for (const Case& c : cases)
        EXPECT_EQ(editorEventMarkerKind(c.event, c.previous ? &*c.previous : nullptr), c.kind)
            << c.name;
    EXPECT_STREQ(editorEventMarkerLook(K::function).symbol, "function");
    EXPECT_EQ(editorEventMarkerLook(K::editor).color, EventMarkerColor::metadataMarker);
}

TEST(EventMarkerLane, BrowserMarkersTakeTheirTypesSymbolAndWarningWhenSensitive) {
    using C = EventMarkerColor;
    struct Case {
        const char* type;
        const char* symbol;
        C color;
    };
    // Type names are matched with their case: "click" has its own symbol, while "Click" falls back
    // to circle.fill.
    const std::vector<Case> cases = {
        {"pageReady", "globe", C::metadataMarker},
        {"click", "cursorarrow.click", C::metadataMarker},
        {"focus", "character.cursor.ibeam", C::lightBlue},
        {"input", "character.cursor.ibeam", C::lightBlue},
        {"selection", "selection.pin.in.out", C::controlActive},
        {"routeChange", "arrow.triangle.turn.up.right.diamond.fill", C::textSecondary},
        {"scrollStop", "arrow.up.and.down", C::metadataMarker},
        {"modalOpen", "macwindow", C::frozenWater},
        {"Click", "circle.fill", C::metadataMarker},
    };
    for (const Case& c : cases) {
        const EventMarkerLook look = browserEventMarkerLook(browserEvent(1, c.type));
        EXPECT_STREQ(look.symbol, c.symbol) << c.type;
        EXPECT_EQ(look.color, c.color) << c.type;
    }
    BrowserRecordedEventPayload sensitive = browserEvent(1, "drag");
    sensitive.privacyFlags = std::vector<std::string>{"password"};
    EXPECT_STREQ(browserEventMarkerLook(sensitive).symbol, "circle.fill");
    // The password flag changes the colour but not the symbol. The formField flag below leaves the
    // normal colour, so having a flag is not enough to make an event sensitive.
    EXPECT_EQ(browserEventMarkerLook(sensitive).color, C::warning);
    sensitive.privacyFlags = std::vector<std::string>{"formField"};
    EXPECT_EQ(browserEventMarkerLook(sensitive).color, C::metadataMarker);
}

class EventMarkerLaneHits : public testing::Test {
protected:
    TimelineProject project;
    // nearest() takes no project, so it can only know the events from the last update; call update
    // again after each change to the project.
    EventMarkerLaneIndex index;
};

TEST_F(EventMarkerLaneHits, TapsReach22PointsAndHoversReach24) {
    project.ideEvents = {ideEvent(10, "cursorMove", "/a.cpp")};
    index.update(project);
    struct Case {
        double x;
        double distance;
        bool hits;
    };
    // The event at 10 s is at x = 100. The distance limit is inclusive on both sides: 122 and 78
    // are exactly 22 away and hit, 122.5 and 77.5 miss.
    const std::vector<Case> cases = {
        {100, 22, true},   {122, 22, true}, {78, 22, true},     {122.5, 22, false},
        {77.5, 22, false}, {124, 24, true}, {124.5, 24, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(index.nearest(c.x, tenPerSecond, c.distance).has_value(), c.hits)
            << c.x << " within " << c.distance;
}

TEST_F(EventMarkerLaneHits, TiesGoToEditorEventsThenToTheEarlierInTheList) {
    const IDERecordedEventPayload first = ideEvent(10, "cursorMove", "/a.cpp");
    const IDERecordedEventPayload second = ideEvent(10, "cursorMove", "/b.cpp");
    project.browserEvents = {browserEvent(10, "click"), browserEvent(9, "click")};
    // The variable named second is listed first, so the winner shows list order at work. Both
    // editor events and one browser event are at distance 0 from x = 100.
    project.ideEvents = {second, first};
    index.update(project);
    EXPECT_EQ(index.nearest(100, tenPerSecond, 22), EventLaneRef::ide(second.signature()));
    // Equally far on either side: still the editor event; nearer wins over that rule.
    project.ideEvents = {ideEvent(11, "cursorMove", "/a.cpp")};
    project.browserEvents = {browserEvent(9, "click")};
    index.update(project);
    // The editor event is at x = 110 and the browser event at 90, both 10 away, so the editor
    // event wins.
    EXPECT_EQ(index.nearest(100, tenPerSecond, 22),
              EventLaneRef::ide(project.ideEvents[0].signature()));
    // From x = 99 the browser event is 9 away and the editor event 11, and distance is compared
    // before the kind of event.
    EXPECT_EQ(index.nearest(99, tenPerSecond, 22), EventLaneRef::browser(0));
}

TEST_F(EventMarkerLaneHits, NearestByBinarySearchMatchesAScanOfBothLists) {
    std::mt19937 rng(9);
    std::vector<IDERecordedEventPayload> ide;
    std::vector<BrowserRecordedEventPayload> browser;
    // The times are drawn at random and left unsorted, so the index has to put them in order
    // itself while its browser references still give positions in the original list.
    for (int i = 0; i < 3000; ++i) {
        ide.push_back(ideEvent(std::uniform_real_distribution<>(0, 3600)(rng), "cursorMove",
                               "/f" + std::to_string(i % 7)));
        browser.push_back(browserEvent(std::uniform_real_distribution<>(0, 3600)(rng), "click"));
    }
    // Recording order is not time order everywhere; one browser event has no time.
    browser[5].t.reset();
    project.ideEvents = ide;
    project.browserEvents = browser;
    index.update(project);
    const TimelineLaneScale scale{3600, 50000, 56};
    std::uniform_real_distribution<> xs(0, 50000);
    for (int probe = 0; probe < 400; ++probe) {
        // The first probe is at x = 56, which is time 0 on this scale, so the browser event
        // without a time is a candidate at least once.
        const double x = probe == 0 ? 56 : xs(rng);
        std::optional<EventLaneRef> expected;
        double best = 0;
        // The plain scan that nearest() must agree with. The strict comparison keeps the first
        // candidate at equal distance, and editor events are offered before browser events, so
        // ties fall as the test above demands.
        const auto consider = [&](double t, EventLaneRef ref) {
            const double d = std::abs(scale.timelineX(t) - x);
            if (d <= 22 && (!expected || d < best)) {
                expected = std::move(ref);
                best = d;
            }
        };
        for (const IDERecordedEventPayload& e : ide)
            consider(e.t, EventLaneRef::ide(e.signature()));
        for (std::size_t i = 0; i < browser.size(); ++i)
            consider(browser[i].t.value_or(0), EventLaneRef::browser(i));
        EXPECT_EQ(index.nearest(x, scale, 22), expected) << x;
    }
}

TEST_F(EventMarkerLaneHits, ATapSelectsOneKindOfEventAndMovesThePlayhead) {
    // Both editor events share a signature though their times differ by 0.0003 s, so the signature
    // alone can't tell them apart.
    IDERecordedEventPayload a = ideEvent(2.0001, "cursorMove", "/a.cpp");
    IDERecordedEventPayload twin = a;
    twin.t = 2.0004;  // the same signature
    project.duration = 100;
    project.ideEvents = {a, twin};
    project.browserEvents = {browserEvent(std::nullopt, "click"), browserEvent(50, "click")};
    TimelineEditorStore store(project);
    TimelineEditorState state;
    index.update(store.project());

    EXPECT_TRUE(tapEventLane(store, state, index, tenPerSecond, 21));
    EXPECT_EQ(store.project().selectedIDEEventSignature, a.signature());
    // The twin is slightly nearer to x = 21, at 20.004 against 20.001, but the playhead is
    // expected at 2.0001, the time of the first listed event with that signature.
    EXPECT_DOUBLE_EQ(store.project().playhead, 2.0001);
    EXPECT_FALSE(state.selectedBrowserEventIndex);

    // A browser event without a time sits at 0.
    EXPECT_TRUE(tapEventLane(store, state, index, tenPerSecond, 0));
    // The browser selection is kept in the editor state and the editor event's in the project, so
    // choosing one kind has to clear the other in a different object.
    EXPECT_EQ(state.selectedBrowserEventIndex, 0u);
    EXPECT_FALSE(store.project().selectedIDEEventSignature);
    EXPECT_DOUBLE_EQ(store.project().playhead, 0);

    // x = 300 is 30 s, far from the events at 0, 2 and 50 s. A miss returns false and leaves the
    // earlier selection alone.
    EXPECT_FALSE(tapEventLane(store, state, index, tenPerSecond, 300));
    EXPECT_EQ(state.selectedBrowserEventIndex, 0u);
    state.interactionMode = TimelineInteractionMode::blade;
    // x = 500 is exactly on the browser event at 50 s, so only the blade mode can be what stops
    // this tap.
    EXPECT_FALSE(tapEventLane(store, state, index, tenPerSecond, 500));
    EXPECT_EQ(state.selectedBrowserEventIndex, 0u);
}

TEST(EventMarkerLane, HoverCardsNameTheEventAndHideASensitiveEventsDetails) {
    IDERecordedEventPayload cursor = ideEvent(3, "cursorMove", "/src/main.cpp", "run");
    cursor.cursorLine = 12;
    const EventCardText ide = ideEventCardText(cursor);
    // The card is built from this one event, with no previous event to compare. It reads as a file
    // event, like the table row for a first event with a file.
    EXPECT_EQ(ide.label, "File");
    EXPECT_STREQ(ide.symbol, "doc.text");
    EXPECT_EQ(ide.title, cursor.title());
    EXPECT_EQ(ide.detail, cursor.detailSummary());
    EXPECT_FALSE(ide.isSensitive);

    BrowserRecordedEventPayload login = browserEvent(4, "input");
    login.page = BrowserPagePayload{"https://bank.example", "/account/login", std::nullopt};
    login.element = BrowserElementSnapshotPayload{};
    login.element->labelHint = "Password";
    login.element->semanticRole = "textbox";
    const EventCardText plain = browserEventCardText(login);
    // The label hint "Password" does not make the event sensitive; the privacy flag set on the
    // element further down does.
    EXPECT_FALSE(plain.isSensitive);
    ASSERT_TRUE(plain.detail);
    EXPECT_NE(plain.detail->find("/account/login"), std::string::npos);

    login.element->privacyFlags = std::vector<std::string>{"password"};
    const EventCardText sensitive = browserEventCardText(login);
    EXPECT_TRUE(sensitive.isSensitive);
    // The detail is left out altogether, so the page path found in the plain card can't appear
    // here. The label stays the same, which still tells the user what kind of event it was.
    EXPECT_FALSE(sensitive.detail);
    EXPECT_EQ(sensitive.label, plain.label);
    EXPECT_EQ(sensitive.color, EventMarkerColor::warning);
}

TEST(EventMarkerLane, TheCardStaysOnTheLaneAndTakesItsWidthFromIt) {
    struct Case {
        double x, laneWidth, left;
    };
    // The card's left edge is x - 100, kept between 0 and the lane's width less 200: 500 gives
    // 400, 30 would give -70 and becomes 0, and 980 would give 880 and becomes 800. In a lane of
    // 150 the upper limit would be negative, and 0 wins.
    for (const Case& c :
         std::vector<Case>{{30, 1000, 0}, {500, 1000, 400}, {980, 1000, 800}, {60, 150, 0}})
        EXPECT_DOUBLE_EQ(eventHoverCardLeft(c.x, c.laneWidth), c.left) << c.x;
    // The width is 28% of the lane's, held between 150 and 220: 400 would give 112, 600 gives 168,
    // and 1,000 would give 280.
    EXPECT_DOUBLE_EQ(eventHoverCardWidth(400), 150);
    EXPECT_DOUBLE_EQ(eventHoverCardWidth(600), 168);
    EXPECT_DOUBLE_EQ(eventHoverCardWidth(1000), 220);
}

TEST(RecordedMarkerLanes, EachLaneDrawsItsMarkerShapeSizeAndOpacity) {
    using K = RecordedMarkerLaneKind;
    struct Case {
        K kind;
        RecordedMarkerShape shape;
        double width, height, top;
    };
    for (const Case& c :
         std::vector<Case>{{K::context, RecordedMarkerShape::rectangle, 2, 10, 5},
                           {K::webcamPresentation, RecordedMarkerShape::roundedRectangle, 4, 10, 5},
                           {K::webcamStyle, RecordedMarkerShape::circle, 6, 6, 7}}) {
        // The tops centre each marker in a 20-point lane: (20 - 10) / 2 = 5 and (20 - 6) / 2 = 7.
        const RecordedMarkerStyle style = recordedMarkerStyle(c.kind);
        EXPECT_EQ(style.shape, c.shape);
        EXPECT_DOUBLE_EQ(style.width, c.width);
        EXPECT_DOUBLE_EQ(style.height, c.height);
        EXPECT_DOUBLE_EQ(style.top, c.top);
    }

    TimelineProject project;
    TimelineWebcamPresentationSegment shown, hidden;
    shown.t = 4;
    hidden.t = 2;
    hidden.isVisible = false;
    hidden.isFullFrame = true;
    // The later segment is listed first, so the opacities checked below also show that markers are
    // sorted by time. The hidden one, at 2 s, comes first with 0.35 even though isFullFrame is
    // set.
    project.webcamPresentationSegments = {shown, hidden};
    RecordedMarkerLaneIndex presentation(K::webcamPresentation);
    EXPECT_TRUE(presentation.update(project));
    ASSERT_EQ(presentation.markers().size(), 2u);
    EXPECT_DOUBLE_EQ(presentation.markers()[0].opacity, 0.35);
    EXPECT_DOUBLE_EQ(presentation.markers()[1].opacity, 0.92);
    // update() reports whether the markers changed, so a second call with the same project returns
    // false.
    EXPECT_FALSE(presentation.update(project));

    RecordedMarkerLaneIndex context(K::context);
    context.update(project);
    EXPECT_TRUE(context.markers().empty());
    TimelineContextEvent a, b;
    a.t = 5;
    b.t = 5;
    project.contextEvents = {a, b};
    EXPECT_TRUE(context.update(project));
    // Two events at the same time keep a marker each; they are not merged.
    EXPECT_EQ(context.markers().size(), 2u);
    EXPECT_DOUBLE_EQ(context.markers()[0].opacity, 0.84);
}

TEST(RecordedMarkerLanes, VisibleMarkersIncludeTheOneAtTheProjectEnd) {
    TimelineProject project;
    project.duration = 100;
    std::vector<TimelineWebcamStyleKeyframe> keys;
    // 1,001 keyframes 0.1 s apart put the marker with index i at x = i on the ten-per-second
    // scale.
    for (int i = 0; i <= 1000; ++i) {
        TimelineWebcamStyleKeyframe k;
        k.t = i / 10.0;
        keys.push_back(k);
    }
    project.webcamStyleKeyframes = keys;
    RecordedMarkerLaneIndex style(RecordedMarkerLaneKind::webcamStyle);
    style.update(project);
    // x = 10 t: a marker meets [250.5, 259.5] when it starts up to 6 points before, or inside.
    const auto [first, last] = style.visible(tenPerSecond, 250.5, 259.5);
    // Markers are 6 points wide, so the first that reaches 250.5 starts at 245, as 244 ends at
    // 250. The last starts at 259, which makes 25.9 s the final time in the range.
    EXPECT_DOUBLE_EQ(style.markers()[first].time, 24.5);
    EXPECT_DOUBLE_EQ(style.markers()[last - 1].time, 25.9);
    // The last keyframe is at the project's end: its leading edge at the usable width's end.
    const auto [endFirst, endLast] = style.visible(tenPerSecond, 1000, 1006);
    // The second value is one past the last visible marker, so reaching the list's size means that
    // the keyframe at 100 s is included.
    ASSERT_EQ(endLast, keys.size());
    EXPECT_DOUBLE_EQ(tenPerSecond.timelineX(style.markers()[endLast - 1].time), 1000);
    EXPECT_LT(endFirst, endLast);
}

}  // namespace
}  // namespace vexelo
