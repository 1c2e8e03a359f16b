/*
 * Drives an EditorWindowController through the life of a project window: opening, saving,
 * renaming, trashing, importing, refreshing, exporting and closing. A fixture gives each test a
 * fresh package, an exports folder and a harness that records usage events, revealed files and
 * trashed packages and lets the test move the autosave clock. Most results come back through the
 * event loop, so tests act first, then call settleSaves or waitUntil, and then look at the files
 * on disk. The saving tests compare the store's last saved revision with the project's revision to
 * tell whether edits are still unsaved. Every controller a test opens is meant to be closed before
 * its folder goes.
 */
#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <fcntl.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <thread>

#include "EditorWindowTestSupport.h"
#include "Vexelo/Agent/Requests/MenuBarState.h"
#include "Vexelo/Agent/Requests/RecordingCoordinator.h"
#include "Vexelo/Agent/Sessions/VexelProjectWindowRegistry.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"
#include "Vexelo/Editor/Window/EditorWindowController.h"
#include "Vexelo/Editor/Window/EditorWindowRules.h"
#include "Vexelo/Foundation/FileURL.h"
#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Model/AgentSession.h"
#include "Vexelo/Model/ExportCancellationToken.h"
#include "Vexelo/Model/TimelineExportError.h"
#include "Vexelo/Model/TimelineSessionWorker.h"
#include "Vexelo/Model/TimelineSessionWriter.h"
#include "Vexelo/TimelineEditor/Store/TimelineAutosaveScheduler.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace {

namespace fs = std::filesystem;
using namespace editorwindowtest;

// The defaults stand for a file that could not be opened or lacks such a stream, so a failed probe
// shows up as a mismatch in the test that compares.
struct ProbedMovie {
    std::string formatName;
    AVCodecID videoCodec = AV_CODEC_ID_NONE;
    int width = 0;
    int height = 0;
    double frameRate = 0;
    bool hasAudio = false;
};

// Opens a movie with FFmpeg and reads its streams, independently of the code that wrote it.
ProbedMovie probeMovie(const fs::path& file) {
    ProbedMovie movie;
    AVFormatContext* format = nullptr;
    // On failure avformat_open_input frees the context itself, so there is nothing to close on
    // this path.
    if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0) return movie;
    // Reads some packets where the header does not say enough, which fills in values such as the
    // average frame rate used below.
    avformat_find_stream_info(format, nullptr);
    // FFmpeg's name for this demuxer is a list, mov,mp4,m4a and others, so callers search it for a
    // part instead of comparing the whole.
    movie.formatName = format->iformat->name;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            movie.videoCodec = stream->codecpar->codec_id;
            movie.width = stream->codecpar->width;
            movie.height = stream->codecpar->height;
            movie.frameRate = av_q2d(stream->avg_frame_rate);
        } else if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            movie.hasAudio = true;
        }
    }
    // Closes the file and frees the streams, so everything needed has been copied into the result
    // by now.
    avformat_close_input(&format);
    return movie;
}

// Members are destroyed in reverse order: the window is declared last and so goes before the
// coordinator and harness its environment refers to, and the folder goes after them all.
class EditorWindowLife : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        package = makePackage(folder.path);
        // Exports lie beside the package, not in it, so a test can check that nothing was written
        // there.
        exports = folder.path / "exports";
        fs::create_directories(exports);
        harness = std::make_unique<Harness>(exports);
    }

    // Opens a window's controller on a package and loads its project before returning. The caller
    // owns the result, so a test can hold a second or reopened editor beside the fixture's window.
    std::unique_ptr<EditorWindowController> open(const fs::path& at) {
        EditorWindowEnvironment environment = harness->environment();
        environment.recordingCoordinator = &coordinator;
        auto controller =
            std::make_unique<EditorWindowController>(EditorWindowRoute{at.string()}, environment);
        controller->loadProject();
        return controller;
    }

    void TearDown() override {
        // Discards what a test left unsaved, also after a failed assertion, so that teardown does
        // not depend on a save that may be unable to succeed.
        if (window) window->discardAndCloseProject();
        window.reset();
    }

    // Exports with the drafts as `change` leaves them and waits for the outcome.
    bool exportWith(const std::function<void(EditorExportDrafts&)>& change) {
        // The drafts are read after the options open, so the caller's change starts from what the
        // sheet would show.
        window->openExportOptions();
        EditorExportDrafts drafts = window->exportState().drafts();
        change(drafts);
        window->exportState().setDrafts(drafts);
        bool finished = false;
        bool completed = false;
        // The handler writes to locals of this call, so it has to be disconnected before the
        // return: a test may export several times with the same window.
        auto connection =
            QObject::connect(window.get(), &EditorWindowController::exportFinished, [&](bool ok) {
                finished = true;
                completed = ok;
            });
        window->confirmExport();
        const bool ended = waitUntil(
            *window, [&] { return finished; }, 120);
        QObject::disconnect(connection);
        // True when the run ended within the wait and reported success. A timeout and a failed
        // export both give false, and the caller prints the window's error message.
        return ended && completed;
    }

    TemporaryFolder folder;
    fs::path package;
    fs::path exports;
    std::unique_ptr<Harness> harness;
    RecordingCoordinator coordinator;
    std::unique_ptr<EditorWindowController> window;
};

TEST_F(EditorWindowLife, OpensEditsSavesAndReopensTheSameProject) {
    window = open(package);
    ASSERT_TRUE(window->hasProject()) << window->errorMessage().value_or("");
    // The whole list is compared, so opening reports this one event and no other.
    EXPECT_EQ(harness->recorded->eventNames(), std::vector<QString>{"editor_opened"});
    EXPECT_GT(harness->recorded->usageEvents[0].second["project_duration_seconds"].toDouble(), 1);
    // A reference to the registry's live entries: the later check that the window is gone looks
    // through this same name.
    const auto& entries = VexelProjectWindowRegistry::shared().entries();
    ASSERT_TRUE(entries.contains(window->agentWindowTargetID()));
    EXPECT_TRUE(window->agentWindowTargetID().starts_with("window:"));
    // The seven characters of "window:" and the 36 of a UUID with its hyphens.
    EXPECT_EQ(window->agentWindowTargetID().size(), 7u + 36u);

    // Right after opening nothing is unsaved, so closing writes nothing.
    const fs::path session = package / "timeline.session.json";
    // closeProject returns the reason it could not close, so an empty result means it closed.
    ASSERT_FALSE(window->closeProject());
    EXPECT_EQ(window->sessionWriter().writtenCount(), 0u);
    // Closing took the window out of the registry. It goes back in so that the rest of the test
    // works on a registered window.
    window->registerProjectWindow();
    window->applyOutputAspectPreset(TimelineOutputAspectPreset::ratio4x3);
    // The custom ratio comes after the preset and replaces it, which is why the reopened project
    // shows 21:9 and not 4:3.
    window->applyCustomRatio("21", "9");
    settleSaves(*window);
    EXPECT_EQ(window->timelineEditorStore()->lastSavedRevision(),
              window->timelineEditorStore()->project().revision);
    EXPECT_TRUE(fs::exists(session));
    const std::string saved = readFile(session);
    // No edits are pending here, so closing has nothing to save and has to end without a failure.
    ASSERT_FALSE(window->closeProject());
    EXPECT_FALSE(entries.contains(window->agentWindowTargetID()));

    auto reopened = open(package);
    ASSERT_TRUE(reopened->hasProject());
    EXPECT_EQ(ratioMenuTitle(&reopened->timelineEditorStore()->project()), "Ratio: 21:9");
    reopened->persistSession();
    settleSaves(*reopened);
    // Loading and saving again must give the same bytes. A field lost or written differently on
    // the way would show here.
    EXPECT_EQ(readFile(session), saved) << "the reopened project saves as it was saved";
    reopened->discardAndCloseProject();
}

