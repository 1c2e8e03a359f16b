/*
 * Builds the inspector cards for clip transitions, intro and outro, 3D punches and the spotlight,
 * and holds the functions that make the matching edits at the playhead. The cards store callbacks,
 * not values: conditions, titles and edits read the store's project each time they are called, so
 * the rows follow the selection and the playhead without being rebuilt. Changes to the project go
 * through the store as edit operations. Functions that take a project only read it and return a
 * title, a reason or an edit, while those that take the store apply one.
 */
#include "Vexelo/Editor/Features/Animation/EffectsSection.h"

#include <algorithm>
#include <memory>

#include "Vexelo/Editor/Features/Animation/PunchSegmentRows.h"
#include "Vexelo/Editor/Features/Animation/TransitionRows.h"
#include "Vexelo/Model/TimelineAnnotationPreset.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineClipMerge.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineClipTransitions.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSelectionSync.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

using Op = TimelineEditOperation;
using Edge = TimelineBoundaryTransitionEdge;

namespace {

// The longest a new spotlight lasts, in the units of the project's times; spotlightAtPlayhead
// shortens it near the end of the project.
constexpr double spotlightLength = 3;

InspectorCard effectsCard(std::string name, std::string title, std::string subtitle,
                          std::vector<InspectorRow> rows) {
    return {.name = std::move(name),
            .title = std::move(title),
            .subtitle = std::move(subtitle),
            .rows = std::move(rows)};
}

InspectorRow hint(std::string_view name, std::string text, std::function<bool()> shown) {
    return {.label = std::move(text),
            .name = std::string(name),
            .control = InspectorCaption{},
            .shown = std::move(shown)};
}

// An add key the card's width, its symbol before its title; a long title shrinks a little and is
// cut rather than widen the inspector past its panel.
constexpr double addTitleScale = 0.8;

// The edits come as a function, so a playhead read inside it is the one at the time of the call,
// not the one when the card was built.
InspectorButton addButton(std::string_view title, std::string symbol, std::string help,
                          std::function<std::vector<Op>()> edits) {
    return {.title = std::string(title),
            .systemImage = std::move(symbol),
            .helpText = std::move(help),
            .edits = std::move(edits)};
}

InspectorRow addRow(InspectorButton button, std::function<bool()> enabled = {}) {
    // Copied before the button is moved: both are arguments of one call, and C++ does not fix the
    // order in which arguments are evaluated.
    std::string name = button.title;
    return inspectorButtonsRow(std::move(name),
                               {.buttons = {std::move(button)}, .minimumTitleScale = addTitleScale},
                               std::move(enabled));
}

InspectorRow inspectorGroup(std::string_view name, std::vector<InspectorRow> rows,
                            std::function<bool()> shown) {
    return {.name = std::string(name),
            .control = InspectorGroup{.spacing = 10, .rows = std::move(rows)},
            .shown = std::move(shown)};
}

}  // namespace

