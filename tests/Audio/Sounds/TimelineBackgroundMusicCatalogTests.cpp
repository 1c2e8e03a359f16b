/*
 * Writes small manifests and placeholder sound files into temporary folders, loads the catalogue
 * from them, and checks what it lists and resolves. Loading tries candidate manifests in order and
 * yields either a whole catalogue or an empty one. Lookups by style fall back to a default style,
 * while lookups by track id do not. Selections are then tested against a loaded catalogue in two
 * ways: normalization uses only its styles and tracks, while export and preview also need the
 * sound file on disk. The last test applies the same rules to the shipped manifest.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "../../Support/TestMedia.h"
#include "Vexelo/Audio/Sounds/TimelineBackgroundMusicCatalog.h"
#include "Vexelo/Model/TimelineAudioSettings.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"

namespace vexelo {
namespace music_catalog_tests {

namespace fs = std::filesystem;
using testmedia::TemporaryFolder;
using testmedia::writeBytes;

// Makes a record that loads as it stands; tests break single fields of it. The extension is the
// file name's without its dot, `a.wav` giving `wav`, so a name without a dot would throw in
// `substr`. `notes` is null and still accepted, unlike a null `title` further down.
JSON trackJSON(const std::string& id, const std::string& style,
               const std::string& fileName = "song.mp3") {
    return {{"id", id},
            {"title", "Title " + id},
            {"artist", "Vexelo"},
            {"style", style},
            {"styleLabel", style},
            {"file",
             {{"relativePath", style + "/" + fileName},
              {"fileName", fileName},
              {"extension", fs::path(fileName).extension().string().substr(1)},
              {"sha256", "00"}}},
            {"licensing",
             {{"sourceType", "generated"},
              {"sourceCollection", "tests"},
              {"verificationStatus", "generated"},
              {"notes", nullptr}}}};
}

// `trackCount` is 9 whatever `tracks` holds, so a catalogue that trusted it would fail the listing
// tests.
JSON manifestJSON(std::vector<std::string> styles, std::vector<JSON> tracks) {
    JSON styleList = JSON::array();
    for (const auto& s : styles) styleList.push_back({{"id", s}, {"label", s}, {"trackCount", 9}});
    return {
        {"schemaVersion", 1}, {"catalogName", "Tests"}, {"styles", styleList}, {"tracks", tracks}};
}

// Keeps the order, so comparing the ids also checks the order of the tracks.
std::vector<std::string> trackIDs(const std::vector<TimelineBackgroundMusicTrack>& tracks) {
    std::vector<std::string> ids;
    for (const auto& t : tracks) ids.push_back(t.id);
    return ids;
}

TEST(TimelineBackgroundMusicCatalog, WithoutManifestEveryLookupIsEmpty) {
    TemporaryFolder folder;
    const auto catalog = TimelineBackgroundMusicCatalog::load(folder.path());
    EXPECT_FALSE(catalog.manifest);
    EXPECT_TRUE(catalog.styles.empty());
    EXPECT_TRUE(catalog.allTracks.empty());
    // A default style id exists even without a manifest, so callers always have an id to fall back
    // on.
    EXPECT_EQ(catalog.defaultStyleID, "lofi");
    EXPECT_TRUE(catalog.tracks(std::string("lofi")).empty());
    EXPECT_TRUE(catalog.tracks(std::nullopt).empty());
    // An unknown style gives the default id, but an unknown track gives a null pointer: nothing
    // stands in for a track.
    EXPECT_EQ(catalog.resolvedStyleID(std::string("jazz")), "lofi");
    EXPECT_EQ(catalog.track(std::string("lofi-dusk")), nullptr);

    // An empty catalogue resolves every selection to "lofi" without a track.
    const TimelineBackgroundMusicSelection chosen{"jazz", "jazz-1", 0.5};
    // Style and track are replaced or dropped, while the volume of 0.5 is kept because it is
    // already in range.
    const auto normalized = chosen.normalized(catalog.normalizationIndex());
    EXPECT_EQ(normalized, (TimelineBackgroundMusicSelection{"lofi", std::nullopt, 0.5}));
    EXPECT_FALSE(exportedBackgroundMusic(chosen, catalog));
}

TEST(TimelineBackgroundMusicCatalog, FirstCandidateThatReadsAndDecodesWins) {
    TemporaryFolder folder;
    // Not valid JSON, so loading has to go on to the next candidate instead of stopping at the
    // first file that exists.
    writeBytes(folder / "background-music-manifest.json", "{ not json");
    writeBytes(folder / "Music/background-music-manifest.json",
               manifestJSON({"jazz"}, {trackJSON("jazz-1", "jazz")}).dump());
    EXPECT_EQ(TimelineBackgroundMusicCatalog::manifestCandidateURLs(folder.path()),
              (std::vector<fs::path>{folder / "background-music-manifest.json",
                                     folder / "Music/background-music-manifest.json"}));

    auto catalog = TimelineBackgroundMusicCatalog::load(folder.path());
    ASSERT_TRUE(catalog.manifest);
    // The default is the first style listed, here the only one.
    EXPECT_EQ(catalog.defaultStyleID, "jazz");
    EXPECT_EQ(trackIDs(catalog.allTracks), std::vector<std::string>{"jazz-1"});

    // A valid manifest at the root is read first.
    writeBytes(folder / "background-music-manifest.json",
               manifestJSON({"rock"}, {trackJSON("rock-1", "rock")}).dump());
    // Loaded again, because the earlier catalogue was made from the manifest under `Music`.
    catalog = TimelineBackgroundMusicCatalog::load(folder.path());
    EXPECT_EQ(catalog.defaultStyleID, "rock");
}

// Each manifest has a single fault, and the outcome is the same as with no manifest at all: a
// partly read catalogue is never returned.
TEST(TimelineBackgroundMusicCatalog, OneBadRecordRejectsTheManifest) {
    JSON wrongExtensionKey = trackJSON("a", "lofi");
    // The value is kept and only its key changes, so the missing `extension` is the sole fault.
    wrongExtensionKey["file"]["fileExtension"] = wrongExtensionKey["file"]["extension"];
    wrongExtensionKey["file"].erase("extension");
    JSON nullTitle = trackJSON("b", "lofi");
    nullTitle["title"] = nullptr;
    JSON numericLicense = trackJSON("c", "lofi");
    // Records without a `license` load in the other tests, so the field may be absent, but it may
    // not have the wrong type.
    numericLicense["licensing"]["license"] = 3;
    // This manifest has no tracks, which leaves the missing `schemaVersion` as the only reason to
    // reject it.
    JSON missingSchema = manifestJSON({"lofi"}, {});
    missingSchema.erase("schemaVersion");

    // The first manifest also holds the valid track `ok`; it must not survive its bad neighbour.
    for (const JSON& manifest :
         {manifestJSON({"lofi"}, {trackJSON("ok", "lofi"), wrongExtensionKey}),
          manifestJSON({"lofi"}, {nullTitle}), manifestJSON({"lofi"}, {numericLicense}),
          missingSchema}) {
        SCOPED_TRACE(manifest.dump());
        TemporaryFolder folder;
        writeBytes(folder / "Music/background-music-manifest.json", manifest.dump());
        const auto catalog = TimelineBackgroundMusicCatalog::load(folder.path());
        EXPECT_FALSE(catalog.manifest);
        EXPECT_TRUE(catalog.allTracks.empty());
    }
}

TEST(TimelineBackgroundMusicCatalog, StylesAndTracks) {
    TemporaryFolder folder;
    // `stray` has a style that is not listed, and `amb-2` appears twice, first under `ambient` and
    // then under `jazz`. The checks below follow these two through each lookup.
    JSON manifest = manifestJSON({"ambient", "jazz"},
                                 {trackJSON("amb-2", "ambient"), trackJSON("stray", "polka"),
                                  trackJSON("amb-1", "ambient"), trackJSON("amb-2", "jazz")});
    // Optional: the other manifests here load without it.
    manifest["generatedAt"] = "2026-01-01";
    writeBytes(folder / "background-music-manifest.json", manifest.dump());
    const auto catalog = TimelineBackgroundMusicCatalog::load(folder.path());
    ASSERT_TRUE(catalog.manifest);
    EXPECT_EQ(catalog.manifest->generatedAt, "2026-01-01");
    EXPECT_EQ(catalog.defaultStyleID, "ambient");

    // Manifest order, whatever trackCount says; a repeated id keeps its first track.
    EXPECT_EQ(trackIDs(catalog.tracks(std::string("ambient"))),
              (std::vector<std::string>{"amb-2", "amb-1"}));
    // The second `amb-2` is dropped, while `stray` stays although its style is not listed.
    EXPECT_EQ(trackIDs(catalog.allTracks), (std::vector<std::string>{"amb-2", "stray", "amb-1"}));
    EXPECT_EQ(catalog.track(std::string("amb-2"))->style, "ambient");
    // Unknown and absent styles fall back to the default; a known empty style has no tracks.
    EXPECT_EQ(trackIDs(catalog.tracks(std::string("Ambient"))),
              (std::vector<std::string>{"amb-2", "amb-1"}));
    EXPECT_EQ(trackIDs(catalog.tracks(std::nullopt)), (std::vector<std::string>{"amb-2", "amb-1"}));
    // The only `jazz` record was the dropped repeat. The style is still known, so the answer is
    // empty and not the default style's tracks.
    EXPECT_TRUE(catalog.tracks(std::string("jazz")).empty());
    // A track of an unlisted style is found by id, never listed by style.
    ASSERT_NE(catalog.track(std::string("stray")), nullptr);
    // `polka` appears on a track but not in the style list, so it counts as unknown and gives the
    // `ambient` tracks.
    EXPECT_EQ(trackIDs(catalog.tracks(std::string("polka"))),
              (std::vector<std::string>{"amb-2", "amb-1"}));
    // An absent track id means no track; only styles have a default.
    EXPECT_EQ(catalog.track(std::nullopt), nullptr);
}

TEST(TimelineBackgroundMusicCatalog, WithoutStylesTheDefaultIsLofi) {
    TemporaryFolder folder;
    writeBytes(folder / "background-music-manifest.json",
               manifestJSON({}, {trackJSON("l1", "lofi"), trackJSON("l2", "lofi")}).dump());
    const auto catalog = TimelineBackgroundMusicCatalog::load(folder.path());
    ASSERT_TRUE(catalog.manifest);
    EXPECT_EQ(catalog.defaultStyleID, "lofi");
    // Tracks of the default style are listed even though the manifest names no styles.
    EXPECT_EQ(trackIDs(catalog.tracks(std::nullopt)), (std::vector<std::string>{"l1", "l2"}));
}

TEST(TimelineBackgroundMusicCatalog, FileCandidatesAndResolution) {
    TemporaryFolder folder;
    TimelineBackgroundMusicTrack track;
    // In order: relative path, file name, extension and digest.
    track.file = {"lofi/song.mp3", "song.mp3", "mp3", ""};

    // No matching named resource: the root file name, then the relative path under "Music".
    EXPECT_EQ(TimelineBackgroundMusicCatalog::fileCandidateURLs(track, folder.path()),
              (std::vector<fs::path>{folder / "song.mp3", folder / "Music/lofi/song.mp3"}));

    // The folder is still empty, so there is no manifest. `fileURL` works all the same, because it
    // needs only the track and the folder the catalogue was loaded from.
    TimelineBackgroundMusicCatalog catalog = TimelineBackgroundMusicCatalog::load(folder.path());
    EXPECT_EQ(catalog.fileURL(track), std::nullopt);
    writeBytes(folder / "Music/lofi/song.mp3", "x");
    // The file was written after the load and is found, so each call looks at the disk again.
    EXPECT_EQ(catalog.fileURL(track), folder / "Music/lofi/song.mp3");
    writeBytes(folder / "song.mp3", "x");
    // Both files exist now, and the earlier candidate wins.
    EXPECT_EQ(catalog.fileURL(track), folder / "song.mp3");

    // A named resource in "Music" comes before the root file name.
    writeBytes(folder / "Music/song.mp3", "x");
    // The list depends on what is on disk: `Music/song.mp3` was not in it before the file existed.
    // The root file exists too and is listed once, in front.
    EXPECT_EQ(TimelineBackgroundMusicCatalog::fileCandidateURLs(track, folder.path()),
              (std::vector<fs::path>{folder / "song.mp3", folder / "Music/song.mp3",
                                     folder / "Music/lofi/song.mp3"}));
    fs::remove(folder / "song.mp3");
    // With the root file gone, `Music/song.mp3` wins over `Music/lofi/song.mp3`, which is still
    // there.
    EXPECT_EQ(catalog.fileURL(track), folder / "Music/song.mp3");
}

TEST(TimelineBackgroundMusicCatalog, ManifestPathsNeverLeaveTheResources) {
    TemporaryFolder outside;
    TemporaryFolder folder;
    writeBytes(outside / "secret.wav", "x");
    // Two steps up from `Music` is the parent of the resources folder. If both temporary folders
    // share that parent, the path leads to a file that exists.
    const std::string escape = "../../" + outside.path().filename().string() + "/secret.wav";
    TimelineBackgroundMusicTrack track;
    track.file = {escape, escape, "wav", ""};
    // The relative path and the file name both climb out, so neither yields a candidate.
    EXPECT_TRUE(TimelineBackgroundMusicCatalog::fileCandidateURLs(track, folder.path()).empty());
    // The absolute path is dropped, but the plain file name still gives a candidate inside the
    // folder. Candidates are only paths, so it does not matter that no such file exists there.
    track.file = {outside.path().string() + "/secret.wav", "secret.wav", "wav", ""};
    EXPECT_EQ(TimelineBackgroundMusicCatalog::fileCandidateURLs(track, folder.path()),
              std::vector<fs::path>{folder / "secret.wav"});
}

TEST(TimelineBackgroundMusicCatalog, SelectionMakesMusicOnlyWithTrackVolumeAndFile) {
    TemporaryFolder folder;
    writeBytes(folder / "Music/background-music-manifest.json",
               manifestJSON({"lofi", "jazz"},
                            {trackJSON("lofi-1", "lofi", "a.wav"), trackJSON("jazz-1", "jazz")})
                   .dump());
    // Only the `lofi` file is written. `jazz-1` is in the manifest but has no file, which the last
    // row uses.
    writeBytes(folder / "Music/lofi/a.wav", "x");
    const auto catalog = TimelineBackgroundMusicCatalog::load(folder.path());

    struct Row {
        const char* name;
        TimelineBackgroundMusicSelection selection;
        bool exported;
        bool previewed;
    };
    // Export needs a volume above 0.0001: 0.0002 passes, while exactly 0.0001 does not, and
    // neither does NaN, for which every ordered comparison is false. Preview gives music at each
    // of these volumes and fails only when the track or its file is missing.
    const Row rows[] = {
        {"audible", {"lofi", "lofi-1", 0.0002}, true, true},
        {"too quiet", {"lofi", "lofi-1", 0.00005}, false, true},
        {"at the threshold", {"lofi", "lofi-1", 0.0001}, false, true},
        {"NaN volume", {"lofi", "lofi-1", std::nan("")}, false, true},
        {"no track", {"lofi", std::nullopt, 1}, false, false},
        {"unknown track", {"lofi", "gone", 1}, false, false},
        {"file missing", {"jazz", "jazz-1", 1}, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto exported = exportedBackgroundMusic(row.selection, catalog);
        EXPECT_EQ(exported.has_value(), row.exported);
        if (exported) {
            EXPECT_EQ(exported->fileURL, folder / "Music/lofi/a.wav");
        }
        EXPECT_EQ(previewBackgroundMusic(row.selection, catalog).has_value(), row.previewed);
    }
}

TEST(TimelineBackgroundMusicCatalog, NormalizationReadsTheCatalogue) {
    TemporaryFolder folder;
    writeBytes(
        folder / "background-music-manifest.json",
        manifestJSON({"lofi", "jazz"}, {trackJSON("lofi-1", "lofi"), trackJSON("jazz-1", "jazz")})
            .dump());
    // No sound files are written in this test, so normalization cannot depend on them.
    const auto index = TimelineBackgroundMusicCatalog::load(folder.path()).normalizationIndex();

    struct Row {
        const char* name;
        TimelineBackgroundMusicSelection stored;
        TimelineBackgroundMusicSelection normalized;
    };
    // The style is settled first, then the track must belong to it. `Jazz` differs in case from
    // `jazz`, so it becomes `lofi`, and `jazz-1` is dropped because it is not a `lofi` track.
    // Volumes end up between 0 and 1: 1.5 becomes 1, and NaN becomes 0, a value that can be
    // compared with itself.
    const Row rows[] = {
        {"kept", {"jazz", "jazz-1", 0.3}, {"jazz", "jazz-1", 0.3}},
        {"loud", {"jazz", std::nullopt, 1.5}, {"jazz", std::nullopt, 1.0}},
        {"NaN volume", {"jazz", std::nullopt, std::nan("")}, {"jazz", std::nullopt, 0}},
        {"track of another style", {"jazz", "lofi-1", 0.3}, {"jazz", std::nullopt, 0.3}},
        {"unknown style", {"Jazz", "jazz-1", 0.3}, {"lofi", std::nullopt, 0.3}},
        {"unknown track", {"lofi", "gone", 0.3}, {"lofi", std::nullopt, 0.3}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.stored.normalized(index), row.normalized);
    }
}

// The manifest the application ships, read as the installed program reads it.
TEST(TimelineBackgroundMusicCatalog, ShippedManifest) {
    TemporaryFolder folder;
    const fs::path source = fs::path(VEXELO_TEST_FIXTURES).parent_path() /
                            "../../../resources/background-music-manifest.json";
    writeBytes(folder / "Music/background-music-manifest.json", testmedia::readBytes(source));
    const auto catalog = TimelineBackgroundMusicCatalog::load(folder.path());
    ASSERT_TRUE(catalog.manifest);
    EXPECT_EQ(catalog.defaultStyleID, "lofi");
    // Repeated ids are dropped on loading, so equal counts mean that each shipped id is unique.
    EXPECT_EQ(catalog.tracksByID.size(), catalog.manifest->tracks.size());
    std::set<std::string> fileNames;
    for (const auto& style : catalog.styles) {
        SCOPED_TRACE(style.id);
        // Loading does not check `trackCount`, so a shipped count that has gone stale would show
        // up only here.
        EXPECT_EQ(catalog.tracks(style.id).size(), static_cast<std::size_t>(style.trackCount));
    }
    for (const auto& track : catalog.allTracks) {
        // An unlisted style would resolve to the default and differ from the track's own; such a
        // track could be found by id but not by browsing styles.
        EXPECT_EQ(catalog.resolvedStyleID(track.style), track.style) << track.id;
        // Files are looked up by bare name before the relative path, so two tracks with one file
        // name could play the same file.
        EXPECT_TRUE(fileNames.insert(track.file.fileName).second) << track.id;
        // The relative path is the last candidate, the one that finds a file kept in its style's
        // folder.
        EXPECT_EQ(TimelineBackgroundMusicCatalog::fileCandidateURLs(track, folder.path()).back(),
                  folder / "Music" / track.file.relativePath);
    }
}

}  // namespace music_catalog_tests
}  // namespace vexelo
