/*
 * Checks the rules behind the activity inspector without any widget: how recorded editor events
 * are categorised, listed, grouped and turned into zoom cues, notes and splits, and which browser
 * events and cards appear. Small builders add optional facts to an event payload, and
 * ActivityHarness puts the finished events into a real store next to an inspector. A test then
 * calls the inspector or one of the free functions and reads the result back from the store's
 * project, the tab state and the list of requested tabs. The numbers in the expectations are
 * positions in the project's event lane, not positions among the displayed rows.
 */
#include <gtest/gtest.h>

#include "EditorFixtures.h"
#include "Vexelo/Editor/Features/IDE/ActivityInspector.h"
#include "Vexelo/Editor/Inspector/InspectorListOrderings.h"
#include "Vexelo/Editor/Playback/PlaybackClipRules.h"
#include "Vexelo/Model/TimelineAnnotationStyle.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace activity_inspector_tests {

using fixtures::makeEditorFixture;

// Sets only the time and the type. The other facts stay at the payload's defaults, and the cases
// for bare events rely on that.
IDERecordedEventPayload event(double t, std::string type) {
    IDERecordedEventPayload e;
    e.t = t;
    e.type = std::move(type);
    return e;
}

// Takes the payload by value and returns the changed copy, so the builders can be nested and an
// event used as a base stays as it was.
IDERecordedEventPayload withFile(IDERecordedEventPayload e, std::string file) {
    e.file = std::move(file);
    return e;
}

// Stores the two lines as given, without ordering them: several tests pass 12 and 10 to get a
// selection that ends above its start.
IDERecordedEventPayload withLines(IDERecordedEventPayload e, std::int64_t start, std::int64_t end) {
    e.selectedStartLine = start;
    e.selectedEndLine = end;
    return e;
}

// An empty name is assigned like any other, which lets the tests tell an empty function name from
// one that was never set.
IDERecordedEventPayload withFunction(IDERecordedEventPayload e, std::string name) {
    e.functionName = std::move(name);
    return e;
}

IDERecordedEventPayload withCursor(IDERecordedEventPayload e, std::int64_t line) {
    e.cursorLine = line;
    return e;
}

// Reduces rows to their lane indexes in the given order, so one comparison checks both which
// events were kept and how they are sorted.
std::vector<std::size_t> indexes(const std::vector<IndexedIDEEvent>& rows) {
    std::vector<std::size_t> out;
    for (const auto& row : rows) out.push_back(row.first);
    return out;
}

// A real store over the fixture project (screen clips 0…8 and 10…20, zoom segments 2…6 and
// 12…16, length 20) with the tab's inspector, recording the tabs it asks to show.
struct ActivityHarness {
    // The same event list serves every test differently, so the harness takes it as its only
    // argument; an empty list gives a project without editor events.
    explicit ActivityHarness(std::vector<IDERecordedEventPayload> ide) : store(project(ide)) {}

    // Static because it runs while the store, the first member, is still being constructed, when
    // no other member of the harness may be used yet.
    static TimelineProject project(const std::vector<IDERecordedEventPayload>& ide) {
        TimelineProject p = makeEditorFixture().project;
        // Replaces the fixture's own editor events, so the indexes in a test count from 0 through
        // the list it passed. The fixture's clips, zoom segments and other lanes stay.
        p.ideEvents = RecordedLane<IDERecordedEventPayload>(ide);
        return p;
    }

    // Members are built in this order and destroyed in reverse. The store and the state must come
    // before the inspector, which works on both of them for its whole life.
    TimelineEditorStore store;
    ActivityTabState state;
    std::vector<InspectorTab> shown;
    // Both callbacks capture `this`, so a harness must stay where it was built: a copied or moved
    // one would still report to the old object.
    ActivityInspector inspector{store, state, [this](InspectorTab tab) { shown.push_back(tab); },
                                [this](double t) {
                                    // The predicate accepts every clip, so only the track kind and
                                    // the time decide. With screen clips 0…8 and 10…20, a time of
                                    // 4 finds a clip and a time of 9 finds none.
                                    return playbackClip(store.project(),
                                                        TimelineTrackKind::screencast, t,
                                                        [](const auto&) { return true; });
                                }};
};

