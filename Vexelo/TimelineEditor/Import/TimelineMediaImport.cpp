/*
 * Copies picked movies into the package, has each copy read through the store's media port, and
 * only then edits the project. importMedia takes the files one after another through a type test,
 * an exclusive copy, loading, a library entry and, if asked, a timeline entry. Because the store
 * is edited last, a copy or load that fails has changed nothing in the project for that file. The
 * first exception ends the loop, so later files are not tried.
 */
#include "Vexelo/TimelineEditor/Import/TimelineMediaImport.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "Vexelo/Foundation/Date.h"
#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Foundation/PackagePath.h"
#include "Vexelo/Foundation/UTF8.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineLaneOrder.h"

namespace vexelo {

namespace fs = std::filesystem;

namespace {

std::string describe(int error) {
    return std::generic_category().message(error);
}

// A write may take fewer bytes than asked, so the rest is offered again until nothing is left. An
// interrupted call is repeated; a result of zero counts as failure, so the loop cannot spin. After
// a failed call errno still holds the cause when this returns.
bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool urlConformsToAnyContentType(const fs::path& file, const std::vector<UniformType>& types) {
    const auto conformsToAny = [&](const UniformType& type) {
        return std::any_of(types.begin(), types.end(),
                           [&](const UniformType& wanted) { return type.conformsTo(wanted); });
    };
    std::optional<UniformType> contentType;
    try {
        contentType = contentTypeOfFile(file);
    } catch (...) {
        // An unreadable file is judged by its name alone.
    }
    // A type found in the content ends the test even when it matches none of the wanted ones, so a
    // file recognised as a picture but named clip.mov is not taken for a movie.
    if (contentType) return conformsToAny(*contentType);
    const std::optional<UniformType> derived =
        UniformType::fromFilenameExtension(filenameExtension(file), UniformType::data());
    return derived && conformsToAny(*derived);
}

void copyFileNeverOverwriting(const fs::path& from, const fs::path& packageURL,
                              std::string_view relativePath) {
    const std::string name = validUTF8(from.filename().string());
    // Always throws, as do the two lambdas built on it, so the code after a call to them can rely
    // on the descriptors being open.
    const auto failBecause = [&](std::string_view why) {
        throw TimelineImportError(
            fmt::format("“{}” could not be copied into the project: {}", name, why));
    };
    const auto fail = [&](int error) { failBecause(describe(error) + "."); };
    // Checked to be a regular file before any byte is read: a FIFO or a device would never end.
    FileDescriptor source;
    try {
        source = openRegularFileForReading(from);
    } catch (const FileError& error) {
        failBecause(error.what());
    }
    struct stat info {};
    if (::fstat(source.get(), &info) != 0) fail(errno);

    // O_EXCL makes creating the copy and checking that nothing is there one step; creating it
    // beneath the package's descriptor keeps it inside whatever its folders become meanwhile.
    FileDescriptor target;
    try {
        target = openPackageFile(packageURL, relativePath, O_WRONLY | O_CREAT | O_EXCL,
                                 info.st_mode & 0666);
    } catch (const FileError& error) {
        failBecause(error.what());
    }
    // The error number arrives by value, before closing and removing can change errno. The partial
    // file is closed and deleted first because fail throws.
    const auto failAndRemove = [&](int error) {
        target.reset();
        std::error_code ignored;
        fs::remove(packageURL / relativePath, ignored);
        fail(error);
    };
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = ::read(source.get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failAndRemove(errno);
        if (n == 0) break;
        if (!writeAll(target.get(), buffer.data(), static_cast<std::size_t>(n)))
            failAndRemove(errno ? errno : EIO);
    }
    // Closing can report a write error that came late, so it is checked before the copy counts as
    // done. release hands the descriptor over, so target does not close it a second time.
    if (::close(target.release()) != 0) {
        const int error = errno;
        std::error_code ignored;
        fs::remove(packageURL / relativePath, ignored);
        fail(error);
    }
}

fs::path createPackageFolder(const fs::path& packageURL, std::string_view relativePath) {
    // The path is resolved before anything is created, so one that leads out of the package throws
    // without leaving a folder behind.
    const fs::path folder = resolvePackagePath(packageURL, relativePath);
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        throw TimelineImportError(
            fmt::format("The folder “{}” could not be created in the project: {}.", relativePath,
                        error.message()));
    return folder;
}

std::optional<std::int64_t> roundedPixelCount(double measured) {
    // A size of -1919.5 becomes 1919.5 and then 1920; NaN and infinity pass through here and are
    // caught by the test below.
    const double rounded = std::round(std::abs(measured));
    // 2^63 is the first double past the int64 range.
    if (!std::isfinite(rounded) || rounded >= 9223372036854775808.0) return std::nullopt;
    return static_cast<std::int64_t>(rounded);
}

std::string copyExtension(const fs::path& file, std::string_view fallback) {
    std::string extension = filenameExtension(file);
    if (extension.empty()) return std::string(fallback);
    // Only ASCII letters change, whatever the locale: MOV becomes mov and other bytes stay as they
    // are.
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

std::vector<TimelineMediaItem> importMedia(TimelineEditorStore& store,
                                           const std::vector<fs::path>& files,
                                           bool appendToTimeline) {
    if (files.empty()) return {};
    // An empty list returns before this test, so only a call with files needs a store that can
    // read media.
    if (!store.mediaAssets())
        throw std::logic_error("This editor store was made without a way to read media.");
    const fs::path packageURL = store.project().packageURL;
    createPackageFolder(packageURL, "assets/media");

    const std::vector<UniformType> movieTypes = {UniformType::movie(), UniformType::mpeg4Movie(),
                                                 UniformType::quickTimeMovie(),
                                                 UniformType::video()};
    std::vector<TimelineMediaItem> added;
    for (const fs::path& file : files) {
        if (!urlConformsToAnyContentType(file, movieTypes)) continue;

        const std::string copyName =
            fmt::format("media-{}.{}", Uuid::random().uuidString(), copyExtension(file, "mov"));
        const std::string relativePath = "assets/media/" + copyName;
        const fs::path copy = resolvePackagePath(packageURL, relativePath);
        copyFileNeverOverwriting(file, packageURL, relativePath);

        TimelineMediaAsset asset;
        try {
            // The copy is read, not the picked file, so what gets measured is what the project
            // will use.
            asset = store.mediaAssets()->loadAsset(copy);
        } catch (...) {
            // A movie that cannot be read leaves nothing behind in the package.
            std::error_code ignored;
            fs::remove(copy, ignored);
            throw;
        }

        TimelineMediaItem item;
        item.id = Uuid::random();
        item.relativePath = relativePath;
        item.kind = TimelineMediaItemKind::imported;
        // File names are bytes; a project holds only UTF-8 text.
        item.displayName = validUTF8(file.stem().string());
        item.originalFilename = validUTF8(file.filename().string());
        // An undefined, infinite or negative length is stored as 0.
        item.duration = std::isfinite(asset.duration) && asset.duration > 0 ? asset.duration : 0;
        if (!asset.videoTracks.empty()) {
            const TimelineMediaVideoTrack& track = asset.videoTracks.front();
            const auto width = roundedPixelCount(track.naturalWidth);
            const auto height = roundedPixelCount(track.naturalHeight);
            // Both sides are stored or neither, since one number alone would give no shape.
            if (width && height) {
                item.naturalWidth = width;
                item.naturalHeight = height;
            }
        }
        item.telemetry = TimelineMediaTelemetry{};
        item.importedAt = Date::now();

        // The library entry comes first because the timeline edit refers to it by id.
        store.apply(TimelineEditOperation::AddMediaItem{.value = item});
        if (appendToTimeline)
            store.apply(TimelineEditOperation::AppendMediaItemToTimeline{.value = item.id});
        added.push_back(std::move(item));
    }
    return added;
}

void revealTrack(TimelineEditorStore& store, TimelineTrackKind kind) {
    // Outside history, but a new revision, so autosave keeps the lane shown.
    store.changeProject([kind](TimelineProject& project) { vexelo::revealTrack(project, kind); },
                        TimelineProjectChangeHistory::noUndoStep);
}

}  // namespace vexelo
