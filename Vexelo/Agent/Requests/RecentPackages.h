#pragma once

// The small operations that describe and order recent project packages, and the two settings
// the recent list keeps. Main thread only; every call reads the settings and the file system
// again.

#include <QDateTime>
#include <QString>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class QSettings;

namespace vexelo {

inline constexpr std::string_view recentProjectPathsKey = "Vexel.RecentProjectPaths";
inline constexpr std::string_view recentProjectOpenedDatesKey = "Vexel.RecentProjectOpenedDates";

// Each URL's standardized package, kept when it has a package extension, exists, and its path is
// not in `taken` yet (it is then added). Input order, each package once.
std::vector<std::filesystem::path> validRecentPackageURLs(
    const std::vector<std::filesystem::path>& urls, std::set<std::string>& taken);

// The content modification time; none when it cannot be read.
std::optional<QDateTime> packageModificationDate(const std::filesystem::path& url);

// Stable, newest first; unreadable dates count as the distant past.
void sortPackagesByModificationDate(std::vector<std::filesystem::path>& urls);

// Path text to seconds since 1970; empty when the stored value is missing or not a dictionary
// of numbers.
std::map<std::string, double> recentProjectOpenedDates(QSettings& settings);

// The prefix, a blank and the date in the user's locale (medium date, short time).
QString recentProjectActivityText(const QString& prefix, const QDateTime& date);

// "Opened …" from the stored opened time, else "Modified …" from the package, else "Recently
// opened".
QString recentProjectSubtitle(const std::filesystem::path& url, QSettings& settings);
QString recentProjectSubtitle(const std::filesystem::path& url);

}  // namespace vexelo
