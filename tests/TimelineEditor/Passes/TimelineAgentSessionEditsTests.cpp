/*
 * Exercises the passes that turn an agent session into timeline edits: splitting and labelling
 * clips at window takes, making chapters, title cards, code snippets and beat zooms, and merging
 * freshly resolved beat zooms. Most passes run directly on a local project, while one test goes
 * through the store to check revision and history. A scripted planner supplies takes and the beat
 * plan, so it must be filled before a pass runs. Reruns depend on identity: chapters are matched
 * by event id, and generated annotations and zooms are replaced unless their provenance marks them
 * as edited by the user.
 */
#include <gtest/gtest.h>

#include "AgentPlanningDoubles.h"
#include "EditorFixtures.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/TimelineEditor/Passes/TimelineAgentSessionEdits.h"

namespace vexelo {
namespace {

using fixtures::agentEvent;
using fixtures::fixtureClip;
using fixtures::fixtureID;
using fixtures::fixtureTrack;
using fixtures::ScriptedAgentPlanning;
using Kind = AgentSessionEventKind;

// Raises the global log level while the suite runs and sets it back to notice at the end, so other
// suites in the process log as before.
class AgentSessionEditsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Logger::setMinimumLevel(LogLevel::fault); }
    static void TearDownTestSuite() { Logger::setMinimumLevel(LogLevel::notice); }
};

// A project of `duration` seconds with a screen track, a microphone track and a zoom track.
TimelineProject sessionProject(double duration) {
    TimelineProject p;
    p.duration = duration;
    p.outPoint = duration;
    p.sourceDuration = duration;
    // The order matters: the merge test reaches the zoom track as tracks[1]. No clips are set, so
    // a test adds those it needs.
    p.tracks = {fixtureTrack("screen", TimelineTrackKind::screencast),
                fixtureTrack("zoom", TimelineTrackKind::zoom),
                fixtureTrack("microphone", TimelineTrackKind::audio, "Microphone")};
    return p;
}

// With withProvenance false the segment carries no provenance at all, and targetKey and userEdited
// are ignored. That is how the tests make a manual zoom, even though source still reads "auto".
TimelineZoomSegment zoomSegment(double start, double end, std::optional<std::string> targetKey,
                                bool userEdited = false, bool withProvenance = true) {
    TimelineZoomSegment z;
    z.id = Uuid::random();
    z.start = start;
    z.end = end;
    z.source = "auto";
    if (withProvenance) {
        TimelineZoomGenerationProvenance provenance;
        provenance.kind = TimelineZoomGenerationKind::automatic;
        provenance.targetKey = std::move(targetKey);
        provenance.isUserEdited = userEdited;
        z.generationProvenance = provenance;
    }
    return z;
}

// Marks the segment as a beat zoom twice, by its source and by the prefix of its target key.
TimelineZoomSegment beatZoom(double start, double end, const std::string& beatSource) {
    TimelineZoomSegment z = zoomSegment(start, end, "agentBeat:" + beatSource);
    z.source = "agentBeat";
    return z;
}

// Unlabelled clips appear as nullopt rather than being skipped, so the result also shows how many
// clips the track has.
std::vector<std::optional<std::string>> labelsOf(const TimelineProject& p,
                                                 const std::string& trackID) {
    std::vector<std::optional<std::string>> out;
    for (const auto& c : fixtures::clipsOfTrack(p, trackID)) out.push_back(c.sourceLabel);
    return out;
}

// ---- Window takes ------------------------------------------------------------------------------

TEST_F(AgentSessionEditsTest, OneTakeSplitsNothingAndLabelsClipsEndingAfterIt) {
    TimelineProject p = sessionProject(20);
    p.trackClips = {fixtureClip(fixtureID(1), "microphone", 0, 20, 0, 20),
                    fixtureClip(fixtureID(2), "screen", 0, 5, 0, 5),
                    fixtureClip(fixtureID(3), "screen", 5, 12, 5, 12),
                    fixtureClip(fixtureID(4), "screen", 12, 20, 12, 20)};
    ScriptedAgentPlanning planning;
    // The time 8 s lies inside the 5…12 screen clip and the microphone clip, yet a lone take
    // leaves both whole.
    planning.takes = {{8, "term-1", "Terminal"}};

    EXPECT_EQ(splitClipsAtAgentTakes(p, planning), 0);
    ASSERT_EQ(p.trackClips.size(), 4u);
    // 0…5 ends before the take; 5…12 starts before it but ends after it.
    EXPECT_EQ(labelsOf(p, "screen"),
              (std::vector<std::optional<std::string>>{std::nullopt, "Terminal", "Terminal"}));
    // Labelling writes the take's identifier along with its name.
    EXPECT_EQ(fixtures::clipsOfTrack(p, "screen")[1].sourceIdentifier, "term-1");
    EXPECT_EQ(labelsOf(p, "microphone"), (std::vector<std::optional<std::string>>{std::nullopt}));
}