TEST_F(EditorWindowLife, AutosaveWritesOnlyWhatChangedAndClosingSavesOnce) {
    window = open(package);
    TimelineSessionWorker& writer = window->sessionWriter();
    // The harness's clock is moved by hand, so a tick happens here without waiting for real time.
    harness->autosave->advance(30);
    settleSaves(*window);
    EXPECT_EQ(writer.writtenCount(), 0u) << "an unchanged project writes nothing";

    // The count goes 0, 1, 1, 2 over the test: an idle tick, a tick after an edit, another idle
    // tick, and the close that saves the last edit by itself.
    window->timelineEditorStore()->apply(TimelineEditOperation::SetMasterVolume{0.5});
    harness->autosave->advance(30);
    settleSaves(*window);
    EXPECT_EQ(writer.writtenCount(), 1u);
    harness->autosave->advance(30);
    settleSaves(*window);
    EXPECT_EQ(writer.writtenCount(), 1u) << "the next tick finds nothing new";

    window->timelineEditorStore()->apply(TimelineEditOperation::SetMasterVolume{0.25});
    // No tick follows the edit to 0.25, so closing has to write it.
    ASSERT_FALSE(window->closeProject());
    EXPECT_EQ(writer.writtenCount(), 2u);
    // A timer left behind would go on ticking for a closed window.
    EXPECT_EQ(harness->autosave->activeTimerCount(), 0u);
}

// An agent's save of a window's project (the end of a post-recording job) waits for the copy
// the window's writer still has to write: written beside it, that older copy could land last.
TEST_F(EditorWindowLife, AnAgentsSaveOfTheWindowsProjectLandsAfterWhatItsWriterHadQueued) {
    window = open(package);
    TimelineEditorStore& store = *window->timelineEditorStore();
    TimelineSessionWorker& writer = window->sessionWriter();
    store.apply(TimelineEditOperation::SetMasterVolume{0.5});
    // The queued copy holds 0.5 while the store goes on to 0.25, so the two writes differ and
    // their order can be seen in the file.
    window->persistSession();
    store.apply(TimelineEditOperation::SetMasterVolume{0.25});

    // The registry finds the window by the store it is given. On return both copies are written,
    // so the file can be read without settling first.
    ASSERT_TRUE(VexelProjectWindowRegistry::shared().writeSessionThroughWindow(store));
    EXPECT_EQ(writer.writtenCount(), 2u) << "the queued copy first, then the agent's";
    const std::string saved = readFile(package / "timeline.session.json");
    EXPECT_NE(saved.find("0.25"), std::string::npos);
    settleSaves(*window);
    // Settling once more must change nothing: an older copy still queued would put 0.5 back.
    EXPECT_EQ(readFile(package / "timeline.session.json"), saved);

    // An agent's save that does not wait: the window's worker writes it after its own copy, and
    // says so on this thread.
    store.apply(TimelineEditOperation::SetMasterVolume{0.125});
    window->persistSession();
    // 0.125 is in the window's queued copy and 0.0625 is the agent's, so the file ends with 0.0625
    // only if the agent's copy is written last.
    store.apply(TimelineEditOperation::SetMasterVolume{0.0625});
    std::vector<std::optional<std::string>> heard;
    ASSERT_TRUE(VexelProjectWindowRegistry::shared().saveSessionThroughWindow(
        store, [&](const std::optional<std::string>& error) { heard.push_back(error); }));
    // The callback has to come through the event loop and never from inside the call itself.
    EXPECT_TRUE(heard.empty()) << "heard before the worker's turn came back to this thread";
    settleSaves(*window);
    // One entry without an error: the callback ran once and the save succeeded.
    EXPECT_EQ(heard, (std::vector<std::optional<std::string>>{std::nullopt}));
    EXPECT_NE(readFile(package / "timeline.session.json").find("0.0625"), std::string::npos);

    window->discardAndCloseProject();
    // Both calls return false when no open window holds the store, which tells the agent that no
    // window took the save.
    EXPECT_FALSE(VexelProjectWindowRegistry::shared().writeSessionThroughWindow(store))
        << "a closed window writes nothing";
    EXPECT_FALSE(VexelProjectWindowRegistry::shared().saveSessionThroughWindow(store, {}));
}

TEST_F(EditorWindowLife, AFailedSaveKeepsTheEditsUnsavedAndClosingAsks) {
    window = open(package);
    window->timelineEditorStore()->apply(TimelineEditOperation::SetMasterVolume{0.5});
    // The package's folder goes away under the open window.
    fs::rename(package, folder.path / "moved-away");
    window->persistSession();
    settleSaves(*window);
    ASSERT_TRUE(window->errorMessage());
    EXPECT_TRUE(window->errorMessage()->starts_with("Failed to save timeline session: "));
    // The saved revision may move on only after a write that succeeded, otherwise the edit would
    // count as saved and be lost on closing.
    EXPECT_NE(window->timelineEditorStore()->lastSavedRevision(),
              window->timelineEditorStore()->project().revision);

    // A close that fails leaves the project open and registered, so the same call can be repeated
    // below once the folder is back.
    const auto failure = window->closeProject();
    ASSERT_TRUE(failure) << "closing reports the failure so the window can ask";
    EXPECT_TRUE(
        VexelProjectWindowRegistry::shared().entries().contains(window->agentWindowTargetID()))
        << "still open until the user chooses";
    fs::rename(folder.path / "moved-away", package);
    EXPECT_FALSE(window->closeProject()) << "saved once the folder is back";
}

