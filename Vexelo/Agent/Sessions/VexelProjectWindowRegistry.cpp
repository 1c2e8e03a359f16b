/*
 * Keeps two maps by target ID, one of windows that have a store and one of windows still reading
 * their package, and answers lookups from them. Most operations prune first, which drops dead
 * entries and releases callbacks whose window closed early. Package lookups compare file
 * identities and fall back on standardized paths. Callbacks waiting for a window run inside
 * endOpeningWindow, so a window that got its store must be registered before that call for them to
 * find it.
 */
#include "Vexelo/Agent/Sessions/VexelProjectWindowRegistry.h"

#include <algorithm>
#include <exception>
#include <system_error>

#include "Vexelo/Foundation/FileURL.h"
#include "Vexelo/Model/TimelineSessionWriter.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

// The returned pointer is unowned: the lock lasts only for this call, so callers use the store at
// once and do not keep it. Null means the store's lifetime token has expired.
TimelineEditorStore* VexelProjectWindowRegistry::Entry::liveStore() const {
    const std::shared_ptr<TimelineEditorStore*> alive = store.lock();
    return alive ? *alive : nullptr;
}

// The base class is built before the member, so the message reads targetID before it is moved
// from.
VexelProjectWindowOpening::VexelProjectWindowOpening(std::string targetID)
    : std::runtime_error("The Vexelo window '" + targetID +
                         "' is still reading its project package. Try again in a moment."),
      m_targetID(std::move(targetID)) {}

VexelProjectWindowRegistry& VexelProjectWindowRegistry::shared() {
    static VexelProjectWindowRegistry registry;
    return registry;
}

VexelProjectWindowRegistry::VexelProjectWindowRegistry() : m_now(&Date::now) {}
VexelProjectWindowRegistry::~VexelProjectWindowRegistry() = default;

void VexelProjectWindowRegistry::setPlatform(std::shared_ptr<VexelProjectWindowPlatform> platform) {
    m_platform = std::move(platform);
}

void VexelProjectWindowRegistry::setClock(std::function<Date()> now) {
    // An empty function brings back the real clock, because m_now is called without a check.
    m_now = now ? std::move(now) : std::function<Date()>(&Date::now);
}

void VexelProjectWindowRegistry::noteOpeningWindow(const std::string& targetID,
                                                   const std::filesystem::path& packagePath,
                                                   const std::string& title, QObject* window) {
    // Noting the same target again refreshes its fields but keeps the callbacks already waiting on
    // it.
    OpeningWindow& opening = m_opening[targetID];
    opening.packagePath = standardizedFileURL(packagePath).string();
    opening.packageIdentity = fileIdentity(opening.packagePath);
    opening.title = title;
    opening.window = window;
    opening.since = m_now();
}

void VexelProjectWindowRegistry::endOpeningWindow(const std::string& targetID) {
    const auto found = m_opening.find(targetID);
    if (found == m_opening.end()) return;
    // The callbacks are moved out and the record erased before any of them runs. A callback can
    // then look up the same target without meeting the opening exception, and can change m_opening
    // without disturbing this function.
    std::vector<std::function<void()>> waiting = std::move(found->second.waiting);
    m_opening.erase(found);
    for (const std::function<void()>& then : waiting) then();
}

bool VexelProjectWindowRegistry::isOpening(const std::string& targetID) const {
    return m_opening.count(targetID) > 0;
}

void VexelProjectWindowRegistry::whenWindowOpened(const std::string& targetID,
                                                  std::function<void()> then) {
    const auto found = m_opening.find(targetID);
    // An unknown target counts as not opening, so `then` also runs here, before this call returns.
    if (found == m_opening.end()) return then();
    found->second.waiting.push_back(std::move(then));
}

// The result points at a map key and is valid only until that opening record is erased.
const std::string* VexelProjectWindowRegistry::openingWindowOf(
    const std::filesystem::path& packagePath) const {
    const std::string path = standardizedFileURL(packagePath).string();
    const std::optional<FileIdentity> identity = fileIdentity(path);
    // When both identities are known they decide alone, even if the path texts agree. When either
    // is missing, the standardized paths are compared.
    for (const auto& [id, opening] : m_opening)
        if (identity && opening.packageIdentity ? *opening.packageIdentity == *identity
                                                : opening.packagePath == path)
            return &id;
    return nullptr;
}

void VexelProjectWindowRegistry::throwIfOpening(const std::string& targetID) const {
    if (m_opening.count(targetID)) throw VexelProjectWindowOpening(targetID);
}

