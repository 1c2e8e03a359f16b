#include "Vexelo/Export/Setup/ExportWebcamReaders.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "Vexelo/Export/Setup/ExportMediaLocations.h"
#include "Vexelo/Export/Setup/ExportOutputSize.h"
#include "Vexelo/Model/TimelineExportError.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/Rendering/Frames/AssetFrameProvider.h"

namespace vexelo::TimelineExporter {

namespace {

bool fileExists(const std::filesystem::path& file) {
    std::error_code ec;
    return std::filesystem::exists(file, ec);
}

// The spelling the package resolver gives a file, so the key matches webcamSourcePath's.
std::string weaklyCanonicalPath(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(file, ec);
    return (ec ? file.lexically_normal() : canonical).string();
}

std::string_view trimmedPath(const std::optional<std::string>& path) {
    return path ? trimmedWhitespaceAndNewlinesView(*path) : std::string_view();
}

// The file a webcam clip shows: its own, else its track's, else the default camera file. A
// refused path is the clip's choice all the same, so the clip is left out rather than showing
// another file.
std::optional<std::filesystem::path> webcamClipFile(const TimelineTrackClip& clip,
                                                    const TimelineTrack& track,
                                                    const TimelineProject& project,
                                                    const std::filesystem::path& defaultCamera) {
    if (const std::string_view own = trimmedPath(clip.mediaRelativePath); !own.empty())
        return packageMediaURL(project, own);
    if (const std::string_view shared = trimmedPath(track.mediaRelativePath); !shared.empty())
        return packageMediaURL(project, shared);
    return defaultCamera;
}

}  // namespace

WebcamFrameProviders loadWebcamFrameProviders(const TimelineProject& project,
                                              const std::filesystem::path& defaultCameraURL,
                                              std::int32_t frameRate, int decoderThreads,
                                              WebcamFrameProviders opened) {
    // The package's own camera movie is read only while it lies beneath the package.
    const std::filesystem::path defaultCamera =
        packageMediaURL(project, defaultCameraURL.lexically_relative(project.packageURL).string())
            .value_or(std::filesystem::path());
    WebcamFrameProviders providers;
    bool anyVisible = false;
    for (const TimelineTrack& track : project.tracks)
        anyVisible = anyVisible || (track.kind == TimelineTrackKind::webcam && track.isVisible);
    if (!anyVisible) return providers;

    // Hidden webcam tracks get readers too: a visible clip may name the same file.
    std::map<std::string, std::filesystem::path> candidates;
    for (const TimelineTrack& track : project.tracks) {
        if (track.kind != TimelineTrackKind::webcam) continue;
        bool hasClips = false;
        for (const TimelineTrackClip& clip : project.trackClips) {
            if (clip.trackID != track.id) continue;
            hasClips = true;
            const std::optional<std::filesystem::path> file =
                webcamClipFile(clip, track, project, defaultCamera);
            if (!file || !fileExists(*file)) continue;
            if (std::optional<std::string> key = webcamSourcePath(clip, project))
                candidates[*key] = *file;
        }
        if (!hasClips && fileExists(defaultCamera))
            candidates[weaklyCanonicalPath(defaultCamera)] = defaultCamera;
    }

    for (const auto& [key, file] : candidates) {
        if (const auto before = opened.find(key); before != opened.end() && before->second) {
            providers.emplace(key, std::move(before->second));
            continue;
        }
        const std::optional<CanvasSize> size = orientedNaturalSize(file);
        if (!size) continue;
        const std::optional<int> width = evenPixelCount(size->width);
        const std::optional<int> height = evenPixelCount(size->height);
        if (!width || !height) throw TimelineExportError::failedToCreateReader();
        // Each decoding thread more keeps pictures of its own.
        providers.emplace(key, std::make_unique<AssetFrameProvider>(
                                   file, frameRate, MovieTime::invalid(), true,
                                   FrameRenderSize{*width, *height}, std::max(1, decoderThreads)));
    }
    return providers;
}

}  // namespace vexelo::TimelineExporter