// The callbacks hold the store by reference, so it must outlive the returned cards.
std::vector<InspectorCard> effectsInspectorCards(TimelineEditorStore& store,
                                                 const SoundEffectsCatalog& catalog,
                                                 const AnimationInspectorPorts& ports) {
    // These conditions serve twice below: as they stand they show the controls of a selected item,
    // and negated they show the hint in its place.
    const auto hasClipTransition = [&store] {
        return selectedClipTransition(store.project()).has_value();
    };
    const auto hasBoundaryTransition = [&store] {
        return selectedBoundaryTransition(store.project()).has_value();
    };
    const auto hasPunch = [&store] { return selectedPunch3DSegment(store.project()).has_value(); };
    const auto notCovered = [&store] { return !punch3DCoversPlayhead(store.project()); };
    // Turns a tab into an action. The port is copied into the closure, so the action does not
    // depend on the ports object staying alive; with an empty port it does nothing.
    const auto showTab = [showTab = ports.showTab](InspectorTab tab) {
        return [showTab, tab] {
            if (showTab) showTab(tab);
        };
    };

    InspectorButton addTransition = addButton(
        effects_row::addTransition, "plus.diamond", std::string(addClipTransitionHelp),
        [&store] { return std::vector<Op>{Op::AddClipTransition{store.project().playhead}}; });
    // Off, with its reason, where no transition can go.
    addTransition.blocker = [&store] { return clipTransitionAtPlayheadBlocker(store.project()); };
    std::vector<InspectorButton> boundaryButtons;
    // The edge is captured by value, since the loop variable is gone by the time a button is used.
    // One button serves both states: its title and its edit depend on whether the project already
    // has that transition.
    for (Edge edge : {Edge::intro, Edge::outro})
        boundaryButtons.push_back(
            {.currentTitle =
                 [&store, edge] { return boundaryTransitionButtonTitle(store.project(), edge); },
             .name = edge == Edge::intro ? "introButton" : "outroButton",
             .systemImage = std::string(boundaryTransitionButtonSymbol(edge)),
             .selected = [&store,
                          edge] { return isBoundaryTransitionSelected(store.project(), edge); },
             .edits =
                 [&store, edge] {
                     return std::vector<Op>{
                         addOrSelectBoundaryTransitionEdit(store.project(), edge)};
                 },
             .action = showTab(InspectorTab::animation)});
    std::vector<InspectorButton> presetButtons;
    // The presets use an action instead of edits: the intensity and depth updates need the id of
    // the segment that the first edit creates, so a list made beforehand could not name it.
    for (const Punch3DPreset& preset : punch3DPresets)
        // Two share the card's width: a narrow card elides their titles, and the tooltip and the
        // accessible name keep the whole title.
        presetButtons.push_back(
            {.title = std::string(preset.title),
             .systemImage = std::string(preset.systemImage),
             .helpText = std::string(preset.title) + ": " + std::string(preset.helpText),
             .action = [&store, &preset] { addPunch3DPreset(store, preset); }});
    InspectorButton addSpotlight = addButton(
        effects_row::addSpotlight, "scope",
        "Adds a timed spotlight overlay at the playhead, then opens its controls.", [&store] {
            const std::optional<TimelineAnnotation> spotlight =
                spotlightAtPlayhead(store.project());
            // With no room left before the project's end there is no spotlight, and the button
            // gives an empty list of edits.
            return spotlight ? std::vector<Op>{Op::AddAnnotation{*spotlight}} : std::vector<Op>{};
        });
    addSpotlight.action = showTab(InspectorTab::annotations);

    std::vector<InspectorCard> cards;
    // The hint and the group have opposite conditions, so just one of them is shown: the
    // explanation until a clip transition is selected, its controls afterwards.
    cards.push_back(effectsCard(
        "transitionsCard", "Transitions", "Animate between adjacent screencast clips.",
        {addRow(std::move(addTransition)),
         hint(effects_row::transitionHint,
              "A transition belongs at a cut, where the picture jumps. Hover the cut in the "
              "screencast lane and click the diamond at the lane's bottom edge, or move the "
              "playhead onto it and press Add Transition at Playhead; then choose the style "
              "here. A seam left by a plain split plays on without a jump and takes none.",
              [hasClipTransition] { return !hasClipTransition(); }),
         inspectorGroup(effects_row::clipTransition,
                        clipTransitionRows(store, catalog, ports.previewTransitionSound,
                                           ports.soundPreviewError),
                        hasClipTransition)}));
    cards.push_back(effectsCard(
        "boundaryTransitionsCard", "Intro / Outro",
        "Animate the video in and out at the project boundaries.",
        {inspectorButtonsRow(std::string(effects_row::boundaryButtons),
                             {.buttons = std::move(boundaryButtons), .keyHeight = 34}),
         hint(effects_row::boundaryHint,
              "Add an intro or outro transition, then choose any transition style that works at "
              "the start or end of the video.",
              [hasBoundaryTransition] { return !hasBoundaryTransition(); }),
         inspectorGroup(effects_row::boundaryTransition, boundaryTransitionRows(store),
                        hasBoundaryTransition)}));
    // Adds the same segment as addPunch3DAtPlayhead. The row is enabled only while no punch covers
    // the playhead.
    InspectorRow addPunch =
        addRow(addButton(effects_row::addPunch, "cube.transparent",
                         "Adds a right-tilting 3D punch effect at the playhead.",
                         [&store] {
                             return std::vector<Op>{
                                 Op::AddPunch3DSegment{.at = store.project().playhead,
                                                       .style = TimelinePunch3DStyle::tiltRight}};
                         }),
               notCovered);
    // The add key, the presets and the covering hint share notCovered, so the hint that explains
    // the block shows exactly when the buttons are off. The segment's subcard depends on the
    // selection instead, so it can show while the playhead is elsewhere.
    cards.push_back(effectsCard(
        "punch3DCard", "3D Punch", "Tilt the screencast at the playhead.",
        {std::move(addPunch),
         inspectorButtonsRow(std::string(effects_row::punchPresets),
                             {.buttons = std::move(presetButtons),
                              .minimumTitleScale = addTitleScale,
                              .elidesTitles = true},
                             notCovered),
         hint(effects_row::punchCovers, "A 3D punch already covers the playhead.",
              [notCovered] { return !notCovered(); }),
         hint(effects_row::punchHint,
              "Select a 3D punch segment to edit tilt, depth, entry, and exit.",
              [hasPunch] { return !hasPunch(); }),
         {.label = "3D Punch Segment",
          .name = std::string(effects_row::punchSegment),
          .control =
              InspectorSubcard{std::make_shared<const InspectorCard>(punch3DSegmentCard(store))},
          .shown = hasPunch}}));
    cards.push_back(effectsCard(
        "overlayEmphasisCard", "Overlay Emphasis", "Effects that live with overlays.",
        {addRow(std::move(addSpotlight)),
         hint("spotlightNote",
              "Spotlight details live in Overlays because it is a timed visual layer with its own "
              "region, shape, dim, and feather controls.",
              {})}));
    return cards;
}

