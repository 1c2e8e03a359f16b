/*
 * Builds sound effects and music loops from shipped and altered manifests, then checks the results
 * on disk and through the catalogues. The digest helper is tested first against known values, and
 * the shipped-sound test then uses it to compare installed digests with the bytes played. The
 * builder tests share a fixture that keeps source JSON and built resources apart inside one
 * temporary folder. A build has to come before a catalogue load, since the catalogue looks in the
 * build's output folder.
 */
#include <gtest/gtest.h>

#include <string>

#include "../../Support/TestMedia.h"
#include "Vexelo/Audio/SoundResources/MusicLoopSynthesizer.h"
#include "Vexelo/Audio/SoundResources/SoundResourceBuilder.h"
#include "Vexelo/Audio/SoundResources/SoundResourceDigest.h"
#include "Vexelo/Audio/Sounds/SoundEffectsCatalog.h"
#include "Vexelo/Audio/Sounds/TimelineBackgroundMusicCatalog.h"
#include "Vexelo/Foundation/ApplicationResources.h"
#include "Vexelo/Foundation/Coding.h"

namespace vexelo {
namespace sound_resource_builder_tests {

namespace fs = std::filesystem;

// The length comes from the view, so zero bytes inside the text are hashed too; whole WAV files
// are passed through here.
std::string digestOf(std::string_view text) {
    return sha256Hex({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

TEST(SoundResourceDigest, KnownDigests) {
    EXPECT_EQ(digestOf(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(digestOf("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // 56 bytes: the length no longer fits the first block's padding.
    EXPECT_EQ(digestOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // 1000 bytes are fifteen full 64-byte blocks and 40 bytes more, so state must carry from block
    // to block; the 40 bytes leave room for the padding and length in the sixteenth.
    EXPECT_EQ(digestOf(std::string(1000, 'a')),
              "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3");
}

// GoogleTest makes a new fixture object for each test, so `folder` is not shared between tests.
class SoundResourceBuilderTest : public ::testing::Test {
protected:
    fs::path out() const { return folder / "share"; }
    // Returns the path so that the call can stand directly as a builder's argument. The loops
    // below reuse one file name and rely on each write replacing the last.
    fs::path writeJSON(std::string_view name, const JSON& json) const {
        const fs::path path = folder / "src" / name;
        testmedia::writeBytes(path, json.dump());
        return path;
    }
    testmedia::TemporaryFolder folder;
};

// Everything the shipped manifest lists resolves to a track and a playable file, with only the
// installed resources and the caches folder to look in.
TEST_F(SoundResourceBuilderTest, EveryShippedSoundHasAFile) {
    buildSoundEffectResources(fs::path(VEXELO_SOURCE_RESOURCES) / "sound-effects-manifest.json",
                              out());
    // `fileURL` below takes only a track, so the folders it depends on must be set before the
    // loop.
    setApplicationResourcesDirectory(out());
    setApplicationCachesDirectory(folder / "caches");
    const auto catalog = SoundEffectsCatalog::load(out());
    ASSERT_TRUE(catalog.manifest);
    for (SoundEffectCategory c : allCases<SoundEffectCategory>())
        EXPECT_TRUE(catalog.defaultTrack(c)) << rawValue(c);
    const auto tracks = catalog.allTracks();
    // `allTracks` holds more than the manifest's `sounds`, which is why the digest check below
    // first asks `soundsByID`.
    EXPECT_GT(tracks.size(), catalog.sounds.size());
    for (const SoundEffectTrack& track : tracks) {
        SCOPED_TRACE(track.id);
        const auto file = SoundEffectsCatalog::fileURL(track);
        ASSERT_TRUE(file);
        const std::string bytes = testmedia::readBytes(*file);
        // A bare 44-byte header is not enough. Stopping here also keeps the unsigned subtraction
        // below from wrapping on a short file.
        ASSERT_GT(bytes.size(), 44u);
        EXPECT_EQ(bytes.substr(0, 4), "RIFF");
        // Digests and lengths in the installed manifest are those of the files played.
        if (catalog.soundsByID.contains(track.id)) {
            EXPECT_EQ(track.file.sha256, digestOf(bytes));
            // Two bytes a sample at 48000 samples a second: a 48044-byte file has 48000 bytes of
            // sound, 24000 samples, 0.5 s.
            EXPECT_DOUBLE_EQ(*track.file.duration, (bytes.size() - 44) / 2 / 48000.0);
        }
    }
    // Only the interface sounds ship as files; clicks and whooshes are made on first use.
    EXPECT_TRUE(fs::exists(out() / "SoundEffects" / "Zoom" / "tavik-open-003.wav"));
    // Checked after the loop has resolved each track, so a click made on demand must not land in
    // the resources folder.
    EXPECT_FALSE(fs::exists(out() / "SoundEffects" / "Clicks" / "vexel-click-001.wav"));
}

// Each row changes one value of the shipped manifest, which builds unchanged in the test above, so
// a throw comes from that change.
TEST_F(SoundResourceBuilderTest, RefusesSoundsItCannotMakeOrPlace) {
    const JSON manifest = decodeJSON<JSON>(parseJSONText(
        testmedia::readBytes(fs::path(VEXELO_SOURCE_RESOURCES) / "sound-effects-manifest.json")));
    struct Row {
        const char* name;
        const char* pointer;
        JSON value;
    };
    // Sounds and categories are addressed by position, so reordering the shipped manifest can
    // change what a row tests.
    const Row rows[] = {
        {"unknown sound", "/sounds/12/id", "recorded-door-slam"},
        {"repeated id", "/sounds/1/id", "vexel-click-001"},
        {"path out of the folder", "/sounds/11/file/relativePath", "../../.."},
        {"not a WAV file", "/sounds/11/file/extension", "mp3"},
        {"default of another category", "/categories/0/defaultSoundID", "tavik-open-003"},
        {"undecodable", "/sounds/0/category", "bell"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A copy for each row, so that breakages do not add up.
        JSON broken = manifest;
        // Writing through a pointer that leads nowhere could add a value instead of replacing one,
        // and the row would then test something else.
        ASSERT_TRUE(broken.contains(JSON::json_pointer(row.pointer)));
        broken[JSON::json_pointer(row.pointer)] = row.value;
        EXPECT_THROW(buildSoundEffectResources(writeJSON("broken.json", broken), out()),
                     SoundResourceError);
    }
    EXPECT_THROW(buildSoundEffectResources(folder / "missing.json", out()), SoundResourceError);
}

// `fileName` is taken from the path but the extension is not, so a path with another ending needs
// its own argument, as `odd-1.WAV` does with `WAV`.
JSON musicTrack(const std::string& id, const std::string& style, const std::string& path,
                const std::string& extension = "wav") {
    return {{"id", id},
            {"title", id},
            {"artist", "Vexelo"},
            {"style", style},
            {"styleLabel", style},
            {"file",
             {{"relativePath", path},
              {"fileName", fs::path(path).filename().string()},
              {"extension", extension},
              {"sha256", ""}}},
            {"licensing",
             {{"sourceType", "generated"},
              {"sourceCollection", "Vexelo"},
              {"verificationStatus", "generated"}}}};
}

// Only `lofi` is listed as a style, so a `polka` track belongs to a style the manifest does not
// know.
JSON musicManifest(const JSON& tracks) {
    return {{"schemaVersion", 1},
            {"catalogName", "Test music"},
            {"styles", JSON::array({{{"id", "lofi"}, {"label", "Lo-fi"}, {"trackCount", 2}}})},
            {"tracks", tracks}};
}

TEST_F(SoundResourceBuilderTest, WritesALoopForEveryMusicTrack) {
    const fs::path manifest =
        writeJSON("music.json",
                  musicManifest(JSON::array({musicTrack("lofi-1", "lofi", "lofi/lofi-1.wav"),
                                             musicTrack("lofi-2", "lofi", "lofi/lofi-2.wav"),
                                             musicTrack("odd-1", "polka", "odd-1.WAV", "WAV")})));
    buildBackgroundMusicResources(manifest, out());
    const std::string first = testmedia::readBytes(out() / "Music" / "lofi" / "lofi-1.wav");
    const std::string second = testmedia::readBytes(out() / "Music" / "lofi" / "lofi-2.wav");
    // An unlisted style and an upper-case extension still give a file.
    EXPECT_FALSE(testmedia::readBytes(out() / "Music" / "odd-1.WAV").empty());
    const std::size_t frames =
        MusicLoopSynthesizer::loopLength(MusicLoopSynthesizer::style("lofi"));
    // Four bytes a frame after the header: 1000 frames would make 4044 bytes.
    EXPECT_EQ(first.size(), 44 + 4 * frames);
    // Same style, different sound: the loop depends on the track as well as on its style.
    EXPECT_NE(first, second);

    // A second build into another folder must give identical bytes, so the output may not depend
    // on the time or on chance.
    buildBackgroundMusicResources(manifest, folder / "again");
    EXPECT_EQ(testmedia::readBytes(folder / "again" / "Music" / "lofi" / "lofi-1.wav"), first);

    // Two paths that leave the folder, a format that is not WAV, and a record without its required
    // fields.
    for (const JSON& bad : {musicTrack("x", "lofi", "../x.wav"), musicTrack("x", "lofi", "/x.wav"),
                            musicTrack("x", "lofi", "x.mp3", "mp3"), JSON{{"id", "x"}}}) {
        SCOPED_TRACE(bad.dump());
        EXPECT_THROW(buildBackgroundMusicResources(
                         writeJSON("bad.json", musicManifest(JSON::array({bad}))), out()),
                     SoundResourceError);
    }
}

// Every track of the shipped music manifest gets a loop where the music catalogue finds it, so
// the default style plays.
TEST_F(SoundResourceBuilderTest, EveryShippedMusicTrackHasAFile) {
    const fs::path manifest = fs::path(VEXELO_SOURCE_RESOURCES) / "background-music-manifest.json";
    buildBackgroundMusicResources(manifest, out());
    // The catalogue needs a manifest next to the loops; the test puts it there itself before
    // loading.
    testmedia::writeBytes(out() / "Music" / "background-music-manifest.json",
                          testmedia::readBytes(manifest));
    const auto catalog = TimelineBackgroundMusicCatalog::load(out());
    ASSERT_TRUE(catalog.manifest);
    EXPECT_FALSE(catalog.tracks(std::nullopt).empty());
    for (const auto& track : catalog.allTracks) {
        SCOPED_TRACE(track.id);
        const auto file = catalog.fileURL(track);
        ASSERT_TRUE(file);
        EXPECT_EQ(testmedia::readBytes(*file).substr(0, 4), "RIFF");
    }
}

}  // namespace sound_resource_builder_tests
}  // namespace vexelo
