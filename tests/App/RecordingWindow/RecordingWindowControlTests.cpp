// Where recordings go, the start's refusals, the stop without a movie, the device lists and
// permissions, and the reactions of the setup step, over the fixture's fakes.

#include <gtest/gtest.h>

#include <QTimer>
#include <fstream>

#include "Devices/DevicesTestSupport.h"
#include "RecordingWindowTestSupport.h"
#include "Vexelo/App/RecordingWindow/RecordingOutputLocations.h"
#include "Vexelo/Capture/Sources/SystemSettingsPanes.h"
#include "Vexelo/Foundation/FileURL.h"

namespace vexelo {
namespace recordingwindowcontroltests {

namespace fs = std::filesystem;
using test::RecordingWindowFixture;

// Checks the recording window's state and its output paths without recording anything. Most tests
// change a fake (permissions, displays, devices), call a method of the state, run Qt events
// through this helper until a callback or condition holds, and then read the state back. The
// helper gives up after five seconds and returns false, so a wait that matters is asserted. The
// path tests need no state: they work on a scratch folder or on path text alone. Tests that need
// their own devices or hooks fill in the environment before they construct the state from it.
bool pumpControl(const std::function<bool()>& done) {
    return test::pumpEventsUntil(done, std::chrono::seconds(5));
}

// Counts direct entries only. A missing folder counts as 0, because a directory iterator would
// throw on it, so "nothing was made" holds whether or not the parent folder exists.
std::size_t entriesIn(const fs::path& folder) {
    if (!fs::exists(folder)) return 0;
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// A state on the setup step with display 1 (1280 x 800 at the origin) selected.
struct SetupFixture : RecordingWindowFixture {
    explicit SetupFixture(
        RecordingWindowEnvironment (*adjust)(RecordingWindowEnvironment) = nullptr) {
        // Display 2 starts at x 1280, where display 1 ends, and reaches to x 3200. It is listed
        // before the state enters the setup step, so tests can look it up as a source.
        sources->content->displays.push_back({2, {1280, 0, 1920, 1080}});
        RecordingWindowEnvironment made = environment();
        if (adjust) made = adjust(std::move(made));
        state = std::make_unique<RecordingWindowState>(std::move(made));
        bool entered = false;
        // Entering the setup step finishes through a callback, so the constructor pumps events
        // here and tests begin with the step already loaded.
        state->enterRecordingSetup([&](bool) { entered = true; });
        pumpControl([&] { return entered; });
    }
    // The folder a start would put its package in; the refusal test counts its entries.
    fs::path recordings() const { return fs::path(scratch.path().toStdString()) / "Vexelo"; }
    // As a member of the derived struct, the state is destroyed before the base fixture with its
    // fakes and scratch folder.
    std::unique_ptr<RecordingWindowState> state;
};

TEST(RecordingOutputLocations, NewRecordingsAndSegmentsGoWhereTheProjectExpectsThem) {
    QTemporaryDir scratch;
    const fs::path root(scratch.path().toStdString());
    const QDateTime start(QDate(2026, 3, 4), QTime(9, 5, 7));
    int uuids = 0;
    RecordingOutputRequest request;
    request.recordingsFolder = root / "Movies" / "Vexelo";
    request.startTime = start;
    // The counter is captured by reference, so copies of the request share it. The three plain
    // packages below use no UUID, which is why the first segment still gets the text for call 1.
    request.uuidText = [&] {
        return std::string(++uuids == 1 ? "0A1B2C3D-0000-4000-8000-00000000000F"
                                        : "FFFFFFFF-0000-4000-8000-000000000001");
    };

    const auto first = makeRecordingOutputURLs(request);
    ASSERT_TRUE(first);
    // The time 09:05:07 is written as 090507, with leading zeros kept, so that names have a fixed
    // width.
    const fs::path package = root / "Movies" / "Vexelo" / "Vexelo-2026-03-04-090507.vexelo";
    EXPECT_EQ(first->packageURL, package);
    EXPECT_EQ(first->mediaURL, package / "recording.mov") << "the movie lies in the package";
    // A new package reports no separate sidecar; these two fields are filled only for a segment.
    EXPECT_FALSE(first->sidecarURL);
    EXPECT_FALSE(first->sidecarRecordingRelativePath);
    EXPECT_TRUE(fs::is_directory(package / "assets"));
    EXPECT_EQ(entriesIn(package / "assets"), 0u);
    EXPECT_FALSE(fs::exists(first->mediaURL)) << "the engine writes the movie";

    // The same second again: a second package, never the first one's movie.
    const auto second = makeRecordingOutputURLs(request);
    // The first call already made its package folder, though no movie was written. The folder
    // alone is enough to take the name, and the next one gets " 2".
    ASSERT_TRUE(second);
    EXPECT_EQ(second->packageURL.filename(), "Vexelo-2026-03-04-090507 2.vexelo");
    EXPECT_NE(second->mediaURL, first->mediaURL);
    EXPECT_EQ(makeRecordingOutputURLs(request)->packageURL.filename(),
              "Vexelo-2026-03-04-090507 3.vexelo");

    // Recording more into a package: a segment and its sidecar in "assets/media".
    RecordingOutputRequest segment = request;
    // Setting a package switches the request from a new package to a segment. The recordings
    // folder is pointed elsewhere to show that it is then ignored.
    segment.segmentPackageURL = package;
    segment.recordingsFolder = root / "Elsewhere";
    const auto one = makeRecordingOutputURLs(segment);
    const auto two = makeRecordingOutputURLs(segment);
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->packageURL, package);
    EXPECT_EQ(one->mediaURL,
              package / "assets" / "media" / "segment-0A1B2C3D-0000-4000-8000-00000000000F.mov");
    EXPECT_EQ(one->sidecarURL, package / "assets" / "media" /
                                   "segment-0A1B2C3D-0000-4000-8000-00000000000F.session.json");
    // The path is relative to the sidecar's own folder, not to the package: both files lie in
    // "assets/media", so "./" and the file name suffice.
    EXPECT_EQ(one->sidecarRecordingRelativePath,
              "./segment-0A1B2C3D-0000-4000-8000-00000000000F.mov");
    EXPECT_NE(two->mediaURL, one->mediaURL) << "each segment has its own UUID";
    EXPECT_FALSE(fs::exists(root / "Elsewhere")) << "a segment makes no new package";

    // A fresh UUID's text is the upper-case 36-character form the names rely on.
    RecordingOutputRequest real = segment;
    real.uuidText = [] { return Uuid::random().uuidString(); };
    const std::string name = makeRecordingOutputURLs(real)->mediaURL.stem().string();
    ASSERT_EQ(name.size(), std::string("segment-").size() + 36);
    // Upper-casing the whole stem and restoring only the prefix changes the text if the UUID holds
    // a lower-case letter, so equality proves there is none.
    EXPECT_EQ(name,
              QString::fromStdString(name).toUpper().replace("SEGMENT-", "segment-").toStdString());

    // No videos folder: nothing, and nothing made.
    RecordingOutputRequest nowhere = request;
    nowhere.recordingsFolder.reset();
    EXPECT_FALSE(makeRecordingOutputURLs(nowhere));

    // A folder that cannot be made fails with the file system's error.
    std::ofstream(root / "Blocked") << "a file where the folder would go";
    RecordingOutputRequest blocked = request;
    // "Blocked" is a regular file, so no folder can be created beneath it.
    blocked.recordingsFolder = root / "Blocked" / "Vexelo";
    EXPECT_THROW(makeRecordingOutputURLs(blocked), fs::filesystem_error);
    // A package whose "assets" is a file keeps its folder and throws.
    fs::create_directories(root / "Odd.vexelo");
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // request tries to use "assets" as a folder.
    std::ofstream(root / "Odd.vexelo" / "assets") << "x";
    RecordingOutputRequest odd = request;
    odd.segmentPackageURL = root / "Odd.vexelo";
    EXPECT_THROW(makeRecordingOutputURLs(odd), fs::filesystem_error);
    EXPECT_TRUE(fs::is_directory(root / "Odd.vexelo"));
}

TEST(RecordingOutputLocations, PathsInsideAPackageAreRelativeToIt) {
    struct Case {
        const char* file;
        const char* package;
        const char* relative;
    };
    // The test creates none of these paths, so the answer comes from their text. "." and ".." are
    // resolved on both sides first: "/m/P.vexelo/assets/.." counts as "/m/P.vexelo". A file
    // outside the package yields its bare name. Comparison must go by whole path parts, since a
    // plain prefix test would take "/m/P.vexelo2" for something inside "/m/P.vexelo".
    const Case cases[] = {
        {"/m/P.vexelo/assets/media/segment-A.mov", "/m/P.vexelo", "assets/media/segment-A.mov"},
        {"/m/P.vexelo/assets/media/segment-A.mov", "/m/P.vexelo/", "assets/media/segment-A.mov"},
        {"/m/x/../P.vexelo/./assets/media/segment-A.mov", "/m/P.vexelo/assets/..",
         "assets/media/segment-A.mov"},
        {"/m/Other.vexelo/recording.mov", "/m/P.vexelo", "recording.mov"},
        // A package whose name begins another's is not its parent.
        {"/m/P.vexelo2/recording.mov", "/m/P.vexelo", "recording.mov"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(packageRelativePath(c.file, c.package), c.relative)
            << c.file << " in " << c.package;
    EXPECT_EQ(recordingPackageName(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58))),
              "Vexelo-2026-12-31-235958.vexelo");
}

TEST(RecordingWindowStart, AStartThatCannotRecordSaysWhyAndLeavesNothingBehind) {
    struct Case {
        const char* name;
        std::function<void(SetupFixture&)> arrange;
        std::optional<std::string> message;
    };
    const CaptureSourceType display1 = CaptureSourceType::display(1);
    // Each case spoils one thing in a fixture that is otherwise ready, and names the message the
    // start must leave behind.
    const std::vector<Case> cases = {
        {"area mode without an area",
         [](SetupFixture& f) { f.state->setSelectedSourceMode(SourceSelectionMode::area); },
         selectAreaBeforeRecordingMessage},
        {"area mode with the area on the other display",
         [display1](SetupFixture& f) {
             // The area starts at x 1400, inside display 2. Display 1 is then chosen as the
             // source, so area mode has no area it can use and the message is the same as with
             // none at all.
             f.state->setSelectedArea(ContentAreaSelection{2, {1400, 100, 400, 300}});
             f.state->setSelectedSource(f.state->sourceProvider().sourceItem(display1));
             f.state->setSelectedSourceMode(SourceSelectionMode::area);
         },
         selectAreaBeforeRecordingMessage},
        {"the source has gone from the screen",
         [](SetupFixture& f) { f.sources->content->displays.clear(); }, noCaptureFilterMessage},
        {"the microphone is refused when the start asks",
         [](SetupFixture& f) {
             // The microphone is switched on while access is still given, and the wait lets that
             // settle. Withdrawing access earlier would test the switch, not the check made by the
             // start.
             f.state->setIncludesMicrophoneSource(true);
             pumpControl([&] {
                 return f.state->recordingConfig().audioMode ==
                        RecordingConfig::AudioInputMode::both;
             });
             f.permissions->microphone = 2;
         },
         microphoneRefusedMessage},
    };
    for (const auto& c : cases) {
        // A new fixture per case keeps messages, permissions and the scratch folder from carrying
        // over.
        SetupFixture fixture;
        // With a source selected beforehand, the refusal can be put down to what the case
        // arranges.
        ASSERT_TRUE(fixture.state->selectedSource()) << c.name;
        c.arrange(fixture);
        bool done = false;
        // The callback must run for a refused start too; otherwise the wait below would time out.
        fixture.state->startRecording([&] { done = true; });
        ASSERT_TRUE(pumpControl([&] { return done; })) << c.name;
        EXPECT_EQ(fixture.state->errorMessage(), c.message) << c.name;
        EXPECT_FALSE(fixture.state->captureEngine().isRecording()) << c.name;
        EXPECT_FALSE(fixture.state->isStartingRecording()) << c.name;
        EXPECT_EQ(entriesIn(fixture.recordings()), 0u) << c.name << ": no package is made";
        // In the first three cases the microphone was not switched on; in the last one the refusal
        // has to switch it off again.
        EXPECT_FALSE(fixture.state->includesMicrophoneSource()) << c.name;
    }
}

TEST(RecordingWindowStart, ARefusedMicrophoneSwitchesItselfOffAndIsLogged) {
    SetupFixture fixture;
    RecordingWindowState& state = *fixture.state;
    std::vector<std::string> opened;
    // Replaces the opener with one that only notes the address, so the refusal opens no settings
    // window.
    setSystemSettingsURLOpener([&](const std::string& url) { opened.push_back(url); });
    fixture.permissions->microphone = 0;
    fixture.permissions->microphoneAnswer = false;
    state.setIncludesMicrophoneSource(true);
    // The switch goes on first and is taken back once the permission request has been answered, so
    // the test waits for it to fall.
    ASSERT_TRUE(pumpControl([&] { return !state.includesMicrophoneSource(); }));
    // The opener above writes to a local vector, so it is replaced before that vector goes.
    setSystemSettingsURLOpener({});
    EXPECT_EQ(state.recordingConfig().audioMode, RecordingConfig::AudioInputMode::system);
    EXPECT_EQ(opened.size(), 1u) << "the microphone's privacy pane is asked for";
    EXPECT_EQ(state.errorMessage(), std::string(microphoneRefusedMessage));
    // The whole list is compared, so a second or different event would fail as well.
    EXPECT_EQ(fixture.usageEventNames(), std::vector<std::string>{"permission_denied"});

    // Granted: the list and the meter follow, and the start would go on.
    fixture.permissions->microphone = 3;
    // The device must be listed before the switch goes on, since the options are loaded as a
    // result of it.
    fixture.microphones = {{"alsa_input.desk", "Desk Mic"}};
    state.setIncludesMicrophoneSource(true);
    ASSERT_TRUE(pumpControl([&] { return !state.microphoneOptions().empty(); }));
    EXPECT_EQ(state.microphoneOptions(),
              (std::vector<MicrophoneOption>{{"alsa_input.desk", "Desk Mic"}}));
    EXPECT_EQ(state.recordingConfig().audioMode, RecordingConfig::AudioInputMode::both);
}

TEST(RecordingWindowStop, AStopThatYieldsNoMovieSaysWhyAndOpensNothing) {
    SetupFixture fixture;
    bool done = false;
    // No take was started, so there is no movie to hand over. The stop must still call back, as
    // the test waits on that.
    fixture.state->stopRecording([&] { done = true; });
    ASSERT_TRUE(pumpControl([&] { return done; }));
    EXPECT_EQ(fixture.state->errorMessage(), std::string(stopWithoutMovieMessage));
    EXPECT_TRUE(fixture.openedProjects.empty());
    EXPECT_FALSE(fixture.state->suppressLivePreviewAfterRecording())
        << "the previews may run again";
    EXPECT_TRUE(fixture.usageEventNames().empty()) << "nothing was recorded";
}

TEST(RecordingWindowReactions, AnAreaLastsOnlyWhileItsDisplayIsSelected) {
    SetupFixture fixture;
    RecordingWindowState& state = *fixture.state;
    CaptureSourceProvider& provider = state.sourceProvider();
    const auto display1 = provider.sourceItem(CaptureSourceType::display(1));
    const auto display2 = provider.sourceItem(CaptureSourceType::display(2));
    ASSERT_TRUE(display1 && display2);
    // Display 2 is selected before its area is set, because an area on a display that is not the
    // selected one would not last.
    state.setSelectedSource(display2);
    state.setSelectedSourceMode(SourceSelectionMode::area);
    // Display 2 lies right of display 1; the area is global, the crop display-local.
    state.setSelectedArea(ContentAreaSelection{2, {1380, 50, 2000, 300}});
    EXPECT_TRUE(state.hasRecordableSource());
    // Worked through: x is 1380 - 1280 = 100 and y stays 50. The width of 2000 is cut to 1920 -
    // 100 = 1820, while the height fits, as 50 + 300 is below 1080.
    EXPECT_EQ(state.areaCaptureRect(*display2), (CaptureSourceRect{100, 50, 1820, 300}))
        << "kept inside the display";
    EXPECT_TRUE(fixture.menuBarState.canStartRecording());

    // Another item of the same display keeps it; a smaller bound crops it further.
    CaptureSourceItem sameDisplay = *display2;
    // Only the title differs, so keeping the area shows that displays are matched by identity and
    // not by comparing whole items.
    sameDisplay.title = "Display 2 again";
    state.setSelectedSource(sameDisplay);
    ASSERT_TRUE(state.selectedArea());
    // The bound is display-local as well: 300 - 100 leaves a width of 200, and 200 - 50 leaves a
    // height of 150.
    EXPECT_EQ(state.areaCaptureRect(*display2, CaptureSourceRect{0, 0, 300, 200}),
              (CaptureSourceRect{100, 50, 200, 150}));
    // Here the width left is 101 - 100 = 1 point, so there is no rectangle at all, however tall
    // the bound.
    EXPECT_FALSE(state.areaCaptureRect(*display2, CaptureSourceRect{0, 0, 101, 1000}))
        << "a sliver of no more than 2 points is no area";

    state.setSelectedSource(display1);
    EXPECT_FALSE(state.selectedArea()) << "display 1 does not hold display 2's area";
    // The mode is still area, so losing the area also leaves nothing to record, and the menu bar's
    // start must follow.
    EXPECT_FALSE(state.hasRecordableSource());
    EXPECT_FALSE(fixture.menuBarState.canStartRecording());

    // Gives display 1 an area of its own, so that the next selection has something to clear.
    state.setSelectedArea(ContentAreaSelection{1, {10, 10, 100, 100}});
    CaptureSourceItem window;
    window.id = CaptureSourceType::window(77);
    window.title = "Editor";
    window.frame = {10, 10, 500, 400};
    state.setSelectedSource(window);
    EXPECT_FALSE(state.selectedArea()) << "a window clears the area";
    EXPECT_FALSE(state.hasRecordableSource()) << "area mode never records a window";
    // Nothing but the mode changes here. The same window becomes recordable, so the answer depends
    // on mode and source together.
    state.setSelectedSourceMode(SourceSelectionMode::window);
    EXPECT_TRUE(state.hasRecordableSource());
}

TEST(RecordingWindowReactions, TheMeterSaysWhyItIsSilentAndStopsOffTheSetupStep) {
    SetupFixture fixture;
    RecordingWindowState& state = *fixture.state;
    state.setIncludesMicrophoneSource(true);
    ASSERT_TRUE(pumpControl([&] {
        return state.recordingConfig().audioMode == RecordingConfig::AudioInputMode::both;
    }));
    // Access withdrawn while the microphone stays switched on.
    fixture.permissions->microphone = 2;
    bool refreshed = false;
    // The meter's status is read only after this refresh has called back, with the withdrawn
    // permission already in place.
    state.refreshCaptureEnvironment(false, [&] { refreshed = true; });
    ASSERT_TRUE(pumpControl([&] { return refreshed; }));
    EXPECT_EQ(state.microphoneLevelStatus(), MicrophoneLevelMonitorStatus::permissionDenied());
    // An exact comparison works because a denied meter is set to zero, not measured.
    EXPECT_EQ(state.microphoneLevel(), 0.0f);
    state.setStartStep(ContentStartStep::chooser);
    // Read without pumping events, so the meter has to stop within the step change itself.
    EXPECT_EQ(state.microphoneLevelStatus(), MicrophoneLevelMonitorStatus::idle())
        << "leaving the setup step stops the meter";
}

TEST(RecordingWindowDevices, NamesAndResolutionsFollowTheListedDevices) {
    RecordingWindowFixture fixture;
    // Declared before the state, which is given its address, so it is destroyed after the state.
    test::ListedCameraDiscovery discovery;
    auto camera = std::make_shared<CameraDevice>("cam-1", "Desk Camera", CameraDeviceType::external,
                                                 std::vector<CameraFormat>{{1280, 720, {{1, 30}}}},
                                                 "lavfi", "testsrc2");
    discovery.listed.push_back({CameraDeviceType::external, camera});
    fixture.microphones = {{"mic-a", "Headset"}, {"mic-b", "Desk Mic"}};
    RecordingWindowEnvironment environment = fixture.environment();
    environment.cameraDiscovery = &discovery;
    RecordingWindowState state(std::move(environment));
    RecordingConfig config = state.recordingConfig();
    // 4K is chosen before the devices are listed. The refresh then finds that the only camera
    // offers just 1280 x 720 and must put the choice back to automatic.
    config.webcamResolution = RecordingConfig::WebcamResolution::p4k;
    config.webcamDeviceID = "cam-1";
    state.setRecordingConfig(config);
    bool done = false;
    state.refreshCaptureEnvironment(false, [&] { done = true; });
    ASSERT_TRUE(pumpControl([&] { return done; }));
    EXPECT_EQ(state.recordingConfig().webcamResolution,
              RecordingConfig::WebcamResolution::automatic)
        << "4K is not offered by a 720p camera";
    std::vector<RecordingConfig::WebcamResolution> offered;
    for (const auto& option : state.webcamResolutionOptions()) offered.push_back(option.resolution);
    // Order counts: automatic comes first, then the sizes the camera can deliver.
    EXPECT_EQ(offered, (std::vector{RecordingConfig::WebcamResolution::automatic,
                                    RecordingConfig::WebcamResolution::p720}));

    struct NameCase {
        bool included;
        std::optional<std::string> id;
        std::optional<std::string> microphone;
        std::optional<std::string> camera;
    };
    // One id is set for both devices, so it can match at most one of them. "mic-b" names the
    // microphone and leaves the camera on its default, "cam-1" does the reverse, and "gone"
    // matches neither. A source that is switched off has no name even if its id is listed.
    const NameCase names[] = {
        {false, "mic-b", std::nullopt, std::nullopt},
        {true, std::nullopt, "Default Mic", "Default Camera"},
        {true, "mic-b", "Desk Mic", "Default Camera"},
        {true, "cam-1", "Default Mic", "Desk Camera"},
        {true, "gone", "Default Mic", "Default Camera"},
    };
    state.refreshCaptureEnvironment(false);
    for (const auto& c : names) {
        // Starts from the current configuration, so only the two device ids are overwritten in
        // each round.
        RecordingConfig named = state.recordingConfig();
        named.microphoneDeviceID = c.id;
        named.webcamDeviceID = c.id;
        state.setRecordingConfig(named);
        state.setIncludesMicrophoneSource(c.included);
        state.setIncludesWebcamSource(c.included);
        // The microphone switch may settle only after some events, so the names are read after
        // this wait.
        pumpControl([&] { return state.includesMicrophoneSource() == c.included; });
        EXPECT_EQ(state.selectedMicrophoneName(), c.microphone) << c.id.value_or("none");
        EXPECT_EQ(state.selectedCameraName(), c.camera) << c.id.value_or("none");
    }
}

TEST(RecordingWindowChooser, DroppedVideosMakeAProjectAndOtherFilesSayWhyNot) {
    RecordingWindowFixture fixture;
    QTemporaryDir folder;
    const fs::path root(folder.path().toStdString());
    std::ofstream(root / "notes.txt") << "hello";
    // An MP4's first box is enough for its type to be told by content as well as name.
    std::ofstream(root / "clip.mp4", std::ios::binary) << std::string(
        "\0\0\0\x18"
        "ftypmp42\0\0\0\0mp42isom",
        24);
    RecordingWindowEnvironment environment = fixture.environment();
    std::vector<std::vector<fs::path>> built;
    // Stands in for the project builder: it notes the videos it was given and returns a path
    // without creating anything there.
    environment.createProjectFromVideos = [&](const std::vector<fs::path>& movies) {
        built.push_back(movies);
        return root / "Made.vexelo";
    };
    // Answers with no choice, so no file dialog can open during the test.
    environment.chooseVideos = [] { return std::optional<std::vector<fs::path>>(); };
    RecordingWindowState state(std::move(environment));

    EXPECT_FALSE(state.handleVideoDrop({})) << "no file: the drop is refused";
    EXPECT_FALSE(state.errorMessage());
    // The result tells whether the drop held files, not whether they were usable: a text file is
    // accepted and then explained by the message.
    EXPECT_TRUE(state.handleVideoDrop({root / "notes.txt"}));
    EXPECT_EQ(state.errorMessage(), std::string(noSupportedVideosDroppedMessage));
    // Cleared so that the last check can show the mixed drop adds no message of its own.
    state.setErrorMessage(std::nullopt);
    EXPECT_TRUE(state.handleVideoDrop({root / "notes.txt", root / "clip.mp4"}));
    // Opening the project comes after building it, so this one wait covers both steps.
    ASSERT_TRUE(pumpControl([&] { return !fixture.openedProjects.empty(); }));
    ASSERT_EQ(built.size(), 1u);
    // The text file is left out silently; one usable video is enough for the drop to go ahead.
    EXPECT_EQ(built[0], std::vector<fs::path>{root / "clip.mp4"});
    EXPECT_FALSE(state.errorMessage());
}

}  // namespace recordingwindowcontroltests
}  // namespace vexelo
