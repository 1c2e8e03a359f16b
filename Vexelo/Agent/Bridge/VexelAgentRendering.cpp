/*
 * Renders a project for the agent, either as one frame in a PNG or as a whole movie with optional
 * chapter and subtitle files. Both entry points resolve the target, copy its project and check the
 * request on the calling thread, and a refusal goes to the completion before the call returns. The
 * slow work then runs on a detached thread that uses only its copies, and the outcome is posted
 * back to the main thread, where it is dropped if the manager has gone. A snapshot is itself an
 * export: the project is cut down to a tiny range, exported to a temporary movie, and that movie's
 * first frame is encoded. A watched export also shares a cancellation token and a progress value
 * with the main thread while it runs.
 */
#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <optional>
#include <thread>

#include "Vexelo/Agent/Bridge/VexelAgentSessionManager.h"
#include "Vexelo/Export/Compositing/TimelineChapterExport.h"
#include "Vexelo/Export/Pipeline/TimelineExportRun.h"
#include "Vexelo/Export/Pipeline/TimelineExporter.h"
#include "Vexelo/Foundation/FileURL.h"
#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Foundation/PackagePath.h"
#include "Vexelo/Model/ExportCancellationToken.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"
#include "Vexelo/Rendering/Frames/AssetFrameProvider.h"
#include "Vexelo/TimelineEditor/Import/SubtitleTextFormat.h"
#include "Vexelo/TimelineEditor/Media/FFmpegTimelineMediaAssets.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace fs = std::filesystem;
namespace {

// For text that is all blank the forward scan stops at the end and the backward one at the start,
// so begin is not before end and the result is empty. "  Hi there \n" gives "Hi there"; inner
// blanks stay. The predicate takes unsigned char because std::isspace is undefined for negative
// values, which the bytes of non-ASCII text can be.
std::string trimmedSubtitleText(const std::string& text) {
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    auto begin = std::find_if_not(text.begin(), text.end(), blank);
    auto end = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    return begin < end ? std::string(begin, end) : std::string();
}

// Runs `body` on the main thread when the manager still exists.
void backOnMainThread(std::weak_ptr<bool> alive, std::function<void()> body) {
    // The queued connection posts the body even when called from the main thread, so it never runs
    // inside this call. The lifetime is tested when the event is handled, not when it is posted,
    // so a manager destroyed in between is noticed and the body is skipped.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [alive = std::move(alive), body = std::move(body)] {
            if (!alive.expired()) body();
        },
        Qt::QueuedConnection);
}

// The first frame of the one-frame movie as PNG bytes, its size and the frame's time.
struct SnapshotPicture {
    std::string png;
    int width = 0;
    int height = 0;
    double frameTime = 0;
};

// Throws when the movie has no video track, when no frame can be read at time zero, or when
// encoding yields nothing, so a returned picture always holds PNG bytes.
SnapshotPicture firstFrameAsPNG(const fs::path& movie) {
    FFmpegTimelineMediaAssets assets;
    const TimelineMediaAsset asset = assets.loadAsset(movie);
    if (asset.videoTracks.empty())
        throw VexelAgentError::invalidRequest("Could not generate frame snapshot image.");
    // The provider is asked for the track's natural size, with any fraction cut off by the casts.
    const FrameRenderSize size{static_cast<int>(asset.videoTracks.front().naturalWidth),
                               static_cast<int>(asset.videoTracks.front().naturalHeight)};
    AssetFrameProvider provider(movie, 600, MovieTime::make(0, 600), true, size);
    const AssetFrame frame = provider.frame(MovieTime::make(0, 600));
    if (!frame.buffer)
        throw VexelAgentError::invalidRequest("Could not generate frame snapshot image.");
    const PixelBuffer& pixels = *frame.buffer;
    // QImage wraps the frame's memory without copying it, so `frame` must outlive the save below.
    // The row stride is passed explicitly because rows may be padded beyond width times four
    // bytes.
    const QImage image(pixels.data(), pixels.width(), pixels.height(),
                       static_cast<qsizetype>(pixels.bytesPerRow()),
                       QImage::Format_ARGB32_Premultiplied);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG") || bytes.isEmpty())
        throw VexelAgentError::invalidRequest("Could not encode frame snapshot as PNG.");
    // A time that is not numeric counts as zero, which makes the reported time fall back to the
    // start of the exported range.
    const double time = frame.time.kind == MovieTime::Kind::numeric ? frame.time.seconds() : 0;
    return {bytes.toStdString(), pixels.width(), pixels.height(), time};
}

