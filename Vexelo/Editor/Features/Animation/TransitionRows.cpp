/*
 * Builds the inspector rows that edit one selected transition, either between two clips or at the
 * intro or outro edge of the video. Both builders start from a getter that looks the selection up
 * in the store's project and a maker that wraps a whole changed transition in an edit operation;
 * the shared helpers take this pair and capture it in each row. Controls run the getter again when
 * they are shown or used, so they follow the store, while labels, help texts and picker options
 * are settled when the rows are built. The free functions hold the rules per transition kind:
 * which rows apply, what a change of kind does to intensity and color, and how far the duration
 * may go.
 */
#include "Vexelo/Editor/Features/Animation/TransitionRows.h"

#include <algorithm>
#include <cctype>

#include "Vexelo/Audio/Sounds/SoundCuePlanner.h"
#include "Vexelo/Audio/Sounds/SoundEffectsCatalog.h"
#include "Vexelo/Editor/Inspector/InspectorValueText.h"
#include "Vexelo/Foundation/Enum.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSelectionSync.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

using Op = TimelineEditOperation;
using Kind = TimelineClipTransitionKind;

namespace {

// Seconds. Besides being the slider's lower end, this is what the Duration row reads when nothing
// is selected, and the floor that keeps a clip's range from turning upside down.
constexpr double shortestTransition = 0.08;
// Seconds. Also the duration handed to the clamping functions: asking them for the longest one
// gives back the longest the project allows.
constexpr double longestTransition = 5;
// Below this the limit is the clips', not the slider's own.
constexpr double unlimitedTransition = 4.999;

// Works byte by byte, which suits the plain ASCII titles it is given here. The lambda takes
// unsigned char because std::tolower has undefined behavior for negative char values.
std::string lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Position of the first match, which is also the picker index because the option lists are built
// in the order of the same arrays. A value that is not listed gives n, one past the last option,
// not 0.
template <class Value, std::size_t n>
int optionIndex(const std::array<Value, n>& options, Value value) {
    return static_cast<int>(std::find(options.begin(), options.end(), value) - options.begin());
}

// One option per entry of transitionKinds, in that order: the Type picker turns a picked index
// back into a kind with transitionKinds.at(index), so sorting or filtering here would select the
// wrong kind.
std::vector<InspectorPickerOption> kindOptions() {
    std::vector<InspectorPickerOption> options;
    for (Kind kind : transitionKinds)
        options.push_back(
            {std::string(displayName(kind)), {}, std::string(transitionKindSymbol(kind))});
    return options;
}

// Follows the order of transitionEasings, which the Easing row indexes when an option is picked.
// The middle field is the option's help text and the last one, its symbol, stays empty.
std::vector<InspectorPickerOption> easingOptions() {
    std::vector<InspectorPickerOption> options;
    for (TimelineAnnotationEasing easing : transitionEasings)
        options.push_back(
            {std::string(transitionEasingTitle(easing)), transitionEasingHelpText(easing), {}});
    return options;
}

// Same contract as the other option lists: index i here has to mean transitionDirections[i], since
// the Direction row's edit looks it up there.
std::vector<InspectorPickerOption> directionOptions() {
    std::vector<InspectorPickerOption> options;
    for (TimelineClipTransitionDirection direction : transitionDirections)
        options.push_back({std::string(transitionDirectionTitle(direction)),
                           transitionDirectionHelpText(direction),
                           {}});
    return options;
}

// Returns a reference, so the fallback for a catalogue without this category is a static empty
// vector that outlives the call. Callers may keep the reference as long as the catalogue lives and
// its map entry stays in place.
const std::vector<SoundEffectTrack>& transitionSounds(const SoundEffectsCatalog& catalog) {
    static const std::vector<SoundEffectTrack> none;
    const auto found = catalog.soundsByCategory.find(SoundEffectCategory::transition);
    return found == catalog.soundsByCategory.end() ? none : found->second;
}

// The rows both inspectors share, over a getter of the edited value and a maker of its edit.
// `Value` is TimelineClipTransition or TimelineBoundaryTransition.
template <class Value, class Read, class Write>
void addSharedRows(std::vector<InspectorRow>& rows, Read read, Write write,
                   std::function<std::pair<double, double>()> durationRange,
                   std::string durationHelp, auto withKind) {
    // Turns a small change such as "set the duration" into a full edit callback. The transition is
    // read when the control fires, not when the row is built, so fields edited in the meantime are
    // carried along instead of being overwritten with old values. With nothing selected it yields
    // no edit. Everything is captured by value because the callbacks outlive this function; v is
    // generic as sliders pass a double and pickers an int.
    const auto edit = [read, write](auto change) {
        return [read, write, change](auto v) -> InspectorEdit {
            std::optional<Value> value = read();
            if (!value) return std::nullopt;
            change(*value, v);
            return write(*value);
        };
    };
    // Makes a visibility test out of a rule on the kind. It reads the transition on each call, so
    // a row appears or vanishes after a Type change without the rows being rebuilt; no selection
    // counts as hidden.
    const auto kindIs = [read](bool (*rule)(Kind)) {
        return [read, rule] {
            const std::optional<Value> value = read();
            return value && rule(value->kind);
        };
    };
    // Goes through withKind and not the edit helper, because a new kind may also need another
    // intensity or color, and all of that has to travel in one edit.
    rows.push_back({.label = "Type",
                    .name = std::string(transition_row::kind),
                    .control = InspectorPicker{
                        .options = kindOptions(),
                        .selected =
                            [read] {
                                const std::optional<Value> value = read();
                                return value ? optionIndex(transitionKinds, value->kind) : 0;
                            },
                        .edit = [read, write, withKind](int index) -> InspectorEdit {
                            const std::optional<Value> value = read();
                            if (!value) return std::nullopt;
                            return write(withKind(*value, transitionKinds.at(index)));
                        },
                        .menu = true}});
    // The minimum and maximum are the fixed 0.08 to 5 scale, while range reports the part of it
    // the project currently permits. This has to stay the second row: the clip inspector inserts
    // its duration note at index 2, directly behind it.
    rows.push_back(
        {.label = std::string(transition_row::duration),
         .helpText = std::move(durationHelp),
         .control = InspectorSlider{.minimum = shortestTransition,
                                    .maximum = longestTransition,
                                    .value =
                                        [read] {
                                            const std::optional<Value> value = read();
                                            return value ? value->duration : shortestTransition;
                                        },
                                    .valueText =
                                        [read] {
                                            const std::optional<Value> value = read();
                                            return inspectorSecondsText(
                                                value ? value->duration : shortestTransition, 2);
                                        },
                                    .edit = edit([](Value& t, double v) { t.duration = v; }),
                                    .range = std::move(durationRange),
                                    .systemImage = "timer"}});
    // A custom Bezier easing is displayed as Ease In Out through transitionEasingIndex. Displaying
    // it changes nothing in the transition; the curve is replaced only once an option is picked.
    rows.push_back(
        {.label = std::string(transition_row::easing),
         .control = InspectorPicker{
             .options = easingOptions(),
             .selected =
                 [read] {
                     const std::optional<Value> value = read();
                     return transitionEasingIndex(value ? value->easing
                                                        : TimelineAnnotationEasing::easeInOut);
                 },
             .edit = edit([](Value& t, int index) { t.easing = transitionEasings.at(index); })}});
    // Hidden for kinds without a direction, but the stored direction is kept: changing from slide
    // to zoom and back to slide finds the same direction again, as the kind change does not touch
    // it.
    rows.push_back({.label = std::string(transition_row::direction),
                    .control = InspectorPicker{.options = directionOptions(),
                                               .selected =
                                                   [read] {
                                                       const std::optional<Value> value = read();
                                                       return value ? optionIndex(
                                                                          transitionDirections,
                                                                          value->direction)
                                                                    : 0;
                                                   },
                                               .edit = edit([](Value& t, int index) {
                                                   t.direction = transitionDirections.at(index);
                                               })},
                    .shown = kindIs(transitionKindHasDirection)});
}

// Shows a percentage over a stored fraction, so 0.3 is edited as 0.3 and displayed as a percent
// text. The slider's value is written unchanged, including 0; the defaults in
// transitionIntensityForKind come into play only when a kind is picked.
template <class Value>
InspectorRow intensityRow(std::function<std::optional<Value>()> read,
                          std::function<InspectorEdit(const Value&)> write, std::string help) {
    return {.label = std::string(transition_row::intensity),
            .helpText = std::move(help),
            .control =
                InspectorSlider{.minimum = 0,
                                .maximum = 1,
                                .value =
                                    [read] {
                                        const std::optional<Value> value = read();
                                        return value ? value->intensity : 0.0;
                                    },
                                .valueText =
                                    [read] {
                                        const std::optional<Value> value = read();
                                        return inspectorPercentText(value ? value->intensity : 0.0);
                                    },
                                .edit = [read, write](double v) -> InspectorEdit {
                                    std::optional<Value> value = read();
                                    if (!value) return std::nullopt;
                                    value->intensity = v;
                                    return write(*value);
                                },
                                .systemImage = "dial.medium"},
            .shown = [read] {
                const std::optional<Value> value = read();
                return value && transitionKindHasIntensity(value->kind);
            }};
}

// The label is a fixed string chosen by the caller, whereas visibility is decided anew from the
// current kind by rule. The rule is a parameter because clip and boundary transitions offer a
// color for different kinds. The default color returned without a selection belongs to a row that
// is hidden at that moment.
template <class Value>
InspectorRow colorRow(std::string label, std::function<std::optional<Value>()> read,
                      std::function<InspectorEdit(const Value&)> write, bool (*rule)(Kind)) {
    return {.label = std::move(label),
            .name = std::string(transition_row::color),
            .control =
                InspectorColor{.color =
                                   [read] {
                                       const std::optional<Value> value = read();
                                       return value ? value->color : TimelineRGBAColor{};
                                   },
                               .edit = [read, write](const TimelineRGBAColor& c) -> InspectorEdit {
                                   std::optional<Value> value = read();
                                   if (!value) return std::nullopt;
                                   value->color = c;
                                   return write(*value);
                               }},
            .shown = [read, rule] {
                const std::optional<Value> value = read();
                return value && rule(value->kind);
            }};
}

}  // namespace

