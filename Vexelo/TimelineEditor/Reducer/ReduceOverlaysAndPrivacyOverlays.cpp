// Annotations, annotation presets and placed images: the cases of the overlays lane.

#include <algorithm>
#include <utility>

#include "Vexelo/Model/TimelineRangeLaneTable.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineEditorPresets.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineLaneOrder.h"
#include "Vexelo/TimelineEditor/Reducer/ReduceOverlaysAndPrivacyCases.h"

namespace vexelo::overlays_and_privacy {

namespace {

// Overlay spans are never shorter than this in a range edit.
constexpr double minimumOverlayLength = 0.1;
// How far a duplicated image moves on the canvas, so that it does not hide its source.
constexpr double duplicateFrameOffset = 0.02;

// A generated annotation the user touched is no longer replaced when it is regenerated.
void markUserEdited(TimelineAnnotation& annotation) {
    if (annotation.generationProvenance) annotation.generationProvenance->isUserEdited = true;
}

// Selecting an overlay deselects every other single item (a clip transition aside).
void clearSelectionsForOverlay(TimelineProject& p) {
    clearSelectionsExcept(p,
                          {TimelineSelectionKind::clipTransition, TimelineSelectionKind::annotation,
                           TimelineSelectionKind::visualAsset});
}

// The length a duplicate repeats: the source's, or nothing for a reversed source.
double duplicatedLength(double start, double end) {
    const double length = end - start;
    return length >= 0 ? length : 0;
}

const TimelineAnnotationPreset* firstPresetWithID(
    const std::vector<TimelineAnnotationPreset>& presets, const Uuid& id) {
    auto it = std::find_if(presets.begin(), presets.end(),
                           [&](const TimelineAnnotationPreset& p) { return p.id == id; });
    return it == presets.end() ? nullptr : &*it;
}

}  // namespace

// ---- Annotations -------------------------------------------------------------------------------

bool reduce(TimelineEditContext& context, const Op::AddAnnotation& payload) {
    if (!holdsOnlyFiniteNumbers(payload.value)) return false;
    TimelineProject& p = context.project;
    p.annotations.insertByTime(payload.value);
    sortAnnotations(p);
    revealTrack(p, TimelineTrackKind::overlays);
    p.selectedAnnotationID = payload.value.id;
    p.selectedVisualAssetID.reset();
    return true;
}

bool reduce(TimelineEditContext& context, const Op::UpdateAnnotation& payload) {
    TimelineProject& p = context.project;
    const auto index = indexOfID(p.annotations, payload.value.id);
    if (!index || !holdsOnlyFiniteNumbers(payload.value)) return false;
    // A field committed without a change (focus leaving it) is no edit and no undo step.
    if (p.annotations[*index] == payload.value) return false;
    TimelineAnnotation annotation = payload.value;
    markUserEdited(annotation);
    // A control that sets the value it shows (a stepper at its bound) leaves no undo step.
    if (annotation == p.annotations[*index]) return false;
    p.annotations.set(*index, std::move(annotation));
    sortAnnotations(p);
    return true;
}

bool reduce(TimelineEditContext& context, const Op::DeleteAnnotation& payload) {
    TimelineProject& p = context.project;
    if (!removeAllWithID(p.annotations, payload.id)) return false;
    if (p.selectedAnnotationID == payload.id) p.selectedAnnotationID.reset();
    return true;
}

bool reduce(TimelineEditContext& context, const Op::DuplicateAnnotation& payload) {
    TimelineProject& p = context.project;
    const auto index = indexOfID(p.annotations, payload.id);
    if (!index) return false;
    const TimelineAnnotation source = p.annotations[*index];
    // The copy follows its source in time, on the same layer and at the same place.
    TimelineAnnotation copy;
    copy.id = Uuid::random();
    copy.kind = source.kind;
    copy.startTime = source.endTime;
    copy.endTime =
        std::min(source.endTime + duplicatedLength(source.startTime, source.endTime), p.duration);
    copy.position = source.position;
    copy.entranceAnimation = source.entranceAnimation;
    copy.exitAnimation = source.exitAnimation;
    copy.zOrder = source.zOrder;
    const Uuid copyID = copy.id;
    p.annotations.insertByTime(std::move(copy));
    sortAnnotations(p);
    revealTrack(p, TimelineTrackKind::overlays);
    p.selectedAnnotationID = copyID;
    return true;
}

bool reduce(TimelineEditContext& context, const Op::SelectAnnotation& payload) {
    TimelineProject& p = context.project;
    p.selectedAnnotationID = payload.value;
    if (payload.value) {
        p.selectedVisualAssetID.reset();
        clearSelectionsForOverlay(p);
    }
    return false;
}

bool reduce(TimelineEditContext& context, const Op::SetAnnotationRange& payload) {
    TimelineProject& p = context.project;
    const auto index = indexOfID(p.annotations, payload.id);
    if (!index) return false;
    const TimelineSpan span =
        rangeForEdit(p, payload.start, payload.end, payload.mode, minimumOverlayLength);
    p.annotations.update(*index, [&](TimelineAnnotation& annotation) {
        annotation.startTime = span.start;
        annotation.endTime = span.end;
        markUserEdited(annotation);
    });
    sortAnnotations(p);
    return true;
}

// ---- Annotation presets
// --------------------------------------------------------------------------

bool reduce(TimelineEditContext& context, const Op::AddAnnotationPreset& payload) {
    if (!holdsOnlyFiniteNumbers(payload.value)) return false;
    TimelineProject& p = context.project;
    TimelineAnnotationPreset preset = payload.value;
    preset.scope = TimelineAnnotationPresetScope::project;
    // Where a stable sort puts it when appended: after every preset updated at or after it. A
    // sort of the whole list for each preset made a long plan of them cost its length squared.
    const auto& presets = std::as_const(p.annotationPresets);
    const auto latestFirst = [](const auto& a, const auto& b) { return a.updatedAt > b.updatedAt; };
    if (!std::is_sorted(presets.begin(), presets.end(), latestFirst)) {
        p.annotationPresets.push_back(std::move(preset));
        sortAnnotationPresets(p);
        return true;
    }
    const auto at = std::partition_point(presets.begin(), presets.end(), [&](const auto& other) {
        return !latestFirst(preset, other);
    });
    p.annotationPresets.insert(at, std::move(preset));
    return true;
}

bool reduce(TimelineEditContext& context, const Op::UpdateAnnotationPreset& payload) {
    TimelineProject& p = context.project;
    const auto index = indexOfID(p.annotationPresets, payload.value.id);
    if (!index || !holdsOnlyFiniteNumbers(payload.value)) return false;
    TimelineAnnotationPreset preset = payload.value;
    preset.scope = TimelineAnnotationPresetScope::project;
    p.annotationPresets[*index] = preset;
    // A preset that now styles another kind stops being the default of its old kind.
    clearForeignDefaultPresetSlots(p, preset);
    sortAnnotationPresets(p);
    return true;
}

bool reduce(TimelineEditContext& context, const Op::DeleteAnnotationPreset& payload) {
    TimelineProject& p = context.project;
    // Annotations styled from the preset keep their style: applying copied it.
    const bool removed = removeAllWithID(p.annotationPresets, payload.id);
    const bool cleared = clearDefaultPresetSlots(p, payload.id);
    return removed || cleared;
}

bool reduce(TimelineEditContext& context, const Op::SetDefaultAnnotationPreset& payload) {
    TimelineProject& p = context.project;
    if (payload.presetID) {
        // Only a project preset of the same kind can be a default; library presets cannot.
        const bool qualifies = std::any_of(p.annotationPresets.begin(), p.annotationPresets.end(),
                                           [&](const TimelineAnnotationPreset& preset) {
                                               return preset.id == *payload.presetID &&
                                                      preset.kind.category() == payload.category;
                                           });
        if (!qualifies) return false;
    }
    p.annotationDefaultPresets.setPresetID(payload.presetID, payload.category);
    return true;
}

bool reduce(TimelineEditContext& context, const Op::ApplyAnnotationPreset& payload) {
    TimelineProject& p = context.project;
    const auto index = indexOfID(p.annotations, payload.annotationID);
    if (!index) return false;
    // The project's own presets first, then the user's library when the context has one.
    const TimelineAnnotationPreset* preset =
        firstPresetWithID(p.annotationPresets, payload.presetID);
    if (!preset && context.presetLibrary)
        preset =
            firstPresetWithID(context.presetLibrary->annotationPresetLibrary(), payload.presetID);
    if (!preset) return false;
    std::optional<TimelineAnnotationKind> styled =
        preset->kind.applyingStyle(p.annotations[*index].kind);
    if (!styled) return false;
    p.annotations.update(*index, [&](TimelineAnnotation& annotation) {
        annotation.kind = std::move(*styled);
        markUserEdited(annotation);
    });
    sortAnnotations(p);
    return true;
}

// ---- Visual assets
// -------------------------------------------------------------------------------

bool reduce(TimelineEditContext& context, const Op::AddVisualAssetLibraryItem& payload) {
    if (!holdsOnlyFiniteNumbers(payload.value)) return false;
    TimelineProject& p = context.project;
    p.visualAssetLibrary.push_back(payload.value);
    sortVisualAssetLibrary(p);
    return true;
}

bool reduce(TimelineEditContext& context, const Op::DeleteVisualAssetLibraryItem& payload) {
    TimelineProject& p = context.project;
    // The item's placements go with it; its file stays in the package.
    const bool removedItem = removeAllWithID(p.visualAssetLibrary, payload.id);
    const bool removedUses = erase_if(p.visualAssets, [&](const TimelineVisualAsset& a) {
                                 return a.assetID == payload.id;
                             }) > 0;
    if (!removedItem && !removedUses) return false;
    if (p.selectedVisualAssetID && !indexOfID(p.visualAssets, *p.selectedVisualAssetID))
        p.selectedVisualAssetID.reset();
    return true;
}

bool reduce(TimelineEditContext& context, const Op::AddVisualAsset& payload) {
    if (!holdsOnlyFiniteNumbers(payload.value)) return false;
    TimelineProject& p = context.project;
    p.visualAssets.insertByTime(payload.value);
    sortVisualAssets(p);
    revealTrack(p, TimelineTrackKind::overlays);
    p.selectedVisualAssetID = payload.value.id;
    p.selectedAnnotationID.reset();
    return true;
}

bool reduce(TimelineEditContext& context, const Op::UpdateVisualAsset& payload) {
    TimelineProject& p = context.project;
    const auto index = indexOfID(p.visualAssets, payload.value.id);
    if (!index || !holdsOnlyFiniteNumbers(payload.value)) return false;
    p.visualAssets.set(*index, payload.value);
    sortVisualAssets(p);
    return true;
}

bool reduce(TimelineEditContext& context, const Op::DeleteVisualAsset& payload) {
    TimelineProject& p = context.project;
    if (!removeAllWithID(p.visualAssets, payload.id)) return false;
    if (p.selectedVisualAssetID == payload.id) p.selectedVisualAssetID.reset();
    return true;
}

bool reduce(TimelineEditContext& context, const Op::DuplicateVisualAsset& payload) {
    TimelineProject& p = context.project;
    const auto index = indexOfID(p.visualAssets, payload.id);
    if (!index) return false;
    const TimelineVisualAsset source = p.visualAssets[*index];
    TimelineVisualAsset copy;
    copy.id = Uuid::random();
    copy.assetID = source.assetID;
    copy.startTime = source.endTime;
    copy.endTime =
        std::min(source.endTime + duplicatedLength(source.startTime, source.endTime), p.duration);
    const TimelineNormalizedRect& frame = source.frame;
    copy.frame = {
        std::min(std::max(frame.x + duplicateFrameOffset, 0.0), std::max(0.0, 1 - frame.width)),
        std::min(std::max(frame.y + duplicateFrameOffset, 0.0), std::max(0.0, 1 - frame.height)),
        frame.width, frame.height};
    copy.entranceAnimation = source.entranceAnimation;
    copy.exitAnimation = source.exitAnimation;
    copy.zOrder = source.zOrder;
    const Uuid copyID = copy.id;
    p.visualAssets.insertByTime(std::move(copy));
    sortVisualAssets(p);
    revealTrack(p, TimelineTrackKind::overlays);
    p.selectedVisualAssetID = copyID;
    p.selectedAnnotationID.reset();
    return true;
}

bool reduce(TimelineEditContext& context, const Op::SelectVisualAsset& payload) {
    TimelineProject& p = context.project;
    p.selectedVisualAssetID = payload.value;
    if (payload.value) {
        p.selectedAnnotationID.reset();
        clearSelectionsForOverlay(p);
    }
    return false;
}

bool reduce(TimelineEditContext& context, const Op::SetVisualAssetRange& payload) {
    TimelineProject& p = context.project;
    const auto index = indexOfID(p.visualAssets, payload.id);
    if (!index) return false;
    const TimelineSpan span =
        rangeForEdit(p, payload.start, payload.end, payload.mode, minimumOverlayLength);
    p.visualAssets.update(*index, [&](TimelineVisualAsset& asset) {
        asset.startTime = span.start;
        asset.endTime = span.end;
    });
    sortVisualAssets(p);
    return true;
}

}  // namespace vexelo::overlays_and_privacy
