#pragma once

// The coach-mark tour's steps: which window shows each, which control it points at, its texts
// and how it moves on. The ten built-in steps are a constant of the program.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexelo {

// The window a step is shown in.
enum class TutorialSurface { recording, editor };

// `nextButton`: the callout's "Next" (or "Done") moves on; `onAction`: the window moves on when
// the user does what the step asks.
enum class TutorialAdvanceMode { nextButton, onAction };

enum class TutorialStepID {
    chooserNewRecording,
    sourcePicker,
    audioToggles,
    recordButton,
    editorPreview,
    timelineClips,
    zoomLane,
    privacyInspector,
    backgroundAndRatio,
    exportButton,
};

// The control a step points at; views publish their bounds under it.
enum class TutorialAnchorID {
    chooserNewRecording,
    sourcePicker,
    audioToggles,
    recordButton,
    editorPreview,
    timelineClips,
    zoomLane,
    privacyInspector,
    backgroundAndRatio,
    exportButton,
};

// The case's own name ("chooserNewRecording" ... "exportButton").
std::string_view rawValue(TutorialStepID id);
// Exactly the ten names; none for any other text.
std::optional<TutorialStepID> tutorialStepIDFromRawValue(std::string_view raw);
std::string_view rawValue(TutorialAnchorID anchor);
std::optional<TutorialAnchorID> tutorialAnchorIDFromRawValue(std::string_view raw);

struct TutorialStep {
    TutorialStepID id;
    TutorialSurface surface;
    TutorialAnchorID anchor;
    std::string title;
    std::string body;
    TutorialAdvanceMode advance;

    bool operator==(const TutorialStep&) const = default;
};

// The tour: four steps in the recording window, then six in the editor.
const std::vector<TutorialStep>& builtInTutorialSteps();

// The hint an `onAction` step's callout shows in place of a button.
inline constexpr const char* tutorialActionHint = "Click the highlighted control to continue";

}  // namespace vexelo