void VexelProjectWindowRegistry::refuseWhileOpening(const std::filesystem::path& packagePath) {
    // Pruning comes first so that a window closed during its read no longer blocks the package. It
    // may run waiting callbacks.
    prune();
    if (const std::string* id = openingWindowOf(packagePath)) throwIfOpening(*id);
}

void VexelProjectWindowRegistry::registerWindow(
    const std::string& targetID, TimelineEditorStore* store, QObject* window,
    const std::string& title, std::function<void(const TimelineProject&)> writeSession,
    decltype(Entry::queueSession) queueSession) {
    if (!store) return;
    Entry& entry = m_entries[targetID];
    entry.targetID = targetID;
    // The path comes from the store's project, and the identity is taken again at each
    // registration.
    entry.packagePath = standardizedFileURL(store->project().packageURL).string();
    entry.packageIdentity = fileIdentity(entry.packagePath);
    entry.title = title;
    entry.store = store->lifetime();
    entry.window = window;
    entry.lastActivityAt = m_now();
    // Both writers are replaced on every call, so refreshing an entry without them removes the
    // earlier ones.
    entry.writeSession = std::move(writeSession);
    entry.queueSession = std::move(queueSession);
}

bool VexelProjectWindowRegistry::writeSessionThroughWindow(const TimelineEditorStore& store) {
    prune();
    // Entries are matched by the store's address. One without a writer is passed over and the
    // search goes on; a writer's exception reaches the caller.
    for (const auto& [id, entry] : m_entries)
        if (entry.liveStore() == &store && entry.writeSession) {
            entry.writeSession(store.project());
            return true;
        }
    return false;
}

bool VexelProjectWindowRegistry::saveSessionThroughWindow(
    const TimelineEditorStore& store,
    std::function<void(const std::optional<std::string>& error)> done) {
    prune();
    for (const auto& [id, entry] : m_entries)
        if (entry.liveStore() == &store && entry.queueSession) {
            // `done` is moved only on the path that returns true. After false it has not been
            // called, and the caller has to report the outcome itself.
            entry.queueSession(store.project(), std::move(done));
            return true;
        }
    return false;
}

void VexelProjectWindowRegistry::unregister(const std::string& targetID) {
    m_entries.erase(targetID);
}

void VexelProjectWindowRegistry::prune() {
    // Dead entries go first, so callbacks released below do not find them.
    std::erase_if(m_entries, [](const auto& item) { return item.second.store.expired(); });
    // A window closed while it read its package opens nothing: what waited for it goes on.
    std::vector<std::string> closed;
    // The IDs are collected before any window is ended, since ending one erases from this map and
    // its callbacks may change it further. An ID that has gone by then is ignored.
    for (const auto& [id, opening] : m_opening)
        if (!opening.window) closed.push_back(id);
    for (const std::string& id : closed) endOpeningWindow(id);
}

TimelineEditorStore* VexelProjectWindowRegistry::storeForTarget(const std::string& targetID) {
    prune();
    // The opening state wins over a registered entry with the same ID.
    throwIfOpening(targetID);
    const auto found = m_entries.find(targetID);
    return found == m_entries.end() ? nullptr : found->second.liveStore();
}

// The pointers lead into map nodes: adding other entries leaves them valid, erasing their own
// entry does not. Fetch them after prune and do not keep them across another one.
std::vector<VexelProjectWindowRegistry::Entry*> VexelProjectWindowRegistry::entriesOfPackage(
    const std::filesystem::path& packagePath) {
    const std::string path = standardizedFileURL(packagePath).string();
    const std::optional<FileIdentity> identity = fileIdentity(path);
    std::vector<Entry*> matches;
    for (auto& [id, entry] : m_entries)
        if (identity && entry.packageIdentity ? *entry.packageIdentity == *identity
                                              : entry.packagePath == path)
            matches.push_back(&entry);
    return matches;
}

std::optional<std::string> VexelProjectWindowRegistry::windowTarget(
    const std::filesystem::path& packagePath) {
    refuseWhileOpening(packagePath);
    return shownWindowTarget(packagePath);
}

