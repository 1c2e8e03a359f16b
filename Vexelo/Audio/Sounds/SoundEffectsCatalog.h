#pragma once

// The library of sound effects the editor's cues play, read once from the installed
// "sound-effects-manifest.json", with the synthesised click phases and variants and the files
// generated into the caches folder for sounds that ship no file.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Vexelo/Audio/Sounds/SoundEffectsManifest.h"

namespace vexelo {

struct SoundEffectsCatalog {
    std::optional<SoundEffectsManifest> manifest;
    std::vector<SoundEffectCategoryManifestEntry> categories;
    std::vector<SoundEffectTrack> sounds;
    std::map<std::string, SoundEffectTrack, std::less<>> soundsByID;
    std::map<SoundEffectCategory, std::vector<SoundEffectTrack>> soundsByCategory;
    std::map<SoundEffectCategory, std::string> defaultSoundIDs;

    SoundEffectsCatalog();
    SoundEffectsCatalog(const SoundEffectsCatalog&);
    SoundEffectsCatalog(SoundEffectsCatalog&&) noexcept;
    SoundEffectsCatalog& operator=(const SoundEffectsCatalog&);
    SoundEffectsCatalog& operator=(SoundEffectsCatalog&&) noexcept;
    ~SoundEffectsCatalog();

    // The catalogue of applicationResourcesDirectory(), waiting for its library to read it
    // (thread-safe). The GUI thread asks SoundEffectsLibrary instead.
    static const SoundEffectsCatalog& shared();

    // Never fails: without a manifest that reads and decodes, the catalog is empty.
    static SoundEffectsCatalog load(const std::filesystem::path& resourcesDirectory);

    // Ordered, without duplicates; an empty resources path gives none.
    static std::vector<std::filesystem::path> manifestCandidateURLs(
        const std::filesystem::path& resourcesDirectory);
    static std::vector<std::filesystem::path> fileCandidateURLs(
        const SoundEffectTrack& track, const std::filesystem::path& resourcesDirectory);

    // A manifest sound, or a press, release or variant form of a manifest click voice.
    std::optional<SoundEffectTrack> track(std::string_view id) const;
    std::optional<SoundEffectTrack> defaultTrack(SoundEffectCategory category) const;
    // (press id, release id) of a manifest sound when both resolve.
    std::optional<std::pair<std::string, std::string>> pressReleaseIDs(std::string_view id) const;
    // Every manifest sound, then the press and release tracks of each click sound.
    std::vector<SoundEffectTrack> allTracks() const;

    // A playable file: a resource file of the track, else a generated one; none when neither
    // exists. Independent of the loaded manifest.
    static std::optional<std::filesystem::path> fileURL(const SoundEffectTrack& track);
    static std::optional<std::filesystem::path> fileURL(
        const SoundEffectTrack& track, const std::filesystem::path& resourcesDirectory);

    // applicationCachesDirectory() plus "SoundEffects", created if missing; throws
    // std::filesystem::filesystem_error when it cannot be made.
    static std::filesystem::path generatedSoundsFolder();
    // The cached file of a click id (with its suffixes) or of a whoosh id, rendered and written
    // first when missing or unreadable; none for other ids or when it cannot be written.
    static std::optional<std::filesystem::path> generateClickFile(std::string_view id);
    static std::optional<std::filesystem::path> generateWhooshFile(std::string_view id);
    // Renders the file of every track of `catalog` that ships none and has no cached one yet.
    static void renderGeneratedFiles(const SoundEffectsCatalog& catalog);
};

}  // namespace vexelo
