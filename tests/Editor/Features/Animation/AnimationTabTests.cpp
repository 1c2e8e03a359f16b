/*
 * Checks the inspector's Animation tab on two levels: plain rules that turn a kind, a project or a
 * playhead into labels, ranges and defaults, and inspector rows that edit a project through a
 * TimelineEditorStore. The store tests set up a fixture project first, build the store from it,
 * and then make changes through store operations or row setters. Cards are built once and queried
 * again after edits, because their rows read the store's current project. Undo stack sizes are
 * compared with a starting count to show how many steps an action costs.
 */
#include <gtest/gtest.h>

#include "AnimationTestProject.h"
#include "Vexelo/Audio/Sounds/SoundEffectsCatalog.h"
#include "Vexelo/Editor/Features/Animation/EffectsSection.h"
#include "Vexelo/Editor/Features/Animation/PunchSegmentRows.h"
#include "Vexelo/Editor/Features/Animation/TransitionRows.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSelectionSync.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace animation_tab_tests {

using Op = TimelineEditOperation;
using Kind = TimelineClipTransitionKind;
using Edge = TimelineBoundaryTransitionEdge;
using fixtures::AnimationTestProject;

// Rows are looked up by name, and hidden rows are found too, which is why tests can ask whether a
// returned row is shown. Callers keep the card alive in a local while they use the returned
// reference.
const InspectorRow& row(const InspectorCard& card, std::string_view name) {
    const InspectorRow* found = findInspectorRow(card, name);
    EXPECT_NE(found, nullptr) << name;
    return *found;
}

TEST(AnimationTab, KindsShowTheirOwnRows) {
    struct Row {
        Kind kind;
        const char* title;
        bool direction, clipColor, boundaryColor, intensity;
    };
    // The order must match transitionKinds, since the loop pairs the two by index. The clip and
    // boundary colour columns differ on purpose: for a clip only the dip and the film burn have a
    // colour, while a boundary also has one for kinds such as dissolve and slide. Dissolve is the
    // one kind without an intensity.
    const Row rows[] = {
        {Kind::dissolve, "Cross Dissolve", false, false, true, false},
        {Kind::dipColor, "Dip to Color", false, true, true, true},
        {Kind::slide, "Slide", true, false, true, true},
        {Kind::zoom, "Zoom Punch", false, false, false, true},
        {Kind::blur, "Blur", false, false, false, true},
        {Kind::flip, "Flip", true, false, true, true},
        {Kind::pixelate, "Pixel Dissolve", false, false, true, true},
        {Kind::wipe, "Wipe", true, false, true, true},
        {Kind::whipPan, "Whip Pan", true, false, true, true},
        {Kind::filmBurn, "Film Burn", false, true, true, true},
        {Kind::zoomWhoosh, "Zoom Whoosh", false, false, false, true},
        {Kind::warp, "Chromatic Warp", false, false, false, true},
    };
    // Fatal, because the loop below runs to the size of transitionKinds and would read past the
    // table if a kind were added there only.
    ASSERT_EQ(std::size(rows), transitionKinds.size());
    for (std::size_t i = 0; i < transitionKinds.size(); ++i) {
        const Row& r = rows[i];
        EXPECT_EQ(transitionKinds[i], r.kind) << i;
        EXPECT_EQ(displayName(r.kind), r.title);
        EXPECT_EQ(transitionKindHasDirection(r.kind), r.direction) << r.title;
        EXPECT_EQ(clipTransitionKindHasColor(r.kind), r.clipColor) << r.title;
        EXPECT_EQ(boundaryTransitionKindHasColor(r.kind), r.boundaryColor) << r.title;
        EXPECT_EQ(transitionKindHasIntensity(r.kind), r.intensity) << r.title;
    }
    EXPECT_EQ(clipTransitionColorLabel(Kind::filmBurn), "Burn Color");
    EXPECT_EQ(clipTransitionColorLabel(Kind::dipColor), "Dip Color");
    // The same kind carries a different label on a boundary than on a clip: "Effect Color" here,
    // "Dip Color" above.
    EXPECT_EQ(boundaryTransitionColorLabel(Kind::dipColor), "Effect Color");
    EXPECT_EQ(boundaryTransitionColorLabel(Kind::slide), "Boundary Color");
}

