#pragma once

// The user's annotation preset library, shared by every project: "AnnotationPresets.json" in
// the application's data folder, {"presets": [...], "version": 1}. Each editor window keeps its
// own copy of the list and saves it whole after every change; saves merge with what other
// windows wrote meanwhile instead of replacing it.

#include <filesystem>
#include <string_view>
#include <vector>

#include "Vexelo/Model/TimelineAnnotationPreset.h"

namespace vexelo {

// Functions only; the file is the only state.
struct TimelineAnnotationPresetLibraryPersistence {
    TimelineAnnotationPresetLibraryPersistence() = delete;

    static constexpr std::string_view fileName = "AnnotationPresets.json";

    // The library file inside `libraryFolder` (the application data folder). Throws FileError
    // when no folder is given.
    static std::filesystem::path fileURL(const std::filesystem::path& libraryFolder);

    // The library, every preset with scope `library`, latest `updatedAt` first (presets updated
    // at the same time keep their file order). No file: an empty list, and nothing is created.
    // A file that cannot be read or decoded throws (FileError, DecodingError) and stays as it is.
    static std::vector<TimelineAnnotationPreset> load(const std::filesystem::path& libraryFolder);

    // Writes this window's list, merged with the file as it is now, and returns what was written
    // (latest first), which becomes the window's list and its next `lastLoaded`.
    //   `lastLoaded` is the list as this window last loaded or saved it. A preset in it that
    //   `presets` no longer holds was removed here and is removed from the file; a preset that
    //   another window added meanwhile is kept; for a preset both hold, the later `updatedAt`
    //   wins; a preset another window removed stays removed unless this window changed it.
    // Runs under an advisory lock on "AnnotationPresets.json.lock", so saves of several windows
    // or processes do not interleave. A library file that cannot be read or decoded is first
    // moved aside as "AnnotationPresets.unreadable-<UTC time>.json", never overwritten. Creates
    // the folder when missing. Throws FileError or EncodingError; the file then stays as it was.
    static std::vector<TimelineAnnotationPreset> save(
        const std::filesystem::path& libraryFolder,
        const std::vector<TimelineAnnotationPreset>& presets,
        const std::vector<TimelineAnnotationPreset>& lastLoaded);
};

}  // namespace vexelo
