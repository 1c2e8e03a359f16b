/*
 * Builds inspector rows, walks the rows of a card, and turns what the user does to a control into
 * edits on the store. A row carries its control as a variant, and each setter takes the
 * alternative it expects out of the row, asks the control's callbacks for an edit and sends that
 * to the store. The setters' result tells whether an edit was sent. Optional callbacks on rows and
 * controls fall back to a fixed value or a default when they are empty.
 */
#include "Vexelo/Editor/Inspector/InspectorCard.h"

#include <fmt/format.h>

#include <type_traits>

#include "Vexelo/Editor/Inspector/InspectorValueText.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

// InspectorRow::kind() is the index of the control's alternative.
template <InspectorRowKind kind, class Control>
constexpr bool isInspectorControlOfKind = std::is_same_v<
    std::variant_alternative_t<static_cast<std::size_t>(kind), decltype(InspectorRow::control)>,
    Control>;
// The enum and the variant have to list their entries in the same order. An alternative inserted
// in the middle of one alone would make kind() name the wrong control for those after it, so the
// build stops here instead.
static_assert(isInspectorControlOfKind<InspectorRowKind::slider, InspectorSlider> &&
              isInspectorControlOfKind<InspectorRowKind::toggle, InspectorToggle> &&
              isInspectorControlOfKind<InspectorRowKind::picker, InspectorPicker> &&
              isInspectorControlOfKind<InspectorRowKind::color, InspectorColor> &&
              isInspectorControlOfKind<InspectorRowKind::caption, InspectorCaption> &&
              isInspectorControlOfKind<InspectorRowKind::custom, InspectorCustom> &&
              isInspectorControlOfKind<InspectorRowKind::group, InspectorGroup> &&
              isInspectorControlOfKind<InspectorRowKind::subcard, InspectorSubcard> &&
              isInspectorControlOfKind<InspectorRowKind::numberField, InspectorNumberField> &&
              isInspectorControlOfKind<InspectorRowKind::presetGrid, InspectorPresetGrid>);
static_assert(isInspectorControlOfKind<InspectorRowKind::buttons, InspectorButtons> &&
              isInspectorControlOfKind<InspectorRowKind::soundButton, InspectorSoundButton>);
// The size check catches an alternative appended to the variant without a matching line in these
// asserts.
static_assert(
    isInspectorControlOfKind<InspectorRowKind::colorHex, InspectorColorHex> &&
    isInspectorControlOfKind<InspectorRowKind::disclosureGroup, InspectorDisclosureGroup> &&
    isInspectorControlOfKind<InspectorRowKind::divider, InspectorDivider> &&
    std::variant_size_v<decltype(InspectorRow::control)> == 15);

// An empty edit means the control has nothing to change: the store is left alone and the caller
// gets false.
bool sendInspectorEdit(TimelineEditorStore& store, InspectorEdit edit) {
    if (!edit) return false;
    store.apply(*edit);
    return true;
}

// Declared ahead because cards and rows walk each other: a card walks its rows, and a subcard row
// walks a card.
void walkInspectorRows(const std::vector<InspectorRow>& rows,
                       const InspectorDisclosureSectionSet* open,
                       const std::function<void(const InspectorRow&)>& visit);

// With `open` null the walk covers everything, folded or hidden. With a set, a card whose section
// is folded yields no rows; a card without a disclosure is walked in either case.
void walkInspectorCard(const InspectorCard& card, const InspectorDisclosureSectionSet* open,
                       const std::function<void(const InspectorRow&)>& visit) {
    if (open && card.disclosure && !isInspectorSectionExpanded(*open, card.disclosure->section))
        return;
    walkInspectorRows(card.rows, open, visit);
}

void walkInspectorRows(const std::vector<InspectorRow>& rows,
                       const InspectorDisclosureSectionSet* open,
                       const std::function<void(const InspectorRow&)>& visit) {
    for (const InspectorRow& row : rows) {
        // A hidden row is skipped together with all it contains, even if the rows inside would be
        // shown by themselves.
        if (open && !isInspectorRowShown(row)) continue;
        // The parent is visited before its children. A folded disclosure group is still visited
        // itself, and only the rows inside it are left out.
        visit(row);
        if (const auto* group = std::get_if<InspectorGroup>(&row.control))
            walkInspectorRows(group->rows, open, visit);
        else if (const auto* subcard = std::get_if<InspectorSubcard>(&row.control))
            walkInspectorCard(*subcard->card, open, visit);
        else if (const auto* folded = std::get_if<InspectorDisclosureGroup>(&row.control);
                 folded && (!open || isInspectorSectionExpanded(*open, folded->section)))
            walkInspectorRows(folded->rows, open, visit);
    }
}

}  // namespace