TEST(AnimationTab, KindChangeBringsAVisibleIntensityAndBurnColour) {
    struct Row {
        Kind kind;
        double before, after;
    };
    // A value that suits the new kind is kept, such as 0.4 for filmBurn. An intensity of 0 or
    // less, which would leave the effect invisible, is replaced by the kind's own default: 1 for
    // dipColor, 0.75 for slide, 0.5 for blur. Dissolve has no intensity row, so its 0 stays. Zoom
    // also replaces positive values: 0.1, 0.95 and 1 each become 0.3.
    const Row rows[] = {
        {Kind::dissolve, 0, 0},       {Kind::dissolve, 1, 1},     {Kind::dipColor, 0, 1},
        {Kind::filmBurn, -1, 1},      {Kind::filmBurn, 0.4, 0.4}, {Kind::slide, 0, 0.75},
        {Kind::wipe, 1, 1},           {Kind::blur, 0, 0.5},       {Kind::pixelate, 0.2, 0.2},
        {Kind::zoom, 1, 0.3},         {Kind::zoom, 0.95, 0.3},    {Kind::zoom, 0.1, 0.3},
        {Kind::zoomWhoosh, 0.6, 0.6}, {Kind::warp, 0.3, 0.3},
    };
    for (const Row& r : rows)
        EXPECT_DOUBLE_EQ(transitionIntensityForKind(r.kind, r.before), r.after)
            << displayName(r.kind) << " from " << r.before;

    const TimelineRGBAColor black{0, 0, 0, 1}, white{1, 1, 1, 1}, burn{1, 0.72, 0.28, 1};
    // Only black gives way to the burn colour, and only for filmBurn; a colour such as white
    // survives the change of kind.
    EXPECT_EQ(transitionColorForKind(Kind::filmBurn, black), burn);
    EXPECT_EQ(transitionColorForKind(Kind::filmBurn, white), white);
    EXPECT_EQ(transitionColorForKind(Kind::dipColor, black), black);

    TimelineBoundaryTransition intro = newBoundaryTransition(Edge::intro);
    // Changing the kind of a boundary applies the intensity and colour rules together and leaves
    // the duration alone. The intensity of 1 becomes 0.3 for zoom but stays 1 for wipe, as in the
    // table above.
    const TimelineBoundaryTransition burnt = boundaryTransitionWithKind(intro, Kind::filmBurn);
    EXPECT_EQ(burnt.color, burn);
    EXPECT_EQ(burnt.duration, intro.duration);
    EXPECT_EQ(boundaryTransitionWithKind(intro, Kind::zoom).intensity, 0.3);
    EXPECT_EQ(boundaryTransitionWithKind(intro, Kind::wipe).intensity, 1);
}

TEST(AnimationTab, EasingAndDirectionOptions) {
    EXPECT_EQ(transitionEasingTitle(TimelineAnnotationEasing::easeInOut), "Ease In Out");
    // The help texts insert the option's title in lower case, hence "ease in easing" and "toward
    // down".
    EXPECT_EQ(transitionEasingHelpText(TimelineAnnotationEasing::easeIn),
              "Use ease in easing for how the transition starts and ends.");
    // The custom curve is not offered and shows as ease in and out.
    EXPECT_EQ(transitionEasingIndex(TimelineAnnotationEasing::cubicBezier),
              transitionEasingIndex(TimelineAnnotationEasing::easeInOut));
    EXPECT_EQ(transitionEasingIndex(TimelineAnnotationEasing::linear), 0);
    EXPECT_EQ(transitionDirectionTitle(TimelineClipTransitionDirection::up), "Up");
    EXPECT_EQ(transitionDirectionHelpText(TimelineClipTransitionDirection::down),
              "Move the transition toward down.");
}

