#pragma once

// Bringing pictures the user picked (PNG, JPEG, GIF, WebP, SVG) into the project package:
// importVisualAsset and what it works out for each file; the editor's side of it (the error text,
// placing a library item at the playhead, the box a new placement gets); and the watermark logo
// file: its copy in the package, its default box and where it is found.

#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/TimelineEditor/Import/TimelineMediaImport.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

struct VisualAssetPixelSize {
    double width = 0;
    double height = 0;
};

// The content type identifier of a picked file: the type its content shows, else the type of its
// extension, else PNG. Never fails.
std::string visualAssetContentTypeIdentifier(const std::filesystem::path& file);

// The size of an imported copy: an SVG (by extension or content type) from its text, any other
// picture from its header. None when it cannot be read.
std::optional<VisualAssetPixelSize> visualAssetPixelSize(const std::filesystem::path& copy,
                                                         const std::string& contentTypeIdentifier);

// Where a new picture of this aspect ratio (width / height, at least 0.05) first sits: centred,
// 0.34 of the frame wide when landscape or square, 0.24 when portrait, at most 0.42 high.
TimelineNormalizedRect visualAssetDefaultFrame(double aspectRatio);

// Why the picture in a file cannot be drawn, by the decoder that draws it, or none when it
// draws; callers with the renderer at hand pass its decoding.
using PictureDrawingCheck = std::function<std::optional<std::string>(const std::filesystem::path&)>;

// Why a copied picture is refused: a raster picture whose header gives more pixels than the
// largest picture has, then what `drawable` says of it; none when it is taken in.
std::optional<std::string> pictureImportRefusal(const std::filesystem::path& copy,
                                                const std::string& contentTypeIdentifier,
                                                const PictureDrawingCheck& drawable);

// The kinds of picture the import takes, as a person names them.
inline constexpr std::string_view importablePictureKinds = "PNG, JPEG, GIF, WebP, SVG";

// Whether the import takes the file as a picture (its content's type, else its extension's, is
// one of importablePictureKinds). Never throws.
bool isImportablePicture(const std::filesystem::path& file);

// Copies each PNG, JPEG, GIF, WebP or SVG file among `files` into "assets" under a fresh name,
// adds it to the store's visual-asset library and, when asked, places it at the playhead. Each
// added thing is its own edit and undo step. Returns the added library items in file order;
// throws as importMedia, and TimelineImportError naming the first picture that cannot be drawn
// (after adding the others).
std::vector<TimelineVisualAssetLibraryItem> importVisualAsset(
    TimelineEditorStore& store, const std::vector<std::filesystem::path>& files,
    bool placeOnTimeline, const PictureDrawingCheck& drawable = {});

// The file work of importVisualAsset, which touches no store and may run off the GUI thread:
// the copies made in "assets" with their library items, in file order, and what stopped the
// copying, if anything (the items copied before it are kept). A picture that cannot be drawn
// (pictureImportRefusal) leaves no copy and no item; the first such one is the failure unless
// the copying stopped.
struct VisualAssetCopies {
    std::vector<TimelineVisualAssetLibraryItem> items;
    std::exception_ptr failure;
};
VisualAssetCopies copyVisualAssetsIntoPackage(const std::filesystem::path& packageURL,
                                              const std::vector<std::filesystem::path>& files,
                                              const PictureDrawingCheck& drawable = {});

// The store's part of importVisualAsset: adds each copy to the library and, when asked, places
// it at the playhead as it stands now, each its own edit; then rethrows the copying's failure.
std::vector<TimelineVisualAssetLibraryItem> addCopiedVisualAssets(TimelineEditorStore& store,
                                                                  const VisualAssetCopies& copies,
                                                                  bool placeOnTimeline);

// Copies the regular file `from` into the package as the new file `relativePath` through a
// temporary beside it that is renamed into place, so the package never holds a partial copy.
// Throws TimelineImportError, or PackagePathError for a path out of the package.
void copyFileIntoPackageAtomically(const std::filesystem::path& from,
                                   const std::filesystem::path& packageURL,
                                   std::string_view relativePath);

