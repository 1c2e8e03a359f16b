#pragma once

// The camera tab of the inspector without its widgets: which cards it shows for the store's
// project and the editor's camera view state, and each card's table of rows (the card kit's
// convention: getters read the store when called, setters read it again at the moment of the
// edit and return the one edit), so nothing here keeps a copy of the model.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Editor/Features/Camera/CameraInspectorState.h"
#include "Vexelo/Editor/Inspector/InspectorCard.h"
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

inline constexpr CameraInspectorCardKind cameraInspectorCardKinds[] = {
    CameraInspectorCardKind::noCameraContent,
    CameraInspectorCardKind::pictureInPicture,
    CameraInspectorCardKind::webcamBackground,
    CameraInspectorCardKind::webcamColor,
    CameraInspectorCardKind::style,
    CameraInspectorCardKind::layout,
    CameraInspectorCardKind::layoutSegment,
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

// The object names of the rows whose widgets only the tab's view draws.
namespace camera_row {
inline constexpr std::string_view showWebcamPip = "Show Webcam PiP";
inline constexpr std::string_view keyColorButtons = "keyColorButtons";
inline constexpr std::string_view colorHeader = "webcamColorCaption";
inline constexpr std::string_view positionPresets = "positionPresets";
}  // namespace camera_row

// Those widgets: the session's overlay switch (one visibility edit per webcam track), the key
// colour buttons, whose pick button follows the picking state, the colour card's caption with its
// reset key, and the position chips, several of which are lit when presets coincide. A table
// made without them (a test's) has rows that carry none.
struct CameraRowWidgets {
    std::shared_ptr<const InspectorWidgetMaker> showWebcamPip;
    std::shared_ptr<const InspectorWidgetMaker> keyColorButtons;
    std::shared_ptr<const InspectorWidgetMaker> colorHeader;
    std::shared_ptr<const InspectorWidgetMaker> positionPresets;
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
                    InspectorDisclosureSectionSet& expandedSections, CameraRowWidgets widgets = {});
    CameraInspector(const CameraInspector&) = delete;
    CameraInspector& operator=(const CameraInspector&) = delete;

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
    // The labels of every slider row the tab shows, in order (the disclosure sections as they
    // are expanded).
    std::vector<std::string> visibleSliders(bool hasCameraContent) const;

    // --- The cards' tables
    const InspectorCard& card(CameraInspectorCardKind kind) const;
    // The row of that object name (its label unless named otherwise) in the card; throws
    // std::out_of_range when there is none.
    const InspectorRow& row(CameraInspectorCardKind kind, std::string_view name) const;

    // --- Picture-in-picture card
    std::optional<std::string> layoutNote() const;
    double displayedWebcamPipSize() const;
    std::string displayedWebcamPipShape() const;
    double displayedWebcamPipCornerRadius() const;
    bool showsWebcamPip() const { return m_showWebcamPip; }
    // The session's switch, then one track visibility edit per webcam track that differs.
    void setShowWebcamPip(bool show);

    // --- Background card
    bool showsMatteMethodPicker() const;
    bool showsGreenScreenControls() const;
    static constexpr std::string_view backgroundCaption =
        "Person uses on-device person segmentation; Green Screen keys out a sampled background "
        "color.";
    CameraKeyColorButtonLook keyColorButtonLook(CameraKeyColorButton button) const;
    void pressKeyColorButton(CameraKeyColorButton button);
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

    // --- Layout card and layout segment card
    std::string layoutTimelineHint() const;
    // The presets for the edited segment (none without one).
    std::vector<CameraLayoutPositionPreset> positionPresets() const;
    bool isPositionPresetHighlighted(std::size_t index) const;
    void pressPositionPreset(std::size_t index);

private:
    const TimelineProject& project() const;
    // The edit that sends the edited segment, changed by `change`, whole; none when none is
    // edited.
    template <class Change>
    InspectorEdit editedSegmentEdit(Change&& change) const;

    InspectorCard pictureInPictureCard();
    InspectorCard backgroundCard();
    InspectorCard colorCard();
    InspectorCard styleCard();
    InspectorCard layoutCard();
    InspectorCard layoutSegmentCard();

    TimelineEditorStore& m_store;
    CameraInspectorState& m_state;
    bool& m_showWebcamPip;
    InspectorDisclosureSectionSet& m_expandedSections;
    CameraRowWidgets m_widgets;
    std::vector<InspectorCard> m_cards;
};

}  // namespace vexelo
