/*
 * Builds the Cursor tab as plain data: cards of rows whose closures read the store when called and
 * return edits instead of applying them. Most rows go through one record that reads the cursor
 * settings, changes a field and wraps the whole value in a single edit. The click sound's switch
 * and volume work on the sound effects settings instead, while its chosen sound is a cursor
 * setting. Values follow the project without a rebuild, but which cards and rows exist is settled
 * when the list is built.
 */
#include "Vexelo/Editor/Features/Cursor/CursorInspector.h"

#include <fmt/format.h>

#include <cmath>

#include "Vexelo/Audio/Sounds/SoundEffectsCatalog.h"
#include "Vexelo/Editor/Inspector/InspectorRowMakers.h"
#include "Vexelo/Editor/Inspector/InspectorValueText.h"
#include "Vexelo/Editor/Playback/PlaybackClipRules.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSelectionSync.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

using Op = TimelineEditOperation;
using Settings = TimelineCursorSettings;

constexpr double defaultClickVolume = 0.6;

// The edit replaces the entire settings value, so callers must start from the project's current
// settings and not from a default one, or the other fields would be reset.
InspectorEdit settingsEdit(Settings settings) {
    return Op::SetCursorSettings{std::move(settings)};
}

// The reference points into the store's project: read from it at once and do not keep it across an
// edit.
const Settings& settingsOf(const TimelineEditorStore& store) {
    return store.project().cursorSettings;
}

// A slide switch in the cursor cards' look.
InspectorToggle slideSwitch(std::string symbol) {
    return {.systemImage = std::move(symbol),
            .size = InspectorToggleSize::regular,
            .look = InspectorToggleLook::slideRow};
}

// Usable while the synthetic cursor and `gate` (when given) are on.
std::function<bool()> whileCursorAnd(TimelineEditorStore& store, bool Settings::*gate) {
    // The test runs at each call, so a row follows its switches. With the click pulse on but the
    // synthetic cursor off, the ripple radius is still disabled. A null `gate` is checked before
    // it is dereferenced.
    return [&store, gate] {
        const Settings& s = settingsOf(store);
        return s.syntheticCursorEnabled && (!gate || s.*gate);
    };
}

InspectorCard card(std::string name, std::string title, std::vector<InspectorRow> rows) {
    return {.name = std::move(name), .title = std::move(title), .rows = std::move(rows)};
}

}  // namespace

std::string cursorSegmentRangeText(const TimelineCursorVisibilitySegment& segment) {
    return formatPlayheadTime(segment.start) + " - " + formatPlayheadTime(segment.end);
}

std::string cursorTruncatedText(double value, double scale, std::string_view unit) {
    // 0.379 with scale 100 becomes 37.9 and shows as 37%, not 38%.
    const double scaled = value * scale;
    // Truncating -0.4 gives negative zero, which would print with a minus sign; the comparison
    // with 0 in the return below catches it and prints a plain 0.
    const double whole = std::isfinite(scaled) ? std::trunc(scaled) : 0;
    // Printed as a double: a value too large for an integer still shows.
    return fmt::format("{:.0f}{}", whole == 0 ? 0.0 : whole, unit);
}

bool isClickSoundOn(const TimelineProject& project) {
    const SoundEffectsSettings& sounds = project.soundEffectsSettings;
    const auto found = sounds.categorySettings.find(SoundEffectCategory::click);
    return sounds.enabled && (found == sounds.categorySettings.end() || found->second.enabled);
}

double clickSoundVolume(const TimelineProject& project) {
    const auto& categories = project.soundEffectsSettings.categorySettings;
    const auto found = categories.find(SoundEffectCategory::click);
    // The stored volume is returned even while the sound is off, so the disabled slider keeps its
    // position.
    return found == categories.end() ? defaultClickVolume : found->second.volume;
}

std::vector<TimelineEditOperation> clickSoundSwitchEdits(bool on) {
    std::vector<TimelineEditOperation> edits;
    // The overall switch comes first and is never turned off here, because that would silence the
    // other sound categories too.
    if (on) edits.push_back(Op::SetSoundEffectsEnabled{true});
    edits.push_back(Op::SetSoundEffectCategoryEnabled{SoundEffectCategory::click, on});
    return edits;
}

