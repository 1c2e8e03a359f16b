#pragma once

// The editor's single-key shortcuts: play and pause, split, the timeline tools, deleting the
// selection with lift or ripple, stepping the playhead by frames and nudging the selected zoom
// item. Keys are matched by their position on a US layout; only Shift and Alt (Option) count.

#include <functional>

#include "Vexelo/Foundation/Uuid.h"

namespace vexelo {

class EditorPlaybackController;
class TimelineEditorStore;
struct TimelineEditorState;

enum class EditorKey { space, s, c, v, escape, r, t, backspace, leftArrow, rightArrow, other };

struct EditorKeyModifiers {
    bool shift = false;
    bool option = false;
};

struct EditorKeyContext {
    // A text field or text view of the window is being typed into.
    bool isTextInputFocused = false;
    // Segmented time fields in text-editing mode.
    int activeTimeFieldEdits = 0;
    // Stop the analysis of a drawn redaction or text replacement that is about to be deleted.
    std::function<void(const Uuid&)> cancelManualRedactionAnalysis;
    std::function<void(const Uuid&)> cancelTextReplacementAnalysis;
};

// Runs the key's action; true when the key is one of the editor's and was consumed, even when
// its action found nothing to do.
bool handleEditorKeyDown(EditorKey key, EditorKeyModifiers modifiers,
                         const EditorKeyContext& context, TimelineEditorStore& store,
                         TimelineEditorState& state, EditorPlaybackController& playback);

// Moves the playhead by `delta` seconds onto an exact frame, pausing playback first.
void stepPlayhead(double delta, TimelineEditorStore& store, TimelineEditorState& state,
                  EditorPlaybackController& playback);

}  // namespace vexelo