TEST_F(AgentSessionEditsTest, TwoTakesSplitTheClipAndLabelEachPiece) {
    TimelineProject p = sessionProject(20);
    p.trackClips = {fixtureClip(fixtureID(1), "microphone", 0, 20, 0, 20),
                    fixtureClip(fixtureID(2), "screen", 0, 20, 0, 20)};
    ScriptedAgentPlanning planning;
    planning.takes = {{0, "term", "Terminal"}, {10, "editor", "Editor"}};

    // The result counts cut times, not cut clips: the take at 0 s cuts nothing, and the one at 10
    // s cuts both the screen and the microphone clip but counts once.
    EXPECT_EQ(splitClipsAtAgentTakes(p, planning), 1);
    const auto screen = fixtures::clipsOfTrack(p, "screen");
    ASSERT_EQ(screen.size(), 2u);
    EXPECT_EQ(screen[0].end, 10);
    EXPECT_EQ(screen[1].start, 10);
    EXPECT_EQ(labelsOf(p, "screen"),
              (std::vector<std::optional<std::string>>{"Terminal", "Editor"}));
    EXPECT_EQ(screen[1].sourceIdentifier, "editor");
    // The audio clip is split with the screen but never labelled.
    EXPECT_EQ(labelsOf(p, "microphone"),
              (std::vector<std::optional<std::string>>{std::nullopt, std::nullopt}));

    // A take time that cuts no clip is not counted.
    planning.takes = {{0, "term", "Terminal"}, {10, "editor", "Editor"}, {30, "late", "Late"}};
    // The cut at 10 s already exists from the first call and 30 s lies beyond the last clip, so no
    // time cuts anything.
    EXPECT_EQ(splitClipsAtAgentTakes(p, planning), 0);
}

TEST_F(AgentSessionEditsTest, TakeTimesWithinAMicrosecondOfAClipStartCount) {
    TimelineProject p = sessionProject(20);
    // The second clip starts half a microsecond before the take at 10 s. Under an exact comparison
    // that take would not have begun yet, and the clip would be labelled First.
    p.trackClips = {fixtureClip(fixtureID(1), "screen", 0, 9.9999995, 0, 9.9999995),
                    fixtureClip(fixtureID(2), "screen", 9.9999995, 20, 9.9999995, 20)};
    // A label already on the clip is overwritten as soon as a take applies to it.
    p.trackClips[0].sourceLabel = "old";
    tagClipsWithAgentTakes(p, {{0, "a", "First"}, {10, "b", "Second"}});
    EXPECT_EQ(labelsOf(p, "screen"), (std::vector<std::optional<std::string>>{"First", "Second"}));

    // No takes: labels stay as they were.
    p.trackClips[0].sourceLabel = "kept";
    tagClipsWithAgentTakes(p, {});
    EXPECT_EQ(p.trackClips[0].sourceLabel, "kept");
}

// ---- Generated items ---------------------------------------------------------------------------

