#pragma once

// Edits a coding agent's configuration file in the home folder so that nothing the user or the
// client wrote is lost: the file is read, merged and put back only if it is still the file
// that was read (merged again otherwise), under the client's own lock where it has one. A
// read-only file, a dangling link and anything but a regular file are refused with the reason;
// a file with other hard links is rewritten in place so that every name keeps seeing it.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace vexelo {

struct ConfigFileEdit {
    // The file as the client names it, and as messages name it ("~/.claude.json").
    std::filesystem::path path;
    std::string shownName;
    // The client's lock: a folder made beside the file while it writes (Claude Code's
    // "<file>.lock"), taken while Vexelo edits; none where the client has no lock.
    std::optional<std::filesystem::path> lockFolder;
    // The file's new text from its present one (none: no file). Throws to refuse.
    std::function<std::string(const std::optional<std::string>&)> merge;
    mode_t newFileMode = 0600;
    // Runs between the merge and the replacement (tests change the file there).
    std::function<void()> beforeReplace;
};

// Throws VexelMCPConfigError or FileError saying why nothing was written.
void editConfigFile(const ConfigFileEdit& edit);

}  // namespace vexelo