// The switch has no default case, so a compiler that checks enum switches can warn when a kind is
// added without a symbol.
std::string_view transitionKindSymbol(Kind kind) {
    switch (kind) {
        case Kind::dissolve:
            return "square.on.square";
        case Kind::dipColor:
            return "circle.lefthalf.filled";
        case Kind::slide:
            return "arrow.left.and.right";
        case Kind::zoom:
            return "plus.magnifyingglass";
        case Kind::blur:
            return "drop";
        case Kind::flip:
            return "rectangle.portrait.rotate";
        case Kind::pixelate:
            return "square.grid.3x3";
        case Kind::wipe:
            return "rectangle.split.2x1";
        case Kind::whipPan:
            return "wind";
        case Kind::filmBurn:
            return "flame";
        case Kind::zoomWhoosh:
            return "forward.frame";
        case Kind::warp:
            return "camera.filters";
    }
    // Reached only by a value outside the listed kinds; it then looks like a dissolve.
    return "square.on.square";
}

// An explicit list, so a newly added kind gets no Direction row until it is named here.
bool transitionKindHasDirection(Kind kind) {
    return kind == Kind::slide || kind == Kind::flip || kind == Kind::wipe || kind == Kind::whipPan;
}

// Written as an exclusion: a newly added kind shows the Intensity row unless it is ruled out here.
// Dissolve is also the one kind whose intensity transitionIntensityForKind passes through
// untouched.
bool transitionKindHasIntensity(Kind kind) {
    return kind != Kind::dissolve;
}