TEST(AnimationTab, DurationRangesFollowTheClipsAndTheProject) {
    struct ClipRow {
        double leadingLength, trailingLength, upper;
        bool note;
    };
    // The transition is centred on the seam, so it can last twice the shorter clip's length, held
    // between 0.08 and 5. A clip of 0.5 s gives 1; 2.6 s would give 5.2 and is cut to 5; 0.02 s
    // would give 0.04 and is raised to 0.08. The note is due when the clips, not the cap of 5, set
    // the limit.
    const ClipRow clipRows[] = {
        {0.5, 3, 1, true}, {3, 3, 5, false}, {2.6, 10, 5, false}, {10, 0.02, 0.08, true}};
    for (const ClipRow& r : clipRows) {
        AnimationTestProject f;
        // The seam sits at 10 s, so moving the outer ends of both clips sets their lengths without
        // shifting the cut.
        f.project.trackClips[0].start = 10 - r.leadingLength;
        f.project.trackClips[1].end = 10 + r.trailingLength;
        TimelineClipTransition t{.id = fixtures::fixtureID(9),
                                 .trackID = "screen",
                                 .leadingClipID = f.leading,
                                 .trailingClipID = f.trailing};
        const auto [lower, upper] = clipTransitionDurationRange(f.project, t);
        EXPECT_DOUBLE_EQ(lower, 0.08);
        EXPECT_DOUBLE_EQ(upper, r.upper) << r.leadingLength << "/" << r.trailingLength;
        EXPECT_EQ(clipTransitionDurationNote(f.project, t).has_value(), r.note);
        EXPECT_EQ(clipTransitionDurationHelpText(f.project, t),
                  r.note ? "Maximum is limited by the shorter adjacent clip so the transition "
                           "has source frames on both sides."
                         : "Transition duration centered on the clip seam.");
        // Comparing doubles with == works here because 0.5 is the unchanged literal from the
        // table.
        if (r.leadingLength == 0.5) {
            EXPECT_EQ(*clipTransitionDurationNote(f.project, t),
                      "Limited to 1.00s by the shorter adjacent clip.");
        }
        // Without its leading clip the slider keeps its whole range.
        t.leadingClipID = fixtures::fixtureID(99);
        // This holds for the first row as well, where the 0.5 s clip had limited the range to 1.
        EXPECT_DOUBLE_EQ(clipTransitionDurationRange(f.project, t).second, 5);
    }
    // A boundary transition may fill half of the project, again between 0.08 and 5: 12 s would
    // give 6 and is cut to 5, 3 s gives 1.5, and an empty project still gets 0.08.
    const std::pair<double, double> boundaryRows[] = {{20, 5},  {12, 5},     {4, 2},
                                                      {3, 1.5}, {0.1, 0.08}, {0, 0.08}};
    for (const auto& [length, upper] : boundaryRows) {
        TimelineProject p;
        // Starting at 1 instead of 0 shows that the length is outPoint - inPoint. For the 4 s row,
        // half of outPoint alone would be 2.5 instead of 2.
        p.inPoint = 1;
        p.outPoint = 1 + length;
        EXPECT_DOUBLE_EQ(boundaryTransitionDurationRange(p).second, upper) << length;
    }
    EXPECT_EQ(boundaryTransitionDurationHelpText(Edge::outro),
              "Boundary transition duration at the outro of the video.");
}