std::optional<std::string> VexelProjectWindowRegistry::shownWindowTarget(
    const std::filesystem::path& packagePath) {
    prune();
    const std::string path = standardizedFileURL(packagePath).string();
    const std::vector<Entry*> matches = entriesOfPackage(packagePath);
    // Guessing between two windows could act on the wrong editor, so the caller is made to name
    // one.
    if (matches.size() >= 2)
        throw VexelAgentError::ambiguousTarget(
            "Multiple open Vexelo windows point at '" + path +
            "'. Use an explicit targetID from vexelo_list_open_projects.");
    if (matches.empty()) return std::nullopt;
    return matches.front()->targetID;
}

std::vector<TimelineEditorStore*> VexelProjectWindowRegistry::storesForPackagePath(
    const std::filesystem::path& packagePath) {
    refuseWhileOpening(packagePath);
    prune();
    std::vector<TimelineEditorStore*> stores;
    for (const Entry* entry : entriesOfPackage(packagePath)) stores.push_back(entry->liveStore());
    return stores;
}

std::vector<VexelOpenWindowSnapshot> VexelProjectWindowRegistry::openWindows() {
    prune();
    const bool applicationActive = m_platform && m_platform->isApplicationActive();
    std::vector<VexelOpenWindowSnapshot> snapshots;
    for (const auto& [id, entry] : m_entries) {
        // The store is used without a null check, which relies on the prune above having removed
        // expired entries.
        const TimelineEditorStore* store = entry.liveStore();
        VexelOpenWindowSnapshot snapshot;
        snapshot.targetID = entry.targetID;
        snapshot.packagePath = entry.packagePath;
        snapshot.title = entry.title;
        // Unsaved means only that the revisions differ; the projects themselves are not compared.
        snapshot.hasUnsavedChanges = store->project().revision != store->lastSavedRevision();
        snapshot.playhead = store->project().playhead;
        snapshot.duration = store->project().duration;
        snapshot.isKeyWindow = entry.window && m_platform && m_platform->isKeyWindow(entry.window);
        snapshot.isFrontmostApp = applicationActive;
        snapshot.lastActivityAt = entry.lastActivityAt;
        snapshots.push_back(std::move(snapshot));
    }
    // Listed as it is, without waiting for its read: nothing of its project is known yet.
    for (const auto& [id, opening] : m_opening) {
        VexelOpenWindowSnapshot snapshot;
        snapshot.targetID = id;
        snapshot.packagePath = opening.packagePath;
        snapshot.title = opening.title;
        snapshot.isOpening = true;
        snapshot.isKeyWindow =
            opening.window && m_platform && m_platform->isKeyWindow(opening.window);
        snapshot.isFrontmostApp = applicationActive;
        snapshot.lastActivityAt = opening.since;
        snapshots.push_back(std::move(snapshot));
    }
    // A key window active at 11:00 comes before another active at 12:00. On equal keys the stable
    // sort keeps the order built above: windows with stores by target ID, then opening ones.
    std::stable_sort(snapshots.begin(), snapshots.end(), [](const auto& a, const auto& b) {
        if (a.isKeyWindow != b.isKeyWindow) return a.isKeyWindow;
        return a.lastActivityAt > b.lastActivityAt;
    });
    return snapshots;
}

bool VexelProjectWindowRegistry::activateWindow(const std::filesystem::path& packageURL) {
    prune();
    const std::vector<Entry*> matches = entriesOfPackage(packageURL);
    if (matches.empty()) return false;
    // Several windows on one package are no error here: the first by target ID is raised. Windows
    // still reading are not considered.
    Entry& entry = *matches.front();
    if (!entry.window || !m_platform) return false;
    m_platform->activate(entry.window);
    // The activity time moves only when a window was really handed to the platform.
    entry.lastActivityAt = m_now();
    return true;
}

std::vector<VexelUnsavedEditor> saveOpenEditors(VexelProjectWindowRegistry& registry) {
    registry.prune();
    std::vector<VexelUnsavedEditor> failures;
    for (const auto& [id, entry] : registry.entries()) {
        TimelineEditorStore* store = entry.liveStore();
        if (store->project().revision == store->lastSavedRevision()) continue;
        // Each editor has its own try block, so one failed save does not keep the others from
        // being written.
        try {
            if (entry.writeSession)
                entry.writeSession(store->project());
            else
                saveTimelineSession(store->project(), store->musicCatalog().get());
            // Reached only when the write did not throw, so a failed editor still counts as
            // unsaved and is tried again by the next call.
            store->markSaved();
        } catch (const std::exception& error) {
            failures.push_back({entry.targetID, entry.title, entry.packagePath, error.what()});
        }
    }
    return failures;
}

}  // namespace vexelo
