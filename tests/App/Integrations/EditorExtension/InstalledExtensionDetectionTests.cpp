/*
 * Covers finding the installed extension's version in an editor's extensions folder and deleting
 * the extension from it. There are two sources: the registry file "extensions.json" and, when that
 * gives nothing, the names of the folders beside it. They are first tested apart, then through
 * installedExtensionVersion, which puts them in order. All cases use real files in a scratch
 * folder, among them a FIFO, an oversized file and a symbolic link.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "EditorExtensionTestSupport.h"
#include "Vexelo/App/Integrations/EditorExtension/InstalledExtensionDetection.h"

namespace vexelo {
namespace installedextensiondetectiontests {

TEST(InstalledExtensionDetection, RegistryFileFindsTheFirstUsableEntry) {
    test::EditorExtensionScratch scratch;
    const auto folder = scratch.extensions(".vscode");
    // An entry counts if its identifier matches in exact letter case and its version is a text
    // that is not empty, so the search goes on past the empty one to "1.0.0". The file is judged
    // as a whole, though: a stray 7 in the array discards even the good entry before it.
    const struct {
        const char* name;
        const char* json;
        std::optional<std::string> version;
    } rows[] = {
        {"listed",
         R"([{"identifier":{"id":"other.ext"},"version":"9.0.0"},{"identifier":{"id":"vexelo.vexelo"},"version":"1.2.3"}])",
         "1.2.3"},
        {"empty version then a duplicate",
         R"([{"identifier":{"id":"vexelo.vexelo"},"version":""},{"identifier":{"id":"vexelo.vexelo"},"version":"1.0.0"}])",
         "1.0.0"},
        {"other letter case", R"([{"identifier":{"id":"Vexelo.Vexelo"},"version":"1.2.3"}])",
         std::nullopt},
        {"an object", R"({"identifier":{"id":"vexelo.vexelo"},"version":"1.2.3"})", std::nullopt},
        {"a non-object element", R"([{"identifier":{"id":"vexelo.vexelo"},"version":"1.2.3"},7])",
         std::nullopt},
        {"identifier as text", R"([{"identifier":"vexelo.vexelo","version":"1.2.3"}])",
         std::nullopt},
        {"numeric version", R"([{"identifier":{"id":"vexelo.vexelo"},"version":123}])",
         std::nullopt},
        {"invalid JSON", "[{", std::nullopt},
    };
    // This has to come before the loop, because writeFile creates the folder.
    EXPECT_EQ(installedVersionFromExtensionsJSON(folder), std::nullopt) << "no folder";
    for (const auto& row : rows) {
        test::writeFile(folder / "extensions.json", row.json);
        EXPECT_EQ(installedVersionFromExtensionsJSON(folder), row.version) << row.name;
    }
}

TEST(InstalledExtensionDetection, ARegistryFileThatIsNoFileOrTooLargeIsPassedOver) {
    test::EditorExtensionScratch scratch;
    const auto folder = scratch.extensions(".vscode");
    // This folder gives the fallback something to find, so 1.4.0 below shows that the search went
    // on after the registry was passed over.
    std::filesystem::create_directories(folder / "vexelo.vexelo-1.4.0");
    const std::filesystem::path registry = folder / "extensions.json";
    // A FIFO with no writer: reading it would wait forever.
    ASSERT_EQ(::mkfifo(registry.c_str(), 0600), 0);
    EXPECT_EQ(installedVersionFromExtensionsJSON(folder), std::nullopt);
    EXPECT_EQ(installedExtensionVersion(folder), "1.4.0");
    // The FIFO has to go first: opening it for writing would block, as it has no reader.
    std::filesystem::remove(registry);
    // Past the bound, even one that would parse.
    {
        // The inner scope closes the stream, so the whole file is on disk before it is measured.
        std::ofstream out(registry, std::ios::binary);
        out << R"([{"identifier":{"id":"vexelo.vexelo"},"version":"9.9.9"}])";
        // Trailing spaces are valid JSON, so size is the sole reason to refuse the file. It
        // exceeds the limit by the length of the entry before them, and a reader without the limit
        // would answer 9.9.9.
        out << std::string(maximumExtensionsJSONBytes, ' ');
    }
    EXPECT_EQ(installedVersionFromExtensionsJSON(folder), std::nullopt);
    EXPECT_EQ(installedExtensionVersion(folder), "1.4.0");
}

TEST(InstalledExtensionDetection, FolderNamesGiveTheVersionWithoutPlatform) {
    test::EditorExtensionScratch scratch;
    const auto folder = scratch.extensions(".cursor");
    EXPECT_EQ(installedVersionFromFolders(folder), std::nullopt) << "no folder";
    // The version is what follows "vexelo.vexelo-" without the platform: "1.2.3-darwin-arm64"
    // gives "1.2.3". A bare prefix gives an empty text, which is not the same as no value: the
    // extension is there but its version is unknown. Letter case counts, and a leading dot hides
    // the folder.
    const struct {
        const char* entry;
        std::optional<std::string> version;
    } rows[] = {
        {"vexelo.vexelo-1.2.3-darwin-arm64", "1.2.3"},
        {"vexelo.vexelo-1.2.3-universal", "1.2.3"},
        {"vexelo.vexelo-1.2.3-linux-x64", "1.2.3"},
        {"vexelo.vexelo-", ""},                  // present, of no known version
        {".vexelo.vexelo-9.9.9", std::nullopt},  // hidden
        {"Vexelo.vexelo-1.0.0", std::nullopt},
        {"other.ext-1.0.0", std::nullopt},
    };
    for (const auto& row : rows) {
        // Clearing the folder leaves one candidate per row, so an earlier row's folder cannot
        // supply the answer.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / row.entry);
        EXPECT_EQ(installedVersionFromFolders(folder), row.version) << row.entry;
    }
    // The registry file is read first; the folders only when it gives nothing.
    std::filesystem::create_directories(folder / "vexelo.vexelo-0.9.0");
    // The two sources disagree on purpose, 1.2.3 in the file and 0.9.0 in the folder name, so the
    // answer tells which one was used.
    test::writeFile(folder / "extensions.json",
                    R"([{"identifier":{"id":"vexelo.vexelo"},"version":"1.2.3"}])");
    EXPECT_EQ(installedExtensionVersion(folder), "1.2.3");
    // An empty list is valid but names no extension, and that too sends the search on to the
    // folders.
    test::writeFile(folder / "extensions.json", "[]");
    EXPECT_EQ(installedExtensionVersion(folder), "0.9.0");
}

TEST(InstalledExtensionDetection, RemovalDeletesOnlyTheExtensionsOwnEntries) {
    test::EditorExtensionScratch scratch;
    const auto folder = scratch.extensions(".vscode");
    // A returned value reports a failure and std::nullopt means success, so a missing folder
    // counts as a failure here.
    EXPECT_TRUE(removeExtensionFolders(folder).has_value()) << "a folder that is not there";
    const auto outside = scratch.root() / "outside";
    std::filesystem::create_directories(outside / "keep");
    std::filesystem::create_directories(folder / "vexelo.vexelo-1.0.0/dist");
    test::writeFile(folder / "vexelo.vexelo-1.0.0/dist/x.js", "x");
    std::filesystem::create_directories(folder / "vexelo.vexelo-1.1.0-universal");
    std::filesystem::create_directories(folder / "other.ext-1.0.0");
    // A link named like the extension goes, but not what it points at.
    std::filesystem::create_directory_symlink(outside, folder / "vexelo.vexelo-link");
    // One call removes both versions, the one with files in a subfolder and the one with a
    // platform suffix.
    EXPECT_EQ(removeExtensionFolders(folder), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(folder / "vexelo.vexelo-1.0.0"));
    EXPECT_FALSE(std::filesystem::exists(folder / "vexelo.vexelo-1.1.0-universal"));
    // is_symlink looks at the link itself, whereas exists would follow it to the folder outside.
    EXPECT_FALSE(std::filesystem::is_symlink(folder / "vexelo.vexelo-link"));
    EXPECT_TRUE(std::filesystem::exists(folder / "other.ext-1.0.0"));
    // "keep" lies inside the link's target, so it would be gone if the removal had followed the
    // link.
    EXPECT_TRUE(std::filesystem::exists(outside / "keep"));
}

}  // namespace installedextensiondetectiontests
}  // namespace vexelo
