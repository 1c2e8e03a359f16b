// Peak memory of an export of a very large recording, as a ratio to the same export of a
// 1920 × 1080 recording measured in the same run: a few frames of that size are held at once
// (to be drawn, read ahead, queued for the encoder and inside it), bounded in bytes, so the
// large one's peak does not grow with its frames' size times a count of frames.
//
// Each export runs in a process of its own (this program again, with "--export"), of a 6-frame
// movie at the "source" resolution, and its peak resident memory is read from the kernel when
// it ends. Prints, per size, "export WxH peak MB" and then "export WxH/export 1920x1080 R".
//
//     ExportLargeFrameBench [width height] [work folder]
//     (defaults: 10880 6120, about the largest 16:9 frame decoded, and
//     $TMPDIR/vexelo-large-frame-bench; the movies are kept between runs)

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Vexelo/Export/Pipeline/TimelineExporter.h"
#include "Vexelo/Model/TimelineExportSettings.h"
#include "Vexelo/Model/TimelineProject.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace vexelo;

namespace {

// Runs the command; its peak resident memory in bytes, or -1 when it failed.
long long peakOf(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return static_cast<long long>(usage.ru_maxrss) * 1024;
}

// A 6-frame movie of a moving test picture, made once.
fs::path recording(const fs::path& folder, int width, int height) {
    const fs::path movie =
        folder / ("recording-" + std::to_string(width) + "x" + std::to_string(height) + ".mp4");
    if (fs::exists(movie)) return movie;
    fs::create_directories(folder);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    if (peakOf({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                "testsrc2=size=" + size + ":rate=30", "-frames:v", "6", "-c:v", "libx264",
                "-preset", "ultrafast", "-x264-params", "rc-lookahead=0:threads=1", "-pix_fmt",
                "yuv420p", movie.string()}) < 0)
        return {};
    return movie;
}

int exportOnce(const fs::path& movie, const fs::path& output) {
    int argc = 1;
    char name[] = "ExportLargeFrameBench";
    char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication application(argc, argv);
    TimelineProject project;
    project.packageURL = movie.parent_path();
    project.mediaURL = movie;
    project.duration = project.sourceDuration = project.outPoint = 0.2;
    project.outputAspectPreset = TimelineOutputAspectPreset::source;
    project.tracks = {
        TimelineTrack{.id = "screen", .kind = TimelineTrackKind::screencast, .isVisible = true}};
    project.trackClips = {TimelineTrackClip{.id = Uuid::random(),
                                            .trackID = "screen",
                                            .start = 0,
                                            .end = 0.2,
                                            .sourceStart = 0,
                                            .sourceEnd = 0.2,
                                            .speed = 1}};
    TimelineExportSettings settings;
    settings.resolutionPreset = TimelineExportResolutionPreset::source;
    settings.fps = TimelineExportFPS::fps30;
    std::error_code ignored;
    fs::remove(output, ignored);
    try {
        TimelineExporter::exportMovie(project, settings, output);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "export failed: %s\n", error.what());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--export") return exportOnce(argv[2], argv[3]);
    const int width = argc > 2 ? std::atoi(argv[1]) : 10880;
    const int height = argc > 2 ? std::atoi(argv[2]) : 6120;
    const fs::path folder = argc > 3    ? fs::path(argv[3])
                            : argc == 2 ? fs::path(argv[1])
                                        : fs::temp_directory_path() / "vexelo-large-frame-bench";
    const std::string self = fs::canonical("/proc/self/exe").string();
    long long peaks[2] = {-1, -1};
    const int sizes[2][2] = {{1920, 1080}, {width, height}};
    for (int i = 0; i < 2; ++i) {
        const fs::path movie = recording(folder, sizes[i][0], sizes[i][1]);
        if (movie.empty()) {
            std::fprintf(stderr, "could not make the %dx%d recording\n", sizes[i][0], sizes[i][1]);
            return 1;
        }
        peaks[i] = peakOf({self, "--export", movie.string(), (folder / "export.mp4").string()});
        if (peaks[i] < 0) {
            std::fprintf(stderr, "the %dx%d export failed\n", sizes[i][0], sizes[i][1]);
            return 1;
        }
        std::printf("export %dx%d peak %.0f MB\n", sizes[i][0], sizes[i][1], peaks[i] / 1048576.0);
    }
    std::printf("export %dx%d/export 1920x1080 %.2f\n", width, height,
                double(peaks[1]) / double(peaks[0]));
    return 0;
}
