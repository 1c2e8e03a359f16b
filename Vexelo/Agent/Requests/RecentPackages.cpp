/*
 * Turns raw recent-project paths into a checked list, orders paths by age and builds the short
 * activity text for a project. The filter and the subtitle standardize a path before using it as a
 * key, so the duplicate check and the opened-dates lookup both work on one spelling. The subtitle
 * tries the stored opened time first, then the file's modification time, then a fixed phrase.
 */
#include "Vexelo/Agent/Requests/RecentPackages.h"

#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QVariantMap>
#include <algorithm>
#include <cctype>
#include <limits>
#include <numeric>
#include <system_error>

#include "Vexelo/Agent/Requests/MenuBarState.h"
#include "Vexelo/Capture/Telemetry/RecordingPackageLocation.h"
#include "Vexelo/Foundation/FileURL.h"

namespace vexelo {

namespace {

// Compares without the dot and in lower case, so a name ending in .ABC is looked up as abc; a path
// without an extension is looked up as empty text.
bool hasRecentPackageExtension(const std::filesystem::path& url) {
    std::string extension = url.extension().string();
    if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(packageExtensions.begin(), packageExtensions.end(), extension) !=
           packageExtensions.end();
}

QString recentPathText(const std::filesystem::path& url) {
    return QString::fromStdString(url.string());
}

}  // namespace

std::vector<std::filesystem::path> validRecentPackageURLs(
    const std::vector<std::filesystem::path>& urls, std::set<std::string>& taken) {
    std::vector<std::filesystem::path> kept;
    for (const auto& url : urls) {
        // Standardized twice: once so that recordingPackageURL gets a normalized path, once
        // because its result is what gets compared, returned and stored in taken.
        const std::filesystem::path package =
            standardizedFileURL(recordingPackageURL(standardizedFileURL(url)));
        if (!hasRecentPackageExtension(package)) continue;
        std::error_code error;
        // symlink_status does not follow links, so a link whose target is gone still counts as
        // existing. The error_code overloads report a failed lookup without throwing, and the path
        // is then skipped.
        if (!std::filesystem::exists(std::filesystem::symlink_status(package, error)) &&
            !std::filesystem::exists(package, error))
            continue;
        // Last of the checks, so a rejected path never occupies a place in taken, which the caller
        // can share between several lists.
        if (!taken.insert(package.string()).second) continue;
        kept.push_back(package);
    }
    return kept;
}

std::optional<QDateTime> packageModificationDate(const std::filesystem::path& url) {
    const QFileInfo info(recentPathText(url));
    if (!info.exists()) return std::nullopt;
    const QDateTime modified = info.lastModified();
    if (!modified.isValid()) return std::nullopt;
    return modified;
}

void sortPackagesByModificationDate(std::vector<std::filesystem::path>& urls) {
    // Each date read once, then the indices sorted.
    std::vector<qint64> dates;
    dates.reserve(urls.size());
    for (const auto& url : urls) {
        const auto date = packageModificationDate(url);
        dates.push_back(date ? date->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min());
    }
    // An undated path holds the smallest value and sinks to the end: dates 5, none, 9 give the
    // order 2, 0, 1.
    std::vector<std::size_t> order(urls.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return dates[a] > dates[b]; });
    std::vector<std::filesystem::path> sorted;
    sorted.reserve(urls.size());
    for (std::size_t index : order) sorted.push_back(std::move(urls[index]));
    urls = std::move(sorted);
}

std::map<std::string, double> recentProjectOpenedDates(QSettings& settings) {
    const QVariant stored = settings.value(
        QString::fromUtf8(recentProjectOpenedDatesKey.data(), recentProjectOpenedDatesKey.size()));
    if (!stored.isValid() || stored.typeId() != QMetaType::QVariantMap) return {};
    std::map<std::string, double> dates;
    const QVariantMap map = stored.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const int type = it.value().typeId();
        const bool isNumber = type == QMetaType::Double || type == QMetaType::Float ||
                              type == QMetaType::Int || type == QMetaType::LongLong ||
                              type == QMetaType::UInt || type == QMetaType::ULongLong;
        // One value that is not a number discards the whole map, including entries already read.
        if (!isNumber) return {};
        dates[it.key().toStdString()] = it.value().toDouble();
    }
    return dates;
}

// The day, month, year order is fixed by the pattern; month names and the time format come from
// the default locale.
QString recentProjectActivityText(const QString& prefix, const QDateTime& date) {
    const QLocale locale;
    const QString text = locale.toString(date.toLocalTime().date(), QStringLiteral("d MMM yyyy")) +
                         QStringLiteral(", ") +
                         locale.toString(date.toLocalTime().time(), QLocale::ShortFormat);
    return prefix + QLatin1Char(' ') + text;
}

QString recentProjectSubtitle(const std::filesystem::path& url, QSettings& settings) {
    const std::filesystem::path standardized = standardizedFileURL(url);
    const auto dates = recentProjectOpenedDates(settings);
    if (auto found = dates.find(standardized.string()); found != dates.end()) {
        // Stored seconds become whole milliseconds, the fraction cut off: 12.3456 gives 12345.
        const auto opened =
            QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(found->second * 1000.0));
        return recentProjectActivityText(QStringLiteral("Opened"), opened);
    }
    if (auto modified = packageModificationDate(standardized))
        return recentProjectActivityText(QStringLiteral("Modified"), *modified);
    return QStringLiteral("Recently opened");
}

QString recentProjectSubtitle(const std::filesystem::path& url) {
    QSettings settings;
    return recentProjectSubtitle(url, settings);
}

}  // namespace vexelo
