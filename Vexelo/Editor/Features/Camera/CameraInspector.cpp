/*
 * Describes the Camera tab as tables of rows, built once in the constructor, whose callbacks read
 * the project when asked and return edits for their caller to apply. cards() chooses which tables
 * show, from the camera content and the selected layout segment, and gated cards are dimmed while
 * the overlay is off. Size, shape and corner radius act on the edited segment when there is one
 * and on the project otherwise. Button actions such as a reset or a position preset apply to the
 * store directly. The callbacks hold `this`, so the inspector must outlive them and stay at its
 * address.
 */
#include "Vexelo/Editor/Features/Camera/CameraInspector.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "Vexelo/Editor/Inspector/InspectorRowMakers.h"
#include "Vexelo/Editor/Inspector/InspectorValueText.h"
#include "Vexelo/Foundation/PackagePath.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSelectionSync.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

using Op = TimelineEditOperation;

namespace {

// Answers false for a project without a package, an empty path, a path that resolvePackagePath
// refuses, and a file system error. The error_code overload of is_regular_file reports a failure
// as false instead of throwing, so the one exception handled here is PackagePathError.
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

// Lowers ASCII letters only, so the result does not depend on the locale and the bytes of other
// characters pass unchanged.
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

// The order is that of the PiP Shape picker, whose indices point into this array: 0 is square, 1
// roundedRect, 2 circle. All results of normalizedWebcamPipShape have to be listed, or the
// picker's search would end past the last option.
constexpr std::array<std::string_view, 3> pipShapeOptions{"square", "roundedRect", "circle"};

// Turns larger stored stroke widths and shadow radii into fractions. It also sets the cap in
// normalizedWebcamPipShadowRadius and the end of the Shadow Radius slider, both 10 / 220 or about
// 0.045, so the two move together.
constexpr double shadowRadiusReference = 220;

}  // namespace

// A reviewed take with a camera settles the question. Otherwise the project needs a webcam track,
// and then either a clip on such a track whose file exists or a webcam.mov in the package. A
// webcam.mov without any webcam track does not count.
bool timelineHasCameraContent(const TimelineProject& project, bool reviewedTakeHasCamera) {
    if (reviewedTakeHasCamera) return true;
    bool hasWebcamTrack = false;
    for (const TimelineTrack& track : project.tracks) {
        if (track.kind != TimelineTrackKind::webcam) continue;
        hasWebcamTrack = true;
        // A clip without a path, or one whose file is gone, is passed over and the search goes on
        // with the next clip and the next webcam track.
        for (const TimelineTrackClip& clip : project.trackClips)
            if (clip.trackID == track.id && clip.mediaRelativePath &&
                cameraPackageFileExists(project, *clip.mediaRelativePath))
                return true;
    }
    return hasWebcamTrack && cameraPackageFileExists(project, "webcam.mov");
}

// False for a project without webcam tracks, since any_of finds nothing in an empty range.
bool anyWebcamTrackVisible(const TimelineProject& project) {
    return std::any_of(project.tracks.begin(), project.tracks.end(), [](const TimelineTrack& t) {
        return t.kind == TimelineTrackKind::webcam && t.isVisible;
    });
}

// The operation flips a track instead of setting it, so tracks already in the wanted state must
// stay off the list or they would turn the wrong way. With tracks on, off, on and `visible` false,
// the first and third are flipped, each as its own edit.
void setWebcamTracksVisible(TimelineEditorStore& store, bool visible) {
    // The ids first: each edit replaces the project the loop would otherwise walk.
    std::vector<std::string> differing;
    for (const TimelineTrack& track : store.project().tracks)
        if (track.kind == TimelineTrackKind::webcam && track.isVisible != visible)
            differing.push_back(track.id);
    for (std::string& id : differing) store.apply(Op::ToggleTrackVisibility{.id = std::move(id)});
}

// Reduces a stored shape to one of three spellings. An empty or unknown one becomes roundedRect,
// and the match is case-sensitive, so "Circle" also ends as roundedRect.
std::string normalizedWebcamPipShape(std::string_view shape) {
    if (shape == "circle" || shape == "square") return std::string(shape);
    return "roundedRect";
}

// Unknown shapes are called "Rounded", in line with normalizedWebcamPipShape, so a raw stored
// value can be passed.
std::string webcamPipShapeTitle(std::string_view shape) {
    if (shape == "circle") return "Circle";
    if (shape == "square") return "Square";
    return "Rounded";
}

// For "circle" the text is "Display the camera as a circle overlay."
std::string webcamPipShapeHelpText(std::string_view shape) {
    return "Display the camera as a " + cameraLowercasedLabel(webcamPipShapeTitle(shape)) +
           " overlay.";
}

std::string webcamTemperatureLabel(double temperature) {
    const long long amount = inspectorRoundedInteger(std::fabs(temperature) * 100);
    if (amount == 0) return "Neutral";
    return std::to_string(amount) + (temperature < 0 ? " Cooler" : " Warmer");
}

// Brings a stored width into 0…0.12. Above 0.2 it is divided by 220, so 4 becomes about 0.018,
// while 0.05 stays as it is. 0.15 is below the threshold and is capped at 0.12 without a division.
// Zero, negative values and NaN fail the first test and give 0.
double normalizedWebcamPipStrokeWidth(double storedWidth) {
    if (!(storedWidth > 0)) return 0;
    double v = storedWidth;
    if (v > 0.2) v /= shadowRadiusReference;
    return std::min(0.12, v);
}

// Works like the stroke width, with a threshold of 0.5 and a cap of about 0.045: 5 becomes about
// 0.023, and 0.3 is not divided but capped. The cap equals the slider's upper end, so the value
// shown lies on its track.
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
    // Reached only by a value that is none of the enumerators. The switch has no default, so a
    // compiler can still warn when an enumerator is added without a name.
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