// The dot is kept: "Clip.MP4" gives ".mp4". A name without an extension gives an empty string, and
// so does a file called just ".mp4", which std::filesystem treats as a name with no extension.
std::string renderExtensionLowercased(const fs::path& file) {
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// Nothing is returned for an unknown or absent extension; exportProject relies on that comparing
// unequal to every container, so such names get the mismatch warning.
std::optional<TimelineExportContainer> containerForExtension(const fs::path& file) {
    const std::string extension = renderExtensionLowercased(file);
    if (extension == ".mp4" || extension == ".m4v") return TimelineExportContainer::mp4;
    if (extension == ".mov") return TimelineExportContainer::mov;
    return std::nullopt;
}

// Players and file managers go by the extension: say when it names another container.
std::string extensionMismatchWarning(const fs::path& file, TimelineExportContainer container) {
    const std::string written = container == TimelineExportContainer::mp4 ? "MP4" : "QuickTime";
    const std::string wanted = container == TimelineExportContainer::mp4 ? ".mp4" : ".mov";
    const std::string extension = file.extension().string();
    return "The movie holds " + written + " (" + std::string(rawValue(container)) +
           ") data, but its name " +
           (extension.empty() ? std::string("has no extension") : "ends in '" + extension + "'") +
           ". Name it with " + wanted + ", or pass settings.container to match the name.";
}

// A render written into a package would replace or add to the recording it reads.
void refuseDestinationInsidePackage(const fs::path& destination, const std::string& what) {
    if (const auto package = enclosingProjectPackage(destination))
        throw VexelAgentError::invalidTarget(
            what + " destination lies inside the project package '" + package->string() +
            "'. Choose a folder outside any project package.");
}

}  // namespace

// Shared by the main thread and the render thread through a shared_ptr; the render thread's copy
// keeps the token alive while the exporter holds a plain pointer to it. Progress is atomic because
// one thread writes it while the other reads it.
struct VexelAgentSessionManager::ExportWatch {
    ExportCancellationToken token;
    std::atomic<double> progress{0};

    void cancel() { token.cancel(); }
};

std::optional<double> VexelAgentSessionManager::exportProgress(const std::string& watchID) const {
    const ExportWatch* watch = m_exportWatches.find(watchID);
    // An unknown id gives nothing, while an export that has started but not yet reported gives 0.
    if (!watch) return std::nullopt;
    return watch->progress.load();
}

bool VexelAgentSessionManager::cancelExport(const std::string& watchID) {
    return m_exportWatches.cancel(watchID);
}