TEST(AnimationTab, TransitionAtThePlayheadFindsTheSeamOrChangesNothing) {
    struct Row {
        const char* name;
        double playhead;
        double trailingSourceStart;
        bool added;
    };
    // The first two rows enclose the reach around the seam at 10 s: 0.2 s is near enough and 0.3 s
    // is not. In the third the playhead is exactly on the seam, but the trailing clip's source
    // continues at 10, so there is no cut to bridge.
    const Row rows[] = {
        {"0.2 s after a real cut", 10.2, 30, true},
        {"0.3 s away", 10.3, 30, false},
        {"one continuous recording", 10, 10, false},
    };
    for (const Row& r : rows) {
        AnimationTestProject f(r.trailingSourceStart);
        f.project.playhead = r.playhead;
        TimelineEditorStore store(f.project);
        const std::size_t steps = store.undoStack().size();
        EXPECT_EQ(addClipTransitionAtPlayhead(store), r.added) << r.name;
        EXPECT_EQ(store.project().clipTransitions.size(), r.added ? 1u : 0u) << r.name;
        // A refused press must not leave an empty undo step, so the stack is checked along with
        // the transition count.
        EXPECT_EQ(store.undoStack().size(), steps + (r.added ? 1 : 0)) << r.name;
        // The checks below read the selected transition, which exists only when one was added.
        if (!r.added) continue;
        const auto t = selectedClipTransition(store.project());
        ASSERT_TRUE(t) << r.name;
        EXPECT_EQ(t->kind, Kind::dissolve);
        EXPECT_DOUBLE_EQ(t->duration, 0.45);
        EXPECT_EQ(t->easing, TimelineAnnotationEasing::easeInOut);
        // A second press selects the same transition and adds nothing.
        addClipTransitionAtPlayhead(store);
        EXPECT_EQ(store.project().clipTransitions.size(), 1u);
        // Selecting the existing transition costs no undo step either.
        EXPECT_EQ(store.undoStack().size(), steps + 1);
    }
}

TEST(AnimationTab, ClipTransitionRowsShowANewTransitionAndEditIt) {
    AnimationTestProject f;
    f.project.playhead = 10;
    TimelineEditorStore store(f.project);
    ASSERT_TRUE(addClipTransitionAtPlayhead(store));
    const SoundEffectsCatalog catalog = fixtures::transitionSoundCatalog();
    // Built before the edits and reused to the end of the test: shown states, values and
    // selections must follow the store without rebuilding the cards. The store and the catalog are
    // declared first, so they outlive the cards.
    const std::vector<InspectorCard> cards = effectsInspectorCards(store, catalog);
    const InspectorCard& card = cards.at(0);
    EXPECT_EQ(card.title, "Transitions");
    EXPECT_TRUE(isInspectorRowShown(row(card, effects_row::clipTransition)));
    EXPECT_FALSE(isInspectorRowShown(row(card, effects_row::transitionHint)));
    const InspectorRow& kind = row(card, transition_row::kind);
    // Index 0 is dissolve, the first entry of transitionKinds and the kind of a new transition.
    EXPECT_EQ(std::get<InspectorPicker>(kind.control).selected(), 0);
    EXPECT_EQ(inspectorSliderLook(row(card, transition_row::duration)).valueText, "0.45s");
    EXPECT_EQ(std::get<InspectorPicker>(row(card, transition_row::easing).control).selected(),
              transitionEasingIndex(TimelineAnnotationEasing::easeInOut));
    // A dissolve on a clip has no direction, colour or intensity, so these rows exist in the card
    // but stay hidden.
    EXPECT_FALSE(isInspectorRowShown(row(card, transition_row::direction)));
    EXPECT_FALSE(isInspectorRowShown(row(card, transition_row::color)));
    EXPECT_FALSE(isInspectorRowShown(row(card, transition_row::intensity)));
    EXPECT_TRUE(std::get<InspectorToggle>(row(card, transition_row::playSound).control).isOn());

    // The picker is set by option position, and its options follow the order of transitionKinds,
    // so a kind has to be turned into its index there.
    const auto index = [](Kind k) {
        return int(std::find(transitionKinds.begin(), transitionKinds.end(), k) -
                   transitionKinds.begin());
    };
    ASSERT_TRUE(setInspectorPicker(store, kind, index(Kind::zoom)));
    // Picking a kind goes through the same intensity rule as transitionIntensityForKind, so the
    // newly shown slider starts at a fitting value.
    EXPECT_EQ(selectedClipTransition(store.project())->intensity, 0.3);
    EXPECT_TRUE(isInspectorRowShown(row(card, transition_row::intensity)));
    EXPECT_EQ(inspectorSliderLook(row(card, transition_row::intensity)).valueText, "30%");
    ASSERT_TRUE(setInspectorPicker(store, kind, index(Kind::filmBurn)));
    EXPECT_EQ(selectedClipTransition(store.project())->color,
              (TimelineRGBAColor{1, 0.72, 0.28, 1}));
    EXPECT_TRUE(isInspectorRowShown(row(card, transition_row::color)));
    ASSERT_TRUE(setInspectorPicker(store, kind, index(Kind::slide)));
    EXPECT_TRUE(isInspectorRowShown(row(card, transition_row::direction)));

    // Each edit is one undo step; undo walks the kinds back.
    store.undo();
    // The picks were zoom, filmBurn, slide, so one undo must land on filmBurn. If kind, colour and
    // intensity were stored as separate steps, a single undo might not restore the kind.
    EXPECT_EQ(selectedClipTransition(store.project())->kind, Kind::filmBurn);

    ASSERT_TRUE(setInspectorToggle(store, row(card, transition_row::playSound), false));
    EXPECT_FALSE(selectedClipTransition(store.project())->soundEnabled);
    // With the transition's own sound switched off, the rows that only adjust or play that sound
    // disappear.
    EXPECT_FALSE(isInspectorRowShown(row(card, transition_row::soundVolume)));
    EXPECT_FALSE(isInspectorRowShown(row(card, transition_row::previewSound)));

    // The id is read from the selected transition, so one must still be selected here. Deleting it
    // leaves nothing to edit, and the card swaps its transition rows for the hint.
    store.apply(Op::DeleteClipTransition{selectedClipTransition(store.project())->id});
    EXPECT_TRUE(isInspectorRowShown(row(card, effects_row::transitionHint)));
    EXPECT_FALSE(isInspectorRowShown(row(card, effects_row::clipTransition)));
}