// Focus and blur share one category, and "documentSaved", which has no category of its own, falls
// into the cursor category.
TEST(ActivityInspectorVocabulary, CategoriesTitlesAndIDsFollowTheEventType) {
    const struct {
        const char* type;
        IDEEventListCategory category;
        const char* id;
        const char* title;
    } cases[] = {
        {"activeEditorChanged", IDEEventListCategory::fileChanges, "fileChanges", "Files"},
        {"selection", IDEEventListCategory::selections, "selections", "Selections"},
        {"visibleRange", IDEEventListCategory::viewport, "viewport", "View"},
        {"editorFocus", IDEEventListCategory::contextSwitches, "contextSwitches", "Switches"},
        {"editorBlur", IDEEventListCategory::contextSwitches, "contextSwitches", "Switches"},
        {"cursorMove", IDEEventListCategory::cursorContext, "cursorContext", "Cursor"},
        {"documentSaved", IDEEventListCategory::cursorContext, "cursorContext", "Cursor"},
    };
    // Each case goes from type to category to ID and back again, so an ID that no longer leads to
    // its own category fails here.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const IDEEventListCategory category = ideEventCategory(event(1, c.type));
        EXPECT_EQ(category, c.category);
        EXPECT_EQ(ideEventCategoryID(category), c.id);
        EXPECT_EQ(ideEventCategoryTitle(category), c.title);
        EXPECT_EQ(ideEventCategoryFromID(c.id), c.category);
    }
    // The reverse lookup takes IDs, not titles: "fileChanges" is known, while its title "Files"
    // gives no category.
    EXPECT_EQ(ideEventCategoryFromID("Files"), std::nullopt);
}

