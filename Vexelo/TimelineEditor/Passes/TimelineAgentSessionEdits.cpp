/*
 * Builds clip labels, chapters, title cards, code snippets and zooms from the project's agent
 * events, with the planner supplying the window takes and the items derived from beats. The full
 * pass splits and labels clips, asks for the beat plan, removes what an earlier run left, adds the
 * fresh items and finally sorts the lanes it touched. Earlier annotations and zooms are recognised
 * by their provenance, meaning a target-key prefix and the user-edited flag, and earlier chapters
 * by the ids of their events. The overloads that take a store run the same work inside one change
 * without an undo step.
 */
#include "Vexelo/TimelineEditor/Passes/TimelineAgentSessionEdits.h"

#include <algorithm>
#include <set>

#include "Vexelo/Foundation/UTF8.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineLaneOrder.h"
#include "Vexelo/TimelineEditor/Ripple/TimelineRippleDelete.h"

namespace vexelo {

namespace {

// Titles and cards hold this many characters of a prompt; snippets this many of an edit.
constexpr std::size_t promptTitleLength = 100;
constexpr std::size_t snippetCodeLength = 2000;
constexpr double promptTitleCardSeconds = 3;
constexpr double snippetShortestSeconds = 4;
// A take's time may sit this far after a clip's start and still count as showing it.
constexpr double takeTimeTolerance = 0.000001;
// Overlaps of a millisecond or less do not make an older zoom give way to a new beat zoom.
constexpr double zoomOverlapTolerance = 0.001;

// ---- Generated items -------------------------------------------------------------------------

bool isUneditedAgentAnnotation(const TimelineAnnotation& annotation) {
    // An annotation without provenance never matches, nor does one marked as user-edited, so a
    // rerun keeps both.
    const auto& provenance = annotation.generationProvenance;
    return provenance && !provenance->isUserEdited &&
           provenance->targetKey.starts_with(agentAnnotationTargetKeyPrefix);
}

// The tolerance shortens the earlier end. Zooms at 1 to 3 s and 2.9995 to 5 s do not overlap here,
// since 2.9995 is not below 2.999; if the second began at 2.5 s they would.
bool overlapsByMoreThanTolerance(const TimelineZoomSegment& a, const TimelineZoomSegment& b) {
    return std::max(a.start, b.start) < std::min(a.end, b.end) - zoomOverlapTolerance;
}

// An earlier run's beat zoom, or an unedited generated zoom that a new beat zoom now covers.
bool givesWayToBeatZooms(const TimelineZoomSegment& segment,
                         const std::vector<TimelineZoomSegment>& beatZooms) {
    // The user-edited test has to come before the prefix test, or a beat zoom the user has
    // adjusted would be dropped on the next run.
    const auto& provenance = segment.generationProvenance;
    if (!provenance || provenance->isUserEdited) return false;
    if (provenance->targetKey && provenance->targetKey->starts_with(agentBeatZoomTargetKeyPrefix))
        return true;
    // Generated zooms of other kinds go only where a new beat zoom covers them; with no new beat
    // zooms they all stay.
    return std::any_of(beatZooms.begin(), beatZooms.end(), [&](const TimelineZoomSegment& beat) {
        return overlapsByMoreThanTolerance(segment, beat);
    });
}

}  // namespace

// User-edited beat zooms count here too, so callers that must spare them test the flag themselves.
bool isAgentBeatZoomSegment(const TimelineZoomSegment& segment) {
    if (segment.source == "agentBeat") return true;
    const auto& provenance = segment.generationProvenance;
    return provenance && provenance->targetKey &&
           provenance->targetKey->starts_with(agentBeatZoomTargetKeyPrefix);
}

// The chapter reuses the event's id, which lets a rerun replace it instead of adding a second one.
TimelineChapter agentPromptChapter(const AgentSessionEvent& prompt) {
    return TimelineChapter{prompt.id, prompt.t,
                           userPerceivedPrefix(prompt.label, promptTitleLength)};
}

TimelineAnnotation agentPromptTitleCard(const AgentSessionEvent& prompt, double projectDuration) {
    TitleCardStyle style;
    style.text = userPerceivedPrefix(prompt.label, promptTitleLength);
    style.fontFamily = annotationTextFontFamily;
    style.fontSize = 48;
    style.fontWeight = TimelineAnnotationFontWeight::bold;
    style.textColor = {1, 1, 1, 1};
    style.backgroundColor = {0, 0, 0, 0.7};
    style.backgroundOpacity = 0.7;
    style.cornerRadius = 12;
    style.paddingH = 32;
    style.paddingV = 20;

    TimelineAnnotation card;
    card.id = Uuid::random();
    card.kind.value = style;
    card.startTime = prompt.t;
    // A prompt at 58 s in a 60 s project gets a card that ends at 60 s, not 61 s.
    card.endTime = std::min(prompt.t + promptTitleCardSeconds, projectDuration);
    card.position = {0.5, 0.1, TimelineAnnotationAnchor::top};
    card.entranceAnimation = TimelineAnnotationAnimation::defaultFade();
    card.exitAnimation = TimelineAnnotationAnimation::defaultFade();
    card.zOrder = 95;
    // The card's own id is random, so this key's prefix is what marks it for removal on the next
    // run.
    card.generationProvenance = TimelineAnnotationGenerationProvenance{
        1, std::string(agentAnnotationTargetKeyPrefix) + "prompt:" + prompt.sourceUUID, false};
    return card;
}

std::optional<TimelineAnnotation> agentFileEditSnippet(const AgentSessionEvent& fileEdit,
                                                       double projectDuration) {
    if (!fileEdit.detail || fileEdit.detail->empty()) return std::nullopt;

    CodeSnippetStyle style;
    style.code = userPerceivedPrefix(*fileEdit.detail, snippetCodeLength);
    style.fontFamily = annotationCodeFontFamily;
    style.fontSize = 16;
    style.textColor = {0.85, 0.9, 0.95, 1};
    style.backgroundColor = {0.1, 0.1, 0.12, 0.95};
    style.backgroundOpacity = 0.95;
    style.cornerRadius = 10;
    style.paddingH = 20;
    style.paddingV = 16;

    TimelineAnnotation snippet;
    snippet.id = Uuid::random();
    snippet.kind.value = style;
    snippet.startTime = fileEdit.t;
    // An edit from 10 s to 11 s is shown until 14 s, and one from 10 s to 20 s until 20 s. A
    // missing end time counts as the start and so gives the shortest length. The project's
    // duration caps the result last, so a snippet near the end may be shorter than that.
    snippet.endTime = std::min(projectDuration, std::max(fileEdit.endT.value_or(fileEdit.t),
                                                         fileEdit.t + snippetShortestSeconds));
    snippet.position = {0.5, 0.5, TimelineAnnotationAnchor::center};
    snippet.entranceAnimation = TimelineAnnotationAnimation::defaultFade();
    snippet.exitAnimation = TimelineAnnotationAnimation::defaultFade();
    snippet.zOrder = 96;
    snippet.generationProvenance = TimelineAnnotationGenerationProvenance{
        1, std::string(agentAnnotationTargetKeyPrefix) + "edit:" + fileEdit.sourceUUID, false};
    return snippet;
}

// Relies on `takes` being in time order: the first search keeps the last match, the second stops
// at the first one.
void tagClipsWithAgentTakes(TimelineProject& project,
                            const std::vector<TimelineAgentWindowTake>& takes) {
    if (takes.empty()) return;
    std::set<std::string> screenTrackIDs;
    for (const TimelineTrack& track : project.tracks)
        if (track.kind == TimelineTrackKind::screencast) screenTrackIDs.insert(track.id);
    if (screenTrackIDs.empty()) return;

    for (TimelineTrackClip& clip : project.trackClips) {
        if (!screenTrackIDs.contains(clip.trackID)) continue;
        // With takes at 0, 5 and 9 s, a clip starting at 5 s gets the take at 5 s. The tolerance
        // gives the same answer for a clip whose start was rounded to just below 5 s.
        const TimelineAgentWindowTake* take = nullptr;
        for (const TimelineAgentWindowTake& candidate : takes)
            if (candidate.time <= clip.start + takeTimeTolerance) take = &candidate;
        if (!take) {
            // A clip that starts before the first take shows the first take that begins inside it.
            for (const TimelineAgentWindowTake& candidate : takes) {
                // With a first take at 3 s, a clip from 0 to 5 s is labelled with it. A take that
                // begins right at the clip's end does not count as inside.
                if (candidate.time < clip.end - takeTimeTolerance) {
                    take = &candidate;
                    break;
                }
            }
        }
        // A clip that ends before the first take keeps the label it had.
        if (!take) continue;
        clip.sourceIdentifier = take->windowKey;
        clip.sourceLabel = take->windowName;
    }
}

int splitClipsAtAgentTakes(TimelineProject& project, const TimelineAgentPlanning& planning) {
    const std::vector<TimelineAgentWindowTake> takes =
        planning.windowTakes(project.agentEvents.toVector());
    int splits = 0;
    // The first take starts the recording: only later changes of window cut the clips.
    for (std::size_t i = 1; i < takes.size(); ++i) {
        // Comparing clip counts tells whether the split cut anything. A take that cuts clips on
        // several tracks still counts once, and one that adds no clip is not counted.
        const std::size_t clipsBefore = project.trackClips.size();
        splitClipTracks(project, takes[i].time);
        if (project.trackClips.size() > clipsBefore) ++splits;
    }
    // Labelling comes after the splits so that each piece gets the label of its own window. It
    // also runs when a single take caused no split.
    tagClipsWithAgentTakes(project, takes);
    return splits;
}

void generateAgentSessionEdits(TimelineProject& project, const TimelineAgentPlanning& planning) {
    splitClipsAtAgentTakes(project, planning);
    // The plan is made from the project as split above, while the items of an earlier run are
    // still in it. It is kept because both the removal and the additions below use its zooms.
    const TimelineAgentBeatPlan plan = planning.beatPlan(project);

    // Prompt and beat chapters are found again by their events' ids.
    std::set<Uuid> generatedChapterIDs;
    for (const AgentSessionEvent& event : project.agentEvents)
        if (event.kind == AgentSessionEventKind::prompt ||
            event.kind == AgentSessionEventKind::beat)
            generatedChapterIDs.insert(event.id);
    erase_if(project.chapters, [&](const TimelineChapter& chapter) {
        return generatedChapterIDs.contains(chapter.id);
    });
    // This has to run before the new zooms are appended, because they carry the same beat prefix
    // and would be taken for an earlier run's.
    erase_if(project.zoomSegments, [&](const TimelineZoomSegment& segment) {
        return givesWayToBeatZooms(segment, plan.zoomSegments);
    });
    erase_if(project.annotations, isUneditedAgentAnnotation);

    // Beat events add nothing in this loop; their chapters and zooms come from the plan.
    for (const AgentSessionEvent& event : project.agentEvents) {
        if (event.kind == AgentSessionEventKind::prompt) {
            project.chapters.push_back(agentPromptChapter(event));
            project.annotations.push_back(agentPromptTitleCard(event, project.duration));
        } else if (event.kind == AgentSessionEventKind::fileEdit) {
            if (auto snippet = agentFileEditSnippet(event, project.duration))
                project.annotations.push_back(std::move(*snippet));
        }
    }
    project.chapters.append(TimelineChapterLane(plan.chapters));
    project.zoomSegments.append(TimelineZoomSegmentLane(plan.zoomSegments));

    // The appends above put beat chapters behind all prompt chapters whatever their times, so the
    // lanes are brought back into order here.
    sortChapters(project);
    sortZoomSegments(project);
    sortAnnotations(project);
}

void replaceAgentBeatZoomSegments(TimelineProject& project, const TimelineProject& resolved) {
    // The segments are copied out before anything is removed, so the result holds even if
    // `resolved` and `project` are the same object.
    std::vector<TimelineZoomSegment> incoming;
    for (const TimelineZoomSegment& segment : resolved.zoomSegments)
        if (isAgentBeatZoomSegment(segment)) incoming.push_back(segment);

    erase_if(project.zoomSegments, [](const TimelineZoomSegment& segment) {
        return isAgentBeatZoomSegment(segment) &&
               !(segment.generationProvenance && segment.generationProvenance->isUserEdited);
    });
    // A user-edited beat zoom keeps its place; the fresh copy with the same id is not added.
    std::set<Uuid> keptIDs;
    // Ids are gathered from the whole zoom lane after the removal, so a fresh zoom is skipped when
    // any remaining segment has its id. The time map is not needed for comparing ids.
    project.zoomSegments.forEachStored([&](const TimelineZoomSegment& segment, const LaneTimeMap&) {
        keptIDs.insert(segment.id);
    });
    for (const TimelineZoomSegment& segment : incoming)
        if (!keptIDs.contains(segment.id)) project.zoomSegments.insertByTime(segment);

    sortZoomSegments(project);
    // The test looks at what was resolved, not at what was inserted, so the track is revealed even
    // if every fresh zoom gave way to a kept one.
    if (!incoming.empty()) revealTrack(project, TimelineTrackKind::zoom);
}

int splitClipsAtAgentTakes(TimelineEditorStore& store, const TimelineAgentPlanning& planning) {
    // The change callback returns nothing, so the count is carried out through this captured
    // variable.
    int splits = 0;
    store.changeProject(
        [&](TimelineProject& project) { splits = splitClipsAtAgentTakes(project, planning); },
        TimelineProjectChangeHistory::noUndoStep);
    return splits;
}

void generateAgentSessionEdits(TimelineEditorStore& store, const TimelineAgentPlanning& planning) {
    store.changeProject(
        [&](TimelineProject& project) { generateAgentSessionEdits(project, planning); },
        TimelineProjectChangeHistory::noUndoStep);
}

void installAgentSession(TimelineEditorStore& store, const std::vector<AgentSessionEvent>& events,
                         double clockOffset) {
    // Events and offset are set in one change, so no revision pairs new events with the old
    // offset. Chapters, cards and zooms are not regenerated here.
    store.changeProject(
        [&](TimelineProject& project) {
            project.agentEvents = events;
            project.agentClockOffset = clockOffset;
        },
        TimelineProjectChangeHistory::noUndoStep);
}

void replaceAgentBeatZoomSegments(TimelineEditorStore& store, const TimelineProject& resolved) {
    store.changeProject(
        [&](TimelineProject& project) { replaceAgentBeatZoomSegments(project, resolved); },
        TimelineProjectChangeHistory::noUndoStep);
}

}  // namespace vexelo
