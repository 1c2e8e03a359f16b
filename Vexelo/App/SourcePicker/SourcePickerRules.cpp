/*
 * Decides from plain values what the source picker shows and reports. The functions keep no state
 * of their own: the selection, mode and resize states come in as arguments, and only the two
 * section functions touch storage, through the settings handed to them.
 */
#include "Vexelo/App/SourcePicker/SourcePickerRules.h"

#include <QSettings>
#include <cmath>

namespace vexelo {

namespace {

const char* sectionKey(SourcePickerSection section) {
    return section == SourcePickerSection::screens ? screensCollapsedKey : windowsCollapsedKey;
}

// 1512.9 gives "1512" and -0.5 gives "0". The value must be finite and fit a long long, as the
// cast is undefined otherwise.
std::string wholeText(double value) {
    return std::to_string(static_cast<long long>(std::trunc(value)));
}

}  // namespace

SourcePickerContent sourcePickerContent(bool isLoading, bool permissionGranted, bool hasDisplays,
                                        bool hasWindows) {
    // The order matters: without permission the lists may well be empty, and testing them first
    // would report no sources instead of the missing permission.
    if (isLoading) return SourcePickerContent::loading;
    if (!permissionGranted) return SourcePickerContent::permissionRequired;
    if (!hasDisplays && !hasWindows) return SourcePickerContent::noSources;
    return SourcePickerContent::list;
}

SourceSelectionMode sourceSelectionModeOf(const CaptureSourceItem& item) {
    return item.id.isWindow() ? SourceSelectionMode::window : SourceSelectionMode::display;
}

bool isSameSource(const CaptureSourceItem& a, const CaptureSourceItem& b) {
    return a.id == b.id;
}

bool sourceRowIsSelected(const CaptureSourceItem& item,
                         const std::optional<CaptureSourceItem>& selectedSource,
                         SourceSelectionMode mode) {
    if (!selectedSource || !isSameSource(*selectedSource, item)) return false;
    if (mode == sourceSelectionModeOf(item)) return true;
    return !item.id.isWindow() && mode == SourceSelectionMode::area;
}

// Has a value in exactly the cases where sourceRowIsSelected() is true, so the two must change
// together. A selected display gives areaSource in area mode, selected in display mode and nothing
// in window mode.
std::optional<SourceRowSelectionState> sourceRowSelectionState(
    const CaptureSourceItem& item, const std::optional<CaptureSourceItem>& selectedSource,
    SourceSelectionMode mode) {
    if (!selectedSource || !isSameSource(*selectedSource, item)) return std::nullopt;
    if (item.id.isWindow()) {
        if (mode == SourceSelectionMode::window) return SourceRowSelectionState::selected;
        return std::nullopt;
    }
    switch (mode) {
        case SourceSelectionMode::area:
            return SourceRowSelectionState::areaSource;
        case SourceSelectionMode::display:
            return SourceRowSelectionState::selected;
        case SourceSelectionMode::window:
            return std::nullopt;
    }
    // Reached for a mode value that no case names.
    return std::nullopt;
}

std::string sourceRowSelectionTooltip(SourceRowSelectionState state) {
    return state == SourceRowSelectionState::areaSource ? "Area source" : "Selected";
}

std::optional<SourceRowSize> sourceRowSizeOverride(
    const CaptureSourceItem& item, const std::optional<CaptureSourceItem>& selectedSource,
    const std::optional<SourceRowSize>& selectedSourceSizeOverride) {
    // The selected source's override may itself be empty; sourceRowCurrentSize() then falls back
    // to the item's frame.
    if (selectedSource && isSameSource(*selectedSource, item)) return selectedSourceSizeOverride;
    return std::nullopt;
}

SourceRowSize sourceRowCurrentSize(const CaptureSourceItem& item,
                                   const std::optional<SourceRowSize>& sizeOverride) {
    if (sizeOverride) return *sizeOverride;
    return {item.frame.width, item.frame.height};
}

bool sourceRowResizeButtonsDisabled(
    bool isRecording, const std::map<CaptureSourceType, WindowResizeRowState>& rowResizeStates) {
    if (isRecording) return true;
    // One working resize disables the buttons of every row, not just its own.
    for (const auto& [source, state] : rowResizeStates)
        if (state.kind == WindowResizeRowStateKind::working) return true;
    return false;
}

bool sourceRowShowsStatus(const std::optional<WindowResizeRowState>& rowState) {
    return rowState && (rowState->kind == WindowResizeRowStateKind::working ||
                        rowState->kind == WindowResizeRowStateKind::error);
}

std::string sourceRowSizeText(const SourceRowSize& size) {
    return wholeText(size.width) + " x " + wholeText(size.height);
}

std::string sourceRowDisplayCaption(const SourceRowSize& currentSize) {
    return "Screen \u2022 " + sourceRowSizeText(currentSize) + " \u2022 Current workspace";
}

SourceRowClick sourceRowClick(const CaptureSourceItem& item) {
    return {item, sourceSelectionModeOf(item), item.id.isWindow()};
}

SourcePickerDisplaysReaction sourcePickerDisplaysChanged(
    const std::vector<CaptureSourceItem>& displays,
    const std::optional<CaptureSourceItem>& selectedSource, SourceSelectionMode mode) {
    using Kind = SourcePickerDisplaysReaction::Kind;
    if (mode != SourceSelectionMode::area) return {};
    // A single display wins whatever was selected. With a window selected, one display gives
    // select, while two give clearSelection.
    if (displays.size() == 1) return {Kind::select, displays.front()};
    if (selectedSource && !selectedSource->id.isWindow()) return {Kind::select, selectedSource};
    // Also reached when nothing is selected and the list does not hold exactly one display.
    return {Kind::clearSelection, std::nullopt};
}

bool sourcePickerSectionCollapsed(QSettings& settings, SourcePickerSection section) {
    // A section never toggled has no stored value and counts as expanded.
    return settings.value(QString::fromUtf8(sectionKey(section)), false).toBool();
}

void toggleSourcePickerSection(QSettings& settings, SourcePickerSection section) {
    const QString key = QString::fromUtf8(sectionKey(section));
    settings.setValue(key, !settings.value(key, false).toBool());
    // Writes the change out at once instead of leaving it to a later automatic save.
    settings.sync();
}

}  // namespace vexelo
