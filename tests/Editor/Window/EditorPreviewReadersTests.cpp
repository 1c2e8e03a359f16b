/*
 * Checks that the preview shows the same picture whether its readers were opened while the package
 * was read or by the frame source itself. A package with saved edits is read, the readers in that
 * read go to a ComposedPreviewFrameSource or to an editor window, and the picture is compared with
 * one made without them. Readers that no longer fit the project have to go unused. Two more tests
 * cover what surrounds the open: a recording left in fragments is rewritten in the background, and
 * a window made early takes its package from a read handed to it later.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>

#include "../../Support/TestMedia.h"
#include "EditorWindowTestSupport.h"
#include "Vexelo/Editor/Preview/PreviewFrameSource.h"
#include "Vexelo/Editor/Preview/Views/PreviewCanvasView.h"
#include "Vexelo/Editor/Window/Views/EditorWindowView.h"
#include "Vexelo/Model/TimelineSessionWriter.h"
#include "Vexelo/Platform/Encoding/MovieFileWriter.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace {

namespace fs = std::filesystem;
using namespace editorwindowtest;
using namespace std::chrono_literals;

// A package whose saved edits put the playhead inside the recording and the export on a grid
// other than the one the recording is opened on before the edits are read.
fs::path editedPackage(const fs::path& folder) {
    const fs::path package = makePackage(folder);
    // This read supplies the project to change. Its preview readers were opened before the edits
    // and are dropped with it, so the tests read the package again.
    EditorPackageRead read = readEditorPackage(package, nullptr, Date::now());
    TimelineProject project = *read.project;
    // The read of the saved package must give these two back: 1.3 as the time and 60 as the frame
    // rate of its preview readers.
    project.playhead = 1.3;
    project.exportSettings.fps = TimelineExportFPS::fps60;
    saveTimelineSession(project, nullptr);
    return package;
}

// The one frame a source delivers for one request.
std::optional<PreviewFrame> frameFrom(ComposedPreviewFrameSource& source,
                                      const TimelineProject& project) {
    // The mutex guards the frame between the thread that delivers it and the one that waits here.
    std::mutex mutex;
    std::condition_variable arrived;
    std::optional<PreviewFrame> got;
    source.delivered = [&](PreviewFrame frame) {
        std::lock_guard lock(mutex);
        got = std::move(frame);
        arrived.notify_all();
    };
    // Time and frame rate come from the project passed in, so a test that changes the project
    // changes the request with it.
    source.request(project, PreviewFrameRequest{1, project.playhead, 320, 180, false,
                                                rawValue(project.exportSettings.fps)});
    std::unique_lock lock(mutex);
    // The predicate is tested before sleeping, so a frame that came before this line is not
    // missed. After 30 seconds the result stays empty and the caller's assertion fails.
    arrived.wait_for(lock, 30s, [&] { return got.has_value(); });
    return got;
}

// Two empty buffers count as different, so a comparison cannot pass because neither source drew
// anything.
bool samePixels(const PixelBuffer& a, const PixelBuffer& b) {
    if (a.isEmpty() || a.width() != b.width() || a.height() != b.height()) return false;
    // Rows are compared one at a time over the pixels alone, 4 bytes each: a 320 wide picture
    // compares 1280 bytes a row, and any padding after them is left out.
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.row(y), b.row(y), std::size_t(a.width()) * 4) != 0) return false;
    return true;
}

// A package whose recording a quit left in fragments, its rewrite cut short: opening it writes
// the movie again with its index at the end, beside the open. Media the package was made from is
// left as it is, in fragments or not.
TEST(EditorPreviewReaders, ARecordingLeftInFragmentsIsWrittenAgainWhenItsPackageOpens) {
    TemporaryFolder folder;
    const fs::path package = makePackage(folder.path);
    const fs::path media = readEditorPackage(package, nullptr, Date::now()).project->mediaURL;
    const fs::path recording = package / "recording.mov";
    const fs::path mediaFragments = folder.path / "media.mov";
    // frag_keyframe starts a new fragment at each keyframe, which leaves the movie's header
    // without a list of its samples, the state a recording cut short is in.
    ASSERT_TRUE(testmedia::runFFmpeg({"-i", testMedia("recording.mov").string(), "-c:v", "libx264",
                                      "-c:a", "copy", "-movflags", "+frag_keyframe+delay_moov",
                                      recording.string()}));
    // ffmpeg cannot write over the file it reads, so the fragmented copy goes beside the package
    // first and is then renamed onto the media.
    ASSERT_TRUE(testmedia::runFFmpeg({"-i", media.string(), "-c", "copy", "-movflags",
                                      "+frag_keyframe+delay_moov", mediaFragments.string()}));
    fs::rename(mediaFragments, media);
    const auto samples = [](const fs::path& file) {
        // nb_frames is taken from the header without counting, so it tells a movie with an index
        // from one in fragments, for which ffprobe prints N/A.
        return testmedia::commandOutput(
            "ffprobe -v error -select_streams v -show_entries "
            "stream=nb_frames -of csv=p=0 '" +
            file.string() + "' 2>/dev/null");
    };
    ASSERT_EQ(samples(recording), "N/A\n") << "the header lists no samples: they are in fragments";
    const std::string imported = readFile(media);
    // Counting packets reads the whole file and so gives the number of pictures even without an
    // index. Both commands print a bare number and a newline, so their texts can be compared as
    // they are.
    const std::string pictures = testmedia::commandOutput(
        "ffprobe -v error -select_streams v -count_packets -show_entries stream=nb_read_packets "
        "-of csv=p=0 '" +
        recording.string() + "' 2>/dev/null");
    const EditorPackageRead read = readEditorPackage(package, nullptr, Date::now());
    ASSERT_TRUE(read.project);
    // The rewrite runs beside the open, so the file is looked at once it has ended.
    EXPECT_TRUE(waitForBackgroundMovieRewrites(std::chrono::seconds(30)));
    EXPECT_EQ(samples(recording), pictures) << "the header lists every picture";
    EXPECT_FALSE(fs::exists(movieRewriteFile(recording)));
    // Compared inside EXPECT_TRUE so that a mismatch does not print two whole movies.
    EXPECT_TRUE(readFile(media) == imported) << "the media the package was made from";
}

TEST(EditorPreviewReaders, TheFirstFrameFromTheReadersOpenedAheadIsTheFrameComposedWithout) {
    TemporaryFolder folder;
    const fs::path package = editedPackage(folder.path);
    EditorPackageRead read = readEditorPackage(package, nullptr, Date::now());
    ASSERT_TRUE(read.project) << read.failure;
    ASSERT_TRUE(read.previewReaders);
    EXPECT_EQ(read.previewReaders->time, 1.3);
    EXPECT_EQ(read.previewReaders->frameRate, 60);
    const TimelineProject project = *read.project;

    ComposedPreviewFrameSource ahead;
    // The readers go in before the first request, since it is the first frame that may use them.
    ahead.takeReadersAhead(std::move(*read.previewReaders));
    const std::optional<PreviewFrame> handed = frameFrom(ahead, project);
    // This source is handed nothing and opens its own readers, which makes its frame the
    // reference.
    ComposedPreviewFrameSource fresh;
    const std::optional<PreviewFrame> opened = frameFrom(fresh, project);
    ASSERT_TRUE(handed && opened);
    // Equal pixels alone would also come from a source that ignored the readers, so the test asks
    // each source which way it went.
    EXPECT_TRUE(ahead.tookReadersAhead());
    EXPECT_FALSE(fresh.tookReadersAhead());
    EXPECT_TRUE(samePixels(handed->pixels, opened->pixels));
}

// Readers opened for what the package said are not used once the project says otherwise; the
// frame is then the one a fresh source composes.
TEST(EditorPreviewReaders, ReadersOpenedForAnotherTimeRecordingOrGridGoUnused) {
    TemporaryFolder folder;
    const fs::path package = editedPackage(folder.path);
    // A second movie with a path of its own, so that one case can change the recording and leave
    // time, grid and clips alone.
    const fs::path copy = package / "assets" / "copy.mov";
    fs::copy_file(testMedia("recording.mov"), copy);
    const struct {
        const char* name;
        std::function<void(TimelineProject&)> change;
    } cases[] = {
        {"a moved playhead", [](TimelineProject& p) { p.playhead = 0.4; }},
        {"another recording", [&](TimelineProject& p) { p.mediaURL = copy; }},
        {"another grid",
         [](TimelineProject& p) { p.exportSettings.fps = TimelineExportFPS::fps30; }},
        {"cut clips",
         [](TimelineProject& p) {
             // Playhead, recording and grid stay as they were. The clips alone start 0.25 s later
             // in their source, so the same timeline time needs another source picture.
             for (TimelineTrackClip& clip : p.trackClips) clip.sourceStart += 0.25;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a read of its own, because the readers are moved out of it below.
        EditorPackageRead read = readEditorPackage(package, nullptr, Date::now());
        ASSERT_TRUE(read.project && read.previewReaders);
        TimelineProject changed = *read.project;
        c.change(changed);
        ComposedPreviewFrameSource ahead;
        ahead.takeReadersAhead(std::move(*read.previewReaders));
        const std::optional<PreviewFrame> handed = frameFrom(ahead, changed);
        ComposedPreviewFrameSource fresh;
        const std::optional<PreviewFrame> opened = frameFrom(fresh, changed);
        ASSERT_TRUE(handed && opened);
        EXPECT_FALSE(ahead.tookReadersAhead());
        EXPECT_TRUE(samePixels(handed->pixels, opened->pixels));
    }
}

// The window hands its preview the readers of the read it was given, and shows the picture a
// window opened without them shows.
TEST(EditorPreviewReaders, AWindowOpenedFromItsReadShowsTheFrameOfAWindowWithoutTheReaders) {
    ensureApplication();
    TemporaryFolder folder;
    const fs::path package = editedPackage(folder.path);
    Harness harness(folder.path);
    RecordingCoordinator coordinator;
    const auto firstPicture = [&](bool withReaders) {
        EditorPackageRead read = readEditorPackage(package, nullptr, Date::now());
        EXPECT_TRUE(read.previewReaders);
        // Dropping the readers from an otherwise equal read leaves them as the one difference
        // between the two windows.
        if (!withReaders) read.previewReaders.reset();
        EditorWindowEnvironment environment = harness.environment();
        environment.recordingCoordinator = &coordinator;
        auto* window = new EditorWindowView(EditorWindowRoute{package.string()},
                                            std::move(environment), std::move(read));
        window->show();
        // Taking the readers empties the controller's place for them, so nothing may be left once
        // the window is shown. In the run without readers there was nothing to take.
        EXPECT_FALSE(window->controller().takePreviewReaders()) << "the preview took them";
        auto* preview = window->findChild<PreviewCanvasView*>();
        EXPECT_NE(preview, nullptr);
        QImage picture;
        if (preview) {
            QElapsedTimer waited;
            waited.start();
            // The picture arrives through the event loop, so the loop has to run while waiting.
            // The 30 second limit turns a picture that never comes into a failed check instead of
            // a hang.
            while (preview->picture().isNull() && waited.elapsed() < 30000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            EXPECT_EQ(preview->pictureTime(), 1.3);
            // A deep copy, so that the picture does not depend on the preview, which is deleted
            // with its window below.
            picture = preview->picture().copy();
        }
        // Discarding instead of saving leaves the package as it was for the second call.
        window->controller().discardAndCloseProject();
        delete window;
        return picture;
    };
    const QImage handed = firstPicture(true);
    const QImage opened = firstPicture(false);
    // Two null images compare equal, so the first must be known to hold a picture before the
    // comparison means anything.
    ASSERT_FALSE(handed.isNull());
    EXPECT_EQ(handed, opened);
}

// The open path makes the window while the package is read and hands it the read afterwards.
TEST(EditorPreviewReaders, AWindowMadeBeforeTheReadOpensThePackageFromTheReadItIsHanded) {
    ensureApplication();
    TemporaryFolder folder;
    const fs::path package = editedPackage(folder.path);
    Harness harness(folder.path);
    RecordingCoordinator coordinator;
    EditorWindowEnvironment environment = harness.environment();
    environment.recordingCoordinator = &coordinator;
    // With the route alone and no read, the window has to wait for takePackageRead before it has a
    // project.
    auto* window = new EditorWindowView(EditorWindowRoute{package.string()}, environment);
    EditorPackageRead read = readEditorPackage(package, nullptr, Date::now());
    ASSERT_TRUE(read.project);
    // Copied out first, because the read is moved into the window below.
    const TimelineProject project = *read.project;
    // Were the window to read the package itself it would find none.
    fs::rename(package, folder.path / "Moved.vexelo");
    // The read is handed over before the window is shown, and the package is gone from its route
    // by now, so the project found afterwards can come from the read alone.
    window->takePackageRead(std::move(read));
    window->show();
    ASSERT_NE(window->controller().timelineEditorStore(), nullptr);
    EXPECT_EQ(window->controller().timelineEditorStore()->project().playhead, project.playhead);
    EXPECT_FALSE(window->errorAlert());
    window->controller().discardAndCloseProject();
    delete window;
}

}  // namespace
}  // namespace vexelo