TEST(AnimationTab, SoundPickerStoresTheChosenSoundOrNoneForTheAutomaticOne) {
    AnimationTestProject f;
    f.project.playhead = 10;
    TimelineEditorStore store(f.project);
    ASSERT_TRUE(addClipTransitionAtPlayhead(store));
    const SoundEffectsCatalog catalog = fixtures::transitionSoundCatalog();
    const std::vector<InspectorCard> cards = effectsInspectorCards(store, catalog);
    const InspectorRow& sound = row(cards.at(0), transition_row::sound);
    const auto& picker = std::get<InspectorPicker>(sound.control);
    // Fatal, since the checks below read options up to index 2. Option 0 is the automatic choice
    // and the chosen sounds come after it.
    ASSERT_EQ(picker.options.size(), 3u);
    EXPECT_EQ(picker.options.at(0).title, "Auto (Soft whoosh)");
    EXPECT_EQ(picker.options.at(2).title, "Deep whoosh");
    EXPECT_EQ(picker.selected(), 0);
    ASSERT_TRUE(setInspectorPicker(store, sound, 2));
    EXPECT_EQ(selectedClipTransition(store.project())->soundID, "vexel-whoosh-deep");
    // The reference to the picker was taken before the edit, so this also shows that selected()
    // reads the store each time it is called.
    EXPECT_EQ(picker.selected(), 2);
    ASSERT_TRUE(setInspectorPicker(store, sound, 0));
    // The automatic choice is stored as no sound at all, not as the id of the sound it currently
    // names, so it can change with the kind.
    EXPECT_FALSE(selectedClipTransition(store.project())->soundID.has_value());
    // The automatic title follows the kind, not the chosen sound.
    EXPECT_EQ(clipTransitionAutomaticSoundTitle(Kind::zoom, catalog), "Auto (Deep whoosh)");
    // Slide gets the title "Default" even with this catalog, while dissolve and zoom each name a
    // sound.
    EXPECT_EQ(clipTransitionAutomaticSoundTitle(Kind::slide, catalog), "Auto (Default)");
}

