#pragma once

// The files an export keeps while it runs (the hidden partial movie beside the destination, the
// sound mix in the temporary folder) are named "<prefix><UUID>..." (the mix's own temporary with
// a "." before it) and marked live by "<prefix><UUID>.lock", which the export holds locked until
// it ends. A killed export's lock is free, so what it left is found and removed later.

#include <filesystem>
#include <string>
#include <string_view>

#include "Vexelo/Foundation/FileDescriptor.h"

namespace vexelo::TimelineExporter {

// The partial movie beside the destination, hidden until it is complete.
inline constexpr std::string_view partialMoviePrefix = ".vexelo-partial-export-";
// The sound mix in the temporary folder.
inline constexpr std::string_view audioMixPrefix = "kelvar-audio-";

// Holds the lock of one export's files in a folder for as long as it lives, and removes the lock
// file at the end. Throws FileError when the folder takes no lock file.
class ExportTemporaryLock {
public:
    ExportTemporaryLock(const std::filesystem::path& folder, std::string_view prefix);
    ~ExportTemporaryLock();
    ExportTemporaryLock(const ExportTemporaryLock&) = delete;
    ExportTemporaryLock& operator=(const ExportTemporaryLock&) = delete;

    // "<folder>/<prefix><UUID><suffix>", a name this export's files may take.
    std::filesystem::path file(std::string_view suffix) const;

private:
    std::filesystem::path m_folder;
    FileDescriptor m_folderDescriptor;
    FileDescriptor m_lock;
    std::string m_stem;
};

// Removes the regular files of the folder named after `prefix` and a UUID whose export holds no
// lock. Nothing happens when the folder cannot be read.
void removeStaleExportFiles(const std::filesystem::path& folder, std::string_view prefix);

}  // namespace vexelo::TimelineExporter
