/*
 * Turns a pasted script or a chosen subtitle file into cues in the store, and derives the card's
 * texts and button states. Summary, create button and create action each plan the cues again from
 * the same draft, beat option and playhead, so the sheet describes what the button would install.
 * The file route skips that planning: it parses the file and keeps a failure as a message for the
 * card.
 */
#include "Vexelo/Subtitles/Transcripts/SubtitleScriptCardState.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Subtitles/Transcripts/SubtitleCuePlanner.h"
#include "Vexelo/TimelineEditor/Import/TimelineSubtitleImport.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

void SubtitleScriptCardState::openSubtitleScriptSheet(const TimelineProject& project) {
    // Set anew at each opening, so a choice made in an earlier visit does not carry over. The
    // draft is left alone.
    subtitleScriptReplaceExisting = !project.subtitleSegments.empty();
    isSubtitleScriptSheetPresented = true;
}

void SubtitleScriptCardState::openSubtitleFileImporter() {
    subtitleImportError.reset();
    isSubtitleFileImporterPresented = true;
}

void SubtitleScriptCardState::cancelSubtitleScriptSheet() {
    // The draft stays, so reopening the sheet shows the unfinished text again.
    isSubtitleScriptSheetPresented = false;
}

void SubtitleScriptCardState::createSubtitlesFromScript(TimelineEditorStore& store) {
    const auto cues = plannedScriptCues(store.project());
    if (cues.empty()) return;
    importSubtitleSegments(store, cues, subtitleScriptReplaceExisting);
    // Cleared only after the import returns; an exception from it leaves the draft and the open
    // sheet as they were.
    subtitleScriptDraft.clear();
    isSubtitleScriptSheetPresented = false;
}

void SubtitleScriptCardState::importSubtitleFile(TimelineEditorStore& store,
                                                 const FilePanelResult& result) {
    // Lowered first so that failure and cancel also leave the panel closed.
    isSubtitleFileImporterPresented = false;
    if (result.failure) {
        subtitleImportError = *result.failure;
        return;
    }
    if (result.files.empty()) return;
    try {
        const std::string bytes = readFileText(result.files.front());
        importSubtitleSegments(store, subtitleSegmentsFromFileContents(bytes), true);
        subtitleImportError.reset();
    } catch (const SubtitleImportError& error) {
        subtitleImportError = error.what();
    } catch (const FileError& error) {
        subtitleImportError = error.what();
    }
}

std::vector<TimelineSubtitleSegment> SubtitleScriptCardState::plannedScriptCues(
    const TimelineProject& project) const {
    return SubtitleCuePlanner::cuesFromScript(subtitleScriptDraft, project,
                                              subtitleScriptAlignToBeats, project.playhead);
}

std::string SubtitleScriptCardState::subtitleScriptSummary(const TimelineProject& project) const {
    const auto cues = plannedScriptCues(project);
    if (cues.empty()) return "Enter one subtitle per line.";
    return fmt::format("{} cue{}, {} to {}", cues.size(), cues.size() == 1 ? "" : "s",
                       formatScriptCueTime(cues.front().start),
                       formatScriptCueTime(cues.back().end));
}

bool SubtitleScriptCardState::canCreateSubtitles(const TimelineProject& project) const {
    return !plannedScriptCues(project).empty();
}

bool SubtitleScriptCardState::hasProjectBeats(const TimelineProject& project) {
    return !SubtitleCuePlanner::beatBoundaries(project).empty();
}

bool SubtitleScriptCardState::showsReplaceOption(const TimelineProject& project) {
    return !project.subtitleSegments.empty();
}

std::optional<std::string> SubtitleScriptCardState::visibleImportError() const {
    if (!subtitleImportError || subtitleImportError->empty()) return std::nullopt;
    return subtitleImportError;
}

std::string SubtitleScriptCardState::formatScriptCueTime(double seconds) {
    double whole = std::floor(seconds);
    // Written as a negated test so that NaN, which fails every comparison, also becomes 0.
    if (!(whole > 0)) whole = 0;
    // Far beyond any project, but kept from overflowing the integer.
    whole = std::min(whole, double(std::numeric_limits<std::int64_t>::max() / 2));
    const auto total = static_cast<std::int64_t>(whole);
    // There is no hour part: 75.9 is floored to 75 and gives 1:15, while 3600 gives 60:00.
    return fmt::format("{}:{:02}", total / 60, total % 60);
}

}  // namespace vexelo
