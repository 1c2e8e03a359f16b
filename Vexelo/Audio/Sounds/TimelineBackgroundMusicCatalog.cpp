/*
 * Finds, reads and decodes the background-music manifest, then answers lookups by track and by
 * style and resolves a track to an existing file. Loading tries an ordered list of candidate
 * paths, takes the first manifest that decodes and builds the style list and track indexes from
 * it; later calls read those indexes without changing them. Manifest-supplied paths go through one
 * helper that refuses those leading out of the resources folder. The two selection functions at
 * the end combine a track lookup with a file lookup, and the export one first applies a volume
 * threshold.
 */
#include "Vexelo/Audio/Sounds/TimelineBackgroundMusicCatalog.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <unordered_set>

#include "Vexelo/Audio/Sounds/TimelineBackgroundMusicLibrary.h"
#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Model/TimelineAudioSettings.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"

namespace vexelo {

namespace {

// manifestCandidateURLs also spells this name as a base name plus "json"; the two must stay equal
// or its duplicate check no longer matches them.
constexpr const char* musicManifestFileName = "background-music-manifest.json";
constexpr const char* musicResourceFolder = "Music";
// A manifest is a few kilobytes; anything far larger is not one.
constexpr std::size_t musicManifestSizeLimit = std::size_t{16} << 20;

// A path that cannot be examined counts as absent instead of throwing.
bool musicFileExists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// Manifest paths are joined to the resources folder only when they cannot leave it.
std::optional<std::filesystem::path> musicPathInside(const std::filesystem::path& folder,
                                                     const std::string& relative) {
    // The test runs on the raw parts, before normalising folds any ".." away. An absolute path is
    // refused, and so is "a/../b.mp3" although it would end up inside; "a..b.mp3" passes, because
    // only a whole component equal to ".." counts.
    const std::filesystem::path part(relative);
    bool leaves = part.has_root_path();
    for (const auto& component : part) leaves = leaves || component == "..";
    if (leaves) {
        Logger("BackgroundMusicCatalog")
            .error("Refused a music path outside the resources: {}", relative);
        return std::nullopt;
    }
    // An empty name gives no path and no log entry; joined, it would yield the folder itself.
    if (relative.empty()) return std::nullopt;
    // Normalising makes "./song.mp3" and "song.mp3" the same path, which the duplicate check in
    // appendMusicCandidate relies on.
    return (folder / part).lexically_normal();
}

// A named resource of the folder (or of its subfolder), offered only when it is there.
std::optional<std::filesystem::path> foundMusicResource(const std::filesystem::path& folder,
                                                        const std::string& name,
                                                        const std::string& extension,
                                                        const char* subfolder) {
    // "song" with "mp3" gives "song.mp3"; with an empty extension the name stays "song", without a
    // trailing dot.
    const std::string fileName = extension.empty() ? name : name + "." + extension;
    // A slash in either the name or the extension is refused, so this lookup stays directly in the
    // given folder or subfolder.
    if (name.empty() || fileName.find('/') != std::string::npos) return std::nullopt;
    auto path = subfolder ? musicPathInside(folder / subfolder, fileName)
                          : musicPathInside(folder, fileName);
    if (!path || !musicFileExists(*path)) return std::nullopt;
    return path;
}

// Skips an empty result and a path already listed. The first occurrence keeps its place, which
// matters because callers try candidates in order.
void appendMusicCandidate(std::vector<std::filesystem::path>& candidates,
                          std::optional<std::filesystem::path> path) {
    if (path && std::find(candidates.begin(), candidates.end(), *path) == candidates.end())
        candidates.push_back(std::move(*path));
}

// Gives the whole text or nothing: a failed open, a read error or an oversized file yields
// nullopt, and no partial text is returned.
std::optional<std::string> readMusicManifestText(const std::filesystem::path& path) {
    try {
        FileDescriptor file = openRegularFileForReading(path);
        std::string text;
        char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
            // A read interrupted by a signal has transferred nothing and is simply repeated.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return std::nullopt;
            if (n == 0) return text;
            text.append(buffer, static_cast<std::size_t>(n));
            // Checked after each chunk, so a huge file is given up at most one 16384-byte buffer
            // past the limit of 16777216 bytes.
            if (text.size() > musicManifestSizeLimit) return std::nullopt;
        }
    } catch (const FileError&) {
        return std::nullopt;
    }
}

}  // namespace

// ---- Records -------------------------------------------------------------------------------

template <class Visit>
void TimelineBackgroundMusicStyle::codingFields(Visit&& visit) {
    using S = TimelineBackgroundMusicStyle;
    // The track count is the manifest's own figure; load does not recount it from the tracks.
    visit(required("id", &S::id), required("label", &S::label),
          required("trackCount", &S::trackCount));
}
TimelineBackgroundMusicStyle TimelineBackgroundMusicStyle::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineBackgroundMusicStyle>(r);
}
JSON TimelineBackgroundMusicStyle::toJSON() const {
    return encodeFields(*this);
}
void TimelineBackgroundMusicStyle::hashInto(Hasher& h) const {
    hashFields(h, *this);
}

