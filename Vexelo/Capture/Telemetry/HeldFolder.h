#pragma once

// A folder held by a descriptor of its own: whoever holds it finds it where it went after a
// rename or a move on its disk, and knows once it was removed (a move to another disk copies it
// and removes this one).

#include <filesystem>
#include <mutex>
#include <optional>

#include "Vexelo/Foundation/FileDescriptor.h"
#include "Vexelo/Foundation/FileIdentity.h"

namespace vexelo {

// Where the folder that `descriptor` holds, of identity `identity`, is now, as the system names
// the descriptor's folder; none once it was removed. Any thread.
std::optional<std::filesystem::path> currentFolderPath(int descriptor,
                                                       const FileIdentity& identity);

class HeldFolder {
public:
    // Holds the folder at `path`; one that is not there holds nothing.
    explicit HeldFolder(const std::filesystem::path& path);

    bool holds() const { return m_folder.valid(); }
    // Where the folder is now: where it was last found while that still leads to it; none once
    // it was removed, or when nothing was held. Any thread.
    std::optional<std::filesystem::path> pathNow() const;

private:
    FileDescriptor m_folder;
    FileIdentity m_identity;
    mutable std::mutex m_mutex;
    mutable std::filesystem::path m_last;
};

}  // namespace vexelo