InspectorRow inspectorWidgetRow(std::string name, std::shared_ptr<const InspectorWidgetMaker> maker,
                                std::function<bool()> shown) {
    return {.name = std::move(name),
            .control = InspectorCustom{std::move(maker)},
            .shown = std::move(shown)};
}

// The fixed text travels in the label and the control stays empty, whereas inspectorTextRow puts a
// callback in the control, so its text can change.
InspectorRow inspectorCaptionRow(std::string text, std::function<bool()> shown) {
    return {.label = std::move(text), .control = InspectorCaption{}, .shown = std::move(shown)};
}

InspectorRow inspectorTextRow(std::string name, std::function<std::optional<std::string>()> text) {
    return {.name = std::move(name), .control = InspectorCaption{std::move(text)}};
}

InspectorRow inspectorSliderRow(std::string label, InspectorSlider slider,
                                std::function<bool()> enabled) {
    return {.label = std::move(label), .control = std::move(slider), .enabled = std::move(enabled)};
}

InspectorRow inspectorToggleRow(std::string label, InspectorToggle toggle,
                                std::function<bool()> enabled) {
    return {.label = std::move(label), .control = std::move(toggle), .enabled = std::move(enabled)};
}

InspectorRow inspectorPickerRow(std::string label, std::string name, InspectorPicker picker,
                                std::function<bool()> enabled) {
    return {.label = std::move(label),
            .name = std::move(name),
            .control = std::move(picker),
            .enabled = std::move(enabled)};
}

InspectorRow inspectorGroupRow(std::string title, std::string name, InspectorGroup group) {
    return {.label = std::move(title), .name = std::move(name), .control = std::move(group)};
}

InspectorRow inspectorButtonsRow(std::string name, InspectorButtons buttons,
                                 std::function<bool()> enabled, std::function<bool()> shown) {
    return {.name = std::move(name),
            .control = std::move(buttons),
            .shown = std::move(shown),
            .enabled = std::move(enabled)};
}

// A row without the callback counts as shown; enabled and opacity below follow the same pattern,
// with true and 1.0 as defaults.
bool isInspectorRowShown(const InspectorRow& row) {
    return !row.shown || row.shown();
}

bool isInspectorRowEnabled(const InspectorRow& row) {
    return !row.enabled || row.enabled();
}

double inspectorRowOpacity(const InspectorRow& row) {
    return row.opacity ? row.opacity() : 1.0;
}

// A row's own help text wins. Only sliders get one derived from their label; other kinds return
// the empty text.
std::string inspectorRowHelpText(const InspectorRow& row) {
    if (!row.helpText.empty() || row.kind() != InspectorRowKind::slider) return row.helpText;
    return inspectorSliderHelpText(row.label);
}

// The row must hold a slider, or std::get throws std::bad_variant_access; the same goes for the
// setters below with their own control kinds.
InspectorSliderLook inspectorSliderLook(const InspectorRow& row) {
    const auto& slider = std::get<InspectorSlider>(row.control);
    const double value = slider.value();
    // A range callback replaces both fixed bounds, so a slider whose limits depend on other state
    // gives the current ones at each call.
    const auto [minimum, maximum] =
        slider.range ? slider.range() : std::pair{slider.minimum, slider.maximum};
    // Filled by position: value, minimum and maximum are plain numbers next to each other, and
    // swapping them would still compile.
    return {row.label,
            slider.valueText ? slider.valueText() : inspectorPercentText(value),
            value,
            minimum,
            maximum,
            inspectorRowHelpText(row),
            isInspectorRowEnabled(row),
            inspectorRowOpacity(row)};
}

void forEachInspectorRow(const InspectorCard& card,
                         const std::function<void(const InspectorRow&)>& visit) {
    walkInspectorCard(card, nullptr, visit);
}

void forEachShownInspectorRow(const InspectorCard& card, const InspectorDisclosureSectionSet& open,
                              const std::function<void(const InspectorRow&)>& visit) {
    walkInspectorCard(card, &open, visit);
}

// Searches folded and hidden rows too, so a row can be found while it is not on screen. The
// pointer leads into the card's own rows and is good only while those stay in place.
const InspectorRow* findInspectorRow(const InspectorCard& card, std::string_view name) {
    const InspectorRow* found = nullptr;
    forEachInspectorRow(card, [&](const InspectorRow& row) {
        // The walk cannot be stopped early, so the check on `found` keeps the first of several
        // rows with the same name.
        if (!found && row.objectName() == name) found = &row;
    });
    return found;
}

bool setInspectorSlider(TimelineEditorStore& store, const InspectorRow& row, double value) {
    return sendInspectorEdit(store, std::get<InspectorSlider>(row.control).edit(value));
}

// Sends nothing when the slider has no reset value or already stands exactly on it, so a repeated
// reset adds no edit.
bool resetInspectorSlider(TimelineEditorStore& store, const InspectorRow& row) {
    const auto& slider = std::get<InspectorSlider>(row.control);
    if (!slider.resetValue || slider.value() == *slider.resetValue) return false;
    return setInspectorSlider(store, row, *slider.resetValue);
}

