/*
 * Checks which background pictures survive a cleanup of a package's assets folder. A picture can
 * be named by the store's current project, by an undo step, or by the session saved on disk, and
 * the fixture gives each of these its own file so that the tests can tell them apart. The names in
 * use are collected from the store first and then handed to the removal, which deletes background
 * pictures nobody names and returns their relative paths.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "Vexelo/Editor/Features/Background/BackgroundImageCleanup.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineSessionDocument.h"
#include "Vexelo/Model/TimelineSessionWriter.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace background_image_cleanup_tests {

namespace fs = std::filesystem;
using Op = TimelineEditOperation;

class BackgroundImageCleanup : public testing::Test {
protected:
    // The package sits one level inside a random folder, so the last part of its path can stay a
    // fixed name.
    void SetUp() override {
        m_package = fs::temp_directory_path() / ("vexelo-cleanup-" + Uuid::random().uuidString()) /
                    "demo.vexelo";
        fs::create_directories(m_package / "assets");
        // logo.png has no background- prefix and is named by no version. It is there to show that
        // the cleanup leaves other assets alone.
        for (const char* name : {"background-a.png", "background-b.png", "background-c.png",
                                 "background-d.png", "logo.png"})
            std::ofstream(m_package / "assets" / name) << name;
    }
    // Removes the parent, because deleting only the package would leave the random folder behind.
    void TearDown() override { fs::remove_all(m_package.parent_path()); }

    // Writes the session from a project of its own, so the saved file can name a picture that no
    // store in the test has ever held.
    void saveSessionNaming(const std::string& path) const {
        TimelineProject saved;
        saved.packageURL = m_package;
        saved.backgroundSettings.imageAssetPath = path;
        saveTimelineSession(saved, nullptr);
    }
    // A store whose history holds b under a, with c saved in the package.
    std::unique_ptr<TimelineEditorStore> storeWithHistory() const {
        TimelineProject project;
        project.packageURL = m_package;
        auto store = std::make_unique<TimelineEditorStore>(project);
        store->apply(Op::SetBackgroundImageAssetPath{"assets/background-b.png"});
        // The second edit makes a the current picture and leaves b reachable only by undo. The
        // leading ./ spells the same file differently, so a plain text comparison with the name on
        // disk would wrongly delete a.
        store->apply(Op::SetBackgroundImageAssetPath{"./assets/background-a.png"});
        return store;
    }
    std::vector<std::string> left() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_package / "assets"))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no fixed order, so the names are sorted before being compared
        // with a literal list.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_package;
};

TEST_F(BackgroundImageCleanup, KeepsWhatAnyVersionNamesAndRemovesTheRest) {
    saveSessionNaming("assets/background-c.png");
    // Makes sure the saved session can be read and carries background settings. Otherwise a later
    // result could come from a failed read instead of from the name it holds.
    ASSERT_TRUE(readTimelineSessionDocument(m_package)->backgroundSettings);
    const auto store = storeWithHistory();
    // With the history included, a is current, b is in an undo step and c is in the saved session.
    // That leaves d as the one picture to remove.
    const auto inUse = backgroundImagesInUse(*store, BackgroundImageVersions::withHistory);
    EXPECT_EQ(removeUnusedBackgroundImages(m_package, inUse),
              std::vector<std::string>{"assets/background-d.png"});
    EXPECT_EQ(left(), (std::vector<std::string>{"background-a.png", "background-b.png",
                                                "background-c.png", "logo.png"}));

    // Without the history (the editor closed) the picture only an undo step named goes too.
    removeUnusedBackgroundImages(
        m_package, backgroundImagesInUse(*store, BackgroundImageVersions::currentOnly));
    // Now b is gone, while c still stands because the session on disk names it.
    EXPECT_EQ(left(),
              (std::vector<std::string>{"background-a.png", "background-c.png", "logo.png"}));
}

TEST_F(BackgroundImageCleanup, RemovesNothingWhenTheSavedSessionCannotBeRead) {
    // An unreadable session might name any of the pictures, so nothing can be ruled unused. With a
    // readable session that named none, b, c and d would have gone here.
    std::ofstream(timelineSessionFilePath(m_package)) << "{ not json";
    const auto store = storeWithHistory();
    EXPECT_TRUE(removeUnusedBackgroundImages(
                    m_package, backgroundImagesInUse(*store, BackgroundImageVersions::currentOnly))
                    .empty());
    // The four background pictures and the logo are still there. Checking the disk matters as well
    // as the returned list, which only says what was reported.
    EXPECT_EQ(left().size(), 5u);
}

}  // namespace background_image_cleanup_tests
}  // namespace vexelo
