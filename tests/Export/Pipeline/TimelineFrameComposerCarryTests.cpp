// A composer made for a later revision of a project from the composer before it draws exactly
// what a fresh composer of that revision draws, whatever it took over.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>

#include "../../Support/OffscreenApplication.h"
#include "../../Support/TestMedia.h"
#include "Vexelo/Export/Pipeline/TimelineFrameComposer.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Webcam/Preview/SharedTimelinePreviewCache.h"

namespace vexelo {
namespace composercarry {

// Called from the CarryPackage constructor, so each test has its offscreen application before it
// makes a composer.
void ensureComposerTestApplication() {
    testsupport::ensureOffscreenApplication<QGuiApplication>("ExportPipelineTests");
}

bool ffmpeg(std::vector<std::string> arguments) {
    return testmedia::runFFmpeg(std::move(arguments));
}

// Moving pictures, so a frame of another time or file shows: a 3 s screen movie and camera
// movie with a key frame a second, two other screen movies of the same size, and pictures.
const std::filesystem::path& composerMedia() {
    // Declared before `made`, because the lambda below writes into this folder. Both are function
    // statics, so the media are made once per run and each package copies from them.
    static testmedia::TemporaryFolder folder;
    // The chain of && stops at the first movie or picture that fails. The result is remembered, so
    // after a failure each later call throws as well instead of trying again.
    static const bool made = [] {
        const auto movie = [](const std::string& source, const std::filesystem::path& file) {
            // At 30 frames a second, "-g 30" puts at most 30 frames between key frames. A frame at
            // 0.5 s is therefore decoded from the key frame at 0, not found directly.
            return ffmpeg({"-f", "lavfi", "-i", source, "-t", "3", "-c:v", "mpeg4", "-q:v", "3",
                           "-g", "30", "-pix_fmt", "yuv420p", file.string()});
        };
        const auto picture = [](const std::string& source, const std::filesystem::path& file) {
            return ffmpeg({"-f", "lavfi", "-i", source, "-frames:v", "1", file.string()});
        };
        return movie("testsrc2=size=320x180:rate=30", folder / "recording.mov") &&
               movie("testsrc=size=320x180:rate=30", folder / "other-recording.mov") &&
               movie("testsrc=size=160x120:rate=30", folder / "webcam.mov") &&
               picture("color=c=red:s=100x50", folder / "logo.png") &&
               picture("color=c=blue:s=60x60", folder / "badge.png") &&
               picture("color=c=yellow:s=60x40", folder / "badge2.png") &&
               picture("testsrc=size=320x180", folder / "backdrop.png") &&
               picture("smptebars=size=320x180", folder / "backdrop2.png");
    }();
    if (!made) throw std::runtime_error("ffmpeg could not make the composer test media");
    return folder.path();
}

// Adding 10 keeps the number at two digits, which completes the twelve digits of the last group:
// idOf(1) ends in 11, idOf(8) in 18. That holds for n from 0 to 89; from 90 on the group would be
// a digit too long.
Uuid idOf(int n) {
    return Uuid::fromString("00000000-0000-0000-0000-0000000000" + std::to_string(10 + n)).value();
}

// A package of its own with a recording, a camera, a picture backdrop, a watermark and a placed
// picture.
class CarryPackage {
public:
    CarryPackage() {
        ensureComposerTestApplication();
        const std::filesystem::path& media = composerMedia();
        package = m_folder / "demo.vexelo";
        // Makes the package folder and its assets folder in one call. The copies below give no
        // overwrite option, so they rely on the folder being new: copy_file fails on a file that
        // is already there.
        std::filesystem::create_directories(package / "assets");
        for (const char* name : {"recording.mov", "other-recording.mov", "webcam.mov"})
            std::filesystem::copy_file(media / name, package / name);
        for (const char* name :
             {"logo.png", "badge.png", "badge2.png", "backdrop.png", "backdrop2.png"})
            std::filesystem::copy_file(media / name, package / "assets" / name);
        // The starting project doesn't use this drawing; later edits take it as the watermark and
        // as a placed picture. It is twice as wide as high, like logo.png, so changing the
        // watermark to it keeps the proportions.
        testmedia::writeBytes(package / "assets/logo.svg",
                              R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100">)"
                              R"(<rect width="200" height="100" fill="#f0f"/>)"
                              R"(<circle cx="100" cy="50" r="40" fill="#0ff"/></svg>)");

        project.packageURL = package;
        project.mediaURL = package / "recording.mov";
        project.duration = 3;
        project.sourceDuration = 3;
        project.outPoint = 3;
        project.outputAspectPreset = TimelineOutputAspectPreset::ratio16x9;
        TimelineTrack screen;
        screen.id = "screen";
        screen.kind = TimelineTrackKind::screencast;
        screen.isVisible = true;
        TimelineTrack camera;
        camera.id = "camera";
        camera.kind = TimelineTrackKind::webcam;
        camera.isVisible = true;
        TimelineTrack overlays;
        overlays.id = "overlays";
        overlays.kind = TimelineTrackKind::overlays;
        overlays.isVisible = true;
        // The order counts: the edits that hide and show the camera reach it as tracks[1].
        project.tracks = {screen, camera, overlays};
        TimelineTrackClip s;
        s.id = idOf(1);
        s.trackID = "screen";
        s.end = s.sourceEnd = 3;
        // Copied after the end times are set, so the camera clip covers the same 3 s as the screen
        // clip and differs only in id and track.
        TimelineTrackClip c = s;
        c.id = idOf(2);
        c.trackID = "camera";
        // The screen clip comes first; the trimming edit takes it as trackClips[0] and puts the
        // camera clip back from trackClips[1].
        project.trackClips = {s, c};

        project.backgroundSettings.isEnabled = true;
        project.backgroundSettings.mode = TimelineBackgroundMode::image;
        project.backgroundSettings.imageAssetPath = "assets/backdrop.png";
        project.backgroundSettings.padding = 0.08;
        project.watermarkSettings.isEnabled = true;
        project.watermarkSettings.imageAssetPath = "assets/logo.png";
        project.watermarkSettings.opacity = 1;
        project.visualAssetLibrary = {libraryItem(3, "assets/badge.png", 60, 60)};
        // The placement names its library item by id, so idOf(3) here must match the item made in
        // the line above. Ids 1 and 2 belong to the clips, and the edits go on from 5.
        project.visualAssets = {placement(4, idOf(3), {0.4, 0.1, 0.15, 0.25})};
    }

    static TimelineVisualAssetLibraryItem libraryItem(int n, const std::string& path, int width,
                                                      int height) {
        TimelineVisualAssetLibraryItem item;
        item.id = idOf(n);
        item.originalFilename = std::filesystem::path(path).filename().string();
        item.relativePath = path;
        item.contentTypeIdentifier = "public.png";
        item.pixelWidth = width;
        item.pixelHeight = height;
        return item;
    }

    static TimelineVisualAsset placement(int n, const Uuid& item, TimelineNormalizedRect frame) {
        TimelineVisualAsset placed;
        placed.id = idOf(n);
        placed.assetID = item;
        placed.startTime = 0;
        placed.endTime = 3;
        placed.frame = frame;
        return placed;
    }

    std::filesystem::path package;
    TimelineProject project;

private:
    // `package` is a path inside this folder, so a test declares its CarryPackage before its
    // composers: locals go in reverse order, and the composers are gone before the folder's owner
    // is.
    testmedia::TemporaryFolder m_folder;
};

// Compares the four bytes of each pixel row by row, so whatever lies between the end of one row
// and the start of the next doesn't count. An empty buffer equals nothing, not even another empty
// one, so two composers that both draw nothing don't pass as equal.
bool samePixels(const PixelBuffer& a, const PixelBuffer& b) {
    if (a.width() != b.width() || a.height() != b.height() || a.isEmpty()) return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.row(y), b.row(y), std::size_t(a.width()) * 4) != 0) return false;
    return true;
}

constexpr int composerWidth = 320;
constexpr int composerHeight = 180;
// A later time and then an earlier one: the kept readers decode forward, then start again.
constexpr double probeTimes[] = {1.5, 0.5};

std::vector<PixelBuffer> framesNow(TimelineFrameComposer& composer) {
    std::vector<PixelBuffer> frames;
    // Cloned because the frames are kept past the next compose call and past the moment the
    // composer itself is moved from.
    for (const double t : probeTimes) frames.push_back(composer.compose(t).clone());
    return frames;
}

// Composes `after` with a composer carried over from `composer`, which drew `old` at the probe
// times, and checks it against a fresh composer's frames; the picture must have changed, or the
// check would pass with the old one.
void expectCarriedFramesAreFresh(std::unique_ptr<TimelineFrameComposer>& composer,
                                 const std::vector<PixelBuffer>& old, const TimelineProject& after,
                                 const std::string& edit, int width = composerWidth,
                                 int height = composerHeight, int frameRate = 30) {
    SCOPED_TRACE(edit);
    // The new composer is built completely before the assignment destroys the old one, so what it
    // takes over still has a living owner while it is handed across. Afterwards the caller's
    // pointer holds the new composer, ready for the next edit.
    composer = std::make_unique<TimelineFrameComposer>(after, width, height, frameRate,
                                                       std::move(*composer));
    // Built from the project alone and asked for the same times in the same order, so what was
    // carried over is the only difference between the two.
    TimelineFrameComposer fresh(after, width, height, frameRate);
    bool changed = false;
    for (std::size_t i = 0; i < std::size(probeTimes); ++i) {
        const PixelBuffer carried = composer->compose(probeTimes[i]);
        EXPECT_TRUE(samePixels(carried, fresh.compose(probeTimes[i]))) << "at " << probeTimes[i];
        // One differing probe time is enough, since an edit need not show at both. The size of
        // `old` must match probeTimes, which holds for the result of framesNow.
        changed = changed || !samePixels(carried, old[i]);
    }
    EXPECT_TRUE(changed) << "the edit shows nothing";
}

TEST(TimelineFrameComposerCarry, AfterEachKindOfEditTheFramesAreAFreshComposersByteForByte) {
    CarryPackage package;
    using Edit = std::function<void(TimelineProject&)>;
    // The edits run in this order and each works on the project the one before left. Some depend
    // on that: the resized drawing needs the SVG watermark, the changed key needs the green
    // screen, and the shown camera needs the hidden one.
    const std::pair<const char*, Edit> edits[] = {
        {"a picture moved",
         [](TimelineProject& p) {
             p.visualAssets.update(0, [](TimelineVisualAsset& a) { a.frame.x += 0.1; });
         }},
        {"a picture resized",
         [](TimelineProject& p) {
             // Assigns a new list holding just this picture, so the edit must come before those
             // that place further pictures. The width goes from 0.15 to 0.24 and the height from
             // 0.25 to 0.4, which keeps the shape.
             TimelineVisualAsset placed = p.visualAssets[0];
             placed.frame.width *= 1.6;
             placed.frame.height *= 1.6;
             p.visualAssets = {placed};
         }},
        {"the camera moved",
         [](TimelineProject& p) {
             p.webcamPipPositionX = 0.3;
             p.webcamPipPositionY = 0.35;
         }},
        {"the watermark moved", [](TimelineProject& p) { p.watermarkSettings.frame.x -= 0.3; }},
        {"the watermark a drawing",
         [](TimelineProject& p) { p.watermarkSettings.imageAssetPath = "assets/logo.svg"; }},
        {"the drawing resized",
         [](TimelineProject& p) {
             p.watermarkSettings.frame.width *= 1.5;
             p.watermarkSettings.frame.height *= 1.5;
         }},
        {"the backdrop padded", [](TimelineProject& p) { p.backgroundSettings.padding = 0.16; }},
        {"another backdrop",
         [](TimelineProject& p) { p.backgroundSettings.imageAssetPath = "assets/backdrop2.png"; }},
        {"the backdrop a colour",
         [](TimelineProject& p) {
             // Only the mode and colour change; the picture's path stays set and the padding stays
             // at the 0.16 of an earlier edit.
             p.backgroundSettings.mode = TimelineBackgroundMode::color;
             p.backgroundSettings.solidColor = {0.2, 0.6, 0.9, 1};
         }},
        {"the camera colour-corrected",
         [](TimelineProject& p) { p.webcamColorCorrectionSettings.saturation = 0.1; }},
        {"the camera keyed",
         [](TimelineProject& p) {
             p.webcamBackgroundMode = TimelineWebcamBackgroundMode::removed;
             p.webcamMatteMethod = TimelineWebcamMatteMethod::greenScreen;
         }},
        {"the key changed",
         [](TimelineProject& p) {
             // Keeps the matte method of the edit before and changes only its settings, so a matte
             // made with the old key must not be drawn again.
             p.greenScreenSettings.keyColor = {0.9, 0.9, 0.1, 1};
             p.greenScreenSettings.tolerance = 0.4;
         }},
        {"the screen clip trimmed",
         [](TimelineProject& p) {
             TimelineTrackClip clip = p.trackClips[0];
             // The source span 3 − 0.7 = 2.3 s equals the new end, so the clip is cut without a
             // change of speed: 1.5 s on the timeline now shows 2.2 s of the movie. The camera
             // clip keeps its 3 s.
             clip.sourceStart = 0.7;
             clip.sourceEnd = 3;
             clip.end = 2.3;
             p.trackClips = {clip, p.trackClips[1]};
         }},
        {"another picture placed",
         [](TimelineProject& p) {
             p.visualAssetLibrary.push_back(
                 CarryPackage::libraryItem(5, "assets/badge2.png", 60, 40));
             p.visualAssets.push_back(CarryPackage::placement(6, idOf(5), {0.1, 0.6, 0.2, 0.2}));
         }},
        {"a drawing placed",
         [](TimelineProject& p) {
             // The watermark already draws this same file at another size, so one drawing is now
             // needed at two sizes in one frame.
             p.visualAssetLibrary.push_back(
                 CarryPackage::libraryItem(7, "assets/logo.svg", 200, 100));
             p.visualAssets.push_back(CarryPackage::placement(8, idOf(7), {0.6, 0.5, 0.1, 0.1}));
         }},
        {"the placed drawing resized",
         [](TimelineProject& p) {
             // Works on a copy of the list and assigns it whole. The last entry is the drawing
             // placed by the edit before, so the two must stay next to each other.
             std::vector<TimelineVisualAsset> placed(p.visualAssets.begin(), p.visualAssets.end());
             placed.back().frame.width = 0.3;
             placed.back().frame.height = 0.3;
             p.visualAssets = placed;
         }},
        {"the camera hidden", [](TimelineProject& p) { p.tracks[1].isVisible = false; }},
        {"the camera shown", [](TimelineProject& p) { p.tracks[1].isVisible = true; }},
    };
    TimelineProject project = package.project;
    auto composer = std::make_unique<TimelineFrameComposer>(project, composerWidth, composerHeight);
    // One composer line runs through all the edits, so whatever is taken over may come from
    // several revisions back, not just the last one.
    for (const auto& [name, edit] : edits) {
        TimelineProject edited = project;
        edit(edited);
        // framesNow makes the old composer draw before it is handed over, so there are used
        // readers and pictures to carry. The composer goes in by reference and is moved from only
        // inside the call, after all arguments are ready.
        expectCarriedFramesAreFresh(composer, framesNow(*composer), edited, name);
        project = edited;
    }
}

// Sets the file's time of writing a little later, as a rewrite would.
void touchLater(const std::filesystem::path& file) {
    // Adding 2 s makes the time differ from the earlier file's even where the file system keeps
    // times coarsely and the copy follows the first write at once.
    std::filesystem::last_write_time(
        file, std::filesystem::last_write_time(file) + std::chrono::seconds(2));
}

TEST(TimelineFrameComposerCarry, AFileWrittenAgainOrAnotherGridOrSizeIsOpenedAgain) {
    CarryPackage package;
    TimelineProject project = package.project;
    auto composer = std::make_unique<TimelineFrameComposer>(project, composerWidth, composerHeight);
    // The project stays the same; only the files under it are written again.
    const struct {
        const char* name;
        const char* from;
        const char* to;
    } rewrites[] = {
        {"the recording rewritten", "other-recording.mov", "recording.mov"},
        {"the placed picture rewritten", "assets/badge2.png", "assets/badge.png"},
        {"the backdrop rewritten", "assets/backdrop2.png", "assets/backdrop.png"},
        {"the watermark rewritten", "assets/badge.png", "assets/logo.png"},
        {"the camera movie rewritten", "recording.mov", "webcam.mov"},
    };
    for (const auto& rewrite : rewrites) {
        // Drawn before the file is replaced, so the composer has the old contents in hand and
        // `old` shows them.
        const std::vector<PixelBuffer> old = framesNow(*composer);
        const std::filesystem::path to = package.package / rewrite.to;
        std::filesystem::copy_file(package.package / rewrite.from, to,
                                   std::filesystem::copy_options::overwrite_existing);
        touchLater(to);
        // The same project goes in again, so nothing in it hints at a change; the new frames can
        // only come from looking at the files.
        expectCarriedFramesAreFresh(composer, old, project, rewrite.name);
    }

    // At 1.04 s a 30 fps grid shows the movie's frame 31, a 24 fps grid its frame 30.
    const PixelBuffer on30 = composer->compose(1.04).clone();
    composer = std::make_unique<TimelineFrameComposer>(project, composerWidth, composerHeight, 24,
                                                       std::move(*composer));
    TimelineFrameComposer fresh24(project, composerWidth, composerHeight, 24);
    const PixelBuffer on24 = composer->compose(1.04);
    EXPECT_TRUE(samePixels(on24, fresh24.compose(1.04)));
    // Makes sure the two grids really show different frames; otherwise a picture kept from the 30
    // fps grid would pass the check above.
    EXPECT_FALSE(samePixels(on24, on30));

    // A smaller canvas makes its pictures again at its own size.
    expectCarriedFramesAreFresh(composer, framesNow(*composer), project, "a smaller canvas", 160,
                                90, 24);
}

}  // namespace composercarry
}  // namespace vexelo

