#pragma once

// Where the installed application finds its resources (manifests, sounds, pictures) and keeps
// its caches. Both are fixed per process; nothing is looked up in the folder the program was
// built in.

#include <filesystem>

namespace vexelo {

// The installed resources folder: "share/vexelo" beside the folder of the running program
// (<prefix>/bin/vexelo -> <prefix>/share/vexelo), unless a program set another at start.
std::filesystem::path applicationResourcesDirectory();
void setApplicationResourcesDirectory(std::filesystem::path directory);

// The user's cache folder of the application: $XDG_CACHE_HOME/Vexelo, or ~/.cache/Vexelo,
// unless a program set another at start. Not created here.
std::filesystem::path applicationCachesDirectory();
void setApplicationCachesDirectory(std::filesystem::path directory);

}  // namespace vexelo
