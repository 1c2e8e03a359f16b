#include "Vexelo/App/RecordingWindow/RecentProjects.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>

#include "Vexelo/Agent/Requests/MenuBarState.h"
#include "Vexelo/Agent/Requests/RecentPackages.h"
#include "Vexelo/Agent/Requests/VexelRequestBus.h"
#include "Vexelo/App/RecordingWindow/DesktopRecentlyUsed.h"
#include "Vexelo/App/RecordingWindow/RecordingOutputLocations.h"
#include "Vexelo/Capture/Telemetry/RecordingPackageLocation.h"
#include "Vexelo/Capture/Telemetry/RecordingTakeLock.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"
#include "Vexelo/Foundation/FileURL.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Model/TimelineSessionDocument.h"

namespace vexelo {

namespace {

// The settings to use for one call: the environment's, or the application's for the call's
// length.
class RecentSettingsAccess {
public:
    explicit RecentSettingsAccess(const RecentProjectsEnvironment& environment)
        : m_settings(environment.settings) {
        if (!m_settings) {
            m_owned = std::make_unique<QSettings>();
            m_settings = m_owned.get();
        }
    }
    QSettings& operator*() const { return *m_settings; }

private:
    QSettings* m_settings;
    std::unique_ptr<QSettings> m_owned;
};

QString recentSettingsKey(std::string_view key) {
    return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

bool hasProjectPackageExtension(const std::filesystem::path& url) {
    return isRecordingPackageURL(url);
}

// Whether a component of the path carries a package extension: only such a file can stand for
// a package.
bool namesPackageOrItsContents(const std::filesystem::path& path) {
    for (const auto& component : path)
        if (isRecordingPackageURL(component)) return true;
    return false;
}

struct DesktopRecentDocument {
    std::filesystem::path path;
    QDateTime used;
};

std::vector<std::filesystem::path> readRecentPackageDocuments(const QByteArray& bytes) {
    std::vector<DesktopRecentDocument> documents;
    QXmlStreamReader xml(bytes);
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("xbel")) return {};
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("bookmark")) {
            xml.skipCurrentElement();
            continue;
        }
        const QXmlStreamAttributes attributes = xml.attributes();
        const QUrl url(attributes.value(QLatin1String("href")).toString(), QUrl::StrictMode);
        QDateTime used;
        for (const char* name : {"added", "modified", "visited"}) {
            const QDateTime at = QDateTime::fromString(
                attributes.value(QLatin1String(name)).toString(), Qt::ISODateWithMs);
            if (at.isValid() && (!used.isValid() || at > used)) used = at;
        }
        xml.skipCurrentElement();
        if (!url.isValid() || !url.isLocalFile()) continue;
        std::filesystem::path path(url.toLocalFile().toStdString());
        if (namesPackageOrItsContents(path)) documents.push_back({std::move(path), used});
    }
    if (xml.hasError()) return {};
    // Most recently used first; a bookmark without a time keeps the file's order, after the
    // others.
    std::stable_sort(documents.begin(), documents.end(),
                     [](const DesktopRecentDocument& a, const DesktopRecentDocument& b) {
                         if (a.used.isValid() != b.used.isValid()) return a.used.isValid();
                         return a.used > b.used;
                     });
    std::vector<std::filesystem::path> paths;
    std::set<std::string> seen;
    for (auto& document : documents)
        if (seen.insert(document.path.string()).second) paths.push_back(std::move(document.path));
    return paths;
}

std::vector<std::filesystem::path> storedURLsIn(QSettings& settings) {
    std::vector<std::filesystem::path> urls;
    const QVariant stored = settings.value(recentSettingsKey(recentProjectPathsKey));
    if (stored.typeId() != QMetaType::QStringList && stored.typeId() != QMetaType::QVariantList &&
        stored.typeId() != QMetaType::QString)
        return urls;
    for (const QString& path : stored.toStringList()) urls.emplace_back(path.toStdString());
    return urls;
}

// What a listing reads of the settings.
struct RecentSettingsValues {
    std::vector<std::filesystem::path> stored;
    std::map<std::string, double> openedDates;
};

RecentSettingsValues recentSettingsValues(QSettings& settings) {
    return {storedURLsIn(settings), recentProjectOpenedDates(settings)};
}

std::vector<std::filesystem::path> moviesFolderPackages(
    const std::function<std::optional<std::filesystem::path>()>& moviesFolder) {
    if (!moviesFolder) return {};
    const auto movies = moviesFolder();
    if (!movies) return {};
    const QDir folder(QString::fromStdString((*movies / "Vexelo").string()));
    if (!folder.exists()) return {};
    std::vector<std::filesystem::path> packages;
    for (const QString& name :
         folder.entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort)) {
        const std::filesystem::path entry = *movies / "Vexelo" / name.toStdString();
        if (hasProjectPackageExtension(entry)) packages.push_back(entry);
    }
    sortPackagesByModificationDate(packages);
    return packages;
}

// The first sidecar of a take holds no event: anything larger than this is a stopped one's.
constexpr std::uintmax_t largestFirstSidecarBytes = 1 << 20;

