#pragma once

// The private folder each run of the application stages its renders in, inside the
// application's temporary folder. A run holds a lock on its folder for as long as it lives, so a
// later launch can tell the folders of runs that are gone (a killed export leaves its files
// behind) from the folder of a run still going, and remove only those.

#include <filesystem>

namespace vexelo {

// Where the run folders go: the application's temporary folder (<home>/.cache/<bundle>/tmp, where
// VexelMCP looks for what it delivers to agents), or the system's without a home folder.
std::filesystem::path agentRunFoldersBase();

// A new folder "vexelo-agent-XXXXXX" in `base` (made when missing), private to the user and
// locked by this process until it ends. Throws std::runtime_error when it cannot be made, is
// not the user's alone or cannot be locked.
std::filesystem::path createAgentRunFolder(const std::filesystem::path& base);

// Removes the run folders in `base` whose run has ended: their lock is free, or, for a folder
// without a lock file, it was last changed over a minute ago (a run takes its lock as it makes
// the folder). Links and what belongs to other users are left alone.
void removeEndedAgentRunFolders(const std::filesystem::path& base);

}  // namespace vexelo
