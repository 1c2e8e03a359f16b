#pragma once

// The open "Project" windows as agents see them: each editor window registers its store under
// its target ID. Stores and windows are held weakly, so a closed window's project is never kept
// alive; an entry whose store has gone is dropped by the next operation.

#include <QObject>
#include <QPointer>
#include <QString>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Vexelo/Foundation/Date.h"
#include "Vexelo/Foundation/FileIdentity.h"
#include "Vexelo/Protocol/Agent/VexelProjectSummary.h"

namespace vexelo {

class TimelineEditorStore;
struct TimelineProject;

// What only the window system can tell or do; the program installs the Qt Widgets one.
class VexelProjectWindowPlatform {
public:
    virtual ~VexelProjectWindowPlatform() = default;
    virtual bool isKeyWindow(QObject* window) const = 0;
    virtual bool isApplicationActive() const = 0;
    // Activates the application, ignoring other applications, and makes `window` key and front.
    virtual void activate(QObject* window) = 0;
};

// A lookup met a window still reading its package: the caller runs again once the window has
// its store (VexelProjectWindowRegistry::whenWindowOpened), rather than waiting for the read.
class VexelProjectWindowOpening : public std::runtime_error {
public:
    explicit VexelProjectWindowOpening(std::string targetID);
    const std::string& targetID() const { return m_targetID; }

private:
    std::string m_targetID;
};

class VexelProjectWindowRegistry {
public:
    struct Entry {
        std::string targetID;
        std::string packagePath;
        // The package folder's, when it was there at registration: a package is the same
        // whichever link or spelling names it.
        std::optional<FileIdentity> packageIdentity;
        std::string title;
        // Expires with the store (TimelineEditorStore::lifetime).
        std::weak_ptr<TimelineEditorStore*> store;
        QPointer<QObject> window;
        Date lastActivityAt;
        // How the window writes its project's session file, when it writes on a worker of its
        // own: see `writeSessionThroughWindow`.
        std::function<void(const TimelineProject&)> writeSession;
        // The same on the window's worker: `done` hears on the main thread, with the failure's
        // text if any, once the file is written. See `saveSessionThroughWindow`.
        std::function<void(const TimelineProject&,
                           std::function<void(const std::optional<std::string>& error)> done)>
            queueSession;

        TimelineEditorStore* liveStore() const;
    };

    // Main thread only.
    static VexelProjectWindowRegistry& shared();

    VexelProjectWindowRegistry();
    ~VexelProjectWindowRegistry();
    VexelProjectWindowRegistry(const VexelProjectWindowRegistry&) = delete;
    VexelProjectWindowRegistry& operator=(const VexelProjectWindowRegistry&) = delete;

    // Without a platform no window is key, the application counts as inactive and activation
    // finds no window to raise.
    void setPlatform(std::shared_ptr<VexelProjectWindowPlatform> platform);
    void setClock(std::function<Date()> now);
    // A window still reading its package. It is listed meanwhile, and a lookup that would find
    // it throws VexelProjectWindowOpening rather than answer none (after which an agent would
    // open a second store on the package).
    void noteOpeningWindow(const std::string& targetID, const std::filesystem::path& packagePath,
                           const std::string& title, QObject* window);
    // The window has its store, or opens none: what waited for it runs.
    void endOpeningWindow(const std::string& targetID);
    bool isOpening(const std::string& targetID) const;
    // Runs `then` once the window `targetID` no longer reads its package; at once when it does not.
    void whenWindowOpened(const std::string& targetID, std::function<void()> then);
    // Throws VexelProjectWindowOpening when a window still reads the package: for a change of the
    // package that must not run under that read.
    void refuseWhileOpening(const std::filesystem::path& packagePath);

    // Puts or refreshes the entry of `targetID`; nothing without a store.
    // `writeSession`, when given, writes a project of the store after what the window has
    // queued for its worker, and throws on failure.
    void registerWindow(const std::string& targetID, TimelineEditorStore* store, QObject* window,
                        const std::string& title,
                        std::function<void(const TimelineProject&)> writeSession = {},
                        decltype(Entry::queueSession) queueSession = {});
    void unregister(const std::string& targetID);
    void prune();

    // Throws VexelProjectWindowOpening for a window still reading its package.
    TimelineEditorStore* storeForTarget(const std::string& targetID);
    // The one window showing the package; throws VexelAgentError (ambiguousTarget) when two or
    // more do, and VexelProjectWindowOpening while one still reads it.
    std::optional<std::string> windowTarget(const std::filesystem::path& packagePath);
    // The same among the windows that have their stores already, without waiting for those
    // still reading their packages.
    std::optional<std::string> shownWindowTarget(const std::filesystem::path& packagePath);
    // Throws VexelProjectWindowOpening while a window still reads the package.
    std::vector<TimelineEditorStore*> storesForPackagePath(
        const std::filesystem::path& packagePath);
    // Key window first, then the most recently active; a window still reading its package is
    // among them, marked as opening.
    std::vector<VexelOpenWindowSnapshot> openWindows();
    bool activateWindow(const std::filesystem::path& packageURL);
    // Writes the store's project to its session file through the window that shows it, after
    // what that window's worker still has to write, so that an older copy of the window's never
    // lands over it. False, and nothing written, when no window with a writer shows the store.
    bool writeSessionThroughWindow(const TimelineEditorStore& store);
    // The same without waiting: the window's worker writes the project as it is now, after what
    // it still has to write, and `done` hears on the main thread once it has. False, and nothing
    // written, when no window that writes on its worker shows the store.
    bool saveSessionThroughWindow(
        const TimelineEditorStore& store,
        std::function<void(const std::optional<std::string>& error)> done);

    const std::map<std::string, Entry>& entries() const { return m_entries; }

private:
    // The entries showing the package at `packagePath`.
    std::vector<Entry*> entriesOfPackage(const std::filesystem::path& packagePath);

    struct OpeningWindow {
        std::string packagePath;
        std::optional<FileIdentity> packageIdentity;
        std::string title;
        QPointer<QObject> window;
        Date since;
        std::vector<std::function<void()>> waiting;
    };
    // The window still reading the package, if one is.
    const std::string* openingWindowOf(const std::filesystem::path& packagePath) const;
    void throwIfOpening(const std::string& targetID) const;

    std::map<std::string, Entry> m_entries;
    std::map<std::string, OpeningWindow> m_opening;
    std::shared_ptr<VexelProjectWindowPlatform> m_platform;
    std::function<Date()> m_now;
};

// One editor whose project could not be saved.
struct VexelUnsavedEditor {
    std::string targetID;
    std::string title;
    std::string packagePath;
    std::string message;

    bool operator==(const VexelUnsavedEditor&) const = default;
};

// Saves the editing state of every open editor with unsaved changes and marks it saved; returns
// the editors whose save failed, with the failure's text, so that quitting can ask first.
std::vector<VexelUnsavedEditor> saveOpenEditors(VexelProjectWindowRegistry& registry);

}  // namespace vexelo