// A toggle gives either one edit or a list. The list callback takes precedence when set, and its
// edits are applied together as one step.
bool setInspectorToggle(TimelineEditorStore& store, const InspectorRow& row, bool on) {
    const auto& toggle = std::get<InspectorToggle>(row.control);
    if (!toggle.edits) return sendInspectorEdit(store, toggle.edit(on));
    const std::vector<TimelineEditOperation> edits = toggle.edits(on);
    if (edits.empty()) return false;
    store.applyAsOneStep(edits);
    return true;
}

// With three options the indices 0 to 2 pass; -1 and 3 are refused before the picker's callback is
// asked.
bool setInspectorPicker(TimelineEditorStore& store, const InspectorRow& row, int index) {
    const auto& picker = std::get<InspectorPicker>(row.control);
    if (index < 0 || static_cast<std::size_t>(index) >= picker.options.size()) return false;
    return sendInspectorEdit(store, picker.edit(index));
}

// Serves both colour controls: the hex kind is tried first, and any row that is neither kind makes
// std::get throw.
bool setInspectorColor(TimelineEditorStore& store, const InspectorRow& row,
                       const TimelineRGBAColor& color) {
    if (const auto* hex = std::get_if<InspectorColorHex>(&row.control))
        return sendInspectorEdit(store, hex->edit(color));
    return sendInspectorEdit(store, std::get<InspectorColor>(row.control).edit(color));
}

std::vector<InspectorPresetTile> inspectorPresetTiles(const InspectorPresetGrid& grid) {
    return grid.currentTiles ? grid.currentTiles() : grid.tiles;
}

bool setInspectorPresetGrid(TimelineEditorStore& store, const InspectorRow& row, int index) {
    const auto& grid = std::get<InspectorPresetGrid>(row.control);
    // Counted from the tiles as they are now, the same source inspectorPresetTiles draws from,
    // because a grid with a callback may change its length.
    const std::size_t count = grid.currentTiles ? grid.currentTiles().size() : grid.tiles.size();
    if (index < 0 || static_cast<std::size_t>(index) >= count) return false;
    return sendInspectorEdit(store, grid.edit(index));
}

TimelineRGBAColor inspectorColorHexColor(const InspectorRow& row) {
    return std::get<InspectorColorHex>(row.control).color();
}

bool setInspectorColorHex(TimelineEditorStore& store, const InspectorRow& row,
                          std::string_view text) {
    const auto& hex = std::get<InspectorColorHex>(row.control);
    // The raw text is reported before it is parsed, so `typed` also hears of input that is
    // incomplete or no colour at all.
    hex.typed(std::string(text));
    const std::optional<TimelineRGBAColor> color = timelineColorFromHex(text);
    // The colour shown, in another notation, changes nothing either.
    if (!color || *color == hex.color()) return false;
    return sendInspectorEdit(store, hex.edit(*color));
}

std::string inspectorNumberFieldText(const InspectorRow& row) {
    return fmt::format("{:.2f}", std::get<InspectorNumberField>(row.control).value());
}

std::string inspectorButtonTitle(const InspectorButton& button) {
    return button.currentTitle ? button.currentTitle() : button.title;
}

std::optional<std::string> inspectorButtonBlocker(const InspectorButton& button) {
    return button.blocker ? button.blocker() : std::nullopt;
}

// The button's edits go to the store first, and its action runs after them. The result speaks only
// of edits: a button with just an action runs it and still returns false.
bool pressInspectorButton(TimelineEditorStore& store, const InspectorRow& row, std::size_t index) {
    const auto& buttons = std::get<InspectorButtons>(row.control).buttons;
    if (index >= buttons.size()) return false;
    const InspectorButton& button = buttons[index];
    // A blocker text stops the press before any edit is built or any action runs.
    if (inspectorButtonBlocker(button)) return false;
    const std::vector<TimelineEditOperation> edits =
        button.edits ? button.edits() : std::vector<TimelineEditOperation>{};
    // A single edit goes through the plain apply; only two or more need grouping into one step.
    if (edits.size() == 1)
        store.apply(edits.front());
    else if (!edits.empty())
        store.applyAsOneStep(edits);
    if (button.action) button.action();
    return !edits.empty();
}

// Text that does not parse leaves the store untouched. The number is passed on unclamped, so any
// limit has to come from the field's edit callback.
bool setInspectorNumberField(TimelineEditorStore& store, const InspectorRow& row,
                             std::string_view text) {
    const std::optional<double> value = parsePlainDecimal(text);
    if (!value) return false;
    return sendInspectorEdit(store, std::get<InspectorNumberField>(row.control).edit(*value));
}

}  // namespace vexelo