// Makes the same edit as the card's add button and returns the store's answer.
bool addClipTransitionAtPlayhead(TimelineEditorStore& store) {
    return store.apply(Op::AddClipTransition{store.project().playhead});
}

// Returns the reason to show, or nothing when a transition can go at the playhead. The seam is
// looked up first because the second test needs the ids of the two clips that meet there.
std::optional<std::string> clipTransitionAtPlayheadBlocker(const TimelineProject& project) {
    const auto pair = clipPairAtSeam(project, project.playhead);
    if (!pair)
        return "No cut between two screencast clips at the playhead. Move the playhead onto a "
               "cut to add a transition there.";
    // Clips that could be merged again, such as the halves of a plain split, play on without a
    // jump, so a seam alone is not enough.
    if (canMergeAdjacentClips(project, pair->leading.id, pair->trailing.id))
        return "The clips at the playhead continue the same recording, so the picture does not "
               "jump and there is nothing to blend. A transition goes where the picture jumps.";
    return std::nullopt;
}

// The title tells what a press will do: with no intro it reads "Add Intro", and once there is one
// it reads "Intro" and the press selects it.
std::string boundaryTransitionButtonTitle(const TimelineProject& project, Edge edge) {
    const bool has =
        (edge == Edge::intro ? project.introTransition : project.outroTransition).has_value();
    const std::string title = edge == Edge::intro ? "Intro" : "Outro";
    return has ? title : "Add " + title;
}

std::string_view boundaryTransitionButtonSymbol(Edge edge) {
    return edge == Edge::intro ? "arrow.right.to.line.compact" : "arrow.left.to.line.compact";
}

bool isBoundaryTransitionSelected(const TimelineProject& project, Edge edge) {
    return project.selectedTimelineItems.contains(TimelineSelectionItem::boundaryTransition(edge));
}

// Only the edge differs between a new intro and a new outro; both start as a dissolve of 0.45 with
// the same easing, direction, color and intensity.
TimelineBoundaryTransition newBoundaryTransition(Edge edge) {
    return {.edge = edge,
            .kind = TimelineClipTransitionKind::dissolve,
            .duration = 0.45,
            .easing = TimelineAnnotationEasing::easeInOut,
            .direction = TimelineClipTransitionDirection::left,
            .color = {0, 0, 0, 1},
            .intensity = 1};
}

// An existing transition is selected, never replaced, so pressing the button again keeps the style
// and duration the user has set. Only a missing one is created from the defaults.
TimelineEditOperation addOrSelectBoundaryTransitionEdit(const TimelineProject& project, Edge edge) {
    const bool has =
        (edge == Edge::intro ? project.introTransition : project.outroTransition).has_value();
    if (has) return Op::SelectBoundaryTransition{edge};
    return Op::SetBoundaryTransition{newBoundaryTransition(edge)};
}