TEST(ActivityInspectorVocabulary, ActionsAndSubtitlesByEventType) {
    using Actions = std::vector<std::pair<std::string, std::string>>;
    // Keeps the pairs in the order they are offered, so a case fails on a missing, an extra or a
    // reordered action. `clip` tells the function whether there is a screen clip that a split
    // could cut.
    const auto actions = [](const IDERecordedEventPayload& e, bool clip) {
        Actions out;
        for (const IDEInspectorAction& a : ideInspectorActions(e, clip)) {
            // An action that does not apply is left out of the list instead of being listed as
            // disabled.
            EXPECT_TRUE(a.isEnabled);
            out.emplace_back(a.id, a.subtitle);
        }
        return out;
    };
    const auto file = [](IDERecordedEventPayload e) { return withFile(e, "/src/app/main.cpp"); };
    const struct {
        const char* name;
        IDERecordedEventPayload e;
        bool clip;
        Actions expected;
    } cases[] = {
        {"file change",
         file(event(1, "activeEditorChanged")),
         true,
         {{"zoom", "Emphasize file transition"},
          {"note", "Document the file change"},
          {"split", "Create a new beat for this file"}}},
        {"file change without a screen clip",
         file(event(1, "activeEditorChanged")),
         false,
         {{"zoom", "Emphasize file transition"}, {"note", "Document the file change"}}},
        {"selection",
         withLines(event(1, "selection"), 12, 18),
         true,
         {{"zoom", "Focus selected lines"},
          {"note", "Capture selected lines"},
          {"split", "Start a new beat for this selection"}}},
        {"selection ending above its start",
         withCursor(withLines(event(1, "selection"), 12, 10), 12),
         true,
         {{"zoom", "Focus current edit area"}, {"note", "Describe this selection change"}}},
        {"visible range",
         file(event(1, "visibleRange")),
         true,
         {{"zoom", "Frame the visible code window"}, {"note", "Note the code window in view"}}},
        {"focus",
         file(event(1, "editorFocus")),
         true,
         {{"note", "Mark editor focus return"}, {"split", "Start a focused edit beat"}}},
        {"blur", event(1, "editorBlur"), true, {{"split", "Separate the context switch"}}},
        {"cursor in a function",
         withFunction(event(1, "cursorMove"), "render"),
         true,
         {{"zoom", "Focus current function context"},
          {"note", "Mark current function"},
          {"split", "Break at this function context"}}},
        {"cursor line only",
         withCursor(event(1, "cursorMove"), 40),
         true,
         {{"note", "Mark current cursor context"}}},
        {"bare cursor", event(1, "cursorMove"), true, {}},
        {"empty function name",
         withFunction(event(1, "cursorMove"), ""),
         true,
         {{"note", "Mark current cursor context"}}},
        {"empty function name with lines",
         withLines(withFunction(event(1, "cursorMove"), ""), 3, 4),
         true,
         {{"zoom", "Focus cursor area"}, {"note", "Mark current cursor context"}}},
        {"unknown type reads as a cursor move",
         withFunction(event(1, "documentSaved"), "render"),
         true,
         {{"zoom", "Focus current function context"},
          {"note", "Mark current function"},
          {"split", "Break at this function context"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(actions(c.e, c.clip), c.expected);
    }
}

// Covers events that share a signature, where the signature alone cannot say which row was
// clicked.
TEST(ActivityInspectorRows, ThreeEventsWithinAMillisecondSortStrictlyAndEachCanBeSelected) {
    // Equal fingerprints and one signature ("1.000|..."): only the index tells them apart.
    const IDERecordedEventPayload e = withFile(event(1.0, "activeEditorChanged"), "/a/x.cpp");
    // At three decimals 1.00008 and 1.00016 both read 1.000, so the signatures agree, while the
    // stored times still differ enough for a strict order.
    IDERecordedEventPayload second = e, third = e;
    second.t = 1.00008;
    third.t = 1.00016;
    ASSERT_EQ(e.signature(), second.signature());
    // The events are passed out of time order, so the rising times expected below do not merely
    // repeat the order of this list.
    ActivityHarness h({third, e, second});

    const std::vector<IndexedIDEEvent> rows = recentIDEEvents(h.store.project(), h.state);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_LT(rows[0].second.t, rows[1].second.t);
    EXPECT_LT(rows[1].second.t, rows[2].second.t);
    // Sorting the reversed rows must restore the same sequence, which shows that the order does
    // not depend on how the rows came in.
    std::vector<IndexedIDEEvent> reversed(rows.rbegin(), rows.rend());
    sortIDEEventsByTime(reversed);
    EXPECT_EQ(indexes(reversed), indexes(rows));

    // The jumps go 2, 0, 1, so each one has to move the selection away from the row chosen before
    // it.
    for (std::size_t index : {2u, 0u, 1u}) {
        h.inspector.jumpToIDEEvent(index);
        EXPECT_EQ(selectedIDEEventIndex(h.store.project(), h.state), index);
        // The playhead takes the event's full time, not the rounded 1.000 of the signature;
        // otherwise the three rows would all lead to the same place.
        EXPECT_EQ(h.store.project().playhead, h.store.project().ideEvents[index].t);
    }
    // Without the remembered row the first event with the signature answers.
    h.state.selectedIDEEventIndex.reset();
    EXPECT_EQ(selectedIDEEventIndex(h.store.project(), h.state), 0u);
}

TEST(ActivityInspectorRows, RecentEventsKeepTheLastTwelveMeaningfulOnes) {
    std::vector<IDERecordedEventPayload> events;
    // Every third event is a plain cursor move, which the list leaves out as long as there are
    // more telling events. That leaves 20 of the 30.
    for (int i = 0; i < 30; ++i)
        events.push_back(i % 3 == 0 ? event(i * 0.5, "cursorMove")
                                    : withLines(event(i * 0.5, "selection"), i, i + 1));
    ActivityHarness h(events);
    std::vector<std::size_t> expected;
    for (int i = 0; i < 30; ++i)
        if (i % 3 != 0) expected.push_back(std::size_t(i));
    // Removes the first 8 of the 20 selections (1, 2, 4, 5, 7, 8, 10, 11), so the expected rows
    // run from 13 to 29.
    expected.erase(expected.begin(), expected.end() - 12);
    EXPECT_EQ(indexes(recentIDEEvents(h.store.project(), h.state)), expected);

    // An older selected event is added in its time place.
    h.inspector.jumpToIDEEvent(1);
    // Event 1, at 0.5 s, lies before the twelve recent ones. It joins them as a thirteenth row
    // instead of pushing one out, and its time puts it first.
    const auto withSelected = recentIDEEvents(h.store.project(), h.state);
    ASSERT_EQ(withSelected.size(), 13u);
    EXPECT_EQ(withSelected.front().first, 1u);
    EXPECT_EQ(h.shown, std::vector<InspectorTab>{InspectorTab::ide});
}

TEST(ActivityInspectorRows, OnlyPlainCursorMovesListTheLastTwelveOfAllInOneSection) {
    std::vector<IDERecordedEventPayload> events;
    // With nothing but plain cursor moves in the lane, leaving them out would give an empty list,
    // so the last twelve of all events are taken instead.
    for (int i = 0; i < 30; ++i) events.push_back(event(i, "cursorMove"));
    ActivityHarness h(events);
    const auto sections = ideEventSections(recentIDEEvents(h.store.project(), h.state));
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0].title, "Cursor");
    EXPECT_EQ(sections[0].id, "cursorContext");
    // 30 events less the 12 kept puts the first row at index 18.
    EXPECT_EQ(sections[0].events.front().first, 18u);
    EXPECT_EQ(sections[0].events.back().first, 29u);
    EXPECT_EQ(ideSectionCountText(sections[0].events.size()), "12 events");
    EXPECT_EQ(ideSectionCountText(1), "1 event");
    // This count covers the whole lane, so it says 30 while the section above it says 12.
    EXPECT_EQ(capturedCountText(h.store.project().ideEvents.size()), "30 captured");
    // A bare cursor move offers neither a zoom nor a note by itself, so a section made only of
    // them has nothing to add in bulk.
    EXPECT_FALSE(ideBulkActions(sections[0]).offered());
}

TEST(ActivityInspectorRows, ChipsShowTheFileThenTheFunctionOrTheLines) {
    const auto sel = [](std::int64_t a, std::int64_t b) {
        // The trailing slash is deliberate input: the chip must still show the last named part,
        // "main.swift".
        return withLines(withFile(event(1, "selection"), "/src/a/main.swift/"), a, b);
    };
    using Chips = std::vector<std::string>;
    EXPECT_EQ(ideEventRowChips(sel(12, 12)), (Chips{"main.swift", "line 12"}));
    EXPECT_EQ(ideEventRowChips(sel(12, 18)), (Chips{"main.swift", "lines 12-18"}));
    // A range that ends above its start is dropped, not swapped, so only the file chip is left.
    EXPECT_EQ(ideEventRowChips(sel(12, 10)), (Chips{"main.swift"}));
    // A function name takes the place of the line range; the two are not shown side by side.
    EXPECT_EQ(ideEventRowChips(withFunction(sel(12, 18), "run")), (Chips{"main.swift", "run"}));
    EXPECT_EQ(ideEventRowChips(event(1, "editorBlur")), Chips{});
}

TEST(ActivityInspectorBulk, CandidatesAreSpacedAndDeduplicated) {
    // Each different start line gives the event a different fingerprint, so the cases can vary
    // spacing and duplication independently of each other.
    const auto visible = [](double t, std::int64_t line) {
        IDERecordedEventPayload e = withFile(event(t, "visibleRange"), "/a.cpp");
        e.visibleStartLine = line;
        e.visibleEndLine = line + 30;
        return e;
    };
    IDEEventListSection section{IDEEventListCategory::viewport,
                                "viewport",
                                "View",
                                {{0, visible(0.0, 1)}, {1, visible(0.5, 2)}, {2, visible(1.0, 3)}}};
    IDEBulkActions bulk = ideBulkActions(section);
    // The event at 0.5 s is too close to the one at 0.0 and is skipped. The one at 1.0 s is
    // measured from the last kept event, not from the skipped one, and therefore stays.
    EXPECT_EQ(indexes(bulk.zoomCues), (std::vector<std::size_t>{0, 2}));
    EXPECT_EQ(indexes(bulk.codeNotes), (std::vector<std::size_t>{0, 2}));
    EXPECT_EQ(bulkZoomCueTitle(bulk.zoomCues.size()), "Add 2 Zoom Cues to Timeline");
    EXPECT_EQ(bulkZoomCueTitle(1), "Add Zoom Cue to Timeline");
    EXPECT_EQ(bulkCodeNoteTitle(2), "Add 2 Code Note Annotations");
    EXPECT_EQ(bulkCodeNoteTitle(1), "Add Code Note Annotation");

    // Exactly the spacing apart stays; one fingerprint gives one cue however far apart.
    EXPECT_EQ(spacedIDEEvents({{0, visible(0, 1)}, {1, visible(0.75, 2)}}, 0.75).size(), 2u);
    EXPECT_EQ(spacedIDEEvents({{0, visible(0, 1)}, {1, visible(9, 1)}}, 0.75).size(), 1u);
    // A skipped event is not seen: its fingerprint may come back later.
    EXPECT_EQ(indexes(spacedIDEEvents(
                  {{0, visible(0, 1)}, {1, visible(0.5, 2)}, {2, visible(2, 2)}}, 0.75)),
              (std::vector<std::size_t>{0, 2}));

    IDEEventListSection switches{IDEEventListCategory::contextSwitches,
                                 "contextSwitches",
                                 "Switches",
                                 {{0, event(1, "editorFocus")}, {1, event(3, "editorBlur")}}};
    // Spacing alone would at least keep the first event, so it is the kind of event, a focus or a
    // blur, that yields no bulk actions.
    EXPECT_FALSE(ideBulkActions(switches).offered());
}

TEST(ActivityInspectorBulk, ZoomCuesGoIntoFreeGapsAndSelectTheLastEvent) {
    const auto file = [](double t, const char* f) {
        return withFile(event(t, "activeEditorChanged"), f);
    };
    // Each time lies in a gap of the fixture's zoom segments 2…6 and 12…16: 0.5 before the first,
    // 7.5 between them and 18 after the second. A cue can therefore be added for all three.
    ActivityHarness h({file(0.5, "/a.cpp"), file(7.5, "/b.cpp"), file(18, "/c.cpp")});
    const auto sections = ideEventSections(recentIDEEvents(h.store.project(), h.state));
    ASSERT_EQ(sections.size(), 1u);
    const std::size_t before = h.store.project().zoomSegments.size();
    h.inspector.addBulkZoomCues(ideBulkActions(sections[0]).zoomCues);
    const TimelineProject& p = h.store.project();
    std::size_t bulk = 0;
    // The comparison adds 1 for each segment marked "ide-bulk", which keeps the fixture's own
    // segments out of the count.
    for (const TimelineZoomSegment& segment : p.zoomSegments) bulk += segment.source == "ide-bulk";
    EXPECT_EQ(bulk, 3u);
    EXPECT_EQ(p.zoomSegments.size(), before + 3);
    // The whole batch ends with its last event selected and the playhead on that event's time, 18
    // s.
    EXPECT_EQ(p.selectedIDEEventSignature, p.ideEvents[2].signature());
    EXPECT_EQ(p.playhead, 18);
    // The tab is asked for once per batch, not once per cue.
    EXPECT_EQ(h.shown, std::vector<InspectorTab>{InspectorTab::ide});
    // Each cue is its own step.
    h.store.undo();
    EXPECT_EQ(h.store.project().zoomSegments.size(), before + 2);
}

TEST(ActivityInspectorBulk, CodeNotesEndOnTheAnnotationsTab) {
    // The cursor line is not in the fingerprint: the files tell these apart.
    ActivityHarness h({withFile(withCursor(event(2, "cursorMove"), 4), "/a.cpp"),
                       withFile(withCursor(event(2.4, "cursorMove"), 5), "/b.cpp"),
                       withFile(withCursor(event(5, "cursorMove"), 9), "/c.cpp")});
    const auto sections = ideEventSections(recentIDEEvents(h.store.project(), h.state));
    ASSERT_EQ(sections.size(), 1u);
    const IDEBulkActions bulk = ideBulkActions(sections[0]);
    // A cursor line without a function is worth a note but not a zoom, so the two candidate lists
    // of one section can differ.
    EXPECT_TRUE(bulk.zoomCues.empty());
    // 2.4 s comes only 0.4 s after the first event and is skipped; 5 s is far enough away. Since
    // the files differ, spacing is the only reason for the gap in the indexes.
    ASSERT_EQ(indexes(bulk.codeNotes), (std::vector<std::size_t>{0, 2}));
    const std::size_t before = h.store.project().annotations.size();
    h.inspector.addBulkCodeNotes(bulk.codeNotes);
    EXPECT_EQ(h.store.project().annotations.size(), before + 2);
    EXPECT_EQ(h.store.project().selectedIDEEventSignature,
              h.store.project().ideEvents[2].signature());
    EXPECT_EQ(h.store.project().playhead, 5);
    EXPECT_EQ(h.shown, std::vector<InspectorTab>{InspectorTab::annotations});
}

TEST(ActivityInspectorActions, EachActionAppliesItsEditsAndShowsItsTab) {
    ActivityHarness h({withFile(event(4, "activeEditorChanged"), "/a.cpp"),
                       withFile(event(9, "activeEditorChanged"), "/b.cpp")});
    // Acting on an event also selects it, although no row was jumped to beforehand.
    h.inspector.performAction("note", 0);
    EXPECT_EQ(h.store.project().selectedIDEEventSignature,
              h.store.project().ideEvents[0].signature());
    EXPECT_EQ(h.shown.back(), InspectorTab::annotations);

    h.inspector.performAction("zoom", 0);
    EXPECT_EQ(h.shown.back(), InspectorTab::ide);
    // 4 s already lies inside the fixture's zoom segment 2…6, so the check looks for the mark
    // "ide-event" and says nothing about the number of segments.
    bool found = false;
    for (const TimelineZoomSegment& segment : h.store.project().zoomSegments)
        found = found || segment.source == "ide-event";
    EXPECT_TRUE(found);

    // 9 s lies between the screen clips: no split is offered, and pressing it does nothing.
    const std::size_t tabs = h.shown.size();
    // A full copy, since the store's project goes on changing. It serves as the reference both for
    // the split that must do nothing and for the one that must work.
    const TimelineProject before = h.store.project();
    h.inspector.performAction("split", 1);
    EXPECT_EQ(h.shown.size(), tabs);
    EXPECT_EQ(h.store.project().trackClips.size(), before.trackClips.size());
    EXPECT_EQ(h.store.project().playhead, before.playhead);

    // 4 s falls inside the screen clip 0…8. The project as a whole gains exactly one clip, and the
    // playhead moves to the event.
    h.inspector.performAction("split", 0);
    EXPECT_EQ(h.shown.back(), InspectorTab::info);
    EXPECT_EQ(h.store.project().trackClips.size(), before.trackClips.size() + 1);
    EXPECT_EQ(h.store.project().playhead, 4);
}

TEST(ActivityInspectorCodeNote, TextFollowsTheEventFacts) {
    IDERecordedEventPayload visible = withFile(event(1, "visibleRange"), "/p/view.py");
    // The capitals check that the language is matched without regard to case: the note must still
    // use "#".
    visible.language = "PYTHON";
    visible.visibleStartLine = 10;
    visible.visibleEndLine = 40;
    // Only the start of the visible range is set. Without both ends the note leaves out its
    // "Visible" line.
    IDERecordedEventPayload halfVisible = event(1, "visibleRange");
    halfVisible.visibleStartLine = 10;
    // Carries a complete visible range, 1 to 9, on a cursor event, where the note must ignore it.
    IDERecordedEventPayload cursorWithVisible = withCursor(event(1, "cursorMove"), 7);
    cursorWithVisible.visibleStartLine = 1;
    cursorWithVisible.visibleEndLine = 9;
    cursorWithVisible.language = "typescript";
    const struct {
        const char* name;
        IDERecordedEventPayload e;
        const char* text;
    } cases[] = {
        {"bare", event(1, "editorBlur"),
         "// Editor event: Editor blurred\n\n// Note the context switch away from the editor."},
        {"visible range in capitals", visible,
         "# Editor event: Visible range changed\n# File: view.py\n# Visible: 10-40\n\n"
         "# Summarize what is currently being shown in the editor."},
        {"one visible line", halfVisible,
         "// Editor event: Visible range changed\n\n"
         "// Summarize what is currently being shown in the editor."},
        {"single line selection", withFunction(withLines(event(1, "selection"), 12, 12), "run"),
         "// Editor event: Selection changed\n// Function: run\n// Selection: line 12\n\n"
         "// Explain the selected change or why these lines matter."},
        {"inverted selection with a cursor",
         withCursor(withFunction(withLines(event(1, "selection"), 12, 10), ""), 12),
         "// Editor event: Selection changed\n// Cursor: line 12\n\n"
         "// Explain the selected change or why these lines matter."},
        {"other types never write the visible lines", cursorWithVisible,
         "// Editor event: Cursor moved\n// Cursor: line 7\n\n"
         "// Note what changed at this cursor position."},
    };
    // Each text is a heading for the event type, one line per usable fact, a blank line and a
    // closing prompt, all behind the language's comment marker. An empty function name or an
    // inverted selection counts as no fact and leaves no line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(codeNoteText(c.e), c.text);
    }
    // The marker comes from the language name alone: a Makefile gets "#", while rust and an empty
    // name get "//".
    EXPECT_EQ(codeCommentMarker(std::string("Makefile")), "#");
    EXPECT_EQ(codeCommentMarker(std::string("rust")), "//");
    EXPECT_EQ(codeCommentMarker(std::string("")), "//");
}