template <class Visit>
void TimelineBackgroundMusicFile::codingFields(Visit&& visit) {
    using F = TimelineBackgroundMusicFile;
    // Unlike the sound-effects file record, this one has no duration, and all four of its keys are
    // required.
    visit(required("relativePath", &F::relativePath), required("fileName", &F::fileName),
          required("extension", &F::fileExtension), required("sha256", &F::sha256));
}
TimelineBackgroundMusicFile TimelineBackgroundMusicFile::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineBackgroundMusicFile>(r);
}
JSON TimelineBackgroundMusicFile::toJSON() const {
    return encodeFields(*this);
}
void TimelineBackgroundMusicFile::hashInto(Hasher& h) const {
    hashFields(h, *this);
}

template <class Visit>
void TimelineBackgroundMusicLicensing::codingFields(Visit&& visit) {
    using L = TimelineBackgroundMusicLicensing;
    visit(optional("license", &L::license), optional("licenseUrl", &L::licenseUrl),
          required("sourceType", &L::sourceType),
          required("sourceCollection", &L::sourceCollection), optional("sourceUrl", &L::sourceUrl),
          optional("trackUrl", &L::trackUrl), optional("downloadUrl", &L::downloadUrl),
          required("verificationStatus", &L::verificationStatus),
          optional("downloadedAt", &L::downloadedAt),
          optional("confidenceNote", &L::confidenceNote), optional("notes", &L::notes));
}
TimelineBackgroundMusicLicensing TimelineBackgroundMusicLicensing::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineBackgroundMusicLicensing>(r);
}
JSON TimelineBackgroundMusicLicensing::toJSON() const {
    return encodeFields(*this);
}
void TimelineBackgroundMusicLicensing::hashInto(Hasher& h) const {
    hashFields(h, *this);
}

TimelineBackgroundMusicTrack::TimelineBackgroundMusicTrack() = default;
TimelineBackgroundMusicTrack::TimelineBackgroundMusicTrack(const TimelineBackgroundMusicTrack&) =
    default;
TimelineBackgroundMusicTrack::TimelineBackgroundMusicTrack(
    TimelineBackgroundMusicTrack&&) noexcept = default;
TimelineBackgroundMusicTrack& TimelineBackgroundMusicTrack::operator=(
    const TimelineBackgroundMusicTrack&) = default;
TimelineBackgroundMusicTrack& TimelineBackgroundMusicTrack::operator=(
    TimelineBackgroundMusicTrack&&) noexcept = default;
TimelineBackgroundMusicTrack::~TimelineBackgroundMusicTrack() = default;
bool TimelineBackgroundMusicTrack::operator==(const TimelineBackgroundMusicTrack&) const = default;

template <class Visit>
void TimelineBackgroundMusicTrack::codingFields(Visit&& visit) {
    using T = TimelineBackgroundMusicTrack;
    // The style is the id that load groups by; the style label is separate text and takes no part
    // in lookups.
    visit(required("id", &T::id), required("title", &T::title), required("artist", &T::artist),
          required("style", &T::style), required("styleLabel", &T::styleLabel),
          required("file", &T::file), required("licensing", &T::licensing));
}
TimelineBackgroundMusicTrack TimelineBackgroundMusicTrack::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineBackgroundMusicTrack>(r);
}
JSON TimelineBackgroundMusicTrack::toJSON() const {
    return encodeFields(*this);
}
void TimelineBackgroundMusicTrack::hashInto(Hasher& h) const {
    hashFields(h, *this);
}

TimelineBackgroundMusicManifest::TimelineBackgroundMusicManifest() = default;
TimelineBackgroundMusicManifest::TimelineBackgroundMusicManifest(
    const TimelineBackgroundMusicManifest&) = default;
TimelineBackgroundMusicManifest::TimelineBackgroundMusicManifest(
    TimelineBackgroundMusicManifest&&) noexcept = default;
TimelineBackgroundMusicManifest& TimelineBackgroundMusicManifest::operator=(
    const TimelineBackgroundMusicManifest&) = default;
TimelineBackgroundMusicManifest& TimelineBackgroundMusicManifest::operator=(
    TimelineBackgroundMusicManifest&&) noexcept = default;
TimelineBackgroundMusicManifest::~TimelineBackgroundMusicManifest() = default;
bool TimelineBackgroundMusicManifest::operator==(const TimelineBackgroundMusicManifest&) const =
    default;

