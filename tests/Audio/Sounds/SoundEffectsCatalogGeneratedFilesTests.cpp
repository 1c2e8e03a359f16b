/*
 * Asks the catalogue to generate click and whoosh files from sound ids and compares the cached
 * bytes with a direct render of the same voice. The fixture points the process-wide caches
 * directory into a temporary folder, so generated files land under caches/SoundEffects there. The
 * tests cover file naming, reuse of a well-formed file, replacement of a damaged one, and ids or
 * folders that yield no file.
 */
#include <gtest/gtest.h>

#include <string>

#include "../../Support/TestMedia.h"
#include "Vexelo/Audio/Sounds/GeneratedClickSounds.h"
#include "Vexelo/Audio/Sounds/GeneratedTransitionSounds.h"
#include "Vexelo/Audio/Sounds/SoundEffectWAVWriter.h"
#include "Vexelo/Audio/Sounds/SoundEffectsCatalog.h"
#include "Vexelo/Foundation/ApplicationResources.h"

namespace vexelo {
namespace generated_sound_files_tests {

namespace fs = std::filesystem;
using G = GeneratedClickSounds;

std::string asText(const std::vector<std::uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Builds the expected file without the catalogue: voice, then phase, then variant, then render.
// The base must name a known voice, since the lookup is dereferenced unchecked. The seed is the
// complete sound id, suffixes included, not the base.
std::string clickBytes(std::string_view base, G::Phase phase, int variant, std::string_view seed) {
    return asText(G::render(G::applyVariant(G::applyPhase(*G::voice(base), phase), variant), seed));
}

class GeneratedSoundFilesTest : public ::testing::Test {
protected:
    void SetUp() override { setApplicationCachesDirectory(folder / "caches"); }
    fs::path cached(std::string_view name) const {
        return folder / "caches" / "SoundEffects" / name;
    }
    // The error code makes a missing folder count as zero files instead of throwing, which matters
    // where generation may not have created the folder.
    std::size_t cachedFileCount() const {
        std::error_code ignored;
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e :
             fs::directory_iterator(folder / "caches" / "SoundEffects", ignored))
            ++n;
        return n;
    }

    testmedia::TemporaryFolder folder;
};

TEST_F(GeneratedSoundFilesTest, ClickFilesAreNamedAfterTheIdAndRenderedOnce) {
    const auto path = SoundEffectsCatalog::generateClickFile("vexel-click-002~3");
    // The "~3" of the id becomes "-var3" in the file name, followed by the "-v4" tag; whooshes
    // carry "-v1" instead.
    ASSERT_EQ(path, cached("vexel-click-002-var3-v4.wav"));
    EXPECT_EQ(testmedia::readBytes(*path),
              clickBytes("vexel-click-002", G::Phase::full, 3, "vexel-click-002~3"));

    // A readable file is reused as it stands: a silent one of the right shape stays silent.
    const std::string silent =
        asText(SoundEffectWAVWriter::write(std::vector<double>(G::sampleCount, 0.0), G::peak));
    // The silent file differs from a real render in its samples but has the same length and
    // header, so finding it unchanged proves that the second call did not render again.
    testmedia::writeBytes(*path, silent);
    EXPECT_EQ(SoundEffectsCatalog::generateClickFile("vexel-click-002~3"), path);
    EXPECT_EQ(testmedia::readBytes(*path), silent);

    const auto release = SoundEffectsCatalog::generateClickFile("vexel-click-002-release");
    ASSERT_EQ(release, cached("vexel-click-002-release-v4.wav"));
    EXPECT_EQ(testmedia::readBytes(*release),
              clickBytes("vexel-click-002", G::Phase::release, 0, "vexel-click-002-release"));
    EXPECT_EQ(SoundEffectsCatalog::generateClickFile("vexel-click-003-press~2"),
              cached("vexel-click-003-press-var2-v4.wav"));
}

TEST_F(GeneratedSoundFilesTest, IdsOfNoVoiceOrVariantMakeNoFile) {
    // Each id breaks one rule: variant above 3, negative variant, unknown voice, phase written
    // after the variant, a whoosh given to the click generator, and a path in front of a valid id.
    for (const char* id : {"vexel-click-002~4", "vexel-click-002~-1", "vexel-click-007",
                           "vexel-click-003~2-press", "vexel-whoosh-whip", "../vexel-click-001"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(SoundEffectsCatalog::generateClickFile(id), std::nullopt);
    }
    for (const char* id : {"vexel-whoosh-whip~1", "vexel-whoosh-whip-press", "vexel-click-001"})
        EXPECT_EQ(SoundEffectsCatalog::generateWhooshFile(id), std::nullopt) << id;
    // A refused id must also leave nothing behind in the cache.
    EXPECT_EQ(cachedFileCount(), 0u);
}

TEST_F(GeneratedSoundFilesTest, WhooshFiles) {
    const auto path = SoundEffectsCatalog::generateWhooshFile("vexel-whoosh-whip");
    ASSERT_EQ(path, cached("vexel-whoosh-whip-v1.wav"));
    EXPECT_EQ(testmedia::readBytes(*path),
              asText(GeneratedTransitionSounds::render(
                  *GeneratedTransitionSounds::voice("vexel-whoosh-whip"), "vexel-whoosh-whip")));
    EXPECT_EQ(SoundEffectsCatalog::generateWhooshFile("vexel-whoosh-whip"), path);
}

// A cached file that does not read as the sound it names (cut short, or some other file under
// its name) is rendered again rather than handed to a player.
TEST_F(GeneratedSoundFilesTest, UnreadableCachedFilesAreMadeAgain) {
    const std::string expected =
        clickBytes("vexel-click-001", G::Phase::press, 0, "vexel-click-001-press");
    struct Row {
        const char* name;
        std::string contents;
    };
    std::string foreignHeader = expected;
    // Byte 22 is the low byte of the channel count in the WAV header. The length stays right, so
    // this row fails on the header alone.
    foreignHeader[22] = 2;  // stereo
    const Row rows[] = {
        {"truncated", expected.substr(0, 1000)},
        {"empty", ""},
        {"foreign header", foreignHeader},
        {"longer", expected + "trailing"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each pass overwrites the good file left by the previous one, so every row starts from
        // its own damage.
        testmedia::writeBytes(cached("vexel-click-001-press-v4.wav"), row.contents);
        const auto path = SoundEffectsCatalog::generateClickFile("vexel-click-001-press");
        ASSERT_EQ(path, cached("vexel-click-001-press-v4.wav"));
        EXPECT_EQ(testmedia::readBytes(*path), expected);
    }

    fs::remove(cached("vexel-whoosh-deep-v1.wav"));
    // A directory cannot be overwritten by a rendered file, so the generator has to report no file
    // instead of returning the folder's path.
    fs::create_directories(cached("vexel-whoosh-deep-v1.wav"));  // a folder in its place
    EXPECT_EQ(SoundEffectsCatalog::generateWhooshFile("vexel-whoosh-deep"), std::nullopt);
}

TEST_F(GeneratedSoundFilesTest, NoCachesFolderNoFiles) {
    testmedia::writeBytes(folder / "not-a-folder", "x");
    // The parent is a regular file, so no directory can be created below it. The folder lookup
    // throws, while both generators turn the same failure into an empty result.
    setApplicationCachesDirectory(folder / "not-a-folder" / "caches");
    EXPECT_THROW(SoundEffectsCatalog::generatedSoundsFolder(), fs::filesystem_error);
    EXPECT_EQ(SoundEffectsCatalog::generateClickFile("vexel-click-001"), std::nullopt);
    EXPECT_EQ(SoundEffectsCatalog::generateWhooshFile("vexel-whoosh-soft"), std::nullopt);

    // The new directory takes effect on the next call, and its missing parents are created along
    // the way.
    setApplicationCachesDirectory(folder / "fresh" / "deep");
    EXPECT_EQ(SoundEffectsCatalog::generatedSoundsFolder(),
              folder / "fresh" / "deep" / "SoundEffects");
    EXPECT_TRUE(fs::is_directory(folder / "fresh" / "deep" / "SoundEffects"));
}

}  // namespace generated_sound_files_tests
}  // namespace vexelo
