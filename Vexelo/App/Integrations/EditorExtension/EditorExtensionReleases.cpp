/*
 * Reads the shipped package's manifest from disk, converts a published release from and to JSON,
 * and compares the two by version. Loading and decoding give either a complete value or nothing,
 * so the comparing functions take optionals and need no error handling. Fetching is left to the
 * caller: extensionManifestURL only chooses the address, and decodeRemoteExtensionRelease takes
 * the text received.
 */
#include "Vexelo/App/Integrations/EditorExtension/EditorExtensionReleases.h"

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <charconv>
#include <cstdint>
#include <system_error>
#include <vector>

namespace vexelo {

namespace {

std::vector<std::int64_t> versionPieces(const std::string& text) {
    std::vector<std::int64_t> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t dot = text.find('.', start);
        if (dot == std::string::npos) dot = text.size();
        if (dot > start) {
            const char* first = text.data() + start;
            // Skips the plus so that "+7" reads as 7. In "+-5" it stays, so the piece fails to
            // parse and counts as 0 rather than -5.
            const char* last = text.data() + dot;
            // from_chars takes a "-" but not a "+".
            if (*first == '+' && last - first > 1 && first[1] != '-') ++first;
            std::int64_t value = 0;
            const auto [end, error] = std::from_chars(first, last, value);
            // Parsing must reach the end of the piece: "3-beta" stops after the 3 and gives 0. A
            // number too large for 64 bits sets `error` and gives 0 as well. The 0 is still
            // pushed, so later pieces keep their positions.
            pieces.push_back(error == std::errc() && end == last ? value : 0);
        }
        start = dot + 1;
    }
    return pieces;
}

bool isAddress(const QString& text) {
    if (text.isEmpty()) return false;
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.isEmpty();
}

// Gives back the trimmed text itself, not a form rewritten by QUrl.
std::optional<std::string> trimmedAddress(const std::string& text) {
    const QString trimmed = QString::fromStdString(text).trimmed();
    if (!isAddress(trimmed)) return std::nullopt;
    return trimmed.toStdString();
}

}  // namespace

VersionOrder compareVersions(const std::string& left, const std::string& right) {
    const auto a = versionPieces(left);
    const auto b = versionPieces(right);
    // Runs to the longer list, so "1.2" and "1.2.0" are the same. Pieces compare as numbers, which
    // puts "1.10" after "1.9".
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::int64_t x = i < a.size() ? a[i] : 0;
        const std::int64_t y = i < b.size() ? b[i] : 0;
        if (x < y) return VersionOrder::ascending;
        if (x > y) return VersionOrder::descending;
    }
    return VersionOrder::same;
}

std::optional<BundledVexelExtensionInfo> loadBundledExtension(
    const std::filesystem::path& resourcesDirectory) {
    // An empty folder would make the manifest path relative to the working folder.
    if (resourcesDirectory.empty()) return std::nullopt;
    const std::filesystem::path manifest = resourcesDirectory / bundledExtensionManifestPath;
    QFile file(QString::fromStdString(manifest.string()));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    // Text that does not parse gives a null document, so this one test covers broken JSON as well
    // as an array.
    if (!document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue version = object.value(QStringLiteral("bundleVersion"));
    const QJsonValue fileName = object.value(QStringLiteral("vsixFileName"));
    // A missing key yields an undefined value, which is not a string either.
    if (!version.isString() || !fileName.isString()) return std::nullopt;
    BundledVexelExtensionInfo info;
    info.version = version.toString().toStdString();
    info.vsixFileName = fileName.toString().toStdString();
    info.vsixURL = manifest.parent_path() / info.vsixFileName;
    std::error_code error;
    // An empty name would join to the manifest's own folder, which exists, so it has to be ruled
    // out separately. The error_code overload keeps a failed lookup from throwing.
    if (info.vsixFileName.empty() || !std::filesystem::exists(info.vsixURL, error))
        return std::nullopt;
    return info;
}

std::optional<VexelRemoteExtensionRelease> decodeRemoteExtensionRelease(const std::string& json) {
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(json), nullptr);
    if (!document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue version = object.value(QStringLiteral("version"));
    const QJsonValue download = object.value(QStringLiteral("downloadURL"));
    const QJsonValue minimum = object.value(QStringLiteral("minimumAppVersion"));
    if (!version.isString() || !download.isString() || !isAddress(download.toString()))
        return std::nullopt;
    // Absent and null both mean no minimum. Another type, such as a number, rejects the whole
    // manifest instead of dropping a requirement silently.
    if (!minimum.isUndefined() && !minimum.isNull() && !minimum.isString()) return std::nullopt;
    VexelRemoteExtensionRelease release;
    release.version = version.toString().toStdString();
    release.downloadURL = download.toString().toStdString();
    if (minimum.isString()) release.minimumAppVersion = minimum.toString().toStdString();
    return release;
}

std::string encodeRemoteExtensionRelease(const VexelRemoteExtensionRelease& release) {
    QJsonObject object;
    object.insert(QStringLiteral("version"), QString::fromStdString(release.version));
    object.insert(QStringLiteral("downloadURL"), QString::fromStdString(release.downloadURL));
    // The key is left out rather than written as null when there is no minimum; decoding then
    // gives none again.
    if (release.minimumAppVersion)
        object.insert(QStringLiteral("minimumAppVersion"),
                      QString::fromStdString(*release.minimumAppVersion));
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

std::optional<std::string> extensionManifestURL(const std::optional<std::string>& variableValue,
                                                const std::optional<std::string>& builtSetting) {
    // A variable that is set but holds no address does not end the search; the build's setting is
    // tried next.
    if (variableValue)
        if (auto url = trimmedAddress(*variableValue)) return url;
    if (builtSetting && !QString::fromStdString(*builtSetting).trimmed().isEmpty()) {
        if (isAddress(QString::fromStdString(*builtSetting))) return *builtSetting;
        return std::nullopt;
    }
    return std::nullopt;
}

bool isRemoteNewer(const std::optional<BundledVexelExtensionInfo>& bundled,
                   const std::optional<VexelRemoteExtensionRelease>& remote) {
    // The remote version is the left operand, so descending means it is the newer: remote "1.3"
    // against bundled "1.2" is true, equal versions are false. With either side unknown the answer
    // is false.
    return bundled && remote &&
           compareVersions(remote->version, bundled->version) == VersionOrder::descending;
}

std::optional<std::string> remoteReleaseSummary(
    const std::optional<BundledVexelExtensionInfo>& bundled,
    const std::optional<VexelRemoteExtensionRelease>& remote) {
    if (!remote) return std::nullopt;
    // A true answer implies that `bundled` is set, which is what allows its version to be read
    // below.
    if (isRemoteNewer(bundled, remote))
        return "Remote extension " + remote->version + " is newer than the bundled " +
               bundled->version + " release.";
    return "Bundled extension matches the latest remote release.";
}

}  // namespace vexelo
