/*
 * Runs importMedia and its helpers on real files in a temporary folder, with a scripted media
 * reader in place of a decoder. A picked file is classified, copied into the package under a fresh
 * name, measured from that copy, and then recorded in the store by an add edit and, on request, an
 * append edit. The tests look at three places for the outcome: the returned items, the operations
 * the reducer received, and the files on disk. The later tests cover the copy, file type and track
 * helpers on their own, and last the effect on the project and its undo stack.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <regex>

#include "../../Support/TestMedia.h"
#include "ImportTestSupport.h"
#include "Vexelo/Foundation/PackagePath.h"
#include "Vexelo/TimelineEditor/Import/TimelineMediaImport.h"

namespace vexelo {
namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;
using importtests::RecordedOperations;
using importtests::ScriptedMediaAssets;
using AddMediaItem = TimelineEditOperation::AddMediaItem;
using AppendMediaItemToTimeline = TimelineEditOperation::AppendMediaItemToTimeline;

// The start of an MPEG-4 file: enough for its content to say "movie"; the scripted media reader
// stands in for decoding it.
constexpr std::string_view movieBytes =
    "\0\0\0\x18"
    "ftypisom\0\0\x02\0isomiso2mp41"sv;
// A PNG signature and the start of its IHDR, 16 by 16. That is enough to be recognised as a
// picture, which is what the tests need in order to have it refused.
constexpr std::string_view pngBytes = "\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\0\x10\0\0\0\x10"sv;

// A missing folder counts as empty, because the fixture does not create the media folder and a
// refused import may never do so.
std::size_t filesIn(const fs::path& folder) {
    std::error_code error;
    if (!fs::exists(folder, error)) return 0;
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// Shares one temporary package, one operation log and one scripted reader between a test and the
// stores it makes. The members are initialised in declaration order, so the folder exists before
// the constructor body derives the package path from it, and it is destroyed after the others.
class TimelineMediaImportTests : public ::testing::Test {
protected:
    TimelineMediaImportTests() {
        project.packageURL = folder / "Demo.vexelo";
        fs::create_directories(project.packageURL);
        project.duration = project.outPoint = 20;
        // The default answer is a 12.5 second, 1920 by 1080 movie with one audio track. Tests that
        // care about measuring or failing replace this function.
        assets->load = [](const fs::path&) {
            TimelineMediaAsset asset;
            asset.duration = 12.5;
            asset.videoTracks = {{1920, 1080}};
            asset.audioTrackCount = 1;
            return asset;
        };
    }

    // Writes the file outside the package, as a user's own file would be, and uses movie content
    // unless told otherwise, so the name and the content can disagree on purpose.
    fs::path pick(std::string_view name, std::string_view bytes = movieBytes) {
        const fs::path file = folder / "picked" / name;
        testmedia::writeBytes(file, bytes);
        return file;
    }
    // Called by each test rather than in the constructor, so that a test can first change the
    // project, its folder or the reader's answers.
    TimelineEditorStore makeStore() {
        return TimelineEditorStore(project, importtests::recordingEnvironment(recorded, assets));
    }
    fs::path mediaFolder() const { return project.packageURL / "assets" / "media"; }

    testmedia::TemporaryFolder folder;
    TimelineProject project;
    std::shared_ptr<RecordedOperations> recorded = std::make_shared<RecordedOperations>();
    std::shared_ptr<ScriptedMediaAssets> assets = std::make_shared<ScriptedMediaAssets>();
};

TEST_F(TimelineMediaImportTests, CopiesAMovieUnderAFreshNameAndRecordsIt) {
    const fs::path picked = pick("Clip.MP4");
    TimelineEditorStore store = makeStore();

    const std::vector<TimelineMediaItem> added = importMedia(store, {picked}, false);

    ASSERT_EQ(added.size(), 1u);
    const TimelineMediaItem& item = added[0];
    ASSERT_TRUE(item.relativePath);
    std::smatch name;
    // The extension is lower-cased on the way, from Clip.MP4 to .mp4, and the 36 characters in
    // between are an upper-case UUID.
    ASSERT_TRUE(std::regex_match(*item.relativePath, name,
                                 std::regex("assets/media/media-([0-9A-F-]{36})\\.mp4")))
        << *item.relativePath;
    // The file name carries a UUID of its own, so nobody should look up an item's file by the
    // item's id.
    EXPECT_NE(Uuid::fromString(name[1].str()), item.id);
    const fs::path copy = project.packageURL / *item.relativePath;
    EXPECT_EQ(testmedia::readBytes(copy), movieBytes);
    EXPECT_EQ(testmedia::readBytes(picked), movieBytes);
    // The reader is asked about the copy, once, and not about the picked file. The path is made
    // canonical here because the import hands over a resolved path, which can differ if the
    // temporary folder lies behind a symlink.
    EXPECT_EQ(assets->loaded, std::vector<fs::path>{fs::weakly_canonical(copy)});

    EXPECT_EQ(item.kind, TimelineMediaItemKind::imported);
    EXPECT_EQ(item.displayName, "Clip");
    EXPECT_EQ(item.originalFilename, "Clip.MP4");
    EXPECT_DOUBLE_EQ(item.duration, 12.5);
    EXPECT_EQ(item.naturalWidth, 1920);
    EXPECT_EQ(item.naturalHeight, 1080);
    EXPECT_EQ(item.captureMetadata, std::nullopt);
    EXPECT_EQ(item.telemetry, TimelineMediaTelemetry{});
    // Compares with the clock loosely, to within a minute, since the import takes its own time
    // stamp.
    EXPECT_LE(std::abs(item.importedAt.timeIntervalSinceReferenceDate -
                       Date::now().timeIntervalSinceReferenceDate),
              60.0);

    const auto adds = recorded->payloads<AddMediaItem>();
    // One operation in all: with the last argument false, nothing is appended to the timeline.
    ASSERT_EQ(recorded->operations.size(), 1u);
    ASSERT_EQ(adds.size(), 1u);
    EXPECT_EQ(adds[0].value, item);
}

TEST_F(TimelineMediaImportTests, AppendingMakesAnAddAndAnAppendEditPerFileInOrder) {
    const fs::path first = pick("first.mov");
    const fs::path second = pick("second.mp4");
    TimelineEditorStore store = makeStore();

    const auto added = importMedia(store, {first, second}, true);

    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0].displayName, "first");
    EXPECT_EQ(added[1].displayName, "second");
    // The edits are interleaved per file, not all adds followed by all appends. Each append names
    // its item by id, so the add has to come first.
    EXPECT_EQ(recorded->caseNames(),
              (std::vector<std::string>{"addMediaItem", "appendMediaItemToTimeline", "addMediaItem",
                                        "appendMediaItemToTimeline"}));
    const auto appends = recorded->payloads<AppendMediaItemToTimeline>();
    EXPECT_EQ(appends[0].value, added[0].id);
    EXPECT_EQ(appends[1].value, added[1].id);
    EXPECT_NE(added[0].relativePath, added[1].relativePath);
}

TEST_F(TimelineMediaImportTests, FilesThatAreNotMoviesAreSkippedSilently) {
    const std::vector<fs::path> picked = {
        pick("logo.png", pngBytes),
        pick("notes.txt", "some words"),
        pick("voice.wav", "RIFF\0\0\0\0WAVEfmt "sv),
        // The content is known and is a picture, whatever the name says.
        pick("disguised.mp4", pngBytes),
    };
    TimelineEditorStore store = makeStore();

    EXPECT_TRUE(importMedia(store, picked, true).empty());
    EXPECT_TRUE(recorded->operations.empty());
    EXPECT_EQ(filesIn(mediaFolder()), 0u);
    // The type check comes before copying and measuring, so the reader is never asked about these
    // files.
    EXPECT_TRUE(assets->loaded.empty());
}

TEST_F(TimelineMediaImportTests, AnEmptyPickTouchesNothing) {
    TimelineEditorStore store = makeStore();
    EXPECT_TRUE(importMedia(store, {}, true).empty());
    // Even the assets folder is not created, so cancelling a file picker leaves the package
    // unchanged.
    EXPECT_FALSE(fs::exists(project.packageURL / "assets"));
}

TEST_F(TimelineMediaImportTests, TheNameDecidesWhenTheContentSaysNothing) {
    // Unknown content with a movie extension is a movie (and must then be readable); a movie
    // without an extension is known by its content and copied as "mov".
    const fs::path noExtension = pick("screen recording");
    const fs::path byName = pick("take.MOV", "not a known header");
    TimelineEditorStore store = makeStore();

    const auto added = importMedia(store, {noExtension, byName}, false);

    ASSERT_EQ(added.size(), 2u);
    EXPECT_TRUE(added[0].relativePath->ends_with(".mov"));
    EXPECT_EQ(added[0].displayName, "screen recording");
    EXPECT_TRUE(added[1].relativePath->ends_with(".mov"));
    EXPECT_EQ(added[1].displayName, "take");
}

TEST_F(TimelineMediaImportTests, MeasuredSizesAndDurations) {
    struct Row {
        const char* name;
        TimelineMediaAsset asset;
        double duration;
        std::optional<std::int64_t> width, height;
    };
    const double nan = std::nan("");
    // Sizes are made absolute and then rounded with halves going up: -1280.5 gives 1281 and 1079.4
    // gives 1079. If one side is not a number, both are left out, even though 720 alone would be
    // usable. Durations that are negative, infinite or NaN become 0, and the movie is still
    // imported.
    const Row rows[] = {
        {"rounded halves away from zero", {10, {{1919.5, 1079.4}}, 1}, 10, 1920, 1079},
        {"absolute values", {10, {{-1280.5, -720}}, 1}, 10, 1281, 720},
        {"first video track", {10, {{640, 480}, {1920, 1080}}, 0}, 10, 640, 480},
        {"audio only", {10, {}, 2}, 10, std::nullopt, std::nullopt},
        {"undefined duration", {nan, {{8, 8}}, 0}, 0, 8, 8},
        {"negative duration", {-3, {{8, 8}}, 0}, 0, 8, 8},
        {"infinite duration", {INFINITY, {{8, 8}}, 0}, 0, 8, 8},
        {"size that is not a number", {10, {{nan, 720}}, 0}, 10, std::nullopt, std::nullopt},
    };
    for (const Row& row : rows) {
        // The function refers to the current row and is replaced on each pass. The fresh store
        // starts without the items of earlier rows, while their copies remain in the folder under
        // other names.
        assets->load = [&](const fs::path&) { return row.asset; };
        TimelineEditorStore store = makeStore();
        const auto added = importMedia(store, {pick("movie.mp4")}, false);
        ASSERT_EQ(added.size(), 1u) << row.name;
        EXPECT_EQ(added[0].duration, row.duration) << row.name;
        EXPECT_EQ(added[0].naturalWidth, row.width) << row.name;
        EXPECT_EQ(added[0].naturalHeight, row.height) << row.name;
    }
}

TEST_F(TimelineMediaImportTests, AnUnreadableMovieStopsTheImportAndLeavesNoCopy) {
    const fs::path good = pick("good.mp4");
    const fs::path broken = pick("broken.mp4");
    const fs::path after = pick("after.mp4");
    assets->load = [&](const fs::path&) {
        // ScriptedMediaAssets notes the file before it calls load, so the size is already 1 for
        // the first movie and 2 for the second, which is the one that fails.
        if (assets->loaded.size() == 2) throw TimelineMediaAssetError("“broken” is damaged.");
        return TimelineMediaAsset{4, {{16, 16}}, 0};
    };
    TimelineEditorStore store = makeStore();

    // The import is not atomic: files are finished one at a time, and an error ends the loop
    // without undoing earlier ones.
    EXPECT_THROW(importMedia(store, {good, broken, after}, true), TimelineMediaAssetError);

    // The first file's two edits stay; the broken one left neither an item nor a file.
    EXPECT_EQ(recorded->caseNames(),
              (std::vector<std::string>{"addMediaItem", "appendMediaItemToTimeline"}));
    const auto adds = recorded->payloads<AddMediaItem>();
    EXPECT_EQ(adds[0].value.displayName, "good");
    ASSERT_EQ(filesIn(mediaFolder()), 1u);
    EXPECT_TRUE(fs::exists(project.packageURL / *adds[0].value.relativePath));
    // Two calls to the reader, not three, show that the file after the broken one was never
    // reached.
    EXPECT_EQ(assets->loaded.size(), 2u);
}

TEST_F(TimelineMediaImportTests, AMissingPickedFileFailsWithItsName) {
    TimelineEditorStore store = makeStore();
    try {
        importMedia(store, {folder / "picked" / "gone.mp4"}, false);
        // FAIL only records a failure and returns. It throws nothing, so the handler below cannot
        // mistake it for an import error.
        FAIL() << "imported a missing file";
    } catch (const TimelineImportError& error) {
        EXPECT_NE(std::string(error.what()).find("gone.mp4"), std::string::npos) << error.what();
    }
    EXPECT_TRUE(recorded->operations.empty());
    EXPECT_EQ(filesIn(mediaFolder()), 0u);
}

TEST_F(TimelineMediaImportTests, SpecialFilesAreRefusedBeforeAnythingIsReadAndTheErrorSaysWhy) {
    // These files do not go through pick, so the folder has to be made by hand.
    fs::create_directories(folder / "picked");
    const fs::path fifo = folder / "picked" / "fifo.mp4";
    // Opening a FIFO for reading normally blocks until a writer appears, and /dev/zero never ends.
    // An import that began to read either would hang or fill the disk, so the kind of file has to
    // be checked first.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path zero = folder / "picked" / "zero.mov";
    fs::create_symlink("/dev/zero", zero);
    TimelineEditorStore store = makeStore();
    // The second file is a symlink, and the error names what it points to, a character device, so
    // links are followed before the check.
    for (const auto& [file, kind] : {std::pair{fifo, "a FIFO"}, {zero, "a character device"}}) {
        try {
            importMedia(store, {file}, false);
            FAIL() << "imported " << file;
        } catch (const TimelineImportError& error) {
            EXPECT_NE(std::string(error.what()).find(kind), std::string::npos) << error.what();
        }
    }
    EXPECT_TRUE(recorded->operations.empty());
    EXPECT_EQ(filesIn(mediaFolder()), 0u);
}

TEST_F(TimelineMediaImportTests, NamesThatAreNotUTF8EnterTheProjectWithTheBadBytesReplaced) {
    TimelineEditorStore store = makeStore();
    // In UTF-8 the byte E9 opens a three-byte sequence, but here a space or an m follows it. Each
    // such byte becomes one U+FFFD and the characters after it are kept.
    const auto added = importMedia(store, {pick("Caf\xE9 d\xE9mo.mov")}, false);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].displayName, "Caf\uFFFD d\uFFFDmo");
    EXPECT_EQ(added[0].originalFilename, "Caf\uFFFD d\uFFFDmo.mov");
}

TEST_F(TimelineMediaImportTests, TheMediaFolderMustStayInsideThePackage) {
    const fs::path outside = folder / "elsewhere";
    fs::create_directories(outside);
    // The package's assets folder is a link to a folder beside the package. Following it would put
    // the copy outside the project, so the import throws before it writes a file or records an
    // edit.
    fs::create_directory_symlink(outside, project.packageURL / "assets");
    TimelineEditorStore store = makeStore();

    EXPECT_THROW(importMedia(store, {pick("clip.mp4")}, true), PackagePathError);
    EXPECT_EQ(filesIn(outside), 0u);
    EXPECT_TRUE(recorded->operations.empty());
}

TEST_F(TimelineMediaImportTests, AStoreWithoutAMediaReaderCannotImportMovies) {
    TimelineEditorStore store(project, importtests::recordingEnvironment(recorded));
    // A missing reader is reported as std::logic_error, a mistake in how the store was set up,
    // unlike the errors for bad files. With nothing picked the reader is not needed, so the next
    // call succeeds.
    EXPECT_THROW(importMedia(store, {pick("clip.mp4")}, false), std::logic_error);
    EXPECT_TRUE(importMedia(store, {}, false).empty());
}

TEST(CopyFileNeverOverwritingTests, AnExistingTargetIsLeftAsItWas) {
    testmedia::TemporaryFolder folder;
    testmedia::writeBytes(folder / "from", "new");
    testmedia::writeBytes(folder / "to", "precious");
    // The arguments are the source, the target folder and the name in it. An existing name is an
    // error, not a reason to replace the file, and the old content must survive the attempt.
    EXPECT_THROW(copyFileNeverOverwriting(folder / "from", folder.path(), "to"),
                 TimelineImportError);
    EXPECT_EQ(testmedia::readBytes(folder / "to"), "precious");

    // A folder or a missing file is not copied, and nothing is left behind.
    EXPECT_THROW(copyFileNeverOverwriting(folder.path(), folder.path(), "copy"),
                 TimelineImportError);
    EXPECT_THROW(copyFileNeverOverwriting(folder / "missing", folder.path(), "copy"),
                 TimelineImportError);
    EXPECT_FALSE(fs::exists(folder / "copy"));

    // A large file arrives whole.
    std::string large(3 * 1024 * 1024 + 17, '\0');
    // The pattern steps through all 256 byte values, as 31 is odd, so lost or shifted bytes show
    // up. The extra 17 bytes keep the size from being a multiple of a usual buffer size, which
    // tests a short last block.
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 31);
    testmedia::writeBytes(folder / "large", large);
    copyFileNeverOverwriting(folder / "large", folder.path(), "large copy");
    EXPECT_EQ(testmedia::readBytes(folder / "large copy"), large);
}

TEST(UrlConformsToAnyContentTypeTests, ContentFirstThenTheName) {
    testmedia::TemporaryFolder folder;
    const std::vector<UniformType> movies = {UniformType::movie(), UniformType::mpeg4Movie(),
                                             UniformType::quickTimeMovie(), UniformType::video()};
    // The a files carry movie bytes under a right and a wrong extension, b carries a picture under
    // a movie name, and the c files hold text that matches no known header, which leaves the
    // extension to decide.
    testmedia::writeBytes(folder / "a.mp4", movieBytes);
    testmedia::writeBytes(folder / "a.png", movieBytes);
    testmedia::writeBytes(folder / "b.mp4", pngBytes);
    testmedia::writeBytes(folder / "c.mkv", "unknown");
    testmedia::writeBytes(folder / "c.txt", "unknown");
    EXPECT_TRUE(urlConformsToAnyContentType(folder / "a.mp4", movies));
    EXPECT_TRUE(urlConformsToAnyContentType(folder / "a.png", movies));
    EXPECT_FALSE(urlConformsToAnyContentType(folder / "b.mp4", movies));
    EXPECT_TRUE(urlConformsToAnyContentType(folder / "c.mkv", movies));
    EXPECT_FALSE(urlConformsToAnyContentType(folder / "c.txt", movies));
    // A file that cannot be read is judged by its name.
    EXPECT_TRUE(urlConformsToAnyContentType(folder / "unreadable.mov", movies));
    EXPECT_FALSE(urlConformsToAnyContentType(folder / "unreadable", movies));
    // With no types to conform to, even a real movie is refused.
    EXPECT_FALSE(urlConformsToAnyContentType(folder / "a.mp4", {}));
}

TEST(RevealTrackTests, OnlyTheFirstTrackOfTheKindBecomesVisible) {
    TimelineProject project;
    project.tracks = {
        {.id = "screen", .kind = TimelineTrackKind::screencast, .isVisible = false},
        {.id = "overlays", .kind = TimelineTrackKind::overlays, .isVisible = false},
        {.id = "overlays-2", .kind = TimelineTrackKind::overlays, .isVisible = false},
    };
    // The reducer does nothing here, so a track that turns visible was changed by revealTrack
    // directly and not through an edit operation.
    TimelineEditorStore store(project, {.reducer = reduceNothing});
    const std::int64_t revision = store.project().revision;
    int notifications = 0;
    const Subscription subscription =
        store.subscribe([&](const TimelineEditorStoreChanges& changes) {
            if (changes.contains(TimelineEditorStoreProperty::project)) ++notifications;
        });

    revealTrack(store, TimelineTrackKind::overlays);
    EXPECT_TRUE(store.project().tracks[1].isVisible);
    EXPECT_FALSE(store.project().tracks[2].isVisible);
    EXPECT_FALSE(store.project().tracks[0].isVisible);
    EXPECT_EQ(notifications, 1);
    // A change outside history still gets a new revision, so autosave writes it.
    const std::int64_t shown = store.project().revision;
    EXPECT_NE(shown, revision);

    // Neither call has anything to change, so there must be no notification and no new revision,
    // which would otherwise cause a needless save.
    revealTrack(store, TimelineTrackKind::overlays);    // already visible
    revealTrack(store, TimelineTrackKind::redactions);  // no such track
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(store.project().revision, shown);

    // Showing a track is not an undo step, so undo never hides it again.
    EXPECT_TRUE(store.undoStack().empty());
}

}  // namespace
}  // namespace vexelo

namespace vexelo {
namespace {

TEST_F(TimelineMediaImportTests, TheEditsLandInTheProjectAsUndoSteps) {
    // The appended clip needs a track to land on, and this is the only one. It is set before
    // makeStore, since the store is built from this project.
    project.tracks = {{.id = "screen", .kind = TimelineTrackKind::screencast, .isVisible = true}};
    TimelineEditorStore store = makeStore();

    const auto added = importMedia(store, {pick("clip.mp4")}, true);

    ASSERT_EQ(added.size(), 1u);
    ASSERT_EQ(store.project().mediaLibrary.size(), 1u);
    EXPECT_EQ(store.project().mediaLibrary[0], added[0]);
    ASSERT_EQ(store.project().trackClips.size(), 1u);
    const TimelineTrackClip& clip = store.project().trackClips[0];
    EXPECT_EQ(clip.trackID, "screen");
    EXPECT_EQ(clip.mediaRelativePath, added[0].relativePath);
    // The clip spans the whole movie, using the 12.5 seconds the fixture's reader reports.
    EXPECT_DOUBLE_EQ(clip.end - clip.start, 12.5);
    // Adding and appending are separate steps. Undo takes them back in reverse: the first removes
    // the clip and keeps the library item, the second removes the item.
    EXPECT_EQ(store.undoStack().size(), 2u);

    store.undo();
    EXPECT_TRUE(store.project().trackClips.empty());
    EXPECT_EQ(store.project().mediaLibrary.size(), 1u);
    store.undo();
    EXPECT_TRUE(store.project().mediaLibrary.empty());
}

}  // namespace
}  // namespace vexelo