// Much narrower than the boundary rule below: a clip's slide, flip, wipe, whip pan, pixelate or
// dissolve has no Color row, while the same kinds at a boundary do.
bool clipTransitionKindHasColor(Kind kind) {
    return kind == Kind::dipColor || kind == Kind::filmBurn;
}

// Lists the kinds without a color, so a new kind gets a Color row at the boundaries by default,
// the opposite of the clip rule.
bool boundaryTransitionKindHasColor(Kind kind) {
    return kind != Kind::zoom && kind != Kind::blur && kind != Kind::zoomWhoosh &&
           kind != Kind::warp;
}

// Every kind but film burn falls to "Dip Color"; for those other than dipColor the text is not
// seen, because the clip's Color row is hidden for them.
std::string_view clipTransitionColorLabel(Kind kind) {
    return kind == Kind::filmBurn ? "Burn Color" : "Dip Color";
}

// The two kinds that use the color as their effect get one label, and the rest share the other.
// Kinds without a boundary color also land on "Boundary Color", but their row is hidden.
std::string_view boundaryTransitionColorLabel(Kind kind) {
    return kind == Kind::dipColor || kind == Kind::filmBurn ? "Effect Color" : "Boundary Color";
}

// Chooses the intensity to start with when a transition changes kind, keeping the user's value
// where the new kind can show it. For most kinds only 0 or less is replaced: 0 becomes 0.75 for a
// slide and 0.5 for a blur, while 0.6 stays 0.6 for both. The zoom group accepts 0.3 up to just
// under 0.95 and resets anything else to 0.3, so 1.0 and 0.1 both give 0.3 and 0.9 is kept.
double transitionIntensityForKind(Kind kind, double x) {
    switch (kind) {
        case Kind::dissolve:
            return x;
        case Kind::dipColor:
        case Kind::filmBurn:
            return x <= 0 ? 1.0 : x;
        case Kind::slide:
        case Kind::flip:
        case Kind::wipe:
        case Kind::whipPan:
            return x <= 0 ? 0.75 : x;
        case Kind::blur:
        case Kind::pixelate:
            return x <= 0 ? 0.5 : x;
        case Kind::zoom:
        case Kind::zoomWhoosh:
        case Kind::warp:
            // A full-strength zoom overshoots the frame.
            return x >= 0.95 || x < 0.3 ? 0.3 : x;
    }
    return x;
}

