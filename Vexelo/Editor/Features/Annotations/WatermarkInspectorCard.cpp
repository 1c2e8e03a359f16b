/*
 * Turns watermark settings into the texts the card shows, and the card's input into edit
 * operations applied to the store. The free functions depend only on their arguments.
 * WatermarkInspectorCard adds a copy of the settings taken at construction, and its setters send
 * edits without updating that copy, so a new card has to be made after the project changes.
 */
#include "Vexelo/Editor/Features/Annotations/WatermarkInspectorCard.h"

#include <fmt/format.h>

#include <cmath>
#include <filesystem>

#include "Vexelo/Editor/Inspector/InspectorValueText.h"
#include "Vexelo/Foundation/UTF8.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

bool watermarkHasLogo(const TimelineWatermarkSettings& settings) {
    return settings.imageAssetPath.has_value();
}

std::string watermarkLogoName(const TimelineWatermarkSettings& settings) {
    if (!settings.imageAssetPath) return std::string(watermarkNoLogoName);
    // Only the last component is shown, so "assets/logo.png" gives "logo.png". A file name need
    // not be valid UTF-8, hence the pass through validUTF8.
    return validUTF8(std::filesystem::path(*settings.imageAssetPath).filename().string());
}

std::string_view watermarkChooseButtonTitle(const TimelineWatermarkSettings& settings) {
    return watermarkHasLogo(settings) ? "Replace…" : "Choose Logo…";
}

std::string_view watermarkHint(const TimelineWatermarkSettings& settings) {
    return watermarkHasLogo(settings)
               ? "Click the logo to show resize handles, or drag it in the preview to "
                 "reposition it."
               : "Choose a PNG, JPEG, TIFF, or SVG logo to enable the watermark.";
}

std::string watermarkOpacityText(double opacity) {
    return inspectorPercentText(opacity);
}

std::string_view watermarkFieldLabel(WatermarkFrameField field) {
    switch (field) {
        case WatermarkFrameField::x:
            return "X";
        case WatermarkFrameField::y:
            return "Y";
        case WatermarkFrameField::width:
            return "W";
        case WatermarkFrameField::height:
            return "H";
    }
    return {};
}

// Keyed by the exact texts of watermarkFieldLabel, so the two must change together; a label not
// listed here gets an empty help text.
std::string watermarkFieldHelpText(std::string_view label) {
    if (label == "X") return "Set the watermark's horizontal position.";
    if (label == "Y") return "Set the watermark's vertical position.";
    if (label == "W") return "Set the watermark width relative to the output frame.";
    if (label == "H") return "Set the watermark height relative to the output frame.";
    return {};
}

namespace {

// Returns a reference so that one mapping serves both reading and writing a side. Height leaves
// the switch to reach the final return, which gives every path a value.
double& frameSide(TimelineNormalizedRect& frame, WatermarkFrameField field) {
    switch (field) {
        case WatermarkFrameField::x:
            return frame.x;
        case WatermarkFrameField::y:
            return frame.y;
        case WatermarkFrameField::width:
            return frame.width;
        case WatermarkFrameField::height:
            break;
    }
    return frame.height;
}

}  // namespace

std::string watermarkPercentFieldText(const TimelineWatermarkSettings& settings,
                                      WatermarkFrameField field) {
    // A copy, because frameSide needs a frame it could modify. A stored side of 0.125 becomes
    // "12.5".
    TimelineNormalizedRect frame = settings.frame;
    return fmt::format("{:.1f}", frameSide(frame, field) * 100);
}

TimelineNormalizedRect watermarkFrameWith(const TimelineWatermarkSettings& settings,
                                          WatermarkFrameField field, double percent) {
    TimelineNormalizedRect frame = settings.frame;
    // The inverse of watermarkPercentFieldText, without its rounding: 12.5 is stored as 0.125 and
    // the other three sides stay as they were. Nothing is clamped here.
    frameSide(frame, field) = percent / 100;
    return frame;
}

std::optional<double> parseWatermarkNumber(std::string_view text) {
    return parsePlainDecimal(text);
}

WatermarkInspectorCard::WatermarkInspectorCard(TimelineEditorStore& store)
    : m_store(store), m_settings(store.project().watermarkSettings) {}

void WatermarkInspectorCard::setEnabled(bool enabled) {
    m_store.apply(TimelineEditOperation::SetWatermarkEnabled{.value = enabled});
}

void WatermarkInspectorCard::removeLogo() {
    m_store.apply(TimelineEditOperation::SetWatermarkImageAssetPath{.value = std::nullopt});
}

void WatermarkInspectorCard::setOpacity(double opacity) {
    m_store.apply(TimelineEditOperation::SetWatermarkOpacity{.value = opacity});
}

// Text that is not a number returns false and leaves the store alone, so a half-typed entry does
// no harm to the stored box. The other three sides come from m_settings, not from the store's
// current frame; a card kept past a change would write their old values back.
bool WatermarkInspectorCard::setFrameFieldText(WatermarkFrameField field, std::string_view text) {
    const std::optional<double> percent = parseWatermarkNumber(text);
    if (!percent) return false;
    m_store.apply(TimelineEditOperation::SetWatermarkFrame{
        .value = watermarkFrameWith(m_settings, field, *percent)});
    return true;
}

}  // namespace vexelo