void VexelAgentSessionManager::frameSnapshot(
    const std::string& target, double time, const std::string& outputPath, bool overwrite,
    bool stageForExternalCopy, VexelAgentCompletion<VexelFrameSnapshotResult> completion) {
    constexpr double frameStep = 1.0 / 600.0;
    fs::path output;
    fs::path movie;
    TimelineProject project;
    double resolved = 0;
    std::vector<std::string> warnings;
    try {
        const VexelResolvedTarget resolvedTarget = resolveTarget(target);
        project = resolvedTarget.store->project();
        // A staged snapshot goes under a fresh random name, so the package, overwrite and folder
        // checks apply only to a path the caller chose. The requested path then matters only for
        // the extension warning below.
        if (stageForExternalCopy) {
            output = m_environment.temporaryFolder() /
                     ("vexelo-snapshot-" + Uuid::random().uuidString() + ".png");
        } else {
            output = standardizedFileURL(fs::path(outputPath));
            refuseDestinationInsidePackage(output, "Frame snapshot");
            std::error_code error;
            // symlink_status does not follow links, so a dangling link counts as existing. A
            // status that cannot be read is not `not_found` either, and is refused as a conflict.
            if (!overwrite && fs::symlink_status(output, error).type() != fs::file_type::not_found)
                throw VexelAgentError::fileConflict(
                    "Frame snapshot output already exists. Pass overwrite: true to replace it.");
            if (!fs::is_directory(output.parent_path(), error))
                throw VexelAgentError::invalidTarget(
                    "Frame snapshot destination directory does not exist at '" +
                    output.parent_path().string() + "'.");
        }
        if (renderExtensionLowercased(fs::path(outputPath)) != ".png")
            warnings.push_back(
                "The frame is written as PNG data, but its name " +
                (fs::path(outputPath).extension().empty()
                     ? std::string("has no extension")
                     : "ends in '" + fs::path(outputPath).extension().string() + "'") +
                ". Name it with .png.");
        const double duration = project.duration;
        // Written as a negation so that a NaN duration is refused along with zero and negative
        // ones.
        if (!(duration > 0))
            throw VexelAgentError::invalidRequest("Cannot render a frame from an empty timeline.");
        // Clamps the time so that at least a sliver of timeline follows it. With a duration of 10,
        // a request for 12 resolves to about 9.9983 and the range ends at 10; a request for -1
        // resolves to 0. A timeline shorter than one step starts at 0 and ends at its own
        // duration. The range is set on the local project, not on the store's.
        resolved = std::min(std::max(duration - frameStep, 0.0), std::max(time, 0.0));
        project.inPoint = resolved;
        project.outPoint = std::min(resolved + frameStep, duration);
        movie = m_environment.temporaryFolder() /
                ("vexelo-frame-" + Uuid::random().uuidString() + ".mp4");
    } catch (...) {
        return completion(std::nullopt, std::current_exception());
    }

    std::thread([alive = std::weak_ptr<bool>(m_lifetime), project = std::move(project), time,
                 resolved, output, movie, warnings = std::move(warnings), completion]() mutable {
        std::optional<VexelFrameSnapshotResult> result;
        std::exception_ptr failure;
        try {
            TimelineExporter::exportMovie(project, project.exportSettings, movie);
            const SnapshotPicture picture = firstFrameAsPNG(movie);
            writeFileAtomically(output, picture.png);
            VexelFrameSnapshotResult snapshot;
            snapshot.outputPath = output.string();
            snapshot.requestedTime = time;
            // The frame's time counts from the start of the temporary movie, which begins at
            // `resolved`, so the sum is a time on the project's timeline.
            snapshot.resolvedTime = resolved + picture.frameTime;
            snapshot.width = picture.width;
            snapshot.height = picture.height;
            snapshot.warnings = warnings;
            result = std::move(snapshot);
        } catch (...) {
            failure = std::current_exception();
        }
        std::error_code ignored;
        // Runs after success and failure alike; an error here is ignored because the snapshot's
        // outcome is already settled.
        fs::remove(movie, ignored);
        // The completion gets either a result or an exception: `result` is set as the last step of
        // the try block, so a throw leaves it empty.
        backOnMainThread(alive, [completion, result = std::move(result), failure] {
            completion(result, failure);
        });
    }).detach();
}

