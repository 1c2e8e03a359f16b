/*
 * Runs the recent-project helpers against real folders in a temporary directory. Paths are first
 * reduced to distinct existing packages, then given a subtitle from stored opening dates or the
 * file system, and sorted by modification time. Each test makes its own Folder, so nothing carries
 * over between them.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>
#include <QVariantMap>
#include <filesystem>
#include <fstream>
#include <set>

#include "Vexelo/Agent/Requests/RecentPackages.h"

namespace vexelo {
namespace recentpackagestests {

// QTemporaryDir deletes the tree when the Folder goes, so paths from it are only good during the
// test. path() merely builds a name, which is how the tests get missing packages; make() creates
// the folder and its parents.
struct Folder {
    QTemporaryDir dir;
    std::filesystem::path path(const std::string& relative) const {
        return std::filesystem::path(dir.path().toStdString()) / relative;
    }
    std::filesystem::path make(const std::string& relative) const {
        std::filesystem::create_directories(path(relative));
        return path(relative);
    }
};

TEST(RecentPackages, EachExistingPackageOnceInInputOrder) {
    Folder folder;
    const auto demo = folder.make("Talks/Demo.vexelo/assets");
    const auto legacy = folder.make("Old.KELVAR");
    folder.make("Plain");
    std::set<std::string> taken;
    // Traced in order: the assets folder leads to its enclosing Demo.vexelo, which is kept; the
    // next entry repeats it; Plain is no package; Gone.vexelo does not exist; Old.KELVAR passes
    // despite its capitals; the last is Demo again. That leaves two, and taken holds one entry for
    // each.
    const auto kept = validRecentPackageURLs(
        {demo, folder.path("Talks/Demo.vexelo"), folder.path("Plain"), folder.path("Gone.vexelo"),
         legacy, folder.path("Talks/./Demo.vexelo/")},
        taken);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0], folder.path("Talks/Demo.vexelo"));
    EXPECT_EQ(kept[1], legacy);
    EXPECT_EQ(taken.size(), 2u);
}

TEST(RecentPackages, SubtitleFallsBackFromOpenedToModifiedToRecently) {
    Folder folder;
    const auto demo = folder.make("Demo.vexelo");
    QSettings settings(folder.path("settings.ini").c_str(), QSettings::IniFormat);
    EXPECT_TRUE(recentProjectSubtitle(demo, settings).startsWith("Modified "));
    QVariantMap dates;
    // Dates are keyed by the path string and stored as seconds in a double.
    dates.insert(QString::fromStdString(demo.string()), 1700000000.0);
    settings.setValue("Vexel.RecentProjectOpenedDates", dates);
    EXPECT_TRUE(recentProjectSubtitle(demo, settings).startsWith("Opened "));
    EXPECT_EQ(recentProjectSubtitle(folder.path("Missing.vexelo"), settings), "Recently opened");
    // One value that is not a number voids the whole map, including the good entry for Demo.
    dates.insert("/elsewhere", "not a number");
    settings.setValue("Vexel.RecentProjectOpenedDates", dates);
    EXPECT_TRUE(recentProjectOpenedDates(settings).empty());
}

TEST(RecentPackages, SortIsNewestFirstWithUnreadableDatesLastInInputOrder) {
    Folder folder;
    const auto older = folder.make("Older.vexelo");
    const auto newer = folder.make("Newer.vexelo");
    // Two folders made back to back may carry the same time, so one is moved two hours back to fix
    // the order.
    std::filesystem::last_write_time(
        older, std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));
    std::vector<std::filesystem::path> urls = {folder.path("GoneA.vexelo"), older,
                                               folder.path("GoneB.vexelo"), newer};
    sortPackagesByModificationDate(urls);
    EXPECT_EQ(urls, (std::vector<std::filesystem::path>{newer, older, folder.path("GoneA.vexelo"),
                                                        folder.path("GoneB.vexelo")}));
}

}  // namespace recentpackagestests
}  // namespace vexelo
