/*
 * Pins down how extension versions are ordered, how the shipped package's manifest is read, and
 * how a remote release is decoded, located and described. The cases are mostly tables whose rows
 * differ in one detail, with the input streamed on failure to tell them apart. The package case
 * works on real files in a scratch folder, while the others pass plain values. The summary case
 * rests on the same version order as the first table, since being newer is a matter of that
 * comparison.
 */
#include <gtest/gtest.h>

#include "EditorExtensionTestSupport.h"
#include "Vexelo/App/Integrations/EditorExtension/EditorExtensionReleases.h"

namespace vexelo {
namespace editorextensionreleasestests {

TEST(ExtensionVersions, CompareByNumberedPositions) {
    using O = VersionOrder;
    // Positions are split at dots, and a missing one counts as 0, so "1.2" equals "1.2.0". A piece
    // that is no number keeps its place as 0: "beta.1" equals "0.1". Empty pieces are dropped
    // instead, or ".1.2." would read as 0.1.2 and differ from "1.2". One sign is accepted, which
    // puts "-1" below "0", but "+-1" is no number. The row ending in 807 holds the largest signed
    // 64-bit value; a comparison through doubles would call it equal to its neighbour.
    const struct {
        const char* left;
        const char* right;
        VersionOrder order;
    } rows[] = {
        {"1.2", "1.2.0", O::same},
        {"1.10.0", "1.9.9", O::descending},  // by number, not by text
        {"0.9", "1", O::ascending},
        {"2.0.0-beta", "2.0.0", O::same},  // "0-beta" is no number
        {"beta.1", "0.1", O::same},
        {"", "0", O::same},
        {"1..0", "1", O::same},
        {".1.2.", "1.2", O::same},
        {"+3", "3", O::same},
        {"-1", "0", O::ascending},
        {"+-1", "0", O::same},
        {"99999999999999999999", "0", O::same},  // out of range counts as 0
        {"9223372036854775807", "9223372036854775806", O::descending},
        {"1.2.3", "1.2.10", O::ascending},
    };
    for (const auto& row : rows)
        EXPECT_EQ(compareVersions(row.left, row.right), row.order)
            << row.left << " vs " << row.right;
}

TEST(ShippedExtensionPackage, NeedsBothKeysAsTextsAndItsVSIX) {
    test::EditorExtensionScratch scratch;
    // The scratch folder starts without a resources folder, so this also covers a missing parent
    // folder.
    EXPECT_EQ(loadBundledExtension(scratch.resources()), std::nullopt) << "no manifest";
    scratch.addShippedPackage("1.4.2", "vexelo-1.4.2.vsix");
    const auto info = loadBundledExtension(scratch.resources());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->version, "1.4.2");
    EXPECT_EQ(info->vsixFileName, "vexelo-1.4.2.vsix");
    EXPECT_EQ(info->vsixURL, scratch.resources() / "VexelExtension/vexelo-1.4.2.vsix");