TEST_F(AgentSessionEditsTest, PromptGivesAChapterAndATitleCard) {
    // The label is longer than the limit of 100 characters that both the chapter title and the
    // card text are cut to.
    AgentSessionEvent prompt = agentEvent(Kind::prompt, 8, std::string(150, 'p'), "src-prompt");
    const TimelineChapter chapter = agentPromptChapter(prompt);
    // The chapter reuses the event's id, which is what lets a later run find and replace it.
    EXPECT_EQ(chapter.id, prompt.id);
    EXPECT_EQ(chapter.start, 8);
    EXPECT_EQ(chapter.title, std::string(100, 'p'));

    const TimelineAnnotation card = agentPromptTitleCard(prompt, 10);
    EXPECT_EQ(card.startTime, 8);
    // A card lasts 3 s but is cut at the project end passed in: from 8 s it would reach 11 s,
    // which a 10 s project shortens to 10 and a 20 s project allows.
    EXPECT_EQ(card.endTime, 10);
    EXPECT_EQ(agentPromptTitleCard(prompt, 20).endTime, 11);
    // The card has an id of its own; its link to the prompt is the target key built from the
    // event's source id.
    EXPECT_NE(card.id, prompt.id);
    const auto& style = std::get<TitleCardStyle>(card.kind.value);
    EXPECT_EQ(style.text, std::string(100, 'p'));
    EXPECT_EQ(style.fontFamily, "DejaVu Sans");
    EXPECT_EQ(style.fontSize, 48);
    EXPECT_EQ(style.fontWeight, TimelineAnnotationFontWeight::bold);
    EXPECT_EQ(style.backgroundColor, (TimelineRGBAColor{0, 0, 0, 0.7}));
    EXPECT_EQ(style.paddingH, 32);
    EXPECT_EQ(card.position, (TimelineAnnotationPosition{0.5, 0.1, TimelineAnnotationAnchor::top}));
    EXPECT_EQ(card.exitAnimation, TimelineAnnotationAnimation::defaultFade());
    EXPECT_EQ(card.zOrder, 95);
    EXPECT_EQ(card.generationProvenance,
              (TimelineAnnotationGenerationProvenance{1, "agent:prompt:src-prompt", false}));
}

