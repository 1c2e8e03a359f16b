#pragma once

// What the subtitles tab's "Style" card shows and sends, without widgets: its groups in order
// with their conditions, the slider, toggle and colour rows with their texts, and the one edit
// (two for the background colour) each control applies. Everything reads the project's current
// style, so undo and agent edits show at once.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Model/TimelineSubtitleSettings.h"

namespace vexelo {

class TimelineEditorStore;

// The card's groups, top to bottom.
enum class SubtitleStyleGroup {
    preset,
    font,
    fontSize,
    toggles,
    strokeWidth,
    strokeColor,
    shadowRadius,
    shadowOpacity,
    shadowX,
    shadowY,
    shadowColor,
    position,
    verticalNudge,
    cornerRadius,
    maxWidth,
    textColor,
    backgroundColor,
};

// The groups shown for a style: conditional ones only while their toggle is on.
std::vector<SubtitleStyleGroup> visibleSubtitleStyleGroups(const SubtitleStyleSettings& style);

// The first preset, in picker order, whose settings equal the style in every field; clean when
// none does.
TimelineSubtitleStylePreset matchingSubtitleStylePreset(const SubtitleStyleSettings& style);
// The presets and positions in picker order, with their titles and help texts.
std::span<const TimelineSubtitleStylePreset> subtitleStylePresets();
std::string subtitlePresetHelpText(TimelineSubtitleStylePreset preset);
std::span<const SubtitlePosition> subtitlePositions();
std::string subtitlePositionTitle(SubtitlePosition position);
std::string subtitlePositionHelpText(SubtitlePosition position);

// "Centered", "Up 13%" or "Down 10%".
std::string subtitleVerticalNudgeText(double offset);

struct SubtitleStyleSlider {
    SubtitleStyleGroup group;
    std::string_view label;
    double minimum;
    double maximum;
    double (*read)(const SubtitleStyleSettings&);
    std::string (*valueText)(double);
    // Applies the one edit for a moved value, reading the rest of the style from the store.
    void (*apply)(TimelineEditorStore&, double);
};
// Every slider row, in card order.
std::span<const SubtitleStyleSlider> subtitleStyleSliders();
const SubtitleStyleSlider& subtitleStyleSlider(SubtitleStyleGroup group);

struct SubtitleStyleToggle {
    std::string_view title;
    std::string_view helpText;
    bool (*read)(const SubtitleStyleSettings&);
    void (*apply)(TimelineEditorStore&, bool);
};
// Background, Stroke, Shadow.
std::span<const SubtitleStyleToggle> subtitleStyleToggles();

struct SubtitleStyleColor {
    SubtitleStyleGroup group;
    std::string_view label;
    // The background's colour carries the background opacity as its alpha.
    bool showsOpacity;
    TimelineRGBAColor (*read)(const SubtitleStyleSettings&);
    void (*apply)(TimelineEditorStore&, const TimelineRGBAColor&);
};
// Stroke Color, Shadow Color, Text Color, Background.
std::span<const SubtitleStyleColor> subtitleStyleColors();
const SubtitleStyleColor& subtitleStyleColor(SubtitleStyleGroup group);
// "Set the <label in lower case> used for subtitles."
std::string subtitleColorHelpText(std::string_view label);

void applySubtitleStylePreset(TimelineEditorStore& store, TimelineSubtitleStylePreset preset);
void applySubtitleFontFamily(TimelineEditorStore& store, TimelineTextReplacementFontFamily family);
void applySubtitlePosition(TimelineEditorStore& store, SubtitlePosition position);

}  // namespace vexelo
