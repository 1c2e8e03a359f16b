/*
 * Writes small manifests into a temporary resources folder, loads them as catalogues and checks
 * what the lookups return. Data runs from manifest JSON through decoding into the ordered sound
 * list and its indexes by id and category, from which base, derived and default tracks are
 * answered. File lookup is a separate step that takes a track, tries the resources folder and then
 * falls back to generated sounds. The fixture sets the process-wide resources and caches
 * directories before each of its tests, because file lookup and the shared catalogue take no
 * folder argument.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "../../Support/DecodingExpectations.h"
#include "../../Support/TestMedia.h"
#include "Vexelo/Audio/Sounds/SoundEffectsCatalog.h"
#include "Vexelo/Foundation/ApplicationResources.h"

namespace vexelo {
namespace sound_effects_catalog_tests {

namespace fs = std::filesystem;
using C = SoundEffectCategory;

// The non-empty sha256 and the duration are there to be told apart later: a derived track keeps
// the duration 0.16 but must drop the hash "ab". The null notes decode to an empty optional.
JSON soundJSON(const std::string& id, const std::string& category,
               const std::string& relativePath = "clicks") {
    return {{"id", id},
            {"title", "Title " + id},
            {"category", category},
            {"file",
             {{"relativePath", relativePath},
              {"fileName", id + ".wav"},
              {"extension", "wav"},
              {"sha256", "ab"},
              {"duration", 0.16}}},
            {"licensing",
             {{"sourceType", "generated"},
              {"sourceCollection", "Vexelo"},
              {"verificationStatus", "verified"},
              {"notes", nullptr}}}};
}

JSON manifestJSON(const JSON& sounds, const JSON& categories = JSON::array()) {
    return {{"schemaVersion", 1},
            {"catalogName", "Test"},
            {"categories", categories},
            {"sounds", sounds}};
}

// Clicks A (a voice), W (a whoosh), T (a click that is no voice), B (a voice), two zooms.
JSON standardManifest() {
    // The three categories cover the cases of a default: zoom names a sound that does not exist,
    // click names a real one that is not the first click, and transition names none.
    return manifestJSON(
        {soundJSON("vexel-click-001", "click"), soundJSON("vexel-whoosh-soft", "transition"),
         soundJSON("tavik-select-003", "click"), soundJSON("vexel-click-002", "click"),
         soundJSON("zoom-in", "zoom"), soundJSON("zoom-out", "zoom")},
        {{{"id", "zoom"}, {"label", "Zoom"}, {"defaultSoundID", "no-such-sound"}},
         {{"id", "click"}, {"label", "Click"}, {"defaultSoundID", "vexel-click-002"}},
         {{"id", "transition"}, {"label", "Transition"}}});
}

class SoundEffectsCatalogTest : public ::testing::Test {
protected:
    void SetUp() override {
        setApplicationResourcesDirectory(resources());
        setApplicationCachesDirectory(folder / "caches");
    }
    fs::path resources() const { return folder / "share"; }
    void writeManifest(const fs::path& relative, const std::string& text) const {
        testmedia::writeBytes(resources() / relative, text);
    }
    // Writes the manifest at the resources root, the first place searched, so it wins over one a
    // test has put in the SoundEffects subfolder.
    SoundEffectsCatalog loadStandard() const {
        writeManifest("sound-effects-manifest.json", standardManifest().dump());
        return SoundEffectsCatalog::load(resources());
    }

    testmedia::TemporaryFolder folder;
};

TEST(SoundEffectsManifest, DecodesEveryRecordAndRefusesUnknownCategories) {
    const auto m = decodeJSON<SoundEffectsManifest>(standardManifest());
    ASSERT_EQ(m.sounds.size(), 6u);
    const SoundEffectTrack& t = m.sounds[1];
    EXPECT_EQ(t.id, "vexel-whoosh-soft");
    EXPECT_EQ(t.category, C::transition);
    EXPECT_EQ(t.file.fileExtension, "wav");
    EXPECT_EQ(t.file.duration, 0.16);
    EXPECT_EQ(t.licensing.notes, std::nullopt);
    EXPECT_EQ(m.categories[0].defaultSoundID, "no-such-sound");
    EXPECT_EQ(m.categories[2].defaultSoundID, std::nullopt);
    // Encoding and decoding again must give an equal value with an equal hash, including the
    // optionals left empty by null or absent keys.
    EXPECT_EQ(decodeJSON<SoundEffectsManifest>(encodeJSON(m)), m);
    EXPECT_EQ(hashValue(decodeJSON<SoundEffectsManifest>(encodeJSON(m))), hashValue(m));

    using K = DecodingError::Kind;
    JSON badCategory = standardManifest();
    badCategory["sounds"][3]["category"] = "beep";
    expectDecodingError<SoundEffectsManifest>(badCategory, K::dataCorrupted,
                                              "sounds.Index 3.category");
    JSON badEntry = standardManifest();
    // Category names are case-sensitive: "Click" is refused although "click" is known.
    badEntry["categories"][1]["id"] = "Click";
    expectDecodingError<SoundEffectsManifest>(badEntry, K::dataCorrupted, "categories.Index 1.id");
    JSON noExtension = standardManifest();
    // A missing key is reported at the object that lacks it, so the path ends at "file". A key
    // present with null, as below, is reported at the key itself.
    noExtension["sounds"][0]["file"].erase("extension");
    expectDecodingError<SoundEffectsManifest>(noExtension, K::keyNotFound, "sounds.Index 0.file");
    JSON noCatalogName = standardManifest();
    noCatalogName["catalogName"] = nullptr;
    expectDecodingError<SoundEffectsManifest>(noCatalogName, K::valueNotFound, "catalogName");
}

TEST_F(SoundEffectsCatalogTest, ManifestCandidatesPreferTheRoot) {
    const auto candidates = SoundEffectsCatalog::manifestCandidateURLs(resources());
    EXPECT_EQ(candidates, (std::vector<fs::path>{
                              resources() / "sound-effects-manifest.json",
                              resources() / "SoundEffects" / "sound-effects-manifest.json"}));
    // An empty resources path gives no candidates, rather than paths relative to the working
    // directory.
    EXPECT_TRUE(SoundEffectsCatalog::manifestCandidateURLs({}).empty());

    writeManifest("SoundEffects/sound-effects-manifest.json",
                  manifestJSON(JSON::array({soundJSON("in-folder", "zoom")})).dump());
    EXPECT_EQ(SoundEffectsCatalog::load(resources()).sounds.at(0).id, "in-folder");
    // From here on both manifests exist, so the result shows the search order and not just which
    // file is present.
    writeManifest("sound-effects-manifest.json",
                  manifestJSON(JSON::array({soundJSON("at-root", "zoom")})).dump());
    EXPECT_EQ(SoundEffectsCatalog::load(resources()).sounds.at(0).id, "at-root");

    // A root manifest that does not parse, or does not decode, falls through to the next.
    writeManifest("sound-effects-manifest.json", "{ not json");
    EXPECT_EQ(SoundEffectsCatalog::load(resources()).sounds.at(0).id, "in-folder");
    // This one parses, but "loudness" is no category. One bad sound rejects the whole manifest;
    // the loader does not keep the remaining sounds of a partly valid file.
    writeManifest("sound-effects-manifest.json",
                  manifestJSON(JSON::array({soundJSON("at-root", "loudness")})).dump());
    EXPECT_EQ(SoundEffectsCatalog::load(resources()).sounds.at(0).id, "in-folder");
}

TEST_F(SoundEffectsCatalogTest, WithoutAManifestEveryLookupIsEmpty) {
    // Valid JSON of the wrong shape: an array where an object is expected. Loading does not throw
    // but gives a catalogue whose manifest is empty, and the lookups must cope with that.
    writeManifest("SoundEffects/sound-effects-manifest.json", "[]");
    const auto catalog = SoundEffectsCatalog::load(resources());
    EXPECT_EQ(catalog.manifest, std::nullopt);
    EXPECT_TRUE(catalog.sounds.empty());
    EXPECT_TRUE(catalog.categories.empty());
    EXPECT_EQ(catalog.track("vexel-click-001"), std::nullopt);
    // A press sound is derived from its base track, so without the base in the manifest there is
    // nothing to derive from, even though the voice exists.
    EXPECT_EQ(catalog.track("vexel-click-001-press"), std::nullopt);
    EXPECT_EQ(catalog.defaultTrack(C::click), std::nullopt);
    EXPECT_EQ(catalog.pressReleaseIDs("vexel-click-001"), std::nullopt);
    EXPECT_TRUE(catalog.allTracks().empty());
    EXPECT_TRUE(SoundEffectsCatalog::load("").sounds.empty());
}

TEST_F(SoundEffectsCatalogTest, IndexesKeepManifestOrder) {
    const auto catalog = loadStandard();
    ASSERT_TRUE(catalog.manifest);
    EXPECT_EQ(catalog.sounds, catalog.manifest->sounds);
    EXPECT_EQ(catalog.soundsByID.size(), 6u);
    ASSERT_EQ(catalog.soundsByCategory.at(C::click).size(), 3u);
    // The clicks stand at manifest positions 0, 2 and 3, with the whoosh between them. Grouping
    // keeps that order, so the second click is the sound at position 2.
    EXPECT_EQ(catalog.soundsByCategory.at(C::click)[1].id, "tavik-select-003");
    // A category without sounds has no key in the map, so callers must check before using at().
    EXPECT_EQ(catalog.soundsByCategory.count(C::animation), 0u);
    // The index stores the zoom default as written, unresolved; whether the sound exists is
    // decided later, in defaultTrack. Transition declares no default and so has no entry.
    EXPECT_EQ(catalog.defaultSoundIDs, (std::map<C, std::string>{{C::zoom, "no-such-sound"},
                                                                 {C::click, "vexel-click-002"}}));
}

TEST_F(SoundEffectsCatalogTest, BrokenInvariantsKeepTheFirst) {
    writeManifest("sound-effects-manifest.json",
                  manifestJSON({soundJSON("twice", "zoom"), soundJSON("twice", "click")},
                               {{{"id", "zoom"}, {"label", "A"}, {"defaultSoundID", "first"}},
                                {{"id", "zoom"}, {"label", "B"}, {"defaultSoundID", "second"}}})
                      .dump());
    // Duplicates do not make loading fail. Both sounds stay in the list, but the lookup by id
    // answers with the first, the zoom, and the second default for the same category is ignored.
    const auto catalog = SoundEffectsCatalog::load(resources());
    EXPECT_EQ(catalog.sounds.size(), 2u);
    EXPECT_EQ(catalog.track("twice")->category, C::zoom);
    EXPECT_EQ(catalog.defaultSoundIDs.at(C::zoom), "first");
}

TEST_F(SoundEffectsCatalogTest, TrackLookups) {
    const auto catalog = loadStandard();
    const SoundEffectTrack& base = catalog.sounds[0];
    EXPECT_EQ(catalog.track("vexel-click-001"), base);

    // Derived tracks are not in the manifest; they are built on request from the base track. The
    // id, title and file name change, while category, folder, extension, duration and licensing
    // carry over. The hash is cleared because it described the base file's bytes.
    const auto press = catalog.track("vexel-click-001-press");
    ASSERT_TRUE(press);
    EXPECT_EQ(press->id, "vexel-click-001-press");
    EXPECT_EQ(press->title, "Title vexel-click-001 (press)");
    EXPECT_EQ(press->category, C::click);
    EXPECT_EQ(press->file,
              (SoundEffectFile{"clicks", "vexel-click-001-press.wav", "wav", "", 0.16}));
    EXPECT_EQ(press->licensing, base.licensing);

    struct Row {
        const char* id;
        const char* title;  // null: none
    };
    // A derived id needs a base that is both a click voice and in the manifest, at most one phase
    // suffix, and a variant from 1 to 3 if one is given. The title names the phase but not the
    // variant, so "~2" alone reads "(full)".
    const Row rows[] = {
        {"vexel-click-001~2", "Title vexel-click-001 (full)"},
        {"vexel-click-001-release~3", "Title vexel-click-001 (release)"},
        {"vexel-click-001~0", nullptr},  // full and variant 0: not a derived sound
        {"vexel-click-001~4", nullptr},
        {"vexel-click-001~-1", nullptr},
        {"vexel-whoosh-soft-press", nullptr},  // whooshes have no phases
        {"tavik-select-003~1", nullptr},       // in the manifest, but not a click voice
        {"vexel-click-003", nullptr},          // a voice, but not in the manifest
        {"vexel-click-003-press", nullptr},
        {"vexel-click-001-press-press", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        const auto found = catalog.track(row.id);
        if (!row.title) {
            EXPECT_EQ(found, std::nullopt);
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(found->title, row.title);
        // The track's file name keeps the "~" of the id, unlike the cached file, where the variant
        // is spelled "-var2".
        EXPECT_EQ(found->file.fileName, std::string(row.id) + ".wav");
    }
}

TEST_F(SoundEffectsCatalogTest, DefaultsPairsAndTracksToPrepare) {
    const auto catalog = loadStandard();
    // The declared default wins over manifest order, in which vexel-click-001 comes first. Where
    // the default is absent or does not resolve, the first sound of the category is used, and a
    // category without sounds has no default track.
    EXPECT_EQ(catalog.defaultTrack(C::click)->id, "vexel-click-002");
    EXPECT_EQ(catalog.defaultTrack(C::zoom)->id, "zoom-in");  // its default does not resolve
    EXPECT_EQ(catalog.defaultTrack(C::transition)->id, "vexel-whoosh-soft");
    EXPECT_EQ(catalog.defaultTrack(C::animation), std::nullopt);

    EXPECT_EQ(
        catalog.pressReleaseIDs("vexel-click-002"),
        (std::pair<std::string, std::string>{"vexel-click-002-press", "vexel-click-002-release"}));
    // The three refusals differ: a click that is no voice, a sound that is no click, and a voice
    // the manifest does not list.
    EXPECT_EQ(catalog.pressReleaseIDs("tavik-select-003"), std::nullopt);
    EXPECT_EQ(catalog.pressReleaseIDs("vexel-whoosh-soft"), std::nullopt);
    EXPECT_EQ(catalog.pressReleaseIDs("vexel-click-003"), std::nullopt);

    std::vector<std::string> ids;
    for (const auto& t : catalog.allTracks()) ids.push_back(t.id);
    // The six manifest sounds come first, then a press and release pair for each of the two listed
    // click voices, in manifest order: 6 + 2 x 2 = 10. Variants are not included.
    EXPECT_EQ(ids,
              (std::vector<std::string>{"vexel-click-001", "vexel-whoosh-soft", "tavik-select-003",
                                        "vexel-click-002", "zoom-in", "zoom-out",
                                        "vexel-click-001-press", "vexel-click-001-release",
                                        "vexel-click-002-press", "vexel-click-002-release"}));
}

TEST_F(SoundEffectsCatalogTest, FileCandidatesStayInsideTheResources) {
    // A copy, because the steps below change its file fields one after another.
    SoundEffectTrack t = loadStandard().sounds[2];  // tavik-select-003, in "clicks"
    const fs::path r = resources();
    EXPECT_EQ(SoundEffectsCatalog::fileCandidateURLs(t, r),
              (std::vector<fs::path>{r / "tavik-select-003.wav",
                                     r / "SoundEffects" / "clicks" / "tavik-select-003.wav"}));
    // The candidate list depends on the disk. A file directly in SoundEffects moves to the front
    // once it exists, whereas the two paths above were listed without any file behind them.
    testmedia::writeBytes(r / "SoundEffects" / "tavik-select-003.wav", "x");
    EXPECT_EQ(SoundEffectsCatalog::fileCandidateURLs(t, r).front(),
              r / "SoundEffects" / "tavik-select-003.wav");

    // Joined to SoundEffects, this would climb out of the resources folder. The subfolder
    // candidate is dropped and the root one remains last in the list.
    t.file.relativePath = "../../etc";
    EXPECT_EQ(SoundEffectsCatalog::fileCandidateURLs(t, r).back(), r / "tavik-select-003.wav");
    // Joining an absolute path with the / operator of std::filesystem discards the left side, so
    // "/etc" would replace the resources folder altogether.
    t.file.relativePath = "/etc";
    EXPECT_EQ(SoundEffectsCatalog::fileCandidateURLs(t, r).back(), r / "tavik-select-003.wav");
    // The file name is part of each candidate, so a name with a path in it leaves none at all,
    // unlike a bad subfolder.
    t.file.fileName = "../passwd";
    EXPECT_TRUE(SoundEffectsCatalog::fileCandidateURLs(t, r).empty());
    EXPECT_TRUE(SoundEffectsCatalog::fileCandidateURLs(t, {}).empty());
}

TEST_F(SoundEffectsCatalogTest, FileURLPrefersResourcesThenGeneratedSounds) {
    const auto catalog = loadStandard();
    const fs::path shipped = resources() / "SoundEffects" / "clicks" / "vexel-click-001.wav";
    // Four bytes are enough here: a shipped file is chosen because it exists, without the check of
    // its contents that a cached generated file gets.
    testmedia::writeBytes(shipped, "RIFF");
    EXPECT_EQ(SoundEffectsCatalog::fileURL(*catalog.track("vexel-click-001")), shipped);

    const fs::path generated = folder / "caches" / "SoundEffects" / "vexel-click-001-press-v4.wav";
    // No press file is shipped, so this call renders one into the cache and returns its path.
    EXPECT_EQ(SoundEffectsCatalog::fileURL(*catalog.track("vexel-click-001-press")), generated);
    EXPECT_TRUE(fs::is_regular_file(generated));
    EXPECT_EQ(SoundEffectsCatalog::fileURL(*catalog.track("vexel-whoosh-soft")),
              folder / "caches" / "SoundEffects" / "vexel-whoosh-soft-v1.wav");
    // Neither shipped nor a known voice, so both sources fail and there is no file.
    EXPECT_EQ(SoundEffectsCatalog::fileURL(*catalog.track("tavik-select-003")), std::nullopt);

    // Files do not depend on the manifest: an empty catalog's track still finds its sound.
    SoundEffectTrack loose;
    // vexel-click-004 is not in the manifest written above. The id alone is enough to pick voice
    // and variant, while catalogue.track would refuse it for lack of a base.
    loose.id = "vexel-click-004~1";
    loose.file.fileName = "vexel-click-004~1.wav";
    EXPECT_EQ(SoundEffectsCatalog::fileURL(loose),
              folder / "caches" / "SoundEffects" / "vexel-click-004-var1-v4.wav");
}

TEST_F(SoundEffectsCatalogTest, SharedIsLoadedOnceFromTheInstalledResources) {
    // The shared catalogue lives for the whole process, so the manifest must be in place before
    // the first call to shared(). The count of six holds if no earlier test in the same process
    // has already loaded it.
    writeManifest("sound-effects-manifest.json", standardManifest().dump());
    std::vector<const SoundEffectsCatalog*> seen(4);
    std::vector<std::thread> threads;
    // The vector has its final size, so each thread writes to its own element through a reference
    // that stays valid. Joining before the reads makes the comparison free of races.
    for (auto& s : seen) threads.emplace_back([&s] { s = &SoundEffectsCatalog::shared(); });
    for (auto& t : threads) t.join();
    for (const auto* s : seen) EXPECT_EQ(s, seen[0]);
    EXPECT_EQ(seen[0]->sounds.size(), 6u);
    // The synthesised sounds come rendered with it, so no user of the catalogue renders them.
    const fs::path generated = folder / "caches" / "SoundEffects";
    for (const char* file : {"vexel-click-001-press-v4.wav", "vexel-click-001-release-v4.wav",
                             "vexel-whoosh-soft-v1.wav"})
        EXPECT_TRUE(fs::is_regular_file(generated / file)) << file;

    // With the manifest gone, a reload would find no sounds; six sounds show that the first result
    // is kept.
    fs::remove(resources() / "sound-effects-manifest.json");
    EXPECT_EQ(SoundEffectsCatalog::shared().sounds.size(), 6u);
}

}  // namespace sound_effects_catalog_tests
}  // namespace vexelo