// A snippet ends at the later of the event's end and its start plus 4 s, but no later than the
// project end. An edit at 5 s ending at 6 stays until 9, one ending at 12 stays until 12, and one
// at 18 s would reach 22 but stops at 20. Empty or absent edit text gives no snippet.
TEST_F(AgentSessionEditsTest, FileEditSnippetSpan) {
    struct Row {
        const char* name;
        double t;
        std::optional<double> endT;
        std::optional<std::string> detail;
        std::optional<std::pair<double, double>> span;
    };
    const Row rows[] = {
        {"no end", 5, std::nullopt, "x = 1", std::pair{5.0, 9.0}},
        {"end after four seconds", 5, 12, "x = 1", std::pair{5.0, 12.0}},
        {"end within four seconds", 5, 6, "x = 1", std::pair{5.0, 9.0}},
        {"near the project end", 18, std::nullopt, "x = 1", std::pair{18.0, 20.0}},
        {"empty edit", 5, std::nullopt, "", std::nullopt},
        {"no edit text", 5, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Row& row : rows) {
        AgentSessionEvent edit = agentEvent(Kind::fileEdit, row.t, "Edit", "src-edit");
        edit.endT = row.endT;
        edit.detail = row.detail;
        const auto snippet = agentFileEditSnippet(edit, 20);
        // A fatal check, because the span and the snippet are dereferenced below and must be
        // present or absent together.
        ASSERT_EQ(snippet.has_value(), row.span.has_value()) << row.name;
        if (!snippet) continue;
        EXPECT_EQ(std::pair(snippet->startTime, snippet->endTime), *row.span) << row.name;
        EXPECT_EQ(snippet->zOrder, 96);
        EXPECT_EQ(snippet->position,
                  (TimelineAnnotationPosition{0.5, 0.5, TimelineAnnotationAnchor::center}));
        EXPECT_EQ(snippet->generationProvenance->targetKey, "agent:edit:src-edit");
        const auto& style = std::get<CodeSnippetStyle>(snippet->kind.value);
        EXPECT_EQ(style.fontFamily, "DejaVu Sans Mono");
        EXPECT_EQ(style.backgroundOpacity, 0.95);
    }

    AgentSessionEvent longEdit = agentEvent(Kind::fileEdit, 0, "Edit", "src");
    // Code has a larger limit than titles: 2000 characters are kept of these 2500.
    longEdit.detail = std::string(2500, 'c');
    EXPECT_EQ(std::get<CodeSnippetStyle>(agentFileEditSnippet(longEdit, 20)->kind.value).code,
              std::string(2000, 'c'));
}

// The count is in characters as a reader sees them, so a cut must never fall inside one. The
// family emoji is three code points and 11 bytes but counts as one. Four regional letters in a row
// pair up into two flags, so a count of 1 keeps two of them. CR LF counts as one, and each
// malformed byte counts as one and is passed through unchanged.
TEST_F(AgentSessionEditsTest, PrefixCountsUserPerceivedCharacters) {
    const std::string eAcute = "e\xCC\x81";  // e + combining acute
    const std::string family = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";  // woman ZWJ girl
    const std::string flag = "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA";   // two regional letters
    const std::string thumb = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";  // thumbs up + skin tone
    struct Row {
        const char* name;
        std::string text;
        std::size_t count;
        std::string expected;
    };
    const Row rows[] = {
        {"ascii", "abcdef", 3, "abc"},
        {"shorter than the count", "ab", 5, "ab"},
        {"combining mark", eAcute + eAcute + "x", 2, eAcute + eAcute},
        {"zero-width joiner", family + "x", 1, family},
        {"flag pair", flag + flag, 1, flag},
        {"emoji modifier", thumb + "!", 1, thumb},
        {"CR LF", "a\r\nb", 2, "a\r\n"},
        {"two-byte letters", "\xC3\xA4\xC3\xB6\xC3\xBC", 2, "\xC3\xA4\xC3\xB6"},
        {"malformed byte", "\xFF\xFEz", 2, "\xFF\xFE"},
        {"zero", "abc", 0, ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(userPerceivedPrefix(row.text, row.count), row.expected) << row.name;
}

// ---- The session pass --------------------------------------------------------------------------

struct SessionCase {
    TimelineProject project = sessionProject(20);
    ScriptedAgentPlanning planning;
    AgentSessionEvent prompt = agentEvent(Kind::prompt, 2, "Write the parser", "src-p");
    AgentSessionEvent edit = agentEvent(Kind::fileEdit, 5, "Edit parser.cpp", "src-e");
    AgentSessionEvent beat = agentEvent(Kind::beat, 12, "Show the result", "src-b");
    // Members are initialised in declaration order, so this must stay below beat, whose random id
    // it copies.
    Uuid beatChapterID = beat.id;

    SessionCase() {
        // Must come before the events are copied into the project; set later, the project's edit
        // would have no text and give no snippet.
        edit.detail = "int parse();";
        project.trackClips = {fixtureClip(fixtureID(1), "screen", 0, 20, 0, 20)};
        project.agentEvents = {prompt, edit, beat};
        project.chapters = {TimelineChapter{fixtureID(9), 0, "Manual chapter"}};
        // Carries the beat event's id, as a prompt chapter carries its prompt's, so a rerun can
        // replace it.
        planning.plan.chapters = {TimelineChapter{beat.id, 12, "Show the result"}};
        planning.plan.zoomSegments = {beatZoom(12, 15, "src-b")};
    }
};

TEST_F(AgentSessionEditsTest, SessionPassAddsChaptersCardsSnippetsAndBeatZooms) {
    SessionCase c;
    c.planning.takes = {{0, "term", "Terminal"}, {10, "editor", "Editor"}};
    generateAgentSessionEdits(c.project, c.planning);
    const TimelineProject& p = c.project;

    // The take split ran first and the beat planner saw its result.
    ASSERT_EQ(c.planning.beatPlanCalls, 1);
    // Two clips here mean the split at 10 s had been made before the planner was asked; the
    // project started with one screen clip.
    EXPECT_EQ(c.planning.beatPlanProjects.front().trackClips.size(), 2u);
    EXPECT_EQ(labelsOf(p, "screen"),
              (std::vector<std::optional<std::string>>{"Terminal", "Editor"}));

    // Existing and generated chapters end up in time order: the manual one at 0 s, the prompt at 2
    // s and the beat at 12 s.
    ASSERT_EQ(p.chapters.size(), 3u);
    EXPECT_EQ(p.chapters[0].title, "Manual chapter");
    EXPECT_EQ(p.chapters[1].id, c.prompt.id);
    EXPECT_EQ(p.chapters[2].id, c.beat.id);

    ASSERT_EQ(p.annotations.size(), 2u);
    EXPECT_EQ(p.annotations[0].generationProvenance->targetKey, "agent:prompt:src-p");
    EXPECT_EQ(p.annotations[1].generationProvenance->targetKey, "agent:edit:src-e");
    EXPECT_EQ(p.annotations[1].startTime, 5);

    ASSERT_EQ(p.zoomSegments.size(), 1u);
    EXPECT_EQ(p.zoomSegments[0].start, 12);
    // The merged items must leave each lane in order, since zooms and annotations are added to
    // lists that may already hold some.
    EXPECT_TRUE(fixtures::unsortedLanes(p).empty());
}

// An item's isUserEdited flag decides its fate on a rerun. A flagged item is kept but does not
// stop a new one being made for the same event, so the prompt ends up with two cards.
TEST_F(AgentSessionEditsTest, RerunReplacesUneditedItemsAndKeepsEditedOnes) {
    SessionCase c;
    generateAgentSessionEdits(c.project, c.planning);
    // The user edits the title card and the beat zoom.
    for (std::size_t i = 0; i < c.project.annotations.size(); ++i)
        if (c.project.annotations[i].generationProvenance->targetKey == "agent:prompt:src-p")
            c.project.annotations.update(
                i, [](auto& a) { a.generationProvenance->isUserEdited = true; });
    // Flagging the zoom also protects it from the overlap rule: the fresh beat zoom covers the
    // same 12 to 15 s, yet both remain.
    c.project.zoomSegments.update(0, [](auto& s) { s.generationProvenance->isUserEdited = true; });
    const TimelineProject firstRun = c.project;
    // Positions follow start time, so the card at 2 s comes first and the snippet at 5 s second.
    // The ids are read from a copy because the rerun changes the project.
    const Uuid editedCard = firstRun.annotations[0].id;
    const Uuid snippet = firstRun.annotations[1].id;
    // Each planning run makes its zooms anew.
    c.planning.plan.zoomSegments[0].id = Uuid::random();

    generateAgentSessionEdits(c.project, c.planning);
    const TimelineProject& p = c.project;

    // Chapters are replaced, not doubled.
    EXPECT_EQ(p.chapters.size(), 3u);
    // The edited card stays and a fresh one joins it; the unedited snippet is renewed.
    ASSERT_EQ(p.annotations.size(), 3u);
    EXPECT_TRUE(fixtures::findByID(p.annotations, editedCard));
    EXPECT_FALSE(fixtures::findByID(p.annotations, snippet));
    int promptCards = 0;
    for (const auto& a : p.annotations)
        if (a.generationProvenance->targetKey == "agent:prompt:src-p") ++promptCards;
    EXPECT_EQ(promptCards, 2);
    // The edited beat zoom stays beside the fresh one.
    EXPECT_EQ(p.zoomSegments.size(), 2u);
}

TEST_F(AgentSessionEditsTest, RerunWithoutEventsClearsGeneratedItemsButKeepsOldChapters) {
    SessionCase c;
    generateAgentSessionEdits(c.project, c.planning);
    c.project.agentEvents = {};
    // The scripted plan does not depend on the events, so it has to be emptied too, or the beat
    // zoom would be added again.
    c.planning.plan = {};
    generateAgentSessionEdits(c.project, c.planning);
    EXPECT_TRUE(c.project.annotations.empty());
    EXPECT_TRUE(c.project.zoomSegments.empty());
    // The prompt and beat chapters no longer match an event id, so they stay.
    EXPECT_EQ(c.project.chapters.size(), 3u);
}

// The new beat zoom covers 10 to 14 s. The generated zoom at 13 s overlaps it by a full second and
// goes; the one at 13.9995 s overlaps by half a millisecond, which is tolerated. The manual and
// edited zooms overlap by 2 s and stay because of what they are, and the last one never meets the
// beat zoom.
TEST_F(AgentSessionEditsTest, ZoomsOverlappingANewBeatZoomGiveWayOnlyWhenGeneratedAndUnedited) {
    SessionCase c;
    c.planning.plan.zoomSegments = {beatZoom(10, 14, "src-b")};
    TimelineZoomSegment manual = zoomSegment(11, 13, std::nullopt, false, false);
    TimelineZoomSegment generated = zoomSegment(13, 16, "activity:1");
    TimelineZoomSegment touching = zoomSegment(13.9995, 16, "activity:2");
    TimelineZoomSegment edited = zoomSegment(9, 12, "activity:3", true);
    TimelineZoomSegment apart = zoomSegment(16, 18, "activity:4");
    c.project.zoomSegments = {edited, manual, generated, touching, apart};

    generateAgentSessionEdits(c.project, c.planning);
    const auto& zooms = c.project.zoomSegments;
    EXPECT_TRUE(fixtures::findByID(zooms, manual.id));
    EXPECT_FALSE(fixtures::findByID(zooms, generated.id));
    EXPECT_TRUE(fixtures::findByID(zooms, touching.id));
    EXPECT_TRUE(fixtures::findByID(zooms, edited.id));
    EXPECT_TRUE(fixtures::findByID(zooms, apart.id));
    // Four zooms kept plus the new beat zoom.
    EXPECT_EQ(zooms.size(), 5u);
}

TEST_F(AgentSessionEditsTest, StorePassesAdvanceTheRevisionWithoutHistory) {
    SessionCase c;
    c.project.revision = 4;
    TimelineEditorStore store(c.project, {.reducer = reduceNothing});
    // Applied first so that the history is compared with its state after an ordinary edit rather
    // than with that of a new store.
    store.apply(TimelineEditOperation::SetPlayhead{1});
    const auto undoBefore = store.undoStack().size();

    generateAgentSessionEdits(store, c.planning);
    EXPECT_GT(store.project().revision, 4);
    EXPECT_NE(store.project().revision, store.lastSavedRevision()) << "autosave must see it";
    EXPECT_EQ(store.undoStack().size(), undoBefore);
    EXPECT_TRUE(store.redoStack().empty());
    EXPECT_EQ(store.project().annotations.size(), 2u);

    // A pass that finds nothing to change leaves the revision alone.
    store.markSaved();
    const int revision = store.project().revision;
    // No takes are scripted in this case, so the pass has nothing to split or label and must not
    // make a saved project look changed.
    EXPECT_EQ(splitClipsAtAgentTakes(store, c.planning), 0);
    EXPECT_EQ(store.project().revision, revision);

    // The same for the beat-zoom merge.
    TimelineProject resolved = store.project();
    // Replaces every zoom in the copy with one the store does not hold, so the merge has a real
    // change to make.
    resolved.zoomSegments = {beatZoom(1, 3, "src-x")};
    replaceAgentBeatZoomSegments(store, resolved);
    EXPECT_GT(store.project().revision, revision);
    EXPECT_EQ(store.undoStack().size(), undoBefore);
}

// ---- Merging freshly resolved beat zooms -------------------------------------------------------

TEST_F(AgentSessionEditsTest, ReplacingBeatZoomsKeepsUserEditsAndOtherZooms) {
    TimelineProject p = sessionProject(20);
    // Hidden beforehand, to show that the merge makes the zoom track visible again when it adds a
    // zoom.
    p.tracks[1].isVisible = false;
    TimelineZoomSegment edited = beatZoom(2, 4, "a");
    edited.generationProvenance->isUserEdited = true;
    TimelineZoomSegment stale = beatZoom(6, 8, "b");
    // Has no provenance and is recognised as a beat zoom by its source alone. As it cannot be
    // marked as edited, it is removed like the stale one.
    TimelineZoomSegment sourceOnly = zoomSegment(9, 10, std::nullopt, false, false);
    sourceOnly.source = "agentBeat";
    TimelineZoomSegment manual = zoomSegment(1, 2, std::nullopt, false, false);
    p.zoomSegments = {manual, edited, stale, sourceOnly};

    // The fresh copy of the edited zoom carries its id and must not be added twice.
    TimelineProject resolved = p;
    TimelineZoomSegment freshEdited = edited;
    freshEdited.generationProvenance->isUserEdited = false;
    freshEdited.start = 2.5;
    TimelineZoomSegment fresh = beatZoom(12, 14, "c");
    // The manual zoom is in here as well but is not a beat zoom, so it is not taken over a second
    // time.
    resolved.zoomSegments = {manual, freshEdited, fresh};

    replaceAgentBeatZoomSegments(p, resolved);
    ASSERT_EQ(p.zoomSegments.size(), 3u);
    EXPECT_EQ(p.zoomSegments[0].id, manual.id);
    // Compares the whole segment: the user's start of 2 s must survive although the fresh copy
    // with the same id starts at 2.5 s.
    EXPECT_EQ(p.zoomSegments[1], edited);
    EXPECT_EQ(p.zoomSegments[2].id, fresh.id);
    EXPECT_TRUE(p.tracks[1].isVisible);

    // Nothing incoming: unedited beat zooms still go, the zoom track's visibility stays.
    TimelineProject q = sessionProject(20);
    q.tracks[1].isVisible = false;
    q.zoomSegments = {stale, manual};
    // The resolved project has no zooms, so the stale beat zoom goes with nothing to take its
    // place.
    replaceAgentBeatZoomSegments(q, sessionProject(20));
    ASSERT_EQ(q.zoomSegments.size(), 1u);
    EXPECT_EQ(q.zoomSegments[0].id, manual.id);
    EXPECT_FALSE(q.tracks[1].isVisible);
}

}  // namespace
}  // namespace vexelo
