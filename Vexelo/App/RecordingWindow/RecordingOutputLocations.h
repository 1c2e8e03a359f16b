#pragma once

// Where a recording is written. A new recording gets its own package in the recordings folder:
// "Vexelo-<yyyy-MM-dd-HHmmss>.vexelo" with the movie "recording.mov" in the package folder
// itself and an "assets" folder left empty. Recording more into an open project writes a
// segment movie and its sidecar into that package's "assets/media".

#include <QDateTime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "Vexelo/Foundation/FileIdentity.h"

namespace vexelo {

struct RecordingOutputURLs {
    std::filesystem::path packageURL;
    std::filesystem::path mediaURL;
    std::optional<std::filesystem::path> sidecarURL;
    std::optional<std::string> sidecarRecordingRelativePath;

    bool operator==(const RecordingOutputURLs&) const = default;
};

struct RecordingOutputRequest {
    // The package of a record-more target; none: a new recording.
    std::optional<std::filesystem::path> segmentPackageURL;
    // The folder new packages go into; none when the videos folder cannot be found.
    std::optional<std::filesystem::path> recordingsFolder;
    QDateTime startTime;
    // The text form of a fresh UUID (upper case, 36 characters).
    std::function<std::string()> uuidText;
};

// Creates the folders and names the files (the engine writes them). None when a new recording
// has no recordings folder; throws std::filesystem::filesystem_error when a folder cannot be
// created (folders made before it stay). A package name already taken on disk gets " 2", " 3"
// … before its extension, so two recordings started in the same second never share a movie.
std::optional<RecordingOutputURLs> makeRecordingOutputURLs(const RecordingOutputRequest& request);

// Removes a new recording's package that its take left as it was made: the folder and its
// "assets" folder, both empty, and only while `package` is still the folder that was made
// (`made`). Anything else in it, whoever put it there, keeps the package as it is. True when it
// went.
bool removeUnusedRecordingPackage(const std::filesystem::path& package, const FileIdentity& made);

// The desktop's videos folder (XDG's), where the "Vexelo" folder of recordings lives; none when
// the desktop names none.
std::optional<std::filesystem::path> userMoviesFolder();

// "Vexelo-" + the start time as "yyyy-MM-dd-HHmmss" + ".vexelo".
std::string recordingPackageName(const QDateTime& startTime);

}  // namespace vexelo
