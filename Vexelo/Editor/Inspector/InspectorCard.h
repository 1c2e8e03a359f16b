#pragma once

// An inspector card as a table of rows, without its widgets. Each row has a label and reads the
// store's project through its getters when they are called; its setter, called with the value
// the user chose, reads the project again and returns the one edit that sets it (none when there
// is nothing to edit). The card view builds a row's widget from its kind and shows the getters
// again after every change, so a feature writes a widget only for a custom row.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "Vexelo/Editor/Inspector/InspectorDisclosureSectionID.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"

namespace vexelo {

class TimelineEditOperation;
class TimelineEditorStore;
struct InspectorCard;
struct InspectorRow;

using InspectorEdit = std::optional<TimelineEditOperation>;

// How a slider's values reach the store: each as it comes, or, for an edit that costs the
// preview a lot, the newest once the event loop comes round (InspectorSliderFeed). Either way a
// drag is one undo step.
enum class InspectorSliderPace { everyValue, newestPerTurn };

// A small slider under a header line with the label and the value text, with a reset button to
// its right when it has a reset value.
struct InspectorSlider {
    double minimum = 0;
    double maximum = 1;
    std::function<double()> value;
    // The percentage of the value when not given.
    std::function<std::string()> valueText;
    std::function<InspectorEdit(double)> edit;
    // The bounds now, for a slider whose range follows the project; minimum and maximum when not
    // given.
    std::function<std::pair<double, double>()> range;
    // The header's symbol before the label; none when empty.
    std::string systemImage;
    // What the reset button sets; no button when not given. A reset at this value is no edit.
    std::optional<double> resetValue;
    InspectorSliderPace pace = InspectorSliderPace::everyValue;
};

enum class InspectorToggleSize { small, regular };

enum class InspectorToggleLook {
    // A bevelled key titled with the label.
    key,
    // A slide switch, then the symbol and the label in headline type, tinted with the accent
    // while on; the row fills the card's width.
    slideRow,
    // The same with the switch at the trailing edge.
    slideRowTrailing,
};

// A switch titled with the row's label.
struct InspectorToggle {
    std::string systemImage;
    InspectorToggleSize size = InspectorToggleSize::small;
    bool fillWidth = false;
    std::function<bool()> isOn;
    std::function<InspectorEdit(bool)> edit;
    InspectorToggleLook look = InspectorToggleLook::key;
    // For a switch that changes several things: their edits, sent as one undo step in place of
    // `edit`'s.
    std::function<std::vector<TimelineEditOperation>(bool)> edits;
};

struct InspectorPickerOption {
    std::string title;
    std::string helpText;
    std::string systemImage;  // empty for a title-only segment
};

// How a segmented picker lays out its segments: sharing one line, or wrapping onto more lines
// when they do not fit the width.
enum class InspectorPickerLayout { fill, wrapping };

// A segmented picker, or a pop-up menu, under a caption with the row's label when it has one.
struct InspectorPicker {
    std::vector<InspectorPickerOption> options;
    // The index of the option shown selected.
    std::function<int()> selected;
    // Called only with the index of an option.
    std::function<InspectorEdit(int)> edit;
    // A pop-up menu of the titles instead of the segments.
    bool menu = false;
    InspectorPickerLayout layout = InspectorPickerLayout::fill;
    int segmentHeight = 28;
    // Inside each segment, on either side of its title.
    int segmentPadding = 12;
};

enum class InspectorColorWellPlacement {
    trailing,
    besideLabel,
    // The well alone, as wide as the room it is given and 34 high; the row's help text is its
    // tooltip and accessible name.
    fill,
};

// A caption with the row's label and a colour well.
struct InspectorColor {
    InspectorColorWellPlacement well = InspectorColorWellPlacement::trailing;
    std::function<TimelineRGBAColor()> color;
    // Called with the picked colour's sRGB components.
    std::function<InspectorEdit(const TimelineRGBAColor&)> edit;
};

// A secondary caption: the row's label, or the getter's text (hidden while it gives none).
struct InspectorCaption {
    std::function<std::optional<std::string>()> text;
};

// A small number field under the row's label, with its unit after it. Typed text is committed
// on Return or when the field loses focus, once; text that is not a number sends nothing.
struct InspectorNumberField {
    std::string unit;
    // Shown with two decimals.
    std::function<double()> value;
    std::function<InspectorEdit(double)> edit;
};

// What the card view asks of a feature for a widget only it draws (InspectorCardView.h).
class InspectorWidgetMaker;

// A widget the feature writes, made by the row's maker; none without one.
struct InspectorCustom {
    std::shared_ptr<const InspectorWidgetMaker> maker;
};

enum class InspectorGroupAxis { vertical, horizontal };

// Rows laid out together; the label, when given, is the group's semibold title. A horizontal
// group leaves its free room after the rows, unless they fill it.
struct InspectorGroup {
    InspectorGroupAxis axis = InspectorGroupAxis::vertical;
    int spacing = 14;
    int topMargin = 0;
    std::vector<InspectorRow> rows;
    bool rowsFillWidth = false;
};

// A card inside the card (a disclosure card within a card's rows). The row's name, when given, is
// the inner card's object name, and its label its accessible name.
struct InspectorSubcard {
    std::shared_ptr<const InspectorCard> card;
};

struct InspectorPresetTile {
    // The tile's accessible name, and its object name unless it has a name.
    std::string title;
    std::string systemImage;
    // A capsule's text, a list line's first text; the title when empty.
    std::string text;
    std::string name;
    // A list line's second text.
    std::string detail;
    std::string helpText;
};

enum class InspectorPresetLook {
    // Bevelled keys, each a symbol above a title of up to two lines, in rows of `columns`.
    tiles,
    // Outlined capsules sharing one line, the matched one in the focus colour.
    capsules,
    // The feature's pictures (`pictures`), `columns` to a row, each centred in an equal column.
    pictures,
    // A line per preset: its text and detail, and a mark that is a ring, or a filled check on the
    // matched one.
    list,
};

// Draws a preset grid's pictures (InspectorCardView.h).
class InspectorPresetPictures;

// The presets the project can take, the one it matches shown chosen; under tiles a badge while
// it matches none.
struct InspectorPresetGrid {
    std::vector<InspectorPresetTile> tiles;
    // The presets as the project has them now, for a grid whose presets change (their lines are
    // made again when their names do); `tiles` when not given.
    std::function<std::vector<InspectorPresetTile>()> currentTiles;
    std::shared_ptr<const InspectorPresetPictures> pictures;
    InspectorPresetLook look = InspectorPresetLook::tiles;
    int columns = 3;
    // The index of the tile the project matches; none when it matches none.
    std::function<std::optional<int>()> matching;
    // Called only with the index of a tile.
    std::function<InspectorEdit(int)> edit;
    // The badge's text and object name; no badge when the text is empty.
    std::string unmatchedBadge;
    std::string unmatchedBadgeName;
};

// Buttons that act: each sends its edits as one undo step, then runs its action (a port of the
// page, or a change of several steps); they share one line, which takes the row's name when
// there are several.
enum class InspectorButtonLook {
    // The small bevelled key, its symbol before its title.
    key,
    // The flat secondary button.
    secondary,
    // A borderless button whose symbol is drawn in the destructive colour.
    destructive,
    // The stock push button.
    plain,
};

enum class InspectorButtonWidth {
    // The buttons share the card's width: a long title shrinks, then is cut, and never widens the
    // inspector. A single one stands alone on the row's line.
    fill,
    // Each as wide as its title, from the leading edge.
    natural,
};

struct InspectorButton {
    std::string title;
    // The title now, for one the project decides; `title` when not given.
    std::function<std::string()> currentTitle;
    // The object name; the title when empty.
    std::string name;
    std::string systemImage;
    std::string helpText;
    // Why the button cannot act now: it is off and tells the reason as its tooltip. Usable while
    // not given or none.
    std::function<std::optional<std::string>()> blocker;
    // Drawn active while it says so (keys only).
    std::function<bool()> selected;
    // What a press sends, as one step; nothing when not given or empty.
    std::function<std::vector<TimelineEditOperation>()> edits;
    // Runs after the edits.
    std::function<void()> action;
};

struct InspectorButtons {
    std::vector<InspectorButton> buttons;
    InspectorButtonLook look = InspectorButtonLook::key;
    InspectorButtonWidth width = InspectorButtonWidth::fill;
    // A key's height; its size's own when not given.
    std::optional<double> keyHeight;
    // How far a shared key's title may shrink before it is cut; not at all when not given.
    std::optional<double> minimumTitleScale;
    // A shared key's title is elided rather than cut; the tooltip keeps it whole.
    bool elidesTitles = false;
};

// A button that plays a sound, titled with the row's label, and under it the message of the last
// preview that failed. The row's enabled getter gates the button.
struct InspectorSoundButton {
    std::function<void()> play;
    std::function<std::optional<std::string>()> lastError;
};

// --- A colour well with hex entry, a disclosure group and a divider.

// A colour well beside a hex field. The field shows the feature's text (`text`), which typing
// changes (`typed`); Return or leaving the field commits it once, as the colour it reads as
// (timelineColorFromHex). Text that does not read as a colour, or reads as the colour shown,
// sends nothing and stays as typed.
struct InspectorColorHex {
    std::function<TimelineRGBAColor()> color;
    // Called with the picked colour's sRGB components, or the typed one's.
    std::function<InspectorEdit(const TimelineRGBAColor&)> edit;
    std::function<std::string()> text;
    std::function<void(const std::string&)> typed;
    // The well's object and accessible names; the field's object name, accessible name and
    // placeholder.
    std::string wellName;
    std::string wellTitle;
    std::string fieldTitle;
};

// Rows under a title line (the row's label) with the disclosure mark, shown while its section is
// in the open sections the cards share; the title line opens and closes it.
struct InspectorDisclosureGroup {
    InspectorDisclosureSectionID section;
    std::vector<InspectorRow> rows;
    int spacing = 14;
};

// A thin line across the card between rows.
struct InspectorDivider {};

enum class InspectorRowKind {
    slider,
    toggle,
    picker,
    color,
    caption,
    custom,
    group,
    subcard,
    numberField,
    presetGrid,
    buttons,
    soundButton,
    colorHex,
    disclosureGroup,
    divider,
};

struct InspectorRow {
    std::string label;
    // The widget's object name when it is not the label.
    std::string name;
    // The row's tooltip; a slider without one gets the help text of its label.
    std::string helpText;
    std::variant<InspectorSlider, InspectorToggle, InspectorPicker, InspectorColor,
                 InspectorCaption, InspectorCustom, InspectorGroup, InspectorSubcard,
                 InspectorNumberField, InspectorPresetGrid, InspectorButtons, InspectorSoundButton,
                 InspectorColorHex, InspectorDisclosureGroup, InspectorDivider>
        control;
    // Shown, enabled and at full opacity when not given.
    std::function<bool()> shown;
    std::function<bool()> enabled;
    std::function<double()> opacity;