template <class Visit>
void TimelineBackgroundMusicManifest::codingFields(Visit&& visit) {
    using M = TimelineBackgroundMusicManifest;
    // Styles and tracks are required keys, so a manifest without either list fails to decode and
    // load moves on to its next candidate.
    visit(required("schemaVersion", &M::schemaVersion), optional("generatedAt", &M::generatedAt),
          required("catalogName", &M::catalogName), optional("bundleBasePath", &M::bundleBasePath),
          required("styles", &M::styles), required("tracks", &M::tracks));
}
TimelineBackgroundMusicManifest TimelineBackgroundMusicManifest::fromJSON(const JSONReader& r) {
    return decodeFields<TimelineBackgroundMusicManifest>(r);
}
JSON TimelineBackgroundMusicManifest::toJSON() const {
    return encodeFields(*this);
}

// ---- Catalogue -----------------------------------------------------------------------------

TimelineBackgroundMusicCatalog::TimelineBackgroundMusicCatalog() = default;
// A copy holds its own maps, so a pointer obtained from track() belongs to the catalogue that was
// asked, not to its copies.
TimelineBackgroundMusicCatalog::TimelineBackgroundMusicCatalog(
    const TimelineBackgroundMusicCatalog&) = default;
TimelineBackgroundMusicCatalog::TimelineBackgroundMusicCatalog(
    TimelineBackgroundMusicCatalog&&) noexcept = default;
TimelineBackgroundMusicCatalog& TimelineBackgroundMusicCatalog::operator=(
    const TimelineBackgroundMusicCatalog&) = default;
TimelineBackgroundMusicCatalog& TimelineBackgroundMusicCatalog::operator=(
    TimelineBackgroundMusicCatalog&&) noexcept = default;
TimelineBackgroundMusicCatalog::~TimelineBackgroundMusicCatalog() = default;

std::vector<std::filesystem::path> TimelineBackgroundMusicCatalog::manifestCandidateURLs(
    const std::filesystem::path& resourcesDirectory) {
    std::vector<std::filesystem::path> candidates;
    // Without this, an empty directory would turn the candidates into paths relative to the
    // working directory.
    if (resourcesDirectory.empty()) return candidates;
    const std::string name = "background-music-manifest";
    // Existing files come first, then both plain locations whether or not they exist. With a
    // manifest only in "Music", the first lookup gives nothing, the second lists the "Music" path,
    // the third adds the root path and the fourth is dropped as a duplicate, so "Music" is tried
    // before the root.
    appendMusicCandidate(candidates, foundMusicResource(resourcesDirectory, name, "json", nullptr));
    appendMusicCandidate(candidates,
                         foundMusicResource(resourcesDirectory, name, "json", musicResourceFolder));
    appendMusicCandidate(candidates, musicPathInside(resourcesDirectory, musicManifestFileName));
    appendMusicCandidate(candidates, musicPathInside(resourcesDirectory / musicResourceFolder,
                                                     musicManifestFileName));
    return candidates;
}

std::vector<std::filesystem::path> TimelineBackgroundMusicCatalog::fileCandidateURLs(
    const TimelineBackgroundMusicTrack& track, const std::filesystem::path& resourcesDirectory) {
    std::vector<std::filesystem::path> candidates;
    if (resourcesDirectory.empty()) return candidates;
    const auto& file = track.file;
    // Strips folders and the last extension: "calm/dawn.v2.mp3" becomes "dawn.v2". The manifest's
    // separate extension is then added back, so the lookup follows that field even when the file
    // name ends differently.
    const std::string baseName =
        std::filesystem::path(file.fileName).filename().replace_extension().string();
    appendMusicCandidate(
        candidates, foundMusicResource(resourcesDirectory, baseName, file.fileExtension, nullptr));
    appendMusicCandidate(candidates, foundMusicResource(resourcesDirectory, baseName,
                                                        file.fileExtension, musicResourceFolder));
    appendMusicCandidate(candidates, musicPathInside(resourcesDirectory, file.fileName));
    // Here relativePath leads to the file itself, since no file name is appended to it.
    appendMusicCandidate(
        candidates, musicPathInside(resourcesDirectory / musicResourceFolder, file.relativePath));
    return candidates;
}