TEST(ActivityInspectorCodeNote, AnnotationIsACentredCodeSnippetClippedToTheProjectEnd) {
    // An event at 2 s in a project 20 s long leaves room for the note's full 3 s, so it ends at 5.
    const TimelineAnnotation early = codeNoteAnnotation(withLines(event(2, "selection"), 1, 3), 20);
    // std::get throws if the annotation holds another style, so this line also checks the kind.
    const auto& style = std::get<CodeSnippetStyle>(early.kind.value);
    EXPECT_EQ(style.fontSize, 15);
    EXPECT_EQ(style.fontFamily, annotationCodeFontFamily);
    EXPECT_EQ(style.textColor, (TimelineRGBAColor{0.85, 0.9, 0.95, 1.0}));
    EXPECT_EQ(style.backgroundColor, (TimelineRGBAColor{0.1, 0.1, 0.12, 0.95}));
    EXPECT_EQ(style.paddingH, 20);
    EXPECT_EQ(style.paddingV, 16);
    EXPECT_EQ(early.startTime, 2);
    EXPECT_EQ(early.endTime, 5);
    EXPECT_EQ(early.zOrder, 100);
    EXPECT_EQ(early.position,
              (TimelineAnnotationPosition{0.5, 0.5, TimelineAnnotationAnchor::center}));
    EXPECT_EQ(early.entranceAnimation, TimelineAnnotationAnimation::defaultFade());
    EXPECT_EQ(early.exitAnimation, early.entranceAnimation);
    EXPECT_FALSE(early.generationProvenance);

    const TimelineAnnotation late = codeNoteAnnotation(withLines(event(19, "selection"), 5, 3), 20);
    EXPECT_EQ(std::get<CodeSnippetStyle>(late.kind.value).fontSize, 14);
    // 19 s plus the usual 3 s would be 22, past the project's end, so the note stops at 20.
    EXPECT_EQ(late.endTime, 20);
    EXPECT_EQ(codeNoteAnnotation(event(25, "selection"), 20).endTime, 20);
    // Every call makes a new ID, so notes built from similar events can stand in one project.
    EXPECT_NE(late.id, early.id);
}

