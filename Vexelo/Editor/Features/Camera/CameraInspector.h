#pragma once

// The camera tab of the inspector without its widgets: which cards and rows it shows for the
// store's project and the editor's camera view state, the value texts, and the one edit each
// control sends through the store. Every getter reads the store when it is called and every
// setter reads it again at the moment of the edit, so nothing here keeps a copy of the model.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Editor/Features/Camera/CameraInspectorState.h"
#include "Vexelo/Editor/Inspector/InspectorDisclosureSectionID.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Model/TimelineWebcam.h"

namespace vexelo {

class TimelineEditorStore;
struct TimelineProject;

// Whether the project has camera media: a voice-over take under review that holds camera video
// (the caller knows), a webcam clip whose movie exists in the package, or a webcam track with
// "webcam.mov" in the package folder. Paths that would leave the package count as missing.
bool timelineHasCameraContent(const TimelineProject& project, bool reviewedTakeHasCamera = false);
bool anyWebcamTrackVisible(const TimelineProject& project);
// One toggleTrackVisibility edit per webcam track whose visibility differs, in track order.
void setWebcamTracksVisible(TimelineEditorStore& store, bool visible);

// "circle" and "square" stay; every other string is "roundedRect".
std::string normalizedWebcamPipShape(std::string_view shape);
// "Circle", "Square" or "Rounded".
std::string webcamPipShapeTitle(std::string_view shape);
// "Display the camera as a <title in lower case> overlay."
std::string webcamPipShapeHelpText(std::string_view shape);
// "Neutral", or the rounded amount × 100 followed by " Cooler" or " Warmer".
std::string webcamTemperatureLabel(double temperature);
// The stroke width and shadow radius as the sliders show them: older documents stored pixels
// (on a 220-point reference), newer ones fractions.
double normalizedWebcamPipStrokeWidth(double storedWidth);
double normalizedWebcamPipShadowRadius(double storedRadius);

std::string_view webcamLayoutTransitionDisplayName(TimelineWebcamLayoutTransition transition);
std::string_view webcamLayoutSlideDirectionDisplayName(TimelineWebcamLayoutSlideDirection d);

struct CameraLayoutPositionPreset {
    std::string_view label;
    double x = 0;
    double y = 0;
};

// "Top Left", "Top Right", "Center", "Bottom Left", "Bottom Right": a 16:9 camera box of the
// segment's size, 3% of the output width in from the nearest edges.
std::array<CameraLayoutPositionPreset, 5> webcamLayoutPositionPresets(double outputAspectRatio,
                                                                      double size);
// Within 0.05 (strictly) of the preset in both coordinates.
bool isWebcamLayoutPositionPresetHighlighted(const CameraLayoutPositionPreset& preset,
                                             double positionX, double positionY);

enum class CameraInspectorCardKind {
    noCameraContent,
    pictureInPicture,
    webcamBackground,
    webcamColor,
    style,
    layout,
    layoutSegment,
};

struct CameraInspectorCard {
    CameraInspectorCardKind kind;
    std::string title;
    std::optional<std::string> subtitle;
    // Disabled and drawn at half opacity while the camera overlay is hidden.
    bool gated = false;
    // The layout segment card's identity (its segment), so the inspector can scroll to it.
    std::optional<Uuid> segmentID;

    bool operator==(const CameraInspectorCard&) const = default;
};

enum class CameraInspectorSlider {
    pipSize,
    pipCornerRadius,
    greenScreenStrength,
    greenScreenTolerance,
    greenScreenEdgeSoftness,
    greenScreenSpillReduction,
    webcamBrightness,
    webcamContrast,
    webcamSaturation,
    webcamTemperature,
    strokeWidth,
    strokeOpacity,
    shadowRadius,
    shadowOffsetX,
    shadowOffsetY,
    shadowOpacity,
    cropLeft,
    cropRight,
    cropTop,
    cropBottom,
    segmentPositionX,
    segmentPositionY,
    segmentSize,
    segmentOpacity,
    segmentTransitionInDuration,
    segmentTransitionOutDuration,
};

// What one slider row shows.
struct CameraInspectorSliderRow {
    std::string label;
    std::string valueText;
    // Where the handle sits (the display-normalised value where the row normalises).
    double value = 0;
    double minimum = 0;
    double maximum = 1;
    std::string helpText;
    // The row's own condition, including the overlay gate of its card.
    bool enabled = true;
    double opacity = 1;
};

enum class CameraInspectorPicker {
    pipShape,
    backgroundMode,
    matteMethod,
    transitionIn,
    transitionInDirection,
    transitionOut,
    transitionOutDirection,
};

struct CameraInspectorPickerOption {
    std::string title;
    std::string helpText;
    std::string systemImage;  // empty for a title-only segment
};

enum class CameraInspectorToggle {
    showWebcamPip,
    useLayoutTimeline,
    stroke,
    shadow,
    segmentVisible,
    segmentFullFrame,
};

enum class CameraKeyColorButton { pick, detect, reset };

struct CameraKeyColorButtonLook {
    std::string systemImage;
    std::string tooltip;
    std::string accessibilityLabel;
    bool active = false;
};

class CameraInspector {
public:
    // `showWebcamPip` is the editor session's (playback reads it too); `expandedSections` the
    // inspector's open disclosure sections, which every card shares.
    CameraInspector(TimelineEditorStore& store, CameraInspectorState& state, bool& showWebcamPip,
                    InspectorDisclosureSectionSet& expandedSections);