// A take whose process died before it stopped, never opened since: its movie without a
// sidecar, or with the sidecar of its first moment, and no saved edits (an opened take is
// noted, and listed as any other). One that still records looks the same, but its process holds
// it.
bool isInterruptedTake(const std::filesystem::path& package) {
    namespace fs = std::filesystem;
    if (recordingTakeState(package) != RecordingTakeState::none) return false;
    std::error_code error;
    if (fs::exists(fs::symlink_status(package / timelineSessionFileName, error))) return false;
    const fs::path sidecarURL = RecordingTelemetrySidecar::resolveURL(package);
    const fs::file_status sidecar = fs::symlink_status(sidecarURL, error);
    if (!fs::exists(sidecar))
        return fs::is_regular_file(fs::symlink_status(package / "recording.mov", error));
    // Nothing but a small regular file is read: a FIFO would hold the listing for ever.
    if (!fs::is_regular_file(sidecar)) return false;
    const std::uintmax_t size = fs::file_size(sidecarURL, error);
    if (error || size > largestFirstSidecarBytes) return false;
    try {
        return RecordingTelemetrySidecar::read(sidecarURL).isFirstOfTake();
    } catch (const std::exception&) {
        return false;
    }
}

struct RecentListing {
    std::vector<std::filesystem::path> urls;
    // Those of `urls` whose take was never stopped.
    std::set<std::filesystem::path> interrupted;
};

RecentListing recentURLsFrom(
    int limit, std::vector<std::filesystem::path> candidates,
    const std::function<std::vector<std::filesystem::path>()>& recentDocumentURLs,
    const std::function<std::optional<std::filesystem::path>()>& moviesFolder) {
    if (limit <= 0) return {};
    RecentListing listing;
    const std::vector<std::filesystem::path> movies = moviesFolderPackages(moviesFolder);
    // A take that was never stopped was never opened, so never noted: it comes first, or the
    // user would need its path to find it. Only the newest packages are looked into.
    std::vector<std::filesystem::path> interrupted;
    for (std::size_t i = 0; i < movies.size() && i < std::size_t(maximumRecentProjectCount); ++i)
        if (isInterruptedTake(movies[i])) interrupted.push_back(movies[i]);
    candidates.insert(candidates.begin(), interrupted.begin(), interrupted.end());
    if (recentDocumentURLs)
        for (auto& url : recentDocumentURLs()) candidates.push_back(std::move(url));
    candidates.insert(candidates.end(), movies.begin(), movies.end());
    std::set<std::string> seen;
    listing.urls = validRecentPackageURLs(candidates, seen);
    if (listing.urls.size() > static_cast<std::size_t>(limit)) listing.urls.resize(limit);
    for (const std::filesystem::path& take : interrupted)
        listing.interrupted.insert(standardizedFileURL(take));
    return listing;
}

// "Opened …" from the stored opened time, else "Modified …" from the package, else "Recently
// opened".
QString activityLabelFrom(const std::filesystem::path& url,
                          const std::map<std::string, double>& openedDates) {
    const std::filesystem::path standardized = standardizedFileURL(url);
    if (auto found = openedDates.find(standardized.string()); found != openedDates.end())
        return recentProjectActivityText(
            QStringLiteral("Opened"),
            QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(found->second * 1000.0)));
    if (auto modified = packageModificationDate(standardized))
        return recentProjectActivityText(QStringLiteral("Modified"), *modified);
    return QStringLiteral("Recently opened");
}

}  // namespace

std::filesystem::path desktopRecentlyUsedFile() {
    return std::filesystem::path(
               QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                   .toStdString()) /
           "recently-used.xbel";
}

std::vector<std::filesystem::path> desktopRecentPackageDocuments(
    const std::filesystem::path& xbel) {
    // The chooser asks on every refresh: the file is read again only when it changed. Listings
    // run on workers, one at a time here; never destroyed, as one may still run at the exit.
    struct Cache {
        std::filesystem::path file;
        QDateTime modified;
        qint64 size = -1;
        std::vector<std::filesystem::path> documents;
    };
    static auto* const guarded = new std::pair<std::mutex, Cache>;
    const std::lock_guard lock(guarded->first);
    Cache& cache = guarded->second;
    const QFileInfo info(QString::fromStdString(xbel.string()));
    if (!info.isFile() || info.size() > maximumDesktopRecentlyUsedBytes) return {};
    if (cache.file == xbel && cache.size == info.size() && cache.modified == info.lastModified())
        return cache.documents;
    // What is there may have changed since it was looked at, into a FIFO or a link.
    const std::optional<QByteArray> bytes = readDesktopRecentlyUsedBytes(xbel);
    if (!bytes) return {};
    cache = {xbel, info.lastModified(), info.size(), readRecentPackageDocuments(*bytes)};
    return cache.documents;
}

DesktopRecentNoteQueue& desktopRecentNotes() {
    // Never destroyed: a note that the disk holds up must not hold the exit.
    static auto* const notes = new DesktopRecentNoteQueue;
    return *notes;
}

