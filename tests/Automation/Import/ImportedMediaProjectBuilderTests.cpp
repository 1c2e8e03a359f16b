/*
 * Runs the builder that makes a project package out of picked movie files and checks what ends up
 * on disk: the sidecar, the copied media, the editing state for further files, the package name,
 * and an empty folder after a failure. Results are read back with the sidecar reader or with
 * SidecarResolver, so the written files are tested as a later load would see them. The source
 * files are shared and only read, while packages go to the `projects` folder, which is new for
 * each test because GoogleTest builds a fresh fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "../../Support/TestMedia.h"
#include "ImportSources.h"
#include "Vexelo/Automation/Import/ImportedMediaProjectBuilder.h"
#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"
#include "Vexelo/Model/TimelineSessionDocument.h"
#include "Vexelo/Platform/MediaFileError.h"

namespace vexelo {
namespace imported_media_project_builder_tests {

namespace fs = std::filesystem;
using Builder = ImportedMediaProjectBuilderError;

// Movies made by the ffmpeg tool once, when the tests were built.
class ImportedMediaProjectBuilderTests : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so missing source files
        // show up as this message and not as a string of odd errors further on.
        ASSERT_TRUE(importsources::present(VEXELO_IMPORT_SOURCES))
            << "ffmpeg could not make the import test files";
    }

    static fs::path source(std::string_view name) { return fs::path(VEXELO_IMPORT_SOURCES) / name; }

    // Lists the names directly inside the folder, without going deeper. The order of
    // directory_iterator is unspecified, so the names are sorted before they are compared. It
    // throws if the folder does not exist, so a check for an empty list also shows that the folder
    // is there.
    static std::vector<fs::path> entries(const fs::path& folder) {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }

    testmedia::TemporaryFolder projects;
};

TEST_F(ImportedMediaProjectBuilderTests, OneMovieWithSoundBecomesAPackageWithAnImportSidecar) {
    const fs::path package =
        ImportedMediaProjectBuilder::createProject({source("Demo.MP4")}, nullptr, projects.path());
    EXPECT_EQ(package, projects / "Demo.vexelo");

    const fs::path sidecarURL = package / "session.vexelo.json";
    const RecordingTelemetrySidecar sidecar = RecordingTelemetrySidecar::read(sidecarURL);
    EXPECT_EQ(sidecar.schemaVersion, 9);
    // Whole seconds in UTC, such as 2025-01-31T08:15:00Z; regex_match has to cover the whole
    // string, so fractions of a second would fail.
    EXPECT_TRUE(
        std::regex_match(sidecar.createdAt, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")))
        << sidecar.createdAt;
    EXPECT_EQ(sidecar.appVersion, "Unknown");
    EXPECT_FALSE(sidecar.sessionID.isNil());
    // The copy gets a name of its own from an upper-case UUID. The extension of the source is kept
    // but lowered: "Demo.MP4" ends in ".mp4" here.
    EXPECT_TRUE(std::regex_match(sidecar.recordingFileName,
                                 std::regex("media-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-"
                                            "[0-9A-F]{12}\\.mp4")))
        << sidecar.recordingFileName;
    EXPECT_EQ(sidecar.recordingRelativePath, "assets/media/" + sidecar.recordingFileName);
    // The media is copied byte for byte, not encoded again.
    EXPECT_EQ(testmedia::readBytes(package / sidecar.recordingRelativePath),
              testmedia::readBytes(source("Demo.MP4")));
    EXPECT_EQ(sidecar.frameRate, 25);
    ASSERT_TRUE(sidecar.recordingDuration);
    // The tolerance is there because sound and picture end on their own block and frame borders,
    // not exactly at 1.2 s.
    EXPECT_NEAR(*sidecar.recordingDuration, 1.2, 0.1);
    EXPECT_EQ(sidecar.captureSize, (SizePayload{320, 240}));
    EXPECT_EQ(sidecar.captureSourceType, "import");
    EXPECT_EQ(sidecar.captureSourceTitle, "Demo");
    // The pointer is already part of the picture and there are no samples to follow, so drawing a
    // pointer, automatic zoom and automatic spotlight are all off.
    EXPECT_EQ(sidecar.cursorCaptureMode, CursorCaptureMode::bakedIntoVideo);
    EXPECT_EQ(sidecar.cursorEnabled, false);
    EXPECT_EQ(sidecar.autoZoomEnabled, false);
    EXPECT_EQ(sidecar.autoSpotlightEnabled, false);
    EXPECT_TRUE(sidecar.cursorSamples.empty());
    // Optional lanes are left out, which differs from an empty list; cursorSamples is a plain
    // vector and can only be empty.
    EXPECT_EQ(sidecar.scrollEvents, std::nullopt);
    EXPECT_EQ(sidecar.ideEvents, std::nullopt);
    EXPECT_EQ(sidecar.captureScreenFrame, std::nullopt);
    // The audio track is there because Demo.MP4 has sound. The silent movie in the next test gets
    // the zoom track alone.
    EXPECT_EQ(sidecar.tracks, (std::vector<TimelineTrackPayload>{
                                  {"zoom", "zoom", std::nullopt, false, true},
                                  {"system_audio", "audio", "Imported audio", true, true}}));
    // One file: nothing resolved, no editing state.
    EXPECT_EQ(entries(package), (std::vector<fs::path>{"assets", "session.vexelo.json"}));
}

TEST_F(ImportedMediaProjectBuilderTests, SilentRotatedAndExtensionlessMovies) {
    const fs::path silent = ImportedMediaProjectBuilder::createProject({source("silent.mov")},
                                                                       nullptr, projects.path());
    const auto silentSidecar = RecordingTelemetrySidecar::read(silent / "session.vexelo.json");
    EXPECT_EQ(silentSidecar.tracks,
              (std::vector<TimelineTrackPayload>{{"zoom", "zoom", std::nullopt, false, true}}));
    // 29.97 frames a second round to 30.
    EXPECT_EQ(silentSidecar.frameRate, 30);

    const fs::path portrait = ImportedMediaProjectBuilder::createProject({source("portrait.mp4")},
                                                                         nullptr, projects.path());
    const auto portraitSidecar = RecordingTelemetrySidecar::read(portrait / "session.vexelo.json");
    // The stored picture is 320 × 240 with a quarter turn in its metadata. The capture size is the
    // size as shown, so the sides swap to 240 × 320.
    EXPECT_EQ(portraitSidecar.captureSize, (SizePayload{240, 320}));

    const fs::path bare = ImportedMediaProjectBuilder::createProject({source("noextension")},
                                                                     nullptr, projects.path());
    const auto bareSidecar = RecordingTelemetrySidecar::read(bare / "session.vexelo.json");
    // Without an extension to keep, the copy falls back to ".mov".
    EXPECT_TRUE(bareSidecar.recordingFileName.ends_with(".mov")) << bareSidecar.recordingFileName;
    EXPECT_EQ(bareSidecar.captureSourceTitle, "noextension");
}

// The first package takes the bare name and counting starts at 2, so there is no "silent 1". The
// calls build on each other: each one must find the packages left by those before it.
TEST_F(ImportedMediaProjectBuilderTests, PackageNamesCountUpAndBlankNamesBecomeUntitled) {
    const auto folder = projects.path();
    EXPECT_EQ(ImportedMediaProjectBuilder::createProject({source("silent.mov")}, nullptr, folder),
              folder / "silent.vexelo");
    EXPECT_EQ(ImportedMediaProjectBuilder::createProject({source("silent.mov")}, nullptr, folder),
              folder / "silent 2.vexelo");
    // A plain file in the way counts as taken too.
    testmedia::writeBytes(folder / "silent 3.vexelo", "x");
    EXPECT_EQ(ImportedMediaProjectBuilder::createProject({source("silent.mov")}, nullptr, folder),
              folder / "silent 4.vexelo");

    // Spaces, tabs and line breaks are trimmed from both ends; a name with nothing left becomes
    // "Untitled Project".
    EXPECT_EQ(ImportedMediaProjectBuilder::uniquePackageURL(folder, " \t\n "),
              folder / "Untitled Project.vexelo");
    EXPECT_EQ(ImportedMediaProjectBuilder::uniquePackageURL(folder, "  Talk \n"),
              folder / "Talk.vexelo");

    // The name without its extension is three spaces, so the same fallback is reached through
    // createProject. The target folder does not exist yet either, and its parents are created on
    // the way.
    const fs::path blank = projects / "   .mov";
    fs::copy_file(source("silent.mov"), blank);
    EXPECT_EQ(
        ImportedMediaProjectBuilder::createProject({blank}, nullptr, folder / "nested" / "deeper"),
        folder / "nested" / "deeper" / "Untitled Project.vexelo");
}

TEST_F(ImportedMediaProjectBuilderTests, FailuresLeaveNoPackageBehind) {
    const auto folder = projects / "out";
    const auto expectError = [&](const std::vector<fs::path>& files, const std::string& message) {
        SCOPED_TRACE(message);
        try {
            ImportedMediaProjectBuilder::createProject(files, nullptr, folder);
            // ADD_FAILURE records the failure without throwing, so the catch below does not
            // swallow it.
            ADD_FAILURE() << "no error";
        } catch (const std::exception& error) {
            // One side is a std::string, so this compares the text and not two pointers.
            EXPECT_EQ(error.what(), message);
        }
    };

    expectError({}, "Choose at least one video file.");
    // An empty choice is refused before anything is created. In the cases after this one the
    // folder itself remains, but with no package in it.
    EXPECT_FALSE(fs::exists(folder));

    expectError({source("voice.m4a")}, "voice.m4a does not contain a supported video track.");
    EXPECT_TRUE(entries(folder).empty());

    // A text file posing as a movie: the reader's own error, naming the picked file.
    try {
        ImportedMediaProjectBuilder::createProject({source("notes.mov")}, nullptr, folder);
        ADD_FAILURE() << "no error";
    } catch (const MediaFileError& error) {
        // The message has to name the file the user picked, not the "media-…" name of its copy
        // inside the package.
        EXPECT_NE(std::string(error.what()).find("notes.mov"), std::string::npos) << error.what();
    }
    EXPECT_TRUE(entries(folder).empty());

    // A picked file that is gone: the copy's error passes through.
    EXPECT_ANY_THROW(
        ImportedMediaProjectBuilder::createProject({projects / "gone.mov"}, nullptr, folder));
    EXPECT_TRUE(entries(folder).empty());
}

TEST_F(ImportedMediaProjectBuilderTests, ErrorCasesCarryTheirMessages) {
    // what() points into a temporary error, which lives until the end of the full expression and
    // so through the comparison.
    EXPECT_STREQ(Builder(Builder::invalidVideoDuration{"a.mov"}).what(),
                 "Could not read a valid duration from a.mov.");
    EXPECT_STREQ(Builder(Builder::moviesDirectoryUnavailable{}).what(),
                 "The Movies folder is unavailable.");
    EXPECT_STREQ(Builder(Builder::mediaRegistrationFailed{}).what(),
                 "The selected videos could not be registered in the project.");
    EXPECT_TRUE(std::holds_alternative<Builder::unsupportedVideo>(
        Builder(Builder::unsupportedVideo{"x"}).errorCase()));
}

TEST_F(ImportedMediaProjectBuilderTests, FurtherMoviesJoinTheLibraryAndTheTimeline) {
    // The sources last about 1.2, 1 and 1 s, 3.2 s in all. The check for more than 3.0 s at the
    // end therefore passes only when the two further movies follow the first one.
    const fs::path package = ImportedMediaProjectBuilder::createProject(
        {source("Demo.MP4"), source("silent.mov"), source("portrait.mp4")}, nullptr,
        projects.path());
    // This file appears because more than one movie was picked; the package made from a single
    // movie has none.
    ASSERT_TRUE(fs::exists(package / "timeline.session.json"));
    const TimelineProject project = SidecarResolver::resolve(package, nullptr);
    // Fatal, since the lines below index the library. Its order is the order of picking, with the
    // first movie as the primary item.
    ASSERT_EQ(project.mediaLibrary.size(), 3u);
    EXPECT_EQ(project.mediaLibrary[0].kind, TimelineMediaItemKind::primary);
    EXPECT_EQ(project.mediaLibrary[1].originalFilename, "silent.mov");
    EXPECT_EQ(project.mediaLibrary[2].originalFilename, "portrait.mp4");
    for (std::size_t i = 1; i < 3; ++i) {
        ASSERT_TRUE(project.mediaLibrary[i].relativePath);
        EXPECT_TRUE(fs::is_regular_file(package / *project.mediaLibrary[i].relativePath));
    }
    // The imports sit on the timeline after the recording.
    EXPECT_GT(project.duration, 3.0);
}

TEST_F(ImportedMediaProjectBuilderTests, ATextFileAmongFurtherFilesIsNamedAndThePackageRemoved) {
    // As a further file, notes.mov gives the builder's own error; as the only file, in the failure
    // test above, it gives a MediaFileError.
    try {
        ImportedMediaProjectBuilder::createProject(
            {source("Demo.MP4"), source("silent.mov"), source("notes.mov")}, nullptr,
            projects.path());
        ADD_FAILURE() << "no error";
    } catch (const ImportedMediaProjectBuilderError& error) {
        EXPECT_STREQ(error.what(), "notes.mov does not contain a supported video track.");
    }
    // Demo.MP4 and silent.mov were fine, yet the whole package goes: one bad file leaves no
    // partial project.
    EXPECT_TRUE(entries(projects.path()).empty());
}

}  // namespace imported_media_project_builder_tests
}  // namespace vexelo