    InspectorRowKind kind() const { return static_cast<InspectorRowKind>(control.index()); }
    const std::string& objectName() const { return name.empty() ? label : name; }
};

// A card whose body is collapsed to its title and summary until its section is open.
struct InspectorDisclosure {
    InspectorDisclosureSectionID section;
    std::function<std::optional<std::string>()> summary;
    // The object names of the collapsed and the expanded frame.
    std::string collapsedName;
    std::string expandedName;
};

struct InspectorCard {
    // The object name of the card's frame (a disclosure card names its two forms).
    std::string name;
    std::string title;
    std::optional<std::string> subtitle;
    std::optional<InspectorDisclosure> disclosure;
    std::vector<InspectorRow> rows;
};

// The rows every card makes, so that no tab keeps makers of its own.
// A widget the maker makes, named `name`.
InspectorRow inspectorWidgetRow(std::string name, std::shared_ptr<const InspectorWidgetMaker> maker,
                                std::function<bool()> shown = {});
// A caption of fixed text, and one whose text the getter gives (named `name`).
InspectorRow inspectorCaptionRow(std::string text, std::function<bool()> shown = {});
InspectorRow inspectorTextRow(std::string name, std::function<std::optional<std::string>()> text);
// Rows of one control, usable while `enabled` (when given) says so.
InspectorRow inspectorSliderRow(std::string label, InspectorSlider slider,
                                std::function<bool()> enabled = {});
InspectorRow inspectorToggleRow(std::string label, InspectorToggle toggle,
                                std::function<bool()> enabled = {});
InspectorRow inspectorPickerRow(std::string label, std::string name, InspectorPicker picker,
                                std::function<bool()> enabled = {});
// A group of rows under the semibold `title` (none when empty).
InspectorRow inspectorGroupRow(std::string title, std::string name, InspectorGroup group);
// A line of buttons named `name`, shown while `shown` says so and usable while `enabled` does
// (always when not given).
InspectorRow inspectorButtonsRow(std::string name, InspectorButtons buttons,
                                 std::function<bool()> enabled = {},
                                 std::function<bool()> shown = {});

bool isInspectorRowShown(const InspectorRow& row);
bool isInspectorRowEnabled(const InspectorRow& row);
double inspectorRowOpacity(const InspectorRow& row);

// What a slider row shows now.
struct InspectorSliderLook {
    std::string label;
    std::string valueText;
    double value = 0;
    double minimum = 0;
    double maximum = 1;
    std::string helpText;
    bool enabled = true;
    double opacity = 1;
};
InspectorSliderLook inspectorSliderLook(const InspectorRow& row);
std::string inspectorRowHelpText(const InspectorRow& row);

// Every row of the card in order, the rows of its groups and of the cards within included.
void forEachInspectorRow(const InspectorCard& card,
                         const std::function<void(const InspectorRow&)>& visit);
// The rows shown now: hidden rows, and the body of a disclosure card whose section is closed,
// left out.
void forEachShownInspectorRow(const InspectorCard& card, const InspectorDisclosureSectionSet& open,
                              const std::function<void(const InspectorRow&)>& visit);
// The row whose object name is `name` (the label unless named otherwise), or none.
const InspectorRow* findInspectorRow(const InspectorCard& card, std::string_view name);

// Each sends the row's edit for the value through the store; a row that has nothing to edit,
// and a picker index that names no option, send nothing. Returns whether an edit was sent.
bool setInspectorSlider(TimelineEditorStore& store, const InspectorRow& row, double value);
// Sets the slider to its reset value; nothing when it has none or is there already.
bool resetInspectorSlider(TimelineEditorStore& store, const InspectorRow& row);
bool setInspectorToggle(TimelineEditorStore& store, const InspectorRow& row, bool on);
bool setInspectorPicker(TimelineEditorStore& store, const InspectorRow& row, int index);
// For a colour row and a colour well with hex entry alike.
bool setInspectorColor(TimelineEditorStore& store, const InspectorRow& row,
                       const TimelineRGBAColor& color);
// The grid's presets now.
std::vector<InspectorPresetTile> inspectorPresetTiles(const InspectorPresetGrid& grid);
bool setInspectorPresetGrid(TimelineEditorStore& store, const InspectorRow& row, int index);
// Sends the button's edits as one undo step, then runs its action; nothing at all while it is
// blocked or names no button. Returns whether an edit was sent.
bool pressInspectorButton(TimelineEditorStore& store, const InspectorRow& row, std::size_t index);
std::string inspectorButtonTitle(const InspectorButton& button);
std::optional<std::string> inspectorButtonBlocker(const InspectorButton& button);
// The colour of the well with hex entry, read from the project.
TimelineRGBAColor inspectorColorHexColor(const InspectorRow& row);
// Takes `text` as typed and commits it: the edit for the colour it reads as, unless it reads as
// none or as the colour shown.
bool setInspectorColorHex(TimelineEditorStore& store, const InspectorRow& row,
                          std::string_view text);
// The field's text as shown, with two decimals.
std::string inspectorNumberFieldText(const InspectorRow& row);
// Sends the edit for the typed text when it reads as a plain decimal (parsePlainDecimal).
bool setInspectorNumberField(TimelineEditorStore& store, const InspectorRow& row,
                             std::string_view text);

}  // namespace vexelo
