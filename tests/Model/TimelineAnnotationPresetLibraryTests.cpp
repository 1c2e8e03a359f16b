/*
 * Runs the preset library against real files in a temporary folder: loading, saving, damaged files
 * and several windows saving in turn or at once. A save takes the caller's list and the base list
 * that caller last saw, merges the difference into what the file now holds, and returns the list
 * it wrote. The caller must keep that result as both its list and its next base. Tests plant file
 * contents with writeFile where they need input that save would not produce.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Model/TimelineAnnotationPresetLibrary.h"

namespace vexelo {
namespace {

namespace fs = std::filesystem;
using Library = TimelineAnnotationPresetLibraryPersistence;
using Scope = TimelineAnnotationPresetScope;

// Takes a fresh random id on each call, so two presets with the same name are still different
// presets to the merge. updatedAt is the date that sorting and conflict handling use.
TimelineAnnotationPreset preset(const std::string& name, double updatedAt,
                                Scope scope = Scope::library) {
    TimelineTitleCardPresetStyle style{.fontFamily = "Avenir Next",
                                       .fontSize = 48,
                                       .fontWeight = TimelineAnnotationFontWeight::bold,
                                       .textColor = {1, 1, 1, 1},
                                       .backgroundColor = {0, 0, 0, 1},
                                       .backgroundOpacity = 0.6,
                                       .cornerRadius = 12,
                                       .paddingH = 24,
                                       .paddingV = 16};
    return {Uuid::random(), name, scope, {style}, Date{100}, Date{updatedAt}};
}

std::vector<std::string> names(const std::vector<TimelineAnnotationPreset>& presets) {
    std::vector<std::string> out;
    for (const auto& p : presets) out.push_back(p.name);
    return out;
}

class AnnotationPresetLibrary : public ::testing::Test {
protected:
    // Only picks the paths and creates nothing, so tests can observe whether load or save makes
    // the folder. The random name keeps tests from sharing files.
    void SetUp() override {
        root = fs::temp_directory_path() / ("vexelo-preset-library-" + Uuid::random().uuidString());
        folder = root / "Vexelo";
    }
    // remove_all accepts a path that does not exist, which is the case when a test never wrote.
    void TearDown() override { fs::remove_all(root); }

    // Goes around save, so the text can be damaged or carry an unusual version.
    void writeFile(const std::string& text) {
        fs::create_directories(folder);
        writeFileAtomically(folder / "AnnotationPresets.json", text);
    }
    std::string fileText() const { return readFileText(folder / "AnnotationPresets.json"); }
    // Needs the folder to exist, as directory_iterator throws otherwise. The order of the result
    // is unspecified.
    std::vector<fs::path> unreadableCopies() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().filename().string().starts_with("AnnotationPresets.unreadable-"))
                out.push_back(e.path());
        return out;
    }

    fs::path root, folder;
};

TEST_F(AnnotationPresetLibrary, MissingFileLoadsEmptyAndCreatesNothing) {
    EXPECT_EQ(Library::fileURL(folder), folder / "AnnotationPresets.json");
    EXPECT_TRUE(Library::load(folder).empty());
    // Checks the parent too, since loading must create neither level.
    EXPECT_FALSE(fs::exists(root));
    EXPECT_THROW(Library::fileURL({}), FileError);
}

TEST_F(AnnotationPresetLibrary, VersionIsRequiredAsAnIntegerButNotLookedAt) {
    const JSON presets = JSON::array({encodeJSON(preset("One", 5))});
    // Any integer is accepted, even zero or a negative one.
    for (JSON version : {JSON(1), JSON(2), JSON(0), JSON(-7)}) {
        writeFile(JSON{{"version", version}, {"presets", presets}, {"extra", true}}.dump());
        EXPECT_EQ(names(Library::load(folder)), std::vector<std::string>{"One"}) << version;
    }
    // The four cases are an absent version, a version as text, a fractional version and absent
    // presets.
    for (const JSON& bad :
         {JSON{{"presets", presets}}, JSON{{"version", "1"}, {"presets", presets}},
          JSON{{"version", 1.5}, {"presets", presets}}, JSON{{"version", 1}}}) {
        writeFile(bad.dump());
        EXPECT_THROW(Library::load(folder), DecodingError) << bad;
    }
    // One preset that does not decode fails the whole library.
    JSON broken = presets;
    broken.push_back(JSON{{"id", "not an id"}});
    writeFile(JSON{{"version", 1}, {"presets", broken}}.dump());
    EXPECT_THROW(Library::load(folder), DecodingError);
}

TEST_F(AnnotationPresetLibrary, LoadForcesLibraryScopeAndSortsLatestFirstStably) {
    // TieA and TieB share the date 20, so they must keep their file order between New (30) and Old
    // (10).
    const JSON presets = JSON::array(
        {encodeJSON(preset("Old", 10, Scope::project)), encodeJSON(preset("TieA", 20)),
         encodeJSON(preset("New", 30, Scope::project)), encodeJSON(preset("TieB", 20))});
    writeFile(JSON{{"version", 1}, {"presets", presets}}.dump());
    const auto loaded = Library::load(folder);
    EXPECT_EQ(names(loaded), (std::vector<std::string>{"New", "TieA", "TieB", "Old"}));
    for (const auto& p : loaded) EXPECT_EQ(p.scope, Scope::library) << p.name;
}

TEST_F(AnnotationPresetLibrary, SaveCreatesTheFolderAndWritesSortedPrettyJSON) {
    // With an empty list and an empty base the save still creates the folder and a complete file.
    Library::save(folder, {}, {});
    EXPECT_EQ(fileText(), "{\n  \"presets\": [],\n  \"version\": 1\n}\n");

    const auto written = Library::save(folder, {preset("Mine", 5, Scope::project)}, {});
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].scope, Scope::library);
    const JSON file = JSON::parse(fileText());
    EXPECT_EQ(file["presets"][0]["scope"], "library");
    EXPECT_EQ(file["version"], 1);
    // The returned list equals a fresh load, forced scope included, which is what lets callers use
    // it as their next base.
    EXPECT_EQ(Library::load(folder), written);
    // Keys sorted at every level, one member a line.
    EXPECT_LT(fileText().find("\"createdAt\""), fileText().find("\"id\""));
    EXPECT_NE(fileText().find("\n      \"name\": \"Mine\",\n"), std::string::npos);
}

TEST_F(AnnotationPresetLibrary, FailedSaveLeavesTheFileAsItWas) {
    Library::save(folder, {preset("Kept", 1)}, {});
    const std::string before = fileText();
    auto bad = preset("Bad", 2);
    // NaN has no JSON form, so encoding fails, and it has to fail before the file on disk is
    // touched.
    std::get<TimelineTitleCardPresetStyle>(bad.kind.value).fontSize =
        std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(Library::save(folder, {bad}, {}), EncodingError);
    EXPECT_EQ(fileText(), before);
}

TEST_F(AnnotationPresetLibrary, UnreadableFileIsMovedAsideNotOverwritten) {
    const std::string damaged = "{\"version\": 1, \"presets\": [{\"name\": tru";
    writeFile(damaged);
    EXPECT_THROW(Library::load(folder), DecodingError);
    EXPECT_EQ(fileText(), damaged);  // loading changes nothing

    // Nothing can be merged from unreadable text, so the new file holds just the caller's preset
    // and the old text survives under another name.
    const auto written = Library::save(folder, {preset("Fresh", 1)}, {});
    EXPECT_EQ(names(written), std::vector<std::string>{"Fresh"});
    EXPECT_EQ(names(Library::load(folder)), std::vector<std::string>{"Fresh"});
    auto copies = unreadableCopies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(readFileText(copies[0]), damaged);

    // A second damaged file gets its own name beside the first.
    writeFile("not json");
    Library::save(folder, written, written);
    copies = unreadableCopies();
    ASSERT_EQ(copies.size(), 2u);
    // Compares the two copies with each other, because their listing order is not fixed.
    EXPECT_NE(readFileText(copies[0]), readFileText(copies[1]));
}

TEST_F(AnnotationPresetLibrary, WindowsDoNotDropEachOthersChanges) {
    const auto shared = preset("Shared", 10), other = preset("Other", 11);
    Library::save(folder, {shared, other}, {});
    // The base is the list as the window last loaded or saved it. Comparing list and base tells a
    // save what this window added, changed or removed.
    auto windowA = Library::load(folder), baseA = windowA;
    auto windowB = Library::load(folder), baseB = windowB;

    // Both add a preset: neither save drops the other's.
    windowA.push_back(preset("FromA", 20));
    windowA = baseA = Library::save(folder, windowA, baseA);
    // FromA is in the file but in neither B's list nor B's base, so B never saw it and the save
    // must keep it.
    windowB.push_back(preset("FromB", 21));
    windowB = baseB = Library::save(folder, windowB, baseB);
    EXPECT_EQ(names(windowB), (std::vector<std::string>{"FromB", "FromA", "Other", "Shared"}));

    // A removes "Other"; B, still holding it unchanged, saves later: it stays removed.
    erase_if(windowA, [](const auto& p) { return p.name == "Other"; });
    windowA = baseA = Library::save(folder, windowA, baseA);
    // Other is in B's list and base alike but gone from the file, which marks it as removed
    // elsewhere and not as B's addition.
    windowB = baseB = Library::save(folder, windowB, baseB);
    EXPECT_EQ(names(windowB), (std::vector<std::string>{"FromB", "FromA", "Shared"}));

    // Both update "Shared": the later update wins, whichever window saves last.
    auto rename = [](std::vector<TimelineAnnotationPreset>& list, const Uuid& id,
                     const std::string& name, double at) {
        for (auto& p : list)
            if (p.id == id) p.name = name, p.updatedAt = Date{at};
    };
    rename(windowB, shared.id, "Shared by B", 40);
    windowB = baseB = Library::save(folder, windowB, baseB);
    // A's edit at 30 meets the stored one at 40 and loses, although A saves last; A gets B's
    // version back in the returned list.
    rename(windowA, shared.id, "Shared by A", 30);
    windowA = baseA = Library::save(folder, windowA, baseA);
    EXPECT_EQ(names(windowA), (std::vector<std::string>{"Shared by B", "FromB", "FromA"}));

    // A removal in the window that saves last removes too.
    erase_if(windowB, [](const auto& p) { return p.name == "FromA"; });
    // FromA is in B's base but no longer in its list, so it counts as B's removal.
    windowB = Library::save(folder, windowB, baseB);
    EXPECT_EQ(names(Library::load(folder)), (std::vector<std::string>{"Shared by B", "FromB"}));
}

TEST_F(AnnotationPresetLibrary, ConcurrentSavesAllLand) {
    Library::save(folder, {}, {});
    constexpr int windows = 8;
    std::vector<std::thread> threads;
    for (int i = 0; i < windows; ++i)
        threads.emplace_back([this, i] {
            // With an empty base each save means "add this one preset", so all 8 × 5 = 40 must
            // remain. If reading, merging and writing were not one exclusive step, two saves could
            // start from the same contents and one addition would be lost.
            for (int round = 0; round < 5; ++round)
                Library::save(folder, {preset(fmt::format("W{}R{}", i, round), i)}, {});
        });
    // All threads must end before the count is taken, and a std::thread destroyed while joinable
    // would terminate the program.
    for (auto& t : threads) t.join();
    EXPECT_EQ(Library::load(folder).size(), std::size_t(windows * 5));
}

}  // namespace
}  // namespace vexelo
