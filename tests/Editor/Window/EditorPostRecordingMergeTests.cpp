/*
 * Checks how the results of processing after a recording are merged into a project the user may
 * already have edited. Agent events, their clock offset and whatever the agent generated come from
 * the resolved project, while the user's chapters, annotations and suggestions stay from the open
 * one. The first test compares the merged project part by part; the second applies the merge
 * through the store and checks undo, redo and a repeated merge.
 */
#include <gtest/gtest.h>

#include "Vexelo/Editor/Window/EditorPostRecordingMerge.h"
#include "Vexelo/Foundation/RecordedLane.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace {

AgentSessionEvent mergePrompt(double t) {
    AgentSessionEvent event;
    event.id = Uuid::random();
    event.t = t;
    event.kind = AgentSessionEventKind::prompt;
    event.label = "prompt";
    return event;
}

// The target key marks an annotation as generated; without one it has no provenance and counts as
// the user's own. The edited flag is ignored when there is no key.
TimelineAnnotation mergeAnnotation(double start, std::optional<std::string> targetKey,
                                   bool userEdited = false) {
    TimelineAnnotation annotation;
    annotation.id = Uuid::random();
    annotation.startTime = start;
    annotation.endTime = start + 1;
    if (targetKey)
        annotation.generationProvenance =
            TimelineAnnotationGenerationProvenance{1, *targetKey, userEdited};
    return annotation;
}

TimelineAutoEditSuggestion mergeSuggestion(bool fromAgent) {
    TimelineAutoEditSuggestion suggestion;
    suggestion.id = Uuid::random();
    if (fromAgent) suggestion.source = TimelineAutoEditSuggestionSource::agentSession;
    return suggestion;
}

// Builds two projects that differ in each part the merge handles. Of the four open annotations
// only the unedited one with the exact agent key may be replaced: an edit, a prefix in another
// case or a missing provenance each protects one.
struct MergeFixture {
    TimelineProject open;
    TimelineProject resolved;
    AgentSessionEvent oldPrompt = mergePrompt(1);
    AgentSessionEvent newPrompt = mergePrompt(2);
    TimelineChapter userChapter{Uuid::random(), 3, "Mine"};
    TimelineAnnotation edited = mergeAnnotation(4, "agent:prompt:1", true);
    TimelineAnnotation caseDiffers = mergeAnnotation(5, "Agent:prompt:1");
    TimelineAnnotation userOwn = mergeAnnotation(6, std::nullopt);
    TimelineAnnotation staleAgent = mergeAnnotation(7, "agent:prompt:1");
    TimelineAnnotation freshAgent = mergeAnnotation(0.5, "agent:prompt:2");
    TimelineAutoEditSuggestion userSuggestion = mergeSuggestion(false);
    TimelineAutoEditSuggestion staleAgentSuggestion = mergeSuggestion(true);
    TimelineAutoEditSuggestion freshAgentSuggestion = mergeSuggestion(true);

    MergeFixture() {
        open.agentEvents = AgentEventLane(std::vector{oldPrompt});
        open.agentClockOffset = 4;
        // The first chapter shares its ID with the old prompt, which ties it to the agent. The
        // user's chapter has an ID that matches no event.
        open.chapters.assign({TimelineChapter{oldPrompt.id, 1, "old"}, userChapter});
        open.annotations =
            TimelineAnnotationLane(std::vector{edited, caseDiffers, userOwn, staleAgent});
        open.autoEditSuggestions.assign({staleAgentSuggestion, userSuggestion});

        resolved.agentEvents = AgentEventLane(std::vector{newPrompt});
        resolved.agentClockOffset = 1.5;
        resolved.chapters.assign({TimelineChapter{newPrompt.id, 2, "new"}});
        resolved.annotations = TimelineAnnotationLane(std::vector{freshAgent});
        // The user's suggestion is in both projects, so the merge must not add it twice.
        resolved.autoEditSuggestions.assign({freshAgentSuggestion, userSuggestion});
    }
};

TEST(EditorPostRecordingMerge, AgentPartsAreReplacedAndTheUsersWorkStays) {
    MergeFixture f;
    const TimelineProject merged = mergedPostRecordingProject(f.open, f.resolved);

    EXPECT_EQ(merged.agentEvents.toVector(), f.resolved.agentEvents.toVector());
    EXPECT_EQ(merged.agentClockOffset, 1.5) << "the offset is the agent's, even when changed";

    std::vector<std::string> chapters;
    for (const TimelineChapter& chapter : merged.chapters) chapters.push_back(chapter.title);
    EXPECT_EQ(chapters, (std::vector<std::string>{"new", "Mine"})) << "user's stay, by start";

    std::vector<Uuid> annotations;
    for (const TimelineAnnotation& a : merged.annotations) annotations.push_back(a.id);
    // The order follows the start times 0.5, 4, 5 and 6, and the stale agent annotation at 7 is
    // gone.
    EXPECT_EQ(annotations,
              (std::vector<Uuid>{f.freshAgent.id, f.edited.id, f.caseDiffers.id, f.userOwn.id}));

    std::vector<Uuid> suggestions;
    for (const auto& s : merged.autoEditSuggestions) suggestions.push_back(s.id);
    // Suggestions are not sorted by time: the user's come first, then the agent's, and the fresh
    // agent suggestion becomes the selected one.
    EXPECT_EQ(suggestions, (std::vector<Uuid>{f.userSuggestion.id, f.freshAgentSuggestion.id}));
    EXPECT_EQ(merged.selectedAutoEditSuggestionID, f.freshAgentSuggestion.id);

    // Without agent suggestions the selection is cleared.
    f.resolved.autoEditSuggestions.assign({});
    EXPECT_EQ(mergedPostRecordingProject(f.open, f.resolved).selectedAutoEditSuggestionID,
              std::nullopt);
}

TEST(EditorPostRecordingMerge, TheMergeIsOneUndoStepWithANewRevision) {
    MergeFixture f;
    TimelineEditorStore store(f.open);
    const int revision = store.project().revision;
    const std::size_t undoDepth = store.undoStack().size();
    ASSERT_TRUE(applyPostRecordingMerge(store, f.resolved));
    EXPECT_NE(store.project().revision, revision);
    EXPECT_EQ(store.undoStack().size(), undoDepth + 1);
    EXPECT_EQ(store.project().agentClockOffset, 1.5);
    // One undo brings back the old offset and both old chapters, so no part of the merge is left
    // behind.
    store.undo();
    EXPECT_EQ(store.project().agentClockOffset, 4);
    EXPECT_EQ(store.project().chapters.size(), 2u);

    // Merging the same results again changes nothing further.
    store.redo();
    const int merged = store.project().revision;
    // The redo above restores the merged state first. A merge that finds nothing to change returns
    // false and leaves the revision alone, so a repeated run does not mark the project as changed.
    EXPECT_FALSE(applyPostRecordingMerge(store, f.resolved));
    EXPECT_EQ(store.project().revision, merged);
}

}  // namespace
}  // namespace vexelo