// Gives the centre of the camera box for each preset, with the frame running 0…1 both ways. The
// side margin is 0.03 of the width; above and below it is 0.03 times the ratio, which is the same
// distance measured against the height. At 16:9 and size 0.25 the box is 0.25 wide and 0.25 high,
// so Top Left is at 0.155, 0.178 and Bottom Right at 0.845, 0.822.
std::array<CameraLayoutPositionPreset, 5> webcamLayoutPositionPresets(double outputAspectRatio,
                                                                      double size) {
    // The ratio is held to 0.1…10, so a ratio of 0 counts as 0.1 and the division below stays
    // bounded. The size gets a floor of 0.08, which is also the least the size sliders offer.
    double a = outputAspectRatio;
    if (a <= 0.1)
        a = 0.1;
    else if (a > 10)
        a = 10;
    const double w = size <= 0.08 ? 0.08 : size;
    // The size is a share of the frame's longer side. In a wide frame that is the width; in a tall
    // one the share of the height is converted, so size 0.25 at 9:16 gives a box about 0.444 of
    // the width.
    const double boxWidth = a >= 1 ? w : w / std::max(a, 0.0001);
    // The box is taken as 16 wide to 9 high, and the ratio turns its share of the width into a
    // share of the height.
    const double boxHeight = a * boxWidth * 0.5625;
    const double top = 0.03 * a + boxHeight / 2;
    const double bottom = 1 - 0.03 * a - boxHeight / 2;
    const double left = 0.03 + boxWidth / 2;
    const double right = 0.97 - boxWidth / 2;
    // A box larger than the frame can push a corner's centre outside it. At ratio 0.1 and size 1
    // the box is 10 wide, so left is 5.03 and right -4.03, which become 1 and 0.
    const auto preset = [](std::string_view label, double x, double y) {
        return CameraLayoutPositionPreset{label, clampedCameraPresetCoordinate(x),
                                          clampedCameraPresetCoordinate(y)};
    };
    return {preset("Top Left", left, top), preset("Top Right", right, top),
            CameraLayoutPositionPreset{"Center", 0.5, 0.5}, preset("Bottom Left", left, bottom),
            preset("Bottom Right", right, bottom)};
}

// Both axes must be nearer than 0.05; the straight distance is not used. For a preset at 0.155,
// 0.178 a box at 0.19, 0.2 matches and one at 0.21, 0.178 does not. Large boxes draw the presets
// together, so several can match at once: at 16:9 and size 0.94 Top Left lies at 0.5, 0.523,
// within reach of Center.
bool isWebcamLayoutPositionPresetHighlighted(const CameraLayoutPositionPreset& preset,
                                             double positionX, double positionY) {
    return std::fabs(positionX - preset.x) < 0.05 && std::fabs(positionY - preset.y) < 0.05;
}

// --- CameraInspector

namespace {

// The enum value is the slot in m_cards, so the kinds have to count up from 0 without gaps and
// stay below the number listed in cameraInspectorCardKinds.
constexpr std::size_t cameraCardIndex(CameraInspectorCardKind kind) {
    return static_cast<std::size_t>(kind);
}

// Sets rows side by side in a row that has no label or name of its own. The segment card uses it
// for its buttons as well as its toggles.
InspectorRow cameraToggleLine(std::vector<InspectorRow> toggles, int topMargin) {
    return {.control =
                InspectorGroup{InspectorGroupAxis::horizontal, 8, topMargin, std::move(toggles)}};
}

// Makes one option per entry of the enum's case table, in the table's order, which is what lets
// cameraEnumCase turn a picked index back into its value. The caller names E, because it cannot be
// deduced from a lambda.
template <class E>
std::vector<InspectorPickerOption> cameraEnumOptions(
    const std::function<InspectorPickerOption(E)>& option) {
    std::vector<InspectorPickerOption> options;
    for (const auto& c : EnumTraits<E>::cases) options.push_back(option(c.value));
    return options;
}

// `when` closes the sentence and brings its own full stop: for fade and "begins." the help reads
// "Use fade when this camera layout segment begins." The options are finished before the call
// returns, so holding a string_view is enough.
std::vector<InspectorPickerOption> transitionOptions(std::string_view when) {
    return cameraEnumOptions<TimelineWebcamLayoutTransition>([when](auto transition) {
        const std::string_view name = webcamLayoutTransitionDisplayName(transition);
        return InspectorPickerOption{std::string(name),
                                     "Use " + cameraLowercasedLabel(name) +
                                         " when this camera layout segment " + std::string(when),
                                     {}};
    });
}

// `lead` has to end in a space, and the full stop is added here: the left direction after "Slide
// the camera out toward the " gives "Slide the camera out toward the left."
std::vector<InspectorPickerOption> directionOptions(std::string_view lead) {
    return cameraEnumOptions<TimelineWebcamLayoutSlideDirection>([lead](auto direction) {
        const std::string_view name = webcamLayoutSlideDirectionDisplayName(direction);
        return InspectorPickerOption{
            std::string(name), std::string(lead) + cameraLowercasedLabel(name) + ".", {}};
    });
}

// The index is not checked. It has to come from a picker with one option per case, in the order of
// the case table.
template <class E>
E cameraEnumCase(int index) {
    return EnumTraits<E>::cases[index].value;
}

}  // namespace

