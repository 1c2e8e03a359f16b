#pragma once

// What is known about releases of the editor extension: the package shipped in the resources
// ("VexelExtension/vexelo-extension-bundle.json" beside its VSIX), the newest published release
// (a JSON manifest on a web server) and the order of two version texts.

#include <filesystem>
#include <optional>
#include <string>

namespace vexelo {

enum class VersionOrder { ascending, same, descending };

// Dotted numbers compared position by position, a missing position counting as 0; empty pieces
// are dropped ("1..2" is "1.2") and a piece that is not a whole signed 64-bit decimal counts as 0
// ("3-beta", "rc1"). Ascending when `left` is the older.
VersionOrder compareVersions(const std::string& left, const std::string& right);

struct BundledVexelExtensionInfo {
    std::string version;
    std::string vsixFileName;
    // The manifest's folder joined with `vsixFileName`.
    std::filesystem::path vsixURL;
    bool operator==(const BundledVexelExtensionInfo&) const = default;
};

// The manifest's place below the resources folder.
inline constexpr const char* bundledExtensionManifestPath =
    "VexelExtension/vexelo-extension-bundle.json";

// The shipped package, or nothing when the manifest is missing, unreadable, lacks a string
// "bundleVersion" or "vsixFileName", or its VSIX file is not there. Reads the disk.
std::optional<BundledVexelExtensionInfo> loadBundledExtension(
    const std::filesystem::path& resourcesDirectory);

struct VexelRemoteExtensionRelease {
    std::string version;
    std::string downloadURL;
    std::optional<std::string> minimumAppVersion;
    bool operator==(const VexelRemoteExtensionRelease&) const = default;
};

// A manifest {"version", "downloadURL", "minimumAppVersion"?}; nothing when it does not decode
// (not an object, no string "version", no "downloadURL" that is an address).
std::optional<VexelRemoteExtensionRelease> decodeRemoteExtensionRelease(const std::string& json);
std::string encodeRemoteExtensionRelease(const VexelRemoteExtensionRelease& release);

// The remote manifest's address: the environment variable's value when, trimmed, it is an
// address; else the build's own setting (used as stored); else none.
inline constexpr const char* extensionManifestURLVariable = "VEXEL_EXTENSION_MANIFEST_URL";
std::optional<std::string> extensionManifestURL(const std::optional<std::string>& variableValue,
                                                const std::optional<std::string>& builtSetting);

bool isRemoteNewer(const std::optional<BundledVexelExtensionInfo>& bundled,
                   const std::optional<VexelRemoteExtensionRelease>& remote);
// How the newest release compares with the shipped one; nothing while no release is known.
std::optional<std::string> remoteReleaseSummary(
    const std::optional<BundledVexelExtensionInfo>& bundled,
    const std::optional<VexelRemoteExtensionRelease>& remote);

}  // namespace vexelo
