/*
 * Defines the enumerations for pointer shapes, webcam shape and position, cursor capture and media
 * type, and pairs all but the last with raw texts through EnumTraits. An enumerator and its table
 * entry have to be kept in step by hand.
 */
#pragma once

// The pointer shapes and picture-in-picture vocabularies a recording uses, shared by the
// recorder, the project model and the renderers.

#include "Vexelo/Foundation/Enum.h"

namespace vexelo {

// The kinds are distinct shapes, with one resize kind for each of four directions.
enum class SyntheticCursorKind {
    arrow,
    ibeam,
    pointingHand,
    resizeLeftRight,
    resizeUpDown,
    resizeDiagonalNWSE,
    resizeDiagonalNESW,
    openHand,
    closedHand,
    crosshair,
};

template <>
struct EnumTraits<SyntheticCursorKind> {
    static constexpr std::string_view name = "SyntheticCursorKind";
    // These raw texts use underscores, unlike the camel-case ones in the tables below. Changing
    // one means that data holding the old text no longer matches.
    static constexpr EnumCase<SyntheticCursorKind> cases[] = {
        {SyntheticCursorKind::arrow, "arrow"},
        {SyntheticCursorKind::ibeam, "ibeam"},
        {SyntheticCursorKind::pointingHand, "pointing_hand"},
        {SyntheticCursorKind::resizeLeftRight, "resize_left_right"},
        {SyntheticCursorKind::resizeUpDown, "resize_up_down"},
        {SyntheticCursorKind::resizeDiagonalNWSE, "resize_diagonal_nwse"},
        {SyntheticCursorKind::resizeDiagonalNESW, "resize_diagonal_nesw"},
        {SyntheticCursorKind::openHand, "open_hand"},
        {SyntheticCursorKind::closedHand, "closed_hand"},
        {SyntheticCursorKind::crosshair, "crosshair"},
    };
};

// RecordingConfig.WebcamShape
enum class RecordingWebcamShape { square, circle, roundedRect };

template <>
struct EnumTraits<RecordingWebcamShape> {
    // The name lacks the "Recording" prefix of the C++ type, so the two must not be assumed equal.
    static constexpr std::string_view name = "WebcamShape";
    static constexpr EnumCase<RecordingWebcamShape> cases[] = {
        {RecordingWebcamShape::square, "square"},
        {RecordingWebcamShape::circle, "circle"},
        {RecordingWebcamShape::roundedRect, "roundedRect"},
    };
};

// RecordingConfig.WebcamPosition
enum class RecordingWebcamPosition { topLeft, topRight, bottomLeft, bottomRight };

template <>
struct EnumTraits<RecordingWebcamPosition> {
    // Shortened in the same way as the shape's name.
    static constexpr std::string_view name = "WebcamPosition";
    // Each text repeats its enumerator's spelling, capitals included.
    static constexpr EnumCase<RecordingWebcamPosition> cases[] = {
        {RecordingWebcamPosition::topLeft, "topLeft"},
        {RecordingWebcamPosition::topRight, "topRight"},
        {RecordingWebcamPosition::bottomLeft, "bottomLeft"},
        {RecordingWebcamPosition::bottomRight, "bottomRight"},
    };
};

// RecordingTelemetrySidecar.cursorCaptureMode: how the pointer was recorded.
enum class CursorCaptureMode { bakedIntoVideo, syntheticOverlay };

template <>
struct EnumTraits<CursorCaptureMode> {
    // Here the name and the C++ type agree.
    static constexpr std::string_view name = "CursorCaptureMode";
    static constexpr EnumCase<CursorCaptureMode> cases[] = {
        {CursorCaptureMode::bakedIntoVideo, "bakedIntoVideo"},
        {CursorCaptureMode::syntheticOverlay, "syntheticOverlay"},
    };
};

// The kinds of capture device that need the user's permission.
enum class CaptureMediaType { audio, video };

}  // namespace vexelo
