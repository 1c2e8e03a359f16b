/*
 * Turns the media paths of clips and tracks into files inside the project package. clipMediaURL
 * and webcamSourcePath each choose a path by falling back from the clip's own, and packageMediaURL
 * resolves it or refuses it. A fallback applies only to a missing or blank path: a refused one
 * yields nothing, so a clip does not silently show another file.
 */
#include "Vexelo/Export/Setup/ExportMediaLocations.h"

#include <algorithm>

#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Foundation/PackagePath.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"

namespace vexelo::TimelineExporter {

namespace {

const Logger& exportMediaLog() {
    static const Logger log("TimelineExporter");
    return log;
}

}  // namespace

std::optional<std::filesystem::path> packageMediaURL(const TimelineProject& project,
                                                     std::string_view relativePath) {
    if (relativePath.empty()) return std::nullopt;
    // "cam/../webcam.mov" names a file inside the package; the resolver refuses every parent
    // part, so reduce them first and let it judge what is left.
    const std::string reduced = std::filesystem::path(relativePath).lexically_normal().string();
    // The reduction works on the text alone: "a/../../b.mov" becomes "../b.mov", whose remaining
    // parent part makes the resolver throw.
    try {
        return resolvePackagePath(project.packageURL, reduced);
    } catch (const PackagePathError& error) {
        exportMediaLog().error("Refused media path {}: {}", relativePath, error.what());
        return std::nullopt;
    }
}

std::optional<std::filesystem::path> clipMediaURL(const TimelineTrackClip& clip,
                                                  const TimelineProject& project) {
    const std::string_view own =
        clip.mediaRelativePath ? trimmedWhitespaceAndNewlinesView(*clip.mediaRelativePath) : "";
    if (!own.empty()) return packageMediaURL(project, own);
    return project.mediaURL;
}

std::optional<std::string> webcamSourcePath(const TimelineTrackClip& clip,
                                            const TimelineProject& project) {
    const auto trimmed = [](const std::optional<std::string>& path) {
        return path ? trimmedWhitespaceAndNewlinesView(*path) : std::string_view();
    };
    std::optional<std::filesystem::path> file;
    if (const std::string_view own = trimmed(clip.mediaRelativePath); !own.empty()) {
        file = packageMediaURL(project, own);
    } else {
        // A clip whose track is not in the project is treated like one whose track has no path,
        // and reads "webcam.mov".
        const auto track =
            std::find_if(project.tracks.begin(), project.tracks.end(),
                         [&](const TimelineTrack& t) { return t.id == clip.trackID; });
        const std::string_view trackPath =
            track != project.tracks.end() ? trimmed(track->mediaRelativePath) : std::string_view();
        file = packageMediaURL(project, trackPath.empty() ? "webcam.mov" : trackPath);
    }
    if (!file) return std::nullopt;
    // Keys are compared as text, so the path is normalised once more after resolving.
    return file->lexically_normal().string();
}

bool webcamClipPrecedes(const TimelineTrackClip& a, const TimelineTrackClip& b) {
    const bool aIsVoiceOver = a.trackID == voiceOverWebcamTrackID;
    const bool bIsVoiceOver = b.trackID == voiceOverWebcamTrackID;
    // The track outweighs the start: a voice-over clip from second 5 precedes a recorded one from
    // second 2. Clips equal in both give false either way round, so a stable sort keeps their
    // order.
    if (aIsVoiceOver != bIsVoiceOver) return aIsVoiceOver;
    return a.start < b.start;
}

}  // namespace vexelo::TimelineExporter