// Only film burn alters the color; other kinds take it over as it is, even black, which is a
// reasonable color to dip to.
TimelineRGBAColor transitionColorForKind(Kind kind, const TimelineRGBAColor& color) {
    if (kind != Kind::filmBurn) return color;
    // Brightness by the Rec. 709 weights, with alpha left out. Green counts most and blue least,
    // so a dark look matters, not a low channel: pure blue scores 0.0722 and is replaced by the
    // opaque amber, while a red of 0.4 scores about 0.085 and is kept.
    const double luminance = 0.2126 * color.r + 0.7152 * color.g + 0.0722 * color.b;
    // A burn into black shows nothing.
    if (luminance < 0.08) return {1.0, 0.72, 0.28, 1.0};
    return color;
}

// Works on its own copy and leaves duration, easing, direction and sound settings alone. The
// adjustment cannot be undone by switching back: a dip at 1.0 turned into a zoom drops to 0.3, and
// turned into a dip again it stays at 0.3, since 0.3 is valid for both.
TimelineClipTransition clipTransitionWithKind(TimelineClipTransition t, Kind kind) {
    t.kind = kind;
    t.intensity = transitionIntensityForKind(kind, t.intensity);
    t.color = transitionColorForKind(kind, t.color);
    return t;
}

// Applies the same intensity and color rules as the clip version, so both inspectors react alike
// to a Type change. The edge is not touched, which keeps an intro an intro.
TimelineBoundaryTransition boundaryTransitionWithKind(TimelineBoundaryTransition t, Kind kind) {
    t.kind = kind;
    t.intensity = transitionIntensityForKind(kind, t.intensity);
    t.color = transitionColorForKind(kind, t.color);
    return t;
}

// These titles are both the picker's option texts and, in lower case, part of the help sentence,
// so a rewording has to read well in both places.
std::string_view transitionEasingTitle(TimelineAnnotationEasing easing) {
    switch (easing) {
        case TimelineAnnotationEasing::linear:
            return "Linear";
        case TimelineAnnotationEasing::easeIn:
            return "Ease In";
        case TimelineAnnotationEasing::easeOut:
            return "Ease Out";
        case TimelineAnnotationEasing::easeInOut:
            return "Ease In Out";
        case TimelineAnnotationEasing::cubicBezier:
            return "Custom Bezier";
    }
    return "Linear";
}

// For easeInOut the title "Ease In Out" gives "Use ease in out easing for how the transition
// starts and ends."
std::string transitionEasingHelpText(TimelineAnnotationEasing easing) {
    return "Use " + lowered(transitionEasingTitle(easing)) +
           " easing for how the transition starts and ends.";
}

