/*
 * Copies picked pictures and logos into the package, measures them, and turns them into library
 * entries, timeline placements or the watermark. Each import has two halves: the copying half
 * needs only the package folder and hands back its failures as data, and the adding half edits the
 * store from that result. A copy is made first and checked afterwards, so a refused one has to be
 * deleted again. The entry points that return bool report a failure through the store's background
 * image error and clear it on success.
 */
#include "Vexelo/TimelineEditor/Import/TimelineVisualAssetImport.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <iterator>
#include <system_error>
#include <vector>

#include "Vexelo/Foundation/Date.h"
#include "Vexelo/Foundation/LargestPicture.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Foundation/NumericClamp.h"
#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Foundation/PackagePath.h"
#include "Vexelo/Foundation/UTF8.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/SVGIntrinsicSize.h"
#include "Vexelo/Model/TimelineAnnotationAnimation.h"
#include "Vexelo/TimelineEditor/Import/RasterImagePixelSize.h"
#include "Vexelo/TimelineEditor/Import/TextEncoding.h"
#include "Vexelo/TimelineEditor/Import/TimelineMediaImport.h"
#include "Vexelo/TimelineEditor/Import/UniformType.h"

namespace vexelo {

namespace fs = std::filesystem;

namespace {

// Shared by both ways of placing a picture, so that their placements get the same stacking order.
constexpr std::int64_t placedVisualAssetZOrder = 110;

std::string lowercasedASCII(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A substring test, so both image/svg+xml and an identifier such as public.svg-image count, in
// upper or lower case.
bool containsSVG(const std::string& contentTypeIdentifier) {
    return lowercasedASCII(contentTypeIdentifier).find("svg") != std::string::npos;
}

std::optional<double> measuredAspect(const std::optional<VisualAssetPixelSize>& size) {
    // Negated comparisons, so that a side that is not a number is turned away together with zero
    // and negative ones.
    if (!size || !(size->width > 0) || !(size->height > 0)) return std::nullopt;
    const double aspect = size->width / size->height;
    // Two finite sides can still overflow when divided, and two infinite ones give no number at
    // all.
    if (!std::isfinite(aspect)) return std::nullopt;
    return aspect;
}

// Only a FileError turns into none; other exceptions, such as running out of memory, pass through
// to the caller.
std::optional<std::string> readWholeFile(const fs::path& file) {
    try {
        return readFileText(file);
    } catch (const FileError&) {
        return std::nullopt;
    }
}

}  // namespace

// Tries the content, then the extension, and settles on PNG when neither tells, so callers always
// have an identifier to store.
std::string visualAssetContentTypeIdentifier(const fs::path& file) {
    try {
        if (const std::optional<UniformType> type = contentTypeOfFile(file))
            return type->identifier();
    } catch (...) {
        // Unreadable: the name decides.
    }
    if (const std::optional<UniformType> type =
            UniformType::fromFilenameExtension(filenameExtension(file), UniformType::data()))
        return type->identifier();
    return UniformType::png().identifier();
}

std::optional<VisualAssetPixelSize> visualAssetPixelSize(const fs::path& copy,
                                                         const std::string& contentTypeIdentifier) {
    // Either sign is enough: the extension of the copy or the identifier. The same test decides in
    // pictureImportRefusal, and the two must agree, or a drawing would be held to the pixel
    // limits.
    const bool isSVG =
        lowercasedASCII(filenameExtension(copy)) == "svg" || containsSVG(contentTypeIdentifier);
    if (isSVG) {
        std::error_code error;
        if (!fs::exists(copy, error)) return std::nullopt;
        const std::optional<std::string> text = readWholeFile(copy);
        // A drawing is measured from its text, so one that is not UTF-8 has no size here, though
        // the file itself may stay.
        if (!text || !isValidUTF8(*text)) return std::nullopt;
        const std::optional<SVGSize> size = svgIntrinsicSize(*text);
        if (!size) return std::nullopt;
        return VisualAssetPixelSize{size->width, size->height};
    }
    const std::optional<RasterPixelSize> size = rasterImagePixelSize(copy);
    if (!size) return std::nullopt;
    return VisualAssetPixelSize{static_cast<double>(size->width),
                                static_cast<double>(size->height)};
}

// A ratio of 16:9 gives 0.34 by about 0.191, at x 0.33. A ratio of 0.5 starts from width 0.24 and
// would need height 0.48, which is capped at 0.42. Ratios up to 0.05, or not a number, keep the
// initial box. The shape of the output plays no part, unlike in defaultVisualAssetFrame.
TimelineNormalizedRect visualAssetDefaultFrame(double aspectRatio) {
    double width = 0.24, height = 0.42;
    if (aspectRatio > 0.05) {
        width = aspectRatio >= 1 ? 0.34 : 0.24;
        height = std::min(width / aspectRatio, 0.42);
    }
    const auto centred = [](double size) {
        return std::min(1 - size, std::max(0.0, 0.5 - size / 2));
    };
    return TimelineNormalizedRect{centred(width), centred(height), width, height};
}

// Returns the reason as a sentence fragment without a full stop, because refusedPicture puts it in
// the middle of its message. The pixel limits are tested before the drawing check is called, so an
// oversized picture is refused from its measured size alone. The sides are compared before their
// product, which is thus formed only from sides within the limit.
std::optional<std::string> pictureImportRefusal(const fs::path& copy,
                                                const std::string& contentTypeIdentifier,
                                                const PictureDrawingCheck& drawable) {
    const bool isSVG =
        lowercasedASCII(filenameExtension(copy)) == "svg" || containsSVG(contentTypeIdentifier);
    // A drawing is rasterised at the output's size, whatever size it names.
    if (!isSVG)
        if (const std::optional<RasterPixelSize> size = rasterImagePixelSize(copy);
            size && (size->width > largestPictureSide || size->height > largestPictureSide ||
                     size->width * size->height > largestPicturePixels))
            return fmt::format(
                "its {} × {} pixels are more than a picture may have (at most {} on a side and {} "
                "in all)",
                size->width, size->height, largestPictureSide, largestPicturePixels);
    // Reached by drawings, by pictures within the limits and by those whose size could not be
    // read. Without a check to call, all of these are accepted.
    if (drawable) return drawable(copy);
    return std::nullopt;
}

namespace {

// Removes a refused copy, and says why it was refused.
TimelineImportError refusedPicture(const fs::path& file, const fs::path& copy,
                                   const std::string& reason) {
    // A failed removal is not reported, so the caller still learns why the picture was refused.
    std::error_code ignored;
    fs::remove(copy, ignored);
    return TimelineImportError(
        fmt::format("“{}” cannot be drawn: {}.", validUTF8(file.filename().string()), reason));
}

}  // namespace

bool isImportablePicture(const fs::path& file) {
    static const std::vector<UniformType> pictureTypes = {UniformType::png(), UniformType::jpeg(),
                                                          UniformType::gif(), UniformType::webP(),
                                                          UniformType::svg()};
    return urlConformsToAnyContentType(file, pictureTypes);
}

// Tells two kinds of trouble apart: a refused picture is skipped and the loop goes on, while an
// exception ends the loop. Both end up in the result's failure beside the items copied so far, so
// the caller must look at both fields.
VisualAssetCopies copyVisualAssetsIntoPackage(const fs::path& packageURL,
                                              const std::vector<fs::path>& files,
                                              const PictureDrawingCheck& drawable) {
    VisualAssetCopies copies;
    if (files.empty()) return copies;
    std::exception_ptr refused;
    try {
        createPackageFolder(packageURL, "assets");
        for (const fs::path& file : files) {
            if (!isImportablePicture(file)) continue;

            const std::string copyName = fmt::format(
                "visual-asset-{}.{}", Uuid::random().uuidString(), copyExtension(file, "png"));
            const std::string relativePath = "assets/" + copyName;
            const fs::path copy = resolvePackagePath(packageURL, relativePath);
            copyFileIntoPackageAtomically(file, packageURL, relativePath);

            TimelineVisualAssetLibraryItem item;
            item.id = Uuid::random();
            // File names are bytes; a project holds only UTF-8 text.
            item.originalFilename = validUTF8(file.filename().string());
            item.relativePath = relativePath;
            // Judged from the picked file; the copy has the same bytes, and its extension differs
            // only in case or by the fallback.
            item.contentTypeIdentifier = visualAssetContentTypeIdentifier(file);
            if (const std::optional<std::string> reason =
                    pictureImportRefusal(copy, item.contentTypeIdentifier, drawable)) {
                // Only the first refusal is kept for the report. Later ones still call
                // refusedPicture and drop its result, because that call is also what deletes the
                // copy.
                if (!refused)
                    refused = std::make_exception_ptr(refusedPicture(file, copy, *reason));
                else
                    refusedPicture(file, copy, *reason);
                continue;
            }
            // A picture whose size cannot be read is kept without one and placed square.
            if (const auto size = visualAssetPixelSize(copy, item.contentTypeIdentifier)) {
                const auto width = roundedPixelCount(size->width);
                const auto height = roundedPixelCount(size->height);
                // Stored as a pair or not at all; addCopiedVisualAssets takes a missing pair as a
                // ratio of 1.
                if (width && height) {
                    item.pixelWidth = width;
                    item.pixelHeight = height;
                }
            }
            item.importedAt = Date::now();
            copies.items.push_back(std::move(item));
        }
    } catch (...) {
        // What was copied before the failure is still added.
        copies.failure = std::current_exception();
    }
    // An exception that stopped the loop outranks a refusal, since it also explains why later
    // files are absent.
    if (!copies.failure) copies.failure = refused;
    return copies;
}

std::vector<TimelineVisualAssetLibraryItem> addCopiedVisualAssets(TimelineEditorStore& store,
                                                                  const VisualAssetCopies& copies,
                                                                  bool placeOnTimeline) {
    for (const TimelineVisualAssetLibraryItem& item : copies.items) {
        // The library entry has to exist before the placement below, which refers to it by
        // assetID.
        store.apply(TimelineEditOperation::AddVisualAssetLibraryItem{.value = item});
        if (!placeOnTimeline) continue;
        double aspectRatio = 1;
        // Raising each side to at least 1 keeps a stored zero from dividing by zero.
        if (item.pixelWidth && item.pixelHeight)
            aspectRatio = static_cast<double>(std::max<std::int64_t>(*item.pixelWidth, 1)) /
                          static_cast<double>(std::max<std::int64_t>(*item.pixelHeight, 1));
        aspectRatio = std::max(aspectRatio, 0.05);
        const double playhead = store.project().playhead;
        TimelineVisualAsset asset;
        asset.id = Uuid::random();
        asset.assetID = item.id;
        asset.startTime = playhead;
        // Three seconds, cut at the project end but at least 0.1 long: in a project of 10 seconds
        // a playhead at 9 gives 9 to 10, and one at 10 gives 10 to 10.1.
        asset.endTime =
            std::max(std::min(playhead + 3.0, store.project().duration), playhead + 0.1);
        asset.frame = visualAssetDefaultFrame(aspectRatio);
        asset.entranceAnimation = TimelineAnnotationAnimation::defaultFade();
        asset.exitAnimation = TimelineAnnotationAnimation::defaultFade();
        asset.zOrder = placedVisualAssetZOrder;
        store.apply(TimelineEditOperation::AddVisualAsset{.value = asset});
    }
    // Thrown only after the loop, so the good pictures are already in the project when the caller
    // sees the error.
    if (copies.failure) std::rethrow_exception(copies.failure);
    return copies.items;
}

std::vector<TimelineVisualAssetLibraryItem> importVisualAsset(TimelineEditorStore& store,
                                                              const std::vector<fs::path>& files,
                                                              bool placeOnTimeline,
                                                              const PictureDrawingCheck& drawable) {
    return addCopiedVisualAssets(
        store, copyVisualAssetsIntoPackage(store.project().packageURL, files, drawable),
        placeOnTimeline);
}

// Replaces the direct write of copyFileNeverOverwriting with a temporary and a commit, so a
// half-written file does not appear under the target name. It does not itself test whether the
// target exists; the callers here pass names holding a fresh UUID.
void copyFileIntoPackageAtomically(const fs::path& from, const fs::path& packageURL,
                                   std::string_view relativePath) {
    const std::string name = validUTF8(from.filename().string());
    const auto failBecause = [&](std::string_view why) {
        throw TimelineImportError(
            fmt::format("“{}” could not be copied into the project: {}", name, why));
    };
    // Resolved before the source is opened, so a path out of the package throws PackagePathError
    // with no file touched.
    const fs::path target = resolvePackagePath(packageURL, relativePath);
    // Checked to be a regular file before any byte is read: a FIFO or a device would never end.
    FileDescriptor source;
    try {
        source = openRegularFileForReading(from);
    } catch (const FileError& error) {
        failBecause(error.what());
    }
    try {
        // Until commit the bytes go to a temporary beside the target; a failure removes it.
        AtomicFileWriter copy(target);
        std::vector<char> buffer(std::size_t{1} << 20);
        for (;;) {
            const ssize_t n = ::read(source.get(), buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR) continue;
            // The TimelineImportError thrown here is not a FileError, so the handler below does
            // not wrap it again; leaving the block destroys the uncommitted writer.
            if (n < 0) failBecause(std::system_category().message(errno) + ".");
            if (n == 0) break;
            copy.write(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
        }
        copy.commit();
    } catch (const FileError& error) {
        failBecause(error.what());
    }
}

std::optional<fs::path> resolvedProjectAssetPath(const TimelineProject& project,
                                                 std::string_view relativePath) {
    // An empty path counts as no file and is not logged; a path that the resolver refuses is.
    if (relativePath.empty()) return std::nullopt;
    try {
        return resolvePackagePath(project.packageURL, relativePath);
    } catch (const PackagePathError& error) {
        timelineEditorStoreLog().error("Refused the project file path “{}”: {}",
                                       validUTF8(relativePath), error.what());
        return std::nullopt;
    }
}

bool importVisualAssets(TimelineEditorStore& store, const std::vector<fs::path>& files,
                        bool placeOnCanvas, const PictureDrawingCheck& drawable) {
    // Returns before the store is touched, so an error shown from an earlier import stays.
    if (files.empty()) return false;
    return finishVisualAssetImport(
        store, copyVisualAssetsIntoPackage(store.project().packageURL, files, drawable),
        placeOnCanvas);
}

// A false result does not mean that nothing was added: the pictures copied before or beside the
// failed one are applied before the exception gets here. Errors thrown by the store's own edits
// are reported the same way.
bool finishVisualAssetImport(TimelineEditorStore& store, const VisualAssetCopies& copies,
                             bool placeOnCanvas) {
    try {
        addCopiedVisualAssets(store, copies, placeOnCanvas);
    } catch (const std::exception& error) {
        store.setBackgroundImageError(std::string(visualAssetImportErrorPrefix) + error.what());
        return false;
    }
    store.setBackgroundImageError(std::nullopt);
    return true;
}

// Tries the sources in order of trust in the present file: the given reader for anything but a
// drawing, then the file's own measurement, then the stored pixel counts. An unusable answer from
// one simply leads to the next.
double visualAssetAspectRatio(const TimelineProject& project,
                              const TimelineVisualAssetLibraryItem& item,
                              const VisualAssetSizeReader& readSize) {
    std::optional<double> aspect;
    if (const auto file = resolvedProjectAssetPath(project, item.relativePath)) {
        if (!item.isSVG() && readSize) aspect = measuredAspect(readSize(*file));
        if (!aspect)
            aspect = measuredAspect(visualAssetPixelSize(*file, item.contentTypeIdentifier));
    }
    if (!aspect) {
        const auto side = [](const std::optional<std::int64_t>& stored) {
            return stored && *stored >= 2 ? static_cast<double>(*stored) : 1.0;
        };
        // A side that is missing or below 2 counts as 1, so an item with neither side comes out
        // square.
        aspect = side(item.pixelWidth) / side(item.pixelHeight);
    }
    return std::max(*aspect, 0.05);
}

// Fits the picture into a box 0.24 wide and 0.34 high, with its ratio taken relative to the
// output. On a 16:9 output a 16:9 picture gives a = 1 and 0.24 by 0.24; a square one gives a =
// 0.5625, whose height of about 0.427 is cut to 0.34 with width 0.191.
TimelineNormalizedRect defaultVisualAssetFrame(double aspectRatio, double outputAspectRatio) {
    const double output = outputAspectRatio > 0.05 ? outputAspectRatio : 0.05;
    const double a = aspectRatio / output;
    double width = 0.05 * 0.34, height = 0.34;
    // Written so that a ratio that is not a number takes the narrow branch.
    if (a > 0.05) {
        height = 0.24 / a;
        width = 0.24;
        if (height > 0.34) {
            height = 0.34;
            width = a * 0.34;
        }
    }
    // Matters for extreme shapes: the narrow branch's width of 0.017 is raised to 0.08, and so is
    // the height of 0.024 that a = 10 gives. The upper bound is not reached, since the box above
    // is smaller.
    width = std::clamp(width, 0.08, 0.62);
    height = std::clamp(height, 0.08, 0.62);
    return TimelineNormalizedRect{(1 - width) / 2, (1 - height) / 2, width, height};
}

TimelineVisualAsset placeVisualAssetAtPlayhead(TimelineEditorStore& store,
                                               const TimelineVisualAssetLibraryItem& item,
                                               const VisualAssetSizeReader& readSize) {
    // A reference into the store, so everything needed from it is read before the edit at the end.
    const TimelineProject& project = store.project();
    const double playhead = finiteOr(project.playhead, 0);
    const double duration = finiteOr(project.duration, 0);
    TimelineVisualAsset asset;
    asset.id = Uuid::random();
    asset.assetID = item.id;
    asset.startTime = playhead;
    // Cut at the project end, but a placement never ends at or before its start.
    asset.endTime = std::max(std::min(playhead + 3.0, duration), playhead + 0.1);
    asset.frame = defaultVisualAssetFrame(visualAssetAspectRatio(project, item, readSize),
                                          project.outputAspectRatio());
    asset.entranceAnimation = TimelineAnnotationAnimation::defaultFade();
    asset.exitAnimation = TimelineAnnotationAnimation::defaultFade();
    asset.zOrder = placedVisualAssetZOrder;
    store.apply(TimelineEditOperation::AddVisualAsset{.value = asset});
    return asset;
}

// Gives the longer side, relative to the output, 0.18 and puts the box near the top right, its
// right edge at 0.94. A square logo on a 16:9 output has r = 0.5625 and becomes 0.10125 by 0.18 at
// x 0.83875. A very wide one with r = 9 would be 0.02 high and is raised to 0.04.
TimelineNormalizedRect defaultWatermarkFrame(double imageAspectRatio, double outputAspectRatio) {
    const double r = imageAspectRatio / std::max(outputAspectRatio, 0.05);
    double width = 0.05 * 0.18, height = 0.18;
    // Written so that a ratio that is not a number takes the narrow branch.
    if (r > 0.05 && r < 1) {
        width = 0.18 * r;
    } else if (r >= 1) {
        width = 0.18;
        height = 0.18 / r;
    }
    width = std::clamp(width, 0.06, 0.34);
    height = std::clamp(height, 0.04, 0.24);
    return TimelineNormalizedRect{std::max(0.0, 0.94 - width), 0.06, width, height};
}

// Goes by the name alone, ignoring ASCII case; the file is not opened.
bool isSVGWatermarkPath(std::string_view path) {
    return lowercasedASCII(filenameExtension(fs::path(path))) == "svg";
}

// Turns every standard exception into the failure text instead of letting it out, so the result
// can be handed on and applied to the store later.
WatermarkImageCopy copyWatermarkImageIntoPackage(const fs::path& packageURL, const fs::path& source,
                                                 const VisualAssetSizeReader& readSize,
                                                 const PictureDrawingCheck& drawable) {
    WatermarkImageCopy result;
    try {
        createPackageFolder(packageURL, "assets");
        const std::string extension = copyExtension(source, "png");
        const std::string relativePath =
            fmt::format("assets/watermark-{}.{}", Uuid::random().uuidString(), extension);
        copyFileIntoPackageAtomically(source, packageURL, relativePath);
        const fs::path copy = resolvePackagePath(packageURL, relativePath);

        const std::string contentType = visualAssetContentTypeIdentifier(copy);
        // refusedPicture deletes the copy before the throw, and the handler below keeps only its
        // message.
        if (const std::optional<std::string> reason =
                pictureImportRefusal(copy, contentType, drawable))
            throw refusedPicture(source, copy, *reason);
        const bool isSVG = extension == "svg" || containsSVG(contentType);
        if (!isSVG && readSize) result.size = readSize(copy);
        // Also used when the given reader was called but returned no size. A logo that stays
        // unmeasured is not a failure.
        if (!result.size) result.size = visualAssetPixelSize(copy, contentType);
        // Set last, so a path in the result means that copying and checking both went through.
        result.relativePath = relativePath;
    } catch (const std::exception& error) {
        result.failure = error.what();
    }
    return result;
}

bool applyWatermarkImageCopy(TimelineEditorStore& store, const WatermarkImageCopy& copy) {
    // An empty path without a failure is treated as a failed copy too, so the watermark is never
    // pointed at nothing.
    if (copy.failure || copy.relativePath.empty()) {
        store.setBackgroundImageError(std::string(watermarkImageErrorPrefix) +
                                      copy.failure.value_or("The logo was not copied."));
        return false;
    }
    // Starts from the current settings, so whatever is not assigned below carries over unchanged
    // into the single edit.
    TimelineWatermarkSettings settings = store.project().watermarkSettings;
    // A logo that cannot be measured keeps the box it had.
    if (const auto& size = copy.size; size && size->width > 0 && size->height > 0)
        settings.frame = defaultWatermarkFrame(size->width / std::max(1.0, size->height),
                                               store.project().outputAspectRatio());
    settings.isEnabled = true;
    settings.imageAssetPath = copy.relativePath;
    try {
        store.apply(TimelineEditOperation::SetWatermarkSettings{.value = settings});
    } catch (const std::exception& error) {
        store.setBackgroundImageError(std::string(watermarkImageErrorPrefix) + error.what());
        return false;
    }
    store.setBackgroundImageError(std::nullopt);
    return true;
}

bool setWatermarkImage(TimelineEditorStore& store, const fs::path& source,
                       const VisualAssetSizeReader& readSize, const PictureDrawingCheck& drawable) {
    return applyWatermarkImageCopy(
        store,
        copyWatermarkImageIntoPackage(store.project().packageURL, source, readSize, drawable));
}

// No logo, an empty path and a refused path all give none; the file's existence is not tested
// here.
std::optional<fs::path> watermarkImageURL(const TimelineProject& project) {
    const std::optional<std::string>& path = project.watermarkSettings.imageAssetPath;
    if (!path) return std::nullopt;
    return resolvedProjectAssetPath(project, *path);
}

}  // namespace vexelo
