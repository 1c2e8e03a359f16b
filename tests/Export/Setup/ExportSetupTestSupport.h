#pragma once

// A scratch project package for the export set-up tests, with small movies and pictures made
// on the spot.

#include <QGuiApplication>
#include <QImage>
#include <filesystem>
#include <string>

#include "../../Rendering/Frames/TestMovieWriter.h"
#include "../../Support/TestMedia.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo::export_setup_tests {

namespace fs = std::filesystem;

// Qt's painting and SVG code want an application object; never destroyed, as tearing Qt down
// during static destruction is not safe.
inline void ensureExportSetupTestApplication() {
    static QGuiApplication* application = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "ExportSetupTests";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)application;
}

// A package folder inside a scratch folder, so paths can point next to the package too.
struct ScratchPackage {
    testmedia::TemporaryFolder scratch;
    TimelineProject project;

    ScratchPackage() {
        fs::create_directories(root());
        project.packageURL = root();
        project.mediaURL = root() / "recording.mov";
        project.sourceDuration = 5;
        project.duration = 5;
    }
    fs::path root() const { return scratch.path() / "Demo.vexelo"; }
    fs::path operator/(const std::string& relative) const { return root() / relative; }

    void writeMovie(const std::string& relative, test_movies::MovieRecipe movie = {}) const {
        fs::create_directories((root() / relative).parent_path());
        test_movies::writeMovie(root() / relative, movie);
    }
    void writePicture(const std::string& relative, const QImage& image) const {
        fs::create_directories((root() / relative).parent_path());
        if (!image.save(QString::fromStdString((root() / relative).string()), "PNG"))
            throw std::runtime_error("cannot save picture");
    }
    void writeText(const std::string& relative, std::string_view text) const {
        testmedia::writeBytes(root() / relative, text);
    }
};

inline TimelineTrackClip makeClip(std::string trackID, double start, double end,
                                  std::optional<std::string> mediaRelativePath = std::nullopt) {
    TimelineTrackClip clip;
    clip.id = Uuid::random();
    clip.trackID = std::move(trackID);
    clip.start = start;
    clip.end = end;
    clip.sourceStart = start;
    clip.sourceEnd = end;
    clip.mediaRelativePath = std::move(mediaRelativePath);
    return clip;
}

inline TimelineTrack makeTrack(std::string id, TimelineTrackKind kind, bool visible,
                               std::optional<std::string> mediaRelativePath = std::nullopt) {
    TimelineTrack track;
    track.id = std::move(id);
    track.kind = kind;
    track.isVisible = visible;
    track.mediaRelativePath = std::move(mediaRelativePath);
    return track;
}

}  // namespace vexelo::export_setup_tests