// Replaces the custom curve in its by-value parameter only, so the caller's easing remains
// cubicBezier. Any other easing missing from transitionEasings would give the index past the end,
// as optionIndex has no fallback.
int transitionEasingIndex(TimelineAnnotationEasing easing) {
    if (easing == TimelineAnnotationEasing::cubicBezier)
        easing = TimelineAnnotationEasing::easeInOut;
    return optionIndex(transitionEasings, easing);
}

// The direction names are reused in lower case by the help text, just like the easing titles.
std::string_view transitionDirectionTitle(TimelineClipTransitionDirection direction) {
    switch (direction) {
        case TimelineClipTransitionDirection::left:
            return "Left";
        case TimelineClipTransitionDirection::right:
            return "Right";
        case TimelineClipTransitionDirection::up:
            return "Up";
        case TimelineClipTransitionDirection::down:
            return "Down";
    }
    return "Left";
}

// For up this reads "Move the transition toward up."
std::string transitionDirectionHelpText(TimelineClipTransitionDirection direction) {
    return "Move the transition toward " + lowered(transitionDirectionTitle(direction)) + ".";
}

// The permitted durations as a pair of lowest and highest, in seconds, worked out from the two
// clips that the transition joins. It depends on the project as it is now, so the slider asks for
// it again through a callback.
std::pair<double, double> clipTransitionDurationRange(const TimelineProject& project,
                                                      const TimelineClipTransition& transition) {
    // These point into project.trackClips and are used only within this call, while the project is
    // unchanged.
    const TimelineTrackClip* leading = nullptr;
    const TimelineTrackClip* trailing = nullptr;
    for (const TimelineTrackClip& clip : project.trackClips) {
        if (clip.id == transition.leadingClipID) leading = &clip;
        if (clip.id == transition.trailingClipID) trailing = &clip;
    }
    // Without both clips there is nothing to measure against, so the full 0.08 to 5 scale applies,
    // and the duration note stays away too.
    if (!leading || !trailing) return {shortestTransition, longestTransition};
    // The outer maximum keeps the pair in order when the clips allow less than the shortest
    // transition: a clamp result of 0.05 gives 0.08 to 0.08, not a range whose end lies before its
    // start.
    return {shortestTransition,
            std::max(shortestTransition,
                     clampedClipTransitionDuration(*leading, *trailing, longestTransition))};
}

// Takes only the project, not an edge, so intro and outro share one limit. As with clips, the
// upper end is what the clamp makes of a request for 5 seconds.
std::pair<double, double> boundaryTransitionDurationRange(const TimelineProject& project) {
    return {shortestTransition, clampedBoundaryTransitionDuration(project, longestTransition)};
}

// Gives a text only if the clips, not the slider's scale, set the limit. A limit of 1.5 gives the
// note; 5 gives none.
std::optional<std::string> clipTransitionDurationNote(const TimelineProject& project,
                                                      const TimelineClipTransition& transition) {
    const double limit = clipTransitionDurationRange(project, transition).second;
    // Compares with 4.999 instead of 5 so that a clamp result a rounding error below 5 does not
    // announce a limit that nobody would notice.
    if (!(limit < unlimitedTransition)) return std::nullopt;
    return "Limited to " + inspectorSecondsText(limit, 2) + " by the shorter adjacent clip.";
}

// Uses the note itself as the test, so both rest on the same threshold. The row keeps this text
// from when it was built, whereas the note is worked out again on each read.
std::string clipTransitionDurationHelpText(const TimelineProject& project,
                                           const TimelineClipTransition& transition) {
    if (clipTransitionDurationNote(project, transition))
        return "Maximum is limited by the shorter adjacent clip so the transition has source "
               "frames on both sides.";
    return "Transition duration centered on the clip seam.";
}

// The edge's raw value is placed straight into the sentence, so its spelling in the enum is
// visible to the user.
std::string boundaryTransitionDurationHelpText(TimelineBoundaryTransitionEdge edge) {
    return "Boundary transition duration at the " + std::string(rawValue(edge)) + " of the video.";
}

