#pragma once

// Background pictures copied into the package stay there only while a version of the project
// refers to them: the one in the window, those of its undo and redo history, and the one saved
// in the package. Those no version names are removed from the package's "assets" folder each
// time a new picture is taken.

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace vexelo {

class TimelineEditorStore;

enum class BackgroundImageVersions { withHistory, currentOnly };

// The background pictures ("assets/background-…") the store's versions name.
std::set<std::string> backgroundImagesInUse(const TimelineEditorStore& store,
                                            BackgroundImageVersions versions);

// Removes the package's "assets/background-*" files that neither `inUse` nor the saved session
// names; none when the saved session cannot be read. Reads and removes files: run it away from
// the window's thread. Returns the relative paths removed.
std::vector<std::string> removeUnusedBackgroundImages(const std::filesystem::path& package,
                                                      const std::set<std::string>& inUse);

// Both of the above, the removal on a thread of its own.
void removeUnusedBackgroundImagesLater(const TimelineEditorStore& store,
                                       BackgroundImageVersions versions);

}  // namespace vexelo
