/*
 * Turns one key press into an edit operation on the store, a change of tool in the editor state,
 * or a call to the playback controller. handleEditorKeyDown is the entry point: it gives way to
 * text entry first, then switches on the key and leaves the longer actions to the helpers above
 * it. Splits happen at the previewed time, which may be under the pointer, while frame steps start
 * from the store's playhead. Project edits go through store.apply, but fields of the editor state
 * are written directly.
 */
#include "Vexelo/Editor/Playback/EditorKeyboardShortcuts.h"

#include <algorithm>

#include "Vexelo/Editor/Playback/EditorPlaybackController.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

using Op = TimelineEditOperation;

// While paused, previewTime() can be the hovered or blade position instead of the playhead, so the
// cut falls where the preview stands. Without a selected clip, a single split applies nothing.
void splitAtPreviewTime(bool allClips, TimelineEditorStore& store,
                        EditorPlaybackController& playback) {
    const double at = playback.previewTime();
    if (allClips) {
        store.apply(Op::SplitAllClips{at});
        return;
    }
    if (const auto& clip = store.project().selectedClipID)
        store.apply(Op::SplitClip{*clip, at, TimelineSplitMode::selectedAtPlayhead});
}

// Works down a fixed order of selections and stops at the first deletion it applies. With both a
// zoom segment and an annotation selected, one press removes just the zoom segment. The lift or
// ripple mode reaches only the multi-item and the clip deletion.
void deleteSelection(TimelineDeleteMode mode, const EditorKeyContext& context,
                     TimelineEditorStore& store) {
    const TimelineProject& p = store.project();
    const auto cancelRedaction = [&](const Uuid& id) {
        if (context.cancelManualRedactionAnalysis) context.cancelManualRedactionAnalysis(id);
    };
    const auto cancelReplacement = [&](const Uuid& id) {
        if (context.cancelTextReplacementAnalysis) context.cancelTextReplacementAnalysis(id);
    };
    if (!p.selectedTimelineItems.empty()) {
        // Analyses are cancelled before the delete is applied, while the selection still lists
        // their ids.
        for (const TimelineSelectionItem& item : p.selectedTimelineItems) {
            if (const auto* r = std::get_if<TimelineSelectionItem::RedactionDetection>(&item.value))
                cancelRedaction(r->value);
            if (const auto* t =
                    std::get_if<TimelineSelectionItem::TextReplacementOverlay>(&item.value))
                cancelReplacement(t->value);
        }
        store.apply(Op::DeleteSelectedTimelineItems{mode});
        return;
    }
    if (p.selectedZoomSegmentID) {
        store.apply(Op::DeleteZoomSegment{*p.selectedZoomSegmentID});
        return;
    }
    if (p.selectedPunch3DSegmentID) {
        store.apply(Op::DeletePunch3DSegment{*p.selectedPunch3DSegmentID});
        return;
    }
    if (p.selectedZoomKeyframeID) {
        store.apply(Op::DeleteZoomKeyframe{*p.selectedZoomKeyframeID});
        return;
    }
    if (p.selectedAnnotationID) {
        store.apply(Op::DeleteAnnotation{*p.selectedAnnotationID});
        return;
    }
    if (const auto& id = p.selectedRedactionDetectionID) {
        // Only drawn redactions go by key; detected ones stay until the user removes them
        // in the inspector.
        const bool drawn = std::any_of(
            p.redactionDetections.begin(), p.redactionDetections.end(), [&](const auto& d) {
                return d.id == *id && d.origin == TimelineRedactionOrigin::manual;
            });
        if (drawn) {
            // `id` refers into the store's project, so its value is copied before calls that may
            // change that project.
            const Uuid target = *id;
            cancelRedaction(target);
            store.apply(Op::DeleteRedactionDetection{target});
            return;
        }
    }
    if (const auto& id = p.selectedTextReplacementOverlayID) {
        const Uuid target = *id;
        cancelReplacement(target);
        store.apply(Op::DeleteTextReplacementOverlay{target});
        return;
    }
    store.apply(Op::DeleteSelectedClip{mode});
}

