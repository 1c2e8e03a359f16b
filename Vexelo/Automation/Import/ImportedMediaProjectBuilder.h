#pragma once

// Starting a project from video files that already exist: a new package in the projects folder
// whose recording is a copy of the first file, with a telemetry sidecar marked as an import;
// further files go into the media library and onto the timeline.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vexelo {

struct TimelineBackgroundMusicCatalogIndex;

// The facts read from one video file.
struct ImportedVideoInfo {
    // Seconds; finite and greater than 0.
    double duration = 0;
    // At least 1.
    std::int64_t frameRate = 1;
    // The picture's size once its rotation is applied; each at least 1.
    std::int64_t width = 1;
    std::int64_t height = 1;
    bool hasAudio = false;

    bool operator==(const ImportedVideoInfo&) const = default;
};

class ImportedMediaProjectBuilderError : public std::runtime_error {
public:
    struct unsupportedVideo {
        std::string fileName;
    };
    struct invalidVideoDuration {
        std::string fileName;
    };
    struct noMediaSelected {};
    struct moviesDirectoryUnavailable {};
    struct mediaRegistrationFailed {};

    using Case = std::variant<unsupportedVideo, invalidVideoDuration, noMediaSelected,
                              moviesDirectoryUnavailable, mediaRegistrationFailed>;

    explicit ImportedMediaProjectBuilderError(Case errorCase);

    const Case& errorCase() const { return m_case; }

    static std::string message(const Case& errorCase);

private:
    Case m_case;
};

namespace ImportedMediaProjectBuilder {

// Creates the package for `files` (the first becomes the recording) in `destination`, or in
// the projects folder when none is given, and returns its folder. Any failure once the package
// folder exists removes it again; errors of the file system, the movie reading, the resolver,
// the store and the session writer pass through unchanged. The project opens, edits and saves
// against `musicCatalog` (see TimelineProject::normalized). Any thread may run it: its store is
// its own and touches no window.
std::filesystem::path createProject(
    const std::vector<std::filesystem::path>& files,
    std::shared_ptr<const TimelineBackgroundMusicCatalogIndex> musicCatalog,
    const std::optional<std::filesystem::path>& destination = std::nullopt);

// The user's Movies folder plus "Vexelo"; moviesDirectoryUnavailable when there is none.
std::filesystem::path defaultProjectsFolder();

// F/<name>.vexelo, else F/<name> 2.vexelo, F/<name> 3.vexelo … : the first that does not exist.
// <name> is `baseName` trimmed of white space, or "Untitled Project" when that leaves nothing.
std::filesystem::path uniquePackageURL(const std::filesystem::path& folder,
                                       std::string_view baseName);

// Copies `source` into the package's "assets/media" as "media-<UUID>.<extension>" (the
// source's extension lower-cased, "mov" without one) and returns the copy.
std::filesystem::path copyMedia(const std::filesystem::path& source,
                                const std::filesystem::path& packageURL);

// Reads the movie `file`; `fileName` names it in errors (unsupportedVideo without a video
// stream, invalidVideoDuration without a finite positive duration). A file the movie reader
// cannot open throws the reader's error.
ImportedVideoInfo loadVideoInfo(const std::filesystem::path& file, std::string_view fileName);

// Writes the import sidecar for the copied recording `copy` into the package and returns it.
std::filesystem::path writeImportedSidecar(const std::filesystem::path& packageURL,
                                           const std::filesystem::path& copy,
                                           const std::filesystem::path& source,
                                           const ImportedVideoInfo& info);

}  // namespace ImportedMediaProjectBuilder

}  // namespace vexelo
