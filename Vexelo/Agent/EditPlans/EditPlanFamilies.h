#pragma once

// The operation families: one function per family, each compiling the operation types of its
// rows in EditPlanOperations.def. How a family plugs in:
//   - its function is declared here (already, for every family) and defined in the family's own
//     .cpp of this folder, e.g. AnnotationCreationOperations.cpp for
//     compileAnnotationCreationOperation;
//   - it receives the operation (its type, and its parameters as `payload` with the lenient
//     readers of VexelEditPlan.h) and the compilation (EditPlanCompilation.h: the working
//     project to read, the preset library, and the edit, description and warning lists to
//     append to), reads parameters with EditPlanParameterReaders.h, and throws
//     VexelAgentError::invalidRequest with its message;
//   - it switches over the operation's type for its own rows and treats any other type as a
//     fault (`throwOperationOutsideFamily`).
// The dispatch (EditPlanCompilation.cpp) is expanded from the table, so every type reaches the
// function of its row, and a row naming an undeclared family does not compile.

#include "Vexelo/Agent/EditPlans/EditPlanCompilation.h"
#include "Vexelo/Agent/EditPlans/VexelOperationCategory.h"
#include "Vexelo/Protocol/Agent/VexelEditPlan.h"

namespace vexelo {

// The catalogue category of a type's row.
VexelOperationCategory editPlanOperationCategory(VexelEditPlanOperationType type);

// For a family handed a type that is not one of its rows: a fault of the dispatch, reported
// rather than ignored.
[[noreturn]] void throwOperationOutsideFamily(const VexelEditPlanOperation& operation);

// setPlayhead, setTrimRange, setOutputAspect, setExportSettings, setProjectLength
void compileProjectAndTrimOperation(const VexelEditPlanOperation& operation,
                                    EditPlanCompilation& compilation);
// updateClip, deleteClip, splitClip, splitAllClips, mergeAdjacentClips, duplicateClip,
// setClipSpeed, insertFrameHold, setRippleOnSpeedChange, toggleTrackVisibility
void compileClipOperation(const VexelEditPlanOperation& operation,
                          EditPlanCompilation& compilation);
// applyAutoEditSuggestion, dismissAutoEditSuggestion
void compileSuggestionOperation(const VexelEditPlanOperation& operation,
                                EditPlanCompilation& compilation);
// setMasterVolume, setAudio, setBackgroundMusic, setSoundEffects, addAudioClip
void compileAudioOperation(const VexelEditPlanOperation& operation,
                           EditPlanCompilation& compilation);
// addTitleCard, addLowerThird, addCallout, addCodeSnippet, addStepCounter, addSpotlight
void compileAnnotationCreationOperation(const VexelEditPlanOperation& operation,
                                        EditPlanCompilation& compilation);
// updateAnnotation, deleteAnnotation, duplicateAnnotation
void compileAnnotationEditOperation(const VexelEditPlanOperation& operation,
                                    EditPlanCompilation& compilation);
// addAnnotationPreset, updateAnnotationPreset, deleteAnnotationPreset,
// setDefaultAnnotationPreset, applyAnnotationPreset
void compileAnnotationPresetOperation(const VexelEditPlanOperation& operation,
                                      EditPlanCompilation& compilation);
// setBackground
void compileBackgroundOperation(const VexelEditPlanOperation& operation,
                                EditPlanCompilation& compilation);
// addVisualAssetLibraryItem, addVisualAsset, updateVisualAsset, deleteVisualAsset,
// duplicateVisualAsset, deleteVisualAssetLibraryItem
void compileVisualAssetOperation(const VexelEditPlanOperation& operation,
                                 EditPlanCompilation& compilation);
// setWatermark, setKeyboardOverlay
void compileWatermarkAndKeystrokeOverlayOperation(const VexelEditPlanOperation& operation,
                                                  EditPlanCompilation& compilation);
// setWebcamPip, setGreenScreen, setWebcamColorCorrection, setWebcamCrop
void compileWebcamOperation(const VexelEditPlanOperation& operation,
                            EditPlanCompilation& compilation);
// setWebcamLayoutEnabled, addWebcamLayoutSegment, updateWebcamLayoutSegment,
// deleteWebcamLayoutSegment, duplicateWebcamLayoutSegment, splitWebcamLayoutSegment
void compileWebcamLayoutOperation(const VexelEditPlanOperation& operation,
                                  EditPlanCompilation& compilation);
// addSubtitleSegment, updateSubtitleSegment, deleteSubtitleSegment, updateSubtitleStyle,
// applySubtitleStylePreset
void compileSubtitleOperation(const VexelEditPlanOperation& operation,
                              EditPlanCompilation& compilation);
// setRedactionSettings, insertManualRedaction, updateRedaction, deleteRedaction,
// dismissRedaction, insertTextReplacement, updateTextReplacement, deleteTextReplacement,
// updateTextReplacementStyle
void compilePrivacyOperation(const VexelEditPlanOperation& operation,
                             EditPlanCompilation& compilation);
// addClipTransition, updateClipTransition, deleteClipTransition, setBoundaryTransition,
// deleteBoundaryTransition
void compileTransitionOperation(const VexelEditPlanOperation& operation,
                                EditPlanCompilation& compilation);
// addChapter, updateChapter, deleteChapter
void compileChapterOperation(const VexelEditPlanOperation& operation,
                             EditPlanCompilation& compilation);
// addZoomSegment, updateZoomSegment, deleteZoomSegment, duplicateZoomSegment,
// splitZoomSegment, setZoomSettings, addPunch3DSegment, updatePunch3DSegment,
// deletePunch3DSegment, duplicatePunch3DSegment
void compileZoomAndPunchOperation(const VexelEditPlanOperation& operation,
                                  EditPlanCompilation& compilation);
// addCursorVisibilitySegment, updateCursorSettings, updateCursorVisibilitySegment,
// deleteCursorVisibilitySegment, splitCursorVisibilitySegment
void compileCursorOperation(const VexelEditPlanOperation& operation,
                            EditPlanCompilation& compilation);

}  // namespace vexelo
