#pragma once

// The store behind the start chooser's recent list: every package the application opens is
// noted with its opened time; the list is built from the takes of the "Vexelo" folder of the
// user's videos folder that were never stopped, those noted, the desktop's recent documents and
// the other packages of that folder, each existing package once.
// Two settings are its whole state, read anew on every call. Main thread only, but for the job
// of recentProjectRowsJob, which reads the disk and so runs on a worker.

#include <QString>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QSettings;

namespace vexelo {

class DesktopRecentNoteQueue;
class VexelRequestBus;

// Where the store reads and writes; `application()` is the application's own.
struct RecentProjectsEnvironment {
    // None: the application's settings.
    QSettings* settings = nullptr;
    // The user's videos folder; none when the desktop names none. Also called on a worker.
    std::function<std::optional<std::filesystem::path>()> moviesFolder;
    // The desktop's recent documents of the application (also called on a worker), and noting
    // one there.
    std::function<std::vector<std::filesystem::path>()> recentDocumentURLs;
    std::function<void(const std::filesystem::path&)> noteRecentDocumentURL;
    // Seconds since 1970.
    std::function<double()> now;
    // None: the shared bus.
    VexelRequestBus* bus = nullptr;

    static RecentProjectsEnvironment application();
};

inline constexpr int maximumRecentProjectCount = 8;

// The command a launcher runs for a bookmark this application notes in the desktop's file: the
// desktop file's ("Vexelo %F") for the one file, quoted as the file keeps it.
inline const QString desktopRecentExec = QStringLiteral("'Vexelo %f'");

void recordRecentProject(const std::filesystem::path& packageURL,
                         const RecentProjectsEnvironment& environment);
void recordRecentProject(const std::filesystem::path& packageURL);

std::vector<std::filesystem::path> recentProjectURLs(int limit,
                                                     const RecentProjectsEnvironment& environment);
std::vector<std::filesystem::path> recentProjectURLs(int limit);

// A row of the start chooser's recent list: the package and its activity line.
struct RecentProjectRow {
    std::filesystem::path url;
    QString activityLabel;
    bool operator==(const RecentProjectRow&) const = default;
};

// recentProjectURLs with each package's activity line, as a job for any thread. The
// environment's settings, which belong to the calling thread, are read now (from memory); without
// any, the job reads the application's itself. The job keeps copies of the environment's
// callbacks, not the environment. A take in the videos folder's "Vexelo" folder that was never
// stopped (its process died) comes first, its line "Interrupted …"; one that still records, in
// this process or another, is no such take.
std::function<std::vector<RecentProjectRow>()> recentProjectRowsJob(
    int limit, const RecentProjectsEnvironment& environment);

std::vector<std::filesystem::path> storedRecentProjectURLs(
    const RecentProjectsEnvironment& environment);
std::vector<std::filesystem::path> moviesFolderProjectURLs(
    const RecentProjectsEnvironment& environment);

// The desktop's recently used files ("recently-used.xbel" in the XDG data folder, kept by GTK
// and the desktops that share it): the local files at or inside a project package, most
// recently used first, each once as the file names it. A missing, unreadable, oversized or
// malformed file gives none. Any thread.
std::vector<std::filesystem::path> desktopRecentPackageDocuments(const std::filesystem::path& xbel);
// Where the desktop keeps that file.
std::filesystem::path desktopRecentlyUsedFile();
// The one worker the application's notes in that file go through, for the whole run.
DesktopRecentNoteQueue& desktopRecentNotes();

// "Opened …", "Modified …" or "Recently opened".
QString recentProjectActivityLabel(const std::filesystem::path& url,
                                   const RecentProjectsEnvironment& environment);

// "Please choose a .vexelo or .kelvar package."
QString invalidProjectPackageInformativeText();

}  // namespace vexelo
