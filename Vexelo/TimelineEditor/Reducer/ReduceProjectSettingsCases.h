/*
 * Declares one overload set in which the payload's type alone selects the case at compile time.
 * Nearly all overloads get just the project; the two that choose background music get the edit
 * context instead. The value rules are inline so that several source files can include them
 * without duplicate definitions. In the media cases a false result means the operation was refused
 * before the project was changed, while the webcam cases report true for whatever they are given.
 */
#pragma once

// The cases of the project-settings handler, one overload per payload, and the value rules they
// share. Internal to the reducer: its entry picks the overload for the operation's payload. Each
// overload changes the project in place and returns the changed flag.

#include <cmath>
#include <cstdint>

#include "Vexelo/Foundation/NumericClamp.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Reducer/TimelineEditReducer.h"

namespace vexelo::project_settings {

using Op = TimelineEditOperation;

// ---- Value rules ---------------------------------------------------------------------------

// Every component into 0…1; a component that is not finite is full intensity.
inline TimelineRGBAColor unitColor(const TimelineRGBAColor& color) {
    // The last argument is the substitute for a component that is not finite, and the braces fill
    // the colour by position, so the order must stay r, g, b, a. For example (1.4, -0.2, NaN, 0.5)
    // becomes (1, 0, 1, 0.5). A NaN alpha turns into 1, which keeps the colour opaque instead of
    // making it vanish.
    return {clampedOr(color.r, 0, 1, 1), clampedOr(color.g, 0, 1, 1), clampedOr(color.b, 0, 1, 1),
            clampedOr(color.a, 0, 1, 1)};
}

// The comparison happens in 64 bits, before any narrowing: with limits 1 and 240, a value of
// 5000000000 gives 240 and not whatever its low 32 bits hold. Callers must pass lo no greater than
// hi, otherwise the result lies outside one of the two limits.
inline int limitedInteger(std::int64_t value, int lo, int hi) {
    if (value < lo) return lo;
    // The cast is reached only for values between lo and hi, both of them int, so it cannot lose
    // bits.
    return value > hi ? hi : static_cast<int>(value);
}

// ---- Playhead, trim range and project length ----------------------------------------------

bool reduce(TimelineProject& project, const Op::SetPlayhead& payload);
bool reduce(TimelineProject& project, const Op::SetTrimRange& payload);
bool reduce(TimelineProject& project, const Op::SetProjectLength& payload);

// ---- Audio, background music and sound effects ----------------------------------------------

bool reduce(TimelineProject& project, const Op::SetMasterVolume& payload);
bool reduce(TimelineProject& project, const Op::SetAudioSettings& payload);
bool reduce(TimelineProject& project, const Op::SetAudioPreset& payload);
bool reduce(TimelineProject& project, const Op::SetTrackAudioSettings& payload);
bool reduce(TimelineProject& project, const Op::SetTrackAudioPreset& payload);
// The music choice follows the context's catalogue.
bool reduce(TimelineEditContext& context, const Op::SetBackgroundMusicStyle& payload);
bool reduce(TimelineEditContext& context, const Op::SetBackgroundMusicTrack& payload);
bool reduce(TimelineProject& project, const Op::SetBackgroundMusicVolume& payload);
bool reduce(TimelineProject& project, const Op::SetSoundEffectsEnabled& payload);
bool reduce(TimelineProject& project, const Op::SetSoundEffectsMasterVolume& payload);
bool reduce(TimelineProject& project, const Op::SetSoundEffectCategoryEnabled& payload);
bool reduce(TimelineProject& project, const Op::SetSoundEffectCategoryVolume& payload);

// ---- Media library and voice-over takes -----------------------------------------------------

bool reduce(TimelineProject& project, const Op::AddMediaItem& payload);
// The payload is the id of a library item. The clip starts at the latest clip end on the first
// screencast track, or at the project's duration when that track is empty. With clips ending at 4
// and 9 s, a 3 s item lands on 9…12 and a 10 s project grows to 12. An unknown id, a blank path or
// a duration of 0.0001 s or less returns false.
bool reduce(TimelineProject& project, const Op::AppendMediaItemToTimeline& payload);
// The order matters: clips are split at the playhead first, then the gap is opened, then the item
// is placed in it. In a 10 s project with the playhead at 4, a 3 s item takes 4…7 and the project
// ends at 13. The playhead stays at 4, the start of the new clip.
bool reduce(TimelineProject& project, const Op::InsertMediaItemAtPlayhead& payload);
// The take's latency offset is added to its start, and both ends are held within the project. In a
// 10 s project, a 4 s take at 8 with offset 0.5 covers 8.5…10 and plays source 0…1.5, while its
// media duration stays 4. A range shorter than the minimum clip length returns false; an infinite
// duration ends there too, because its end time becomes 0.
bool reduce(TimelineProject& project, const Op::AddVuzTake& payload);
// Clips are matched by their stored file path and not by track, so the audio and camera clips of
// one take go together. Selection entries of clips that no longer exist are dropped, and the first
// remaining entry, if there is one, becomes the primary selection. No match returns false.
bool reduce(TimelineProject& project, const Op::RemoveVuzTake& payload);

// ---- Export and output aspect ---------------------------------------------------------------

bool reduce(TimelineProject& project, const Op::SetExportContainer& payload);
bool reduce(TimelineProject& project, const Op::SetExportCodec& payload);
bool reduce(TimelineProject& project, const Op::SetExportFPS& payload);
bool reduce(TimelineProject& project, const Op::SetExportQuality& payload);
bool reduce(TimelineProject& project, const Op::SetExportResolutionPreset& payload);
bool reduce(TimelineProject& project, const Op::SetCustomExportResolution& payload);
bool reduce(TimelineProject& project, const Op::SetExportSubtitleOptions& payload);
bool reduce(TimelineProject& project, const Op::SetOutputAspectPreset& payload);
bool reduce(TimelineProject& project, const Op::SetCustomOutputAspect& payload);

// ---- Background and redaction look ----------------------------------------------------------

bool reduce(TimelineProject& project, const Op::SetBackgroundEnabled& payload);
bool reduce(TimelineProject& project, const Op::SetBackgroundMode& payload);
bool reduce(TimelineProject& project, const Op::SetBackgroundWallpaperPreset& payload);
bool reduce(TimelineProject& project, const Op::ApplyProceduralWallpaperTemplate& payload);
bool reduce(TimelineProject& project, const Op::SetProceduralWallpaperStyle& payload);
bool reduce(TimelineProject& project, const Op::SetProceduralWallpaperColor& payload);
bool reduce(TimelineProject& project, const Op::SetProceduralWallpaperAnimated& payload);
bool reduce(TimelineProject& project, const Op::SetProceduralWallpaperAnimationSpeed& payload);
bool reduce(TimelineProject& project, const Op::SetBackgroundGradientPreset& payload);
bool reduce(TimelineProject& project, const Op::SetBackgroundSolidColor& payload);
bool reduce(TimelineProject& project, const Op::SetBackgroundGradient& payload);
bool reduce(TimelineProject& project, const Op::SetBackgroundGradientType& payload);
bool reduce(TimelineProject& project, const Op::SetBackgroundGradientAngle& payload);
bool reduce(TimelineProject& project, const Op::SetBackgroundGradientRadialCenter& payload);
bool reduce(TimelineProject& project, const Op::SetBackgroundGradientRadialInverted& payload);
bool reduce(TimelineProject& project, const Op::SetBackgroundGradientStopColor& payload);
bool reduce(TimelineProject& project, const Op::SetBackgroundGradientStopPosition& payload);
bool reduce(TimelineProject& project, const Op::RemoveBackgroundGradientStop& payload);
bool reduce(TimelineProject& project, const Op::SetBackgroundImageAssetPath& payload);
bool reduce(TimelineProject& project, const Op::SetBackgroundBlur& payload);
bool reduce(TimelineProject& project, const Op::SetBackgroundPadding& payload);
bool reduce(TimelineProject& project, const Op::SetBackgroundCornerRadius& payload);
bool reduce(TimelineProject& project, const Op::SetBackgroundShadow& payload);
bool reduce(TimelineProject& project, const Op::SetBackgroundShadowBlur& payload);
bool reduce(TimelineProject& project, const Op::SetBackgroundShadowAngle& payload);
bool reduce(TimelineProject& project, const Op::SetBackgroundShadowDistance& payload);
bool reduce(TimelineProject& project, const Op::SetRedactionEnabled& payload);
bool reduce(TimelineProject& project, const Op::SetRedactionStyle& payload);
bool reduce(TimelineProject& project, const Op::SetRedactionIntensity& payload);
bool reduce(TimelineProject& project, const Op::SetRedactionBleed& payload);
bool reduce(TimelineProject& project, const Op::RandomizeProceduralWallpaperColors& payload);
bool reduce(TimelineProject& project, const Op::RegenerateProceduralWallpaperSeed& payload);
bool reduce(TimelineProject& project, const Op::AddBackgroundGradientStop& payload);

// ---- Webcam picture-in-picture and camera processing ----------------------------------------

bool reduce(TimelineProject& project, const Op::SetWebcamPipSize& payload);
bool reduce(TimelineProject& project, const Op::SetWebcamPipShape& payload);
bool reduce(TimelineProject& project, const Op::SetWebcamPipCornerRadius& payload);
bool reduce(TimelineProject& project, const Op::SetWebcamPipPosition& payload);
// Changes the flag only. Stroke width, opacity and colour keep their stored values, so switching
// the stroke off and on again brings back the same look.
bool reduce(TimelineProject& project, const Op::SetWebcamPipStrokeEnabled& payload);
bool reduce(TimelineProject& project, const Op::SetWebcamPipStrokeWidth& payload);
bool reduce(TimelineProject& project, const Op::SetWebcamPipStrokeOpacity& payload);
bool reduce(TimelineProject& project, const Op::SetWebcamPipStrokeColor& payload);
// As with the stroke, radius, opacity and offset survive while the shadow is off.
bool reduce(TimelineProject& project, const Op::SetWebcamPipShadowEnabled& payload);
bool reduce(TimelineProject& project, const Op::SetWebcamPipShadowRadius& payload);
bool reduce(TimelineProject& project, const Op::SetWebcamPipShadowOpacity& payload);
bool reduce(TimelineProject& project, const Op::SetWebcamPipShadowOffset& payload);
bool reduce(TimelineProject& project, const Op::SetWebcamBackgroundMode& payload);
bool reduce(TimelineProject& project, const Op::SetWebcamMatteMethod& payload);
// Replaces all five green-screen values at once, so the payload must carry the ones that are meant
// to stay.
bool reduce(TimelineProject& project, const Op::SetGreenScreenSettings& payload);
// This case and the four after it each write a single field and leave the other green-screen
// values as stored.
bool reduce(TimelineProject& project, const Op::SetGreenScreenKeyColor& payload);
bool reduce(TimelineProject& project, const Op::SetGreenScreenStrength& payload);
bool reduce(TimelineProject& project, const Op::SetGreenScreenTolerance& payload);
bool reduce(TimelineProject& project, const Op::SetGreenScreenEdgeSoftness& payload);
bool reduce(TimelineProject& project, const Op::SetGreenScreenSpillReduction& payload);
bool reduce(TimelineProject& project, const Op::SetWebcamColorCorrectionSettings& payload);
// The four single-value colour cases share one helper, which normalises the complete settings
// after each change.
bool reduce(TimelineProject& project, const Op::SetWebcamBrightness& payload);
bool reduce(TimelineProject& project, const Op::SetWebcamContrast& payload);
bool reduce(TimelineProject& project, const Op::SetWebcamSaturation& payload);
bool reduce(TimelineProject& project, const Op::SetWebcamTemperature& payload);
bool reduce(TimelineProject& project, const Op::SetWebcamCrop& payload);
bool reduce(TimelineProject& project, const Op::ResetGreenScreenSettings& payload);
bool reduce(TimelineProject& project, const Op::ResetWebcamColorCorrection& payload);

}  // namespace vexelo::project_settings