// The card builders run in the body because they copy m_widgets into their rows, so the members
// have to be set first. The rows keep callbacks and not values, which is why the tables need no
// rebuilding when the project changes.
CameraInspector::CameraInspector(TimelineEditorStore& store, CameraInspectorState& state,
                                 bool& showWebcamPip,
                                 InspectorDisclosureSectionSet& expandedSections,
                                 CameraRowWidgets widgets)
    : m_store(store),
      m_state(state),
      m_showWebcamPip(showWebcamPip),
      m_expandedSections(expandedSections),
      m_widgets(std::move(widgets)) {
    // The slots must exist before the assignments below, since indexing does not grow a vector.
    // The assignments can stand in any order, but a kind without one would keep an empty card.
    m_cards.resize(std::size(cameraInspectorCardKinds));
    m_cards[cameraCardIndex(CameraInspectorCardKind::noCameraContent)] = {
        .name = "noCameraContent",
        .title = "Camera",
        .rows = {inspectorCaptionRow(std::string(noCameraContentMessage))}};
    m_cards[cameraCardIndex(CameraInspectorCardKind::pictureInPicture)] = pictureInPictureCard();
    m_cards[cameraCardIndex(CameraInspectorCardKind::webcamBackground)] = backgroundCard();
    m_cards[cameraCardIndex(CameraInspectorCardKind::webcamColor)] = colorCard();
    m_cards[cameraCardIndex(CameraInspectorCardKind::style)] = styleCard();
    m_cards[cameraCardIndex(CameraInspectorCardKind::layout)] = layoutCard();
    m_cards[cameraCardIndex(CameraInspectorCardKind::layoutSegment)] = layoutSegmentCard();
}

// Asks the store each time because an edit replaces the project; a reference taken before an apply
// must not be used after it.
const TimelineProject& CameraInspector::project() const {
    return m_store.project();
}

// A segment that is still selected does not count while the layout timeline is off. The shown
// values and the edits both ask here, so they agree on whether the segment or the project is
// meant.
std::optional<TimelineWebcamLayoutSegment> CameraInspector::editedLayoutSegment() const {
    if (!project().webcamLayoutEnabled) return std::nullopt;
    return selectedWebcamLayoutSegment(project());
}

// Changes a copy of the edited segment and returns it whole as an update, without applying it.
// Fields that `change` leaves alone keep their present values. Without an edited segment `change`
// is not called and there is no edit. `change` runs before the return, so it may capture its
// caller's locals by reference.
template <class Change>
InspectorEdit CameraInspector::editedSegmentEdit(Change&& change) const {
    std::optional<TimelineWebcamLayoutSegment> segment = editedLayoutSegment();
    if (!segment) return std::nullopt;
    change(*segment);
    return Op::UpdateWebcamLayoutSegment{.value = std::move(*segment)};
}

// Returns the stored table itself, not a copy. A kind beyond the table throws std::out_of_range.
const InspectorCard& CameraInspector::card(CameraInspectorCardKind kind) const {
    return m_cards.at(cameraCardIndex(kind));
}

// Throws for a name the card does not hold, because a returned reference must have a row to refer
// to.
const InspectorRow& CameraInspector::row(CameraInspectorCardKind kind,
                                         std::string_view name) const {
    if (const InspectorRow* found = findInspectorRow(card(kind), name)) return *found;
    throw std::out_of_range("no camera inspector row " + std::string(name));
}

// Lists the cards in the order they are shown. Without camera content the message card stands
// alone, even if a segment is selected. The Picture-in-Picture card is not gated because it holds
// the overlay switch; gated, it would be disabled just when the switch is needed to turn the
// overlay on. The segment card comes last and carries the segment's id, so selecting another
// segment changes the entry.
std::vector<CameraInspectorCard> CameraInspector::cards(bool hasCameraContent) const {
    using Kind = CameraInspectorCardKind;
    const auto entry = [this](Kind kind, bool gated, std::optional<Uuid> segmentID = {}) {
        const InspectorCard& table = card(kind);
        return CameraInspectorCard{kind, table.title, table.subtitle, gated, segmentID};
    };
    if (!hasCameraContent) return {entry(Kind::noCameraContent, false)};
    std::vector<CameraInspectorCard> result{
        entry(Kind::pictureInPicture, false), entry(Kind::webcamBackground, true),
        entry(Kind::webcamColor, true),       entry(Kind::style, true),
        entry(Kind::layout, false),
    };
    if (std::optional<TimelineWebcamLayoutSegment> segment = editedLayoutSegment())
        result.push_back(entry(Kind::layoutSegment, false, segment->id));
    return result;
}

// Reads the overlay flag at the time of the call, so an entry obtained earlier still gives the
// right answer after the switch has turned.
bool CameraInspector::isCardEnabled(const CameraInspectorCard& card) const {
    return !card.gated || m_showWebcamPip;
}

double CameraInspector::cardOpacity(const CameraInspectorCard& card) const {
    return isCardEnabled(card) ? 1.0 : 0.5;
}

// Gives the labels in card order, then row order, passing over rows that the walk does not show
// for the open sections. Sliders of a gated card are listed even while the overlay is off, since
// disabled cards are still in cards().
std::vector<std::string> CameraInspector::visibleSliders(bool hasCameraContent) const {
    std::vector<std::string> labels;
    for (const CameraInspectorCard& shown : cards(hasCameraContent))
        forEachShownInspectorRow(card(shown.kind), m_expandedSections,
                                 [&](const InspectorRow& row) {
                                     if (row.kind() == InspectorRowKind::slider)
                                         labels.push_back(row.label);
                                 });
    return labels;
}

// --- Picture-in-picture card

std::optional<std::string> CameraInspector::layoutNote() const {
    // The note tells which target the size, shape and corner radius rows have. Without a selected
    // segment they still change the project's own values, even with the layout timeline on.
    if (!project().webcamLayoutEnabled) return std::nullopt;
    if (editedLayoutSegment())
        return "Editing the selected layout segment. Shared style controls still apply to the "
               "camera.";
    return "Layout timeline is on. Select a layout segment to edit timed camera placement.";
}

// The first value present wins: the edited segment's, the project's own, then the size remembered
// in the tab's state. With a segment at 0.5 and a project size of 0.3 the slider shows 0.5, and
// 0.3 once the segment is deselected.
double CameraInspector::displayedWebcamPipSize() const {
    if (std::optional<TimelineWebcamLayoutSegment> segment = editedLayoutSegment())
        return segment->size;
    return project().webcamPipSizeOverride.value_or(m_state.pipSizeScale);
}

