/*
 * Drives a player view through text clarity being switched on and off, and checks which
 * composition ends up on the player's item. Switching on queues a build; ManualJobs keeps it until
 * runAll(), so a test can change the flag or the item between request and result. The movies are
 * written once for the suite, while each test gets its own jobs, player and view. The last test
 * also compares the pixels shown with and without sharpening.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <string>

#include "../Frames/TestMovieWriter.h"
#include "Vexelo/Rendering/Views/PlayerLayerView.h"

namespace vexelo {
namespace player_layer_view_tests {

namespace fs = std::filesystem;

// Widgets need a QApplication, and a process may have only one, so the first call makes it and
// later calls do nothing.
void ensurePlayerTestApplication() {
    // Never destroyed: tearing Qt down during static destruction is not safe.
    static QApplication* application = [] {
        // The offscreen platform lets the tests run without a display, but a platform set from
        // outside is kept.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // Qt keeps referring to argc and argv while the application lives, so they must be static
        // as well.
        static int argc = 1;
        static char name[] = "RenderingViewsTests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)application;
}

// Jobs run by hand: what the thread pool would run later.
struct ManualJobs {
    std::deque<std::function<void()>> jobs;
    PlayerLayerContainerView::BackgroundQueue queue() {
        // The queue keeps a pointer to this object, so the object must outlive every view that was
        // given the queue.
        return [this](std::function<void()> job) { jobs.push_back(std::move(job)); };
    }
    void runAll() {
        while (!jobs.empty()) {
            // The job leaves the list before it runs, so it can add further jobs, and the loop
            // runs those too.
            auto job = std::move(jobs.front());
            jobs.pop_front();
            job();
        }
        // Events that the jobs posted to the main thread are delivered before the test looks at
        // the result.
        QCoreApplication::processEvents();
    }
};

class PlayerLayerViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ensurePlayerTestApplication();
        av_log_set_level(AV_LOG_ERROR);
        folder() =
            fs::temp_directory_path() / ("vexelo-player-layer-" + std::to_string(::getpid()));
        fs::create_directories(folder());
        // Bright top half over a dark bottom half, 64 × 32, and the same turned a quarter.
        const test_movies::LumaPainter halves = [](int, int, int y, int, int height) {
            return y < height / 2 ? 180 : 60;
        };
        test_movies::writeMovie(folder() / "wide.mov", {64, 32, 6, 30, std::nullopt, halves});
        test_movies::writeMovie(folder() / "other.mov", {64, 32, 6, 30, std::nullopt, halves});
        test_movies::writeMovie(folder() / "turned.mov", {64, 32, 6, 30, 90.0, halves});
    }
    static void TearDownTestSuite() { fs::remove_all(folder()); }
    // A static inside a function is ready at first use and is shared by the suite's static set-up
    // and the tests.
    static fs::path& folder() {
        static fs::path path;
        return path;
    }

    std::shared_ptr<PreviewPlayerItem> item(const char* name) {
        return std::make_shared<PreviewPlayerItem>(folder() / name);
    }

    void SetUp() override {
        // Calls meant for the main queue run at once on the calling thread, so no event loop is
        // needed for them.
        player = std::make_shared<PreviewPlayer>([](std::function<void()> call) { call(); });
        player->replaceCurrentItem(item("wide.mov"));
        // Set before the tests switch text clarity on, so that the first build already lands in
        // the manual list.
        view.setBackgroundQueue(jobs.queue());
        view.setPlayer(player);
    }

    // Members are destroyed in reverse order, so the view goes before the jobs its queue points
    // to.
    ManualJobs jobs;
    std::shared_ptr<PreviewPlayer> player;
    PlayerLayerContainerView view;
};

TEST_F(PlayerLayerViewTest, TheSameItemAndFlagAgainChangesNothing) {
    view.applyTextClarity(true);
    EXPECT_EQ(view.textClarityGeneration(), 1);
    EXPECT_EQ(jobs.jobs.size(), 1u);
    view.applyTextClarity(true);
    EXPECT_EQ(view.textClarityGeneration(), 1);
    EXPECT_EQ(jobs.jobs.size(), 1u);

    jobs.runAll();
    const auto& composition = player->currentItem()->videoComposition();
    ASSERT_TRUE(composition);
    EXPECT_EQ(composition->renderSize, (FrameRenderSize{64, 32}));
    // The composition runs at 60 frames per second, although the movie is written with 30.
    EXPECT_EQ(composition->frameDuration, MovieTime::make(1, 60));
    // The movie's six frames, as long as the file says (the muxer may cut the last frame's
    // length).
    EXPECT_GT(composition->duration.seconds(), 0.15);
    EXPECT_LE(composition->duration.seconds(), 0.2 + 1e-6);
}

TEST_F(PlayerLayerViewTest, TurningOffBeforeTheBuildEndsDropsItsResult) {
    view.applyTextClarity(true);
    view.applyTextClarity(false);
    // The build still waits in the list with generation 1. Switching off moves on to 2, so the
    // late result must not reach the item.
    EXPECT_EQ(view.textClarityGeneration(), 2);
    jobs.runAll();
    EXPECT_FALSE(player->currentItem()->videoComposition());
    EXPECT_FALSE(view.textClarityEnabled());
}

TEST_F(PlayerLayerViewTest, ANewItemLosesNothingButTheOldItemsComposition) {
    view.applyTextClarity(true);
    jobs.runAll();
    // Keeps the first item alive after its replacement, so its composition can still be checked.
    const std::shared_ptr<PreviewPlayerItem> first = player->currentItem();
    ASSERT_TRUE(first->videoComposition());

    player->replaceCurrentItem(item("other.mov"));
    view.applyTextClarity(true);
    // The old composition is gone as soon as the new item is taken up, before the new build has
    // run.
    EXPECT_FALSE(first->videoComposition());
    jobs.runAll();
    EXPECT_TRUE(player->currentItem()->videoComposition());
    EXPECT_EQ(view.textClarityItem(), player->currentItem());

    // Without an item the state ends, and the composition goes with it.
    const std::shared_ptr<PreviewPlayerItem> second = player->currentItem();
    player->replaceCurrentItem(nullptr);
    view.applyTextClarity(true);
    EXPECT_FALSE(second->videoComposition());
    EXPECT_FALSE(view.textClarityEnabled());
    EXPECT_FALSE(view.textClarityItem());
}

TEST_F(PlayerLayerViewTest, AQuarterTurnedMovieGetsAnExchangedRenderSize) {
    player->replaceCurrentItem(item("turned.mov"));
    view.applyTextClarity(true);
    jobs.runAll();
    const auto& composition = player->currentItem()->videoComposition();
    ASSERT_TRUE(composition);
    EXPECT_EQ(composition->renderSize, (FrameRenderSize{32, 64}));
}

TEST_F(PlayerLayerViewTest, AMovieThatCannotBeReadBuildsNothing) {
    player->replaceCurrentItem(item("missing.mov"));
    EXPECT_EQ(player->currentItem()->status(), PreviewPlayerItemStatus::failed);
    view.applyTextClarity(true);
    jobs.runAll();
    EXPECT_FALSE(player->currentItem()->videoComposition());
    // The flag tells what was asked for, not whether a composition could be built.
    EXPECT_TRUE(view.textClarityEnabled());
}

TEST_F(PlayerLayerViewTest, TheViewShowsThePictureFittedAndSharpenedWithTextClarity) {
    PlayerLayerView description{player, PlayerVideoGravity::resizeAspect, false};
    description.updateView(view);
    // The 64 × 32 picture fills rows 16 to 48 of the view, so 4 and 60 are in the bars, 20 in the
    // bright half and 44 in the dark one.
    view.resize(64, 64);
    bool finished = false;
    player->seek(MovieTime::make(0, 600), MovieTime::make(0, 600), MovieTime::make(0, 600),
                 [&](bool f) { finished = f; });
    // Without a composition the seek completes before it returns, so no waiting is needed here.
    EXPECT_TRUE(finished);
    QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // A 2:1 picture in a square view: black bars above and below, bright then dark between.
    EXPECT_EQ(qGray(shown.pixel(32, 4)), 0);
    EXPECT_GT(qGray(shown.pixel(32, 20)), 170);
    EXPECT_LT(qGray(shown.pixel(32, 44)), 60);
    EXPECT_EQ(qGray(shown.pixel(32, 60)), 0);
    const PixelBuffer plain = player->displayedFrame();

    description.textClarityPreviewEnabled = true;
    description.updateView(view);
    jobs.runAll();
    ASSERT_TRUE(player->currentItem()->videoComposition());
    // The composed frame comes back from the render queue through the main queue (inline
    // here), so the completion marks the frame as shown.
    std::promise<void> shownSharpened;
    // This is a later frame than the plain one, but the painter looks only at the row, so both
    // hold the same picture before sharpening.
    player->seek(MovieTime::make(1, 30), MovieTime::make(0, 600), MovieTime::make(0, 600),
                 [&](bool) { shownSharpened.set_value(); });
    // The completion writes to a local promise through a reference, so the test must not leave
    // this scope before it has run.
    shownSharpened.get_future().wait();
    const PixelBuffer sharpened = player->displayedFrame();
    ASSERT_FALSE(sharpened.isEmpty());
    // Just above the edge the bright side gets brighter than the plain frame's.
    EXPECT_GT(sharpened.row(15)[1], plain.row(15)[1]);
    // Row 2 is far from the edge between rows 15 and 16, and sharpening leaves even areas as they
    // are.
    EXPECT_EQ(sharpened.row(2)[1], plain.row(2)[1]);
}

}  // namespace player_layer_view_tests
}  // namespace vexelo
