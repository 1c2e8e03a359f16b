/*
 * Loads the sound manifest into lookup maps, then resolves ids to tracks and tracks to files. load
 * takes the first candidate manifest that can be read and indexes its sounds by id and by
 * category; the lookups afterwards only read those maps. track also answers for ids derived from a
 * listed sound, building the entry on the spot, and defaultTrack, pressReleaseIDs and allTracks
 * rely on it. fileURL looks for an existing file first and turns to the generators when there is
 * none.
 */
#include "Vexelo/Audio/Sounds/SoundEffectsCatalog.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "Vexelo/Audio/Sounds/GeneratedClickSounds.h"
#include "Vexelo/Audio/Sounds/SoundEffectsLibrary.h"
#include "Vexelo/Foundation/ApplicationResources.h"
#include "Vexelo/Foundation/Coding.h"

namespace vexelo {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view soundEffectsFolderName = "SoundEffects";
constexpr std::string_view soundEffectsManifestName = "sound-effects-manifest.json";
// A manifest is a few kilobytes; anything this large is not one.
constexpr std::uintmax_t soundEffectsManifestLimit = std::uintmax_t{16} << 20;

bool isRegularFile(const fs::path& path) {
    std::error_code error;
    // The error_code overload reports a missing or unreadable path as false instead of throwing.
    return fs::is_regular_file(path, error);
}

void appendUnique(std::vector<fs::path>& list, fs::path path) {
    // List order is priority, so a path added again keeps its earlier, higher place.
    if (std::find(list.begin(), list.end(), path) == list.end()) list.push_back(std::move(path));
}

// `relative` below `root`, or none when it is absolute or climbs out: names in the manifest are
// checked before they become paths.
std::optional<fs::path> soundEffectsPathInside(const fs::path& root, const fs::path& relative) {
    // Joining an absolute path to root would replace root altogether.
    if (relative.empty() || relative.has_root_path()) return std::nullopt;
    const fs::path normal = relative.lexically_normal();
    // Normalising moves any climb to the front, so the first component tells all: "a/../b" becomes
    // "b" and passes, while "a/../../b" becomes "../b" and is refused.
    if (normal.empty() || *normal.begin() == "..") return std::nullopt;
    return root / normal;
}

// A plain file name: no folders, not "." or "..".
bool isPlainSoundFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

std::optional<SoundEffectsManifest> readSoundEffectsManifest(const fs::path& path) {
    try {
        // The size is checked before anything is read into memory. file_size throws if it fails,
        // and the handler below turns that into no manifest.
        if (!isRegularFile(path) || fs::file_size(path) > soundEffectsManifestLimit)
            return std::nullopt;
        std::ifstream in(path, std::ios::binary);
        if (!in) return std::nullopt;
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        if (in.bad()) return std::nullopt;
        return decodeJSONText<SoundEffectsManifest>(text);
    } catch (const std::exception&) {
        // Unreadable or malformed: the next candidate is tried.
        return std::nullopt;
    }
}

}  // namespace

SoundEffectsCatalog::SoundEffectsCatalog() = default;
SoundEffectsCatalog::SoundEffectsCatalog(const SoundEffectsCatalog&) = default;
SoundEffectsCatalog::SoundEffectsCatalog(SoundEffectsCatalog&&) noexcept = default;
SoundEffectsCatalog& SoundEffectsCatalog::operator=(const SoundEffectsCatalog&) = default;
SoundEffectsCatalog& SoundEffectsCatalog::operator=(SoundEffectsCatalog&&) noexcept = default;
SoundEffectsCatalog::~SoundEffectsCatalog() = default;

const SoundEffectsCatalog& SoundEffectsCatalog::shared() {
    return SoundEffectsLibrary::shared().waitForCatalog();
}

std::vector<fs::path> SoundEffectsCatalog::manifestCandidateURLs(
    const fs::path& resourcesDirectory) {
    std::vector<fs::path> out;
    if (resourcesDirectory.empty()) return out;
    const fs::path atRoot = resourcesDirectory / soundEffectsManifestName;
    const fs::path inFolder =
        resourcesDirectory / soundEffectsFolderName / soundEffectsManifestName;
    // Existing files come first, then both paths regardless, so the result names both places even
    // when neither file exists. If only the folder holds a manifest, its path precedes the root
    // one.
    if (isRegularFile(atRoot)) appendUnique(out, atRoot);
    if (isRegularFile(inFolder)) appendUnique(out, inFolder);
    appendUnique(out, atRoot);
    appendUnique(out, inFolder);
    return out;
}

std::vector<fs::path> SoundEffectsCatalog::fileCandidateURLs(const SoundEffectTrack& track,
                                                             const fs::path& resourcesDirectory) {
    std::vector<fs::path> out;
    // With no candidates, fileURL goes straight to the generators.
    if (resourcesDirectory.empty() || !isPlainSoundFileName(track.file.fileName)) return out;
    const fs::path fileName = track.file.fileName;
    std::string byExtension = fileName.stem().string();
    // The manifest's extension replaces the one in the name: "tap.wav" with extension "ogg" is
    // looked for as "tap.ogg".
    if (!track.file.fileExtension.empty()) byExtension += "." + track.file.fileExtension;
    const fs::path folder = resourcesDirectory / soundEffectsFolderName;
    // Checked again because the extension also comes from the manifest and could bring in a slash.
    if (isPlainSoundFileName(byExtension)) {
        if (isRegularFile(resourcesDirectory / byExtension))
            appendUnique(out, resourcesDirectory / byExtension);
        if (isRegularFile(folder / byExtension)) appendUnique(out, folder / byExtension);
    }
    // These last candidates are added without looking at the disk; fileURL tests them itself.
    appendUnique(out, resourcesDirectory / fileName);
    const fs::path relative = fs::path(track.file.relativePath) / fileName;
    if (auto inFolder = soundEffectsPathInside(folder, relative)) appendUnique(out, *inFolder);
    return out;
}