// A path stored in the project, resolved inside its package; none for an empty path and for one
// that would leave the package (logged).
std::optional<std::filesystem::path> resolvedProjectAssetPath(const TimelineProject& project,
                                                              std::string_view relativePath);

// --- The editor's side of the import

// The prefix of the store's image error text when an import of pictures fails.
inline constexpr std::string_view visualAssetImportErrorPrefix = "Failed to import visual asset: ";

// importVisualAsset for the editor: a failure becomes the store's image error text (what was
// imported before it stays); success, even one that skipped every file, clears the text. Returns
// whether it succeeded, after which the inspector shows its overlays tab. An empty list does
// nothing and returns false.
bool importVisualAssets(TimelineEditorStore& store, const std::vector<std::filesystem::path>& files,
                        bool placeOnCanvas, const PictureDrawingCheck& drawable = {});

// importVisualAssets for copies made on a worker by copyVisualAssetsIntoPackage.
bool finishVisualAssetImport(TimelineEditorStore& store, const VisualAssetCopies& copies,
                             bool placeOnCanvas);

// How a picture's pixel size is read from a decoded file; the views pass a decoder, the default
// reads the size from the file's header.
using VisualAssetSizeReader =
    std::function<std::optional<VisualAssetPixelSize>(const std::filesystem::path&)>;

// Width / height of the item's picture, at least 0.05: measured from its copy in the package
// (an SVG from its text, other pictures through `readSize`), else from the stored pixel size,
// where an absent value or one below 2 counts as 1.
double visualAssetAspectRatio(const TimelineProject& project,
                              const TimelineVisualAssetLibraryItem& item,
                              const VisualAssetSizeReader& readSize = {});

// The box of a newly placed picture of this aspect ratio on an output of `outputAspectRatio`:
// 0.24 of the output wide unless that makes it taller than 0.34, each side within 0.08...0.62,
// centred.
TimelineNormalizedRect defaultVisualAssetFrame(double aspectRatio, double outputAspectRatio);

// Places the library item at the playhead for 3 s, cut at the project end but never ending at
// or before its start, with the default fades and layer 110; returns what was added.
TimelineVisualAsset placeVisualAssetAtPlayhead(TimelineEditorStore& store,
                                               const TimelineVisualAssetLibraryItem& item,
                                               const VisualAssetSizeReader& readSize = {});

// --- The watermark logo

inline constexpr std::string_view watermarkImageErrorPrefix = "Failed to set watermark image: ";

// The box a newly chosen logo of this aspect ratio gets: 0.18 on its longer side (as a share of
// the output), width within 0.06...0.34, height within 0.04...0.24, in the top-right corner.
TimelineNormalizedRect defaultWatermarkFrame(double imageAspectRatio, double outputAspectRatio);

// Whether a stored logo path names an SVG file (by its extension, any letter case).
bool isSVGWatermarkPath(std::string_view path);

// Copies the chosen logo into "assets" as "watermark-<UUID>.<extension>" and makes it the
// watermark, switched on, with the default box of its measured shape (the previous box when it
// cannot be measured) and the opacity kept: one edit. Success clears the store's image error
// text; a failure sets it and changes nothing else. Returns whether it succeeded.
bool setWatermarkImage(TimelineEditorStore& store, const std::filesystem::path& source,
                       const VisualAssetSizeReader& readSize = {},
                       const PictureDrawingCheck& drawable = {});

// setWatermarkImage in two halves: the copy and its measure, which touch no store and may run
// off the GUI thread, then the edit. A logo that cannot be drawn leaves no copy.
struct WatermarkImageCopy {
    std::string relativePath;
    std::optional<VisualAssetPixelSize> size;
    std::optional<std::string> failure;
};
WatermarkImageCopy copyWatermarkImageIntoPackage(const std::filesystem::path& packageURL,
                                                 const std::filesystem::path& source,
                                                 const VisualAssetSizeReader& readSize = {},
                                                 const PictureDrawingCheck& drawable = {});
bool applyWatermarkImageCopy(TimelineEditorStore& store, const WatermarkImageCopy& copy);

// The stored logo file inside the package; none without a path, for an empty one, or for one
// that leaves the package.
std::optional<std::filesystem::path> watermarkImageURL(const TimelineProject& project);

}  // namespace vexelo