// While the package cannot be written, every edit, autosave and agent's save fails again: each
// reason is told once, the failure stays until a save succeeds, and after that a failure is told
// again.
TEST_F(EditorWindowLife, ASaveThatKeepsFailingIsToldOnceForEachReasonUntilOneSucceeds) {
    window = open(package);
    TimelineEditorStore& store = *window->timelineEditorStore();
    std::vector<std::string> told;
    // The signal also fires when the message is cleared, so the empty ones are left out of the
    // count.
    QObject::connect(window.get(), &EditorWindowController::errorMessageChanged, [&] {
        if (window->errorMessage()) told.push_back(*window->errorMessage());
    });
    // Halved before each use, so every save has a real edit behind it. The first round applies
    // 0.25, 0.125 and 0.0625.
    double volume = 0.5;
    // One round fails in three ways: a save the window asks for, an autosave tick and an agent's
    // save.
    const auto failAgain = [&] {
        store.apply(TimelineEditOperation::SetMasterVolume{volume /= 2});
        window->persistSession();
        store.apply(TimelineEditOperation::SetMasterVolume{volume /= 2});
        harness->autosave->advance(30);
        settleSaves(*window);
        store.apply(TimelineEditOperation::SetMasterVolume{volume /= 2});
        std::optional<std::string> agentHeard;
        ASSERT_TRUE(VexelProjectWindowRegistry::shared().saveSessionThroughWindow(
            store, [&](const std::optional<std::string>& error) { agentHeard = error; }));
        settleSaves(*window);
        // Telling the user once must not silence the agent's callback, which gets an error in each
        // round.
        EXPECT_TRUE(agentHeard) << "the agent hears of each failure";
    };
    const fs::path away = folder.path / "moved-away";
    fs::rename(package, away);
    failAgain();
    failAgain();
    // Two rounds, so several failed saves in each of three ways, but one reason and therefore one
    // message.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(
        told[0].starts_with("Failed to save timeline session: Could not open the project "
                            "folder"))
        << told[0];
    EXPECT_EQ(window->saveFailure(), told[0]);

    // Another reason: told once more.
    { std::ofstream(package) << "not a folder"; }
    // A plain file now stands where the package folder was, so opening it fails for a different
    // reason than a missing folder did.
    failAgain();
    failAgain();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_NE(told[1], told[0]);
    EXPECT_EQ(window->saveFailure(), told[1]);
    EXPECT_NE(store.lastSavedRevision(), store.project().revision);

    // The plain file goes first, because a folder cannot be renamed onto a file.
    fs::remove(package);
    fs::rename(away, package);
    window->persistSession();
    settleSaves(*window);
    // The save that succeeded clears the failure, and with it the memory of which reasons were
    // told.
    EXPECT_FALSE(window->saveFailure());
    EXPECT_EQ(store.lastSavedRevision(), store.project().revision);
    fs::rename(package, away);
    failAgain();
    // The folder is missing as in the first rounds, so this reason was told before. It counts as
    // new because a save succeeded in between.
    EXPECT_EQ(told.size(), 3u) << "a failure after a save that succeeded is news again";
    fs::rename(away, package);
}

TEST_F(EditorWindowLife, ARouteChangeSavesTheOldPackageAndKeepsTheTargetID) {
    TemporaryFolder other;
    const fs::path second = makePackage(other.path);
    window = open(package);
    // The target ID is how agents address this window, so it has to outlast the change of package.
    const std::string target = window->agentWindowTargetID();
    window->timelineEditorStore()->apply(TimelineEditOperation::SetMasterVolume{0.3});
    window->setRoute(EditorWindowRoute{second.string()});
    // Read without settling: the old package must be saved by the time setRoute returns, as the
    // window lets go of it there.
    EXPECT_NE(readFile(package / "timeline.session.json").find("0.3"), std::string::npos);
    EXPECT_EQ(window->agentWindowTargetID(), target);
    const auto& entry = VexelProjectWindowRegistry::shared().entries().at(target);
    // The entry stays under the same ID and now names the second package, in its standardized
    // form.
    EXPECT_EQ(entry.packagePath, standardizedFileURL(second).string());
    // Closed here because the second package's folder is a local and goes before the fixture's
    // TearDown runs.
    window->discardAndCloseProject();
}

TEST_F(EditorWindowLife, RenamingMovesThePackageWithItsUnsavedEditsAndRefusesPaths) {
    window = open(package);
    window->timelineEditorStore()->apply(TimelineEditOperation::SetMasterVolume{0.4});
    // A neighbour with the name one of the refused renames asks for.
    fs::create_directories(folder.path / "Taken.vexelo");

    // A name that climbs out of the folder, one already taken beside the package, and one that is
    // the parent folder itself.
    for (const char* refused : {"../Escape", "Taken", ".."}) {
        window->renameProject(refused);
        ASSERT_TRUE(window->errorMessage()) << refused;
        EXPECT_TRUE(window->errorMessage()->starts_with("Could not rename project: ")) << refused;
        // Cleared so that the next name cannot pass on the message of the one before.
        window->setErrorMessage(std::nullopt);
        EXPECT_TRUE(fs::exists(package)) << refused;
    }
    // Renaming to the current name would otherwise meet its own package as already taken.
    window->renameProject(window->projectDisplayName());
    EXPECT_FALSE(window->errorMessage()) << "the same name does nothing";

    // The spaces around the name are trimmed and the one inside stays, so the folder is "Launch
    // Video.vexelo".
    window->renameProject("  Launch Video ");
    const fs::path renamed = folder.path / "Launch Video.vexelo";
    ASSERT_TRUE(fs::is_directory(renamed)) << window->errorMessage().value_or("");
    EXPECT_FALSE(fs::exists(package));
    EXPECT_EQ(window->projectDisplayName(), "Launch Video");
    ASSERT_TRUE(window->hasProject());
    EXPECT_EQ(window->timelineEditorStore()->project().masterVolume, 0.4)
        << "the edit made before the rename reached the renamed package";
    window->discardAndCloseProject();
}

TEST_F(EditorWindowLife, TrashingSavesClosesAndReportsAFailure) {
    window = open(package);
    window->timelineEditorStore()->apply(TimelineEditOperation::SetMasterVolume{0.6});
    // The harness refuses the move, so the package stays on disk while the window has already
    // closed its project.
    harness->trashFails = true;
    window->moveProjectToTrash();
    EXPECT_FALSE(window->hasProject());
    // The route is emptied too, so the window no longer points at a package it tried to remove.
    EXPECT_FALSE(window->route());
    ASSERT_TRUE(window->errorMessage());
    EXPECT_TRUE(window->errorMessage()->starts_with("Could not move project to Trash: "));
    EXPECT_NE(readFile(package / "timeline.session.json").find("0.6"), std::string::npos)
        << "the edits were saved before the package was to go";

    // The failed move left the package whole, so it opens again and the second attempt can go
    // through.
    auto second = open(package);
    harness->trashFails = false;
    second->moveProjectToTrash();
    EXPECT_EQ(harness->recorded->trashed, std::vector<fs::path>{standardizedFileURL(package)});
    EXPECT_FALSE(fs::exists(package));
}

TEST_F(EditorWindowLife, TheRatioMenuAndCustomSheetEditAndSave) {
    window = open(package);
    // The sheet's starting values, before any custom ratio was applied.
    EXPECT_EQ(window->customRatioDrafts(), (std::pair<std::string, std::string>{"16", "9"}));
    // Zero, a negative number, a word and a fraction: both sides have to be positive whole
    // numbers.
    for (const auto& [w, h] : {std::pair{"0", "9"}, {"-4", "3"}, {"abc", "1"}, {"1.5", "2"}}) {
        EXPECT_FALSE(window->applyCustomRatio(w, h));
        EXPECT_EQ(window->errorMessage(), std::string(customRatioInvalidMessage));
    }
    // 20000 is held to the limit of 10000 and a leading plus sign is accepted, so the ratio
    // becomes 10000:9.
    EXPECT_TRUE(window->applyCustomRatio("20000", "+9"));
    // A reference into the store, so the checks below see the project after each later edit.
    const TimelineProject& project = window->timelineEditorStore()->project();
    EXPECT_EQ(ratioMenuTitle(&project), "Ratio: 10000:9");
    window->applyOutputAspectPreset(TimelineOutputAspectPreset::ratio16x9);
    EXPECT_EQ(ratioMenuTitle(&project), "Ratio: 16:9");
    // Choosing a preset changes the project's ratio but leaves the last custom values in the
    // sheet.
    EXPECT_EQ(window->customRatioDrafts(), (std::pair<std::string, std::string>{"10000", "9"}));
    window->applyShortsTemplate();
    EXPECT_EQ(project.outputAspectPreset, TimelineOutputAspectPreset::ratio9x16);
    EXPECT_EQ(project.exportSettings.resolutionPreset,
              TimelineExportResolutionPreset::fixed1080x1920);
    // The test calls no persistSession before this, so the edits from the menu and the sheet have
    // to reach the file without it.
    settleSaves(*window);
    EXPECT_EQ(window->timelineEditorStore()->lastSavedRevision(), project.revision);
}

