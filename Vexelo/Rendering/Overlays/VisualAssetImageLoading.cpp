/*
 * Loads picture files into memory and decodes them as SVG or raster. Package pictures and files
 * being imported are opened differently but then share the same steps: readOpenedPicture checks
 * and reads the descriptor, looksLikeSVG helps to choose the decoder, and rasteriseSVG or
 * decodeRaster gives a picture or fills in a reason. loadVisualAssetImage logs that reason and
 * returns nothing, whereas pictureDrawingRefusal returns the reason and drops the picture.
 * loadVisualAssetRenderables runs the package path for a whole project.
 */
#include "Vexelo/Rendering/Overlays/VisualAssetImageLoading.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QSvgRenderer>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <map>
#include <string>

#include "Vexelo/Foundation/LargestPicture.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Foundation/PackagePath.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Rendering/Overlays/SVGImageRendering.h"

namespace vexelo::AnnotationRenderer {

namespace {

const Logger& visualAssetLog() {
    static const Logger log("AnnotationRenderer");
    return log;
}

// The whole of an opened file, which must be a regular one of at most a picture's largest file
// size.
QByteArray readOpenedPicture(const FileDescriptor& file) {
    struct stat info {};
    // The status comes from the open descriptor and not from a path, so the type and size checked
    // here belong to the very file that is read below.
    if (::fstat(file.get(), &info) != 0) throw FileError("cannot read its status");
    if (!S_ISREG(info.st_mode)) throw FileError("not a regular file");
    // Checked before the buffer is sized from it, which bounds the allocation.
    if (static_cast<std::uint64_t>(info.st_size) > maximumReadFileSize)
        throw FileError("larger than a picture may be");
    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(info.st_size));
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::read(file.get(), bytes.data() + done, static_cast<std::size_t>(bytes.size() - done));
        // A signal arrived before any data was read; nothing is lost, so the same read is tried
        // again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw FileError("read failed");
        // The file ended before the size reported by fstat, so it has shrunk since; the unused
        // tail is cut off after the loop. Bytes added after fstat are not read.
        if (n == 0) break;
        done += n;
    }
    bytes.truncate(done);
    return bytes;
}

