#pragma once

// Bringing movies the user picked into the project package (importMedia and revealTrack), and the
// file helpers the image import shares: the content-type test, the copy that never overwrites, and
// package folders made through the package-path resolver.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "Vexelo/TimelineEditor/Import/UniformType.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

// A file that could not be brought into the package; the message names it and says why.
class TimelineImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Whether the file's type conforms to one of `types`. The type its content shows decides when
// there is one, even against its name; otherwise the type of its extension does. Never throws.
bool urlConformsToAnyContentType(const std::filesystem::path& file,
                                 const std::vector<UniformType>& types);

// Copies the regular file `from` to the new file `relativePath` of the package, created beneath
// the package folder. Never replaces anything: an existing copy makes it fail. A copy that fails
// part-way is removed. Throws TimelineImportError, or PackagePathError for a path out of the
// package.
void copyFileNeverOverwriting(const std::filesystem::path& from,
                              const std::filesystem::path& packageURL,
                              std::string_view relativePath);

// Resolves `relativePath` inside the package and creates that folder with its parents (an
// existing one is fine). Throws PackagePathError or TimelineImportError.
std::filesystem::path createPackageFolder(const std::filesystem::path& packageURL,
                                          std::string_view relativePath);

// A measured size as a whole number of pixels: its absolute value rounded to the nearest
// integer, halves away from zero; none when it is not a finite number or has no int64 form.
std::optional<std::int64_t> roundedPixelCount(double measured);

// The extension of a picked file for its copy: lower case, or `fallback` when it has none.
std::string copyExtension(const std::filesystem::path& file, std::string_view fallback);

// Copies each movie among `files` into "assets/media" under a fresh name, adds it to the store's
// media library and, when asked, appends it to the timeline; other files are skipped. Each added
// thing is its own edit and undo step. Returns the added items in file order. Throws
// PackagePathError, TimelineImportError or TimelineMediaAssetError; what earlier files added
// stays, and a file that failed leaves neither an item nor a copy. Reads the movies on the
// calling thread through the store's media port.
std::vector<TimelineMediaItem> importMedia(TimelineEditorStore& store,
                                           const std::vector<std::filesystem::path>& files,
                                           bool appendToTimeline);

// Makes the first track of this kind visible, outside history but with a new revision, so
// autosave keeps the lane shown.
void revealTrack(TimelineEditorStore& store, TimelineTrackKind kind);

}  // namespace vexelo
