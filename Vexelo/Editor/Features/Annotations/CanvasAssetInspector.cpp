/*
 * Turns a text or number committed for a canvas asset into one edit on the store. A text is parsed
 * first; then timing fields become a range edit with a trim mode, while frame fields, the layer
 * and the animations become an update that carries the whole asset. The calculations are free
 * functions that take the asset as shown and return a new value, so only the class's methods touch
 * the store. Frame fields speak in percent and the model in fractions of the picture, converted
 * here in both directions.
 */
#include "Vexelo/Editor/Features/Annotations/CanvasAssetInspector.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "Vexelo/Editor/Inspector/InspectorValueText.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

// max(a, 0) that gives 0 for a value that is not a number.
double atLeastZero(double value) {
    // The comparison is false for NaN, which therefore becomes 0; std::max(value, 0.0) would hand
    // the NaN back.
    return value > 0 ? value : 0;
}

// Only the view is narrowed, so the result points into the caller's text and must not outlive it.
// A text of blanks alone comes back empty.
std::string_view trimmedBlank(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

CanvasAssetFieldLook canvasAssetFieldLook(CanvasAssetField field) {
    switch (field) {
        case CanvasAssetField::start:
            return {"Start", "s", 2};
        case CanvasAssetField::duration:
            return {"Duration", "s", 2};
        case CanvasAssetField::end:
            return {"End", "s", 2};
        case CanvasAssetField::x:
            return {"X", "%", 0};
        case CanvasAssetField::y:
            return {"Y", "%", 0};
        case CanvasAssetField::width:
            return {"W", "%", 0};
        case CanvasAssetField::height:
            return {"H", "%", 0};
    }
    return {};
}

// The item is copied out, so the result stays valid when the library changes afterwards.
std::optional<TimelineVisualAssetLibraryItem> canvasAssetLibraryItem(
    const TimelineProject& project, const TimelineVisualAsset& asset) {
    for (const TimelineVisualAssetLibraryItem& item : project.visualAssetLibrary)
        if (item.id == asset.assetID) return item;
    return std::nullopt;
}

std::string canvasAssetTitle(const std::optional<TimelineVisualAssetLibraryItem>& item) {
    return item ? item->displayName() : std::string(canvasAssetMissingTitle);
}

double canvasAssetFieldValue(const TimelineVisualAsset& asset, CanvasAssetField field) {
    switch (field) {
        case CanvasAssetField::start:
            return asset.startTime;
        case CanvasAssetField::duration:
            // The length is derived from the two ends: a placement from 2 to 5.5 shows 3.5.
            return asset.endTime - asset.startTime;
        case CanvasAssetField::end:
            return asset.endTime;
        case CanvasAssetField::x:
            return asset.frame.x * 100;
        case CanvasAssetField::y:
            return asset.frame.y * 100;
        case CanvasAssetField::width:
            return asset.frame.width * 100;
        case CanvasAssetField::height:
            return asset.frame.height * 100;
    }
    return 0;
}

std::string canvasAssetNumberText(double value, int maximumFractionDigits) {
    if (!std::isfinite(value)) return "0";
    // The digits are clamped because fmt throws on a negative precision.
    std::string text = fmt::format("{:.{}f}", value, std::clamp(maximumFractionDigits, 0, 15));
    // Zeros are stripped only behind a decimal point, so 100 without decimals stays "100". With
    // two decimals, "1.50" becomes "1.5", and "2.00" becomes "2." and then "2".
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    // A small negative such as -0.001 rounds to "-0.00" and is stripped to "-0"; the sign is
    // dropped.
    if (text == "-0") text = "0";
    return text;
}

std::optional<double> parseCanvasAssetNumber(std::string_view text) {
    return parsePlainDecimal(trimmedBlank(text));
}

// Works on a copy and takes every limit from the untouched original. A timing field returns the
// asset unchanged.
TimelineVisualAsset canvasAssetPlacementEdit(const TimelineVisualAsset& shown,
                                             CanvasAssetField field, double value) {
    TimelineVisualAsset asset = shown;
    TimelineNormalizedRect& frame = asset.frame;
    const double fraction = value / 100;
    switch (field) {
        case CanvasAssetField::x:
            // The position yields to the size: with a width of 0.3, a typed 90 becomes 0.9 and is
            // cut to 0.7, so the box ends at the right edge. A box wider than the picture leaves
            // no room and goes to 0.
            frame.x = std::min(atLeastZero(1 - shown.frame.width), atLeastZero(fraction));
            break;
        case CanvasAssetField::y:
            frame.y = std::min(atLeastZero(1 - shown.frame.height), atLeastZero(fraction));
            break;
        // The 0.04 floor gives way to the room left between the box and the picture's edge.
        case CanvasAssetField::width:
            // The size yields to the position: at x 0.8, a typed 50 is cut from 0.5 to 0.2, and a
            // typed 1 is raised from 0.01 to 0.04.
            frame.width = std::min(1 - shown.frame.x, std::max(fraction, 0.04));
            break;
        case CanvasAssetField::height:
            frame.height = std::min(1 - shown.frame.y, std::max(fraction, 0.04));
            break;
        case CanvasAssetField::start:
        case CanvasAssetField::duration:
        case CanvasAssetField::end:
            break;
    }
    return asset;
}

CanvasAssetTimingEdit canvasAssetTimingEdit(const TimelineVisualAsset& shown,
                                            CanvasAssetField field, double value,
                                            double projectDuration) {
    // Starts as the unchanged range with trimEnd, so only the start field has to set another mode.
    CanvasAssetTimingEdit edit{shown.startTime, shown.endTime, TimelineClipEditMode::trimEnd};
    switch (field) {
        case CanvasAssetField::start:
            // For a range of 2 to 5, a typed 4.95 gives 4.9, and a negative value gives 0.
            edit.start = std::min(atLeastZero(value), shown.endTime - canvasAssetMinimumLength);
            edit.mode = TimelineClipEditMode::trimStart;
            break;
        case CanvasAssetField::duration:
            // For a start of 2 in a project of 10 s, a duration of 20 ends at 10 and a duration of
            // 0 ends at 2.1.
            edit.end = std::min(projectDuration,
                                shown.startTime + std::max(value, canvasAssetMinimumLength));
            break;
        case CanvasAssetField::end:
            // Here the value is a point in time, not a length: with a start of 2, a typed 1 ends
            // at 2.1.
            edit.end = std::min(projectDuration,
                                std::max(value, shown.startTime + canvasAssetMinimumLength));
            break;
        case CanvasAssetField::x:
        case CanvasAssetField::y:
        case CanvasAssetField::width:
        case CanvasAssetField::height:
            break;
    }
    // A project shorter than the start would put the end at or before it.
    edit.end = std::max(edit.end, edit.start + canvasAssetMinimumLength);
    return edit;
}

std::string canvasAssetZOrderLabel(std::int64_t zOrder) {
    return fmt::format("Z-Order {}", zOrder);
}

bool CanvasAssetInspector::commitField(const TimelineVisualAsset& shown, CanvasAssetField field,
                                       std::string_view text) {
    const std::optional<double> value = parseCanvasAssetNumber(text);
    if (!value) return false;
    commitFieldValue(shown, field, *value);
    return true;
}

void CanvasAssetInspector::commitFieldValue(const TimelineVisualAsset& shown,
                                            CanvasAssetField field, double value) {
    // A number that did not pass through the text parser can still be NaN or infinite and must not
    // reach the range or the frame.
    if (!std::isfinite(value)) return;
    switch (field) {
        case CanvasAssetField::start:
        case CanvasAssetField::duration:
        case CanvasAssetField::end: {
            const CanvasAssetTimingEdit edit =
                canvasAssetTimingEdit(shown, field, value, m_store.project().duration);
            // Only the id, the range and the mode are sent, so the asset's other fields take no
            // part in a timing edit.
            m_store.apply(TimelineEditOperation::SetVisualAssetRange{
                .id = shown.id, .start = edit.start, .end = edit.end, .mode = edit.mode});
            return;
        }
        case CanvasAssetField::x:
        case CanvasAssetField::y:
        case CanvasAssetField::width:
        case CanvasAssetField::height:
            // The whole asset travels with the edit, so the one passed in has to be current: its
            // other fields are sent along with the changed side.
            m_store.apply(TimelineEditOperation::UpdateVisualAsset{
                .value = canvasAssetPlacementEdit(shown, field, value)});
            return;
    }
}

void CanvasAssetInspector::setZOrder(const TimelineVisualAsset& shown, std::int64_t zOrder) {
    TimelineVisualAsset asset = shown;
    // A step past either end still applies an edit, with the layer held at the limit: 301 gives
    // 300 and -1 gives 0.
    asset.zOrder = std::clamp(zOrder, canvasAssetMinimumZOrder, canvasAssetMaximumZOrder);
    m_store.apply(TimelineEditOperation::UpdateVisualAsset{.value = asset});
}

void CanvasAssetInspector::setEntranceAnimation(const TimelineVisualAsset& shown,
                                                const TimelineAnnotationAnimation& animation) {
    TimelineVisualAsset asset = shown;
    // Replaces the whole animation; the exit animation is sent as the passed asset holds it.
    asset.entranceAnimation = animation;
    m_store.apply(TimelineEditOperation::UpdateVisualAsset{.value = asset});
}

void CanvasAssetInspector::setExitAnimation(const TimelineVisualAsset& shown,
                                            const TimelineAnnotationAnimation& animation) {
    TimelineVisualAsset asset = shown;
    asset.exitAnimation = animation;
    m_store.apply(TimelineEditOperation::UpdateVisualAsset{.value = asset});
}

void CanvasAssetInspector::deleteAsset(const TimelineVisualAsset& shown) {
    // The id alone decides what is deleted, so the other values passed in do not matter.
    m_store.apply(TimelineEditOperation::DeleteVisualAsset{.id = shown.id});
}

}  // namespace vexelo
