/*
 * Finds which background pictures the project's versions still name and deletes the other
 * "background-" files from the package's "assets" folder. Names pass through packageRelativeKey
 * before they are compared, so different spellings of one path count as the same file. The names
 * in the store are gathered on the calling thread, then the saved session is read and the files
 * are removed on a detached one, which works on copies alone.
 */
#include "Vexelo/Editor/Features/Background/BackgroundImageCleanup.h"

#include <system_error>
#include <thread>

#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineSessionDocument.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

constexpr std::string_view backgroundImagePrefix = "background-";

// "./assets//background-a.png" and "assets/background-a.png" name one file.
std::string packageRelativeKey(const std::string& path) {
    // The path is tidied as text, without touching the disk: "assets/x/../background-a.png"
    // becomes "assets/background-a.png" whether or not the file exists.
    return std::filesystem::path(path).lexically_normal().generic_string();
}

// The mode is not looked at: a picture stays in use while the background shows a colour or
// gradient, as long as its path is still set.
void addBackgroundImage(std::set<std::string>& names, const TimelineBackgroundSettings& settings) {
    if (settings.imageAssetPath) names.insert(packageRelativeKey(*settings.imageAssetPath));
}

}  // namespace

std::set<std::string> backgroundImagesInUse(const TimelineEditorStore& store,
                                            BackgroundImageVersions versions) {
    std::set<std::string> names;
    addBackgroundImage(names, store.project().backgroundSettings);
    if (versions == BackgroundImageVersions::currentOnly) return names;
    for (const TimelineEditorStore::History* history : {&store.undoStack(), &store.redoStack()})
        for (std::size_t i = 0; i < history->size(); ++i)
            addBackgroundImage(names, (*history)[i].backgroundSettings);
    return names;
}

std::vector<std::string> removeUnusedBackgroundImages(const std::filesystem::path& package,
                                                      const std::set<std::string>& inUse) {
    std::vector<std::string> removed;
    if (package.empty()) return removed;
    std::set<std::string> kept;
    // Normalised again because a caller may pass any spelling, while the loop below looks up plain
    // "assets/<name>" keys.
    for (const std::string& name : inUse) kept.insert(packageRelativeKey(name));
    try {
        if (const std::optional<TimelineSessionDocument> saved =
                readTimelineSessionDocument(package);
            saved && saved->backgroundSettings)
            addBackgroundImage(kept, *saved->backgroundSettings);
    } catch (const std::exception&) {
        return removed;  // what the saved version names is unknown: keep everything
    }
    std::error_code error;
    // A missing "assets" folder sets `error`, so the loop does not run and nothing is removed.
    for (std::filesystem::directory_iterator it(package / "assets", error), end;
         !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(backgroundImagePrefix)) continue;
        std::error_code kind;
        // is_regular_file follows links, so symlinks need their own test to be left alone.
        if (!it->is_regular_file(kind) || it->is_symlink(kind)) continue;
        const std::string relative = "assets/" + name;
        if (kept.contains(relative)) continue;
        std::error_code gone;
        // A file that could not be deleted is left out of the result and the loop goes on.
        if (std::filesystem::remove(it->path(), gone)) removed.push_back(relative);
    }
    return removed;
}

void removeUnusedBackgroundImagesLater(const TimelineEditorStore& store,
                                       BackgroundImageVersions versions) {
    const std::filesystem::path package = store.project().packageURL;
    if (package.empty()) return;
    // `inUse` is computed here, before the thread starts, so the thread never reads the store
    // while it is being edited.
    std::thread([package, inUse = backgroundImagesInUse(store, versions)] {
        removeUnusedBackgroundImages(package, inUse);
    }).detach();
}

}  // namespace vexelo
