#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
}

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "../../Support/TestMedia.h"
#include "TestMovieWriter.h"
#include "Vexelo/Foundation/LargestPicture.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Foundation/PackagePath.h"
#include "Vexelo/Model/TimelineExportError.h"
#include "Vexelo/Platform/MediaFileError.h"
#include "Vexelo/Rendering/Frames/AssetFrameProvider.h"

namespace vexelo {
namespace asset_frame_provider_tests {

namespace fs = std::filesystem;
using namespace test_movies;

// The grey value of a pixel of a BGRA buffer (blue channel: the picture is grey).
int greyAt(const PixelBuffer& buffer, int x, int y) {
    return buffer.row(y)[x * 4];
}

// Which source frame an output frame shows, read back from its two halves.
int shownIndex(const PixelBuffer& buffer) {
    const auto step = [](int grey, int stepSize) {
        return static_cast<int>(std::lround(grey * 219.0 / 255.0 / stepSize));
    };
    const int y = buffer.height() / 2;
    const int low = step(greyAt(buffer, buffer.width() / 4, y), lowStep);
    const int high = step(greyAt(buffer, buffer.width() * 3 / 4, y), highStep);
    return high * 8 + low;
}

MovieTime seconds600(double s) {
    return MovieTime::fromSeconds(s, 600);
}

class AssetFrameProviderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        av_log_set_level(AV_LOG_ERROR);
        folder() =
            fs::temp_directory_path() / ("vexelo-asset-frames-" + std::to_string(::getpid()));
        fs::create_directories(folder());
        writeMovie(folder() / "index.mov", MovieRecipe{});
    }
    static void TearDownTestSuite() { fs::remove_all(folder()); }
    static fs::path& folder() {
        static fs::path path;
        return path;
    }
    static fs::path indexMovie() { return folder() / "index.mov"; }

    static AssetFrameProvider open(int fps = 30, FrameRenderSize size = {32, 24}) {
        return AssetFrameProvider(indexMovie(), fps, MovieTime::invalid(), true, size);
    }
};

