/*
 * Checks how VexelProjectWindowRegistry maps target IDs and package paths to open editor windows,
 * and how saveOpenEditors saves through it. Windows are plain QObjects, and a fake platform and a
 * settable clock decide which one is key and which was active last. The registry does not own the
 * stores or windows, so tests destroy them while registered and watch what remains. Lookup by
 * target ID is exact, while lookup by path compares packages and may find none, one or several.
 * The later tests write real files in a temporary folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QObject>
#include <filesystem>
#include <fstream>
#include <memory>

#include "Vexelo/Agent/Sessions/VexelProjectWindowRegistry.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo::window_registry_tests {

// Stands in for the window system: which window is key and whether the application is active.
class FakeWindowPlatform : public VexelProjectWindowPlatform {
public:
    bool isKeyWindow(QObject* window) const override { return window == keyWindow; }
    bool isApplicationActive() const override { return applicationActive; }
    // Behaves like a successful raise: the window becomes key and the application active, so a
    // following openWindows() sees the new state.
    void activate(QObject* window) override {
        activated.push_back(window);
        keyWindow = window;
        applicationActive = true;
    }

    QObject* keyWindow = nullptr;
    bool applicationActive = false;
    std::vector<QObject*> activated;
};

// Every store starts with duration 20 and playhead 6, numbers the later tests check in snapshots
// and writes.
std::unique_ptr<TimelineEditorStore> storeFor(const std::filesystem::path& package) {
    TimelineProject project;
    project.packageURL = package;
    project.duration = 20;
    project.playhead = 6;
    return std::make_unique<TimelineEditorStore>(project);
}

// Puts back an edited copy of the project, which moves its revision away from the last saved one.
// The playhead goes from 6 to 7, so a test can also tell which state was read or written.
void makeUnsaved(TimelineEditorStore& store) {
    TimelineProject changed = store.project();
    changed.playhead += 1;
    store.setProject(changed);
}

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixture keeps its own pointer to the platform, so tests can change the key window
        // after handing it over.
        registry.setPlatform(platform);
        // The lambda reads the member on each call, so assigning to clock moves the registry's
        // time.
        registry.setClock([this] { return Date{clock}; });
    }

    std::shared_ptr<FakeWindowPlatform> platform = std::make_shared<FakeWindowPlatform>();
    VexelProjectWindowRegistry registry;
    double clock = 100;
};

TEST_F(RegistryTest, EmptyRegistryListsNothingResolvesNothingActivatesNothing) {
    EXPECT_TRUE(registry.openWindows().empty());
    // A path without a window is an ordinary empty result; an exception is kept for ambiguous
    // paths.
    EXPECT_EQ(registry.windowTarget("/tmp/A.vexelo"), std::nullopt);
    EXPECT_FALSE(registry.activateWindow("/tmp/A.vexelo"));
    EXPECT_EQ(registry.storeForTarget("window:X"), nullptr);
}

TEST_F(RegistryTest, ARegistrationWithoutAStoreIsIgnored) {
    QObject window;
    // Without a store there is no project to list or save, so no entry is made even though the
    // window is valid.
    registry.registerWindow("window:A", nullptr, &window, "A");
    EXPECT_TRUE(registry.entries().empty());
}

TEST_F(RegistryTest, AReleasedStoreIsNeverListedOrResolvedAndIsDroppedByTheNextOperation) {
    QObject window;
    auto store = storeFor("/tmp/A.vexelo");
    registry.registerWindow("window:A", store.get(), &window, "A");
    ASSERT_EQ(registry.openWindows().size(), 1u);
    // Registration does not keep the store alive: this destroys it, and the registry has to
    // notice.
    store.reset();
    // entries() shows the raw map and prunes nothing, so the dead entry still counts here. The
    // storeForTarget call below is the operation that removes it.
    EXPECT_EQ(registry.entries().size(), 1u);
    EXPECT_EQ(registry.storeForTarget("window:A"), nullptr);
    EXPECT_TRUE(registry.entries().empty());
    EXPECT_TRUE(registry.openWindows().empty());
    EXPECT_EQ(registry.windowTarget("/tmp/A.vexelo"), std::nullopt);
}

TEST_F(RegistryTest, AnEntryWhoseWindowAloneIsGoneStaysButCannotBeActivated) {
    auto store = storeFor("/tmp/A.vexelo");
    auto window = std::make_unique<QObject>();
    registry.registerWindow("window:A", store.get(), window.get(), "A");
    window.reset();
    // The path is resolved through the store, which is still alive; only raising needs the window.
    EXPECT_EQ(registry.windowTarget("/tmp/A.vexelo"), "window:A");
    EXPECT_FALSE(registry.activateWindow("/tmp/A.vexelo"));
    ASSERT_EQ(registry.openWindows().size(), 1u);
    // The fake's keyWindow is null at this point and would equal a null window pointer, so the
    // registry must not take a vanished window for the key one.
    EXPECT_FALSE(registry.openWindows().front().isKeyWindow);
}

TEST_F(RegistryTest, TwoWindowsOnOnePackageAreBothListedButItsPathIsAmbiguous) {
    QObject first, second;
    auto storeA = storeFor("/tmp/Demo.vexelo");
    auto storeB = storeFor("/tmp/Demo.vexelo");
    registry.registerWindow("window:1", storeA.get(), &first, "Demo");
    registry.registerWindow("window:2", storeB.get(), &second, "Demo");
    EXPECT_EQ(registry.openWindows().size(), 2u);
    EXPECT_EQ(registry.storeForTarget("window:1"), storeA.get());
    EXPECT_EQ(registry.storeForTarget("window:2"), storeB.get());
    // This lookup returns all matches, whereas windowTarget has to name a single one and throws if
    // it cannot.
    EXPECT_EQ(registry.storesForPackagePath("/tmp/Demo.vexelo").size(), 2u);
    // Caught by hand because both the kind and the text are checked. The message quotes the path
    // without the trailing slash that was passed in.
    try {
        (void)registry.windowTarget("/tmp/Demo.vexelo/");
        FAIL() << "an ambiguous path resolved";
    } catch (const VexelAgentError& error) {
        EXPECT_EQ(error.kind(), VexelAgentError::Case::ambiguousTarget);
        EXPECT_STREQ(error.what(),
                     "Multiple open Vexelo windows point at '/tmp/Demo.vexelo'. Use an explicit "
                     "targetID from vexelo_list_open_projects.");
    }
}

TEST_F(RegistryTest, PathsMatchInEveryFormOfTheSamePackage) {
    QObject window;
    auto store = storeFor("/tmp/work/../Demo.vexelo/");
    registry.registerWindow("window:A", store.get(), &window, "Demo");
    // The path is normalised at registration: "work/.." cancels out and the final slash goes.
    EXPECT_EQ(registry.entries().at("window:A").packagePath, "/tmp/Demo.vexelo");
    for (const char* form :
         {"/tmp/Demo.vexelo", "/tmp/Demo.vexelo/", "/tmp/./Demo.vexelo", "/tmp/x/../Demo.vexelo/."})
        EXPECT_EQ(registry.windowTarget(form), "window:A") << form;
    // The whole path has to match; a longer name with the same beginning is another package.
    EXPECT_EQ(registry.windowTarget("/tmp/Demo.vexelo.old"), std::nullopt);
}

// A package is the same folder whatever link leads to it, and stays the same once renamed.
TEST_F(RegistryTest, APackageIsFoundThroughALinkToItsFolder) {
    namespace fs = std::filesystem;
    // The process ID keeps test runs going on at the same time out of each other's folders.
    const fs::path root =
        fs::temp_directory_path() / ("vexelo-registry-" + std::to_string(::getpid()));
    // A run that was cut short may have left a folder under this name, and creating the link would
    // then fail.
    fs::remove_all(root);
    fs::create_directories(root / "Demo.vexelo");
    fs::create_directory_symlink(root / "Demo.vexelo", root / "Linked.vexelo");
    fs::create_directories(root / "Other.vexelo");
    QObject window;
    auto store = storeFor(root / "Demo.vexelo");
    registry.registerWindow("window:A", store.get(), &window, "Demo");
    EXPECT_EQ(registry.windowTarget(root / "Linked.vexelo"), "window:A");
    EXPECT_EQ(registry.storesForPackagePath(root / "Linked.vexelo").size(), 1u);
    EXPECT_TRUE(registry.activateWindow(root / "Linked.vexelo"));
    EXPECT_EQ(registry.windowTarget(root / "Other.vexelo"), std::nullopt);
    // The entry was registered under the old name, so text comparison alone would miss it. A
    // rename keeps the folder itself the same, and that is what the lookup has to compare.
    fs::rename(root / "Demo.vexelo", root / "Renamed.vexelo");
    EXPECT_EQ(registry.windowTarget(root / "Renamed.vexelo"), "window:A");
    fs::remove_all(root);
}

TEST_F(RegistryTest, TheKeyWindowComesFirstThenTheMostRecentlyActive) {
    QObject older, newer, key;
    auto a = storeFor("/tmp/A.vexelo");
    auto b = storeFor("/tmp/B.vexelo");
    auto c = storeFor("/tmp/C.vexelo");
    // Registration stamps the entry with the current clock: 100 for this window, then 200 and 300
    // for the others.
    registry.registerWindow("window:key", c.get(), &key, "C");
    clock = 200;
    registry.registerWindow("window:older", a.get(), &older, "A");
    clock = 300;
    registry.registerWindow("window:newer", b.get(), &newer, "B");
    // Edited after registration, so the snapshots checked below show whether the registry reads
    // the live store.
    makeUnsaved(*b);

    auto ids = [&] {
        std::vector<std::string> order;
        for (const auto& snapshot : registry.openWindows()) order.push_back(snapshot.targetID);
        return order;
    };
    // In the background: no key window, the most recent first, and nothing is frontmost.
    EXPECT_EQ(ids(), (std::vector<std::string>{"window:newer", "window:older", "window:key"}));
    for (const auto& snapshot : registry.openWindows()) EXPECT_FALSE(snapshot.isFrontmostApp);

    platform->keyWindow = &key;
    platform->applicationActive = true;
    // The key window leads although its time, 100, is the oldest; the rest stay in order of 300,
    // then 200.
    EXPECT_EQ(ids(), (std::vector<std::string>{"window:key", "window:newer", "window:older"}));
    const auto snapshots = registry.openWindows();
    EXPECT_TRUE(snapshots[0].isKeyWindow);
    // isFrontmostApp describes the application, so it is true for every window once the
    // application is active, not just for the key one.
    EXPECT_TRUE(snapshots[0].isFrontmostApp && snapshots[1].isFrontmostApp);
    EXPECT_TRUE(snapshots[1].hasUnsavedChanges);
    EXPECT_FALSE(snapshots[0].hasUnsavedChanges);
    EXPECT_EQ(snapshots[1].playhead, 7);
    EXPECT_EQ(snapshots[1].duration, 20);
    EXPECT_EQ(snapshots[1].lastActivityAt, Date{300});
    EXPECT_EQ(snapshots[1].title, "B");
}

TEST_F(RegistryTest, ActivationRaisesTheWindowAndMakesItTheMostRecent) {
    QObject windowA, windowB;
    auto a = storeFor("/tmp/A.vexelo");
    auto b = storeFor("/tmp/B.vexelo");
    registry.registerWindow("window:A", a.get(), &windowA, "A");
    clock = 200;
    registry.registerWindow("window:B", b.get(), &windowB, "B");
    clock = 500;
    // Raising stamps the entry with the clock, 500, which is later than window B's 200.
    EXPECT_TRUE(registry.activateWindow("/tmp/A.vexelo/"));
    EXPECT_EQ(platform->activated, std::vector<QObject*>{&windowA});
    EXPECT_EQ(registry.entries().at("window:A").lastActivityAt, Date{500});
    // The fake made A the key window when it was raised. Clearing that leaves the activity time as
    // the reason A comes first.
    platform->keyWindow = nullptr;
    EXPECT_EQ(registry.openWindows().front().targetID, "window:A");
}

TEST_F(RegistryTest, RegisteringAgainRefreshesTheEntryAndUnregisterRemovesIt) {
    QObject first, second;
    auto a = storeFor("/tmp/A.vexelo");
    auto b = storeFor("/tmp/B.vexelo");
    registry.registerWindow("window:A", a.get(), &first, "A");
    clock = 400;
    // The same target ID replaces store, path, title, window and time together, so nothing of the
    // first registration lingers.
    registry.registerWindow("window:A", b.get(), &second, "B");
    ASSERT_EQ(registry.entries().size(), 1u);
    const auto& entry = registry.entries().at("window:A");
    EXPECT_EQ(entry.packagePath, "/tmp/B.vexelo");
    EXPECT_EQ(entry.title, "B");
    EXPECT_EQ(entry.window, &second);
    EXPECT_EQ(entry.lastActivityAt, Date{400});
    registry.unregister("window:A");
    EXPECT_TRUE(registry.entries().empty());
}

class SaveOpenEditorsTest : public RegistryTest {
protected:
    void SetUp() override {
        // The base SetUp installs the platform and clock; an override that skips it would leave
        // the registry without them.
        RegistryTest::SetUp();
        folder = std::filesystem::temp_directory_path() /
                 ("vexelo-save-open-editors-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        // Only this package exists on disk. Saving into any other one under the folder fails,
        // which is how the failing case is produced.
        std::filesystem::create_directories(folder / "Saved.vexelo");
    }
    // Runs after a failed ASSERT as well, so the folder does not pile up.
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
};

TEST_F(SaveOpenEditorsTest, UnsavedEditorsAreSavedAndAFailedSaveIsReportedNotMarked) {
    QObject windowA, windowB, windowC;
    auto saved = storeFor(folder / "Saved.vexelo");
    auto missing = storeFor(folder / "Missing.vexelo");
    auto clean = storeFor(folder / "Clean.vexelo");
    makeUnsaved(*saved);
    makeUnsaved(*missing);
    registry.registerWindow("window:A", saved.get(), &windowA, "Saved");
    registry.registerWindow("window:B", missing.get(), &windowB, "Missing");
    registry.registerWindow("window:C", clean.get(), &windowC, "Clean");

    // Three cases in one pass: an edited store with a folder, an edited one without, and an
    // untouched one. The failure in the middle is collected and does not stop the others.
    const auto failures = saveOpenEditors(registry);

    EXPECT_TRUE(std::filesystem::exists(folder / "Saved.vexelo" / "timeline.session.json"));
    EXPECT_EQ(saved->lastSavedRevision(), saved->project().revision);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].targetID, "window:B");
    EXPECT_EQ(failures[0].title, "Missing");
    EXPECT_FALSE(failures[0].message.empty());
    // The revisions must stay apart after a failed save, or the lost change would count as saved.
    EXPECT_NE(missing->lastSavedRevision(), missing->project().revision);
    // A store without changes is not written at all.
    EXPECT_FALSE(std::filesystem::exists(folder / "Clean.vexelo"));
}

// A window that writes on a worker of its own is written through: quitting and agents' saves
// then land after what it still had queued.
TEST_F(SaveOpenEditorsTest, AWindowWithAWriterOfItsOwnIsSavedThroughIt) {
    QObject windowA, windowB;
    auto written = storeFor(folder / "Saved.vexelo");
    auto plain = storeFor(folder / "Plain.vexelo");
    std::vector<double> writes;
    // The optional last argument is the window's own writer; this one only notes the playhead and
    // touches no file.
    registry.registerWindow("window:A", written.get(), &windowA, "Written",
                            [&](const TimelineProject& p) { writes.push_back(p.playhead); });
    registry.registerWindow("window:B", plain.get(), &windowB, "Plain");

    // Writes at once even though nothing has changed, which gives the first entry, 6. The window
    // without a writer returns false, telling the caller that nothing was written.
    EXPECT_TRUE(registry.writeSessionThroughWindow(*written));
    EXPECT_FALSE(registry.writeSessionThroughWindow(*plain));
    makeUnsaved(*written);
    // The edit moved the playhead to 7, the second entry. Plain.vexelo does not exist on disk, but
    // its store has no changes, so it is not saved and reports no failure.
    EXPECT_TRUE(saveOpenEditors(registry).empty());
    EXPECT_EQ(writes, (std::vector<double>{6, 7}));
    // A writer that returns normally counts as a save, so the store is marked just as after a file
    // write.
    EXPECT_EQ(written->lastSavedRevision(), written->project().revision);
    EXPECT_FALSE(std::filesystem::exists(folder / "Saved.vexelo" / "timeline.session.json"))
        << "nothing written beside the window's writer";
}

}  // namespace vexelo::window_registry_tests