TEST_F(EditorWindowLife, ImportingAMovieAddsAClipAndSavesWhileOtherFilesAreRefused) {
    window = open(package);
    // Counts are compared with the starting size, since the package's own recording may already be
    // in the library.
    const std::size_t media = window->timelineEditorStore()->project().mediaLibrary.size();
    const fs::path text = folder.path / "notes.txt";
    std::ofstream(text) << "not a movie";
    window->handleMediaImport({text});
    // The chosen files are examined in the background, so the refusal arrives through the event
    // loop.
    ASSERT_TRUE(waitUntil(*window, [&] { return window->errorMessage().has_value(); }));
    EXPECT_EQ(*window->errorMessage(), "No supported video files were selected.");
    window->setErrorMessage(std::nullopt);

    // The second argument carries the file panel's own failure. It is told at once, with no files
    // to look at.
    window->handleMediaImport({}, std::string("The panel failed."));
    EXPECT_EQ(*window->errorMessage(), "Could not import media: The panel failed.");
    window->setErrorMessage(std::nullopt);

    const double before = window->timelineEditorStore()->project().duration;
    window->handleMediaImport({testMedia("segment.mov")});
    ASSERT_TRUE(waitUntil(*window, [&] {
        return window->timelineEditorStore()->project().mediaLibrary.size() == media + 1;
    }));
    const TimelineProject& project = window->timelineEditorStore()->project();
    EXPECT_EQ(project.mediaLibrary.back().kind, TimelineMediaItemKind::imported);
    // The clip is appended, so the timeline grows by the 1.5 s the segment lasts: a duration of 3
    // would become 4.5, within a tenth.
    EXPECT_NEAR(project.duration, before + 1.5, 0.1);
    settleSaves(*window);
    EXPECT_EQ(window->timelineEditorStore()->lastSavedRevision(), project.revision);
    // The path is relative to the package, so the imported movie has to be a file inside it and
    // not a link to where it came from.
    EXPECT_TRUE(fs::exists(package / *project.mediaLibrary.back().relativePath));
}

TEST_F(EditorWindowLife, ARecordedSegmentOfThisPackageBecomesAClipAtTheEnd) {
    window = open(package);
    window->recordSegmentIntoProject();
    // The target tells the recorder which package the next segment belongs to. It is set before
    // anything is recorded.
    ASSERT_TRUE(coordinator.segmentTarget());
    EXPECT_EQ(coordinator.segmentTarget()->title, window->projectDisplayName());
    EXPECT_EQ(harness->recorded->recordingWindowShown, 1);

    const std::string id = Uuid::random().uuidString();
    const fs::path media = package / "assets" / "media";
    fs::create_directories(media);
    const fs::path movie = media / ("segment-" + id + ".mov");
    fs::copy_file(testMedia("segment.mov"), movie);
    RecordingTelemetrySidecar sidecar;
    // An unreadable date must not keep the segment out.
    sidecar.createdAt = "not a date";
    sidecar.captureSourceType = "window";
    // A title of spaces counts as none, so the item is named after the source type: "window"
    // becomes "Window".
    sidecar.captureSourceTitle = "  ";
    sidecar.frameRate = 30;
    sidecar.captureSize = {320, 180};
    // The last field, the cursor's kind, is left empty. The imported telemetry is expected to show
    // an arrow for it.
    sidecar.cursorSamples.push_back({0.5, {0.2, 0.3}, 1, std::nullopt});
    const fs::path sidecarURL = media / ("segment-" + id + ".session.json");
    sidecar.write(sidecarURL);

    // Another package's segment is not this window's.
    coordinator.setLastCompletedSegment(RecordingCompletedSegment{
        folder.path / "Other.vexelo", movie, sidecarURL, "assets/media/x.mov"});
    // Counted after the other package's segment was announced, which should have left the library
    // as it was.
    const std::size_t items = window->timelineEditorStore()->project().mediaLibrary.size();
    const double end = window->timelineEditorStore()->project().duration;
    coordinator.setLastCompletedSegment(RecordingCompletedSegment{
        package, movie, sidecarURL, "assets/media/segment-" + id + ".mov"});
    // The movie and its sidecar are read in the background, so the item appears while the event
    // loop runs.
    ASSERT_TRUE(waitUntil(*window, [&] {
        return window->timelineEditorStore()->project().mediaLibrary.size() == items + 1;
    })) << window->errorMessage().value_or("");
    const TimelineProject& project = window->timelineEditorStore()->project();
    const TimelineMediaItem& item = project.mediaLibrary.back();
    EXPECT_EQ(item.kind, TimelineMediaItemKind::segment);
    EXPECT_EQ(item.displayName, "Window");
    EXPECT_NEAR(item.duration, 1.5, 0.05);
    EXPECT_EQ(item.naturalWidth, 320);
    ASSERT_TRUE(item.telemetry);
    EXPECT_EQ(item.telemetry->cursorSamples[0].kind, SyntheticCursorKind::arrow);
    EXPECT_NEAR(project.duration, end + 1.5, 0.1);
    settleSaves(*window);
    EXPECT_EQ(window->timelineEditorStore()->lastSavedRevision(), project.revision);

    // A missing sidecar says so and adds nothing.
    fs::remove(sidecarURL);
    // Emptied first, because the segment set next equals the one already there.
    coordinator.setLastCompletedSegment(std::nullopt);
    coordinator.setLastCompletedSegment(RecordingCompletedSegment{
        package, movie, sidecarURL, "assets/media/segment-" + id + ".mov"});
    ASSERT_TRUE(waitUntil(*window, [&] { return window->errorMessage().has_value(); }));
    EXPECT_TRUE(window->errorMessage()->starts_with("Could not add recorded segment: "));
    // Still one more than at the start, so neither the other package's segment nor the one without
    // a sidecar was added.
    EXPECT_EQ(window->timelineEditorStore()->project().mediaLibrary.size(), items + 1);
    window->closeProject();
    EXPECT_FALSE(coordinator.segmentTarget()) << "closing drops this package's target";
}

TEST_F(EditorWindowLife, PostRecordingUpdatesActOnlyOnThisPackageAndCompletedOnes) {
    window = open(package);
    PostRecordingJob job;
    job.status = PostRecordingJobStatus::running;
    MenuBarState::shared().bus().postPostRecordingJobChanged({folder.path / "Other.vexelo", job});
    // Updates go to every window over the shared bus, so each has to compare the package path and
    // ignore the others.
    EXPECT_FALSE(window->postRecordingJob());
    MenuBarState::shared().bus().postPostRecordingJobChanged({package, job});
    ASSERT_TRUE(window->postRecordingJob());
    EXPECT_EQ(window->postRecordingJob()->status, PostRecordingJobStatus::running);

    // A refresh that cannot resolve the package leaves the project and says why.
    const int revision = window->timelineEditorStore()->project().revision;
    const fs::path movie = window->timelineEditorStore()->project().mediaURL;
    // Moving the movie out makes the package unresolvable, so the refresh after a completed job
    // has to fail.
    fs::rename(movie, folder.path / "recording.mov");
    job.status = PostRecordingJobStatus::completed;
    MenuBarState::shared().bus().postPostRecordingJobChanged({package, job});
    EXPECT_FALSE(window->errorMessage()) << "the package is read off the GUI thread";
    // The failure comes back through the event loop once the background read has ended.
    ASSERT_TRUE(waitUntil(*window, [&] { return window->errorMessage().has_value(); }));
    EXPECT_TRUE(window->errorMessage()->starts_with(
        "Session processing finished, but the editor could not refresh: "));
    // An unchanged revision shows that the failed refresh did not touch the open project.
    EXPECT_EQ(window->timelineEditorStore()->project().revision, revision);
}