TimelineBackgroundMusicCatalog TimelineBackgroundMusicCatalog::load(
    const std::filesystem::path& resourcesDirectory) {
    TimelineBackgroundMusicCatalog catalog;
    catalog.resourcesDirectory = resourcesDirectory;
    // A candidate that is missing, unreadable or malformed does not end the search; the next one
    // is tried. The manifest is assigned only after decoding succeeds, so a failed attempt leaves
    // nothing behind.
    for (const auto& candidate : manifestCandidateURLs(resourcesDirectory)) {
        const auto text = readMusicManifestText(candidate);
        if (!text) continue;
        try {
            catalog.manifest = decodeJSONText<TimelineBackgroundMusicManifest>(*text);
            break;
        } catch (const DecodingError&) {
            continue;
        }
    }
    // The result is then a catalogue with its directory set but no tracks, and lookups by id
    // return null.
    if (!catalog.manifest) return catalog;

    catalog.styles = catalog.manifest->styles;
    // The manifest's order decides the default: the first style listed is the fallback for unknown
    // ids.
    if (!catalog.styles.empty()) catalog.defaultStyleID = catalog.styles.front().id;
    // Track ids must be unique; a repeated one keeps its first track so every lookup agrees.
    std::unordered_set<std::string> seen;
    // For the ids a, b, a the third track is skipped in all three collections, while the stored
    // manifest still lists it. A track whose style is not among the styles is kept and can be
    // found by its id.
    for (const auto& track : catalog.manifest->tracks) {
        if (!seen.insert(track.id).second) continue;
        catalog.allTracks.push_back(track);
        catalog.tracksByStyle[track.style].push_back(track);
        catalog.tracksByID.emplace(track.id, track);
    }
    return catalog;
}

const TimelineBackgroundMusicCatalog& TimelineBackgroundMusicCatalog::shared() {
    return TimelineBackgroundMusicLibrary::shared().waitForCatalog();
}

// The pointer refers into this catalogue's map, so it must not outlive the catalogue or be kept
// across an assignment to it. A missing or unknown id gives null.
const TimelineBackgroundMusicTrack* TimelineBackgroundMusicCatalog::track(
    const std::optional<std::string>& trackID) const {
    if (!trackID) return nullptr;
    auto found = tracksByID.find(*trackID);
    return found == tracksByID.end() ? nullptr : &found->second;
}

std::vector<TimelineBackgroundMusicTrack> TimelineBackgroundMusicCatalog::tracks(
    const std::optional<std::string>& styleID) const {
    // The id is resolved first, so an unknown style yields the default style's tracks. An empty
    // list means that the resolved style has none.
    auto found = tracksByStyle.find(resolvedStyleID(styleID));
    if (found == tracksByStyle.end()) return {};
    return found->second;
}

std::string TimelineBackgroundMusicCatalog::resolvedStyleID(
    const std::optional<std::string>& styleID) const {
    if (!styleID) return defaultStyleID;
    // With the styles "calm" and "upbeat", "upbeat" is returned as it is, while "jazz" or no id at
    // all gives "calm".
    const bool known = std::any_of(styles.begin(), styles.end(),
                                   [&](const auto& style) { return style.id == *styleID; });
    return known ? *styleID : defaultStyleID;
}

std::optional<std::filesystem::path> TimelineBackgroundMusicCatalog::fileURL(
    const TimelineBackgroundMusicTrack& track) const {
    // Existence is tested again because some candidates are listed unchecked. The list is a
    // temporary of this loop, so the match can be moved out of it.
    for (auto& candidate : fileCandidateURLs(track, resourcesDirectory))
        if (musicFileExists(candidate)) return std::move(candidate);
    return std::nullopt;
}

// Reduces the catalogue to style ids, the default and a track-to-style map. No file is looked up,
// so a track is indexed even when its audio is not on disk.
TimelineBackgroundMusicCatalogIndex TimelineBackgroundMusicCatalog::normalizationIndex() const {
    TimelineBackgroundMusicCatalogIndex index;
    for (const auto& style : styles) index.styleIDs.push_back(style.id);
    index.defaultStyleID = defaultStyleID;
    // Built from the unique-id map, so each id has one style: that of the first track listed with
    // it.
    for (const auto& [id, track] : tracksByID) index.trackStyleIDs.emplace(id, track.style);
    return index;
}

// ---- Selection -----------------------------------------------------------------------------

std::optional<TimelineBackgroundMusicPlayback> previewBackgroundMusic(
    const TimelineBackgroundMusicSelection& selection,
    const TimelineBackgroundMusicCatalog& catalog) {
    // The volume is not consulted here: a silent selection still resolves. An unknown track and a
    // track without an existing file both give nullopt.
    const TimelineBackgroundMusicTrack* track = catalog.track(selection.trackID);
    if (!track) return std::nullopt;
    auto file = catalog.fileURL(*track);
    if (!file) return std::nullopt;
    return TimelineBackgroundMusicPlayback{*track, std::move(*file)};
}

std::optional<TimelineBackgroundMusicPlayback> exportedBackgroundMusic(
    const TimelineBackgroundMusicSelection& selection,
    const TimelineBackgroundMusicCatalog& catalog) {
    // Written so that a NaN volume means no music.
    if (!catalog.track(selection.trackID) || !(selection.volume > 0.0001)) return std::nullopt;
    // Past the volume check, export and preview resolve the same track and file. A volume of
    // 0.0001 gives no music, while 0.0002 gets this far.
    return previewBackgroundMusic(selection, catalog);
}

}  // namespace vexelo