    TimelineEditorStore& store() const { return m_store; }
    CameraInspectorState& state() const { return m_state; }

    // --- The tab
    // The cards in order; the one "Camera" message card when there is no camera content.
    std::vector<CameraInspectorCard> cards(bool hasCameraContent) const;
    static constexpr std::string_view noCameraContentMessage =
        "There is no camera content in this project.";
    bool isCardEnabled(const CameraInspectorCard& card) const;
    double cardOpacity(const CameraInspectorCard& card) const;
    // The selected segment while the layout timeline is on; the PiP controls then edit it.
    std::optional<TimelineWebcamLayoutSegment> editedLayoutSegment() const;
    // Every slider row the tab shows, in order (the disclosure sections as they are expanded).
    std::vector<CameraInspectorSlider> visibleSliders(bool hasCameraContent) const;

    // --- Picture-in-picture card
    std::optional<std::string> layoutNote() const;
    double displayedWebcamPipSize() const;
    void applyWebcamPipSize(double value);
    std::string displayedWebcamPipShape() const;
    void applyWebcamPipShape(const std::string& shape);
    double displayedWebcamPipCornerRadius() const;
    void applyWebcamPipCornerRadius(double value);
    void setShowWebcamPip(bool show);

    // --- Background card
    bool showsMatteMethodPicker() const;
    bool showsGreenScreenControls() const;
    static constexpr std::string_view backgroundCaption =
        "Person uses on-device person segmentation; Green Screen keys out a sampled background "
        "color.";
    CameraKeyColorButtonLook keyColorButtonLook(CameraKeyColorButton button) const;
    void pressKeyColorButton(CameraKeyColorButton button);
    TimelineRGBAColor greenScreenKeyColor() const;
    // The colour picker's pick, already in sRGB components.
    void applyGreenScreenKeyColor(const TimelineRGBAColor& color);
    // What the live camera view reports after a click or a detection: applied, picking ends.
    void applySampledKeyColor(const TimelineRGBAColor& color);
    void resetGreenScreenKeying();

    // --- Colour card
    static constexpr std::string_view colorCaption =
        "Adjust brightness, contrast, saturation, and warmth for preview and export.";
    void resetWebcamColor();

    // --- Style card and crop group
    std::string cameraStyleSummary() const;
    bool showsStrokeRows() const;
    bool showsShadowRows() const;
    TimelineRGBAColor strokeColor() const;
    void applyStrokeColor(const TimelineRGBAColor& color);
    bool isStyleEnabled() const;
    void toggleInspectorSection(InspectorDisclosureSectionID section);
    bool isSectionExpanded(InspectorDisclosureSectionID section) const;

    // --- Layout card and layout segment card
    std::string layoutTimelineHint() const;
    // The presets for the edited segment (none without one).
    std::vector<CameraLayoutPositionPreset> positionPresets() const;
    bool isPositionPresetHighlighted(std::size_t index) const;
    void pressPositionPreset(std::size_t index);
    bool showsDirectionPicker(CameraInspectorPicker directionPicker) const;
    void duplicateLayoutSegment();
    void deleteLayoutSegment();

    // --- Controls by kind
    CameraInspectorSliderRow sliderRow(CameraInspectorSlider slider) const;
    void setSliderValue(CameraInspectorSlider slider, double value);

    std::vector<CameraInspectorPickerOption> pickerOptions(CameraInspectorPicker picker) const;
    // The index of the option shown selected.
    int selectedPickerOption(CameraInspectorPicker picker) const;
    bool isPickerEnabled(CameraInspectorPicker picker) const;
    void pickOption(CameraInspectorPicker picker, int index);

    bool isToggleOn(CameraInspectorToggle toggle) const;
    bool isToggleEnabled(CameraInspectorToggle toggle) const;
    void setToggle(CameraInspectorToggle toggle, bool on);

private:
    const TimelineProject& project() const;
    // Sends the edited segment, changed by `change`, whole; nothing when none is edited.
    template <class Change>
    void updateEditedSegment(Change&& change);

    TimelineEditorStore& m_store;
    CameraInspectorState& m_state;
    bool& m_showWebcamPip;
    InspectorDisclosureSectionSet& m_expandedSections;
};

}  // namespace vexelo