// A package moved by another program while its refresh reads it (the window stays where it was)
// is read again where it went, and no error is told.
TEST_F(EditorWindowLife, ARefreshOfAPackageMovedWhileItIsReadReadsItWhereItWent) {
    // Held by shared pointers because the hook is copied into the environment and runs on the
    // reading thread, so its state cannot belong to one copy.
    auto began = std::make_shared<std::promise<void>>();
    auto release = std::make_shared<std::promise<void>>();
    auto read = std::make_shared<std::vector<fs::path>>();
    EditorWindowEnvironment environment = harness->environment();
    environment.recordingCoordinator = &coordinator;
    // Each read is told of as it begins, and the first waits until the package has moved.
    environment.beforeRefreshRead = [began, held = release->get_future().share(),
                                     read](const fs::path& reading) {
        read->push_back(reading);
        // A promise can be fulfilled once, so the signal is given by the first read and not by the
        // second.
        if (read->size() == 1) began->set_value();
        // Holds the first read until the package has moved. By the second read the release has
        // been given, so that one passes straight through.
        held.wait();
    };
    // Built by hand because the hook must be in the environment before the controller exists, and
    // the fixture's open makes its own environment.
    window =
        std::make_unique<EditorWindowController>(EditorWindowRoute{package.string()}, environment);
    window->loadProject();
    ASSERT_TRUE(window->timelineEditorStore());

    // What the processing brought into the package, which the refresh takes in.
    AgentSessionEnvelope session;
    session.tool = "test";
    session.sessionID = "s";
    session.recordingStartedAt = "2026-12-30T10:00:00.000Z";
    AgentSessionEvent beat;
    beat.id = Uuid::random();
    beat.t = 0.5;
    beat.kind = AgentSessionEventKind::beat;
    beat.label = "Open the menu";
    beat.sourceUUID = "beat-1";
    session.events = {beat};
    // Written after the project was loaded, so the event can reach the timeline through the
    // refresh alone.
    writeAgentSessionFile(package, session);
    PostRecordingJob job;
    job.status = PostRecordingJobStatus::completed;
    MenuBarState::shared().bus().postPostRecordingJobChanged({package, job});
    // The read must have begun before the package is renamed, otherwise it could start with the
    // new place and meet no move at all.
    ASSERT_EQ(began->get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    const fs::path moved = folder.path / "Renamed.vexelo";
    fs::rename(package, moved);
    // From here the held read goes on and finds the package gone from the path it was given.
    release->set_value();
    const auto hasBeat = [&] {
        return window->timelineEditorStore()->project().agentEvents.toVector().size() == 1;
    };
    // An error ends the wait as well, so a failed refresh is reported by the next check at once
    // instead of after a timeout.
    EXPECT_TRUE(waitUntil(*window, [&] { return hasBeat() || window->errorMessage(); }))
        << "the refresh never came back";
    EXPECT_FALSE(window->errorMessage()) << *window->errorMessage();
    EXPECT_TRUE(hasBeat());
    // The first read met the package gone from where it began; the next read it where it went.
    EXPECT_EQ(*read, (std::vector<fs::path>{package, moved}));
}

// One row of the export test: first the choices made in the sheet, then what the probed movie has
// to show for them.
struct ExportOptionCase {
    const char* name;
    TimelineExportContainer container;
    TimelineExportCodec codec;
    TimelineExportFPS fps;
    TimelineExportResolutionPreset preset;
    const char* customWidth;
    const char* formatName;
    AVCodecID codecID;
    int width;
    int height;
    double frameRate;
};

TEST_F(EditorWindowLife, ExportsWithEachSheetOptionAndTheMovieReadsBack) {
    window = open(package);
    // Between them the rows cover both containers, both codecs, three frame rates and a fixed, a
    // custom and a source size. With the source preset the movie keeps the recording's 320 by 180.
    const ExportOptionCase cases[] = {
        {"mov-h264-24", TimelineExportContainer::mov, TimelineExportCodec::h264,
         TimelineExportFPS::fps24, TimelineExportResolutionPreset::fixed1280x720, "", "mov",
         AV_CODEC_ID_H264, 1280, 720, 24},
        {"mp4-hevc-30", TimelineExportContainer::mp4, TimelineExportCodec::hevc,
         TimelineExportFPS::fps30, TimelineExportResolutionPreset::custom, "400", "mp4",
         AV_CODEC_ID_HEVC, 400, 300, 30},
        {"mp4-h264-60-source", TimelineExportContainer::mp4, TimelineExportCodec::h264,
         TimelineExportFPS::fps60, TimelineExportResolutionPreset::source, "", "mp4",
         AV_CODEC_ID_H264, 320, 180, 60},
    };
    for (const ExportOptionCase& c : cases) {
        ASSERT_TRUE(exportWith([&](EditorExportDrafts& d) {
            d.fileName = c.name;
            d.container = c.container;
            d.codec = c.codec;
            d.fps = c.fps;
            d.resolutionPreset = c.preset;
            d.quality = TimelineExportQuality::low;
            // An empty width marks a row without a custom size. The one custom row gives 400 by
            // 300, so its height is fixed here.
            if (*c.customWidth) {
                d.customWidthText = c.customWidth;
                d.customHeightText = "300";
            }
        })) << c.name
            << ": " << window->errorMessage().value_or("");
        const fs::path movie =
            exports / (std::string(c.name) + "." + exportFileExtension(c.container));
        // The file is opened again with FFmpeg, so the checks rest on what was written and not on
        // what the exporter reports.
        const ProbedMovie probed = probeMovie(movie);
        EXPECT_NE(probed.formatName.find(c.formatName), std::string::npos) << c.name;
        EXPECT_EQ(probed.videoCodec, c.codecID) << c.name;
        EXPECT_EQ(probed.width, c.width) << c.name;
        EXPECT_EQ(probed.height, c.height) << c.name;
        EXPECT_NEAR(probed.frameRate, c.frameRate, 0.5) << c.name;
        EXPECT_TRUE(probed.hasAudio) << c.name;
        // The choices made for an export are kept in the project, so the next sheet starts from
        // them.
        EXPECT_EQ(window->timelineEditorStore()->project().exportSettings.container, c.container);
    }
    // One reveal for each export that succeeded.
    EXPECT_EQ(harness->recorded->revealed.size(), 3u);
    EXPECT_EQ(window->exportState().exportProgress(), 0) << "the run resets its state";
    const std::vector<QString> names = harness->recorded->eventNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "export_completed"), 3);
    // Event 0 is the opening of the editor, so event 1 belongs to the first export, the H.264 row.
    EXPECT_EQ(harness->recorded->usageEvents[1].second["codec"].toString(), "H.264");
}

