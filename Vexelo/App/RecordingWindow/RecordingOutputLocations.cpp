/*
 * Lays out the folders and file names a recording is written to, and takes a package away again
 * when nothing came into it. makeRecordingOutputURLs either adds a segment to an existing package
 * or makes a new one, named by recordingPackageName. removeUnusedRecordingPackage works from an
 * open descriptor and the folder's identity, so another folder now standing under the same path is
 * not mistaken for the one that was made.
 */
#include "Vexelo/App/RecordingWindow/RecordingOutputLocations.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <QStandardPaths>
#include <cstring>
#include <vector>

#include "Vexelo/Foundation/FileDescriptor.h"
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
        // The UUID keeps the segments of one package apart. Movie and sidecar lie side by side, so
        // the sidecar names the movie by a path that starts at its own folder.
        const std::string name = "segment-" + request.uuidText();
        return RecordingOutputURLs{package, media / (name + ".mov"),
                                   media / (name + ".session.json"), "./" + name + ".mov"};
    }
    if (!request.recordingsFolder) return std::nullopt;
    const fs::path folder = *request.recordingsFolder;
    // Has to come first: create_directory below makes a single level and throws when the parent is
    // missing.
    fs::create_directories(folder);
    const std::string name = recordingPackageName(request.startTime);
    // The name without its 7-character extension, so that the number goes before it: "<stem>
    // 2.vexelo", then "<stem> 3.vexelo".
    const std::string stem = name.substr(0, name.size() - std::string_view(".vexelo").size());
    // create_directory tells a folder it made from one that was there, so a package another
    // start made in the same second is never taken over.
    fs::path package = folder / name;
    for (int suffix = 2; !fs::create_directory(package); ++suffix)
        package = folder / (stem + " " + std::to_string(suffix) + ".vexelo");
    fs::create_directories(package / "assets");
    return RecordingOutputURLs{package, package / "recording.mov", std::nullopt, std::nullopt};
}

namespace {

constexpr const char* assetsFolderName = "assets";

// The names in the folder `folder` opens, but for "." and "..": none when it cannot be listed.
std::optional<std::vector<std::string>> folderEntries(int folder) {
    // Opening "." gives the listing a descriptor and read position of its own. closedir closes
    // that one, and the caller's descriptor stays open.
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) return std::nullopt;
    DIR* directory = ::fdopendir(listed);
    // fdopendir takes the descriptor over only when it succeeds, so after a failure it is still
    // ours to close.
    if (!directory) {
        ::close(listed);
        return std::nullopt;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(directory))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    ::closedir(directory);
    return names;
}

}  // namespace

bool removeUnusedRecordingPackage(const std::filesystem::path& package, const FileIdentity& made) {
    const FileDescriptor folder(
        ::open(package.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!folder.valid() || ::fstat(folder.get(), &status) != 0 ||
        FileIdentity{status.st_dev, status.st_ino} != made)
        return false;
    const std::optional<std::vector<std::string>> entries = folderEntries(folder.get());
    // A package left as it was made has at most its "assets" folder, so two entries already mean
    // that something was added.
    if (!entries || entries->size() > 1) return false;
    bool hadAssets = false;
    if (entries->size() == 1) {
        struct stat assets {};
        if (entries->front() != assetsFolderName ||
            ::fstatat(folder.get(), assetsFolderName, &assets, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(assets.st_mode))
            return false;
        // Only an empty folder is removed: one given something meanwhile stays.
        if (::unlinkat(folder.get(), assetsFolderName, AT_REMOVEDIR) != 0) return false;
        hadAssets = true;
    }
    // rmdir goes by path, so the identity is compared again right before it. rmdir itself refuses
    // a folder that is not empty.
    if (fileIdentity(package) == made && ::rmdir(package.c_str()) == 0) return true;
    // Something came into the package meanwhile: it keeps the folder it was made with.
    if (hadAssets) ::mkdirat(folder.get(), assetsFolderName, 0777);
    return false;
}

}  // namespace vexelo
