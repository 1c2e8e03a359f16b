/*
 * Declares plain value records that nest from the manifest down to the file and licensing of a
 * sound. Each record offers the same set of operations: a field list used for coding, JSON in,
 * JSON out, hashing and memberwise equality. The records own their strings and lists and hold no
 * pointers to one another, so a copied sound stays usable after its manifest is gone. Member
 * defaults matter to records built in code, since decoding insists on the required keys.
 */
#pragma once

// The records of "sound-effects-manifest.json": categories, sounds, their files and the
// attribution of each asset. Required keys must be present and not null; nothing is defaulted.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Foundation/CodingDeclarations.h"
#include "Vexelo/Model/SoundEffectsSettings.h"

namespace vexelo {

struct SoundEffectCategoryManifestEntry {
    // The click default serves a default-constructed entry; in JSON the id is required.
    SoundEffectCategory id = SoundEffectCategory::click;
    std::string label;
    // Empty when the manifest names no default for the category, which differs from naming an
    // empty id.
    std::optional<std::string> defaultSoundID;

    bool operator==(const SoundEffectCategoryManifestEntry&) const = default;

    // Declared without a body: the definition is in the source file, so other files use fromJSON,
    // toJSON and hashInto instead.
    template <class Visit>
    static void codingFields(Visit&& visit);
    static SoundEffectCategoryManifestEntry fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void hashInto(Hasher& h) const;
};

struct SoundEffectFile {
    std::string relativePath;  // folder relative to the "SoundEffects" resource folder
    std::string fileName;
    std::string fileExtension;  // JSON key "extension"
    std::string sha256;         // carried, not verified
    // Empty means the manifest gives no duration, which is not the same as a duration of zero.
    std::optional<double> duration;

    // Compares the checksum and duration as well, so two records that name the same path can still
    // be unequal.
    bool operator==(const SoundEffectFile&) const = default;

    template <class Visit>
    static void codingFields(Visit&& visit);
    static SoundEffectFile fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void hashInto(Hasher& h) const;
};

// Provenance of a shipped asset; carried, never interpreted.
struct SoundEffectLicensing {
    std::optional<std::string> license;
    std::optional<std::string> licenseUrl;
    std::string sourceType;
    std::string sourceCollection;
    std::optional<std::string> sourceUrl;
    std::optional<std::string> trackUrl;
    std::optional<std::string> downloadUrl;
    std::string verificationStatus;
    std::optional<std::string> generatedAt;
    std::optional<std::string> confidenceNote;
    std::optional<std::string> notes;

    bool operator==(const SoundEffectLicensing&) const = default;

    template <class Visit>
    static void codingFields(Visit&& visit);
    static SoundEffectLicensing fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void hashInto(Hasher& h) const;
};

// Identified by `id`; compares and hashes by every field.
struct SoundEffectTrack {
    std::string id;
    std::string title;
    SoundEffectCategory category = SoundEffectCategory::click;
    SoundEffectFile file;
    SoundEffectLicensing licensing;

    SoundEffectTrack();
    // Takes the fields in declaration order. The id and title are both strings, so swapping them
    // still compiles.
    SoundEffectTrack(std::string id, std::string title, SoundEffectCategory category,
                     SoundEffectFile file, SoundEffectLicensing licensing);
    SoundEffectTrack(const SoundEffectTrack&);
    SoundEffectTrack(SoundEffectTrack&&) noexcept;
    SoundEffectTrack& operator=(const SoundEffectTrack&);
    SoundEffectTrack& operator=(SoundEffectTrack&&) noexcept;
    ~SoundEffectTrack();
    // Includes the file and licensing, so a change to a note alone makes two tracks with the same
    // id unequal.
    bool operator==(const SoundEffectTrack&) const;

    template <class Visit>
    static void codingFields(Visit&& visit);
    static SoundEffectTrack fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void hashInto(Hasher& h) const;
};

struct SoundEffectsManifest {
    // Zero marks a manifest built in code; a decoded one carries the number from the JSON.
    int schemaVersion = 0;
    std::optional<std::string> generatedAt;
    std::string catalogName;
    std::optional<std::string> bundleBasePath;
    std::vector<SoundEffectCategoryManifestEntry> categories;
    // Kept as listed in the JSON: a repeated id is not removed at this level.
    std::vector<SoundEffectTrack> sounds;

    SoundEffectsManifest();
    SoundEffectsManifest(const SoundEffectsManifest&);
    SoundEffectsManifest(SoundEffectsManifest&&) noexcept;
    SoundEffectsManifest& operator=(const SoundEffectsManifest&);
    SoundEffectsManifest& operator=(SoundEffectsManifest&&) noexcept;
    ~SoundEffectsManifest();
    bool operator==(const SoundEffectsManifest&) const;

    template <class Visit>
    static void codingFields(Visit&& visit);
    static SoundEffectsManifest fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void hashInto(Hasher& h) const;
};

}  // namespace vexelo