TEST(AnimationTab, WithoutTransitionSoundsOnlyTheSwitchStays) {
    AnimationTestProject f;
    f.project.playhead = 10;
    TimelineEditorStore store(f.project);
    ASSERT_TRUE(addClipTransitionAtPlayhead(store));
    // A default-constructed catalog offers no sounds to choose from.
    const SoundEffectsCatalog catalog;
    const std::vector<InspectorCard> cards = effectsInspectorCards(store, catalog);
    const InspectorCard& card = cards.at(0);
    EXPECT_TRUE(isInspectorRowShown(row(card, transition_row::playSound)));
    // The note about sounds being off is hidden too, because an empty catalog is not the same as
    // sounds switched off.
    for (std::string_view name : {transition_row::sound, transition_row::soundVolume,
                                  transition_row::previewSound, transition_row::soundsOffNote})
        EXPECT_FALSE(isInspectorRowShown(row(card, name))) << name;
    // The hidden picker still has its automatic option, so selection index 0 stays valid.
    EXPECT_EQ(
        std::get<InspectorPicker>(row(card, transition_row::sound).control).options.at(0).title,
        "Auto (Default)");
}

TEST(AnimationTab, SoundPreviewWaitsForTheTransitionsCategory) {
    TimelineProject p;
    p.soundEffectsSettings.enabled = true;
    // Indexing creates the category's entry, which the last check removes again. Both the main
    // switch and the category must be on, so turning off either one is enough to silence
    // transitions.
    p.soundEffectsSettings.categorySettings[SoundEffectCategory::transition].enabled = false;
    EXPECT_FALSE(areTransitionSoundsOn(p));
    p.soundEffectsSettings.categorySettings[SoundEffectCategory::transition].enabled = true;
    EXPECT_TRUE(areTransitionSoundsOn(p));
    // The category is still on here, which shows that the main switch overrules it.
    p.soundEffectsSettings.enabled = false;
    EXPECT_FALSE(areTransitionSoundsOn(p));
    // A category without settings counts as on.
    p.soundEffectsSettings.enabled = true;
    // Erasing is different from disabling: the first check had an entry that was off. The main
    // switch has to be on again before this, or the result would be false for the wrong reason.
    p.soundEffectsSettings.categorySettings.erase(SoundEffectCategory::transition);
    EXPECT_TRUE(areTransitionSoundsOn(p));
}

