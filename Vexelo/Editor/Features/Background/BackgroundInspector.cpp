/*
 * Builds the Background tab's two cards, one for what lies behind the screencast and one for the
 * frame's style, as rows of labels, controls and closures. The rows are made once, in the
 * constructor; their closures read the store's current settings on each call and return edits, so
 * a row holds no value of its own to go stale. Rows for all modes sit in the card together, and
 * each one's `shown` test decides whether it is visible. Pickers and preset grids speak in
 * indices, so the list that builds the options and the list that resolves an index must keep the
 * same order. The closures capture `this`, so the inspector must stay at its address while its
 * cards are in use. Gradient stops are the exception to returned edits: adding, removing and
 * recolouring them applies to the store directly.
 */
#include "Vexelo/Editor/Features/Background/BackgroundInspector.h"

#include <fmt/format.h>

#include <algorithm>
#include <clocale>
#include <stdexcept>

#include "Vexelo/Editor/Inspector/InspectorValueText.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

using Op = TimelineEditOperation;
using Mode = TimelineBackgroundMode;

namespace {

// Changes ASCII letters alone, independent of the locale; bytes of multi-byte UTF-8 characters
// fall outside A to Z and pass through.
std::string backgroundLowercased(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

// A slider of the tab: its edits are dear to the preview, so it sends the newest value once
// the event loop comes round.
InspectorRow backgroundSlider(std::string label, InspectorSlider slider,
                              std::function<bool()> shown = {}) {
    // Set here rather than by each caller, so a slider made through this helper cannot miss the
    // pace.
    slider.pace = InspectorSliderPace::newestPerTurn;
    return {.label = std::move(label), .control = std::move(slider), .shown = std::move(shown)};
}

const std::vector<TimelineProceduralWallpaperStyle>& proceduralWallpaperStyles() {
    using S = TimelineProceduralWallpaperStyle;
    // This order is the order of the style picker's segments, and the picker's edit maps an index
    // back through the same list. A style left out here could not be picked and would show as the
    // first segment.
    static const std::vector<S> styles = {S::softMeshField, S::organicBlobs,  S::foldedPlanes,
                                          S::wavyBands,     S::roundedShapes, S::liquidRipple};
    return styles;
}

// The first selected tile wins; with none selected the result is empty, so the grid marks no tile.
std::optional<int> chosenTile(const std::vector<BackgroundPresetTile>& tiles) {
    for (std::size_t i = 0; i < tiles.size(); ++i)
        if (tiles[i].isSelected) return static_cast<int>(i);
    return std::nullopt;
}

template <class Options, class Value>
int backgroundOptionIndex(const Options& options, const Value& value) {
    // A value missing from the options gives 0, so the picker shows its first segment instead of
    // receiving an index outside its list.
    const auto found = std::find(options.begin(), options.end(), value);
    return found == options.end() ? 0 : static_cast<int>(found - options.begin());
}

}  // namespace

// Turns hyphens into spaces and capitalises the first letter of each word. "4k-blue" becomes "4k
// Blue": the digit ends the word's start, so the k stays small, and the hyphen starts a new word
// for the b.
std::string backgroundPresetTitleFromID(std::string_view id) {
    std::string title(id);
    bool wordStart = true;
    for (char& c : title) {
        if (c == '-') {
            c = ' ';
            wordStart = true;
        } else {
            if (wordStart && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            wordStart = false;
        }
    }
    return title;
}

const std::vector<TimelineBackgroundMode>& backgroundModePickerOptions() {
    // Built on the first call and kept, so the index a segment was given still means the same mode
    // when its edit is made.
    static const std::vector<Mode> options = selectableBackgroundModes();
    return options;
}

std::string_view backgroundModeLabel(TimelineBackgroundMode mode) {
    switch (mode) {
        case Mode::wallpaper:
            return "Wallpaper";
        case Mode::gradient:
            return "Gradient";
        case Mode::animatedGradient:
            return "Animated";
        case Mode::color:
            return "Color";
        case Mode::image:
            return "Image";
    }
    // Reached only by a value that is none of the enumerators; the switch has no default, so a
    // compiler can warn when a new mode lacks a label.
    return "Gradient";
}

std::string_view backgroundModeHelpText(TimelineBackgroundMode mode) {
    switch (mode) {
        case Mode::wallpaper:
            return "Use a built-in wallpaper behind the screencast.";
        // Both gradient modes share one text, as they share one set of rows.
        case Mode::gradient:
        case Mode::animatedGradient:
            return "Use a color gradient behind the screencast.";
        case Mode::color:
            return "Use a single solid color behind the screencast.";
        case Mode::image:
            return "Use an imported image behind the screencast.";
    }
    return {};
}

// Folds the animated gradient into the plain one, so both light the same segment and show the same
// rows. The result is never animatedGradient, and comparing it with that mode is always false.
TimelineBackgroundMode backgroundModePickerSelection(const TimelineBackgroundSettings& settings) {
    return settings.mode == Mode::animatedGradient ? Mode::gradient : settings.mode;
}

std::string_view proceduralWallpaperStyleTitle(TimelineProceduralWallpaperStyle style) {
    using S = TimelineProceduralWallpaperStyle;
    switch (style) {
        case S::softMeshField:
            return "Soft Mesh";
        case S::organicBlobs:
            return "Organic Blobs";
        case S::foldedPlanes:
            return "Folded Planes";
        case S::wavyBands:
            return "Wavy Bands";
        case S::roundedShapes:
            return "Rounded Shapes";
        case S::liquidRipple:
            return "Liquid Ripple";
    }
    return "Soft Mesh";
}

std::string proceduralWallpaperSpeedText(double speed) {
    // NaN and infinity are written as 0.0, so the label never reads "nanx" or "infx". A speed of
    // 1.5 gives "1.5x", or "1,5x" where the locale's decimal separator is a comma.
    std::string text = fmt::format("{:.1f}", std::isfinite(speed) ? speed : 0.0);
    // fmt writes a point whatever the locale; the user's decimal separator replaces it.
    const std::lconv* conventions = std::localeconv();
    // A null or empty separator leaves the point in place. The separator may be longer than one
    // byte, which is why the text is replaced rather than a single character assigned.
    if (conventions && conventions->decimal_point && *conventions->decimal_point &&
        std::string_view(conventions->decimal_point) != ".") {
        const auto point = text.find('.');
        if (point != std::string::npos) text.replace(point, 1, conventions->decimal_point);
    }
    return text + "x";
}

std::string backgroundDegreesText(double degrees) {
    return fmt::format("{}\u00B0", inspectorRoundedInteger(degrees));
}

// The cards are built in the body, once m_store is bound, because makeBackgroundCard already reads
// the settings through wallpaperPresetTiles.
BackgroundInspector::BackgroundInspector(TimelineEditorStore& store, BackgroundTabState& state,
                                         BackgroundRowWidgets widgets)
    : m_store(store), m_state(state) {
    m_backgroundCard = makeBackgroundCard(widgets);
    m_styleCard = makeStyleCard();
}

const InspectorPicker& BackgroundInspector::modePicker() const {
    // The lookup is dereferenced unchecked: makeBackgroundCard adds this row whatever the mode,
    // since hiding a row leaves it in the card. Renaming the row or giving it another kind of
    // control breaks this; std::get would throw for the latter.
    return std::get<InspectorPicker>(
        findInspectorRow(m_backgroundCard, background_row::modePicker)->control);
}

const InspectorPicker& BackgroundInspector::wallpaperStylePicker() const {
    // Relies on its row in the same way as modePicker, even while the wallpaper rows are hidden.
    return std::get<InspectorPicker>(
        findInspectorRow(m_backgroundCard, background_row::wallpaperStylePicker)->control);
}

// Read from the store on each call, which is how rows built once follow later edits and undo.
const TimelineBackgroundSettings& BackgroundInspector::settings() const {
    return m_store.project().backgroundSettings;
}

bool BackgroundInspector::showsStyleCard() const {
    return settings().isEnabled;
}

// False for every mode while the background is off, so each row that uses this test disappears
// with it.
bool BackgroundInspector::shows(TimelineBackgroundMode mode) const {
    return settings().isEnabled && backgroundModePickerSelection(settings()) == mode;
}

const std::vector<std::string>& BackgroundInspector::frameSliderLabels() {
    // These must match the labels given in makeStyleCard letter for letter, since slider finds a
    // row by its label.
    static const std::vector<std::string> labels = {
        "Padding",     "Background blur", "Rounded corners", "Shadow",
        "Shadow Blur", "Shadow Distance", "Shadow Angle"};
    return labels;
}

// Searches both cards for a label. A match that is not a slider is passed over and the next card
// is tried; a label found in neither throws, so a misspelt one does not go unnoticed.
const InspectorRow& BackgroundInspector::slider(std::string_view label) const {
    for (const InspectorCard* card : {&m_backgroundCard, &m_styleCard})
        if (const InspectorRow* row = findInspectorRow(*card, label);
            row && row->kind() == InspectorRowKind::slider)
            return *row;
    throw std::out_of_range("no background slider " + std::string(label));
}

// `field` and `edit` are plain function pointers, so callers can pass only lambdas without
// captures. `field` serves both the slider's position and its text, which therefore cannot
// disagree. `degrees` picks the text's unit and does not change the value sent.
InspectorRow BackgroundInspector::frameSlider(std::string label, double maximum, bool degrees,
                                              double (*field)(const TimelineBackgroundSettings&),
                                              InspectorEdit (*edit)(double), double resetValue) {
    return backgroundSlider(std::move(label), {.maximum = maximum,
                                               .value = [this, field] { return field(settings()); },
                                               .valueText =
                                                   [this, field, degrees] {
                                                       const double value = field(settings());
                                                       return degrees ? backgroundDegreesText(value)
                                                                      : inspectorPercentText(value);
                                                   },
                                               .edit = edit,
                                               .resetValue = resetValue});
}

// Adds the rows from top to bottom: toggle, mode picker, then the groups for gradient, wallpaper,
// colour and image. At most one group is visible at a time, because each group's test asks `shows`
// for a different mode.
InspectorCard BackgroundInspector::makeBackgroundCard(const BackgroundRowWidgets& widgets) {
    InspectorCard card{.name = "backgroundCard", .title = "Background"};
    const auto on = [this] { return settings().isEnabled; };
    // This row has no `shown` test, unlike all those after it: it is the way to turn the
    // background on again once they are hidden.
    card.rows.push_back(
        {.label = "Show Background",
         .helpText = inspectorToggleHelpText("Show Background"),
         .control = InspectorToggle{
             "photo.on.rectangle", InspectorToggleSize::regular, true, on,
             [](bool value) -> InspectorEdit { return Op::SetBackgroundEnabled{value}; }}});
    // Filled in the order of backgroundModePickerOptions, which `selected` and `edit` below also
    // use to turn a mode into an index and back.
    std::vector<InspectorPickerOption> modes;
    for (Mode mode : backgroundModePickerOptions())
        modes.push_back(
            {std::string(backgroundModeLabel(mode)), std::string(backgroundModeHelpText(mode))});
    // Bevelled keys 34 high, sharing the card's width.
    card.rows.push_back(
        {.name = std::string(background_row::modePicker),
         .control = InspectorPicker{
             .options = std::move(modes),
             .selected =
                 [this] {
                     return backgroundOptionIndex(backgroundModePickerOptions(),
                                                  backgroundModePickerSelection(settings()));
                 },
             .edit = [](int index) -> InspectorEdit {
                 // `at` throws for an index outside the list instead of reading past its end; a
                 // negative index becomes a huge unsigned one and throws too.
                 return Op::SetBackgroundMode{backgroundModePickerOptions().at(index)};
             },
             .segmentHeight = 34,
             .segmentPadding = 4},
         .shown = on});

    // Gradient.
    const auto gradient = [this] { return shows(Mode::gradient); };
    // Walks the same preset list as gradientPresetTiles, so tile i here is preset i when the grid
    // asks which tile is chosen or sends an edit.
    std::vector<InspectorPresetTile> gradientTiles;
    for (const TimelineBackgroundGradientPreset& preset : TimelineBackgroundGradientPreset::all())
        gradientTiles.push_back({.title = backgroundPresetTitleFromID(preset.id),
                                 .name = preset.id,
                                 .helpText = "Apply this background gradient preset."});
    card.rows.push_back({.name = std::string(background_row::gradientPresets),
                         .control = InspectorPresetGrid{
                             .tiles = std::move(gradientTiles),
                             .pictures = widgets.gradientPresets,
                             .look = InspectorPresetLook::pictures,
                             .columns = 6,
                             .matching = [this] { return chosenTile(gradientPresetTiles()); },
                             .edit =
                                 [this](int index) {
                                     // The index is turned into an id at the moment of the click,
                                     // so the edit names the preset and not its place in the grid.
                                     return gradientPresetEdit(
                                         gradientPresetTiles().at(std::size_t(index)).id);
                                 }},
                         .shown = gradient});
    card.rows.push_back({.name = "gradientTypeCaption",
                         .control = InspectorCaption{[this]() -> std::optional<std::string> {
                             // The picker shows one segment for both gradient modes, so this
                             // caption is where the animated one can be told apart.
                             return settings().mode == Mode::animatedGradient ? "Ambient Gradient"
                                                                              : "Gradient";
                         }},
                         .shown = gradient});
    std::vector<InspectorPickerOption> types;
    // The order matters: index 0 is linear and 1 is radial in both closures of the picker below.
    // The help text comes out as "Use a linear color blend for the background."
    for (std::string_view title : {"Linear", "Radial"})
        types.push_back({std::string(title), "Use a " + backgroundLowercased(title) +
                                                 " color blend for the background."});
    card.rows.push_back(
        {.name = "gradientType",
         .control = InspectorPicker{
             std::move(types),
             [this] { return settings().gradientType == TimelineGradientType::radial ? 1 : 0; },
             [](int index) -> InspectorEdit {
                 return Op::SetBackgroundGradientType{index == 1 ? TimelineGradientType::radial
                                                                 : TimelineGradientType::linear};
             }},
         .shown = gradient});
    card.rows.push_back(backgroundSlider(
        "Angle",
        {.maximum = 360,
         .value = [this] { return settings().gradientAngle; },
         .valueText = [this] { return backgroundDegreesText(settings().gradientAngle); },
         .edit = [](double v) -> InspectorEdit { return Op::SetBackgroundGradientAngle{v}; },
         .resetValue = 135},
        [this, gradient] {
            // An angle has a meaning for a linear blend alone; the radial type gets the invert
            // toggle and the two centre sliders in its place.
            return gradient() && settings().gradientType == TimelineGradientType::linear;
        }));
    card.rows.push_back(
        {.label = "Invert radial",
         .helpText = inspectorToggleHelpText("Invert radial"),
         .control = InspectorToggle{"arrow.left.arrow.right", InspectorToggleSize::regular, false,
                                    [this] { return settings().gradientRadialInverted; },
                                    [](bool value) -> InspectorEdit {
                                        return Op::SetBackgroundGradientRadialInverted{value};
                                    }},
         .shown = [this, gradient] {
             return gradient() && settings().gradientType == TimelineGradientType::radial;
         }});
    // Shared by both centre sliders, so that the two appear and vanish together.
    const auto radial = [this, gradient] {
        return gradient() && settings().gradientType == TimelineGradientType::radial;
    };
    card.rows.push_back(backgroundSlider(
        "Center X",
        {.value = [this] { return settings().gradientRadialCenterX; },
         .valueText = [this] { return inspectorPercentText(settings().gradientRadialCenterX); },
         .edit = [this](double v) -> InspectorEdit {
             // The operation sets both coordinates at once, so the untouched one is read from the
             // store when the edit is made. With the centre at (0.5, 0.3), moving X to 0.7 sends
             // (0.7, 0.3).
             return Op::SetBackgroundGradientRadialCenter{v, settings().gradientRadialCenterY};
         },
         .resetValue = 0.5},
        radial));
    card.rows.push_back(backgroundSlider(
        "Center Y",
        {.value = [this] { return settings().gradientRadialCenterY; },
         .valueText = [this] { return inspectorPercentText(settings().gradientRadialCenterY); },
         .edit = [this](double v) -> InspectorEdit {
             // The mirror of Center X: here the stored X goes along unchanged.
             return Op::SetBackgroundGradientRadialCenter{settings().gradientRadialCenterX, v};
         },
         .resetValue = 0.5},
        radial));
    card.rows.push_back(inspectorWidgetRow(std::string(background_row::gradientStops),
                                           widgets.gradientStops, gradient));

    // Wallpaper and its generated wallpaper editor.
    const auto wallpaper = [this] { return shows(Mode::wallpaper); };
    // Narrower than `wallpaper`: the generated wallpaper's rows also vanish when the chosen preset
    // is a picture from an asset.
    const auto editor = [this, wallpaper] {
        return wallpaper() && showsProceduralWallpaperEditor();
    };
    std::vector<InspectorPresetTile> wallpaperTiles;
    // Titles and names are fixed here, when the card is built. The selection these tiles carry is
    // not used; `matching` below calls wallpaperPresetTiles again to get the current one.
    for (const BackgroundPresetTile& tile : wallpaperPresetTiles()) {
        const std::optional<TimelineWallpaperImagePreset> preset =
            TimelineWallpaperImagePreset::preset(tile.id);
        // A generated preset brings its own label; for others the title is made from the id.
        wallpaperTiles.push_back({.title = preset && preset->proceduralPreset
                                               ? preset->proceduralPreset->label
                                               : backgroundPresetTitleFromID(tile.id),
                                  .name = tile.id,
                                  .helpText = "Apply this wallpaper preset to the background."});
    }
    card.rows.push_back({.name = std::string(background_row::wallpaperPresets),
                         .control = InspectorPresetGrid{
                             .tiles = std::move(wallpaperTiles),
                             .pictures = widgets.wallpaperPresets,
                             .look = InspectorPresetLook::pictures,
                             .columns = 6,
                             .matching = [this] { return chosenTile(wallpaperPresetTiles()); },
                             .edit =
                                 [this](int index) {
                                     // Goes through wallpaperPresetEdit, because generated presets
                                     // and others need different operations.
                                     return wallpaperPresetEdit(
                                         wallpaperPresetTiles().at(std::size_t(index)).id);
                                 }},
                         .shown = wallpaper});
    std::vector<InspectorPickerOption> styles;
    // The same list resolves the index in `selected` and `edit`, so segment i is always style i.
    for (TimelineProceduralWallpaperStyle style : proceduralWallpaperStyles()) {
        const std::string title(proceduralWallpaperStyleTitle(style));
        styles.push_back(
            {title, "Use " + backgroundLowercased(title) + " as the generated wallpaper shape."});
    }
    card.rows.push_back(inspectorCaptionRow("Generated Shapes", editor));
    // Six styles do not fit one line of the inspector: they wrap onto a second.
    card.rows.push_back(
        {.name = std::string(background_row::wallpaperStylePicker),
         .control = InspectorPicker{
             .options = std::move(styles),
             .selected =
                 [this] {
                     return backgroundOptionIndex(proceduralWallpaperStyles(),
                                                  settings().proceduralWallpaperStyle);
                 },
             .edit = [](int index) -> InspectorEdit {
                 return Op::SetProceduralWallpaperStyle{proceduralWallpaperStyles().at(index)};
             },
             .layout = InspectorPickerLayout::wrapping,
             .segmentHeight = 34,
             .segmentPadding = 10},
         .shown = editor});
    card.rows.push_back(inspectorCaptionRow("Motion", editor));
    card.rows.push_back(
        {.label = "Animate shapes",
         .helpText = "Animate the procedural wallpaper in preview and export.",
         .control = InspectorToggle{
             "sparkles", InspectorToggleSize::regular, true,
             [this] { return settings().proceduralWallpaperAnimated; },
             [](bool value) -> InspectorEdit { return Op::SetProceduralWallpaperAnimated{value}; }},
         .shown = editor});
    // Held in a variable because backgroundSlider takes no help text, which is added before the
    // row moves into the card. The minimum of 0.1 keeps the slider from reaching a standstill;
    // stopping the motion is the job of "Animate shapes", which hides this row when off.
    InspectorRow speed = backgroundSlider(
        "Speed",
        {.minimum = 0.1,
         .maximum = 2,
         .value = [this] { return settings().proceduralWallpaperAnimationSpeed; },
         .valueText =
             [this] {
                 return proceduralWallpaperSpeedText(settings().proceduralWallpaperAnimationSpeed);
             },
         .edit = [](double v) -> InspectorEdit {
             return Op::SetProceduralWallpaperAnimationSpeed{v};
         }},
        [this, editor] { return editor() && settings().proceduralWallpaperAnimated; });
    speed.helpText = "Control how quickly the procedural wallpaper moves.";
    card.rows.push_back(std::move(speed));
    card.rows.push_back(inspectorCaptionRow("Palette", editor));
    // Makes a button with a single edit. The operation is captured by value, so the closure stays
    // valid after this function returns and sends a copy of it on each press.
    const auto shuffle = [](std::string title, std::string helpText, Op edit) {
        return InspectorButton{.title = std::move(title),
                               .systemImage = "shuffle",
                               .helpText = std::move(helpText),
                               .edits = [edit] { return std::vector<Op>{edit}; }};
    };
    card.rows.push_back(
        {.name = std::string(background_row::shuffleButtons),
         .control =
             InspectorButtons{
                 .buttons = {shuffle("Colors", "Randomize the procedural wallpaper color palette.",
                                     Op::RandomizeProceduralWallpaperColors{}),
                             shuffle("Shape", "Generate a new procedural wallpaper shape layout.",
                                     Op::RegenerateProceduralWallpaperSeed{})},
                 .keyHeight = 34},
         .shown = editor});
    InspectorGroup wells{
        .axis = InspectorGroupAxis::horizontal, .spacing = 8, .rowsFillWidth = true};
    // The names and help texts count from 1 and the edit from 0: the well "wallpaperColor1"
    // changes colour 0.
    for (std::size_t i = 0; i < 4; ++i)
        wells.rows.push_back(
            {.name = fmt::format("wallpaperColor{}", i + 1),
             .helpText = fmt::format("Set procedural wallpaper color {}.", i + 1),
             .control = InspectorColor{
                 .well = InspectorColorWellPlacement::fill,
                 .color =
                     [this, i] {
                         const std::vector<TimelineRGBAColor> palette =
                             proceduralWallpaperPalette();
                         // A palette with fewer than four colours gives the remaining wells a
                         // default colour instead of reading past its end.
                         return i < palette.size() ? palette[i] : TimelineRGBAColor{};
                     },
                 .edit = [i](const TimelineRGBAColor& c) -> InspectorEdit {
                     return Op::SetProceduralWallpaperColor{static_cast<std::int64_t>(i), c};
                 }}});
    InspectorRow palette =
        inspectorGroupRow({}, std::string(background_row::paletteWells), std::move(wells));
    // The test is set on the group's row, so it covers all four wells, which have none of their
    // own.
    palette.shown = editor;
    card.rows.push_back(std::move(palette));

    // Solid colour and image.
    const auto color = [this] { return shows(Mode::color); };
    card.rows.push_back(inspectorCaptionRow("Background Color", color));
    // The well and the text field take different paths: a colour from the well becomes an edit,
    // while typed text goes no further than m_state. Half-typed hex therefore never reaches the
    // project; commitBackgroundPrimaryHex parses it and applies the colour.
    card.rows.push_back(
        {.name = std::string(background_row::solidColor),
         .control = InspectorColorHex{
             .color = [this] { return settings().solidColor; },
             .edit = [](const TimelineRGBAColor& c) -> InspectorEdit {
                 return Op::SetBackgroundSolidColor{c};
             },
             .text = [this] { return m_state.backgroundPrimaryHex; },
             .typed = [this](const std::string& text) { m_state.backgroundPrimaryHex = text; },
             .wellName = "backgroundColorWell",
             .wellTitle = "Background Color",
             .fieldTitle = "Hex color"},
         .shown = color});
    // The card supplies the place and the visibility test; the well itself is the widget handed to
    // the constructor.
    card.rows.push_back(inspectorWidgetRow(std::string(background_row::imageWell),
                                           widgets.imageWell,
                                           [this] { return shows(Mode::image); }));
    return card;
}

InspectorCard BackgroundInspector::makeStyleCard() {
    using S = TimelineBackgroundSettings;
    // Each slider's reset value is copied out of these defaults as the card is built, so resetting
    // matches the settings' own defaults with no numbers repeated here.
    const S& defaults = S::defaultValue();
    InspectorCard card{.name = "backgroundStyleCard", .title = "Style"};
    // The divider is inserted at index 3, right after Padding, Background blur and Rounded corners
    // and before Shadow. Adding or removing a slider ahead of Shadow means changing that index as
    // well, and frameSliderLabels with it.
    card.rows = {
        frameSlider(
            "Padding", 0.24, false, [](const S& s) { return s.padding; },
            [](double v) -> InspectorEdit { return Op::SetBackgroundPadding{v}; },
            defaults.padding),
        frameSlider(
            "Background blur", 1, false, [](const S& s) { return s.blur; },
            [](double v) -> InspectorEdit { return Op::SetBackgroundBlur{v}; }, defaults.blur),
        frameSlider(
            "Rounded corners", 0.2, false, [](const S& s) { return s.cornerRadius; },
            [](double v) -> InspectorEdit { return Op::SetBackgroundCornerRadius{v}; },
            defaults.cornerRadius),
        frameSlider(
            "Shadow", 1, false, [](const S& s) { return s.shadow; },
            [](double v) -> InspectorEdit { return Op::SetBackgroundShadow{v}; }, defaults.shadow),
        frameSlider(
            "Shadow Blur", 1, false, [](const S& s) { return s.shadowBlur; },
            [](double v) -> InspectorEdit { return Op::SetBackgroundShadowBlur{v}; },
            defaults.shadowBlur),
        frameSlider(
            "Shadow Distance", 1, false, [](const S& s) { return s.shadowDistance; },
            [](double v) -> InspectorEdit { return Op::SetBackgroundShadowDistance{v}; },
            defaults.shadowDistance),
        frameSlider(
            "Shadow Angle", 360, true, [](const S& s) { return s.shadowAngle; },
            [](double v) -> InspectorEdit { return Op::SetBackgroundShadowAngle{v}; },
            defaults.shadowAngle),
    };
    // The shadow's sliders under a line of their own.
    card.rows.insert(card.rows.begin() + 3, {.name = std::string(background_row::styleDivider),
                                             .control = InspectorDivider{}});
    return card;
}

// One tile per preset in the presets' own order, with the selection compared afresh on each call.
// An id in the settings that matches no preset leaves every tile unselected.
std::vector<BackgroundPresetTile> BackgroundInspector::gradientPresetTiles() const {
    std::vector<BackgroundPresetTile> tiles;
    for (const TimelineBackgroundGradientPreset& preset : TimelineBackgroundGradientPreset::all())
        tiles.push_back({preset.id, preset.id == settings().gradientPresetID});
    return tiles;
}

// Returns the edit without applying it, as the grid's `edit` closure expects.
InspectorEdit BackgroundInspector::gradientPresetEdit(std::string_view id) const {
    return Op::SetBackgroundGradientPreset{std::string(id)};
}

// Lists the stops after normalisation, not as stored, so the rows can include stops the settings
// do not hold. `stored` tells the two apart by id. A stop at 0.25 gets the text "25%".
std::vector<BackgroundGradientStopRow> BackgroundInspector::gradientStopRows() const {
    const TimelineBackgroundSettings& s = settings();
    std::vector<BackgroundGradientStopRow> rows;
    for (const TimelineGradientStop& stop :
         normalizedGradientStops(s.gradientStops, s.gradientStart, s.gradientEnd)) {
        const bool stored =
            std::any_of(s.gradientStops.begin(), s.gradientStops.end(),
                        [&](const TimelineGradientStop& kept) { return kept.id == stop.id; });
        rows.push_back({stop.id, stop.color, stop.position,
                        fmt::format("{}%", inspectorRoundedInteger(stop.position * 100)), stored});
    }
    return rows;
}

// Counts the normalised rows, the ones on display, rather than the stored stops.
bool BackgroundInspector::canAddGradientStop() const {
    return gradientStopRows().size() < maxBackgroundGradientStops;
}

bool BackgroundInspector::canRemoveGradientStop() const {
    // Three is the least that allows a removal, so that two stops remain for the blend: with three
    // one may go, with two none.
    return gradientStopRows().size() >= 3;
}

void BackgroundInspector::addGradientStop() {
    // The limit is tested again here, so a call at the maximum does nothing even if the caller did
    // not ask canAddGradientStop first.
    if (canAddGradientStop()) m_store.apply(Op::AddBackgroundGradientStop{});
}

void BackgroundInspector::removeGradientStop(const Uuid& id) {
    // At two stops the call is ignored and no edit reaches the store.
    if (canRemoveGradientStop()) m_store.apply(Op::RemoveBackgroundGradientStop{id});
}

// Applied at once, whereas gradientStopPositionEdit below hands its edit back for the caller to
// apply.
void BackgroundInspector::setGradientStopColor(const Uuid& id, const TimelineRGBAColor& color) {
    m_store.apply(Op::SetBackgroundGradientStopColor{id, color});
}

InspectorEdit BackgroundInspector::gradientStopPositionEdit(const Uuid& id, double position) const {
    return Op::SetBackgroundGradientStopPosition{id, position};
}

// Lists the procedural presets alone, so when the settings name another kind of wallpaper no tile
// is selected.
std::vector<BackgroundPresetTile> BackgroundInspector::wallpaperPresetTiles() const {
    std::vector<BackgroundPresetTile> tiles;
    for (const TimelineWallpaperImagePreset& preset :
         TimelineWallpaperImagePreset::proceduralPresets())
        tiles.push_back({preset.id, preset.id == settings().wallpaperPresetID});
    return tiles;
}

InspectorEdit BackgroundInspector::wallpaperPresetEdit(std::string_view id) const {
    const std::optional<TimelineWallpaperImagePreset> preset =
        TimelineWallpaperImagePreset::preset(id);
    // Presets with a procedural part are applied as a template; everything else, an unknown id
    // included, is set by its id.
    if (preset && preset->proceduralPreset)
        return Op::ApplyProceduralWallpaperTemplate{std::string(id)};
    return Op::SetBackgroundWallpaperPreset{std::string(id)};
}

bool BackgroundInspector::showsProceduralWallpaperEditor() const {
    const std::optional<TimelineWallpaperImagePreset> preset =
        TimelineWallpaperImagePreset::preset(settings().wallpaperPresetID);
    // Hidden only when the preset is known and has an asset picture. An id that matches no preset
    // still shows the editor, so the generated wallpaper can be adjusted.
    return !(preset && preset->assetName);
}

std::vector<TimelineRGBAColor> BackgroundInspector::proceduralWallpaperPalette() const {
    // Takes the preset's id along with the stored colours, so the result can differ from the
    // stored list. The wells read their colours from here.
    return normalizedProceduralWallpaperColors(settings().proceduralWallpaperColors,
                                               settings().wallpaperPresetID);
}

// Overwrites whatever is typed in the hex fields, including text not yet committed, with the
// project's colours.
void BackgroundInspector::syncHexFields() {
    syncBackgroundHexFields(m_state, m_store.project());
}

std::optional<std::string> BackgroundInspector::imageAssetPath() const {
    return settings().imageAssetPath;
}

// With no picture set no edit is sent. The edit clears the path and deletes no file, so undo can
// bring the picture back; removeUnusedBackgroundImages deletes the file once no version names it.
void BackgroundInspector::clearImage() {
    if (settings().imageAssetPath) m_store.apply(Op::SetBackgroundImageAssetPath{std::nullopt});
}

}  // namespace vexelo