// Returns the stored spelling as it is, so the shape picker and the corner radius row pass it
// through normalizedWebcamPipShape before comparing.
std::string CameraInspector::displayedWebcamPipShape() const {
    if (std::optional<TimelineWebcamLayoutSegment> segment = editedLayoutSegment())
        return segment->shape;
    return project().webcamPipShapeOverride.value_or("roundedRect");
}

// 10 stands in only when the project has no radius at all; a stored 0 is a value and is shown as
// 0.
double CameraInspector::displayedWebcamPipCornerRadius() const {
    if (std::optional<TimelineWebcamLayoutSegment> segment = editedLayoutSegment())
        return segment->cornerRadius;
    return project().webcamPipCornerRadiusOverride.value_or(10);
}

// The flag is set before the tracks, so whatever reacts to the track edits already finds the new
// flag. Tracks that are already as wanted cause no edit.
void CameraInspector::setShowWebcamPip(bool show) {
    m_showWebcamPip = show;
    setWebcamTracksVisible(m_store, show);
}

// The size, shape and corner radius rows decide between segment and project each time a value is
// read or edited, not when the card is built, so one set of rows serves both.
InspectorCard CameraInspector::pictureInPictureCard() {
    using Segment = TimelineWebcamLayoutSegment;
    const auto shown = [this] { return m_showWebcamPip; };
    const auto rounded = [this] {
        return normalizedWebcamPipShape(displayedWebcamPipShape()) == "roundedRect";
    };
    std::vector<InspectorPickerOption> shapes;
    for (std::string_view shape : pipShapeOptions)
        shapes.push_back({webcamPipShapeTitle(shape), webcamPipShapeHelpText(shape), {}});

    InspectorRow cornerRadius =
        inspectorSliderRow("Corner Radius",
                           InspectorSlider{0,
                                           100,
                                           [this] { return displayedWebcamPipCornerRadius(); },
                                           {},
                                           [this](double value) -> InspectorEdit {
                                               // Makes the same choice as
                                               // displayedWebcamPipCornerRadius, so the slider
                                               // changes the value it shows and the project's
                                               // radius is untouched while a segment is edited.
                                               if (editedLayoutSegment())
                                                   return editedSegmentEdit(
                                                       [&](Segment& s) { s.cornerRadius = value; });
                                               return Op::SetWebcamPipCornerRadius{.value = value};
                                           }},
                           [shown, rounded] { return shown() && rounded(); });
    std::get<InspectorSlider>(cornerRadius.control).valueText = [this] {
        return inspectorPixelText(displayedWebcamPipCornerRadius());
    };
    // For a square or a circle the row is drawn at half opacity, matching the condition given to
    // the row above, which is false for those shapes too.
    cornerRadius.opacity = [rounded] { return rounded() ? 1.0 : 0.5; };

    return {
        .name = "pictureInPicture",
        .title = "Camera",
        .rows = {inspectorTextRow("layoutNote", [this] { return layoutNote(); }),
                 inspectorWidgetRow(std::string(camera_row::showWebcamPip),
                                    m_widgets.showWebcamPip),
                 inspectorSliderRow("PiP Size",
                                    InspectorSlider{0.08,
                                                    1.0,
                                                    [this] { return displayedWebcamPipSize(); },
                                                    {},
                                                    [this](double value) -> InspectorEdit {
                                                        // An edit to a segment leaves the remembered size
                                                        // alone, so a size chosen for one segment does not
                                                        // become the fallback for the whole project.
                                                        if (editedLayoutSegment())
                                                            return editedSegmentEdit(
                                                                [&](Segment& s) {
                                                                    s.size = value;
                                                                });
                                                        // The size shown while the project has none
                                                        // of its own follows the edit.
                                                        m_state.pipSizeScale = value;
                                                        return Op::SetWebcamPipSize{.value = value};
                                                    }},
                                    shown),
                 inspectorPickerRow(
                     "PiP Shape", "pipShapePicker",
                     InspectorPicker{
                         std::move(shapes),
                         [this] {
                             // Normalizing first means the search finds an entry even for an
                             // unknown stored shape, so the index stays within 0…2.
                             const std::string shape =
                                 normalizedWebcamPipShape(displayedWebcamPipShape());
                             return static_cast<int>(
                                 std::find(pipShapeOptions.begin(), pipShapeOptions.end(), shape) -
                                 pipShapeOptions.begin());
                         },
                         [this](int index) -> InspectorEdit {
                             const std::string shape =
                                 normalizedWebcamPipShape(pipShapeOptions[index]);
                             if (editedLayoutSegment())
                                 return editedSegmentEdit([&](Segment& s) { s.shape = shape; });
                             return Op::SetWebcamPipShape{.value = shape};
                         }},
                     shown),
                 std::move(cornerRadius), inspectorCaptionRow("Drag in preview to position.")},
    };
}

// --- Background card

bool CameraInspector::showsMatteMethodPicker() const {
    // The matte method is offered in the removed mode alone. The green screen controls build on
    // this test, so they are hidden in the other modes even when the project's method is still
    // green screen.
    return project().webcamBackgroundMode == TimelineWebcamBackgroundMode::removed;
}

bool CameraInspector::showsGreenScreenControls() const {
    return showsMatteMethodPicker() &&
           project().webcamMatteMethod == TimelineWebcamMatteMethod::greenScreen;
}

// Of the three buttons, only the pick button's look depends on state: while picking is on, its
// texts ask for a click in the preview.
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
    // A value that is none of the enumerators gets an empty look.
    return {};
}

// Only the reset edits the project. Pick turns its mode on or off, so a second press cancels it.
// Detect leaves a new random id in the state, so a repeated press can be told from the request
// before it.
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

// Picking ends with the first sampled colour; taking another one needs a new press of the pick
// button.
void CameraInspector::applySampledKeyColor(const TimelineRGBAColor& color) {
    m_store.apply(Op::SetGreenScreenKeyColor{.value = color});
    m_state.isPickingGreenScreenKeyColor = false;
}

