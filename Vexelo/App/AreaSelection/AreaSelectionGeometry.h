#pragma once

// The area of a display the user records: the overlay's selection with its pointer, preset and
// field rules, the pointer surface's classification, the overlay's layout numbers, and how a
// stored area becomes the capture rectangle.
//
// One coordinate convention throughout: global points are the screens' own (origin at the top
// left of the primary screen, y downwards), as the source list gives display frames. The
// overlay's local space is the same, moved to the panel's top-left corner.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The staging records have a field named `slots`, which Qt's keyword macro would rewrite.
#pragma push_macro("slots")
#undef slots
#include "Vexelo/Capture/Engine/AgentRecordingConfiguration.h"
#pragma pop_macro("slots")
#include "Vexelo/Capture/Sources/CaptureSourceItem.h"

namespace vexelo {

using AreaRect = CaptureSourceRect;

struct AreaPoint {
    double x = 0;
    double y = 0;
    bool operator==(const AreaPoint&) const = default;
};

bool areaRectContains(const AreaRect& rect, AreaPoint point);

enum class AreaSelectionPreset { custom, hd720, hd1080, square1080, halfDisplay };

// In the picker's order.
inline constexpr std::array<AreaSelectionPreset, 5> allAreaSelectionPresets = {
    AreaSelectionPreset::custom, AreaSelectionPreset::hd720, AreaSelectionPreset::hd1080,
    AreaSelectionPreset::square1080, AreaSelectionPreset::halfDisplay};

std::string_view rawValue(AreaSelectionPreset preset);
// "Custom", "1280×720" (U+00D7, no blanks) …, "Half Display".
std::string areaSelectionPresetTitle(AreaSelectionPreset preset);
std::optional<AreaSelectionPreset> areaSelectionPresetFromRawValue(std::string_view text);

enum class AreaSelectionEdge { left, right, top, bottom };
inline constexpr std::array<AreaSelectionEdge, 4> allAreaSelectionEdges = {
    AreaSelectionEdge::left, AreaSelectionEdge::right, AreaSelectionEdge::top,
    AreaSelectionEdge::bottom};

enum class AreaInteractionKind { resize, create, move };
struct AreaInteractionMode {
    AreaInteractionKind kind = AreaInteractionKind::create;
    // Only for resize.
    AreaSelectionEdge edge = AreaSelectionEdge::left;
    bool operator==(const AreaInteractionMode&) const = default;
};

enum class AreaRectComponent { minX, minY, width, height };

inline constexpr double areaEdgeGrabDistance = 16;
inline constexpr double areaMinimumSide = 80;
inline constexpr double areaHalfDisplayFactor = 0.5;

// Global to the panel's local space and back; sizes are kept.
AreaRect areaGlobalToLocal(const AreaRect& global, const AreaRect& panelFrame);
AreaRect areaLocalToGlobal(const AreaRect& local, const AreaRect& panelFrame);

// The selection state of one overlay. "The display" is the panel's frame; the owner tells it
// when the frame changes. Every value stored as the selection is clamped to the display.
class AreaSelectionOverlayModel {
public:
    AreaSelectionOverlayModel(AreaRect panelFrame, std::optional<AreaRect> initialGlobalRect);

    const AreaRect& panelFrame() const { return m_panelFrame; }
    void setPanelFrame(const AreaRect& frame) { m_panelFrame = frame; }
    const std::optional<AreaRect>& initialGlobalRect() const { return m_initialGlobalRect; }

    const std::optional<AreaRect>& localRect() const { return m_localRect; }
    const std::optional<AreaInteractionMode>& interactionMode() const { return m_interactionMode; }
    const std::optional<AreaRect>& interactionSeedRect() const { return m_interactionSeedRect; }
    const std::optional<AreaPoint>& interactionStartPoint() const {
        return m_interactionStartPoint;
    }
    bool interactionBlockedByToolbar() const { return m_interactionBlockedByToolbar; }
    AreaSelectionPreset preset() const { return m_preset; }
    // None: the toolbar has not reported its frame yet, and nothing is excluded.
    const std::optional<AreaRect>& controlsFrame() const { return m_controlsFrame; }

    // When the overlay is first shown: the stored area, clamped, or the centred half display.
    void prepareInitialSelection();

    void handleMouseDown(AreaPoint point);
    void handleMouseDragged(AreaPoint point);
    void handleMouseUp(AreaPoint point);

    static std::optional<AreaSelectionEdge> hitEdge(AreaPoint point, const AreaRect& rect);
    static AreaRect resizedRect(AreaSelectionEdge edge, const AreaRect& seed, double dx, double dy);
    AreaRect clampedToDisplay(const AreaRect& rect) const;

    // The picker: a change to another preset than `custom` applies it.
    void setPreset(AreaSelectionPreset preset);
    void applyPreset(AreaSelectionPreset preset);

    // What a field shows: 0 without a selection, else the component rounded half away from 0.
    int rectFieldValue(AreaRectComponent component) const;
    void setRectX(int value);
    void setRectY(int value);
    void setRectWidth(int value);
    void setRectHeight(int value);

    void updateControlsFrame(std::optional<AreaRect> frame);

    // Apply Area's result: the selection in global points, or none without one.
    std::optional<AreaRect> applySelection() const;

private:
    void presetChanged(AreaSelectionPreset preset);