// The whole file, opened beneath the package folder so that no link leads the read out of it.
QByteArray readPackageBytes(const std::filesystem::path& packageRoot,
                            const std::string& relativePath) {
    // Non-blocking, so a FIFO planted in the package cannot hold the export.
    return readOpenedPicture(
        openPackageFile(packageRoot, relativePath, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
}

// The SVG drawn at the largest size of its own aspect that fits width × height.
std::optional<QImage> rasteriseSVG(const QByteArray& bytes, double width, double height,
                                   std::string& failure) {
    // Comes before the renderer is built, because the constructor already parses the bytes.
    if (svgReferencesOutsideFiles(bytes, failure)) return std::nullopt;
    QSvgRenderer renderer(bytes);
    if (!renderer.isValid()) {
        failure = "not a valid SVG file";
        return std::nullopt;
    }
    // The aspect comes from the viewBox, failing that from the drawing's default size, and failing
    // that from the output itself, so that the scaling below never starts from an empty size.
    QSizeF intrinsic = renderer.viewBoxF().size();
    if (!(intrinsic.width() > 0 && intrinsic.height() > 0)) intrinsic = renderer.defaultSize();
    if (!(intrinsic.width() > 0 && intrinsic.height() > 0)) intrinsic = QSizeF(width, height);
    // A 100 × 50 drawing in a 1920 × 1080 output becomes 1920 × 960, and a 50 × 100 one becomes
    // 540 × 1080.
    const QSizeF fitted = intrinsic.scaled(QSizeF(width, height), Qt::KeepAspectRatio);
    std::optional<QImage> image =
        renderSVGBytes(bytes, svgPixelSize(fitted.width(), fitted.height()));
    // The same bytes have just loaded successfully, which leaves the allocation of the picture as
    // the step that can fail.
    if (!image) failure = "no memory for its picture";
    return image;
}

// Whether the picture decoder would take the bytes for SVG, whatever the file's name says.
bool looksLikeSVG(QByteArray bytes) {
    // QBuffer needs a pointer to a modifiable array, hence the parameter by value; the copy shares
    // the caller's data. A buffer has no file name, so the format is found from the content.
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader(&device).format().toLower();
    return format == "svg" || format == "svgz";
}

// Within the largest picture on each side and in all.
bool withinLargestPicture(QSize size) {
    // The product is formed in 64 bits: two sides of 50000 make 2,500,000,000, more than a 32-bit
    // int holds.
    return size.width() <= largestPictureSide && size.height() <= largestPictureSide &&
           std::int64_t{size.width()} * size.height() <= largestPicturePixels;
}

std::optional<QImage> decodeRaster(QByteArray bytes, std::string& failure) {
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device);
    // Has to be set before read(), which then turns the picture as its metadata says. The claimed
    // size is the one before turning, but a quarter turn only swaps the sides, and the limits are
    // the same for both.
    reader.setAutoTransform(true);
    // The header's size is refused before any pixel is allocated; the decoder may still take a
    // picture of the largest size at 64 bits a pixel.
    if (const QSize claimed = reader.size(); claimed.isValid() && !withinLargestPicture(claimed)) {
        failure = "its " + std::to_string(claimed.width()) + " × " +
                  std::to_string(claimed.height()) + " pixels are more than a picture may have";
        return std::nullopt;
    }
    // The limit is given in mebibytes, so the bytes are divided by 1024 * 1024. If the largest
    // picture had 134,217,728 pixels, this would come to 1024.
    reader.setAllocationLimit(int(largestPicturePixels * 8 / (1024 * 1024)));
    QImage image = reader.read();
    if (image.isNull()) {
        failure = reader.errorString().toStdString();
        return std::nullopt;
    }
    // Some formats give no size before decoding; `claimed` is then invalid and the first check
    // lets them pass, so the finished picture is measured too.
    if (!withinLargestPicture(image.size())) {
        failure = "it is larger than a picture may be";
        return std::nullopt;
    }
    // The same pixel format as renderSVGBytes produces, so callers need not care which decoder
    // ran.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

std::optional<QImage> loadVisualAssetImage(const std::filesystem::path& packageRoot,
                                           const TimelineVisualAssetLibraryItem& item, double width,
                                           double height) {
    QByteArray bytes;
    try {
        bytes = readPackageBytes(packageRoot, item.relativePath);
    } catch (const PackagePathError& error) {
        // A refused path is logged in other words than a failed read, but the caller gets nothing
        // in either case.
        visualAssetLog().error("Visual asset {} refused: {}", item.relativePath, error.what());
        return std::nullopt;
    } catch (const std::exception& error) {
        visualAssetLog().error("Visual asset {} could not be read: {}", item.relativePath,
                               error.what());
        return std::nullopt;
    }
    std::string failure;
    // An item declared as SVG goes to the SVG branch even if its bytes are not recognised, and
    // recognised SVG bytes go there whatever the item says. Width and height matter to that branch
    // alone. With 1.0 as the first argument, std::max also turns NaN into 1. The bytes are moved
    // only in the raster branch, after looksLikeSVG is done with its copy.
    std::optional<QImage> image =
        item.isSVG() || looksLikeSVG(bytes)
            ? rasteriseSVG(bytes, std::max(1.0, width), std::max(1.0, height), failure)
            : decodeRaster(std::move(bytes), failure);
    if (!image)
        visualAssetLog().error("Visual asset {} could not be decoded: {}", item.relativePath,
                               failure);
    return image;
}

std::optional<std::string> pictureDrawingRefusal(const std::filesystem::path& file) {
    QByteArray bytes;
    try {
        bytes = readOpenedPicture(openRegularFileForReading(file));
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
    std::string failure;
    // An SVG drawing at the common output size, as the preview and the export draw it.
    const bool drawn = looksLikeSVG(bytes) ? rasteriseSVG(bytes, 1920, 1080, failure).has_value()
                                           : decodeRaster(std::move(bytes), failure).has_value();
    if (drawn) return std::nullopt;
    // An empty reason from the decoder is replaced, so a refusal does not reach the caller without
    // text.
    return failure.empty() ? std::string("it does not decode") : failure;
}

std::optional<QImage> loadPackagePicture(const std::filesystem::path& packageRoot,
                                         const std::string& relativePath) {
    // No path means no picture was chosen, so this returns without the log entry that a failed
    // read would leave.
    if (relativePath.empty()) return std::nullopt;
    // Only the path is filled in; everything else keeps its defaults, and the content test in
    // loadVisualAssetImage still recognises an SVG drawing.
    TimelineVisualAssetLibraryItem file;
    file.relativePath = relativePath;
    return loadVisualAssetImage(packageRoot, file, 1920, 1080);
}

std::vector<VisualAssetRenderable> loadVisualAssetRenderables(const TimelineProject& project,
                                                              double width, double height) {
    // Failures are kept as well, as an empty optional. Three placements of a broken asset
    // therefore cost one attempt and one log entry, not three.
    std::map<Uuid, std::optional<QImage>> decoded;
    std::vector<VisualAssetRenderable> renderables;
    for (const TimelineVisualAsset& asset : project.visualAssets) {
        auto found = decoded.find(asset.assetID);
        if (found == decoded.end()) {
            const auto item = std::find_if(
                project.visualAssetLibrary.begin(), project.visualAssetLibrary.end(),
                [&](const TimelineVisualAssetLibraryItem& i) { return i.id == asset.assetID; });
            std::optional<QImage> image;
            if (item != project.visualAssetLibrary.end())
                image = loadVisualAssetImage(project.packageURL, *item, width, height);
            else
                visualAssetLog().error("Visual asset {} names no library item",
                                       asset.assetID.uuidString());
            // Stored whether or not a picture came out, so the next placement with this assetID
            // finds an entry and skips the search.
            found = decoded.emplace(asset.assetID, std::move(image)).first;
        }
        if (!found->second) continue;
        const QImage& image = *found->second;
        // The cast avoids an integer division: 300 × 200 pixels give an aspect of 1.5 and not 1.
        // Copying a QImage shares its pixels, so repeated placements add no pixel memory.
        renderables.push_back({asset, image, static_cast<double>(image.width()) / image.height()});
    }
    return renderables;
}

}  // namespace vexelo::AnnotationRenderer
