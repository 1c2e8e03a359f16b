/*
 * Runs the preset actions against a store that holds one selected title card, then reads the
 * outcome back through a listing built from that store. Project presets are part of the project
 * and follow undo, while library presets are written to a file in the folder given to the store
 * and stay outside undo. Tests that look at the library file declare a ScratchFolder before the
 * harness, so the folder object outlives the store. Expected orders and names depend on the
 * sequence of saves, since the newest or last updated preset comes first in its list.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "AnnotationTabTestStore.h"
#include "Vexelo/Editor/Features/Annotations/AnnotationCreation.h"
#include "Vexelo/Editor/Features/Annotations/AnnotationPresets.h"
#include "Vexelo/Model/TimelineAnnotationPresetLibrary.h"

namespace vexelo {
namespace annotation_presets_tests {

using namespace annotation_tab_testing;
using Category = TimelineAnnotationPresetCategory;
using Item = AnnotationPresetMenuItem;
using Scope = TimelineAnnotationPresetScope;

// Text and font size are separate arguments because a preset carries the size but not the text,
// and the tests must tell the two apart.
TimelineAnnotation titleCard(std::uint8_t n, std::string text, double fontSize) {
    TimelineAnnotation a;
    a.id = fixtures::fixtureID(n);
    a.kind.value = TitleCardStyle{.text = std::move(text), .fontSize = fontSize};
    a.startTime = 1;
    a.endTime = 3;
    return a;
}

// Bundles a store with the actions that edit it. Every instance starts with the same "Intro" card
// at size 48, selected, so tests can compare against those values.
struct PresetsHarness {
    explicit PresetsHarness(const std::filesystem::path& libraryFolder = {}) {
        TimelineProject project = emptyOverlaysProject();
        project.annotations = {titleCard(1, "Intro", 48)};
        project.selectedAnnotationID = fixtures::fixtureID(1);
        store = overlaysStore(project, libraryFolder);
        // The clock supplies both the dates and the ids of new presets, which keeps them
        // repeatable from run to run.
        actions = std::make_unique<AnnotationPresetActions>(*store, steppingPresetClock());
    }
    // Returns a copy of the first annotation, so changing the result does not touch the store. The
    // list must not be empty, and no test here removes the card.
    TimelineAnnotation annotation() const { return store->project().annotations[0]; }
    // Built anew on each call from the current project and library. A listing kept in a variable
    // is a snapshot and does not follow later actions.
    AnnotationPresetsListing listing() const {
        return annotationPresetsListing(annotation(), store->project(),
                                        store->annotationPresetLibrary());
    }
    // Edits a copy and hands it back through the store as an UpdateAnnotation edit. It changes the
    // text together with the size, so a later check can show that a preset brings back the size
    // and leaves the text alone.
    void restyle(double fontSize) {
        TimelineAnnotation a = annotation();
        std::get<TitleCardStyle>(a.kind.value).fontSize = fontSize;
        std::get<TitleCardStyle>(a.kind.value).text = "Changed text";
        store->apply(TimelineEditOperation::UpdateAnnotation{a});
    }

    // Declared before the actions, which are built on this store. Members are destroyed in reverse
    // order, so the store goes last.
    std::unique_ptr<TimelineEditorStore> store;
    std::unique_ptr<AnnotationPresetActions> actions;
};

// Keeps the order of the list, so comparing the result checks the sorting as well as the names.
std::vector<std::string> names(const std::vector<TimelineAnnotationPreset>& presets) {
    std::vector<std::string> out;
    for (const auto& p : presets) out.push_back(p.name);
    return out;
}

// The first preset of a kind gets the plain name and the second gets a 2, counted separately for
// the project and the library.
TEST(AnnotationPresets, SavedPresetsAreNamedByTheCountOfTheirKindInTheirList) {
    ScratchFolder folder;
    PresetsHarness h(folder.path);
    EXPECT_TRUE(h.listing().isEmpty());
    EXPECT_EQ(annotationPresetsDefaultLine(h.listing()), "No default for new title cards.");

    // The second argument picks the list: false saves into the project, true into the library.
    h.actions->save(h.annotation(), false);
    h.actions->save(h.annotation(), false);
    h.actions->save(h.annotation(), true);
    // The later save stands first, so the numbered name comes before the plain one.
    EXPECT_EQ(names(h.listing().projectPresets),
              (std::vector<std::string>{"Title Card Preset 2", "Title Card Preset"}));
    // The library counts only its own presets.
    EXPECT_EQ(names(h.listing().libraryPresets), (std::vector<std::string>{"Title Card Preset"}));
    EXPECT_EQ(h.store->annotationPresetLibrary().front().scope, Scope::library);
    // Written to the library file at once.
    EXPECT_EQ(TimelineAnnotationPresetLibraryPersistence::load(folder.path).size(), 1u);

    // Names are not kept unique: after a delete the count names the next one again.
    const TimelineAnnotationPreset first = h.listing().projectPresets.back();
    // The last entry is the oldest, the one with the plain name. Removing it leaves one preset, so
    // the next save counts as the second and repeats the name already there.
    h.actions->remove(first);
    h.actions->save(h.annotation(), false);
    EXPECT_EQ(names(h.listing().projectPresets),
              (std::vector<std::string>{"Title Card Preset 2", "Title Card Preset 2"}));
    // A saved preset carries the look, not the text.
    const auto& look =
        std::get<TimelineTitleCardPresetStyle>(h.listing().projectPresets[0].kind.value);
    EXPECT_EQ(look.fontSize, 48);
}

TEST(AnnotationPresets, TheListingShowsOnlyTheAnnotationsKindAndAValidDefault) {
    PresetsHarness h;
    TimelineAnnotationPreset callout;
    callout.id = fixtures::fixtureID(50);
    callout.name = "Callout look";
    callout.kind.value = TimelineCalloutPresetStyle{};
    // Added straight to the project because the harness only has a title card to save from. The
    // listing stays empty since it holds only presets of the annotation's own kind.
    h.store->apply(TimelineEditOperation::AddAnnotationPreset{callout});
    EXPECT_TRUE(h.listing().isEmpty());

    h.actions->save(h.annotation(), false);
    // A copy, so it can still be passed to the actions and to the listing after the list has
    // changed.
    const TimelineAnnotationPreset saved = h.listing().projectPresets.at(0);
    h.actions->useForNew(saved);
    EXPECT_TRUE(h.listing().isDefault(saved));
    EXPECT_EQ(annotationPresetsDefaultLine(h.listing()), "New title cards use Title Card Preset.");

    // Deleting the default removes its row and the default with it.
    h.actions->remove(saved);
    EXPECT_TRUE(h.listing().isEmpty());
    EXPECT_EQ(annotationPresetsDefaultLine(h.listing()), "No default for new title cards.");
}

// Only the scope and the default flag decide the items, so the presets need no name or look.
// Copying to the project is offered for library presets alone, and clearing the default only when
// the flag is true.
TEST(AnnotationPresets, TheOptionsMenuOffersWhatThePresetAllows) {
    TimelineAnnotationPreset project;
    project.scope = Scope::project;
    TimelineAnnotationPreset library = project;
    library.scope = Scope::library;
    EXPECT_EQ(
        annotationPresetMenuItems(project, false),
        (std::vector<Item>{Item::useForNew, Item::updateFromSelection, Item::deleteFromList}));
    EXPECT_EQ(annotationPresetMenuItems(library, false),
              (std::vector<Item>{Item::useForNew, Item::updateFromSelection,
                                 Item::duplicateToProject, Item::deleteFromList}));
    EXPECT_EQ(annotationPresetMenuItems(project, true),
              (std::vector<Item>{Item::useForNew, Item::updateFromSelection, Item::clearDefault,
                                 Item::deleteFromList}));
    EXPECT_EQ(annotationPresetMenuItemTitle(Item::deleteFromList), "Delete");
}

// A default must name a project preset, so a library preset is first copied into the project and
// the copy is then made the default. These are two separate edits, hence two undo steps.
TEST(AnnotationPresets, UseForNewOnALibraryPresetCopiesItAndUndoesInTwoSteps) {
    ScratchFolder folder;
    PresetsHarness h(folder.path);
    h.actions->save(h.annotation(), true);
    const TimelineAnnotationPreset library = h.listing().libraryPresets.at(0);
    // Taken after the library save, so the difference below counts only what useForNew records.
    const std::size_t steps = h.store->undoStack().size();

    h.actions->useForNew(library);
    AnnotationPresetsListing listing = h.listing();
    ASSERT_EQ(listing.projectPresets.size(), 1u);
    EXPECT_EQ(listing.projectPresets[0].name, library.name);
    // The copy has an id of its own, which is how the listing can mark it as default and leave the
    // library preset unmarked.
    EXPECT_NE(listing.projectPresets[0].id, library.id);
    EXPECT_TRUE(listing.isDefault(listing.projectPresets[0]));
    EXPECT_FALSE(listing.isDefault(listing.libraryPresets.at(0)));
    EXPECT_EQ(h.store->undoStack().size(), steps + 2);
    // A new title card now takes its look.
    EXPECT_EQ(kindDefaultPresetName(AnnotationKindOption::titleCard, h.store->project()),
              library.name);

    // A second use does not recognise the earlier copy and makes another one.
    h.actions->useForNew(library);
    EXPECT_EQ(h.listing().projectPresets.size(), 2u);
    // The three undos take back the second default, the second copy and then the first default.
    // That leaves one copy and no default; the fourth undo below removes that copy as well.
    h.store->undo();
    h.store->undo();
    h.store->undo();
    EXPECT_FALSE(h.listing().defaultID);
    EXPECT_EQ(h.listing().projectPresets.size(), 1u);
    h.store->undo();
    EXPECT_TRUE(h.listing().projectPresets.empty());
    // The library is outside undo.
    EXPECT_EQ(h.listing().libraryPresets.size(), 1u);
}

TEST(AnnotationPresets, UpdateFromSelectionTakesTheLookKeepsTheIdentityAndMovesToTheTop) {
    ScratchFolder folder;
    PresetsHarness h(folder.path);
    h.actions->save(h.annotation(), false);
    h.actions->save(h.annotation(), false);
    h.actions->save(h.annotation(), true);
    // The last entry is the older of the two, so finding it at the front later proves that the
    // update moved it.
    const TimelineAnnotationPreset older = h.listing().projectPresets.back();
    const TimelineAnnotationPreset library = h.listing().libraryPresets.front();
    // The presets were saved at size 48, so 72 can only reach them through the updates that
    // follow.
    h.restyle(72);

    h.actions->updateFromSelection(older, h.annotation());
    h.actions->updateFromSelection(library, h.annotation());
    const AnnotationPresetsListing listing = h.listing();
    const TimelineAnnotationPreset& top = listing.projectPresets.front();
    // Id, name and creation date must survive the update; only the look and the update date
    // change.
    EXPECT_EQ(top.id, older.id);
    EXPECT_EQ(top.name, older.name);
    EXPECT_EQ(top.createdAt, older.createdAt);
    EXPECT_GT(top.updatedAt, older.updatedAt);
    EXPECT_EQ(std::get<TimelineTitleCardPresetStyle>(top.kind.value).fontSize, 72);
    EXPECT_EQ(
        std::get<TimelineTitleCardPresetStyle>(listing.libraryPresets.front().kind.value).fontSize,
        72);
    EXPECT_EQ(TimelineAnnotationPresetLibraryPersistence::load(folder.path).front().id, library.id);

    // Applying a preset elsewhere takes its look and keeps that annotation's text.
    h.restyle(20);
    // The preset comes from the listing taken before the last restyle, so it still holds 72 while
    // the card is now at 20.
    h.actions->apply(h.annotation().id, top);
    const auto style = std::get<TitleCardStyle>(h.annotation().kind.value);
    EXPECT_EQ(style.fontSize, 72);
    EXPECT_EQ(style.text, "Changed text");
}

TEST(AnnotationPresets, DuplicateClearDefaultAndDeleteOfALibraryPreset) {
    ScratchFolder folder;
    PresetsHarness h(folder.path);
    h.actions->save(h.annotation(), true);
    const TimelineAnnotationPreset library = h.listing().libraryPresets.at(0);
    h.actions->duplicateToProject(library);
    ASSERT_EQ(h.listing().projectPresets.size(), 1u);
    EXPECT_EQ(h.listing().projectPresets[0].scope, Scope::project);
    // Duplicating only copies the preset. Unlike useForNew, it leaves the default unset.
    EXPECT_FALSE(h.listing().defaultID);

    const TimelineAnnotationPreset copy = h.listing().projectPresets[0];
    h.actions->useForNew(copy);
    EXPECT_TRUE(h.listing().isDefault(copy));
    h.actions->clearDefault(copy);
    EXPECT_FALSE(h.listing().defaultID);

    // Removing a library preset must clear it from memory and from the file, so both are checked.
    h.actions->remove(library);
    EXPECT_TRUE(h.listing().libraryPresets.empty());
    EXPECT_TRUE(TimelineAnnotationPresetLibraryPersistence::load(folder.path).empty());
}

TEST(AnnotationPresets, ALibraryThatCannotBeSavedSaysSoAndKeepsThePresetInMemory) {
    ScratchFolder folder;
    // A file where the library's folder should be: nothing can be written there.
    const auto blocked = folder.path / "blocked";
    // The temporary stream is closed at the end of this statement, so the file is in place before
    // the harness is given its path.
    std::ofstream(blocked) << "not a folder";
    PresetsHarness h(blocked);
    h.actions->save(h.annotation(), true);
    // The failure is reported through the store's error text, and the preset is still listed for
    // this session.
    EXPECT_EQ(h.store->annotationPresetLibraryError(), "Could not save preset library.");
    EXPECT_EQ(h.listing().libraryPresets.size(), 1u);
}

TEST(AnnotationPresets, AnUnreadableLibraryIsNeverOverwrittenByTheEmptyListInMemory) {
    ScratchFolder folder;
    const auto file = TimelineAnnotationPresetLibraryPersistence::fileURL(folder.path);
    // Written before the harness exists, so that the store meets the broken file when it first
    // loads the library.
    std::ofstream(file) << "{ this is not json";
    PresetsHarness h(folder.path);
    EXPECT_EQ(h.store->annotationPresetLibraryError(), "Could not load preset library.");
    // The save is the risky step: memory holds no presets from the broken file, so writing
    // straight over it would lose its content.
    h.actions->save(h.annotation(), true);
    // The unreadable file was kept aside, not replaced.
    bool keptAside = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path)) {
        // rfind with position 0 matches only at the start of the name, so this accepts any ending
        // after the prefix.
        if (entry.path().filename().string().rfind("AnnotationPresets.unreadable-", 0) == 0) {
            std::ifstream in(entry.path());
            std::string text((std::istreambuf_iterator<char>(in)), {});
            // Comparing the whole text shows that the file was set aside with its content
            // unchanged.
            keptAside = text == "{ this is not json";
        }
    }
    EXPECT_TRUE(keptAside);
}

TEST(AnnotationPresets, TwoWindowsKeepEachOthersLibraryPresets) {
    ScratchFolder folder;
    PresetsHarness first(folder.path);
    // Opened before the first window saves, so its list in memory does not contain that preset
    // yet.
    PresetsHarness second(folder.path);
    first.actions->save(first.annotation(), true);
    // The second window's id generator starts where the first's did; give it its own ids.
    AnnotationPresetActions secondActions(
        *second.store, {[] { return Date{5000}; }, [] { return fixtures::fixtureID(250); }});
    // Writing only this window's own list would leave one preset in the file. Two are expected in
    // the file and in memory, so the save has to take in what the first window wrote.
    secondActions.save(second.annotation(), true);
    EXPECT_EQ(TimelineAnnotationPresetLibraryPersistence::load(folder.path).size(), 2u);
    EXPECT_EQ(second.listing().libraryPresets.size(), 2u);
}

}  // namespace annotation_presets_tests
}  // namespace vexelo
