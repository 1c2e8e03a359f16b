#include "Vexelo/App/RecordingWindow/RecordingOutputLocations.h"

#include <QStandardPaths>

#include "Vexelo/Foundation/FileURL.h"

namespace vexelo {

std::optional<std::filesystem::path> userMoviesFolder() {
    const QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    if (movies.isEmpty()) return std::nullopt;
    return std::filesystem::path(movies.toStdString());
}

std::string recordingPackageName(const QDateTime& startTime) {
    return "Vexelo-" + startTime.toString(QStringLiteral("yyyy-MM-dd-HHmmss")).toStdString() +
           ".vexelo";
}

std::optional<RecordingOutputURLs> makeRecordingOutputURLs(const RecordingOutputRequest& request) {
    namespace fs = std::filesystem;
    if (request.segmentPackageURL) {
        const fs::path package = *request.segmentPackageURL;
        const fs::path media = package / "assets" / "media";
        fs::create_directories(media);
        const std::string name = "segment-" + request.uuidText();
        return RecordingOutputURLs{package, media / (name + ".mov"),
                                   media / (name + ".session.json"), "./" + name + ".mov"};
    }
    if (!request.recordingsFolder) return std::nullopt;
    const fs::path folder = *request.recordingsFolder;
    fs::create_directories(folder);
    const std::string name = recordingPackageName(request.startTime);
    const std::string stem = name.substr(0, name.size() - std::string_view(".vexelo").size());
    // create_directory tells a folder it made from one that was there, so a package another
    // start made in the same second is never taken over.
    fs::path package = folder / name;
    for (int suffix = 2; !fs::create_directory(package); ++suffix)
        package = folder / (stem + " " + std::to_string(suffix) + ".vexelo");
    fs::create_directories(package / "assets");
    return RecordingOutputURLs{package, package / "recording.mov", std::nullopt, std::nullopt};
}

}  // namespace vexelo