// Asks the planner about a default transition that carries nothing but the kind, so the title
// names the automatic choice for that kind and not a sound picked for the selected clip. If the
// catalogue has no track for the planner's answer, it reads "Auto (Default)".
std::string clipTransitionAutomaticSoundTitle(Kind kind, const SoundEffectsCatalog& catalog) {
    TimelineClipTransition automatic;
    automatic.kind = kind;
    const std::optional<SoundEffectTrack> track =
        catalog.track(SoundCuePlanner::transitionSoundID(automatic, catalog));
    return "Auto (" + (track ? track->title : std::string("Default")) + ")";
}

// Both switches have to be on: the one for all sound effects and the one for the transition
// category. Either one being off greys out the preview button and brings up the note and its
// button.
bool areTransitionSoundsOn(const TimelineProject& project) {
    const SoundEffectsSettings& settings = project.soundEffectsSettings;
    return settings.enabled && settings.settings(SoundEffectCategory::transition).enabled;
}

// The rows hold references to the store and the catalogue, so both must outlive them. Texts taken
// from the kind, such as the color label and the Auto title, stay as they were at this call until
// the rows are built again.
std::vector<InspectorRow> clipTransitionRows(
    TimelineEditorStore& store, const SoundEffectsCatalog& catalog,
    std::function<void(const TimelineClipTransition&)> previewSound,
    std::function<std::optional<std::string>()> previewError) {
    using Value = TimelineClipTransition;
    // Yields a copy, so callbacks can change the result freely; the project changes only through
    // the edit they return.
    const std::function<std::optional<Value>()> read = [&store] {
        return selectedClipTransition(store.project());
    };
    // The edit carries the entire transition, not just the changed field, which is why each
    // callback starts from a fresh read.
    const std::function<InspectorEdit(const Value&)> write = [](const Value& t) -> InspectorEdit {
        return Op::UpdateClipTransition{t};
    };
    // A snapshot for the fixed texts only. Callbacks use read instead, as this copy goes out of
    // date with the first edit.
    const std::optional<Value> now = read();
    std::vector<InspectorRow> rows;
    addSharedRows<Value>(
        rows, read, write,
        [&store, read] {
            const std::optional<Value> t = read();
            return t ? clipTransitionDurationRange(store.project(), *t)
                     : std::pair{shortestTransition, longestTransition};
        },
        now ? clipTransitionDurationHelpText(store.project(), *now) : std::string(),
        [](const Value& t, Kind kind) { return clipTransitionWithKind(t, kind); });
    // The note follows the Duration slider.
    rows.insert(
        rows.begin() + 2,
        {.name = std::string(transition_row::durationNote),
         .control = InspectorCaption{.text = [&store, read]() -> std::optional<std::string> {
             const std::optional<Value> t = read();
             return t ? clipTransitionDurationNote(store.project(), *t) : std::nullopt;
         }}});
    // The snapshot's kind picks the label. Without a selection dipColor stands in, giving "Dip
    // Color" on a row that stays hidden.
    rows.push_back(
        colorRow<Value>(std::string(clipTransitionColorLabel(now ? now->kind : Kind::dipColor)),
                        read, write, clipTransitionKindHasColor));
    rows.push_back(intensityRow<Value>(read, write,
                                       "Control how strongly the selected visual effect appears."));

    // The transition's own sound switch, separate from the project-wide switches that
    // areTransitionSoundsOn checks.
    const auto soundOn = [read] {
        const std::optional<Value> t = read();
        return t && t->soundEnabled;
    };
    // Refers to the catalogue's own list, or to the static empty one, and the picker callbacks
    // below keep referring to it. Changing that list while the rows exist would shift the meaning
    // of the picker's indices.
    const std::vector<SoundEffectTrack>& listed = transitionSounds(catalog);
    const bool hasSounds = !listed.empty();
    // Shared by the rows below the Play Sound toggle that only make sense with a sound. Whether
    // the catalogue has sounds is fixed at build time; whether the transition's sound is on is
    // checked on each call.
    const auto soundRowsShown = [soundOn, hasSounds] { return hasSounds && soundOn(); };
    // Has no visibility rule, unlike the sound rows after it: hiding it along with them would
    // leave no way to switch the sound on again.
    rows.push_back({.label = std::string(transition_row::playSound),
                    .helpText = inspectorToggleHelpText(transition_row::playSound),
                    .control = InspectorToggle{.systemImage = "speaker.wave.2",
                                               .fillWidth = true,
                                               .isOn = soundOn,
                                               .edit = [read, write](bool on) -> InspectorEdit {
                                                   std::optional<Value> t = read();
                                                   if (!t) return std::nullopt;
                                                   t->soundEnabled = on;
                                                   return write(*t);
                                               },
                                               .look = InspectorToggleLook::slideRow}});
    // The automatic choice takes index 0, which moves each catalogue sound up by one: listed[2] is
    // picker index 3. The selected and edit callbacks both rely on this shift.
    std::vector<InspectorPickerOption> sounds{
        {clipTransitionAutomaticSoundTitle(now ? now->kind : Kind::dissolve, catalog), {}, {}}};
    for (const SoundEffectTrack& sound : listed) sounds.push_back({sound.title, {}, {}});
    rows.push_back({.label = std::string(transition_row::sound),
                    .control = InspectorPicker{
                        .options = std::move(sounds),
                        .selected =
                            [read, &listed] {
                                const std::optional<Value> t = read();
                                // No sound ID means automatic, so index 0 is right both for that
                                // and for a missing selection.
                                if (!t || !t->soundID) return 0;
                                const std::vector<SoundEffectTrack>& list = listed;
                                const auto found = std::find_if(
                                    list.begin(), list.end(),
                                    [&](const SoundEffectTrack& s) { return s.id == *t->soundID; });
                                // A sound the catalogue does not list plays the automatic one.
                                return found == list.end() ? 0 : int(found - list.begin()) + 1;
                            },
                        .edit = [read, write, &listed](int index) -> InspectorEdit {
                            std::optional<Value> t = read();
                            if (!t) return std::nullopt;
                            // Automatic is stored as the absence of an ID, not as the ID of the
                            // sound it currently resolves to, so it can follow a later change of
                            // kind. Other indices undo the shift: 3 stores the ID of listed[2].
                            if (index == 0)
                                t->soundID.reset();
                            else
                                t->soundID = listed.at(index - 1).id;
                            return write(*t);
                        },
                        .menu = true},
                    .shown = soundRowsShown});
    // Sets no minimum or maximum, so the slider's own defaults define the scale. Without a
    // selection it reads 1.0.
    rows.push_back({.label = std::string(transition_row::soundVolume),
                    .control = InspectorSlider{.value =
                                                   [read] {
                                                       const std::optional<Value> t = read();
                                                       return t ? t->soundVolume : 1.0;
                                                   },
                                               .edit = [read, write](double v) -> InspectorEdit {
                                                   std::optional<Value> t = read();
                                                   if (!t) return std::nullopt;
                                                   t->soundVolume = v;
                                                   return write(*t);
                                               }},
                    .shown = soundRowsShown});
    // Stays visible but disabled while the project's transition sounds are off. The callback also
    // checks previewSound, since calling an empty std::function throws.
    rows.push_back({.label = std::string(transition_row::previewSound),
                    .control = InspectorSoundButton{.play =
                                                        [read, previewSound] {
                                                            const std::optional<Value> t = read();
                                                            if (t && previewSound) previewSound(*t);
                                                        },
                                                    .lastError = std::move(previewError)},
                    .shown = soundRowsShown,
                    .enabled = [&store] { return areTransitionSoundsOn(store.project()); }});
    // The words sit in the label and the caption has no text of its own; the separate name
    // identifies the row. It shows in exactly the case where the preview button is visible but
    // disabled.
    rows.push_back({.label = std::string(transitionSoundsOffText),
                    .name = std::string(transition_row::soundsOffNote),
                    .control = InspectorCaption{},
                    .shown = [&store, soundRowsShown] {
                        return soundRowsShown() && !areTransitionSoundsOn(store.project());
                    }});
    // The note's remedy, in place: the card never asks for a sound it cannot play.
    rows.push_back(inspectorButtonsRow(
        std::string(transition_row::turnOnSounds),
        {.buttons = {{.title = std::string(transition_row::turnOnSounds),
                      .systemImage = "speaker.wave.2",
                      .helpText = "Turn on the sound effects and their Transitions category "
                                  "under Audio.",
                      .edits = [&store] { return turnOnTransitionSounds(store.project()); }}},
         .width = InspectorButtonWidth::natural,
         .keyHeight = 44},
        {}, [&store, soundRowsShown] {
            return soundRowsShown() && !areTransitionSoundsOn(store.project());
        }));
    // Reads the selection when pressed and deletes by ID, so it acts on the transition selected at
    // that moment. Nothing selected gives an empty list of edits.
    rows.push_back(inspectorButtonsRow(
        std::string(transition_row::deleteClip),
        {.buttons = {{.title = std::string(transition_row::deleteClip),
                      .systemImage = "trash",
                      .edits =
                          [read] {
                              const std::optional<Value> t = read();
                              return t ? std::vector<Op>{Op::DeleteClipTransition{t->id}}
                                       : std::vector<Op>{};
                          }}},
         .width = InspectorButtonWidth::natural,
         .keyHeight = 44}));
    return rows;
}

