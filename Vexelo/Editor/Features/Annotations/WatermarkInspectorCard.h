#pragma once

// The watermark card without its widgets: what it shows for the settings it was built with and
// the one edit each control sends. Each setter combines its value with that copy; the reducer
// clamps what it stores.

#include <optional>
#include <string>
#include <string_view>

#include "Vexelo/Model/TimelineSubtitleSettings.h"

namespace vexelo {

class TimelineEditorStore;

inline constexpr std::string_view watermarkCardTitle = "Watermark";
inline constexpr std::string_view watermarkCardSubtitle =
    "Place a project-wide logo above the canvas and webcam. Subtitles stay on top.";
inline constexpr std::string_view watermarkShowLabel = "Show watermark";
inline constexpr std::string_view watermarkNoLogoName = "No logo selected";
inline constexpr std::string_view watermarkChooseTooltip =
    "Choose an image file to use as the project watermark.";
inline constexpr std::string_view watermarkRemoveTitle = "Remove";
inline constexpr std::string_view watermarkRemoveTooltip =
    "Remove the watermark image from this project.";
inline constexpr std::string_view watermarkOpacityLabel = "Opacity";
inline constexpr double watermarkMinimumOpacity = 0.05;
inline constexpr double watermarkMaximumOpacity = 1.0;

enum class WatermarkFrameField { x, y, width, height };

// A logo is set when the path is present, whatever it holds.
bool watermarkHasLogo(const TimelineWatermarkSettings& settings);
// The last path component of the logo, or "No logo selected".
std::string watermarkLogoName(const TimelineWatermarkSettings& settings);
// "Choose Logo…" without a logo, "Replace…" with one.
std::string_view watermarkChooseButtonTitle(const TimelineWatermarkSettings& settings);
std::string_view watermarkHint(const TimelineWatermarkSettings& settings);
// The opacity in whole percent ("80%", "13%").
std::string watermarkOpacityText(double opacity);

// "X", "Y", "W", "H".
std::string_view watermarkFieldLabel(WatermarkFrameField field);
std::string watermarkFieldHelpText(std::string_view label);
// The box side in percent with one decimal ("72.0").
std::string watermarkPercentFieldText(const TimelineWatermarkSettings& settings,
                                      WatermarkFrameField field);
// The box of `settings` with one side replaced by percent / 100.
TimelineNormalizedRect watermarkFrameWith(const TimelineWatermarkSettings& settings,
                                          WatermarkFrameField field, double percent);

// The whole text as a decimal number, point as separator, no blank space around it; none for
// anything else, a number that is not finite among them.
std::optional<double> parseWatermarkNumber(std::string_view text);

class WatermarkInspectorCard {
public:
    // Reads the project's watermark settings once: the copy every control shows and combines.
    explicit WatermarkInspectorCard(TimelineEditorStore& store);

    const TimelineWatermarkSettings& settings() const { return m_settings; }
    // The switch, the opacity and the box fields work only with a logo.
    bool controlsEnabled() const { return watermarkHasLogo(m_settings); }

    void setEnabled(bool enabled);
    // Clears the path; the reducer switches the watermark off. The file stays in the package.
    void removeLogo();
    void setOpacity(double opacity);
    // Text typed into a box field: applied at once when it reads as a number; true then.
    bool setFrameFieldText(WatermarkFrameField field, std::string_view text);

private:
    TimelineEditorStore& m_store;
    TimelineWatermarkSettings m_settings;
};

}  // namespace vexelo
