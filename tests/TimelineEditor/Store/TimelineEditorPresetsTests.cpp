/*
 * Covers two parts of preset handling: clearing a project's default preset slots, tested on plain
 * projects, and the store's preset library, tested against a temporary folder. The store reads the
 * library when it is created, so a test fills, spoils or blocks the folder before calling
 * makeStore. Adding, updating and removing then change the list in memory, keep it newest first
 * and write it out, with a failed write kept as an error message on the store. Results are checked
 * both in the store and by loading the folder separately.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Model/TimelineAnnotationPresetLibrary.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineEditorPresets.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorPresetLibrary.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace {

namespace fs = std::filesystem;
using Category = TimelineAnnotationPresetCategory;
using Scope = TimelineAnnotationPresetScope;

// One number sets both dates, which lets a test choose a preset's place in the sorted library.
// Each call draws a new id, so a test that needs the same preset twice must copy the value or set
// the id itself.
TimelineAnnotationPreset titleCardPreset(std::string name, double updatedAt = 0) {
    TimelineAnnotationPreset p;
    p.id = Uuid::random();
    p.name = std::move(name);
    p.kind = {TimelineTitleCardPresetStyle{}};
    p.createdAt = Date{updatedAt};
    p.updatedAt = Date{updatedAt};
    return p;
}

TimelineAnnotationPreset calloutPreset(Uuid id) {
    TimelineAnnotationPreset p = titleCardPreset("callout");
    p.id = id;
    p.kind = {TimelineCalloutPresetStyle{}};
    return p;
}

TEST(DefaultPresetSlots, DeletingAPresetEmptiesEverySlotNamingIt) {
    TimelineProject project;
    const Uuid deleted = Uuid::random(), other = Uuid::random();
    // A reference into the project, so the expectations below see what the call did to the slots.
    auto& d = project.annotationDefaultPresets;
    d.titleCardPresetID = deleted;
    d.calloutPresetID = deleted;
    d.lowerThirdPresetID = other;
    d.spotlightPresetID = other;

    EXPECT_TRUE(clearDefaultPresetSlots(project, deleted));
    EXPECT_EQ(d.titleCardPresetID, std::nullopt);
    EXPECT_EQ(d.calloutPresetID, std::nullopt);
    EXPECT_EQ(d.lowerThirdPresetID, other);
    EXPECT_EQ(d.spotlightPresetID, other);

    // A copy this time: through the reference alone the last comparison would set the slots
    // against themselves.
    const TimelineAnnotationDefaultPresets before = d;
    EXPECT_FALSE(clearDefaultPresetSlots(project, Uuid::random()));
    EXPECT_EQ(d, before);
}

// A preset may be the default for its own kind alone. After an edit its id must leave the slots of
// other kinds, and the result tells whether a slot was emptied. In the second row the id sits in
// the callout and title card slots while the preset is now a title card, so callout is emptied and
// the result is true.
TEST(DefaultPresetSlots, EditedPresetLeavesOnlyTheSlotsOfOtherKinds) {
    const Uuid id = Uuid::random();
    struct Row {
        const char* name;
        TimelineAnnotationPreset edited;
        std::vector<Category> slotsHolding;
        std::vector<Category> slotsAfter;
        bool cleared;
    };
    const Row rows[] = {
        {"title card stays the title card default",
         [&] {
             TimelineAnnotationPreset p = titleCardPreset("t");
             p.id = id;
             return p;
         }(),
         {Category::titleCard},
         {Category::titleCard},
         false},
        {"callout default turned title card",
         [&] {
             TimelineAnnotationPreset p = titleCardPreset("t");
             p.id = id;
             return p;
         }(),
         {Category::callout, Category::titleCard},
         {Category::titleCard},
         true},
        {"callout stays callout, leaves the spotlight slot",
         calloutPreset(id),
         {Category::callout, Category::spotlight},
         {Category::callout},
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TimelineProject project;
        for (Category c : row.slotsHolding) project.annotationDefaultPresets.setPresetID(id, c);
        EXPECT_EQ(clearForeignDefaultPresetSlots(project, row.edited), row.cleared);
        // Goes through the whole category list, not just the slots the row filled, so an id
        // turning up in an unrelated slot fails too.
        for (Category c : allCases<Category>()) {
            const bool kept =
                std::find(row.slotsAfter.begin(), row.slotsAfter.end(), c) != row.slotsAfter.end();
            EXPECT_EQ(project.annotationDefaultPresets.presetID(c),
                      kept ? std::optional<Uuid>(id) : std::nullopt)
                << rawValue(c);
        }
    }
}

class PresetLibraryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Logger::setMinimumLevel(LogLevel::fault); }
    static void TearDownTestSuite() { Logger::setMinimumLevel(LogLevel::notice); }

    // The folder is named but not created here, which leaves a test free to save into it, put a
    // plain file in its place or check that nothing was written. The random part of the root keeps
    // tests and parallel runs apart.
    PresetLibraryTest() {
        root = fs::temp_directory_path() / ("vexelo-store-presets-" + Uuid::random().uuidString());
        folder = root / "Application Support";
    }
    // Removing a root that was never created is not an error, so tests that write nothing need no
    // special case.
    ~PresetLibraryTest() override { fs::remove_all(root); }

    std::unique_ptr<TimelineEditorStore> makeStore(const TimelineProject& project = {}) {
        TimelineEditorStoreEnvironment e;
        e.annotationPresetLibraryFolder = folder;
        auto store = std::make_unique<TimelineEditorStore>(project, e);
        // The listener joins after the constructor has loaded the library, so an error from
        // loading is read from the store and does not appear in told. Stores made in the same test
        // report into the same list.
        subscriptions.push_back(
            store->subscribe([this](const TimelineEditorStoreChanges& c) { told.push_back(c); }));
        return store;
    }

    std::vector<TimelineAnnotationPreset> onDisk() const {
        return TimelineAnnotationPresetLibraryPersistence::load(folder);
    }

    static std::vector<std::string> names(const std::vector<TimelineAnnotationPreset>& presets) {
        std::vector<std::string> n;
        for (const auto& p : presets) n.push_back(p.name);
        return n;
    }

    // Makes the library folder unusable: a plain file stands where it should be.
    void blockFolder() {
        // The parent must exist, or the stream below could not create the plain file and the
        // folder would not be blocked.
        fs::create_directories(root);
        std::ofstream(folder) << "not a folder";
    }
    void unblockFolder() { fs::remove(folder); }

    // Counts the notifications that name the error property, whatever else they name, so an
    // ordinary library change does not add to the number.
    int errorNotifications() const {
        int n = 0;
        for (const auto& c : told)
            n += c.contains(TimelineEditorStoreProperty::annotationPresetLibraryError);
        return n;
    }

    fs::path root, folder;
    std::vector<TimelineEditorStoreChanges> told;
    std::vector<Subscription> subscriptions;
};

// Saved with the older preset first, so the expected order shows that loading sorts by date, 200
// before 100.
TEST_F(PresetLibraryTest, LoadsTheLibraryWhenCreated) {
    TimelineAnnotationPreset older = titleCardPreset("older", 100);
    TimelineAnnotationPreset newer = titleCardPreset("newer", 200);
    TimelineAnnotationPresetLibraryPersistence::save(folder, {older, newer}, {});

    auto store = makeStore();
    EXPECT_EQ(names(store->annotationPresetLibrary()),
              (std::vector<std::string>{"newer", "older"}));
    EXPECT_EQ(store->annotationPresetLibraryError(), std::nullopt);
}

TEST_F(PresetLibraryTest, UnreadableLibraryLeavesAnEmptyOneAndAnError) {
    fs::create_directories(folder);
    std::ofstream(folder / "AnnotationPresets.json") << "{ not json";
    auto store = makeStore();
    EXPECT_TRUE(store->annotationPresetLibrary().empty());
    EXPECT_EQ(store->annotationPresetLibraryError(), "Could not load preset library.");
}

// Scratch, preview and agent stores have no library folder: their library lives in memory, and
// neither the working folder nor the log hears of it.
TEST_F(PresetLibraryTest, StoreWithoutLibraryFolderTouchesNoDiskAndLogsNothing) {
    // The root becomes the working folder, so a file written by relative path would land in it and
    // fail the emptiness check at the end.
    fs::create_directories(root);
    const fs::path previous = fs::current_path();
    fs::current_path(root);
    std::vector<std::string> logged;
    // The lowest level used here lets debug messages reach the sink too; at the suite's usual
    // fault level the log would look empty whatever the store wrote.
    Logger::setMinimumLevel(LogLevel::debug);
    Logger::setSink([&](LogLevel, std::string_view, std::string_view message) {
        logged.emplace_back(message);
    });

    TimelineEditorStore scratch(TimelineProject{}, TimelineEditorStoreEnvironment{});
    const TimelineAnnotationPreset preset = titleCardPreset("scratch only");
    addAnnotationPresetToLibrary(scratch, preset);
    updateAnnotationPresetInLibrary(scratch, preset);
    scratch.saveAnnotationPresetLibrary();
    const std::vector<std::string> inMemory = names(scratch.annotationPresetLibrary());
    removeAnnotationPresetFromLibrary(scratch, preset.id);

    // The sink refers to a local vector and must be gone before that vector is. The working folder
    // has to leave the root before the fixture deletes it.
    Logger::setSink({});
    Logger::setMinimumLevel(LogLevel::fault);
    fs::current_path(previous);
    EXPECT_EQ(inMemory, std::vector<std::string>{"scratch only"});
    EXPECT_TRUE(scratch.annotationPresetLibrary().empty());
    EXPECT_EQ(scratch.annotationPresetLibraryError(), std::nullopt);
    EXPECT_TRUE(fs::is_empty(root));
    // The streamed message is evaluated on failure alone, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(logged.empty()) << logged.front();
}

TEST_F(PresetLibraryTest, LookupPrefersTheProjectsPreset) {
    TimelineAnnotationPreset shared = titleCardPreset("library copy");
    TimelineAnnotationPreset libraryOnly = titleCardPreset("library only");
    TimelineAnnotationPresetLibraryPersistence::save(folder, {shared, libraryOnly}, {});
    TimelineProject project;
    // Copying keeps the id, so library and project hold the same preset under different names and
    // the lookup has to choose. An id found in neither gives an empty result.
    TimelineAnnotationPreset projectCopy = shared;
    projectCopy.name = "project copy";
    project.annotationPresets = {projectCopy};

    auto store = makeStore(project);
    EXPECT_EQ(annotationPreset(*store, shared.id)->name, "project copy");
    EXPECT_EQ(annotationPreset(*store, libraryOnly.id)->name, "library only");
    EXPECT_FALSE(annotationPreset(*store, Uuid::random()));
}

TEST_F(PresetLibraryTest, AddingStoresALibraryCopyNewestFirstAndSaves) {
    auto store = makeStore();
    // The dates are seconds for the hour in the name: 10 × 3600 = 36000 and 11 × 3600 = 39600. The
    // two presets at 39600 tie and keep the order in which they were added.
    const TimelineAnnotationPreset ten = titleCardPreset("10:00", 36000);
    addAnnotationPresetToLibrary(*store, ten);
    EXPECT_EQ(ten.scope, Scope::project);  // the caller's value is left alone
    addAnnotationPresetToLibrary(*store, titleCardPreset("11:00", 39600));
    addAnnotationPresetToLibrary(*store, titleCardPreset("11:00 again", 39600));

    EXPECT_EQ(names(store->annotationPresetLibrary()),
              (std::vector<std::string>{"11:00", "11:00 again", "10:00"}));
    for (const auto& p : store->annotationPresetLibrary()) EXPECT_EQ(p.scope, Scope::library);
    EXPECT_EQ(onDisk(), store->annotationPresetLibrary());
}

// Adding does not look for an existing id, so the same preset added twice makes two entries.
// Removal goes by id and takes both, leaving one of the three.
TEST_F(PresetLibraryTest, SameIDTwiceGivesTwoEntriesAndRemovingDropsBoth) {
    auto store = makeStore();
    const TimelineAnnotationPreset p = titleCardPreset("twice", 10);
    const TimelineAnnotationPreset kept = titleCardPreset("kept", 5);
    addAnnotationPresetToLibrary(*store, p);
    addAnnotationPresetToLibrary(*store, kept);
    addAnnotationPresetToLibrary(*store, p);
    EXPECT_EQ(store->annotationPresetLibrary().size(), 3u);

    removeAnnotationPresetFromLibrary(*store, p.id);
    EXPECT_EQ(names(store->annotationPresetLibrary()), (std::vector<std::string>{"kept"}));
    EXPECT_EQ(names(onDisk()), (std::vector<std::string>{"kept"}));
}

TEST_F(PresetLibraryTest, UpdatingReplacesAndResorts) {
    auto store = makeStore();
    TimelineAnnotationPreset a = titleCardPreset("a", 10), b = titleCardPreset("b", 20);
    addAnnotationPresetToLibrary(*store, a);
    addAnnotationPresetToLibrary(*store, b);

    a.name = "a renamed";
    // Moving the date from 10 to 30 lifts the preset above b at 20. The value passed in still has
    // project scope, so the update has to set library scope again as adding does.
    a.updatedAt = Date{30};
    updateAnnotationPresetInLibrary(*store, a);
    EXPECT_EQ(names(store->annotationPresetLibrary()),
              (std::vector<std::string>{"a renamed", "b"}));
    EXPECT_EQ(store->annotationPresetLibrary()[0].scope, Scope::library);
    EXPECT_EQ(names(onDisk()), (std::vector<std::string>{"a renamed", "b"}));
}

// An unknown id ends the update before sorting, saving or notifying. Removal differs: it saves
// even when the id is missing.
TEST_F(PresetLibraryTest, UpdatingAPresetTheLibraryLacksDoesNothing) {
    auto store = makeStore();
    updateAnnotationPresetInLibrary(*store, titleCardPreset("stranger"));
    EXPECT_TRUE(store->annotationPresetLibrary().empty());
    EXPECT_FALSE(fs::exists(folder / "AnnotationPresets.json"));  // nothing saved
    EXPECT_TRUE(told.empty());
}

TEST_F(PresetLibraryTest, FailedSaveKeepsTheChangeAndReportsOnce) {
    blockFolder();
    auto store = makeStore();
    told.clear();

    addAnnotationPresetToLibrary(*store, titleCardPreset("unsaved"));
    // The failed write does not roll the list back, so the user's preset stays available in this
    // store.
    EXPECT_EQ(names(store->annotationPresetLibrary()), (std::vector<std::string>{"unsaved"}));
    EXPECT_EQ(store->annotationPresetLibraryError(), "Could not save preset library.");
    EXPECT_EQ(errorNotifications(), 1);

    // The same error again is no news.
    addAnnotationPresetToLibrary(*store, titleCardPreset("unsaved too"));
    EXPECT_EQ(errorNotifications(), 1);
    EXPECT_EQ(store->annotationPresetLibrary().size(), 2u);
}

TEST_F(PresetLibraryTest, RemovingAMissingIDStillSavesAndClearsTheError) {
    blockFolder();
    auto store = makeStore();
    addAnnotationPresetToLibrary(*store, titleCardPreset("kept"));
    // Without an error to start with, the checks below would prove nothing, so the test stops here
    // if there is none.
    ASSERT_TRUE(store->annotationPresetLibraryError());

    unblockFolder();
    told.clear();
    // The id matches no entry, yet the call writes the whole list. That is how "kept", which could
    // not be saved earlier, reaches the disk, and the successful write clears the error with one
    // notification.
    removeAnnotationPresetFromLibrary(*store, Uuid::random());
    EXPECT_EQ(store->annotationPresetLibraryError(), std::nullopt);
    EXPECT_EQ(errorNotifications(), 1);
    EXPECT_EQ(names(onDisk()), (std::vector<std::string>{"kept"}));
}

TEST_F(PresetLibraryTest, SavingKeepsWhatAnotherWindowAdded) {
    auto first = makeStore();
    // Both stores load an empty library, so the second does not know of the first one's preset
    // when it saves. Its save has to take in what is on disk; writing its own list alone would
    // lose "from first". Its list in memory gains the entry as well.
    auto second = makeStore();
    addAnnotationPresetToLibrary(*first, titleCardPreset("from first", 10));
    addAnnotationPresetToLibrary(*second, titleCardPreset("from second", 20));
    EXPECT_EQ(names(second->annotationPresetLibrary()),
              (std::vector<std::string>{"from second", "from first"}));
    EXPECT_EQ(names(onDisk()), (std::vector<std::string>{"from second", "from first"}));
}

}  // namespace
}  // namespace vexelo