TEST_F(EditorWindowLife,
       SubtitlesGoIntoAnSRTFileBesideTheMovieAndOneThatCannotBeWrittenKeepsTheMovie) {
    window = open(package);
    // The segment runs from 0.2 to 1.2 s, which an SRT file writes as 00:00:00,200 -->
    // 00:00:01,200.
    window->timelineEditorStore()->apply(
        TimelineEditOperation::AddSubtitleSegment{0.2, 1.2, " Hello there "});
    // Makes the same change for either file name, so the two exports differ only in whether the
    // subtitle file can be written.
    const auto withSubtitles = [](const char* name) {
        return [name](EditorExportDrafts& d) {
            d.fileName = name;
            d.writesSubtitleSidecar = true;
            d.burnsInSubtitles = false;
            d.quality = TimelineExportQuality::low;
            d.fps = TimelineExportFPS::fps24;
        };
    };
    ASSERT_TRUE(exportWith(withSubtitles("clip"))) << window->errorMessage().value_or("");
    const std::string srt = readFile(exports / "clip.srt");
    EXPECT_NE(srt.find("00:00:00,200 --> 00:00:01,200"), std::string::npos) << srt;
    EXPECT_NE(srt.find("Hello there"), std::string::npos);
    EXPECT_EQ(harness->recorded->revealed.back(), exports / "clip.mov") << "only the movie";

    // A folder under the subtitle file's name blocks it for every user, whatever the permissions
    // are.
    fs::create_directories(exports / "blocked.srt");
    window->openExportOptions();
    EditorExportDrafts drafts = window->exportState().drafts();
    withSubtitles("blocked")(drafts);
    window->exportState().setDrafts(drafts);
    bool finished = false;
    QObject::connect(window.get(), &EditorWindowController::exportFinished,
                     [&](bool) { finished = true; });
    // Started by hand instead of with exportWith, because the name blocked.srt is already taken
    // and the replacement has to be confirmed beforehand.
    window->confirmExport(/*replaceConfirmed=*/true);
    ASSERT_TRUE(waitUntil(
        *window, [&] { return finished; }, 120));
    // The subtitle file's place is taken (as root no mode keeps a file from being written): the
    // movie stays, the export completes and says what it could not write.
    EXPECT_FALSE(window->errorMessage()) << *window->errorMessage();
    EXPECT_TRUE(probeMovie(exports / "blocked.mov").hasAudio);
    // A notice and not an error: the movie the user asked for exists, and the message names both
    // files.
    ASSERT_TRUE(window->exportNotice());
    EXPECT_NE(window->exportNotice()->find("“blocked.mov” was saved, but its subtitle file "
                                           "“blocked.srt” could not be written"),
              std::string::npos)
        << *window->exportNotice();
    EXPECT_EQ(harness->recorded->usageEvents.back().first, "export_completed");
    EXPECT_EQ(harness->recorded->revealed.back(), exports / "blocked.mov");
}

namespace attributes {

// What a chmod to the mode the file has, a touch -a and a backup tool that sets the modification
// time it found do to the session file: its inode's change time moves, its bytes stay.
void changeAttributesOf(const fs::path& file) {
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // st_mode also holds the file's type. The mask keeps the permission bits, which are what chmod
    // takes.
    ASSERT_EQ(::chmod(file.c_str(), info.st_mode & 07777), 0);
    // The first entry is the access time and the second the modification time: set the one to now,
    // leave the other.
    const timespec accessedNow[2] = {{0, UTIME_NOW}, {0, UTIME_OMIT}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), accessedNow, 0), 0);
    // Now the reverse: the modification time is set to the value read at the top, so it ends where
    // it was while the change time moves again.
    const timespec sameModified[2] = {{0, UTIME_OMIT}, info.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), sameModified, 0), 0);
}

// The project's own volume, a member of the document's top level.
bool holdsVolume(const fs::path& file, const char* volume) {
    const std::string text = readFile(file);
    // Two spaces of indentation belong to the document's top level, so a volume nested deeper, in
    // a clip for instance, does not match.
    const std::string member = std::string("\n  \"masterVolume\": ") + volume;
    // The character after the number is part of the search: without it, looking for 0.2 would also
    // find 0.25.
    return text.find(member + ",") != std::string::npos ||
           text.find(member + "\n") != std::string::npos;
}

}  // namespace attributes

// Attributes changed under open editors: the window's saves and an agent's save through it reach
// the project file, and nothing is asked; a second window that only read the package is asked
// once the first one's saves have changed its bytes.
TEST_F(EditorWindowLife, AChangeOfTheSessionFilesAttributesSendsNoSaveAside) {
    using attributes::changeAttributesOf;
    using attributes::holdsVolume;
    const fs::path session = package / "timeline.session.json";
    {
        // The editors below then read a saved file.
        auto first = open(package);
        // Saved without an edit, so that a session file exists before the two editors open.
        first->persistSession();
        settleSaves(*first);
        first->discardAndCloseProject();
    }
    ASSERT_TRUE(fs::exists(session));
    window = open(package);
    // Opened before the first window saves anything, so what it read becomes older with the saves
    // below.
    auto second = open(package);
    ASSERT_TRUE(window->hasProject() && second->hasProject());
    TimelineEditorStore& store = *window->timelineEditorStore();
    // One edit, saved and settled, so each call ends with the write finished or refused.
    const auto save = [&](double volume) {
        store.apply(TimelineEditOperation::SetMasterVolume{volume});
        window->persistSession();
        settleSaves(*window);
    };
    // The attributes change before every save, so each has to recognise the file by its bytes and
    // not by its times.
    changeAttributesOf(session);
    save(0.5);
    EXPECT_TRUE(holdsVolume(session, "0.5"));
    changeAttributesOf(session);
    save(0.25);
    EXPECT_TRUE(holdsVolume(session, "0.25"));
    changeAttributesOf(session);
    store.apply(TimelineEditOperation::SetMasterVolume{0.125});
    std::vector<std::optional<std::string>> agentHeard;
    ASSERT_TRUE(VexelProjectWindowRegistry::shared().saveSessionThroughWindow(
        store, [&](const std::optional<std::string>& error) { agentHeard.push_back(error); }));
    settleSaves(*window);
    EXPECT_EQ(agentHeard, (std::vector<std::optional<std::string>>{std::nullopt}));
    EXPECT_TRUE(holdsVolume(session, "0.125"));
    // Repeated after the agent's save, which also has to leave the window knowing what the file
    // holds.
    changeAttributesOf(session);
    save(0.0625);
    EXPECT_TRUE(holdsVolume(session, "0.0625"));
    EXPECT_FALSE(window->sessionConflict());
    EXPECT_FALSE(window->errorMessage()) << *window->errorMessage();
    EXPECT_EQ(store.lastSavedRevision(), store.project().revision);
    // No copy beside the file means that none of the saves took the change for another writer's.
    EXPECT_FALSE(fs::exists(package / "timeline.session.conflict.json"));

    second->timelineEditorStore()->apply(TimelineEditOperation::SetMasterVolume{0.75});
    second->persistSession();
    settleSaves(*second);
    // The second window read the file before 0.5, 0.25, 0.125 and 0.0625 were written, so its save
    // may not replace the last of them.
    EXPECT_TRUE(holdsVolume(session, "0.0625"));
    ASSERT_TRUE(second->sessionConflict());
    // The refused edit is not lost: it is in the copy the conflict names.
    EXPECT_TRUE(holdsVolume(second->sessionConflict()->keptAs, "0.75"));
    second->discardAndCloseProject();
}