void VexelAgentSessionManager::exportProject(const std::string& target,
                                             const std::optional<VexelJSONValue>& settings,
                                             const std::string& outputPath, bool overwrite,
                                             bool stageForExternalCopy,
                                             VexelAgentCompletion<VexelExportResult> completion,
                                             const std::optional<std::string>& watchID) {
    fs::path output;
    std::optional<fs::path> stagingFolder;
    TimelineProject project;
    TimelineExportSettings resolvedSettings;
    std::vector<std::string> warnings;
    try {
        const VexelResolvedTarget resolved = resolveTarget(target);
        project = resolved.store->project();
        if (const auto empty = emptyExportRangeMessage(project.inPoint, project.outPoint))
            throw VexelAgentError::invalidRequest(*empty);
        const fs::path requested = standardizedFileURL(fs::path(outputPath));
        // The requested path is checked even when the export is staged, unlike for a snapshot.
        refuseDestinationInsidePackage(requested, "Export");
        output = requested;
        if (stageForExternalCopy) {
            stagingFolder =
                m_environment.temporaryFolder() / ("vexelo-export-" + Uuid::random().uuidString());
            fs::create_directory(*stagingFolder);
            // Narrows the folder to its owner before anything is written into it.
            fs::permissions(*stagingFolder, fs::perms::owner_all, fs::perm_options::replace);
            // Keeping the requested file name gives the staged movie, and the subtitle file named
            // after it, the names the caller expects.
            output = *stagingFolder / requested.filename();
        }
        std::error_code error;
        if (!overwrite && fs::symlink_status(output, error).type() != fs::file_type::not_found)
            throw VexelAgentError::exportConflict(
                "Export output already exists. Pass overwrite: true to replace it.");
        // Absent settings and a JSON null are both read as an empty object, which asks for no
        // change to the project's settings.
        const JSON given =
            settings && !settings->json().is_null() ? settings->json() : JSON::object();
        resolvedSettings = VexelExportSettingsPayload::requested(given, project.exportSettings)
                               .resolvedSettings(project.exportSettings);
        // Without a container asked for, the file's extension names it: a ".mp4" is no
        // QuickTime movie, whatever the project last exported as.
        const auto named = containerForExtension(requested);
        if (named &&
            (!given.is_object() || !given.contains("container") || given["container"].is_null()))
            resolvedSettings.container = *named;
        // For "film.mov" with container mp4 asked for, the choice stands and a warning is added.
        // "film.m4v" with no container asked for becomes mp4 without one. "film.avi" names no
        // container, so it warns whatever is written.
        if (named != resolvedSettings.container)
            warnings.push_back(extensionMismatchWarning(requested, resolvedSettings.container));
        if (auto warning = redactionOffWarning(project)) warnings.push_back(std::move(*warning));
    } catch (...) {
        return completion(std::nullopt, std::current_exception());
    }
    // Started only after the checks have passed, so a refused request never registers a watch that
    // nobody would finish.
    const std::shared_ptr<ExportWatch> watch = watchID ? m_exportWatches.start(*watchID) : nullptr;

    // The render works on a copy: edits made meanwhile do not reach the movie. The exporter
    // writes beside the target and moves over it only when complete, so a failed export with
    // overwrite leaves the old movie whole.
    std::thread([this, alive = std::weak_ptr<bool>(m_lifetime), project = std::move(project),
                 resolvedSettings, output, stagingFolder, warnings = std::move(warnings),
                 completion, watch, watchID]() mutable {
        std::optional<VexelExportResult> result;
        std::exception_ptr failure;
        try {
            TimelineExporter::exportMovie(project, resolvedSettings, output,
                                          watch ? &watch->token : nullptr,
                                          [watch](double fraction) {
                                              if (watch) watch->progress = fraction;
                                          });
            VexelExportResult exported;
            exported.outputPath = output.string();
            exported.settings = VexelExportSettingsPayload::from(resolvedSettings);
            exported.warnings = warnings;
            // Chapters and subtitles both use this range, with a negative in point raised to 0 and
            // the end never before the start.
            const double start = std::max(project.inPoint, 0.0);
            const double end = std::max(project.outPoint, start);
            if (auto chapters = TimelineChapterExport::write(
                    std::vector<TimelineChapter>(project.chapters.begin(), project.chapters.end()),
                    output, {start, end})) {
                exported.chapterDescriptionPath = chapters->descriptionURL.string();
                exported.chapterMetadataPath = chapters->metadataURL.string();
            }
            if (resolvedSettings.writesSubtitleSidecar) {
                std::vector<TimelineSubtitleSegment> kept;
                for (const TimelineSubtitleSegment& segment : project.subtitleSegments.toVector()) {
                    // Clips each segment to the exported range, then shifts it so the movie's
                    // start is zero. With a range of 10 to 20, a segment from 8 to 12 becomes 0 to
                    // 2, and one from 20 to 25 is dropped because nothing of it remains.
                    const double s = std::max(start, segment.start);
                    const double e = std::min(end, segment.end);
                    std::string text = trimmedSubtitleText(segment.text);
                    if (!(s < e) || text.empty()) continue;
                    kept.push_back({segment.id, s - start, e - start, std::move(text)});
                }
                // With no segment left, no subtitle file is written and `subtitlePath` stays
                // unset.
                if (!kept.empty()) {
                    fs::path srt = output;
                    srt.replace_extension("srt");
                    // A subtitle file that cannot be written leaves the movie, which is good,
                    // and the answer says what is missing.
                    try {
                        writeFileAtomically(srt, SubtitleTextFormat::makeSRT(kept));
                        exported.subtitlePath = srt.string();
                    } catch (const std::exception& error) {
                        exported.warnings.push_back(
                            "The movie was exported, but its subtitle file '" + srt.string() +
                            "' could not be written: " + error.what());
                    }
                }
            }
            result = std::move(exported);
        } catch (...) {
            // Reached by a failure in any step above, including the chapter files after a finished
            // movie; a staged export then loses its whole folder. After success the folder stays,
            // since `outputPath` points into it.
            failure = std::current_exception();
            std::error_code ignored;
            if (stagingFolder) fs::remove_all(*stagingFolder, ignored);
        }
        backOnMainThread(alive, [this, watchID, completion, result = std::move(result), failure] {
            // `this` is used only here, behind the lifetime check. The watch ends before the
            // completion runs, so a caller that hears the outcome no longer finds this export
            // under its id.
            if (watchID) m_exportWatches.finish(*watchID);
            completion(result, failure);
        });
    }).detach();
}

}  // namespace vexelo