RecentProjectsEnvironment RecentProjectsEnvironment::application() {
    RecentProjectsEnvironment environment;
    environment.moviesFolder = &userMoviesFolder;
    environment.recentDocumentURLs = [] {
        return desktopRecentPackageDocuments(desktopRecentlyUsedFile());
    };
    // Off the GUI thread, one write at a time: the file is merged and renamed over, never
    // written in place.
    environment.noteRecentDocumentURL = [](const std::filesystem::path& package) {
        desktopRecentNotes().post([xbel = desktopRecentlyUsedFile(), package,
                                   now = QDateTime::currentDateTimeUtc()] {
            const DesktopRecentNote note =
                noteDesktopRecentDocument(xbel, package, QStringLiteral("inode/directory"),
                                          {QStringLiteral("Vexelo"), desktopRecentExec}, now);
            if (note.result == DesktopRecentNoteResult::leftAlone)
                Logger("RecentProjects")
                    .info("The desktop's recently-used file was left as it is: {}", note.reason);
        });
    };
    environment.now = [] {
        return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    };
    return environment;
}

void recordRecentProject(const std::filesystem::path& packageURL,
                         const RecentProjectsEnvironment& environment) {
    const std::filesystem::path standardized = standardizedFileURL(packageURL);
    const QString key = QString::fromStdString(standardized.string());
    if (environment.noteRecentDocumentURL) environment.noteRecentDocumentURL(standardized);

    RecentSettingsAccess settings(environment);
    QStringList paths = (*settings).value(recentSettingsKey(recentProjectPathsKey)).toStringList();
    paths.removeAll(key);
    paths.prepend(key);
    while (paths.size() > maximumRecentProjectCount) paths.removeLast();
    (*settings).setValue(recentSettingsKey(recentProjectPathsKey), paths);

    const auto stored = recentProjectOpenedDates(*settings);
    QVariantMap dates;
    for (const auto& [path, seconds] : stored) {
        const QString storedKey = QString::fromStdString(path);
        if (paths.contains(storedKey)) dates.insert(storedKey, seconds);
    }
    dates.insert(
        key, environment.now ? environment.now() : QDateTime::currentMSecsSinceEpoch() / 1000.0);
    (*settings).setValue(recentSettingsKey(recentProjectOpenedDatesKey), dates);
    (*settings).sync();

    VexelRequestBus& bus = environment.bus ? *environment.bus : VexelRequestBus::shared();
    bus.post(VexelRequestName::recentProjectsChanged);
}

void recordRecentProject(const std::filesystem::path& packageURL) {
    recordRecentProject(packageURL, RecentProjectsEnvironment::application());
}

std::vector<std::filesystem::path> storedRecentProjectURLs(
    const RecentProjectsEnvironment& environment) {
    RecentSettingsAccess settings(environment);
    return storedURLsIn(*settings);
}

std::vector<std::filesystem::path> moviesFolderProjectURLs(
    const RecentProjectsEnvironment& environment) {
    return moviesFolderPackages(environment.moviesFolder);
}

std::vector<std::filesystem::path> recentProjectURLs(int limit,
                                                     const RecentProjectsEnvironment& environment) {
    if (limit <= 0) return {};
    return recentURLsFrom(limit, storedRecentProjectURLs(environment),
                          environment.recentDocumentURLs, environment.moviesFolder)
        .urls;
}

std::vector<std::filesystem::path> recentProjectURLs(int limit) {
    return recentProjectURLs(limit, RecentProjectsEnvironment::application());
}

std::function<std::vector<RecentProjectRow>()> recentProjectRowsJob(
    int limit, const RecentProjectsEnvironment& environment) {
    std::optional<RecentSettingsValues> values;
    if (environment.settings) values = recentSettingsValues(*environment.settings);
    return [limit, values = std::move(values), documents = environment.recentDocumentURLs,
            movies = environment.moviesFolder] {
        std::vector<RecentProjectRow> rows;
        if (limit <= 0) return rows;
        // The application's settings are read here, on the job's thread, from the disk.
        RecentSettingsValues read;
        if (values) {
            read = *values;
        } else {
            QSettings settings;
            read = recentSettingsValues(settings);
        }
        RecentListing listing = recentURLsFrom(limit, std::move(read.stored), documents, movies);
        for (auto& url : listing.urls) {
            QString label = activityLabelFrom(url, read.openedDates);
            if (listing.interrupted.count(url))
                if (const auto modified = packageModificationDate(url))
                    label = recentProjectActivityText(QStringLiteral("Interrupted"), *modified);
            rows.push_back({std::move(url), std::move(label)});
        }
        return rows;
    };
}

QString recentProjectActivityLabel(const std::filesystem::path& url,
                                   const RecentProjectsEnvironment& environment) {
    RecentSettingsAccess settings(environment);
    return activityLabelFrom(url, recentProjectOpenedDates(*settings));
}

QString invalidProjectPackageInformativeText() {
    return QStringLiteral("Please choose a ") +
           QString::fromStdString(packageExtensionsDisplayList()) + QStringLiteral(" package.");
}

}  // namespace vexelo