// The result tells whether a zoom item is selected, not whether it moved: an id that matches
// nothing still gives true, so the caller does not step the playhead instead. A segment is tried
// before a keyframe.
bool nudgeSelectedZoomItem(double delta, TimelineEditorStore& store) {
    const TimelineProject& p = store.project();
    if (!p.selectedZoomSegmentID && !p.selectedZoomKeyframeID) return false;
    if (const auto& id = p.selectedZoomSegmentID) {
        for (const auto& segment : p.zoomSegments) {
            if (segment.id != *id) continue;
            // Both ends shift by the same delta, which keeps the length: 2.0 to 3.5 nudged by 0.1
            // asks for 2.1 to 3.6.
            store.apply(Op::SetZoomSegmentRange{segment.id, segment.start + delta,
                                                segment.end + delta, TimelineClipEditMode::move});
            return true;
        }
    }
    if (const auto& id = p.selectedZoomKeyframeID) {
        for (const auto& keyframe : p.zoomKeyframes) {
            if (keyframe.id != *id) continue;
            store.apply(Op::MoveZoomKeyframe{keyframe.id, keyframe.t + delta});
            return true;
        }
    }
    return true;
}

void toggleTool(TimelineEditorState& state, TimelineInteractionMode mode) {
    state.interactionMode = state.interactionMode == mode ? TimelineInteractionMode::select : mode;
}

}  // namespace

// The hover and cut previews are cleared because previewTime() prefers them to the playhead; left
// set, they would pull a later refresh back to the pointer's position.
void stepPlayhead(double delta, TimelineEditorStore& store, TimelineEditorState& state,
                  EditorPlaybackController& playback) {
    if (state.isPlaying) playback.pausePlayback();
    state.hoverPreviewTime.reset();
    state.cutPreviewTime.reset();
    state.cutPreviewIsAllowed.reset();
    state.cutPreviewIsOverTimelineItem = false;
    double t = store.project().playhead + delta;
    // Written as a negated comparison so that NaN becomes 0 as well. In a 10 s project, 9.9 plus
    // 0.333 is cut to 10.
    if (!(t > 0)) t = 0;
    t = std::min(store.project().duration, t);
    store.apply(Op::SetPlayhead{t});
    // A zero tolerance asks for the exact frame; without it the seek would take one of the
    // policy's tolerances.
    playback.seekPlayers(t, false, MovieTime::make(0, 600));
}

bool handleEditorKeyDown(EditorKey key, EditorKeyModifiers modifiers,
                         const EditorKeyContext& context, TimelineEditorStore& store,
                         TimelineEditorState& state, EditorPlaybackController& playback) {
    // Returning false leaves the key to the field being edited, so typing an "s" does not split a
    // clip.
    if (context.isTextInputFocused || context.activeTimeFieldEdits > 0) return false;
    switch (key) {
        case EditorKey::space:
            playback.togglePlayback();
            return true;
        case EditorKey::s: {
            const bool all = state.splitScope == TimelineSplitScope::all;
            // Shift inverts the chosen scope for this one press: it splits all clips when the
            // scope is a single clip, and the reverse.
            splitAtPreviewTime(modifiers.shift ? !all : all, store, playback);
            return true;
        }
        case EditorKey::c:
            state.interactionMode = TimelineInteractionMode::blade;
            return true;
        case EditorKey::v:
        case EditorKey::escape:
            state.interactionMode = TimelineInteractionMode::select;
            return true;
        case EditorKey::r:
            toggleTool(state, TimelineInteractionMode::drawRedaction);
            return true;
        case EditorKey::t:
            toggleTool(state, TimelineInteractionMode::drawTextReplacement);
            return true;
        case EditorKey::backspace:
            deleteSelection(modifiers.shift ? TimelineDeleteMode::ripple : TimelineDeleteMode::lift,
                            context, store);
            return true;
        case EditorKey::leftArrow:
        case EditorKey::rightArrow: {
            // Frames become seconds at the export rate: at 30 fps, Shift with the left arrow gives
            // -10 / 30, about -0.333 s.
            const double fps = rawValue(store.project().exportSettings.fps);
            const double frames =
                (key == EditorKey::rightArrow ? 1 : -1) * (modifiers.shift ? 10 : 1);
            const double delta = frames / fps;
            if (modifiers.option && nudgeSelectedZoomItem(delta, store)) return true;
            stepPlayhead(delta, store, state, playback);
            return true;
        }
        case EditorKey::other:
            break;
    }
    return false;
}

}  // namespace vexelo
