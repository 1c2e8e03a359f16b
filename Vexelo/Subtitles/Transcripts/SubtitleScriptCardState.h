#pragma once

// What the subtitles tab's "Script" card and its paste sheet show and do, apart from the
// widgets: the view state that lives as long as the editor view, the cues the sheet would
// create now, its summary line, and the actions of its buttons and of the file panel.
// Every reading takes the store's current project, so nothing here goes stale.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

class TimelineEditorStore;

struct SubtitleScriptCardState {
    bool isSubtitleScriptSheetPresented = false;
    std::string subtitleScriptDraft;
    bool subtitleScriptAlignToBeats = true;
    bool subtitleScriptReplaceExisting = false;
    bool isSubtitleFileImporterPresented = false;
    // An empty message counts as none.
    std::optional<std::string> subtitleImportError;

    // What the file panel hands back when it closes.
    struct FilePanelResult {
        // The panel's own failure, described.
        std::optional<std::string> failure;
        // Empty when the user cancelled.
        std::vector<std::filesystem::path> files;
    };

    // "Paste Script": replacing is proposed whenever there is something to replace.
    void openSubtitleScriptSheet(const TimelineProject& project);
    // "Import": an earlier failure's message goes at once.
    void openSubtitleFileImporter();
    void cancelSubtitleScriptSheet();
    // "Create Subtitles": installs the planned cues and empties the draft; nothing without cues.
    void createSubtitlesFromScript(TimelineEditorStore& store);
    // The file panel's completion: the chosen file's cues replace the project's subtitles, or
    // the failure's message is kept for the card.
    void importSubtitleFile(TimelineEditorStore& store, const FilePanelResult& result);

    std::vector<TimelineSubtitleSegment> plannedScriptCues(const TimelineProject& project) const;
    // "Enter one subtitle per line." or "3 cues, 0:10 to 0:13".
    std::string subtitleScriptSummary(const TimelineProject& project) const;
    bool canCreateSubtitles(const TimelineProject& project) const;
    // The align option is offered only when the project has beats.
    static bool hasProjectBeats(const TimelineProject& project);
    static bool showsReplaceOption(const TimelineProject& project);
    std::optional<std::string> visibleImportError() const;

    // Whole minutes and seconds, "%d:%02d"; negative times read 0:00.
    static std::string formatScriptCueTime(double seconds);
};

}  // namespace vexelo