TEST(AnimationTab, BoundaryButtonsAddOnceThenSelect) {
    AnimationTestProject f;
    TimelineEditorStore store(f.project);
    EXPECT_EQ(boundaryTransitionButtonTitle(store.project(), Edge::intro), "Add Intro");
    EXPECT_EQ(boundaryTransitionButtonTitle(store.project(), Edge::outro), "Add Outro");
    const std::size_t steps = store.undoStack().size();
    addOrSelectBoundaryTransition(store, Edge::intro);
    // A copy of the whole transition, compared again below to show that later presses leave it
    // untouched.
    const auto intro = store.project().introTransition;
    ASSERT_TRUE(intro);
    EXPECT_EQ(intro->kind, Kind::dissolve);
    EXPECT_DOUBLE_EQ(intro->duration, 0.45);
    EXPECT_EQ(intro->easing, TimelineAnnotationEasing::easeInOut);
    EXPECT_EQ(intro->color, (TimelineRGBAColor{0, 0, 0, 1}));
    EXPECT_EQ(intro->intensity, 1);
    EXPECT_TRUE(isBoundaryTransitionSelected(store.project(), Edge::intro));
    EXPECT_EQ(boundaryTransitionButtonTitle(store.project(), Edge::intro), "Intro");
    // Adding and selecting together cost one undo step.
    EXPECT_EQ(store.undoStack().size(), steps + 1);

    addOrSelectBoundaryTransition(store, Edge::outro);
    // The intro exists by now, so this press only moves the selection back from the outro. The two
    // edges are not left selected together.
    addOrSelectBoundaryTransition(store, Edge::intro);
    EXPECT_EQ(store.project().introTransition, intro);
    EXPECT_TRUE(isBoundaryTransitionSelected(store.project(), Edge::intro));
    EXPECT_FALSE(isBoundaryTransitionSelected(store.project(), Edge::outro));

    const SoundEffectsCatalog catalog = fixtures::transitionSoundCatalog();
    const std::vector<InspectorCard> cards = effectsInspectorCards(store, catalog);
    const InspectorCard& card = cards.at(1);
    EXPECT_TRUE(isInspectorRowShown(row(card, effects_row::boundaryTransition)));
    // A dissolve shows its colour and no intensity.
    EXPECT_TRUE(isInspectorRowShown(row(card, transition_row::color)));
    EXPECT_FALSE(isInspectorRowShown(row(card, transition_row::intensity)));
    // Both edges exist, so the slider has to pick one; it writes to the selected intro.
    ASSERT_TRUE(setInspectorSlider(store, row(card, transition_row::duration), 1.2));
    EXPECT_DOUBLE_EQ(store.project().introTransition->duration, 1.2);

    // The operation names its edge, so it removes the outro although the intro is the selected
    // one.
    store.apply(Op::DeleteBoundaryTransition{Edge::outro});
    EXPECT_TRUE(store.project().introTransition);
    EXPECT_FALSE(store.project().outroTransition);
}

TEST(AnimationTab, BothEdgesSelectedShowTheIntro) {
    AnimationTestProject f;
    f.project.introTransition = newBoundaryTransition(Edge::intro);
    f.project.outroTransition = newBoundaryTransition(Edge::outro);
    // The outro comes first in the selection on purpose: the intro must win by a fixed preference,
    // not by its position in the list.
    f.project.selectedTimelineItems = {TimelineSelectionItem::boundaryTransition(Edge::outro),
                                       TimelineSelectionItem::boundaryTransition(Edge::intro)};
    EXPECT_EQ(selectedBoundaryTransition(f.project)->edge, Edge::intro);
    // A selected edge without a transition shows the hint.
    f.project.introTransition.reset();
    // The selection item still names the intro after its transition is gone, so the lookup must
    // return nothing instead of relying on the selection alone.
    f.project.selectedTimelineItems = {TimelineSelectionItem::boundaryTransition(Edge::intro)};
    EXPECT_FALSE(selectedBoundaryTransition(f.project));
}

TEST(AnimationTab, PunchAddsAreOfferedOnlyWherePlayheadIsFree) {
    AnimationTestProject f;
    f.project.playhead = 5;
    TimelineEditorStore store(f.project);
    EXPECT_FALSE(punch3DCoversPlayhead(store.project()));
    ASSERT_TRUE(addPunch3DAtPlayhead(store));
    // This copy keeps the segment's start and end, which set the playhead positions in the rest of
    // the test.
    const auto plain = selectedPunch3DSegment(store.project());
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->style, TimelinePunch3DStyle::tiltRight);
    EXPECT_TRUE(punch3DCoversPlayhead(store.project()));
    // Both ends count as covered.
    for (double t : {plain->start, plain->end}) {
        store.apply(Op::SetPlayhead{t});
        EXPECT_TRUE(punch3DCoversPlayhead(store.project())) << t;
    }
    // Just 0.01 s after the end the playhead is free again, so there is no extra margin around a
    // segment.
    store.apply(Op::SetPlayhead{plain->end + 0.01});
    EXPECT_FALSE(punch3DCoversPlayhead(store.project()));
    const SoundEffectsCatalog catalog = fixtures::transitionSoundCatalog();
    const std::vector<InspectorCard> cards = effectsInspectorCards(store, catalog);
    EXPECT_TRUE(isInspectorRowEnabled(row(cards.at(2), effects_row::addPunch)));
    // Moving the playhead onto the segment changes the cards already built: the add row is
    // disabled and the row for a covered playhead appears.
    store.apply(Op::SetPlayhead{plain->start});
    EXPECT_FALSE(isInspectorRowEnabled(row(cards.at(2), effects_row::addPunch)));
    EXPECT_TRUE(isInspectorRowShown(row(cards.at(2), effects_row::punchCovers)));
}

