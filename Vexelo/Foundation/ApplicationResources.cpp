/*
 * Works out the resources and caches folders on first request and remembers each in a
 * function-local static. Getters and setters share one mutex and pass paths by value, so a path
 * already handed out does not change when a setter runs later. A setter called before the first
 * getter spares the lookup.
 */
#include "Vexelo/Foundation/ApplicationResources.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <system_error>

namespace vexelo {

namespace {

// Built on first use, so a call made while other static objects are being initialised still finds
// a ready mutex.
std::mutex& resourcesLock() {
    static std::mutex lock;
    return lock;
}

std::optional<std::filesystem::path>& chosenResources() {
    static std::optional<std::filesystem::path> directory;
    return directory;
}

std::optional<std::filesystem::path>& chosenCaches() {
    static std::optional<std::filesystem::path> directory;
    return directory;
}

std::filesystem::path installedResourcesDirectory() {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    // This fallback is relative, so it depends on the working directory.
    if (error) return "share/vexelo";
    return program.parent_path().parent_path() / "share" / "vexelo";
}

std::filesystem::path userCachesDirectory() {
    // An empty or relative value is passed over, and HOME is tried next under the same test.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/')
        return std::filesystem::path(xdg) / "Vexelo";
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return std::filesystem::path(home) / ".cache" / "Vexelo";
    return std::filesystem::temp_directory_path() / "Vexelo-cache";
}

}  // namespace

std::filesystem::path applicationResourcesDirectory() {
    std::lock_guard guard(resourcesLock());
    if (!chosenResources()) chosenResources() = installedResourcesDirectory();
    return *chosenResources();
}

void setApplicationResourcesDirectory(std::filesystem::path directory) {
    std::lock_guard guard(resourcesLock());
    chosenResources() = std::move(directory);
}

std::filesystem::path applicationCachesDirectory() {
    std::lock_guard guard(resourcesLock());
    if (!chosenCaches()) chosenCaches() = userCachesDirectory();
    return *chosenCaches();
}

void setApplicationCachesDirectory(std::filesystem::path directory) {
    std::lock_guard guard(resourcesLock());
    chosenCaches() = std::move(directory);
}

}  // namespace vexelo