    AreaRect m_panelFrame;
    std::optional<AreaRect> m_initialGlobalRect;
    std::optional<AreaRect> m_localRect;
    std::optional<AreaInteractionMode> m_interactionMode;
    std::optional<AreaRect> m_interactionSeedRect;
    std::optional<AreaPoint> m_interactionStartPoint;
    bool m_interactionBlockedByToolbar = false;
    AreaSelectionPreset m_preset = AreaSelectionPreset::custom;
    std::optional<AreaRect> m_controlsFrame;
};

// The overlay's drawing numbers, in local points.
// "x:12 y:34  400×300": each number cut towards zero.
std::string areaCoordinateBadgeText(const AreaRect& selection);
// The badge's top-left corner: 6 right of the selection's left edge, 26 above its top.
AreaPoint areaCoordinateBadgeOrigin(const AreaRect& selection);
// The invisible strip centred on an edge, and the visible bar centred in it.
AreaRect areaEdgeHandleStrip(AreaSelectionEdge edge, const AreaRect& selection);
AreaRect areaEdgeHandleBar(AreaSelectionEdge edge, const AreaRect& selection);
// The toolbar spans the panel less its 16-point margins, at most 1100 wide, centred.
inline constexpr double areaToolbarMargin = 16;
inline constexpr double areaToolbarMaximumWidth = 1100;
double areaToolbarWidth(double panelWidth);

// What a press at a point of the pointer surface would do, and its cursor.
enum class AreaPointerKind { create, move, resizeHorizontal, resizeVertical, arrow };
enum class AreaPointerCursor {
    arrow,
    crosshair,
    openHand,
    closedHand,
    resizeLeftRight,
    resizeUpDown
};

inline constexpr double areaPointerEdgeBand = 10;
inline constexpr double areaPointerBottomStrip = 170;
inline constexpr double areaExcludedFrameOutset = 2;

// The toolbar's zone: its frame grown by 2, or the same mirrored against the surface's height;
// with the strip, also the surface's bottom 170 points.
bool areaPointerInExcludedZone(AreaPoint point, const std::optional<AreaRect>& excludedFrame,
                               double boundsHeight, bool withBottomStrip);
AreaPointerKind classifyAreaPointer(AreaPoint point, const std::optional<AreaRect>& selection,
                                    const std::optional<AreaRect>& excludedFrame,
                                    double boundsHeight);
AreaPointerCursor areaPointerCursor(AreaPointerKind kind, bool buttonDown);

// The surface's own state: the kind chosen at a press lasts until its release.
class AreaPointerSurfaceState {
public:
    void setInputs(std::optional<AreaRect> excludedFrame, std::optional<AreaRect> selection,
                   double boundsHeight);

    // Whether a press at the point belongs to the surface (not to the toolbar under it).
    bool takesHit(AreaPoint point) const;
    AreaPointerCursor cursorForHover(AreaPoint point) const;
    AreaPointerCursor press(AreaPoint point);
    AreaPointerCursor drag(AreaPoint point) const;
    AreaPointerCursor release(AreaPoint point);
    const std::optional<AreaPointerKind>& activeDragKind() const { return m_activeDragKind; }

private:
    AreaPointerCursor cursorFor(AreaPoint point, bool buttonDown) const;

    std::optional<AreaRect> m_excludedFrame;
    std::optional<AreaRect> m_selection;
    double m_boundsHeight = 0;
    std::optional<AreaPointerKind> m_activeDragKind;
};

// Starting a selection from the recording window. `hasScreen` tells whether a screen of that
// display number exists.
struct AreaSelectionStart {
    // Set as the selected source before anything else (the single-display case).
    std::optional<CaptureSourceItem> preselect;
    std::optional<std::string> errorMessage;
    // The display to select on; none when refused or while recording.
    std::optional<CaptureSourceItem> display;
};

inline constexpr const char* noDisplaysForAreaMessage = "No displays available for area selection.";
inline constexpr const char* areaNeedsDisplayMessage =
    "Area recording is only available for display sources.";
inline constexpr const char* selectScreenFirstMessage =
    "Select a screen first, then choose Select Area.";
inline constexpr const char* screenNotFoundForAreaMessage =
    "Unable to find the selected screen for area selection.";

AreaSelectionStart decideAreaSelectionStart(
    bool isRecording, const std::vector<CaptureSourceItem>& displays,
    const std::optional<CaptureSourceItem>& selectedSource,
    const std::function<bool(std::uint32_t displayID)>& hasScreen);

// The overlay's starting rectangle: the stored area when it lies on that display.
std::optional<AreaRect> initialAreaRect(const std::optional<ContentAreaSelection>& selectedArea,
                                        std::uint32_t displayID);

// The measured content rectangle of the selected source, else the item's frame.
AreaRect sourceContentRect(const CaptureSourceItem& item,
                           const std::optional<CaptureSourceItem>& selectedSource,
                           const std::optional<AreaRect>& selectedSourceContentRect);

// The stored area in the display's own points (origin at its top-left), clipped to it; none for
// a window, another display, or a result not wider and taller than 2 points.
std::optional<AreaRect> areaCaptureRect(const CaptureSourceItem& item,
                                        const std::optional<ContentAreaSelection>& selectedArea,
                                        const AreaRect& displayBounds);

// "Area on Built-in Display: x 0 y 0 • 1280 × 720", or none without an area.
std::optional<std::string> areaSelectionSummary(
    const std::optional<ContentAreaSelection>& selectedArea,
    const std::vector<CaptureSourceItem>& displays);

}  // namespace vexelo