SoundEffectsCatalog SoundEffectsCatalog::load(const fs::path& resourcesDirectory) {
    SoundEffectsCatalog catalog;
    for (const fs::path& candidate : manifestCandidateURLs(resourcesDirectory)) {
        if (auto manifest = readSoundEffectsManifest(candidate)) {
            catalog.manifest = std::move(manifest);
            // The first readable manifest wins outright; candidates are not merged.
            break;
        }
    }
    // Without a manifest the catalogue is empty rather than an error, and lookups on it find
    // nothing.
    if (!catalog.manifest) return catalog;
    catalog.categories = catalog.manifest->categories;
    catalog.sounds = catalog.manifest->sounds;
    // A manifest that repeats a sound id or a category's default keeps the first one.
    for (const SoundEffectTrack& sound : catalog.sounds) {
        catalog.soundsByID.try_emplace(sound.id, sound);
        // A repeated sound still appears here and in the sounds list; only the lookup by id
        // ignores it.
        catalog.soundsByCategory[sound.category].push_back(sound);
    }
    for (const SoundEffectCategoryManifestEntry& entry : catalog.categories)
        if (entry.defaultSoundID)
            catalog.defaultSoundIDs.try_emplace(entry.id, *entry.defaultSoundID);
    return catalog;
}

std::optional<SoundEffectTrack> SoundEffectsCatalog::track(std::string_view id) const {
    // A listed id wins even when its text looks like a derived one.
    if (auto it = soundsByID.find(id); it != soundsByID.end()) return it->second;
    const auto parsed = GeneratedClickSounds::parseID(id);
    // An id without a phase or variant asks for nothing derived, and the search above has already
    // missed it.
    if (parsed.phase == GeneratedClickSounds::Phase::full && parsed.variant == 0)
        return std::nullopt;
    auto base = soundsByID.find(parsed.baseID);
    // A derived id needs a listed base, a generated voice for that base and a variant from 0 to 3.
    if (base == soundsByID.end() || !GeneratedClickSounds::voice(parsed.baseID) ||
        parsed.variant < 0 || parsed.variant > 3)
        return std::nullopt;
    const SoundEffectTrack& b = base->second;
    // The file is named after the derived id, but its folder and duration are copied from the base
    // sound.
    SoundEffectFile file{b.file.relativePath, std::string(id) + ".wav", "wav", "", b.file.duration};
    return SoundEffectTrack(std::string(id),
                            b.title + " (" + std::string(rawValue(parsed.phase)) + ")", b.category,
                            std::move(file), b.licensing);
}

std::optional<SoundEffectTrack> SoundEffectsCatalog::defaultTrack(
    SoundEffectCategory category) const {
    if (auto id = defaultSoundIDs.find(category); id != defaultSoundIDs.end())
        if (auto found = track(id->second)) return found;
    if (auto group = soundsByCategory.find(category);
        group != soundsByCategory.end() && !group->second.empty())
        return group->second.front();
    return std::nullopt;
}

std::optional<std::pair<std::string, std::string>> SoundEffectsCatalog::pressReleaseIDs(
    std::string_view id) const {
    // Only listed ids qualify, so an id that track merely derives, such as a press, gets no pair
    // of its own.
    if (!soundsByID.contains(id)) return std::nullopt;
    std::string press = std::string(id) + "-press";
    std::string release = std::string(id) + "-release";
    // Both halves or nothing, so callers need not handle a press without a release.
    if (!track(press) || !track(release)) return std::nullopt;
    return std::pair{std::move(press), std::move(release)};
}

std::vector<SoundEffectTrack> SoundEffectsCatalog::allTracks() const {
    std::vector<SoundEffectTrack> out = sounds;
    // Loops over the member list, not over out: appending to out while iterating it could
    // invalidate the iterators. The derived pairs therefore follow all listed sounds.
    for (const SoundEffectTrack& sound : sounds) {
        if (sound.category != SoundEffectCategory::click) continue;
        auto press = track(sound.id + "-press");
        auto release = track(sound.id + "-release");
        if (!press || !release) continue;
        out.push_back(std::move(*press));
        out.push_back(std::move(*release));
    }
    return out;
}

std::optional<fs::path> SoundEffectsCatalog::fileURL(const SoundEffectTrack& track) {
    return fileURL(track, applicationResourcesDirectory());
}

std::optional<fs::path> SoundEffectsCatalog::fileURL(const SoundEffectTrack& track,
                                                     const fs::path& resourcesDirectory) {
    for (const fs::path& candidate : fileCandidateURLs(track, resourcesDirectory))
        if (isRegularFile(candidate)) return candidate;
    // Generation comes only after every candidate has failed, so an existing file takes the place
    // of the synthesised sound. The whoosh generator is asked when the click one gives nothing.
    if (auto click = generateClickFile(track.id)) return click;
    return generateWhooshFile(track.id);
}

}  // namespace vexelo
