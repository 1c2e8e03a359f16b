#pragma once

// The capture source picker's rules, without a widget: which of its four states it shows, how
// each row is marked, what a click or a size choice on a row reports, what the picker does when
// the display list changes in area mode, the rows' texts, and the collapsed sections the user
// keeps. The picker owns no selection: the recording window hands it in and hears every choice.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/App/RecordingWindow/RecordingWindowSupportingTypes.h"
#include "Vexelo/Capture/Sources/CaptureSourceItem.h"

class QSettings;

namespace vexelo {

enum class SourcePickerContent { loading, noSources, list, permissionRequired };

// Loading wins over everything, also over lists already known.
SourcePickerContent sourcePickerContent(bool isLoading, bool permissionGranted, bool hasDisplays,
                                        bool hasWindows);

inline constexpr const char* sourcePickerLoadingText = "Loading sources...";
inline constexpr const char* sourcePickerEmptyText = "No sources found";
inline constexpr const char* sourcePickerPermissionTitle = "Screen Recording Permission Required";
inline constexpr const char* sourcePickerPermissionHint =
    "Vexelo could not read the X display. Relaunch it in an X11 session, or press Retry.";

enum class SourceRowSelectionState { selected, areaSource };

// A display is captured as a display, a window as a window.
SourceSelectionMode sourceSelectionModeOf(const CaptureSourceItem& item);
bool isSameSource(const CaptureSourceItem& a, const CaptureSourceItem& b);

// The row is the selected source and captured in its own mode (a display also in area mode).
bool sourceRowIsSelected(const CaptureSourceItem& item,
                         const std::optional<CaptureSourceItem>& selectedSource,
                         SourceSelectionMode mode);
std::optional<SourceRowSelectionState> sourceRowSelectionState(
    const CaptureSourceItem& item, const std::optional<CaptureSourceItem>& selectedSource,
    SourceSelectionMode mode);
// "Area source" or "Selected".
std::string sourceRowSelectionTooltip(SourceRowSelectionState state);

struct SourceRowSize {
    double width = 0;
    double height = 0;
    bool operator==(const SourceRowSize&) const = default;
};

// The measured size goes to the selected source's row only, whatever the mode.
std::optional<SourceRowSize> sourceRowSizeOverride(
    const CaptureSourceItem& item, const std::optional<CaptureSourceItem>& selectedSource,
    const std::optional<SourceRowSize>& selectedSourceSizeOverride);
SourceRowSize sourceRowCurrentSize(const CaptureSourceItem& item,
                                   const std::optional<SourceRowSize>& sizeOverride);

// While recording, or while any window resize runs, no row's size menu opens.
bool sourceRowResizeButtonsDisabled(
    bool isRecording, const std::map<CaptureSourceType, WindowResizeRowState>& rowResizeStates);
// Only a running or failed resize shows its status box in the row.
bool sourceRowShowsStatus(const std::optional<WindowResizeRowState>& rowState);

// "1512 x 982": each number cut towards zero, joined by " x ".
std::string sourceRowSizeText(const SourceRowSize& size);
// A display's caption: "Screen • 1512 x 982 • Current workspace".
std::string sourceRowDisplayCaption(const SourceRowSize& currentSize);

// What a row reports. A click selects the item in its own mode and, for a window, reveals it; a
// size choice selects the window first, then asks for the resize.
struct SourceRowClick {
    CaptureSourceItem item;
    SourceSelectionMode mode = SourceSelectionMode::display;
    bool reveals = false;
};
SourceRowClick sourceRowClick(const CaptureSourceItem& item);

// When the display list changes in area mode: select the only display, keep the selected one
// (the stored item, not the refreshed entry), or clear a window selection. Outside area mode,
// nothing.
struct SourcePickerDisplaysReaction {
    enum class Kind { nothing, select, clearSelection } kind = Kind::nothing;
    std::optional<CaptureSourceItem> display;
};
SourcePickerDisplaysReaction sourcePickerDisplaysChanged(
    const std::vector<CaptureSourceItem>& displays,
    const std::optional<CaptureSourceItem>& selectedSource, SourceSelectionMode mode);

// The collapsed sections, kept in the settings for every picker and across launches.
inline constexpr const char* screensCollapsedKey = "Vexel.SourcePicker.ScreensCollapsed";
inline constexpr const char* windowsCollapsedKey = "Vexel.SourcePicker.WindowsCollapsed";
enum class SourcePickerSection { screens, windows };
bool sourcePickerSectionCollapsed(QSettings& settings, SourcePickerSection section);
void toggleSourcePickerSection(QSettings& settings, SourcePickerSection section);

}  // namespace vexelo
