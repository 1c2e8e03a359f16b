/*
 * Finds the installed version of the extension in an editor's extensions folder, and removes the
 * extension's folders from it. The version comes from the editor's extensions.json when that names
 * one, else from the name of a matching folder. Lookup treats a failure as nothing found, whereas
 * in removeExtensionFolders a returned text is an error and nothing means the listing succeeded.
 */
#include "Vexelo/App/Integrations/EditorExtension/InstalledExtensionDetection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <system_error>
#include <vector>

#include "Vexelo/Foundation/PackageFile.h"

namespace vexelo {

namespace {

// The closing hyphen keeps out names such as "vexelo.vexelox-1.0". The prefix's length is also
// where the version starts in a folder name.
constexpr std::string_view extensionFolderPrefix = "vexelo.vexelo-";
// The platform targets a VSIX may be built for, as the editor appends them to the folder name.
constexpr std::string_view extensionPlatformSuffixes[] = {
    "-universal", "-linux-x64", "-linux-arm64", "-darwin-arm64", "-darwin-x64"};

// The folder's visible entries in listing order, or the listing's error.
std::optional<std::string> listExtensionFolders(const std::filesystem::path& folder,
                                                std::vector<std::filesystem::path>& into) {
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error) return error.message();
    for (const auto end = std::filesystem::directory_iterator(); it != end; it.increment(error)) {
        if (error) return error.message();
        const std::string name = it->path().filename().string();
        if (name.starts_with('.')) continue;
        if (name.starts_with(extensionFolderPrefix)) into.push_back(it->path());
    }
    return std::nullopt;
}

// The search resumes at the place of the erasure, not after it, so a match formed there by the
// closing gap is found too.
void eraseAll(std::string& text, std::string_view part) {
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, part.size());
}

}  // namespace

std::optional<std::string> installedVersionFromExtensionsJSON(const std::filesystem::path& folder) {
    // The user's own file: a FIFO in its place must not hold the read, nor a huge file memory.
    std::string text;
    try {
        text = readFileText(folder / "extensions.json", maximumExtensionsJSONBytes);
    } catch (const std::exception&) {
        // Missing, unreadable and oversized files end alike, which lets installedExtensionVersion
        // go on to the folder names.
        return std::nullopt;
    }
    // fromRawData does not copy, so `text` must stay alive and unchanged while the bytes are
    // parsed.
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), qsizetype(text.size())));
    if (!document.isArray()) return std::nullopt;
    const QJsonArray entries = document.array();
    // A pass of its own, so that one entry that is not an object rejects the whole list, even when
    // a matching entry stands before it.
    for (const auto& entry : entries)
        if (!entry.isObject()) return std::nullopt;
    for (const auto& entry : entries) {
        const QJsonObject object = entry.toObject();
        const QJsonValue identifier = object.value(QStringLiteral("identifier"));
        if (!identifier.isObject()) continue;
        const QJsonValue id = identifier.toObject().value(QStringLiteral("id"));
        if (!id.isString() || id.toString() != QLatin1String(extensionIdentifier)) continue;
        const QJsonValue version = object.value(QStringLiteral("version"));
        // A matching entry without a usable version does not end the search; a later one may still
        // supply it.
        if (version.isString() && !version.toString().isEmpty())
            return version.toString().toStdString();
    }
    return std::nullopt;
}

std::optional<std::string> installedVersionFromFolders(const std::filesystem::path& folder) {
    std::error_code error;
    if (!std::filesystem::exists(folder, error)) return std::nullopt;
    std::vector<std::filesystem::path> found;
    // A returned text is the listing's error, so a true value here means failure. With several
    // matching folders the first listed decides.
    if (listExtensionFolders(folder, found) || found.empty()) return std::nullopt;
    std::string version = found.front().filename().string().substr(extensionFolderPrefix.size());
    // "vexelo.vexelo-1.4.0-linux-x64" has become "1.4.0-linux-x64" by now and ends as "1.4.0".
    for (const auto suffix : extensionPlatformSuffixes) eraseAll(version, suffix);
    return version;
}

std::optional<std::string> installedExtensionVersion(const std::filesystem::path& folder) {
    if (auto version = installedVersionFromExtensionsJSON(folder)) return version;
    return installedVersionFromFolders(folder);
}

std::optional<std::string> removeExtensionFolders(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    if (auto error = listExtensionFolders(folder, found)) return error;
    // The listing is complete before the first removal, so no folder is changed while it is being
    // iterated.
    for (const auto& path : found) {
        std::error_code ignored;
        // One folder that cannot be removed does not keep the others from being tried. For a link,
        // remove_all deletes the link and leaves its target alone.
        std::filesystem::remove_all(path, ignored);
    }
    return std::nullopt;
}

}  // namespace vexelo