TEST_F(AssetFrameProviderTest, EachRequestGetsTheFirstFrameAtOrAfterItsSnappedTime) {
    struct Row {
        const char* name;
        int fps;
        double request;
        int frame;
        double frameTime;
    };
    const std::vector<Row> rows = {
        {"snapsUpToTheGrid", 30, 1.02, 31, 31.0 / 30},
        {"exactFrame", 30, 0.5, 15, 0.5},
        {"negativeSnapsToZero", 30, -3, 0, 0},
        // A 10 fps grid over a 30 fps movie takes every third frame.
        {"coarserGrid", 10, 0.26, 9, 0.3},
        {"fpsZeroSnapsToWholeSeconds", 0, 1.4, 30, 1.0},
        {"fpsOneSnapsToWholeSeconds", 1, 1.6, 60, 2.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AssetFrameProvider provider = open(row.fps);
        const AssetFrame frame = provider.frame(seconds600(row.request));
        ASSERT_TRUE(frame.buffer);
        EXPECT_EQ(shownIndex(*frame.buffer), row.frame);
        EXPECT_NEAR(frame.time.seconds(), row.frameTime, 1e-9);
    }
}

TEST_F(AssetFrameProviderTest, ASnappedTimeIsStoredAtTimescale600) {
    // 1.02 s at 30 fps is 31/30 s, which the decoded frame at 31/30 s matches exactly.
    AssetFrameProvider provider = open();
    const AssetFrame frame = provider.frame(seconds600(1.02));
    EXPECT_EQ(frame.time, MovieTime::make(620, 600));
}

TEST_F(AssetFrameProviderTest, ARequestLessThanAFrameBackReusesTheScaledFrame) {
    AssetFrameProvider provider = open();
    const AssetFrame first = provider.frame(seconds600(2.0));
    const AssetFrame second = provider.frame(seconds600(1.99));
    ASSERT_TRUE(first.buffer && second.buffer);
    EXPECT_EQ(shownIndex(*second.buffer), 60);
    EXPECT_TRUE(second.buffer->sharesPixelsWith(*first.buffer));
    EXPECT_EQ(provider.scaledFrameCount(), 1);
    EXPECT_EQ(provider.readerRunCount(), 1);
}

TEST_F(AssetFrameProviderTest, ARequestFurtherBackRestartsThereAndReadsForwardAgain) {
    AssetFrameProvider provider = open();
    provider.frame(seconds600(2.0));
    const AssetFrame back = provider.frame(seconds600(1.5));
    ASSERT_TRUE(back.buffer);
    EXPECT_EQ(shownIndex(*back.buffer), 45);
    EXPECT_EQ(provider.readerRunCount(), 2);
    const AssetFrame forward = provider.frame(seconds600(1.6));
    ASSERT_TRUE(forward.buffer);
    EXPECT_EQ(shownIndex(*forward.buffer), 48);
    EXPECT_EQ(provider.readerRunCount(), 2);
}

// A movie in fragments that another file took the place of, as the background rewrite gives a
// recording its index at the end: the next run of the reader reads the new file, and the old one
// is let go of, its disk space with it.
TEST_F(AssetFrameProviderTest, AReaderMovesToTheMovieThatTookTheNameAtItsNextRun) {
    const fs::path movie = folder() / "recording.mov";
    const fs::path indexed = folder() / "indexed.mov";
    ASSERT_TRUE(testmedia::makeFragmentedAndIndexed(indexMovie(), movie, indexed));
    AssetFrameProvider provider(movie, 30, MovieTime::invalid(), true, {32, 24});
    const AssetFrame before = provider.frame(seconds600(2.0));
    ASSERT_TRUE(before.buffer);
    EXPECT_EQ(shownIndex(*before.buffer), 60);
    fs::rename(indexed, movie);
    ASSERT_TRUE(testmedia::holdsRemovedFile(movie)) << "the fragments, read until the next run";
    const AssetFrame back = provider.frame(seconds600(1.5));
    ASSERT_TRUE(back.buffer);
    EXPECT_EQ(shownIndex(*back.buffer), 45);
    EXPECT_EQ(provider.readerRunCount(), 2);
    EXPECT_FALSE(testmedia::holdsRemovedFile(movie));
    const AssetFrame forward = provider.frame(seconds600(2.5));
    ASSERT_TRUE(forward.buffer);
    EXPECT_EQ(shownIndex(*forward.buffer), 75);
}

TEST_F(AssetFrameProviderTest, AJumpFarAheadStartsANewRunInsteadOfDecodingEveryFrame) {
    // A preview's first frame in the middle of an hour must not decode the half hour before it.
    AssetFrameProvider provider = open();
    const AssetFrame near = provider.frame(seconds600(0.5));
    ASSERT_TRUE(near.buffer);
    EXPECT_EQ(provider.readerRunCount(), 1);
    const AssetFrame far = provider.frame(seconds600(2.9));
    ASSERT_TRUE(far.buffer);
    EXPECT_EQ(shownIndex(*far.buffer), 87);
    EXPECT_EQ(provider.readerRunCount(), 2);
    AssetFrameProvider fresh = open();
    const AssetFrame first = fresh.frame(seconds600(2.5));
    ASSERT_TRUE(first.buffer);
    EXPECT_EQ(shownIndex(*first.buffer), 75);
    EXPECT_EQ(fresh.readerRunCount(), 2);
}

TEST_F(AssetFrameProviderTest, ForwardReadingMatchesEveryFrameOfTheMovie) {
    AssetFrameProvider provider = open();
    for (int i = 0; i < 90; ++i) {
        const AssetFrame frame = provider.frame(seconds600(i / 30.0));
        ASSERT_TRUE(frame.buffer) << i;
        ASSERT_EQ(shownIndex(*frame.buffer), i);
    }
    EXPECT_EQ(provider.readerRunCount(), 1);
    EXPECT_EQ(provider.scaledFrameCount(), 90);
}

bool samePixels(const PixelBuffer& a, const PixelBuffer& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.row(y), b.row(y), std::size_t(a.width()) * 4) != 0) return false;
    return true;
}