// Another editor saved other bytes since this window read the file: the window's saves, its own
// and an agent's through it, go beside the file, and its user is asked once. Keeping this
// window's version writes the project file once; each later save of another writer is asked about
// again, and a change of the file's attributes is not. Reloading takes the other's version, drops
// the copy beside it, and saves over the reloaded file from then on.
TEST_F(EditorWindowLife, EachOtherEditorsSaveIsAskedAboutOnceAndNoneIsReplacedUnasked) {
    using attributes::changeAttributesOf;
    using attributes::holdsVolume;
    // The user's two answers, each tried on a package of its own so that the copies of one cannot
    // show up in the other.
    for (const bool keepsOwn : {true, false}) {
        SCOPED_TRACE(keepsOwn ? "keep my version" : "reload from disk");
        const fs::path rowFolder = folder.path / (keepsOwn ? "keep" : "reload");
        fs::create_directories(rowFolder);
        const fs::path at = makePackage(rowFolder);
        const fs::path session = at / "timeline.session.json";
        const fs::path copy = at / "timeline.session.conflict.json";
        auto mine = open(at);
        auto other = open(at);
        ASSERT_TRUE(mine->hasProject() && other->hasProject());
        int asked = 0;
        // The signal also fires when a conflict is cleared, so a question is counted only while
        // one is present.
        QObject::connect(mine.get(), &EditorWindowController::sessionConflictChanged,
                         [&] { asked += mine->sessionConflict() ? 1 : 0; });
        // The other editor saves after both have opened, so the file no longer holds what this
        // window read.
        other->timelineEditorStore()->apply(TimelineEditOperation::SetMasterVolume{0.75});
        other->persistSession();
        settleSaves(*other);
        const std::string theirs = readFile(session);
        ASSERT_TRUE(holdsVolume(session, "0.75"));

        // A pointer and not a reference, because reloading replaces the store. The edit helper
        // captures the pointer by reference and so follows it to the new one.
        TimelineEditorStore* store = mine->timelineEditorStore();
        const auto edit = [&](double volume) {
            store->apply(TimelineEditOperation::SetMasterVolume{volume});
            mine->persistSession();
            settleSaves(*mine);
        };
        edit(0.5);
        // The whole file is compared, so not even a rewrite with the same volume would go
        // unnoticed.
        EXPECT_EQ(readFile(session), theirs);
        ASSERT_TRUE(mine->sessionConflict());
        EXPECT_EQ(mine->sessionConflict()->keptAs, copy);
        EXPECT_TRUE(holdsVolume(copy, "0.5"));
        EXPECT_FALSE(mine->errorMessage()) << "asked, not told again as an error";
        // The agent's save, the window's own and an autosave tick follow while the question is
        // open. The copy is brought up to 0.25 each way and the user is not asked again.
        store->apply(TimelineEditOperation::SetMasterVolume{0.25});
        std::optional<std::string> agentHeard;
        ASSERT_TRUE(VexelProjectWindowRegistry::shared().saveSessionThroughWindow(
            *store, [&](const std::optional<std::string>& error) { agentHeard = error; }));
        mine->persistSession();
        harness->autosave->advance(30);
        settleSaves(*mine);
        ASSERT_TRUE(agentHeard);
        // The agent is told why its save did not reach the project file, since it cannot see the
        // window's question.
        EXPECT_NE(agentHeard->find("the project changed on disk"), std::string::npos);
        EXPECT_EQ(readFile(session), theirs);
        EXPECT_TRUE(holdsVolume(copy, "0.25"));
        EXPECT_EQ(asked, 1);
        // A copy beside the file does not count as saved, so the edits stay marked as unsaved.
        EXPECT_NE(store->lastSavedRevision(), store->project().revision);

        if (keepsOwn) {
            // The answer covers the version that was on disk when the question was asked, and now
            // the window's 0.25 replaces it.
            mine->keepOwnSessionVersion();
            settleSaves(*mine);
            EXPECT_TRUE(holdsVolume(session, "0.25"));
            EXPECT_FALSE(fs::exists(copy)) << "the project file holds what the copy held";
            EXPECT_EQ(store->lastSavedRevision(), store->project().revision);
            // The file's attributes change: no question, the next save reaches the file.
            changeAttributesOf(session);
            edit(0.2);
            EXPECT_TRUE(holdsVolume(session, "0.2"));
            EXPECT_EQ(asked, 1);

            // A sync tool puts the other's version back: asked again, and the file keeps it.
            writeFileAtomically(session, theirs);
            // The file again holds bytes this window did not write last. That it has seen them
            // before does not make them its own, so the save goes aside.
            edit(0.125);
            EXPECT_EQ(readFile(session), theirs);
            EXPECT_TRUE(holdsVolume(copy, "0.125"));
            ASSERT_TRUE(mine->sessionConflict());
            EXPECT_EQ(asked, 2);
            // Saved over by another writer again while the question is up: keeping this
            // window's version over the save it was asked about asks about the newer one.
            other->timelineEditorStore()->apply(TimelineEditOperation::SetMasterVolume{0.9});
            // The file is back at the bytes this editor wrote itself, so its save goes into the
            // file and not beside it.
            other->persistSession();
            settleSaves(*other);
            const std::string newer = readFile(session);
            // The answer was for the save with 0.75, but the file now holds 0.9. Nothing is
            // written over it and a third question is raised.
            mine->keepOwnSessionVersion();
            settleSaves(*mine);
            EXPECT_EQ(readFile(session), newer);
            EXPECT_TRUE(holdsVolume(copy, "0.125"));
            EXPECT_EQ(asked, 3);
            // Nobody has saved since that question, so this time the answer holds and 0.125
            // reaches the file.
            mine->keepOwnSessionVersion();
            settleSaves(*mine);
            EXPECT_TRUE(holdsVolume(session, "0.125"));
            EXPECT_FALSE(fs::exists(copy));
            EXPECT_EQ(asked, 3);
        } else {
            mine->reloadSessionFromDisk();
            // The reload reads in the background. A new store with a project in it shows that it
            // has finished.
            ASSERT_TRUE(waitUntil(
                *mine, [&] { return mine->timelineEditorStore() != store && mine->hasProject(); }));
            store = mine->timelineEditorStore();
            EXPECT_EQ(store->project().masterVolume, 0.75);
            // A freshly reloaded project has nothing to save.
            EXPECT_EQ(store->lastSavedRevision(), store->project().revision);
            settleSaves(*mine);
            EXPECT_FALSE(fs::exists(copy)) << "the dropped version goes with its copy";
            edit(0.125);
            // The window now starts from the other's version, so its next save goes into the file
            // without a question.
            EXPECT_TRUE(holdsVolume(session, "0.125"));
        }
        // Whichever answer was given, the conflict is over and every edit is saved.
        EXPECT_FALSE(mine->sessionConflict());
        EXPECT_FALSE(mine->errorMessage()) << *mine->errorMessage();
        EXPECT_EQ(store->lastSavedRevision(), store->project().revision);
        // Later versions replaced the copy under its one name and did not start a second file.
        EXPECT_FALSE(fs::exists(at / "timeline.session.conflict-2.json"));
        other->discardAndCloseProject();
        mine->discardAndCloseProject();
    }
}