// Creates the page only for a non-empty origin. The default therefore means an event with no page
// at all, not a page with an empty origin.
BrowserRecordedEventPayload browserEvent(std::optional<double> t, std::string origin = "") {
    BrowserRecordedEventPayload e;
    e.t = t;
    if (!origin.empty()) {
        e.page.emplace();
        e.page->origin = std::move(origin);
    }
    return e;
}

TEST(ActivityInspectorBrowser, ListsTheLastFourteenAndTheSelectedOneByTime) {
    ActivityHarness h({});
    // The harness only replaces editor events, so the browser lane is set on a copy of its project
    // and a second store is built from that copy.
    TimelineProject p = h.store.project();
    std::vector<BrowserRecordedEventPayload> events;
    for (int i = 0; i < 20; ++i) events.push_back(browserEvent(i));
    // The last event loses its time. It still counts among the last fourteen of the lane, but is
    // sorted as if it happened at 0.
    events[19].t.reset();
    p.browserEvents.assign(events);
    TimelineEditorStore store(p);
    ActivityTabState state;
    std::vector<InspectorTab> shown;
    ActivityInspector inspector(store, state, [&](InspectorTab tab) { shown.push_back(tab); }, {});

    std::vector<std::size_t> rows;
    for (const auto& row : recentBrowserEvents(store.project(), state)) rows.push_back(row.first);
    // The last fourteen lane positions are 6 to 19, and 19 comes first because it has no time.
    EXPECT_EQ(rows, (std::vector<std::size_t>{19, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}));

    inspector.selectBrowserEvent(2);
    rows.clear();
    for (const auto& row : recentBrowserEvents(store.project(), state)) rows.push_back(row.first);
    // The selected event 2 is older than the fourteen and is added to them. At 2 s it comes right
    // after the untimed event 19.
    EXPECT_EQ(rows.size(), 15u);
    EXPECT_EQ(rows[1], 2u);
    EXPECT_EQ(store.project().playhead, 2);

    inspector.selectBrowserEvent(19);
    // Selecting an event without a time moves the playhead to 0 instead of leaving it at 2.
    EXPECT_EQ(store.project().playhead, 0);
    EXPECT_EQ(shown, (std::vector<InspectorTab>{InspectorTab::ide, InspectorTab::ide}));
    // With 20 events, index 20 is one past the end. The call must change nothing: the selection
    // stays at 19 and no further tab is requested.
    inspector.selectBrowserEvent(20);
    EXPECT_EQ(state.selectedBrowserEventIndex, 19u);
    EXPECT_EQ(shown.size(), 2u);
}