namespace vexelo {
namespace composercarry {

// The editor's composers share the window's processed camera frames: a frame processed once is
// found again by the next composer, draws the same pixels as processing it afresh, and a change
// of the camera's settings throws the frames processed before away.
TEST(TimelineFrameComposerCameraFrames, ProcessedCameraPicturesGoThroughTheWindowsCache) {
    CarryPackage p;
    // These settings make the camera picture need processing; without such a need it would not go
    // through the cache, as the end of the test shows.
    p.project.webcamColorCorrectionSettings.brightness = 0.3;
    p.project.webcamColorCorrectionSettings.saturation = 0.4;
    auto cache = std::make_shared<SharedTimelinePreviewCache>();
    int told = 0;
    // The callback holds `told` by reference, so it is taken out again at the end of the test,
    // before `told` goes.
    cache->setRangesChanged([&told] { ++told; });

    TimelineFrameComposer first(p.project, composerWidth, composerHeight);
    first.keepCameraFramesIn(cache);
    const PixelBuffer processed = first.compose(1.5).clone();
    // The first compose looks for the frame, misses, processes it and stores it: one miss and one
    // entry.
    EXPECT_EQ(cache->entryCount(), 1u);
    EXPECT_EQ(cache->missCount(), 1);
    std::vector<TimelinePreviewCacheRange> ranges = cache->ranges(TimelineTrackKind::webcam);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].status, TimelinePreviewCacheStatus::cached);
    EXPECT_LE(ranges[0].start, 1.5);
    EXPECT_GE(ranges[0].end, 1.5);
    // Only asks that the callback ran, since how often it runs for one stored frame is not part of
    // the rule.
    EXPECT_GT(told, 0);