TEST_F(EditorWindowLife, AnExportOfAnEmptyRangeIsRefusedAndWritesNothing) {
    window = open(package);
    ASSERT_TRUE(window->hasProject()) << window->errorMessage().value_or("");
    TimelineEditorStore& store = *window->timelineEditorStore();
    // As an inverted range arrives: collapsed to its start.
    store.apply(TimelineEditOperation::SetTrimRange{.inPoint = 0.5, .outPoint = -3});
    // The range is 0.5 to -3, which the store collapses to 0.5 to 0.5: no length, and the message
    // names 0.50 s as its end.
    window->openExportOptions();
    EditorExportDrafts drafts = window->exportState().drafts();
    drafts.fileName = "empty";
    window->exportState().setDrafts(drafts);
    window->confirmExport();
    // The refusal comes straight from confirmExport, before a request is made or a render starts.
    ASSERT_TRUE(window->errorMessage());
    EXPECT_TRUE(window->errorMessage()->starts_with("Nothing to export: the range ends at 0.50 s"))
        << *window->errorMessage();
    EXPECT_FALSE(window->exportState().pendingExportRequest());
    EXPECT_FALSE(window->isExporting());
    // Not even an empty movie file may be left behind.
    EXPECT_TRUE(fs::is_empty(exports));
}

// What the window could not take from the package is said in it, in plain words: saved edits
// that do not decode, a recording that is no movie.
TEST_F(EditorWindowLife, ThePackagesUnreadablePartsAreToldInTheWindow) {
    {
        // An untouched package opens without an error, so what follows comes from the damage done
        // to it.
        window = open(package);
        ASSERT_TRUE(window->hasProject()) << window->errorMessage().value_or("");
        EXPECT_FALSE(window->errorMessage()) << *window->errorMessage();
        window->discardAndCloseProject();
        window.reset();
    }
    // Valid JSON with a value of the wrong type, so the message can name the member and what it
    // found there. The temporary stream closes at the end of the statement, so the bytes are on
    // disk before the open.
    std::ofstream(package / "timeline.session.json") << R"({"inPoint": "soon"})";
    window = open(package);
    ASSERT_TRUE(window->hasProject());
    // The project opened: what it lacks is a notice, not an error.
    EXPECT_FALSE(window->errorMessage()) << *window->errorMessage();
    ASSERT_TRUE(window->openNotice());
    EXPECT_EQ(window->openNotice()->title, "Project Opened");
    EXPECT_TRUE(window->openNotice()->text.starts_with(
        "The saved edits could not be read (a number was expected at inPoint, but the file holds "
        "text); the project opened from its recording"))
        << window->openNotice()->text;
    // Copied while the project is open, because the window is gone when the file is overwritten.
    const fs::path movie = window->timelineEditorStore()->project().mediaURL;
    window->discardAndCloseProject();
    window.reset();

    // Truncated first, so nothing of the movie is left behind the text.
    std::ofstream(movie, std::ios::trunc) << "these are notes, not a movie\n";
    window = open(package);
    ASSERT_TRUE(window->hasProject()) << window->errorMessage().value_or("");
    EXPECT_FALSE(window->errorMessage()) << *window->errorMessage();
    ASSERT_TRUE(window->openNotice());
    EXPECT_TRUE(window->openNotice()->text.starts_with("The recording cannot be shown: "))
        << window->openNotice()->text;
    // The notice names the file, so the user can tell which recording is meant.
    EXPECT_NE(window->openNotice()->text.find(movie.filename().string()), std::string::npos)
        << window->openNotice()->text;
}

TEST_F(EditorWindowLife, AnExistingMovieIsReplacedOnlyWithTheUsersWord) {
    window = open(package);
    std::ofstream(exports / "Kept.mov") << "earlier";
    QString asked;
    // The controller only asks, by sending the path it would replace. The view is what puts the
    // question to the user.
    QObject::connect(window.get(), &EditorWindowController::replaceConfirmationNeeded,
                     [&](const QString& path) { asked = path; });
    window->openExportOptions();
    EditorExportDrafts drafts = window->exportState().drafts();
    drafts.fileName = "Kept";
    window->exportState().setDrafts(drafts);
    // Called without the confirmation, so the existing file has to stop the export.
    window->confirmExport();
    EXPECT_EQ(asked.toStdString(), (exports / "Kept.mov").string());
    EXPECT_TRUE(window->exportState().showExportOptionsSheet()) << "the sheet stays open";
    // Nothing may be waiting to start: the export goes on only through another call that carries
    // the confirmation.
    EXPECT_FALSE(window->exportState().pendingExportRequest());
    EXPECT_FALSE(window->isExportStarting());
    EXPECT_EQ(readFile(exports / "Kept.mov"), "earlier");
    window->exportState().setShowExportOptionsSheet(false);
}

TEST_F(EditorWindowLife, CancellingInTheStartPauseOrWhileRunningEndsQuietly) {
    EditorWindowEnvironment environment = harness->environment();
    environment.recordingCoordinator = &coordinator;
    // Long enough that the exit command below surely falls into the pause before the export
    // starts.
    environment.exportStartPauseMilliseconds = 1000;
    std::atomic<bool> rendering = false;
    environment.exportMovie = [&rendering](const TimelineProject&, const TimelineExportSettings&,
                                           const fs::path&, const ExportCancellationToken* token,
                                           const ExportProgress& progress) {
        rendering = true;
        // Reports progress once and then runs until it is cancelled, so the test decides when the
        // export ends and needs no real rendering.
        progress(0.25);
        while (!token->isCancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Cancelling is reported as an exception of its own kind, which the controller has to tell
        // apart from a failure.
        throw TimelineExportError::cancelled();
    };
    window =
        std::make_unique<EditorWindowController>(EditorWindowRoute{package.string()}, environment);
    window->loadProject();
    // Drops the event of opening the editor, so the lists checked below hold the export's events
    // alone.
    harness->recorded->usageEvents.clear();

    window->openExportOptions();
    window->confirmExport();
    ASSERT_TRUE(window->isExportStarting());
    // During the pause the exit command calls off the start and does not close the project: the
    // same window exports again below.
    window->handleExitCommand();
    EXPECT_FALSE(window->isExportStarting());
    QCoreApplication::processEvents();
    // The export function was never entered, so there was nothing to cancel in it.
    EXPECT_FALSE(rendering);
    EXPECT_TRUE(harness->recorded->usageEvents.empty()) << "nothing started, nothing reported";

    window->openExportOptions();
    window->confirmExport(true);
    ASSERT_TRUE(waitUntil(
        *window, [&] { return window->isExporting(); }, 10));
    // Progress above zero shows that the export function is running, so the cancel that follows
    // has to reach it through its token.
    ASSERT_TRUE(waitUntil(*window, [&] { return window->exportState().exportProgress() > 0; }));
    // While an export runs, the export button cancels it.
    window->handleExportButton();
    // The cancel is a request: the state says so at once, and the run ends later, when the export
    // function notices the token.
    EXPECT_TRUE(window->exportState().isCancellingExport());
    ASSERT_TRUE(waitUntil(*window, [&] { return !window->isExporting(); }));
    // Cancelling is what the user wanted, so no error is shown, and the events end with
    // export_cancelled instead of a failure.
    EXPECT_FALSE(window->errorMessage());
    EXPECT_EQ(harness->recorded->eventNames(),
              (std::vector<QString>{"export_started", "export_cancelled"}));
}

}  // namespace
}  // namespace vexelo
