/*
 * Holds the tour's fixed content and turns step and anchor ids into names and back. One name table
 * serves both enums by position: a value is cast to an index to find its name, and an index is
 * cast back to find the value. The steps are built once and handed out by reference; their order
 * in the list is the order in which the tour runs.
 */
#include "Vexelo/App/Onboarding/Tour/TutorialStep.h"

#include <array>
#include <utility>

namespace vexelo {

namespace {

// One table both ways; the anchors carry the steps' names.
constexpr std::array<std::string_view, 10> tutorialStepNames = {
    "chooserNewRecording", "sourcePicker",  "audioToggles", "recordButton",
    "editorPreview",       "timelineClips", "zoomLane",     "privacyInspector",
    "backgroundAndRatio",  "exportButton",
};

// The index of the match becomes the enum value: "zoomLane" is found at index 6 and gives the
// seventh case. Both enums must therefore list their cases in the table's order; a case moved in
// one of them would still compile but answer to another name. The comparison is exact, upper and
// lower case included.
template <class Enum>
std::optional<Enum> tutorialCaseNamed(std::string_view raw) {
    for (std::size_t i = 0; i < tutorialStepNames.size(); ++i)
        if (tutorialStepNames[i] == raw) return static_cast<Enum>(i);
    return std::nullopt;
}

}  // namespace

// No range check: the id must be one of the ten cases. The view points at a string literal, so it
// stays valid for the program's life.
std::string_view rawValue(TutorialStepID id) {
    return tutorialStepNames[static_cast<std::size_t>(id)];
}

std::optional<TutorialStepID> tutorialStepIDFromRawValue(std::string_view raw) {
    return tutorialCaseNamed<TutorialStepID>(raw);
}

std::string_view rawValue(TutorialAnchorID anchor) {
    return tutorialStepNames[static_cast<std::size_t>(anchor)];
}

std::optional<TutorialAnchorID> tutorialAnchorIDFromRawValue(std::string_view raw) {
    return tutorialCaseNamed<TutorialAnchorID>(raw);
}

const std::vector<TutorialStep>& builtInTutorialSteps() {
    using S = TutorialStepID;
    using A = TutorialAnchorID;
    constexpr auto recording = TutorialSurface::recording;
    constexpr auto editor = TutorialSurface::editor;
    constexpr auto next = TutorialAdvanceMode::nextButton;
    constexpr auto action = TutorialAdvanceMode::onAction;
    // Made once, at the first call, and constant from then on. Recording steps must come before
    // editor steps: the tour walks the list forward and jumps to the first editor entry. The first
    // and fourth steps wait for the user's action and get no button.
    static const std::vector<TutorialStep> steps = {
        {S::chooserNewRecording, recording, A::chooserNewRecording, "Start with a recording",
         "Create a new take from here. You can record a full display, a single window, or a "
         "selected area.",
         action},
        {S::sourcePicker, recording, A::sourcePicker, "Pick what Vexelo captures",
         "Choose the screen or app window on the left. For display captures, use Select Area "
         "when you only need part of the screen.",
         next},
        {S::audioToggles, recording, A::audioToggles, "Add audio and webcam only when needed",
         "System audio, microphone, and camera are optional. Turn on the inputs that match this "
         "recording.",
         next},
        {S::recordButton, recording, A::recordButton, "Record, then stop to open the editor",
         "Press Record when the preview looks right. Stop saves a project and opens the timeline "
         "editor automatically.",
         action},
        {S::editorPreview, editor, A::editorPreview, "Preview and scrub your edit",
         "This is your polished canvas. Press Space to play, or click and drag in the timeline "
         "to move the playhead.",
         next},
        {S::timelineClips, editor, A::timelineClips, "Trim and split the timeline",
         "Drag clip edges to trim. Use S to split at the playhead, or switch to the blade tool "
         "for quick cuts.",
         next},
        {S::zoomLane, editor, A::zoomLane, "Use zooms to guide attention",
         "Vexelo can infer zooms from context. You can also click the zoom lane to add your own "
         "pan and reframe segment.",
         next},
        {S::privacyInspector, editor, A::privacyInspector, "Hide sensitive details",
         "Open Privacy to draw redaction boxes or run auto-detection before sharing a recording.",
         next},
        {S::backgroundAndRatio, editor, A::backgroundAndRatio,
         "Frame the video for its destination",
         "Open the Background tab to style the canvas, and set the output ratio for demos, "
         "socials, or docs from the toolbar above.",
         next},
        {S::exportButton, editor, A::exportButton, "Export the final video",
         "Use Export in the toolbar above when you're ready. It renders the full timeline, "
         "including redactions, zooms, subtitles, webcam, overlays, cursor, and audio mix.",
         next},
    };
    return steps;
}

}  // namespace vexelo