void addOrSelectBoundaryTransition(TimelineEditorStore& store, Edge edge) {
    store.apply(addOrSelectBoundaryTransitionEdit(store.project(), edge));
}

// Both ends count: a segment from 2 to 4 covers a playhead at 2 and at 4, so the add buttons stay
// off until it is past 4.
bool punch3DCoversPlayhead(const TimelineProject& project) {
    const double t = project.playhead;
    for (const TimelinePunch3DSegment& segment : project.punch3DSegments)
        if (segment.start <= t && t <= segment.end) return true;
    return false;
}

bool addPunch3DAtPlayhead(TimelineEditorStore& store) {
    return store.apply(Op::AddPunch3DSegment{.at = store.project().playhead,
                                             .style = TimelinePunch3DStyle::tiltRight});
}

// Takes three edits in a fixed order: add the segment, then set its intensity, then its
// perspective. The add edit has no fields here for the preset's values, so they follow as updates
// by id.
void addPunch3DPreset(TimelineEditorStore& store, const Punch3DPreset& preset) {
    store.apply(Op::AddPunch3DSegment{.at = store.project().playhead,
                                      .style = TimelinePunch3DStyle::tiltRight});
    // The id of the segment is read back from the selection, so this step relies on the added
    // segment being the selected one. With no segment selected there is nothing to update.
    const std::optional<TimelinePunch3DSegment> added = selectedPunch3DSegment(store.project());
    if (!added) return;
    store.apply(Op::UpdatePunch3DSegmentIntensity{.id = added->id, .intensity = preset.intensity});
    store.apply(Op::UpdatePunch3DSegmentPerspective{
        .id = added->id, .perspective = punch3DPerspectiveForDepth(preset.depth)});
}

// Builds the annotation without touching the project, so the caller decides whether to apply it.
// Each call makes a new random id, so two calls give two different annotations.
std::optional<TimelineAnnotation> spotlightAtPlayhead(const TimelineProject& project) {
    // A playhead outside the project is brought to its nearest end. In a project of 10, a playhead
    // at 9 gives a spotlight from 9 to 10 instead of 12, and one at 10 leaves no length, so
    // nothing is returned.
    const double start = std::clamp(project.playhead, 0.0, project.duration);
    const double end = std::min(start + spotlightLength, project.duration);
    if (!(end > start)) return std::nullopt;
    // Starts from the built-in style, which stays when no default preset is set, when its id
    // matches no preset, or when applyingStyle returns nothing for the matching one.
    TimelineAnnotationKind kind{SpotlightStyle::defaultValue()};
    if (const std::optional<Uuid> presetID = project.annotationDefaultPresets.spotlightPresetID)
        for (const TimelineAnnotationPreset& preset : project.annotationPresets)
            if (preset.id == *presetID)
                if (auto styled = preset.kind.applyingStyle(kind)) kind = std::move(*styled);
    // One above the highest annotation, and never below 0: orders 2 and 5 give 6, a single -3
    // gives 0, and an empty project gives 0.
    std::int64_t zOrder = 0;
    for (const TimelineAnnotation& annotation : project.annotations)
        zOrder = std::max(zOrder, annotation.zOrder + 1);
    const TimelineAnnotationAnimation& fade = TimelineAnnotationAnimation::defaultFade();
    return TimelineAnnotation{
        .id = Uuid::random(),
        .kind = std::move(kind),
        .startTime = start,
        .endTime = end,
        .position = {.x = 0.5, .y = 0.5, .anchor = TimelineAnnotationAnchor::center},
        .entranceAnimation = fade,
        .exitAnimation = fade,
        .zOrder = zOrder,
        .generationProvenance = std::nullopt};
}

// Without a spotlight the store is not called and the result is false; otherwise it is the store's
// answer.
bool addSpotlightAtPlayhead(TimelineEditorStore& store) {
    const std::optional<TimelineAnnotation> spotlight = spotlightAtPlayhead(store.project());
    return spotlight && store.apply(Op::AddAnnotation{*spotlight});
}

}  // namespace vexelo
