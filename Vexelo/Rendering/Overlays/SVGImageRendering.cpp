/*
 * Draws SVG files into pictures through a process-wide cache keyed by path and whole pixel size.
 * On a miss renderSVGImage reads the file, checks the encoding and the references, renders and
 * stores the result, and any failing step ends the request with nothing stored. The reference
 * check has to precede the rendering, which does no such check itself. The cache's lock is taken
 * for the lookup and again for the insertion, but not held in between, so a slow drawing does not
 * hold up requests for other pictures.
 */
#include "Vexelo/Rendering/Overlays/SVGImageRendering.h"

#include <QFile>
#include <QPainter>
#include <QStringDecoder>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <cmath>
#include <mutex>
#include <unordered_map>

namespace vexelo {

namespace {

// The upper bound is compared before the cast, so infinity never reaches the conversion to int.
// 0.4 gives 1, 10.2 gives 11 and 20000 gives svgMaximumPixelSide.
int svgPixelSide(double side) {
    if (!(side > 1)) return 1;  // also NaN
    if (side >= svgMaximumPixelSide) return svgMaximumPixelSide;
    return static_cast<int>(std::ceil(side));
}

// `mutex` guards `images` and has to be held for every access to the map.
struct SVGImageCacheStore {
    std::mutex mutex;
    std::unordered_map<std::string, QImage> images;
};

SVGImageCacheStore& svgImageCacheStore() {
    // A function-local static is built on first use, and the language makes that safe when several
    // threads arrive at once.
    static SVGImageCacheStore store;
    return store;
}

// The root's preserveAspectRatio="none" is the one way an SVG asks to be stretched.
bool svgStretchesToFill(const QByteArray& bytes) {
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd()) {
        // Returns at the first start element, which is the root, so the attribute on a nested
        // element has no effect. Text without any element falls through to false and keeps the
        // aspect ratio.
        if (reader.readNext() == QXmlStreamReader::StartElement) {
            return reader.attributes()
                       .value(QLatin1String("preserveAspectRatio"))
                       .trimmed()
                       .compare(QLatin1String("none"), Qt::CaseInsensitive) == 0;
        }
    }
    return false;
}

}  // namespace

std::optional<QImage> renderSVGBytes(const QByteArray& bytes, SVGPixelSize size) {
    QSvgRenderer renderer;
    if (!renderer.load(bytes) || !renderer.isValid()) return std::nullopt;
    // QSvgRenderer stretches to the target unless told otherwise, so the mode has to be set before
    // render().
    renderer.setAspectRatioMode(svgStretchesToFill(bytes) ? Qt::IgnoreAspectRatio
                                                          : Qt::KeepAspectRatio);
    QImage image(size.width, size.height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return std::nullopt;
    // A new QImage holds uninitialised memory, which would show wherever the drawing leaves the
    // picture uncovered.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(0, 0, size.width, size.height));
    // Painting has to end before the image is moved into the return value, as the painter still
    // refers to it.
    painter.end();
    return image;
}

bool svgReferencesOutsideFiles(const QByteArray& bytes, std::string& failure) {
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::ProcessingInstruction &&
            reader.processingInstructionTarget() == QLatin1String("xml-stylesheet")) {
            failure = "it names a style sheet file";
            return true;
        }
        // name() leaves out the namespace prefix, so svg:image is matched as well as image; in the
        // same way the test below finds both href and xlink:href.
        if (token != QXmlStreamReader::StartElement || reader.name() != QLatin1String("image"))
            continue;
        for (const QXmlStreamAttribute& attribute : reader.attributes()) {
            if (attribute.name() != QLatin1String("href")) continue;
            // " DATA:image/png;..." passes, while "photo.png", a web address and an empty value
            // all count as outside references.
            if (!attribute.value().trimmed().startsWith(QLatin1String("data:"),
                                                        Qt::CaseInsensitive)) {
                failure = "its pictures name files";
                return true;
            }
        }
    }
    // atEnd() is also true after a parse error, so leaving the loop does not yet mean that the
    // text was well-formed.
    if (reader.hasError()) {
        failure = "not a valid SVG file: " + reader.errorString().toStdString();
        return true;
    }
    return false;
}

SVGPixelSize svgPixelSize(double width, double height) {
    return {svgPixelSide(width), svgPixelSide(height)};
}

std::string svgImageCacheKey(const std::filesystem::path& file, SVGPixelSize size) {
    return file.string() + "|" + std::to_string(size.width) + "x" + std::to_string(size.height);
}

std::optional<QImage> renderSVGImage(const std::filesystem::path& file, double width,
                                     double height) {
    const SVGPixelSize size = svgPixelSize(width, height);
    // The key uses the rounded size, so requests for 99.2 and 100 pixels share one entry.
    const std::string key = svgImageCacheKey(file, size);
    if (std::optional<QImage> cached = svgImageCache::find(key)) return cached;

    QFile input(QString::fromStdString(file.string()));
    if (!input.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = input.readAll();
    if (input.error() != QFileDevice::NoError) return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)utf8.decode(bytes);
    // The decoded text is thrown away; decoding serves only to set this error state, so it has to
    // come first.
    if (utf8.hasError()) return std::nullopt;
    std::string failure;
    if (svgReferencesOutsideFiles(bytes, failure)) return std::nullopt;

    std::optional<QImage> image = renderSVGBytes(bytes, size);
    if (!image) return std::nullopt;
    SVGImageCacheStore& store = svgImageCacheStore();
    std::lock_guard lock(store.mutex);
    store.images.insert_or_assign(key, *image);
    return image;
}

namespace svgImageCache {

std::optional<QImage> find(const std::string& key) {
    SVGImageCacheStore& store = svgImageCacheStore();
    std::lock_guard lock(store.mutex);
    auto found = store.images.find(key);
    if (found == store.images.end()) return std::nullopt;
    // The copy is made while the lock is held, so no reference into the map gets out. QImage
    // shares its pixels between copies, which keeps this cheap.
    return found->second;
}

std::size_t count() {
    SVGImageCacheStore& store = svgImageCacheStore();
    std::lock_guard lock(store.mutex);
    return store.images.size();
}

}  // namespace svgImageCache

}  // namespace vexelo