// Picking is ended along with the reset, so a colour pick begun before it does not carry on
// against the restored settings.
void CameraInspector::resetGreenScreenKeying() {
    m_store.apply(Op::ResetGreenScreenSettings{});
    m_state.isPickingGreenScreenKeyColor = false;
    // A new id differs from the one before even when the reset changed no setting, so the refresh
    // can still be noticed.
    m_state.greenScreenControlsRefreshID = Uuid::random();
}

// The rows appear in stages: the mode is listed without a condition, the matte method only in the
// removed mode, and the strength and advanced rows only when that method is green screen.
InspectorCard CameraInspector::backgroundCard() {
    const auto shown = [this] { return m_showWebcamPip; };
    const auto keying = [this] { return showsGreenScreenControls(); };
    const auto key = [this] { return project().greenScreenSettings; };
    // keyRow is called only while the card is being built, so it may capture by reference, but the
    // row's reader runs later and therefore copies `key` and `field`. The member pointer says
    // which setting to read; the edit comes separately because each setting has its own operation.
    const auto keyRow = [&](std::string label, double lo, double hi,
                            double TimelineGreenScreenSettings::*field,
                            std::function<InspectorEdit(double)> edit) {
        return inspectorSliderRow(
            std::move(label),
            InspectorSlider{lo, hi, [key, field] { return key().*field; }, {}, std::move(edit)},
            shown);
    };

    InspectorRow keyColor{
        .label = "Key Color",
        .name = "keyColorWell",
        .control = InspectorColor{InspectorColorWellPlacement::besideLabel,
                                  [key] { return key().keyColor; },
                                  [](const TimelineRGBAColor& color) -> InspectorEdit {
                                      return Op::SetGreenScreenKeyColor{.value = color};
                                  }}};
    // A card inside the card, with its own disclosure and section id, so it opens and closes apart
    // from the rest. Its rows need no keying condition of their own, since the row that holds the
    // whole subcard has it.
    auto advanced = std::make_shared<InspectorCard>(InspectorCard{
        .title = "Advanced Green Screen",
        .subtitle = "Tune color sampling and edges.",
        .disclosure =
            InspectorDisclosure{InspectorDisclosureSectionID::greenScreenAdvanced,
                                [] { return std::string("Key color, tolerance, edge, spill"); },
                                "greenScreenAdvancedCollapsed", "greenScreenAdvancedExpanded"},
        .rows = {
            inspectorGroupRow(
                {}, {},
                InspectorGroup{.spacing = 10,
                               .rows = {std::move(keyColor),
                                        inspectorWidgetRow(std::string(camera_row::keyColorButtons),
                                                           m_widgets.keyColorButtons)}}),
            keyRow(
                "Tolerance", 0.02, 0.8, &TimelineGreenScreenSettings::tolerance,
                [](double v) -> InspectorEdit { return Op::SetGreenScreenTolerance{.value = v}; }),
            keyRow("Edge Softness", 0, 0.3, &TimelineGreenScreenSettings::edgeSoftness,
                   [](double v) -> InspectorEdit {
                       return Op::SetGreenScreenEdgeSoftness{.value = v};
                   }),
            keyRow("Spill Reduction", 0, 1, &TimelineGreenScreenSettings::spillReduction,
                   [](double v) -> InspectorEdit {
                       return Op::SetGreenScreenSpillReduction{.value = v};
                   }),
        }});

    // The picker shows the enum's integer value and looks a picked index up in the enum's case
    // table. The options, the enumerators and the table therefore need one order, with Person at 0
    // and Green Screen at 1.
    InspectorRow matte = inspectorPickerRow(
        {}, "matteMethodPicker",
        InspectorPicker{
            {{"Person", "Remove the background by detecting the person in the camera feed.", {}},
             {"Green Screen", "Remove a sampled green-screen color from the camera feed.", {}}},
            [this] { return static_cast<int>(project().webcamMatteMethod); },
            [](int index) -> InspectorEdit {
                return Op::SetWebcamMatteMethod{
                    .value = cameraEnumCase<TimelineWebcamMatteMethod>(index)};
            }},
        shown);
    // Visibility is set apart from the overlay condition handed to the row maker: this one decides
    // whether the row is there for the current background mode.
    matte.shown = [this] { return showsMatteMethodPicker(); };
    InspectorRow strength =
        keyRow("Strength", 0, 1, &TimelineGreenScreenSettings::strength,
               [](double v) -> InspectorEdit { return Op::SetGreenScreenStrength{.value = v}; });
    // Strength and the advanced subcard share this condition, so the two come and go together.
    strength.shown = keying;
    InspectorRow advancedRow{.control = InspectorSubcard{std::move(advanced)}, .shown = keying};

    return {
        .name = "Webcam Background",
        .title = "Webcam Background",
        .subtitle = "Cut out or soften the camera feed.",
        .rows = {inspectorPickerRow(
                     {}, "backgroundModePicker",
                     InspectorPicker{
                         {{"Normal", "Keep the original camera background.", "video"},
                          {"None", "Remove the camera background for a cutout effect.",
                           "person.crop.rectangle"},
                          {"Blurred", "Blur the camera background while keeping the subject clear.",
                           "drop"}},
                         [this] { return static_cast<int>(project().webcamBackgroundMode); },
                         [](int index) -> InspectorEdit {
                             // The same order rule holds as for the matte method: options 0 to 2
                             // must match the first three entries of the mode's case table.
                             return Op::SetWebcamBackgroundMode{
                                 .value = cameraEnumCase<TimelineWebcamBackgroundMode>(index)};
                         }},
                     shown),
                 inspectorCaptionRow(std::string(backgroundCaption)), std::move(matte),
                 std::move(strength), std::move(advancedRow)},
    };
}

// --- Colour card

void CameraInspector::resetWebcamColor() {
    m_store.apply(Op::ResetWebcamColorCorrection{});
}