    TimelineFrameComposer again(p.project, composerWidth, composerHeight);
    again.keepCameraFramesIn(cache);
    EXPECT_TRUE(samePixels(again.compose(1.5), processed));
    EXPECT_EQ(cache->hitCount(), 1);
    // Gets no cache, so it processes the frame itself and shows that the stored picture equals a
    // newly processed one.
    TimelineFrameComposer uncached(p.project, composerWidth, composerHeight);
    EXPECT_TRUE(samePixels(uncached.compose(1.5), processed));

    // Another brightness misses, and what was cached shows as thrown away.
    TimelineProject brighter = p.project;
    brighter.webcamColorCorrectionSettings.brightness = 0.6;
    TimelineFrameComposer changed(brighter, composerWidth, composerHeight);
    changed.keepCameraFramesIn(cache);
    // The picture is not needed, only what the call does to the cache. One entry afterwards
    // instead of two shows that the frame of the old brightness was dropped when the new one was
    // stored.
    changed.compose(0.5);
    EXPECT_EQ(cache->missCount(), 2);
    EXPECT_EQ(cache->entryCount(), 1u);
    ranges = cache->ranges(TimelineTrackKind::webcam);
    ASSERT_EQ(ranges.size(), 2u);
    // The thrown-away range is expected first although it belongs to 1.5 s and the new one to 0.5
    // s, so the list is not in order of time here.
    EXPECT_EQ(ranges[0].status, TimelinePreviewCacheStatus::invalidated);
    EXPECT_EQ(ranges[1].status, TimelinePreviewCacheStatus::cached);

    // A camera picture that needs no processing is not kept.
    TimelineProject plain = p.project;
    plain.webcamColorCorrectionSettings = {};
    TimelineFrameComposer unprocessed(plain, composerWidth, composerHeight);
    unprocessed.keepCameraFramesIn(cache);
    unprocessed.compose(1.0);
    // Both counts stay as they were, so an unprocessed picture is not even looked up, let alone
    // stored.
    EXPECT_EQ(cache->missCount(), 2);
    EXPECT_EQ(cache->hitCount(), 1);
    cache->setRangesChanged({});
}

}  // namespace composercarry
}  // namespace vexelo