    const auto manifest = scratch.resources() / bundledExtensionManifestPath;
    // In turn: no file name, a version that is a number, an array at the top, and text that does
    // not parse. The VSIX written above is still on disk, so the manifest alone is the reason for
    // refusal.
    for (const char* text : {R"({"bundleVersion":"1.4.2"})",
                             R"({"bundleVersion":1,"vsixFileName":"vexelo-1.4.2.vsix"})",
                             R"(["1.4.2"])", "{not json"}) {
        test::writeFile(manifest, text);
        EXPECT_EQ(loadBundledExtension(scratch.resources()), std::nullopt) << text;
    }
    // Here the manifest is well formed and just the file it names is absent.
    test::writeFile(manifest, R"({"bundleVersion":"1.4.2","vsixFileName":"missing.vsix"})");
    EXPECT_EQ(loadBundledExtension(scratch.resources()), std::nullopt) << "the VSIX is missing";
}

TEST(RemoteExtensionRelease, DecodesOnlyAVersionWithADownloadAddress) {
    const VexelRemoteExtensionRelease full{"1.4.0", "https://example.test/v.vsix", "2.0"};
    // The unknown key "x" is passed over, so a manifest may gain keys without being refused.
    EXPECT_EQ(
        decodeRemoteExtensionRelease(
            R"({"version":"1.4.0","downloadURL":"https://example.test/v.vsix","minimumAppVersion":"2.0","x":1})"),
        full);
    EXPECT_EQ(decodeRemoteExtensionRelease(encodeRemoteExtensionRelease(full)), full);
    const VexelRemoteExtensionRelease bare{"1.4.0", "https://example.test/v.vsix", std::nullopt};
    // A null minimum version reads the same as one left out, and the encoder below leaves the key
    // out rather than writing null.
    EXPECT_EQ(
        decodeRemoteExtensionRelease(
            R"({"version":"1.4.0","downloadURL":"https://example.test/v.vsix","minimumAppVersion":null})"),
        bare);
    EXPECT_EQ(encodeRemoteExtensionRelease(bare).find("minimumAppVersion"), std::string::npos);
    // Both keys must be there as texts, and the address must be a usable one: spaces in it or an
    // empty text refuse the whole release. The last row is a web page received in place of JSON.
    for (const char* text : {
             R"({"version":"1.4.0"})",
             R"({"downloadURL":"https://example.test/v.vsix"})",
             R"({"version":"1.4.0","downloadURL":"https://exa mple.test/ v"})",
             R"({"version":"1.4.0","downloadURL":""})",
             R"({"version":140,"downloadURL":"https://example.test/v.vsix"})",
             "<html>Not Found</html>",
         })
        EXPECT_EQ(decodeRemoteExtensionRelease(text), std::nullopt) << text;
}

TEST(RemoteExtensionRelease, ManifestAddressPrefersTheEnvironment) {
    const std::string built = "https://builds.test/manifest.json";
    // The variable is trimmed and used if it is a valid address; blank or invalid, it gives way to
    // the setting. The setting has to pass the same test, so two unusable values give no address
    // at all.
    const struct {
        std::optional<std::string> variable;
        std::optional<std::string> setting;
        std::optional<std::string> address;
    } rows[] = {
        {"  https://env.test/m.json\n", built, "https://env.test/m.json"},
        {"   ", built, built},
        {"not a url with spaces", built, built},
        {std::nullopt, built, built},
        {std::nullopt, "  ", std::nullopt},
        {std::nullopt, "bad url with spaces", std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(extensionManifestURL(row.variable, row.setting), row.address)
            << row.variable.value_or("(unset)");
}

TEST(RemoteExtensionRelease, SummaryNamesBothVersionsWhenTheRemoteIsNewer) {
    // 1.3.9 against 1.4.0 is decided at the second position, 3 below 4; the 9 after it no longer
    // counts.
    const BundledVexelExtensionInfo shipped{"1.3.9", "v.vsix", "/r/v.vsix"};
    const VexelRemoteExtensionRelease remote{"1.4.0", "https://example.test/v.vsix", std::nullopt};
    EXPECT_TRUE(isRemoteNewer(shipped, remote));
    EXPECT_EQ(remoteReleaseSummary(shipped, remote),
              "Remote extension 1.4.0 is newer than the bundled 1.3.9 release.");
    // "1.4" equals "1.4.0" by the missing position, so a shorter spelling of the same version is
    // not offered as an update.
    const BundledVexelExtensionInfo same{"1.4", "v.vsix", "/r/v.vsix"};
    EXPECT_FALSE(isRemoteNewer(same, remote));
    EXPECT_EQ(remoteReleaseSummary(same, remote),
              "Bundled extension matches the latest remote release.");
    // With no bundled extension there is nothing to be newer than, and the summary is the same
    // sentence as for equal versions.
    EXPECT_FALSE(isRemoteNewer(std::nullopt, remote));
    EXPECT_EQ(remoteReleaseSummary(std::nullopt, remote),
              "Bundled extension matches the latest remote release.");
    // Without a remote release there is no sentence, as opposed to one that claims a match.
    EXPECT_EQ(remoteReleaseSummary(shipped, std::nullopt), std::nullopt);
}

}  // namespace editorextensionreleasestests
}  // namespace vexelo