// The ranges are centred on a middle value: 0 for brightness and temperature, 1 for contrast and
// saturation. As with the key rows, the helper captures by reference but each row keeps its own
// copy of what it reads later.
InspectorCard CameraInspector::colorCard() {
    const auto shown = [this] { return m_showWebcamPip; };
    const auto color = [this] { return project().webcamColorCorrectionSettings; };
    const auto colorRow = [&](std::string label, double lo, double hi,
                              double TimelineWebcamColorCorrectionSettings::*field,
                              std::function<InspectorEdit(double)> edit) {
        return inspectorSliderRow(
            std::move(label),
            InspectorSlider{lo, hi, [color, field] { return color().*field; }, {}, std::move(edit)},
            shown);
    };
    // Made ahead of the list so that its text can be replaced before the row is moved in: the
    // slider then shows words, for example "40 Cooler" at -0.4.
    InspectorRow temperature =
        colorRow("Cooler / Warmer", -1, 1, &TimelineWebcamColorCorrectionSettings::temperature,
                 [](double v) -> InspectorEdit { return Op::SetWebcamTemperature{.value = v}; });
    std::get<InspectorSlider>(temperature.control).valueText = [color] {
        return webcamTemperatureLabel(color().temperature);
    };
    return {
        .name = "Webcam Color",
        .title = "Webcam Color",
        .subtitle = "Fine-tune camera color for preview and export.",
        // In one group under the header: straight in the card's column, the wrapped caption
        // line is given another height.
        .rows = {inspectorGroupRow(
            {}, {},
            InspectorGroup{.rows = {inspectorWidgetRow(std::string(camera_row::colorHeader),
                                                       m_widgets.colorHeader),
                                    colorRow("Brightness", -0.5, 0.5,
                                             &TimelineWebcamColorCorrectionSettings::brightness,
                                             [](double v) -> InspectorEdit {
                                                 return Op::SetWebcamBrightness{.value = v};
                                             }),
                                    colorRow("Contrast", 0.5, 1.5,
                                             &TimelineWebcamColorCorrectionSettings::contrast,
                                             [](double v) -> InspectorEdit {
                                                 return Op::SetWebcamContrast{.value = v};
                                             }),
                                    colorRow("Saturation", 0, 2,
                                             &TimelineWebcamColorCorrectionSettings::saturation,
                                             [](double v) -> InspectorEdit {
                                                 return Op::SetWebcamSaturation{.value = v};
                                             }),
                                    std::move(temperature)}})},
    };
}

// --- Style card