TEST_F(AssetFrameProviderTest, DeferredFramesConvertElsewhereToTheSameFrames) {
    AssetFrameProvider direct = open(30, {40, 30});
    AssetFrameProvider deferring = open(30, {40, 30});
    std::vector<PixelBuffer> expected;
    std::vector<DeferredAssetFrame> deferred;
    // 60 fps output of a 30 fps movie: each decoded frame but the first is asked for twice.
    for (int i = 0; i < 120; ++i) {
        const MovieTime t = seconds600(i / 60.0);
        const AssetFrame frame = direct.frame(t);
        ASSERT_TRUE(frame.buffer) << i;
        expected.push_back(*frame.buffer);
        deferred.push_back(deferring.deferredFrame(t));
        ASSERT_TRUE(deferred.back().hasFrame()) << i;
        EXPECT_EQ(deferred.back().time(), frame.time) << i;
    }
    // Converted on four threads at once, every frame kept until all are done. The first frame is
    // converted before them, so its buffer is surely among the few the provider keeps for reuse
    // (checked below); which of the others' buffers are kept depends on the threads' order.
    std::vector<std::optional<PixelBuffer>> converted(deferred.size());
    converted[0] = deferred[0].buffer();
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread)
        threads.emplace_back([&, thread] {
            for (std::size_t i = std::size_t(thread); i < deferred.size(); i += 4)
                if (i != 0) converted[i] = deferred[i].buffer();
        });
    for (std::thread& thread : threads) thread.join();
    for (std::size_t i = 0; i < deferred.size(); ++i) {
        ASSERT_TRUE(converted[i]) << i;
        EXPECT_TRUE(samePixels(*converted[i], expected[i])) << i;
        EXPECT_EQ(shownIndex(*converted[i]), int(i + 1) / 2) << i;
    }
    // The two requests of one decoded frame share one conversion.
    EXPECT_TRUE(converted[7]->sharesPixelsWith(*converted[8]));
    EXPECT_EQ(deferring.scaledFrameCount(), 61);
    EXPECT_EQ(deferring.readerRunCount(), 1);

    // Released buffers are converted into again; held ones stay intact.
    const std::uint8_t* released = converted[0]->data();
    converted.erase(converted.begin(), converted.begin() + 2);
    deferred.erase(deferred.begin(), deferred.begin() + 2);
    const DeferredAssetFrame later = deferring.deferredFrame(seconds600(2.5));
    const std::optional<PixelBuffer> laterPixels = later.buffer();
    ASSERT_TRUE(laterPixels);
    EXPECT_EQ(laterPixels->data(), released);
    EXPECT_EQ(shownIndex(*laterPixels), 75);
    for (std::size_t i = 0; i < converted.size(); ++i)
        EXPECT_EQ(shownIndex(*converted[i]), int(i + 3) / 2) << i;
    EXPECT_FALSE(DeferredAssetFrame().hasFrame());
    EXPECT_FALSE(DeferredAssetFrame().buffer());
}

TEST_F(AssetFrameProviderTest, DeferredFramesOutliveTheirProvider) {
    std::vector<DeferredAssetFrame> deferred;
    {
        AssetFrameProvider provider = open(30, {40, 30});
        for (int i = 0; i < 12; ++i)
            deferred.push_back(provider.deferredFrame(seconds600(i / 30.0)));
    }
    // The decoded pictures they hold stay valid after the decoder and its memory are gone.
    for (std::size_t i = 0; i < deferred.size(); ++i) {
        const std::optional<PixelBuffer> pixels = deferred[i].buffer();
        ASSERT_TRUE(pixels) << i;
        EXPECT_EQ(shownIndex(*pixels), int(i)) << i;
    }
}

