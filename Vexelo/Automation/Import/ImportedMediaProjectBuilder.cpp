/*
 * Builds a project package from picked video files. The first file is copied in, probed and
 * described by a sidecar; the others are imported through an editor store opened on that sidecar,
 * and the resulting project is saved as a session. createProject fixes this order, since the probe
 * reads the copy, the sidecar needs the probe's values and the store starts from the sidecar. An
 * exception after the package folder is made triggers its removal and is then passed on.
 */
#include "Vexelo/Automation/Import/ImportedMediaProjectBuilder.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QStandardPaths>
#include <QString>
#include <cerrno>
#include <cmath>
#include <memory>
#include <set>
#include <system_error>

#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"
#include "Vexelo/Foundation/PackagePath.h"
#include "Vexelo/Foundation/UTF8.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/Model/TimelineSessionWriter.h"
#include "Vexelo/Platform/MediaFileError.h"
#include "Vexelo/Platform/MediaFileProbe.h"
#include "Vexelo/TimelineEditor/Import/TimelineMediaImport.h"
#include "Vexelo/TimelineEditor/Media/FFmpegTimelineMediaAssets.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view importedMediaFolder = "assets/media";
// What a movie that states no usable frame rate is taken to run at.
constexpr std::int64_t importedFallbackFrameRate = 30;

// The picked file's name for messages: file names are bytes, messages are UTF-8.
std::string importedFileName(const fs::path& file) {
    return validUTF8(file.filename().string());
}

std::string importedBaseName(const fs::path& file) {
    return validUTF8(file.stem().string());
}

// Creates the package folder itself, never taking over one that exists (another import may
// have made it since the name was chosen).
void createPackageFolderExclusively(const fs::path& package) {
    // Unlike fs::create_directory, which accepts a directory that is already there, mkdir fails
    // with EEXIST. createProject relies on that: it deletes the package on failure and must only
    // delete a folder it made.
    if (::mkdir(package.c_str(), 0777) != 0)
        throw fs::filesystem_error("Could not create the project package", package,
                                   std::error_code(errno, std::generic_category()));
}

// The size of the picture once turned for display, as a track's natural size is transformed.
std::pair<double, double> displayedSize(const MediaVideoStreamInfo& video) {
    // A 1920 × 1080 picture turned by 90 degrees gives 1080 × 1920. The absolute values drop the
    // signs the rotation brings in, and the tiny remainder of cos(90°) disappears when the caller
    // rounds.
    const double radians = video.rotationDegrees * M_PI / 180.0;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    const double w = video.width;
    const double h = video.height;
    return {std::abs(w * c - h * s), std::abs(w * s + h * c)};
}

// A measure that has no rounded count becomes 1 as well, so neither side of the capture size can
// be zero.
std::int64_t atLeastOnePixel(double measured) {
    const std::optional<std::int64_t> rounded = roundedPixelCount(measured);
    return rounded ? std::max<std::int64_t>(*rounded, 1) : 1;
}

}  // namespace

// The base class is initialised first, so the message is composed before errorCase is moved from.
ImportedMediaProjectBuilderError::ImportedMediaProjectBuilderError(Case errorCase)
    : std::runtime_error(message(errorCase)), m_case(std::move(errorCase)) {}

std::string ImportedMediaProjectBuilderError::message(const Case& errorCase) {
    // std::visit compiles only when each alternative of Case has an overload here, so a new case
    // needs its message too.
    struct Describe {
        std::string operator()(const unsupportedVideo& e) const {
            return e.fileName + " does not contain a supported video track.";
        }
        std::string operator()(const invalidVideoDuration& e) const {
            return "Could not read a valid duration from " + e.fileName + ".";
        }
        std::string operator()(const noMediaSelected&) const {
            return "Choose at least one video file.";
        }
        std::string operator()(const moviesDirectoryUnavailable&) const {
            return "The Movies folder is unavailable.";
        }
        std::string operator()(const mediaRegistrationFailed&) const {
            return "The selected videos could not be registered in the project.";
        }
    };
    return std::visit(Describe{}, errorCase);
}