TEST(AnimationTab, PunchPresetsSetTiltAndDepthInThreeEdits) {
    struct Row {
        const Punch3DPreset& preset;
        double perspective;
        const char* tilt;
        const char* depth;
    };
    // The depth text is derived from the perspective, and a smaller perspective means more depth.
    // Both rows fit perspective = 4000 - 3600 × depth: 28% gives 4000 - 1008 = 2992, and 72% gives
    // 4000 - 2592 = 1408.
    const Row rows[] = {{punch3DPresets[0], 2992, "35%", "28%"},
                        {punch3DPresets[1], 1408, "82%", "72%"}};
    for (const Row& r : rows) {
        AnimationTestProject f;
        f.project.playhead = 5;
        TimelineEditorStore store(f.project);
        const std::size_t steps = store.undoStack().size();
        addPunch3DPreset(store, r.preset);
        const auto segment = selectedPunch3DSegment(store.project());
        ASSERT_TRUE(segment) << r.preset.title;
        EXPECT_EQ(segment->style, TimelinePunch3DStyle::tiltRight);
        EXPECT_DOUBLE_EQ(segment->intensity, r.preset.intensity);
        EXPECT_NEAR(segment->perspective, r.perspective, 1e-9);
        // A preset is not one combined edit: it leaves three undo steps, so taking it back
        // completely needs three undos.
        EXPECT_EQ(store.undoStack().size(), steps + 3) << r.preset.title;
        const InspectorCard card = punch3DSegmentCard(store);
        // The tilt text shows the intensity as a percentage. It is written out in the table, while
        // the intensity check above takes its value from the preset itself.
        EXPECT_EQ(inspectorSliderLook(row(card, punch_row::tilt)).valueText, r.tilt);
        EXPECT_EQ(inspectorSliderLook(row(card, punch_row::depth)).valueText, r.depth);
    }
}

TEST(AnimationTab, SpotlightAtThePlayheadEndsWithTheProject) {
    AnimationTestProject f;
    // A spotlight lasts 3 s unless the project ends first: 5 gives 8, while 19 would give 22 and
    // is cut to 20. At 20 no time is left, and the end of -1 marks that no spotlight is expected.
    const std::pair<double, double> rows[] = {{5, 8}, {19, 20}, {20, -1}};
    for (const auto& [playhead, end] : rows) {
        f.project.playhead = playhead;
        const auto spotlight = spotlightAtPlayhead(f.project);
        if (end < 0) {
            EXPECT_FALSE(spotlight) << playhead;
            continue;
        }
        ASSERT_TRUE(spotlight) << playhead;
        EXPECT_DOUBLE_EQ(spotlight->startTime, playhead);
        EXPECT_DOUBLE_EQ(spotlight->endTime, end);
        EXPECT_TRUE(std::holds_alternative<SpotlightStyle>(spotlight->kind.value));
    }
    f.project.playhead = 19;
    TimelineEditorStore store(f.project);
    ASSERT_TRUE(addSpotlightAtPlayhead(store));
    // Adding also selects the new annotation, which is how the shortened end time is read back
    // from the store.
    ASSERT_TRUE(selectedAnnotation(store.project()));
    EXPECT_DOUBLE_EQ(selectedAnnotation(store.project())->endTime, 20);
}

}  // namespace animation_tab_tests
}  // namespace vexelo