// Returns only the edits that are needed, the general switch before the category's. Both off gives
// two edits, only the category off gives one, and both on gives an empty list.
std::vector<TimelineEditOperation> turnOnTransitionSounds(const TimelineProject& project) {
    std::vector<TimelineEditOperation> edits;
    if (!project.soundEffectsSettings.enabled) edits.push_back(Op::SetSoundEffectsEnabled{true});
    if (!project.soundEffectsSettings.settings(SoundEffectCategory::transition).enabled)
        edits.push_back(Op::SetSoundEffectCategoryEnabled{SoundEffectCategory::transition, true});
    return edits;
}

// Intro is tested first, so if both edges are selected the inspector edits the intro.
std::optional<TimelineBoundaryTransition> selectedBoundaryTransition(
    const TimelineProject& project) {
    using Edge = TimelineBoundaryTransitionEdge;
    if (project.selectedTimelineItems.contains(
            TimelineSelectionItem::boundaryTransition(Edge::intro)))
        return project.introTransition;
    if (project.selectedTimelineItems.contains(
            TimelineSelectionItem::boundaryTransition(Edge::outro)))
        return project.outroTransition;
    return std::nullopt;
}

// The store is captured by reference and must outlive the rows. There are no sound rows here and
// no duration note; the limit shows only through the slider's range.
std::vector<InspectorRow> boundaryTransitionRows(TimelineEditorStore& store) {
    using Value = TimelineBoundaryTransition;
    const std::function<std::optional<Value>()> read = [&store] {
        return selectedBoundaryTransition(store.project());
    };
    // No separate edge argument is needed, because the transition itself carries the edge it
    // belongs to.
    const std::function<InspectorEdit(const Value&)> write = [](const Value& t) -> InspectorEdit {
        return Op::SetBoundaryTransition{t};
    };
    const std::optional<Value> now = read();
    std::vector<InspectorRow> rows;
    addSharedRows<Value>(
        rows, read, write, [&store] { return boundaryTransitionDurationRange(store.project()); },
        boundaryTransitionDurationHelpText(now ? now->edge : TimelineBoundaryTransitionEdge::intro),
        [](const Value& t, Kind kind) { return boundaryTransitionWithKind(t, kind); });
    rows.push_back(
        colorRow<Value>(std::string(boundaryTransitionColorLabel(now ? now->kind : Kind::dissolve)),
                        read, write, boundaryTransitionKindHasColor));
    rows.push_back(
        intensityRow<Value>(read, write, inspectorSliderHelpText(transition_row::intensity)));
    // Fixed at build time and captured by value, so the button's title and the edge it deletes
    // agree even if the selection changes before the rows are rebuilt. The clip's delete button
    // differs: it looks at the selection when pressed.
    const TimelineBoundaryTransitionEdge edge =
        now ? now->edge : TimelineBoundaryTransitionEdge::intro;
    // The title changes with the edge, while the name stays the same for both, so the button can
    // be found by one name.
    rows.push_back(inspectorButtonsRow(
        std::string(transition_row::deleteBoundary),
        {.buttons = {{.title = edge == TimelineBoundaryTransitionEdge::intro ? "Delete Intro"
                                                                             : "Delete Outro",
                      .name = std::string(transition_row::deleteBoundary),
                      .systemImage = "trash",
                      .edits =
                          [edge] { return std::vector<Op>{Op::DeleteBoundaryTransition{edge}}; }}},
         .look = InspectorButtonLook::destructive,
         .width = InspectorButtonWidth::natural}));
    return rows;
}

}  // namespace vexelo
