#pragma once

// The background-music library shipped with the application: one manifest,
// "background-music-manifest.json", in the installed resources (at their root or in "Music"),
// listing styles and the tracks of each style with their audio files. Read once per process, off
// the GUI thread (TimelineBackgroundMusicLibrary).

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Vexelo/Foundation/CodingDeclarations.h"

namespace vexelo {

struct TimelineBackgroundMusicCatalogIndex;
struct TimelineBackgroundMusicSelection;

struct TimelineBackgroundMusicStyle {
    std::string id;
    std::string label;
    // As the manifest declares it; never recomputed.
    int trackCount = 0;

    bool operator==(const TimelineBackgroundMusicStyle&) const = default;

    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineBackgroundMusicStyle fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void hashInto(Hasher& h) const;
};

struct TimelineBackgroundMusicFile {
    // Relative to the "Music" resource folder.
    std::string relativePath;
    std::string fileName;
    // Without the dot; written as "extension".
    std::string fileExtension;
    // Carried, not verified.
    std::string sha256;

    bool operator==(const TimelineBackgroundMusicFile&) const = default;

    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineBackgroundMusicFile fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void hashInto(Hasher& h) const;
};

// Attribution of one recording, shown with the track and never interpreted.
struct TimelineBackgroundMusicLicensing {
    std::optional<std::string> license;
    std::optional<std::string> licenseUrl;
    std::string sourceType;
    std::string sourceCollection;
    std::optional<std::string> sourceUrl;
    std::optional<std::string> trackUrl;
    std::optional<std::string> downloadUrl;
    std::string verificationStatus;
    std::optional<std::string> downloadedAt;
    std::optional<std::string> confidenceNote;
    std::optional<std::string> notes;

    bool operator==(const TimelineBackgroundMusicLicensing&) const = default;

    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineBackgroundMusicLicensing fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void hashInto(Hasher& h) const;
};

struct TimelineBackgroundMusicTrack {
    std::string id;
    std::string title;
    std::string artist;
    std::string style;
    std::string styleLabel;
    TimelineBackgroundMusicFile file;
    TimelineBackgroundMusicLicensing licensing;

    TimelineBackgroundMusicTrack();
    TimelineBackgroundMusicTrack(const TimelineBackgroundMusicTrack&);
    TimelineBackgroundMusicTrack(TimelineBackgroundMusicTrack&&) noexcept;
    TimelineBackgroundMusicTrack& operator=(const TimelineBackgroundMusicTrack&);
    TimelineBackgroundMusicTrack& operator=(TimelineBackgroundMusicTrack&&) noexcept;
    ~TimelineBackgroundMusicTrack();
    bool operator==(const TimelineBackgroundMusicTrack&) const;

    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineBackgroundMusicTrack fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void hashInto(Hasher& h) const;
};

struct TimelineBackgroundMusicManifest {
    // Decoded, never compared.
    int schemaVersion = 0;
    std::optional<std::string> generatedAt;
    std::string catalogName;
    // Informational: files are not resolved through it.
    std::optional<std::string> bundleBasePath;
    std::vector<TimelineBackgroundMusicStyle> styles;
    std::vector<TimelineBackgroundMusicTrack> tracks;

    TimelineBackgroundMusicManifest();
    TimelineBackgroundMusicManifest(const TimelineBackgroundMusicManifest&);
    TimelineBackgroundMusicManifest(TimelineBackgroundMusicManifest&&) noexcept;
    TimelineBackgroundMusicManifest& operator=(const TimelineBackgroundMusicManifest&);
    TimelineBackgroundMusicManifest& operator=(TimelineBackgroundMusicManifest&&) noexcept;
    ~TimelineBackgroundMusicManifest();
    bool operator==(const TimelineBackgroundMusicManifest&) const;

    template <class Visit>
    static void codingFields(Visit&& visit);
    static TimelineBackgroundMusicManifest fromJSON(const JSONReader& r);
    JSON toJSON() const;
};

// Built once from a resources folder and never changed afterwards.
struct TimelineBackgroundMusicCatalog {
    std::optional<TimelineBackgroundMusicManifest> manifest;
    std::vector<TimelineBackgroundMusicStyle> styles;
    std::vector<TimelineBackgroundMusicTrack> allTracks;
    // The manifest's first style; "lofi" without a manifest or without styles.
    std::string defaultStyleID = "lofi";
    // Every track under its style, also styles the manifest does not list, in manifest order.
    std::unordered_map<std::string, std::vector<TimelineBackgroundMusicTrack>> tracksByStyle;
    std::unordered_map<std::string, TimelineBackgroundMusicTrack> tracksByID;
    // Where the manifest was looked for; audio files are resolved there too.
    std::filesystem::path resourcesDirectory;

    TimelineBackgroundMusicCatalog();
    TimelineBackgroundMusicCatalog(const TimelineBackgroundMusicCatalog&);
    TimelineBackgroundMusicCatalog(TimelineBackgroundMusicCatalog&&) noexcept;
    TimelineBackgroundMusicCatalog& operator=(const TimelineBackgroundMusicCatalog&);
    TimelineBackgroundMusicCatalog& operator=(TimelineBackgroundMusicCatalog&&) noexcept;
    ~TimelineBackgroundMusicCatalog();

    // Never fails: a missing or undecodable manifest gives the empty catalogue.
    static TimelineBackgroundMusicCatalog load(const std::filesystem::path& resourcesDirectory);
    // The catalogue of applicationResourcesDirectory(), waiting for its library to read it
    // (thread-safe). The GUI thread asks TimelineBackgroundMusicLibrary instead.
    static const TimelineBackgroundMusicCatalog& shared();

    // Null when the id is none or unknown.
    const TimelineBackgroundMusicTrack* track(const std::optional<std::string>& trackID) const;
    // The tracks of the resolved style, in manifest order.
    std::vector<TimelineBackgroundMusicTrack> tracks(
        const std::optional<std::string>& styleID) const;
    // `styleID` when a listed style has exactly that id, else `defaultStyleID`.
    std::string resolvedStyleID(const std::optional<std::string>& styleID) const;

    // The first file candidate that exists, looked up anew on every call.
    std::optional<std::filesystem::path> fileURL(const TimelineBackgroundMusicTrack& track) const;

    // Ordered, without duplicates. Only paths inside the resources folder are offered.
    static std::vector<std::filesystem::path> manifestCandidateURLs(
        const std::filesystem::path& resourcesDirectory);
    static std::vector<std::filesystem::path> fileCandidateURLs(
        const TimelineBackgroundMusicTrack& track, const std::filesystem::path& resourcesDirectory);

    // What the project normalisation and the edit reducer read of this catalogue.
    TimelineBackgroundMusicCatalogIndex normalizationIndex() const;
};

// The music a selection makes audible: a chosen track the catalogue knows, and its file.
struct TimelineBackgroundMusicPlayback {
    TimelineBackgroundMusicTrack track;
    std::filesystem::path fileURL;
};

// The export's rule: a known chosen track, a volume above 0.0001 and a file that exists.
std::optional<TimelineBackgroundMusicPlayback> exportedBackgroundMusic(
    const TimelineBackgroundMusicSelection& selection,
    const TimelineBackgroundMusicCatalog& catalog);
// The preview's rule: a known chosen track and its file, whatever the volume.
std::optional<TimelineBackgroundMusicPlayback> previewBackgroundMusic(
    const TimelineBackgroundMusicSelection& selection,
    const TimelineBackgroundMusicCatalog& catalog);

}  // namespace vexelo