namespace ImportedMediaProjectBuilder {

// Only names the folder; createProject creates it.
fs::path defaultProjectsFolder() {
    const QStringList movies = QStandardPaths::standardLocations(QStandardPaths::MoviesLocation);
    if (movies.isEmpty() || movies.front().isEmpty())
        throw ImportedMediaProjectBuilderError(
            ImportedMediaProjectBuilderError::moviesDirectoryUnavailable{});
    return fs::path(movies.front().toStdString()) / "Vexelo";
}

// For "Clip" it tries "Clip.vexelo", then "Clip 2.vexelo", "Clip 3.vexelo" and so on. The name is
// free only at the moment of the check; createPackageFolderExclusively settles a race by failing.
fs::path uniquePackageURL(const fs::path& folder, std::string_view baseName) {
    std::string name = trimmedWhitespaceAndNewlines(baseName);
    if (name.empty()) name = "Untitled Project";
    const auto exists = [](const fs::path& p) {
        std::error_code ignored;
        // The link itself is examined, not its target, so a dangling link also counts as taken;
        // mkdir would refuse that path too.
        return fs::exists(fs::symlink_status(p, ignored));
    };
    fs::path candidate = folder / (name + ".vexelo");
    for (std::int64_t counter = 2; exists(candidate); ++counter)
        candidate = folder / fmt::format("{} {}.vexelo", name, counter);
    return candidate;
}

fs::path copyMedia(const fs::path& source, const fs::path& packageURL) {
    // A fresh UUID names the copy, so sources with the same file name from different folders do
    // not collide inside the package.
    const std::string relativePath =
        fmt::format("{}/media-{}.{}", importedMediaFolder, Uuid::random().uuidString(),
                    copyExtension(source, "mov"));
    copyFileNeverOverwriting(source, packageURL, relativePath);
    return resolvePackagePath(packageURL, relativePath);
}

// Reads `file`, the copy in the package, while `fileName` is the picked name used in errors. Only
// the first video stream is described; further ones are ignored.
ImportedVideoInfo loadVideoInfo(const fs::path& file, std::string_view fileName) {
    MediaFileInfo probed;
    try {
        probed = probeMediaFile(file);
    } catch (const MediaFileError& error) {
        // The reader names the copy; the user knows the file by the name they picked.
        std::string text = error.what();
        const std::string copyName = file.filename().string();
        if (const auto at = text.find(copyName); at != std::string::npos)
            text.replace(at, copyName.size(), fileName);
        throw MediaFileError(text);
    }
    if (probed.videoStreams.empty())
        throw ImportedMediaProjectBuilderError(
            ImportedMediaProjectBuilderError::unsupportedVideo{std::string(fileName)});
    // NaN stands for a missing duration, so one check covers missing, infinite, zero and negative
    // values.
    const double duration = probed.duration.value_or(std::nan(""));
    if (!std::isfinite(duration) || duration <= 0)
        throw ImportedMediaProjectBuilderError(
            ImportedMediaProjectBuilderError::invalidVideoDuration{std::string(fileName)});

    const MediaVideoStreamInfo& video = probed.videoStreams.front();
    ImportedVideoInfo info;
    info.duration = duration;
    const double rate = video.nominalFrameRate.value_or(std::nan(""));
    // 29.97 becomes 30, and 0.4 rounds to 0 and is raised to 1. A missing, zero or negative rate
    // takes the fallback.
    info.frameRate = std::isfinite(rate) && rate > 0 ? std::max<std::int64_t>(std::llround(rate), 1)
                                                     : importedFallbackFrameRate;
    const auto [width, height] = displayedSize(video);
    info.width = atLeastOnePixel(width);
    info.height = atLeastOnePixel(height);
    info.hasAudio = probed.audioStreamCount > 0;
    return info;
}

fs::path writeImportedSidecar(const fs::path& packageURL, const fs::path& copy,
                              const fs::path& source, const ImportedVideoInfo& info) {
    RecordingTelemetrySidecar sidecar;
    sidecar.schemaVersion = RecordingTelemetrySidecar::currentSchemaVersion;
    sidecar.createdAt = RecordingTelemetrySidecar::createdAtTextWithoutFraction(Date::now());
    const QString version = QCoreApplication::applicationVersion();
    sidecar.appVersion = version.isEmpty() ? std::string("Unknown") : version.toStdString();
    sidecar.sessionID = Uuid::random();
    sidecar.recordingFileName = copy.filename().string();
    // Stored relative to the package, so the entry does not depend on where the package lies.
    sidecar.recordingRelativePath =
        std::string(importedMediaFolder) + "/" + sidecar.recordingFileName;
    sidecar.frameRate = info.frameRate;
    sidecar.recordingDuration = info.duration;
    sidecar.captureSize = SizePayload{info.width, info.height};
    sidecar.captureSourceType = "import";
    sidecar.captureSourceTitle = source.stem().string();
    // Any cursor is already part of the picture, so none is drawn separately, and the automatic
    // effects are off for an import.
    sidecar.cursorCaptureMode = CursorCaptureMode::bakedIntoVideo;
    sidecar.cursorEnabled = false;
    sidecar.autoZoomEnabled = false;
    sidecar.autoSpotlightEnabled = false;
    sidecar.tracks = importedMediaTimelineTracks(info.hasAudio);
    // The source's stem was stored above as raw file-name bytes, so this must run after the texts
    // are set and before the write.
    sidecar.replaceTextThatIsNotUTF8();

    const fs::path url = RecordingTelemetrySidecar::resolveURL(packageURL);
    sidecar.write(url);
    return url;
}

fs::path createProject(const std::vector<fs::path>& files,
                       std::shared_ptr<const TimelineBackgroundMusicCatalogIndex> musicCatalog,
                       const std::optional<fs::path>& destination) {
    using Error = ImportedMediaProjectBuilderError;
    // Checked before anything touches the disk, so an empty choice leaves no folder behind.
    if (files.empty()) throw Error(Error::noMediaSelected{});

    const fs::path folder = destination ? *destination : defaultProjectsFolder();
    fs::create_directories(folder);

    const fs::path& first = files.front();
    const fs::path package = uniquePackageURL(folder, importedBaseName(first));
    // Stays outside the try block: if this fails, the path may belong to another import, and the
    // cleanup below would delete it.
    createPackageFolderExclusively(package);

    try {
        createPackageFolder(package, importedMediaFolder);
        const fs::path copy = copyMedia(first, package);
        const ImportedVideoInfo info = loadVideoInfo(copy, importedFileName(first));
        writeImportedSidecar(package, copy, first, info);
        // A single movie is fully described by its sidecar, so no store is opened and no session
        // is written.
        if (files.size() == 1) return package;

        TimelineEditorStoreEnvironment environment;
        environment.mediaAssets = std::make_shared<FFmpegTimelineMediaAssets>();
        environment.musicCatalog = musicCatalog;
        TimelineEditorStore store(SidecarResolver::resolve(package, musicCatalog.get()),
                                  std::move(environment));

        const std::vector<fs::path> remaining(files.begin() + 1, files.end());
        // The first remaining file, in order, that did not become a media item.
        const auto unsupported = [&](const std::vector<TimelineMediaItem>& imported) {
            std::set<std::string> importedNames;
            for (const TimelineMediaItem& item : imported)
                if (item.originalFilename) importedNames.insert(*item.originalFilename);
            for (const fs::path& file : remaining)
                if (!importedNames.contains(importedFileName(file)))
                    return Error(Error::unsupportedVideo{importedFileName(file)});
            return Error(Error::unsupportedVideo{"A selected file"});
        };
        std::vector<TimelineMediaItem> imported;
        try {
            // If this throws, `imported` stays empty, so the handler looks in the store's media
            // library for what did get in.
            imported = importMedia(store, remaining, /*appendToTimeline=*/true);
        } catch (const TimelineMediaAssetError&) {
            // A file named like a movie that holds none: the store's reader names only its copy,
            // so the user is told which picked file it was.
            throw unsupported(store.project().mediaLibrary);
        }
        // The import can also come back short without throwing, which counts as a failure of the
        // whole project.
        if (imported.size() != remaining.size()) throw unsupported(imported);
        // The library must hold the first movie, which came with the sidecar, plus the imported
        // ones: three picked files mean two imported and three items.
        if (store.project().mediaLibrary.size() != files.size())
            throw Error(Error::mediaRegistrationFailed{});
        saveTimelineSession(store.project(), musicCatalog.get());
        return package;
    } catch (...) {
        // The error_code overload keeps a failed cleanup from replacing the exception that is
        // being passed on.
        std::error_code ignored;
        fs::remove_all(package, ignored);
        throw;
    }
}

}  // namespace ImportedMediaProjectBuilder

}  // namespace vexelo
