/*
 * Drives RecordingWindowState from dropped or chosen movie files to an opened project, with
 * ImportedMediaProjectBuilder writing into a scratch folder. The fixture hands the state an
 * environment whose video callbacks lead to that builder and to a preset choice. Creation ends
 * some time after the call that starts it, so the tests pump events until
 * isImportingMediaProject() turns false before they look at the final error, the opened projects
 * or the disk.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "OnboardingTestSupport.h"
#include "Vexelo/Automation/Import/ImportedMediaProjectBuilder.h"

namespace vexelo {
namespace newprojectfromvideotests {

namespace fs = std::filesystem;

// The chooser's drop and "New Project from Video…" with the real project builder, on the movies
// the import tests make when they are built.
struct VideoProjectFixture : test::OnboardingFixture {
    VideoProjectFixture() {
        projects = fs::path(scratch.path().toStdString()) / "Projects";
        // Made up front: the failure test calls fs::is_empty on this folder, which throws when the
        // path does not exist.
        fs::create_directories(projects);
    }
    RecordingWindowEnvironment environment() {
        RecordingWindowEnvironment environment = OnboardingFixture::environment();
        // Both callbacks capture the fixture, so it must outlive the state. The tests declare it
        // first, and locals are destroyed in reverse order.
        environment.createProjectFromVideos = [this](const std::vector<fs::path>& movies) {
            return ImportedMediaProjectBuilder::createProject(movies, nullptr, projects);
        };
        environment.chooseVideos = [this] { return chosen; };
        return environment;
    }
    static fs::path movie(const char* name) { return fs::path(VEXELO_IMPORT_SOURCES) / name; }

    fs::path projects;
    // Read when the callback runs, not when the environment is made, so a test can change the
    // choice between two attempts on one state.
    std::optional<std::vector<fs::path>> chosen;
};

bool pump(const std::function<bool()>& done) {
    return test::pumpEventsUntil(done, std::chrono::seconds(30));
}

std::vector<fs::path> mediaIn(const fs::path& package) {
    std::vector<fs::path> found;
    // Files are matched by the name of their direct parent: a media folder counts at whatever
    // depth it lies, but files in a subfolder of it do not.
    for (const auto& entry : fs::recursive_directory_iterator(package))
        if (entry.is_regular_file() && entry.path().parent_path().filename() == "media")
            found.push_back(entry.path());
    return found;
}

TEST(NewProjectFromVideo, DroppedVideosBecomeOneProjectThatOpens) {
    VideoProjectFixture fixture;
    ASSERT_TRUE(fs::exists(VideoProjectFixture::movie("Demo.MP4")));
    RecordingWindowState state(fixture.environment());
    state.completeOnboarding();
    const fs::path text = fs::path(fixture.scratch.path().toStdString()) / "notes.txt";
    std::ofstream(text) << "not a movie";
    // A text file among the movies is left out; the movies keep the drop's order.
    ASSERT_TRUE(state.handleVideoDrop({VideoProjectFixture::movie("Demo.MP4"), text,
                                       VideoProjectFixture::movie("portrait.mp4")}));
    EXPECT_TRUE(state.isImportingMediaProject());
    EXPECT_FALSE(state.errorMessage());
    ASSERT_TRUE(pump([&] { return !state.isImportingMediaProject(); }));
    ASSERT_FALSE(state.errorMessage()) << *state.errorMessage();
    ASSERT_EQ(fixture.openedProjects.size(), 1u);
    const fs::path package = fixture.openedProjects.front();
    EXPECT_EQ(package.filename(), "Demo.vexelo") << "named after the first video";
    EXPECT_TRUE(fs::exists(package / "session.vexelo.json"));
    EXPECT_EQ(mediaIn(package).size(), 2u) << "both movies are copied in";
}

TEST(NewProjectFromVideo, AFileWithoutAVideoTrackSaysSoAndOpensNothing) {
    VideoProjectFixture fixture;
    const fs::path fake = fs::path(fixture.scratch.path().toStdString()) / "broken.mp4";
    // The length is given because the text holds zero bytes: without it the string would end at
    // the first one and the file would be empty. The literal is in two pieces because f is a hex
    // digit and would otherwise be read as part of the escape before it.
    std::ofstream(fake, std::ios::binary) << std::string(
        "\0\0\0\x18"
        "ftypmp42\0\0\0\0mp42isom",
        24);
    fixture.chosen = std::vector<fs::path>{fake};
    RecordingWindowState state(fixture.environment());
    state.chooseVideosForNewProject();
    ASSERT_TRUE(pump([&] { return !state.isImportingMediaProject(); }));
    ASSERT_TRUE(state.errorMessage());
    // Searching backwards from position 0 can match just at the start, so this tests the prefix
    // and leaves the reason after it free.
    EXPECT_EQ(state.errorMessage()->rfind("Could not create project: ", 0), 0u)
        << *state.errorMessage();
    EXPECT_TRUE(fixture.openedProjects.empty());
    EXPECT_TRUE(fs::is_empty(fixture.projects)) << "a failed creation leaves no package behind";

    // A new attempt clears the error line as it starts.
    fixture.chosen = std::vector<fs::path>{VideoProjectFixture::movie("silent.mov")};
    state.chooseVideosForNewProject();
    EXPECT_FALSE(state.errorMessage());
    ASSERT_TRUE(pump([&] { return !state.isImportingMediaProject(); }));
    EXPECT_EQ(fixture.openedProjects.size(), 1u);
}

}  // namespace newprojectfromvideotests
}  // namespace vexelo
