#include "Vexelo/Editor/Features/Camera/CameraInspector.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "Vexelo/Editor/Inspector/InspectorValueText.h"
#include "Vexelo/Foundation/PackagePath.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSelectionSync.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

using Op = TimelineEditOperation;

namespace {

bool cameraPackageFileExists(const TimelineProject& project, std::string_view relativePath) {
    if (project.packageURL.empty() || relativePath.empty()) return false;
    try {
        std::error_code error;
        return std::filesystem::is_regular_file(
            resolvePackagePath(project.packageURL, relativePath), error);
    } catch (const PackagePathError&) {
        return false;
    }
}

std::string cameraLowercasedLabel(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

// A coordinate into 0…1; one that is not greater than 0, NaN included, is 0.
double clampedCameraPresetCoordinate(double value) {
    if (!(value > 0)) return 0;
    return std::min(value, 1.0);
}

constexpr std::array<std::string_view, 3> pipShapeOptions{"square", "roundedRect", "circle"};

constexpr double shadowRadiusReference = 220;

}  // namespace

bool timelineHasCameraContent(const TimelineProject& project, bool reviewedTakeHasCamera) {
    if (reviewedTakeHasCamera) return true;
    bool hasWebcamTrack = false;
    for (const TimelineTrack& track : project.tracks) {
        if (track.kind != TimelineTrackKind::webcam) continue;
        hasWebcamTrack = true;
        for (const TimelineTrackClip& clip : project.trackClips)
            if (clip.trackID == track.id && clip.mediaRelativePath &&
                cameraPackageFileExists(project, *clip.mediaRelativePath))
                return true;
    }
    return hasWebcamTrack && cameraPackageFileExists(project, "webcam.mov");
}

bool anyWebcamTrackVisible(const TimelineProject& project) {
    return std::any_of(project.tracks.begin(), project.tracks.end(), [](const TimelineTrack& t) {
        return t.kind == TimelineTrackKind::webcam && t.isVisible;
    });
}

void setWebcamTracksVisible(TimelineEditorStore& store, bool visible) {
    // The ids first: each edit replaces the project the loop would otherwise walk.
    std::vector<std::string> differing;
    for (const TimelineTrack& track : store.project().tracks)
        if (track.kind == TimelineTrackKind::webcam && track.isVisible != visible)
            differing.push_back(track.id);
    for (std::string& id : differing) store.apply(Op::ToggleTrackVisibility{.id = std::move(id)});
}

std::string normalizedWebcamPipShape(std::string_view shape) {
    if (shape == "circle" || shape == "square") return std::string(shape);
    return "roundedRect";
}

std::string webcamPipShapeTitle(std::string_view shape) {
    if (shape == "circle") return "Circle";
    if (shape == "square") return "Square";
    return "Rounded";
}

std::string webcamPipShapeHelpText(std::string_view shape) {
    return "Display the camera as a " + cameraLowercasedLabel(webcamPipShapeTitle(shape)) +
           " overlay.";
}

std::string webcamTemperatureLabel(double temperature) {
    const long long amount = inspectorRoundedInteger(std::fabs(temperature) * 100);
    if (amount == 0) return "Neutral";
    return std::to_string(amount) + (temperature < 0 ? " Cooler" : " Warmer");
}

double normalizedWebcamPipStrokeWidth(double storedWidth) {
    if (!(storedWidth > 0)) return 0;
    double v = storedWidth;
    if (v > 0.2) v /= shadowRadiusReference;
    return std::min(0.12, v);
}

double normalizedWebcamPipShadowRadius(double storedRadius) {
    if (!(storedRadius > 0)) return 0;
    double v = storedRadius;
    if (v > 0.5) v /= shadowRadiusReference;
    return std::min(10 / shadowRadiusReference, v);
}

std::string_view webcamLayoutTransitionDisplayName(TimelineWebcamLayoutTransition transition) {
    switch (transition) {
        case TimelineWebcamLayoutTransition::cut:
            return "Cut";
        case TimelineWebcamLayoutTransition::fade:
            return "Fade";
        case TimelineWebcamLayoutTransition::slide:
            return "Slide";
        case TimelineWebcamLayoutTransition::scale:
            return "Scale";
    }
    return "Cut";
}

std::string_view webcamLayoutSlideDirectionDisplayName(TimelineWebcamLayoutSlideDirection d) {
    switch (d) {
        case TimelineWebcamLayoutSlideDirection::top:
            return "Top";
        case TimelineWebcamLayoutSlideDirection::bottom:
            return "Bottom";
        case TimelineWebcamLayoutSlideDirection::left:
            return "Left";
        case TimelineWebcamLayoutSlideDirection::right:
            return "Right";
    }
    return "Top";
}

std::array<CameraLayoutPositionPreset, 5> webcamLayoutPositionPresets(double outputAspectRatio,
                                                                      double size) {
    double a = outputAspectRatio;
    if (a <= 0.1)
        a = 0.1;
    else if (a > 10)
        a = 10;
    const double w = size <= 0.08 ? 0.08 : size;
    const double boxWidth = a >= 1 ? w : w / std::max(a, 0.0001);
    const double boxHeight = a * boxWidth * 0.5625;
    const double top = 0.03 * a + boxHeight / 2;
    const double bottom = 1 - 0.03 * a - boxHeight / 2;
    const double left = 0.03 + boxWidth / 2;
    const double right = 0.97 - boxWidth / 2;
    const auto preset = [](std::string_view label, double x, double y) {
        return CameraLayoutPositionPreset{label, clampedCameraPresetCoordinate(x),
                                          clampedCameraPresetCoordinate(y)};
    };
    return {preset("Top Left", left, top), preset("Top Right", right, top),
            CameraLayoutPositionPreset{"Center", 0.5, 0.5}, preset("Bottom Left", left, bottom),
            preset("Bottom Right", right, bottom)};
}

bool isWebcamLayoutPositionPresetHighlighted(const CameraLayoutPositionPreset& preset,
                                             double positionX, double positionY) {
    return std::fabs(positionX - preset.x) < 0.05 && std::fabs(positionY - preset.y) < 0.05;
}

// --- CameraInspector

CameraInspector::CameraInspector(TimelineEditorStore& store, CameraInspectorState& state,
                                 bool& showWebcamPip,
                                 InspectorDisclosureSectionSet& expandedSections)
    : m_store(store),
      m_state(state),
      m_showWebcamPip(showWebcamPip),
      m_expandedSections(expandedSections) {}

const TimelineProject& CameraInspector::project() const {
    return m_store.project();
}

std::optional<TimelineWebcamLayoutSegment> CameraInspector::editedLayoutSegment() const {
    if (!project().webcamLayoutEnabled) return std::nullopt;
    return selectedWebcamLayoutSegment(project());
}

template <class Change>
void CameraInspector::updateEditedSegment(Change&& change) {
    std::optional<TimelineWebcamLayoutSegment> segment = editedLayoutSegment();
    if (!segment) return;
    change(*segment);
    m_store.apply(Op::UpdateWebcamLayoutSegment{.value = std::move(*segment)});
}

std::vector<CameraInspectorCard> CameraInspector::cards(bool hasCameraContent) const {
    using Kind = CameraInspectorCardKind;
    if (!hasCameraContent) return {{Kind::noCameraContent, "Camera", std::nullopt, false, {}}};
    std::vector<CameraInspectorCard> result{
        {Kind::pictureInPicture, "Camera", std::nullopt, false, {}},
        {Kind::webcamBackground,
         "Webcam Background",
         "Cut out or soften the camera feed.",
         true,
         {}},
        {Kind::webcamColor,
         "Webcam Color",
         "Fine-tune camera color for preview and export.",
         true,
         {}},
        {Kind::style, "Style", "Frame styling.", true, {}},
        {Kind::layout, "Layout", std::nullopt, false, {}},
    };
    if (std::optional<TimelineWebcamLayoutSegment> segment = editedLayoutSegment())
        result.push_back({Kind::layoutSegment, "Layout Segment", std::nullopt, false, segment->id});
    return result;
}

bool CameraInspector::isCardEnabled(const CameraInspectorCard& card) const {
    return !card.gated || m_showWebcamPip;
}

double CameraInspector::cardOpacity(const CameraInspectorCard& card) const {
    return isCardEnabled(card) ? 1.0 : 0.5;
}

std::vector<CameraInspectorSlider> CameraInspector::visibleSliders(bool hasCameraContent) const {
    using S = CameraInspectorSlider;
    std::vector<S> result;
    if (!hasCameraContent) return result;
    result = {S::pipSize, S::pipCornerRadius};
    if (showsGreenScreenControls()) {
        result.push_back(S::greenScreenStrength);
        if (isSectionExpanded(InspectorDisclosureSectionID::greenScreenAdvanced))
            result.insert(result.end(), {S::greenScreenTolerance, S::greenScreenEdgeSoftness,
                                         S::greenScreenSpillReduction});
    }
    result.insert(result.end(), {S::webcamBrightness, S::webcamContrast, S::webcamSaturation,
                                 S::webcamTemperature});
    if (isSectionExpanded(InspectorDisclosureSectionID::cameraStyle)) {
        if (showsStrokeRows()) result.insert(result.end(), {S::strokeWidth, S::strokeOpacity});
        if (showsShadowRows())
            result.insert(result.end(),
                          {S::shadowRadius, S::shadowOffsetX, S::shadowOffsetY, S::shadowOpacity});
        result.insert(result.end(), {S::cropLeft, S::cropRight, S::cropTop, S::cropBottom});
    }
    if (std::optional<TimelineWebcamLayoutSegment> segment = editedLayoutSegment()) {
        result.insert(result.end(),
                      {S::segmentPositionX, S::segmentPositionY, S::segmentSize, S::segmentOpacity,
                       S::segmentTransitionInDuration, S::segmentTransitionOutDuration});
    }
    return result;
}

// --- Picture-in-picture card

std::optional<std::string> CameraInspector::layoutNote() const {
    if (!project().webcamLayoutEnabled) return std::nullopt;
    if (editedLayoutSegment())
        return "Editing the selected layout segment. Shared style controls still apply to the "
               "camera.";
    return "Layout timeline is on. Select a layout segment to edit timed camera placement.";
}

double CameraInspector::displayedWebcamPipSize() const {
    if (std::optional<TimelineWebcamLayoutSegment> segment = editedLayoutSegment())
        return segment->size;
    return project().webcamPipSizeOverride.value_or(m_state.pipSizeScale);
}

void CameraInspector::applyWebcamPipSize(double value) {
    if (editedLayoutSegment()) {
        updateEditedSegment([&](TimelineWebcamLayoutSegment& s) { s.size = value; });
        return;
    }
    m_state.pipSizeScale = value;
    m_store.apply(Op::SetWebcamPipSize{.value = value});
}

std::string CameraInspector::displayedWebcamPipShape() const {
    if (std::optional<TimelineWebcamLayoutSegment> segment = editedLayoutSegment())
        return segment->shape;
    return project().webcamPipShapeOverride.value_or("roundedRect");
}

void CameraInspector::applyWebcamPipShape(const std::string& shape) {
    if (editedLayoutSegment()) {
        updateEditedSegment([&](TimelineWebcamLayoutSegment& s) { s.shape = shape; });
        return;
    }
    m_store.apply(Op::SetWebcamPipShape{.value = shape});
}

double CameraInspector::displayedWebcamPipCornerRadius() const {
    if (std::optional<TimelineWebcamLayoutSegment> segment = editedLayoutSegment())
        return segment->cornerRadius;
    return project().webcamPipCornerRadiusOverride.value_or(10);
}

void CameraInspector::applyWebcamPipCornerRadius(double value) {
    if (editedLayoutSegment()) {
        updateEditedSegment([&](TimelineWebcamLayoutSegment& s) { s.cornerRadius = value; });
        return;
    }
    m_store.apply(Op::SetWebcamPipCornerRadius{.value = value});
}

void CameraInspector::setShowWebcamPip(bool show) {
    m_showWebcamPip = show;
    setWebcamTracksVisible(m_store, show);
}

// --- Background card

bool CameraInspector::showsMatteMethodPicker() const {
    return project().webcamBackgroundMode == TimelineWebcamBackgroundMode::removed;
}

bool CameraInspector::showsGreenScreenControls() const {
    return showsMatteMethodPicker() &&
           project().webcamMatteMethod == TimelineWebcamMatteMethod::greenScreen;
}

CameraKeyColorButtonLook CameraInspector::keyColorButtonLook(CameraKeyColorButton button) const {
    switch (button) {
        case CameraKeyColorButton::pick:
            if (m_state.isPickingGreenScreenKeyColor)
                return {"eyedropper", "Click the preview to sample the key color", "Click Preview",
                        true};
            return {"eyedropper", "Pick key color from preview", "Pick from Preview", false};
        case CameraKeyColorButton::detect:
            return {"wand.and.stars", "Auto-detect key color", "Auto Detect", false};
        case CameraKeyColorButton::reset:
            return {"arrow.counterclockwise", "Reset keying settings", "Reset", false};
    }
    return {};
}

void CameraInspector::pressKeyColorButton(CameraKeyColorButton button) {
    switch (button) {
        case CameraKeyColorButton::pick:
            m_state.isPickingGreenScreenKeyColor = !m_state.isPickingGreenScreenKeyColor;
            return;
        case CameraKeyColorButton::detect:
            m_state.greenScreenAutoDetectRequestID = Uuid::random();
            return;
        case CameraKeyColorButton::reset:
            resetGreenScreenKeying();
            return;
    }
}

TimelineRGBAColor CameraInspector::greenScreenKeyColor() const {
    return project().greenScreenSettings.keyColor;
}

void CameraInspector::applyGreenScreenKeyColor(const TimelineRGBAColor& color) {
    m_store.apply(Op::SetGreenScreenKeyColor{.value = color});
}

void CameraInspector::applySampledKeyColor(const TimelineRGBAColor& color) {
    m_store.apply(Op::SetGreenScreenKeyColor{.value = color});
    m_state.isPickingGreenScreenKeyColor = false;
}

void CameraInspector::resetGreenScreenKeying() {
    m_store.apply(Op::ResetGreenScreenSettings{});
    m_state.isPickingGreenScreenKeyColor = false;
    m_state.greenScreenControlsRefreshID = Uuid::random();
}

// --- Colour card

void CameraInspector::resetWebcamColor() {
    m_store.apply(Op::ResetWebcamColorCorrection{});
}

// --- Style card

std::string CameraInspector::cameraStyleSummary() const {
    const bool stroke = project().webcamPipStrokeEnabled;
    const bool shadow = project().webcamPipShadowEnabled;
    if (stroke && shadow) return "stroke + shadow";
    if (stroke) return "stroke";
    if (shadow) return "shadow";
    return "Off";
}

bool CameraInspector::showsStrokeRows() const {
    return project().webcamPipStrokeEnabled;
}

bool CameraInspector::showsShadowRows() const {
    return project().webcamPipShadowEnabled;
}

TimelineRGBAColor CameraInspector::strokeColor() const {
    return project().webcamPipStrokeColor;
}

void CameraInspector::applyStrokeColor(const TimelineRGBAColor& color) {
    m_store.apply(Op::SetWebcamPipStrokeColor{.value = color});
}

bool CameraInspector::isStyleEnabled() const {
    return m_showWebcamPip;
}

void CameraInspector::toggleInspectorSection(InspectorDisclosureSectionID section) {
    vexelo::toggleInspectorSection(m_expandedSections, section);
}

bool CameraInspector::isSectionExpanded(InspectorDisclosureSectionID section) const {
    return isInspectorSectionExpanded(m_expandedSections, section);
}

// --- Layout cards

std::string CameraInspector::layoutTimelineHint() const {
    return project().webcamLayoutEnabled ? "Select a layout segment." : "Turn on layout timeline.";
}

std::vector<CameraLayoutPositionPreset> CameraInspector::positionPresets() const {
    std::optional<TimelineWebcamLayoutSegment> segment = editedLayoutSegment();
    if (!segment) return {};
    const auto presets = webcamLayoutPositionPresets(project().outputAspectRatio(), segment->size);
    return {presets.begin(), presets.end()};
}

bool CameraInspector::isPositionPresetHighlighted(std::size_t index) const {
    std::optional<TimelineWebcamLayoutSegment> segment = editedLayoutSegment();
    const std::vector<CameraLayoutPositionPreset> presets = positionPresets();
    if (!segment || index >= presets.size()) return false;
    return isWebcamLayoutPositionPresetHighlighted(presets[index], segment->positionX,
                                                   segment->positionY);
}

void CameraInspector::pressPositionPreset(std::size_t index) {
    const std::vector<CameraLayoutPositionPreset> presets = positionPresets();
    if (index >= presets.size()) return;
    updateEditedSegment([&](TimelineWebcamLayoutSegment& s) {
        s.positionX = presets[index].x;
        s.positionY = presets[index].y;
    });
}

bool CameraInspector::showsDirectionPicker(CameraInspectorPicker directionPicker) const {
    std::optional<TimelineWebcamLayoutSegment> segment = editedLayoutSegment();
    if (!segment) return false;
    if (directionPicker == CameraInspectorPicker::transitionInDirection)
        return segment->transitionIn == TimelineWebcamLayoutTransition::slide;
    if (directionPicker == CameraInspectorPicker::transitionOutDirection)
        return segment->transitionOut == TimelineWebcamLayoutTransition::slide;
    return false;
}

void CameraInspector::duplicateLayoutSegment() {
    if (std::optional<TimelineWebcamLayoutSegment> segment = editedLayoutSegment())
        m_store.apply(Op::DuplicateWebcamLayoutSegment{.id = segment->id});
}

void CameraInspector::deleteLayoutSegment() {
    if (std::optional<TimelineWebcamLayoutSegment> segment = editedLayoutSegment())
        m_store.apply(Op::DeleteWebcamLayoutSegment{.id = segment->id});
}

// --- Sliders

CameraInspectorSliderRow CameraInspector::sliderRow(CameraInspectorSlider slider) const {
    using S = CameraInspectorSlider;
    const TimelineProject& p = project();
    const bool shown = m_showWebcamPip;
    const auto percentRow = [&](std::string label, double value, double lo, double hi) {
        CameraInspectorSliderRow row;
        row.helpText = inspectorSliderHelpText(label);
        row.label = std::move(label);
        row.valueText = inspectorPercentText(value);
        row.value = value;
        row.minimum = lo;
        row.maximum = hi;
        row.enabled = shown;
        return row;
    };
    const std::optional<TimelineWebcamLayoutSegment> segment = editedLayoutSegment();
    const TimelineWebcamLayoutSegment seg = segment.value_or(TimelineWebcamLayoutSegment{});
    const auto segmentRow = [&](std::string label, double value, double lo, double hi) {
        CameraInspectorSliderRow row = percentRow(std::move(label), value, lo, hi);
        row.enabled = segment.has_value();  // the segment card is not gated by the overlay
        return row;
    };
    const auto segmentDurationRow = [&](double value, TimelineWebcamLayoutTransition kind) {
        CameraInspectorSliderRow row = segmentRow("Duration", value, 0.1, 2.0);
        row.valueText = inspectorSecondsText(value);
        row.enabled = row.enabled && kind != TimelineWebcamLayoutTransition::cut;
        return row;
    };
    const TimelineGreenScreenSettings& key = p.greenScreenSettings;
    const TimelineWebcamColorCorrectionSettings& color = p.webcamColorCorrectionSettings;
    switch (slider) {
        case S::pipSize:
            return percentRow("PiP Size", displayedWebcamPipSize(), 0.08, 1.0);
        case S::pipCornerRadius: {
            const double radius = displayedWebcamPipCornerRadius();
            const bool rounded =
                normalizedWebcamPipShape(displayedWebcamPipShape()) == "roundedRect";
            CameraInspectorSliderRow row = percentRow("Corner Radius", radius, 0, 100);
            row.valueText = inspectorPixelText(radius);
            row.enabled = shown && rounded;
            row.opacity = rounded ? 1.0 : 0.5;
            return row;
        }
        case S::greenScreenStrength:
            return percentRow("Strength", key.strength, 0, 1);
        case S::greenScreenTolerance:
            return percentRow("Tolerance", key.tolerance, 0.02, 0.8);
        case S::greenScreenEdgeSoftness:
            return percentRow("Edge Softness", key.edgeSoftness, 0, 0.3);
        case S::greenScreenSpillReduction:
            return percentRow("Spill Reduction", key.spillReduction, 0, 1);
        case S::webcamBrightness:
            return percentRow("Brightness", color.brightness, -0.5, 0.5);
        case S::webcamContrast:
            return percentRow("Contrast", color.contrast, 0.5, 1.5);
        case S::webcamSaturation:
            return percentRow("Saturation", color.saturation, 0, 2);
        case S::webcamTemperature: {
            CameraInspectorSliderRow row = percentRow("Cooler / Warmer", color.temperature, -1, 1);
            row.valueText = webcamTemperatureLabel(color.temperature);
            return row;
        }
        case S::strokeWidth:
            return percentRow("Stroke Width",
                              normalizedWebcamPipStrokeWidth(p.webcamPipStrokeWidth), 0, 0.12);
        case S::strokeOpacity:
            return percentRow("Stroke Opacity", p.webcamPipStrokeOpacity, 0, 1);
        case S::shadowRadius: {
            const double radius = normalizedWebcamPipShadowRadius(p.webcamPipShadowRadius);
            CameraInspectorSliderRow row =
                percentRow("Shadow Radius", radius, 0, 10 / shadowRadiusReference);
            row.valueText = inspectorPixelText(radius, shadowRadiusReference);
            return row;
        }
        case S::shadowOffsetX:
            return percentRow("Shadow X", p.webcamPipShadowOffsetX, -0.3, 0.3);
        case S::shadowOffsetY:
            return percentRow("Shadow Y", p.webcamPipShadowOffsetY, -0.3, 0.3);
        case S::shadowOpacity:
            return percentRow("Shadow Opacity", p.webcamPipShadowOpacity, 0, 1);
        case S::cropLeft:
            return percentRow("Left", p.webcamCrop.left, 0, 0.45);
        case S::cropRight:
            return percentRow("Right", p.webcamCrop.right, 0, 0.45);
        case S::cropTop:
            return percentRow("Top", p.webcamCrop.top, 0, 0.45);
        case S::cropBottom:
            return percentRow("Bottom", p.webcamCrop.bottom, 0, 0.45);
        case S::segmentPositionX:
            return segmentRow("Position X", seg.positionX, 0, 1);
        case S::segmentPositionY:
            return segmentRow("Position Y", seg.positionY, 0, 1);
        case S::segmentSize: {
            CameraInspectorSliderRow row = segmentRow("PiP Size", seg.size, 0.08, 1.0);
            row.enabled = row.enabled && !seg.isFullFrame;
            return row;
        }
        case S::segmentOpacity:
            return segmentRow("Opacity", seg.opacity, 0, 1);
        case S::segmentTransitionInDuration:
            return segmentDurationRow(seg.transitionInDuration, seg.transitionIn);
        case S::segmentTransitionOutDuration:
            return segmentDurationRow(seg.transitionOutDuration, seg.transitionOut);
    }
    return {};
}

void CameraInspector::setSliderValue(CameraInspectorSlider slider, double value) {
    using S = CameraInspectorSlider;
    const TimelineProject& p = project();
    const auto setCrop = [&](double TimelineWebcamCropInsets::*edge) {
        TimelineWebcamCropInsets insets = p.webcamCrop;
        insets.*edge = value;
        m_store.apply(Op::SetWebcamCrop{.value = insets});
    };
    using Segment = TimelineWebcamLayoutSegment;
    switch (slider) {
        case S::pipSize:
            return applyWebcamPipSize(value);
        case S::pipCornerRadius:
            return applyWebcamPipCornerRadius(value);
        case S::greenScreenStrength:
            m_store.apply(Op::SetGreenScreenStrength{.value = value});
            return;
        case S::greenScreenTolerance:
            m_store.apply(Op::SetGreenScreenTolerance{.value = value});
            return;
        case S::greenScreenEdgeSoftness:
            m_store.apply(Op::SetGreenScreenEdgeSoftness{.value = value});
            return;
        case S::greenScreenSpillReduction:
            m_store.apply(Op::SetGreenScreenSpillReduction{.value = value});
            return;
        case S::webcamBrightness:
            m_store.apply(Op::SetWebcamBrightness{.value = value});
            return;
        case S::webcamContrast:
            m_store.apply(Op::SetWebcamContrast{.value = value});
            return;
        case S::webcamSaturation:
            m_store.apply(Op::SetWebcamSaturation{.value = value});
            return;
        case S::webcamTemperature:
            m_store.apply(Op::SetWebcamTemperature{.value = value});
            return;
        case S::strokeWidth:
            m_store.apply(Op::SetWebcamPipStrokeWidth{.value = value});
            return;
        case S::strokeOpacity:
            m_store.apply(Op::SetWebcamPipStrokeOpacity{.value = value});
            return;
        case S::shadowRadius:
            m_store.apply(Op::SetWebcamPipShadowRadius{.value = value});
            return;
        case S::shadowOffsetX:
            m_store.apply(Op::SetWebcamPipShadowOffset{.x = value, .y = p.webcamPipShadowOffsetY});
            return;
        case S::shadowOffsetY:
            m_store.apply(Op::SetWebcamPipShadowOffset{.x = p.webcamPipShadowOffsetX, .y = value});
            return;
        case S::shadowOpacity:
            m_store.apply(Op::SetWebcamPipShadowOpacity{.value = value});
            return;
        case S::cropLeft:
            return setCrop(&TimelineWebcamCropInsets::left);
        case S::cropRight:
            return setCrop(&TimelineWebcamCropInsets::right);
        case S::cropTop:
            return setCrop(&TimelineWebcamCropInsets::top);
        case S::cropBottom:
            return setCrop(&TimelineWebcamCropInsets::bottom);
        case S::segmentPositionX:
            return updateEditedSegment([&](Segment& s) { s.positionX = value; });
        case S::segmentPositionY:
            return updateEditedSegment([&](Segment& s) { s.positionY = value; });
        case S::segmentSize:
            return updateEditedSegment(
                [&](Segment& s) { s.size = std::min(1.0, std::max(0.08, value)); });
        case S::segmentOpacity:
            return updateEditedSegment([&](Segment& s) { s.opacity = value; });
        case S::segmentTransitionInDuration:
            return updateEditedSegment([&](Segment& s) { s.transitionInDuration = value; });
        case S::segmentTransitionOutDuration:
            return updateEditedSegment([&](Segment& s) { s.transitionOutDuration = value; });
    }
}

// --- Pickers

std::vector<CameraInspectorPickerOption> CameraInspector::pickerOptions(
    CameraInspectorPicker picker) const {
    using P = CameraInspectorPicker;
    std::vector<CameraInspectorPickerOption> options;
    switch (picker) {
        case P::pipShape:
            for (std::string_view shape : pipShapeOptions)
                options.push_back({webcamPipShapeTitle(shape), webcamPipShapeHelpText(shape), {}});
            return options;
        case P::backgroundMode:
            return {
                {"Normal", "Keep the original camera background.", "video"},
                {"None", "Remove the camera background for a cutout effect.",
                 "person.crop.rectangle"},
                {"Blurred", "Blur the camera background while keeping the subject clear.", "drop"}};
        case P::matteMethod:
            return {
                {"Person", "Remove the background by detecting the person in the camera feed.", {}},
                {"Green Screen", "Remove a sampled green-screen color from the camera feed.", {}}};
        case P::transitionIn:
        case P::transitionOut: {
            const std::string_view when = picker == P::transitionIn ? "begins." : "ends.";
            for (const auto& c : EnumTraits<TimelineWebcamLayoutTransition>::cases) {
                const std::string_view name = webcamLayoutTransitionDisplayName(c.value);
                options.push_back({std::string(name),
                                   "Use " + cameraLowercasedLabel(name) +
                                       " when this camera layout segment " + std::string(when),
                                   {}});
            }
            return options;
        }
        case P::transitionInDirection:
        case P::transitionOutDirection: {
            const std::string_view lead = picker == P::transitionInDirection
                                              ? "Slide the camera into frame from the "
                                              : "Slide the camera out toward the ";
            for (const auto& c : EnumTraits<TimelineWebcamLayoutSlideDirection>::cases) {
                const std::string_view name = webcamLayoutSlideDirectionDisplayName(c.value);
                options.push_back(
                    {std::string(name), std::string(lead) + cameraLowercasedLabel(name) + ".", {}});
            }
            return options;
        }
    }
    return options;
}

int CameraInspector::selectedPickerOption(CameraInspectorPicker picker) const {
    using P = CameraInspectorPicker;
    const TimelineWebcamLayoutSegment seg =
        editedLayoutSegment().value_or(TimelineWebcamLayoutSegment{});
    switch (picker) {
        case P::pipShape: {
            const std::string shape = normalizedWebcamPipShape(displayedWebcamPipShape());
            return static_cast<int>(
                std::find(pipShapeOptions.begin(), pipShapeOptions.end(), shape) -
                pipShapeOptions.begin());
        }
        case P::backgroundMode:
            return static_cast<int>(project().webcamBackgroundMode);
        case P::matteMethod:
            return static_cast<int>(project().webcamMatteMethod);
        case P::transitionIn:
            return static_cast<int>(seg.transitionIn);
        case P::transitionOut:
            return static_cast<int>(seg.transitionOut);
        case P::transitionInDirection:
            return static_cast<int>(seg.transitionInDirection);
        case P::transitionOutDirection:
            return static_cast<int>(seg.transitionOutDirection);
    }
    return -1;
}

bool CameraInspector::isPickerEnabled(CameraInspectorPicker picker) const {
    switch (picker) {
        case CameraInspectorPicker::pipShape:
        case CameraInspectorPicker::backgroundMode:
        case CameraInspectorPicker::matteMethod:
            return m_showWebcamPip;
        default:
            return editedLayoutSegment().has_value();
    }
}

void CameraInspector::pickOption(CameraInspectorPicker picker, int index) {
    using P = CameraInspectorPicker;
    using Segment = TimelineWebcamLayoutSegment;
    const auto inRange = [&](std::size_t count) {
        return index >= 0 && static_cast<std::size_t>(index) < count;
    };
    const auto transition = [&] {
        return EnumTraits<TimelineWebcamLayoutTransition>::cases[index].value;
    };
    const auto direction = [&] {
        return EnumTraits<TimelineWebcamLayoutSlideDirection>::cases[index].value;
    };
    constexpr std::size_t transitionCount =
        std::size(EnumTraits<TimelineWebcamLayoutTransition>::cases);
    constexpr std::size_t directionCount =
        std::size(EnumTraits<TimelineWebcamLayoutSlideDirection>::cases);
    switch (picker) {
        case P::pipShape:
            if (inRange(pipShapeOptions.size()))
                applyWebcamPipShape(normalizedWebcamPipShape(pipShapeOptions[index]));
            return;
        case P::backgroundMode:
            if (inRange(std::size(EnumTraits<TimelineWebcamBackgroundMode>::cases)))
                m_store.apply(Op::SetWebcamBackgroundMode{
                    .value = EnumTraits<TimelineWebcamBackgroundMode>::cases[index].value});
            return;
        case P::matteMethod:
            if (inRange(std::size(EnumTraits<TimelineWebcamMatteMethod>::cases)))
                m_store.apply(Op::SetWebcamMatteMethod{
                    .value = EnumTraits<TimelineWebcamMatteMethod>::cases[index].value});
            return;
        case P::transitionIn:
            if (inRange(transitionCount))
                updateEditedSegment([&](Segment& s) { s.transitionIn = transition(); });
            return;
        case P::transitionOut:
            if (inRange(transitionCount))
                updateEditedSegment([&](Segment& s) { s.transitionOut = transition(); });
            return;
        case P::transitionInDirection:
            if (inRange(directionCount))
                updateEditedSegment([&](Segment& s) { s.transitionInDirection = direction(); });
            return;
        case P::transitionOutDirection:
            if (inRange(directionCount))
                updateEditedSegment([&](Segment& s) { s.transitionOutDirection = direction(); });
            return;
    }
}

// --- Toggles

bool CameraInspector::isToggleOn(CameraInspectorToggle toggle) const {
    const TimelineProject& p = project();
    const TimelineWebcamLayoutSegment seg =
        editedLayoutSegment().value_or(TimelineWebcamLayoutSegment{});
    switch (toggle) {
        case CameraInspectorToggle::showWebcamPip:
            return m_showWebcamPip;
        case CameraInspectorToggle::useLayoutTimeline:
            return p.webcamLayoutEnabled;
        case CameraInspectorToggle::stroke:
            return p.webcamPipStrokeEnabled;
        case CameraInspectorToggle::shadow:
            return p.webcamPipShadowEnabled;
        case CameraInspectorToggle::segmentVisible:
            return seg.isVisible;
        case CameraInspectorToggle::segmentFullFrame:
            return seg.isFullFrame;
    }
    return false;
}

bool CameraInspector::isToggleEnabled(CameraInspectorToggle toggle) const {
    switch (toggle) {
        case CameraInspectorToggle::showWebcamPip:
        case CameraInspectorToggle::useLayoutTimeline:
            return true;
        case CameraInspectorToggle::stroke:
        case CameraInspectorToggle::shadow:
            return m_showWebcamPip;
        case CameraInspectorToggle::segmentVisible:
        case CameraInspectorToggle::segmentFullFrame:
            return editedLayoutSegment().has_value();
    }
    return false;
}

void CameraInspector::setToggle(CameraInspectorToggle toggle, bool on) {
    using Segment = TimelineWebcamLayoutSegment;
    switch (toggle) {
        case CameraInspectorToggle::showWebcamPip:
            return setShowWebcamPip(on);
        case CameraInspectorToggle::useLayoutTimeline:
            m_store.apply(Op::SetWebcamLayoutEnabled{.value = on});
            return;
        case CameraInspectorToggle::stroke:
            m_store.apply(Op::SetWebcamPipStrokeEnabled{.value = on});
            return;
        case CameraInspectorToggle::shadow:
            m_store.apply(Op::SetWebcamPipShadowEnabled{.value = on});
            return;
        case CameraInspectorToggle::segmentVisible:
            return updateEditedSegment([&](Segment& s) { s.isVisible = on; });
        case CameraInspectorToggle::segmentFullFrame:
            return updateEditedSegment([&](Segment& s) { s.isFullFrame = on; });
    }
}

}  // namespace vexelo