// The decoded picture is handed out only where converting it gives the frame: at its own size
// and upright. It converts to the frame's very bytes.
TEST_F(AssetFrameProviderTest, DeferredFramesHandOutThePictureOnlyWhereItIsTheFrame) {
    if (!planarConversionAvailable()) GTEST_SKIP() << "no vector instructions for the converter";
    writeMovie(folder() / "planar-turned.mov", MovieRecipe{.displayRotation = 90.0});
    struct Case {
        const char* name;
        fs::path movie;
        FrameRenderSize size;
        bool handedOut;
    };
    const Case cases[] = {
        {"own size", indexMovie(), {64, 48}, true},
        {"scaled", indexMovie(), {32, 24}, false},
        {"turned", folder() / "planar-turned.mov", {48, 64}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        AssetFrameProvider provider(k.movie, 30, MovieTime::invalid(), true, k.size);
        const DeferredAssetFrame deferred = provider.deferredFrame(seconds600(0.2));
        const std::optional<HeldPlanarPicture> planar = deferred.planarPicture();
        ASSERT_EQ(planar.has_value(), k.handedOut);
        if (!planar) continue;
        const std::optional<PixelBuffer> frame = deferred.buffer();
        ASSERT_TRUE(frame);
        // Asked for after the frame was converted, the picture is still there.
        ASSERT_TRUE(deferred.planarPicture());
        PixelBuffer converted(planar->picture.width, planar->picture.height);
        convertPlanarToBGRA(planar->picture, planar->factors, converted);
        EXPECT_TRUE(samePixels(converted, *frame));
    }
}

TEST_F(AssetFrameProviderTest, PicturesOfAnOddSizeDecodeExactly) {
    // Widths and heights that are no multiple of the decoder's blocks or of any alignment: its
    // pictures are padded, their planes laid out apart.
    const fs::path movie = folder() / "odd.mov";
    MovieRecipe recipe;
    recipe.width = 90;
    recipe.height = 38;
    recipe.frames = 48;
    writeMovie(movie, recipe);
    AssetFrameProvider provider(movie, 30, MovieTime::invalid(), true, {90, 38});
    for (int i = 0; i < 40; ++i) {
        const AssetFrame frame = provider.frame(seconds600(i / 30.0));
        ASSERT_TRUE(frame.buffer) << i;
        ASSERT_EQ(shownIndex(*frame.buffer), i);
        // Every row of the picture, the last included, holds the picture, not stray memory.
        EXPECT_EQ(greyAt(*frame.buffer, 10, 37), greyAt(*frame.buffer, 10, 0)) << i;
        EXPECT_EQ(greyAt(*frame.buffer, 80, 37), greyAt(*frame.buffer, 80, 0)) << i;
    }
}

TEST_F(AssetFrameProviderTest, AFrameStillHeldIsNeverOverwrittenAndAReleasedOneIsReused) {
    AssetFrameProvider provider = open();
    const AssetFrame held = provider.frame(seconds600(0.5));
    ASSERT_TRUE(held.buffer);
    const AssetFrame next = provider.frame(seconds600(0.6));
    ASSERT_TRUE(next.buffer);
    EXPECT_EQ(shownIndex(*held.buffer), 15);
    EXPECT_EQ(shownIndex(*next.buffer), 18);
    EXPECT_FALSE(next.buffer->sharesPixelsWith(*held.buffer));

    // Once only the provider holds its last frame, the next frame is scaled into that memory.
    const std::uint8_t* released = nullptr;
    {
        const AssetFrame once = provider.frame(seconds600(0.7));
        ASSERT_TRUE(once.buffer);
        released = once.buffer->data();
    }
    const AssetFrame reused = provider.frame(seconds600(0.8));
    ASSERT_TRUE(reused.buffer);
    EXPECT_EQ(reused.buffer->data(), released);
    EXPECT_EQ(shownIndex(*reused.buffer), 24);
    EXPECT_EQ(shownIndex(*held.buffer), 15);
}

TEST_F(AssetFrameProviderTest, AnyEarlierFrameReleasedIsReusedWhileTheOthersStayIntact) {
    // A caller drawing several frames at once lets them go in any order.
    AssetFrameProvider provider = open();
    std::optional<AssetFrame> first = provider.frame(seconds600(0.1));
    const AssetFrame second = provider.frame(seconds600(0.2));
    const AssetFrame third = provider.frame(seconds600(0.3));
    ASSERT_TRUE(first && first->buffer && second.buffer && third.buffer);
    const std::uint8_t* released = first->buffer->data();
    first.reset();

    const AssetFrame next = provider.frame(seconds600(0.4));
    ASSERT_TRUE(next.buffer);
    EXPECT_EQ(next.buffer->data(), released);
    EXPECT_EQ(shownIndex(*next.buffer), 12);
    EXPECT_EQ(shownIndex(*second.buffer), 6);
    EXPECT_EQ(shownIndex(*third.buffer), 9);
}

TEST_F(AssetFrameProviderTest, ASlowerMovieGivesTheFrameAtOrAfterEachOutputTime) {
    // A 10 fps movie read for 30 fps output: each output time gets the next source frame that
    // starts at or after it, and one source frame serves several output frames.
    MovieRecipe slow;
    slow.fps = 10;
    slow.frames = 20;
    const fs::path movie = folder() / "slow.mov";
    writeMovie(movie, slow);
    AssetFrameProvider provider(movie, 30, MovieTime::invalid(), true, {32, 24});
    const std::vector<std::pair<int, int>> outputToSource = {{0, 0}, {1, 1},  {2, 1},  {3, 1},
                                                             {4, 2}, {10, 4}, {11, 4}, {30, 10}};
    for (const auto& [output, source] : outputToSource) {
        const AssetFrame frame = provider.frame(seconds600(output / 30.0));
        ASSERT_TRUE(frame.buffer) << output;
        EXPECT_EQ(shownIndex(*frame.buffer), source) << output;
        EXPECT_NEAR(frame.time.seconds(), source / 10.0, 1e-9) << output;
    }
    EXPECT_EQ(provider.scaledFrameCount(), 5);
    EXPECT_EQ(provider.readerRunCount(), 1);
}

TEST_F(AssetFrameProviderTest, BeyondTheEndTheLastFrameComesWithItsOwnTime) {
    AssetFrameProvider provider = open();
    const AssetFrame frame = provider.frame(seconds600(7.0));
    ASSERT_TRUE(frame.buffer);
    EXPECT_EQ(shownIndex(*frame.buffer), 89);
    EXPECT_NEAR(frame.time.seconds(), 89.0 / 30, 1e-9);
    EXPECT_EQ(provider.frame(seconds600(9.0)).time, frame.time);
}

TEST_F(AssetFrameProviderTest, AStartTimeBeginsReadingThereUnlessReadingFromTheStart) {
    AssetFrameProvider fromStart(indexMovie(), 30, seconds600(2.5), true, {32, 24});
    const AssetFrame early = fromStart.frame(seconds600(0.1));
    ASSERT_TRUE(early.buffer);
    EXPECT_EQ(shownIndex(*early.buffer), 3);

    AssetFrameProvider limited(indexMovie(), 30, seconds600(2.5), false, {32, 24});
    const AssetFrame still = limited.frame(seconds600(2.5));
    ASSERT_TRUE(still.buffer);
    EXPECT_EQ(shownIndex(*still.buffer), 75);
    // Going back more than a frame from there starts a new run.
    const AssetFrame before = limited.frame(seconds600(1.0));
    ASSERT_TRUE(before.buffer);
    EXPECT_EQ(shownIndex(*before.buffer), 30);
}

TEST_F(AssetFrameProviderTest, FramesFillTheRenderSize) {
    AssetFrameProvider provider(indexMovie(), 30, MovieTime::invalid(), true, {96, 20});
    const AssetFrame frame = provider.frame(seconds600(1.0));
    ASSERT_TRUE(frame.buffer);
    EXPECT_EQ(frame.buffer->width(), 96);
    EXPECT_EQ(frame.buffer->height(), 20);
    EXPECT_EQ(shownIndex(*frame.buffer), 30);
    EXPECT_EQ(frame.buffer->row(10)[3], 255);  // opaque
}

TEST_F(AssetFrameProviderTest, TheDisplayMatrixTurnsThePictureBeforeScaling) {
    // A bright top-left quarter on a dark 64 × 32 picture.
    const LumaPainter corner = [](int, int x, int y, int width, int height) {
        return x < width / 2 && y < height / 2 ? 235 : 16;
    };
    struct Row {
        const char* name;
        double clockwise;
        // Which quarter of the shown picture is bright: left?, top?
        bool left;
        bool top;
    };
    const std::vector<Row> rows = {
        {"quarterTurnClockwise", 90, false, true},
        {"quarterTurnCounterClockwise", -90, true, false},
        {"halfTurn", 180, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path movie = folder() / (std::string(row.name) + ".mov");
        writeMovie(movie, {64, 32, 3, 30, row.clockwise, corner});
        const FrameRenderSize size =
            std::fabs(row.clockwise) == 90 ? FrameRenderSize{16, 32} : FrameRenderSize{32, 16};
        AssetFrameProvider provider(movie, 30, MovieTime::invalid(), true, size);
        const AssetFrame frame = provider.frame(seconds600(0));
        ASSERT_TRUE(frame.buffer);
        const PixelBuffer& b = *frame.buffer;
        AssetFrameProvider deferring(movie, 30, MovieTime::invalid(), true, size);
        const std::optional<PixelBuffer> deferred = deferring.deferredFrame(seconds600(0)).buffer();
        ASSERT_TRUE(deferred);
        EXPECT_TRUE(samePixels(*deferred, b));
        const int x = row.left ? b.width() / 4 : b.width() * 3 / 4;
        const int y = row.top ? b.height() / 4 : b.height() * 3 / 4;
        EXPECT_GT(greyAt(b, x, y), 200);
        EXPECT_LT(greyAt(b, b.width() - 1 - x, y), 40);
        EXPECT_LT(greyAt(b, x, b.height() - 1 - y), 40);
    }
}

TEST_F(AssetFrameProviderTest, FilesWithoutPicturesOrMoviesAreRefused) {
    const fs::path text = folder() / "notes.mov";
    std::ofstream(text) << "not a movie";
    EXPECT_THROW(AssetFrameProvider(text, 30, MovieTime::invalid(), true, {32, 24}),
                 MediaFileError);
    EXPECT_THROW(
        AssetFrameProvider(folder() / "missing.mov", 30, MovieTime::invalid(), true, {32, 24}),
        MediaFileError);

    // A sound-only file: the container opens, but there is no video track.
    const fs::path sound = folder() / "tone.wav";
    {
        std::ofstream out(sound, std::ios::binary);
        const std::uint32_t dataBytes = 4800 * 2;
        const auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        const auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        out.write("RIFF", 4);
        u32(36 + dataBytes);
        out.write("WAVEfmt ", 8);
        u32(16);
        u16(1);
        u16(1);
        u32(48000);
        u32(96000);
        u16(2);
        u16(16);
        out.write("data", 4);
        u32(dataBytes);
        for (std::uint32_t i = 0; i < dataBytes / 2; ++i) u16(0);
    }
    try {
        AssetFrameProvider(sound, 30, MovieTime::invalid(), true, {32, 24});
        FAIL() << "a file without video opened";
    } catch (const TimelineExportError& error) {
        EXPECT_EQ(error.kind(), TimelineExportError::Kind::videoTrackMissing);
    }
}

TEST_F(AssetFrameProviderTest, PackageMediaPathsLeavingThePackageAreRefusedAndLogged) {
    const fs::path package = folder() / "Demo.vexelo";
    fs::create_directories(package / "media");
    fs::copy_file(indexMovie(), package / "media" / "clip.mov",
                  fs::copy_options::overwrite_existing);
    std::vector<std::string> logged;
    Logger::setSink([&](LogLevel, std::string_view category, std::string_view message) {
        if (category == "com.kelvar.AssetFrameProvider") logged.emplace_back(message);
    });
    const auto provider = AssetFrameProvider::openPackageMedia(
        package, "media/clip.mov", 30, MovieTime::invalid(), true, {32, 24});
    const AssetFrame frame = provider->frame(seconds600(1.0));
    ASSERT_TRUE(frame.buffer);
    EXPECT_EQ(shownIndex(*frame.buffer), 30);
    EXPECT_TRUE(logged.empty());

    for (const char* path : {"../index.mov", "/etc/passwd"}) {
        SCOPED_TRACE(path);
        EXPECT_THROW(AssetFrameProvider::openPackageMedia(package, path, 30, MovieTime::invalid(),
                                                          true, {32, 24}),
                     PackagePathError);
    }
    Logger::setSink({});
    EXPECT_EQ(logged.size(), 2u);
}

// A movie whose frames are past the largest picture is refused before a frame is decoded, with
// the words every reader of frames uses.
TEST(AssetFrameProviderBounds, FramesPastTheLargestPictureAreNeverDecoded) {
    testmedia::TemporaryFolder folder;
    const fs::path movie = folder / "wide.nut";
    ASSERT_TRUE(testmedia::runFFmpeg({"-f", "lavfi", "-i", "color=c=gray:s=16400x16:r=10:d=0.3",
                                      "-c:v", "rawvideo", "-pix_fmt", "yuv420p", movie.string()}));
    try {
        AssetFrameProvider provider(movie, 30, MovieTime::invalid(), true, {32, 24});
        ADD_FAILURE() << "opened";
    } catch (const TimelineExportError& error) {
        EXPECT_EQ(error.payload(), frameDecodeRefusal("wide.nut", 16400, 16));
    }
}

}  // namespace asset_frame_provider_tests
}  // namespace vexelo