std::vector<SoundEffectTrack> clickSounds() {
    const SoundEffectsCatalog& catalog = SoundEffectsCatalog::shared();
    const auto found = catalog.soundsByCategory.find(SoundEffectCategory::click);
    // An empty result also makes cursorInspectorCards leave out the click type row.
    if (found == catalog.soundsByCategory.end()) return {};
    return found->second;
}

InspectorEdit clickSoundChoiceEdit(const TimelineProject& project, const std::string& id) {
    // Works on a copy so that the other cursor settings travel unchanged with the new id. The id
    // is not checked against the catalogue here.
    Settings settings = project.cursorSettings;
    settings.clickSoundID = id;
    return settingsEdit(settings);
}

std::vector<InspectorCard> cursorInspectorCards(TimelineEditorStore& store,
                                                CursorRowWidgets widgets) {
    std::vector<InspectorCard> cards;
    // Checked once, at build time: the card appears or goes away when the cards are built again.
    if (selectedCursorVisibilitySegment(store.project())) {
        // Looks the selection up afresh on each call, so the closures act on the segment selected
        // at that moment. Each one handles finding none, as the selection can end while the card
        // still exists.
        auto segment = [&store] { return selectedCursorVisibilitySegment(store.project()); };
        cards.push_back(card(
            "cursorSegmentCard", "Cursor Segment",
            {{.label = "Hide cursor",
              .helpText = "Show or hide the cursor for this segment",
              .control =
                  InspectorToggle{.systemImage = "eye.slash",
                                  .size = InspectorToggleSize::regular,
                                  .isOn = [segment] { return segment() && segment()->hidesCursor; },
                                  .edit = [segment](bool on) -> InspectorEdit {
                                      // No selected segment means no edit.
                                      if (!segment()) return std::nullopt;
                                      // The switch is on when the cursor is hidden, so `on` passes
                                      // straight through as the hide flag.
                                      return Op::UpdateCursorVisibilitySegment{segment()->id, on};
                                  }}},
             inspectorWidgetRow(std::string(cursor_row::segmentRange), widgets.segmentRange),
             inspectorButtonsRow(
                 std::string(cursor_row::deleteSegment),
                 {.buttons = {{.title = std::string(cursor_row::deleteSegment),
                               .edits = [segment]() -> std::vector<TimelineEditOperation> {
                                   if (!segment()) return {};
                                   return {Op::DeleteCursorVisibilitySegment{segment()->id}};
                               }}},
                  .look = InspectorButtonLook::plain,
                  .width = InspectorButtonWidth::natural})}));
    }
    // Pairs the getter with the edit that writes the whole value back; the field toggles, field
    // sliders and the pulse colour all build on it.
    const InspectorRecord<Settings> cursor{[&store] { return settingsOf(store); }, settingsEdit};
    // This helper and the slider one capture locals by reference, which works because they run
    // only during this function. The closures that end up in the rows must not do the same with
    // locals.
    const auto toggle = [&](std::string label, std::string symbol, bool Settings::*field) {
        return inspectorToggleRow(
            std::move(label), inspectorFieldToggle(cursor, field, slideSwitch(std::move(symbol))));
    };
    // `gate` names the switch that must be on besides the synthetic cursor; null leaves just the
    // synthetic cursor.
    const auto slider = [&](std::string label, double minimum, double maximum,
                            double Settings::*field, std::function<std::string(double)> text,
                            bool Settings::*gate) {
        return inspectorSliderRow(
            std::move(label),
            inspectorFieldSlider(cursor, field, minimum, maximum, std::move(text)),
            whileCursorAnd(store, gate));
    };
    // Drops the fraction, unlike the click volume, whose text comes from inspectorPercentText.
    const auto percentCut = [](double v) { return cursorTruncatedText(v, 100, "%"); };
    // The switch itself is not gated, otherwise the cursor could not be turned back on from here.
    cards.push_back(
        card("syntheticCursorCard", "Synthetic Cursor",
             {toggle("Render synthetic cursor", "cursorarrow", &Settings::syntheticCursorEnabled),
              slider(
                  "Cursor Scale", 0.75, 4, &Settings::cursorScale,
                  [](double v) { return fmt::format("{:.2f}x", v); }, nullptr)}));
    cards.push_back(card(
        "motionCard", "Motion",
        {toggle("Smooth cursor motion", "scribble.variable", &Settings::cursorSmoothingEnabled),
         slider("Smoothing", 0, 1, &Settings::cursorSmoothingAmount, percentCut,
                &Settings::cursorSmoothingEnabled)}));
    // Written out by hand, as the two helpers above cover toggles and sliders only. `cursor` is
    // captured by copy because the closure outlives this function, and the row is gated like the
    // ripple radius.
    InspectorRow pulseColor{
        .label = "Pulse Color",
        .control = InspectorColor{InspectorColorWellPlacement::trailing,
                                  [&store] { return settingsOf(store).clickPulseColor; },
                                  [cursor](const TimelineRGBAColor& color) {
                                      return cursor.editing(&Settings::clickPulseColor, color);
                                  }},
        .enabled = whileCursorAnd(store, &Settings::clickPulseEnabled)};
    cards.push_back(
        card("clickPulseCard", "Click Pulse",
             {toggle("Show click ripple", "cursorarrow.click", &Settings::clickPulseEnabled),
              slider(
                  "Ripple Radius", 10, 200, &Settings::clickPulseMaxRadius,
                  [](double v) { return cursorTruncatedText(v, 1, "px"); },
                  &Settings::clickPulseEnabled),
              std::move(pulseColor)}));
    cards.push_back(
        card("clickPressCard", "Click Press",
             {toggle("Press cursor on click", "cursorarrow.rays", &Settings::clickPressEnabled),
              slider("Pressed Scale", 0.6, 1, &Settings::clickPressScale, percentCut,
                     &Settings::clickPressEnabled)}));
    // The sound rows depend on the click sound alone, so they stay usable with the synthetic
    // cursor off.
    auto clickOn = [&store] { return isClickSoundOn(store.project()); };
    std::vector<InspectorRow> sound;
    InspectorToggle clickSwitch = slideSwitch("speaker.wave.2");
    clickSwitch.isOn = [&store] { return isClickSoundOn(store.project()); };
    // One flip can need two operations, hence the list-valued `edits` instead of the single `edit`
    // used for the segment switch.
    clickSwitch.edits = clickSoundSwitchEdits;
    sound.push_back(inspectorToggleRow(std::string(cursor_row::playClickSound), clickSwitch));
    sound.push_back(
        {.label = "Click Volume",
         .control = InspectorSlider{
             0, 1, [&store] { return clickSoundVolume(store.project()); },
             [&store] { return inspectorPercentText(clickSoundVolume(store.project())); },
             [](double v) -> InspectorEdit {
                 return Op::SetSoundEffectCategoryVolume{SoundEffectCategory::click, v};
             }},
         .enabled = clickOn});
    // Without click sounds in the catalogue there is nothing to choose, so the row is omitted, not
    // disabled.
    if (!clickSounds().empty())
        sound.push_back({.name = std::string(cursor_row::clickType),
                         .control = InspectorCustom{widgets.clickType},
                         .enabled = clickOn});
    // Both callbacks are moved out of `widgets` here, so nothing further down may use them.
    sound.push_back({.label = std::string(cursor_row::previewClickSound),
                     .control = InspectorSoundButton{std::move(widgets.previewClickSound),
                                                     std::move(widgets.soundPreviewError)},
                     .enabled = clickOn});
    cards.push_back(card("clickSoundCard", "Click Sound", std::move(sound)));
    cards.push_back(
        card("idleBehaviorCard", "Idle Behavior",
             {toggle("Hide when idle", "timer", &Settings::hideWhenIdle),
              slider(
                  "Idle Timeout", 0.5, 10, &Settings::idleTimeout,
                  [](double v) { return fmt::format("{:.1f}s", v); }, &Settings::hideWhenIdle)}));
    return cards;
}

}  // namespace vexelo