std::string CameraInspector::cameraStyleSummary() const {
    // Both switches are read each time, so the summary follows them: stroke alone gives "stroke",
    // both give "stroke + shadow".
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

// Three groups share the card. The two switches and the crop rows are given no visibility
// condition, while the rows between them show only when their own switch, stroke or shadow, is on.
InspectorCard CameraInspector::styleCard() {
    const auto shown = [this] { return m_showWebcamPip; };
    const auto stroke = [this] { return showsStrokeRows(); };
    const auto shadow = [this] { return showsShadowRows(); };
    // `value` is a function of the project and not a number, so each reading sees the project of
    // that moment. That matters because the card outlives many edits.
    const auto projectRow = [&](std::string label, double lo, double hi,
                                std::function<double(const TimelineProject&)> value,
                                std::function<InspectorEdit(double)> edit,
                                std::function<bool()> visible) {
        InspectorRow row = inspectorSliderRow(
            std::move(label),
            InspectorSlider{
                lo, hi, [this, value] { return value(project()); }, {}, std::move(edit)},
            shown);
        // Whether the row is there follows the stroke or shadow switch; the overlay condition has
        // already gone to the row maker.
        row.shown = std::move(visible);
        return row;
    };
    // One operation carries all four insets, so the crop is read and written as a whole and a row
    // names only its own edge. Each edge stops at 0.45, so two opposite edges add up to 0.9 at
    // most.
    const InspectorRecord<TimelineWebcamCropInsets> crop{
        [this] { return project().webcamCrop; },
        [](TimelineWebcamCropInsets insets) -> InspectorEdit {
            return Op::SetWebcamCrop{.value = insets};
        }};
    const auto cropRow = [&](std::string label, double TimelineWebcamCropInsets::*edge) {
        return inspectorSliderRow(std::move(label), inspectorFieldSlider(crop, edge, 0, 0.45),
                                  shown);
    };

    InspectorRow strokeColor{
        .label = "Stroke Color",
        .name = "strokeColorWell",
        .control = InspectorColor{InspectorColorWellPlacement::trailing,
                                  [this] { return project().webcamPipStrokeColor; },
                                  [](const TimelineRGBAColor& color) -> InspectorEdit {
                                      return Op::SetWebcamPipStrokeColor{.value = color};
                                  }},
        .shown = stroke};
    // The track ends at the cap of normalizedWebcamPipShadowRadius. A stored 5 is therefore shown
    // at about 0.023, roughly the middle of the track, while an edit stores the fraction itself.
    InspectorRow shadowRadius = projectRow(
        "Shadow Radius", 0, 10 / shadowRadiusReference,
        [](const TimelineProject& p) {
            return normalizedWebcamPipShadowRadius(p.webcamPipShadowRadius);
        },
        [](double v) -> InspectorEdit { return Op::SetWebcamPipShadowRadius{.value = v}; }, shadow);
    std::get<InspectorSlider>(shadowRadius.control).valueText = [this] {
        return inspectorPixelText(normalizedWebcamPipShadowRadius(project().webcamPipShadowRadius),
                                  shadowRadiusReference);
    };

    return {
        .name = "Style",
        .title = "Style",
        .subtitle = "Frame styling.",
        .disclosure = InspectorDisclosure{InspectorDisclosureSectionID::cameraStyle,
                                          [this] { return std::optional(cameraStyleSummary()); },
                                          "styleCollapsed", "styleExpanded"},
        .rows =
            {cameraToggleLine(
                 {inspectorToggleRow(
                      "Stroke",
                      InspectorToggle{"square.on.square", InspectorToggleSize::small, false,
                                      [this] { return project().webcamPipStrokeEnabled; },
                                      [](bool on) -> InspectorEdit {
                                          return Op::SetWebcamPipStrokeEnabled{.value = on};
                                      }},
                      shown),
                  inspectorToggleRow(
                      "Shadow",
                      InspectorToggle{"drop.shadow", InspectorToggleSize::small, false,
                                      [this] { return project().webcamPipShadowEnabled; },
                                      [](bool on) -> InspectorEdit {
                                          return Op::SetWebcamPipShadowEnabled{.value = on};
                                      }},
                      shown)},
                 2),
             projectRow(
                 "Stroke Width", 0, 0.12,
                 [](const TimelineProject& p) {
                     return normalizedWebcamPipStrokeWidth(p.webcamPipStrokeWidth);
                 },
                 [](double v) -> InspectorEdit { return Op::SetWebcamPipStrokeWidth{.value = v}; },
                 stroke),
             projectRow(
                 "Stroke Opacity", 0, 1,
                 [](const TimelineProject& p) { return p.webcamPipStrokeOpacity; },
                 [](double v) -> InspectorEdit {
                     return Op::SetWebcamPipStrokeOpacity{.value = v};
                 },
                 stroke),
             std::move(strokeColor), std::move(shadowRadius),
             projectRow(
                 "Shadow X", -0.3, 0.3,
                 [](const TimelineProject& p) { return p.webcamPipShadowOffsetX; },
                 [this](double v) -> InspectorEdit {
                     // The operation sets both offsets, so the one not being dragged is read from
                     // the project at the moment of the edit; otherwise moving X would disturb Y.
                     return Op::SetWebcamPipShadowOffset{.x = v,
                                                         .y = project().webcamPipShadowOffsetY};
                 },
                 shadow),
             projectRow(
                 "Shadow Y", -0.3, 0.3,
                 [](const TimelineProject& p) { return p.webcamPipShadowOffsetY; },
                 [this](double v) -> InspectorEdit {
                     return Op::SetWebcamPipShadowOffset{.x = project().webcamPipShadowOffsetX,
                                                         .y = v};
                 },
                 shadow),
             projectRow(
                 "Shadow Opacity", 0, 1,
                 [](const TimelineProject& p) { return p.webcamPipShadowOpacity; },
                 [](double v) -> InspectorEdit {
                     return Op::SetWebcamPipShadowOpacity{.value = v};
                 },
                 shadow),
             inspectorGroupRow(
                 "Crop", "cropGroup",
                 InspectorGroup{.spacing = 8,
                                .rows = {cropRow("Left", &TimelineWebcamCropInsets::left),
                                         cropRow("Right", &TimelineWebcamCropInsets::right),
                                         cropRow("Top", &TimelineWebcamCropInsets::top),
                                         cropRow("Bottom", &TimelineWebcamCropInsets::bottom)}})},
    };
}

// --- Layout cards

std::string CameraInspector::layoutTimelineHint() const {
    return project().webcamLayoutEnabled ? "Select a layout segment." : "Turn on layout timeline.";
}

InspectorCard CameraInspector::layoutCard() {
    InspectorRow useLayout = inspectorToggleRow(
        "Use Layout Timeline",
        InspectorToggle{
            "camera.viewfinder", InspectorToggleSize::small, false,
            [this] { return project().webcamLayoutEnabled; },
            [](bool on) -> InspectorEdit { return Op::SetWebcamLayoutEnabled{.value = on}; }},
        {});
    std::get<InspectorToggle>(useLayout.control).size = InspectorToggleSize::regular;
    return {
        .name = "Layout",
        .title = "Layout",
        .rows = {std::move(useLayout),
                 inspectorTextRow("layoutHint", [this] { return layoutTimelineHint(); })},
    };
}

// Worked out from the segment's present size and the output ratio, so the presets shift when
// either changes. Without an edited segment the list is empty, which makes
// isPositionPresetHighlighted answer false and pressPositionPreset do nothing.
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

// Both coordinates go into one update of the segment, so a press is a single edit. Pressing a
// preset the box already sits on still applies one.
void CameraInspector::pressPositionPreset(std::size_t index) {
    const std::vector<CameraLayoutPositionPreset> presets = positionPresets();
    if (index >= presets.size()) return;
    if (InspectorEdit edit = editedSegmentEdit([&](TimelineWebcamLayoutSegment& s) {
            s.positionX = presets[index].x;
            s.positionY = presets[index].y;
        }))
        m_store.apply(*edit);
}

// The rows read and write the edited segment through one record, and member pointers name the
// field each row stands for. The table exists even while no segment is edited, so its callbacks
// have to cope with that state.
InspectorCard CameraInspector::layoutSegmentCard() {
    using Segment = TimelineWebcamLayoutSegment;
    using Transition = TimelineWebcamLayoutTransition;
    using Direction = TimelineWebcamLayoutSlideDirection;
    // The segment card is not gated by the overlay: its rows need only the edited segment.
    const auto editing = [this] { return editedLayoutSegment().has_value(); };
    // A default segment answers reads made while none is edited. It does not reach the project,
    // since edits go through editedSegmentEdit, which gives none in that state.
    const auto seg = [this] { return editedLayoutSegment().value_or(Segment{}); };
    const InspectorRecord<Segment> segment{
        seg, [this](Segment changed) {
            // Replaces the segment whole, its id included, so `changed` has to start as a copy of
            // the edited one, as `seg` gives it.
            return editedSegmentEdit([&](Segment& s) { s = std::move(changed); });
        }};
    const auto segmentRow = [&](std::string label, double lo, double hi, double Segment::*field,
                                std::function<double(double)> limit = {}) {
        InspectorSlider slider = inspectorFieldSlider(segment, field, lo, hi);
        // The original edit is moved into the new lambda before the assignment replaces it, so the
        // limited edit calls the original and not itself.
        if (limit)
            slider.edit = [edit = std::move(slider.edit), limit](double value) {
                return edit(limit(value));
            };
        return inspectorSliderRow(std::move(label), std::move(slider), editing);
    };
    const auto segmentToggle = [&](std::string label, std::string systemImage,
                                   bool Segment::*field) {
        return inspectorToggleRow(
            std::move(label),
            inspectorFieldToggle(segment, field, {.systemImage = std::move(systemImage)}), editing);
    };
    // Builds the same three rows for the way in and the way out; only the words and the segment's
    // fields differ. The member pointers are copied into the callbacks, which run long after this
    // helper has returned.
    const auto transitionSection = [&](std::string title, std::string_view when,
                                       std::string_view lead, Transition Segment::*kind,
                                       double Segment::*duration, Direction Segment::*direction) {
        InspectorRow durationRow = segmentRow("Duration", 0.1, 2.0, duration);
        // Both transitions have a row labelled "Duration", so the name takes the section's title,
        // as in "Transition In Duration", to tell the two apart when a row is looked up by name.
        durationRow.name = title + " Duration";
        std::get<InspectorSlider>(durationRow.control).valueText = [seg, duration] {
            return inspectorSecondsText(seg().*duration);
        };
        // A cut takes no time, so its duration cannot be changed. The row stays in place and still
        // shows the stored value.
        durationRow.enabled = [editing, seg, kind] {
            return editing() && seg().*kind != Transition::cut;
        };
        InspectorRow directionRow = inspectorPickerRow(
            "Direction", title + " Direction",
            InspectorPicker{directionOptions(lead),
                            [seg, direction] { return static_cast<int>(seg().*direction); },
                            [this, direction](int index) {
                                return editedSegmentEdit([&](Segment& s) {
                                    s.*direction = cameraEnumCase<Direction>(index);
                                });
                            }},
            editing);
        // Only a slide has a direction, so for the other kinds this row is left out instead of
        // disabled.
        directionRow.shown = [editing, seg, kind] {
            return editing() && seg().*kind == Transition::slide;
        };
        return inspectorGroupRow(
            title, {},
            InspectorGroup{
                .spacing = 6,
                .rows = {inspectorPickerRow(
                             {}, title + " Kind",
                             InspectorPicker{transitionOptions(when),
                                             [seg, kind] { return static_cast<int>(seg().*kind); },
                                             [this, kind](int index) {
                                                 return editedSegmentEdit([&](Segment& s) {
                                                     // transitionOptions lists the kinds from the same
                                                     // case table, so a picked index leads back to its
                                                     // own kind.
                                                     s.*kind = cameraEnumCase<Transition>(index);
                                                 });
                                             }},
                             editing),
                         std::move(durationRow), std::move(directionRow)}});
    };

    // The limit repeats the slider's range for the edit itself, whatever value arrives: 1.2
    // becomes 1, 0.05 becomes 0.08, and NaN becomes 0.08 because the inner max keeps its first
    // argument.
    InspectorRow size = segmentRow("PiP Size", 0.08, 1.0, &Segment::size,
                                   [](double v) { return std::min(1.0, std::max(0.08, v)); });
    // A full-frame segment does not offer its size; the stored value is still shown.
    size.enabled = [editing, seg] { return editing() && !seg().isFullFrame; };
    // Each acts on the edited segment, one step.
    const auto segmentAction = [this](std::string title, auto op) {
        return InspectorButton{.title = std::move(title), .edits = [this, op] {
                                   std::vector<TimelineEditOperation> edits;
                                   // The segment is looked up when the edits are asked for, so a
                                   // button built once acts on the segment edited at that time.
                                   // Without one the list stays empty and nothing is changed.
                                   if (std::optional<Segment> shown = editedLayoutSegment())
                                       edits.push_back(op(shown->id));
                                   return edits;
                               }};
    };
    InspectorRow actions = inspectorButtonsRow(
        {}, {.buttons = {segmentAction("Duplicate",
                                       [](const Uuid& id) -> TimelineEditOperation {
                                           return Op::DuplicateWebcamLayoutSegment{.id = id};
                                       }),
                         segmentAction("Delete",
                                       [](const Uuid& id) -> TimelineEditOperation {
                                           return Op::DeleteWebcamLayoutSegment{.id = id};
                                       })},
             .look = InspectorButtonLook::secondary,
             .width = InspectorButtonWidth::natural});

    return {
        .name = "Layout Segment",
        .title = "Layout Segment",
        .rows = {inspectorGroupRow(
                     "Position", {},
                     InspectorGroup{
                         .spacing = 6,
                         .rows = {inspectorWidgetRow(std::string(camera_row::positionPresets),
                                                     m_widgets.positionPresets),
                                  segmentRow("Position X", 0, 1, &Segment::positionX),
                                  segmentRow("Position Y", 0, 1, &Segment::positionY)}}),
                 InspectorRow{.control = InspectorDivider{}}, std::move(size),
                 segmentRow("Opacity", 0, 1, &Segment::opacity),
                 cameraToggleLine(
                     {segmentToggle("Visible", "eye", &Segment::isVisible),
                      segmentToggle("Full Frame", "rectangle.fill", &Segment::isFullFrame)},
                     0),
                 InspectorRow{.control = InspectorDivider{}},
                 transitionSection("Transition In", "begins.",
                                   "Slide the camera into frame from the ", &Segment::transitionIn,
                                   &Segment::transitionInDuration, &Segment::transitionInDirection),
                 transitionSection("Transition Out", "ends.", "Slide the camera out toward the ",
                                   &Segment::transitionOut, &Segment::transitionOutDuration,
                                   &Segment::transitionOutDirection),
                 cameraToggleLine({std::move(actions)}, 4)},
    };
}

}  // namespace vexelo