TEST(ActivityInspectorBrowser, OriginChipAndAgentTexts) {
    // The chip drops the scheme and keeps the port.
    EXPECT_EQ(browserOriginChip(browserEvent(1, "https://example.org:8443")), "example.org:8443");
    EXPECT_EQ(browserOriginChip(browserEvent(1, "http://localhost")), "localhost");
    // A page whose origin has nothing after the scheme gives an empty chip text, whereas an event
    // without a page gives no value at all.
    EXPECT_EQ(browserOriginChip(browserEvent(1, "https://")), "");
    EXPECT_EQ(browserOriginChip(browserEvent(1)), std::nullopt);
    EXPECT_EQ(agentEventCountText(1), "1 events");
    // Offsets are written with two decimals, whole numbers included, and only negative ones carry
    // a sign.
    EXPECT_EQ(agentClockOffsetText(0.05), "0.05");
    EXPECT_EQ(agentClockOffsetText(-10), "-10.00");
    EXPECT_EQ(agentClockOffsetText(-1.25), "-1.25");
}

TEST(ActivityInspectorCards, WhichCardsShow) {
    TimelineProject p = makeEditorFixture().project;
    ActivityTabState state;
    // The fixture has editor, browser and agent events but no selected editor event, so the three
    // list cards show and the activity card does not.
    ActivityCards all = activityCards(p, state);
    EXPECT_TRUE(all.editorEvents && all.browserEvents && all.agentSession);
    EXPECT_FALSE(all.unavailable || all.editorActivity);
    p.selectedIDEEventSignature = p.ideEvents[0].signature();
    EXPECT_TRUE(activityCards(p, state).editorActivity);
    // This signature matches no event in the lane. A selection left over from events that are gone
    // must not bring up the activity card.
    p.selectedIDEEventSignature = "9.999|stale";
    EXPECT_FALSE(activityCards(p, state).editorActivity);

    p.ideEvents = {};
    p.agentEvents = {};
    // One lane with events is enough to keep the unavailable card away; it shows once all three
    // are empty.
    const ActivityCards browserOnly = activityCards(p, state);
    EXPECT_TRUE(browserOnly.browserEvents);
    EXPECT_FALSE(browserOnly.editorEvents || browserOnly.agentSession || browserOnly.unavailable);
    p.browserEvents = {};
    EXPECT_TRUE(activityCards(p, state).unavailable);
}

}  // namespace activity_inspector_tests
}  // namespace vexelo
