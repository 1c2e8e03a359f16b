#pragma once

// The Background tab of the inspector without its widgets: the "Background" card (the switch, the
// mode picker and the editor of the chosen fill) and the "Style" card (the frame sliders), each a
// table of rows over the card kit. Getters read the store when called and setters read it again
// at the moment of the edit, so nothing here keeps a copy of the model. The widgets only the tab
// draws (the preset pictures, the colour stops, the image well) come from the tab's view, and the
// rows carry them.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Editor/Features/Background/BackgroundColorOperations.h"
#include "Vexelo/Editor/Inspector/InspectorCard.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineBackgroundSettings.h"
#include "Vexelo/Model/TimelineWallpaperPresets.h"

namespace vexelo {

class TimelineEditorStore;
struct TimelineProject;

// The object names of the rows.
namespace background_row {
inline constexpr std::string_view gradientPresets = "gradientPresets";
inline constexpr std::string_view gradientStops = "gradientStops";
inline constexpr std::string_view wallpaperPresets = "wallpaperPresets";
inline constexpr std::string_view shuffleButtons = "wallpaperShuffleButtons";
inline constexpr std::string_view paletteWells = "wallpaperPaletteWells";
inline constexpr std::string_view solidColor = "solidColorRow";
inline constexpr std::string_view imageWell = "imageWell";
inline constexpr std::string_view styleDivider = "styleDivider";
inline constexpr std::string_view modePicker = "backgroundMode";
inline constexpr std::string_view wallpaperStylePicker = "proceduralWallpaperStyle";
}  // namespace background_row

// What a preset with no title of its own is called: its id in words ("violet-dawn" is
// "Violet Dawn").
std::string backgroundPresetTitleFromID(std::string_view id);

// The widgets of the card that only the tab's view draws; a table made without them (a test's)
// has rows that carry none.
struct BackgroundRowWidgets {
    std::shared_ptr<const InspectorPresetPictures> gradientPresets;
    std::shared_ptr<const InspectorPresetPictures> wallpaperPresets;
    std::shared_ptr<const InspectorWidgetMaker> gradientStops;
    std::shared_ptr<const InspectorWidgetMaker> imageWell;
};

struct BackgroundPresetTile {
    std::string id;
    bool isSelected = false;
};

// One row of the colour stop list.
struct BackgroundGradientStopRow {
    Uuid id;
    TimelineRGBAColor color;
    double position = 0;
    std::string positionText;
    // Whether the stop is stored (a row made from the two end colours edits nothing).
    bool stored = true;
};

// Segment labels and help texts of the mode picker, in its order.
const std::vector<TimelineBackgroundMode>& backgroundModePickerOptions();
std::string_view backgroundModeLabel(TimelineBackgroundMode mode);
std::string_view backgroundModeHelpText(TimelineBackgroundMode mode);
// The stored mode, an animated gradient shown as the gradient.
TimelineBackgroundMode backgroundModePickerSelection(const TimelineBackgroundSettings& settings);

std::string_view proceduralWallpaperStyleTitle(TimelineProceduralWallpaperStyle style);
// The speed with one fraction digit in the user's locale, then "x".
std::string proceduralWallpaperSpeedText(double speed);

// The degrees rounded halves away from zero, then "°".
std::string backgroundDegreesText(double degrees);

// The most colour stops a gradient holds.
inline constexpr std::size_t maxBackgroundGradientStops = 5;

class BackgroundInspector {
public:
    BackgroundInspector(TimelineEditorStore& store, BackgroundTabState& state,
                        BackgroundRowWidgets widgets = {});
    BackgroundInspector(const BackgroundInspector&) = delete;
    BackgroundInspector& operator=(const BackgroundInspector&) = delete;

    TimelineEditorStore& store() const { return m_store; }
    BackgroundTabState& state() const { return m_state; }

    const InspectorCard& backgroundCard() const { return m_backgroundCard; }
    const InspectorCard& styleCard() const { return m_styleCard; }
    bool showsStyleCard() const;

    // The mode picker (Gradient, Wallpaper, Color, Image) and the generated wallpaper's style
    // picker.
    const InspectorPicker& modePicker() const;
    const InspectorPicker& wallpaperStylePicker() const;

    // The slider rows by label ("Padding", "Angle", "Center X", "Speed", ...); throws
    // std::out_of_range for another label.
    const InspectorRow& slider(std::string_view label) const;
    // The labels of the frame sliders of the Style card, in order.
    static const std::vector<std::string>& frameSliderLabels();

    // --- The gradient editor
    std::vector<BackgroundPresetTile> gradientPresetTiles() const;
    InspectorEdit gradientPresetEdit(std::string_view id) const;
    std::vector<BackgroundGradientStopRow> gradientStopRows() const;
    bool canAddGradientStop() const;
    bool canRemoveGradientStop() const;
    void addGradientStop();
    void removeGradientStop(const Uuid& id);
    void setGradientStopColor(const Uuid& id, const TimelineRGBAColor& color);
    // The stop's position edit, none for a row that is not stored.
    InspectorEdit gradientStopPositionEdit(const Uuid& id, double position) const;

    // --- The wallpaper grid and its editor
    std::vector<BackgroundPresetTile> wallpaperPresetTiles() const;
    // A generated wallpaper's preset applies its template; another is set as it is.
    InspectorEdit wallpaperPresetEdit(std::string_view id) const;
    // Whether the procedural wallpaper editor follows the grid: the selected id names no
    // wallpaper, or one without a picture.
    bool showsProceduralWallpaperEditor() const;
    std::vector<TimelineRGBAColor> proceduralWallpaperPalette() const;

    // --- Solid colour and image
    // Shows the project's colours in the hex fields.
    void syncHexFields();
    std::optional<std::string> imageAssetPath() const;
    void clearImage();

private:
    const TimelineBackgroundSettings& settings() const;
    InspectorRow frameSlider(std::string label, double maximum, bool degrees,
                             double (*field)(const TimelineBackgroundSettings&),
                             InspectorEdit (*edit)(double), double resetValue);
    InspectorCard makeBackgroundCard(const BackgroundRowWidgets& widgets);
    InspectorCard makeStyleCard();
    bool shows(TimelineBackgroundMode mode) const;

    TimelineEditorStore& m_store;
    BackgroundTabState& m_state;
    InspectorCard m_backgroundCard;
    InspectorCard m_styleCard;
};

}  // namespace vexelo
