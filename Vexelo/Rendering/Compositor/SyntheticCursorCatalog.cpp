/*
 * Ties pointer pictures to pointer kinds through a list built once per process, then searches that
 * list in both directions: from a kind to the picture to draw, and from the server's current
 * pointer to its kind. Pictures reach the list through three replaceable callbacks, which for the
 * process read SVG files and the X cursor font. Recognition compares signatures made of hot spot,
 * size and a pixel hash, exactly first and then with a tolerance. List order matters, because
 * lookups take the first match and a repeated signature is dropped. X requests share one
 * connection behind a mutex.
 */
#include "Vexelo/Rendering/Compositor/SyntheticCursorCatalog.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>

#include "Vexelo/Foundation/ApplicationResources.h"
#include "Vexelo/Foundation/Enum.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Platform/X11/X11Connection.h"
#include "Vexelo/Platform/X11/X11CursorImage.h"

namespace vexelo {

namespace {

// The hot spot is in points of the SVG's default size, so it is not multiplied by the raster
// scale.
struct CursorResourceEntry {
    SyntheticCursorKind kind;
    std::string_view fileName;
    CanvasPoint hotSpot;
};

// The arrow has to stay first, since cursorResourceEntry falls back to index 0. knownCursors also
// walks this table to report kinds that ended up without a picture.
constexpr std::array<CursorResourceEntry, 10> cursorResources{{
    {SyntheticCursorKind::arrow, "default", {16, 11}},
    {SyntheticCursorKind::ibeam, "textcursor", {22, 22}},
    {SyntheticCursorKind::pointingHand, "handpointing", {20, 12}},
    {SyntheticCursorKind::resizeLeftRight, "resizeleftright", {22, 22}},
    {SyntheticCursorKind::resizeUpDown, "resizeupdown", {22, 22}},
    {SyntheticCursorKind::resizeDiagonalNWSE, "resizenorthwestsoutheast", {22, 22}},
    {SyntheticCursorKind::resizeDiagonalNESW, "resizenortheastsouthwest", {22, 22}},
    {SyntheticCursorKind::openHand, "handopen", {22, 22}},
    {SyntheticCursorKind::closedHand, "handgrabbing", {22, 22}},
    {SyntheticCursorKind::crosshair, "cross", {22, 22}},
}};

// A kind missing from the table gets the arrow's row, so callers have no failure case to handle.
// The reference points into static storage and does not expire.
const CursorResourceEntry& cursorResourceEntry(SyntheticCursorKind kind) {
    for (const CursorResourceEntry& e : cursorResources) {
        if (e.kind == kind) return e;
    }
    return cursorResources[0];
}

// Draws the SVG at rasterScale pixels per point: a 32x32 point picture becomes 128x128 pixels with
// a device pixel ratio of 4, and so still measures 32x32 points. An unreadable file, an empty
// default size or a failed allocation gives nothing.
std::optional<QImage> rasterisedSVG(const std::filesystem::path& file) {
    QSvgRenderer renderer(QString::fromStdString(file.string()));
    if (!renderer.isValid()) return std::nullopt;
    const QSize points = renderer.defaultSize();
    if (points.isEmpty()) return std::nullopt;
    const int scale = SyntheticCursorCatalog::rasterScale;
    QImage image(points * scale, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return std::nullopt;
    // A new QImage has uninitialised pixels; without this, whatever the SVG leaves uncovered would
    // show garbage and make the pixel hash vary.
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is changed and returned.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
    }
    // Set after painting: the painter scales its coordinates by this ratio, so the target
    // rectangle, given in pixels, would otherwise come out four times too large.
    image.setDevicePixelRatio(scale);
    return image;
}

// The server's cursor-font glyph standing for each built-in cursor; none where X has no such
// cursor.
std::optional<std::uint16_t> builtInCursorGlyph(SyntheticBuiltInCursor cursor) {
    using Cursor = SyntheticBuiltInCursor;
    // There is no default label, so a compiler that checks switches can report an enumerator added
    // without a case.
    switch (cursor) {
        case Cursor::arrow:
            return X11CursorGlyph::leftPointer;
        case Cursor::iBeam:
            return X11CursorGlyph::xterm;
        // With no glyph, buildKnownCursors lists this cursor under the signature of the ibeam's
        // resource picture instead of a server one.
        case Cursor::iBeamForVerticalLayout:
            return std::nullopt;
        case Cursor::pointingHand:
            return X11CursorGlyph::hand2;
        case Cursor::openHand:
            return X11CursorGlyph::hand1;
        case Cursor::closedHand:
            return X11CursorGlyph::fleur;
        case Cursor::crosshair:
            return X11CursorGlyph::crosshair;
        case Cursor::resizeLeftRight:
            return X11CursorGlyph::horizontalDoubleArrow;
        case Cursor::resizeLeft:
            return X11CursorGlyph::leftArrow;
        case Cursor::resizeRight:
            return X11CursorGlyph::rightArrow;
        case Cursor::resizeUpDown:
            return X11CursorGlyph::verticalDoubleArrow;
        case Cursor::resizeUp:
            return X11CursorGlyph::upArrow;
        case Cursor::resizeDown:
            return X11CursorGlyph::downArrow;
    }
    return std::nullopt;
}

struct BuiltInCursorEntry {
    SyntheticBuiltInCursor cursor;
    SyntheticCursorKind kind;
};

// Several cursors may share a kind: resizeLeft, resizeRight and resizeLeftRight are drawn alike
// but can each contribute a signature to recognise. The order decides which entry survives when
// two signatures are equal. The diagonal kinds are absent here and come from systemCursorFolders.
constexpr std::array<BuiltInCursorEntry, 13> builtInCursors{{
    {SyntheticBuiltInCursor::arrow, SyntheticCursorKind::arrow},
    {SyntheticBuiltInCursor::iBeam, SyntheticCursorKind::ibeam},
    {SyntheticBuiltInCursor::iBeamForVerticalLayout, SyntheticCursorKind::ibeam},
    {SyntheticBuiltInCursor::pointingHand, SyntheticCursorKind::pointingHand},
    {SyntheticBuiltInCursor::openHand, SyntheticCursorKind::openHand},
    {SyntheticBuiltInCursor::closedHand, SyntheticCursorKind::closedHand},
    {SyntheticBuiltInCursor::crosshair, SyntheticCursorKind::crosshair},
    {SyntheticBuiltInCursor::resizeLeftRight, SyntheticCursorKind::resizeLeftRight},
    {SyntheticBuiltInCursor::resizeLeft, SyntheticCursorKind::resizeLeftRight},
    {SyntheticBuiltInCursor::resizeRight, SyntheticCursorKind::resizeLeftRight},
    {SyntheticBuiltInCursor::resizeUpDown, SyntheticCursorKind::resizeUpDown},
    {SyntheticBuiltInCursor::resizeUp, SyntheticCursorKind::resizeUpDown},
    {SyntheticBuiltInCursor::resizeDown, SyntheticCursorKind::resizeUpDown},
}};

struct SystemCursorFolders {
    SyntheticCursorKind kind;
    std::array<std::string_view, 3> names;
};

// The first name in each row has no glyph in systemCursorGlyph, so the process's own sources give
// nothing for it; another supplier of pictures may answer it.
constexpr std::array<SystemCursorFolders, 2> systemCursorFolders{{
    {SyntheticCursorKind::resizeDiagonalNWSE,
     {"resizenorthwestsoutheast", "resizenorthwest", "resizesoutheast"}},
    {SyntheticCursorKind::resizeDiagonalNESW,
     {"resizenortheastsouthwest", "resizenortheast", "resizesouthwest"}},
}};

// The system cursor folders the X server has a cursor-font corner for.
std::optional<std::uint16_t> systemCursorGlyph(std::string_view name) {
    if (name == "resizenorthwest") return X11CursorGlyph::topLeftCorner;
    if (name == "resizesoutheast") return X11CursorGlyph::bottomRightCorner;
    if (name == "resizenortheast") return X11CursorGlyph::topRightCorner;
    if (name == "resizesouthwest") return X11CursorGlyph::bottomLeftCorner;
    return std::nullopt;
}

// One connection to $DISPLAY for the whole process, opened again after it breaks.
struct SharedX11Connection {
    // Held for the whole of a query, so it guards the requests on the connection as well as the
    // pointer to it.
    std::mutex mutex;
    std::unique_ptr<X11Connection> connection;
};

// The local static is made on first use, and the language makes concurrent first calls wait for
// it.
SharedX11Connection& sharedX11Connection() {
    static SharedX11Connection shared;
    return shared;
}

// The query has to return an optional, because a missing server is reported as nullopt. It must
// not call withX11Connection itself: the mutex is not recursive and is still held while the query
// runs.
template <class Query>
auto withX11Connection(Query query) -> decltype(query(std::declval<X11Connection&>())) {
    SharedX11Connection& shared = sharedX11Connection();
    std::lock_guard lock(shared.mutex);
    // Dropping a broken connection before the null check lets the same call open a new one. An
    // error raised by this query is noticed by the next call, and a failed open is tried again
    // then.
    if (shared.connection && shared.connection->hasError()) shared.connection.reset();
    if (!shared.connection) shared.connection = X11Connection::open();
    if (!shared.connection) return std::nullopt;
    return query(*shared.connection);
}

// Takes the pixels as premultiplied ARGB and leaves the device pixel ratio at 1, so one pixel is
// one point and the hot spot needs no scaling. Source rows are packed: at a width of 24, row 2
// starts at pixel 48.
std::optional<SyntheticCursorAsset> assetOfX11Cursor(const std::optional<X11CursorImage>& cursor) {
    if (!cursor) return std::nullopt;
    QImage image(cursor->width, cursor->height, QImage::Format_ARGB32_Premultiplied);
    // QImage is null for a zero size as well as for a failed allocation, so the copy below has
    // memory to write to.
    if (image.isNull()) return std::nullopt;
    for (int y = 0; y < cursor->height; ++y) {
        std::memcpy(image.scanLine(y), cursor->pixels.data() + std::size_t(y) * cursor->width,
                    std::size_t(cursor->width) * sizeof(std::uint32_t));
    }
    return SyntheticCursorAsset{image, {double(cursor->xhot), double(cursor->yhot)}};
}

// Halves move away from zero: 2.5 gives 3 and -2.5 gives -3.
std::int64_t roundedHalfAwayFromZero(double value) {
    // Hot spots and sizes come from pictures, but a broken one must not reach the cast.
    if (!std::isfinite(value) || std::fabs(value) > 1e15) return 0;
    return std::llround(value);
}

// Converting to one format first gives equal pixels equal hashes whatever format they arrived in.
// Width and height are not hashed, so a 2x8 and a 4x4 picture with the same bytes collide;
// Signature compares the size separately.
std::uint64_t pixelHash(const QImage& image) {
    if (image.isNull()) return 0;
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    // Counts pixel bytes instead of the stride, so row padding cannot enter the hash.
    const std::size_t rowBytes = std::size_t(pixels.width()) * 4;
    for (int y = 0; y < pixels.height(); ++y) {
        const uchar* row = pixels.constScanLine(y);
        for (std::size_t i = 0; i < rowBytes; ++i) {
            hash ^= row[i];
            hash *= 1099511628211ull;
        }
    }
    return hash;
}

const SyntheticCursorCatalog::Sources& processCursorSources() {
    static const SyntheticCursorCatalog::Sources sources{
        &SyntheticCursorCatalog::builtInCursorImage,
        &SyntheticCursorCatalog::resourceCursorImage,
        &SyntheticCursorCatalog::systemCursorImage,
    };
    return sources;
}

}  // namespace

CanvasSize SyntheticCursorAsset::pointSize() const {
    const QSizeF size = image.deviceIndependentSize();
    return {size.width(), size.height()};
}

std::string_view SyntheticCursorCatalog::resourceFileName(SyntheticCursorKind kind) {
    return cursorResourceEntry(kind).fileName;
}

CanvasPoint SyntheticCursorCatalog::resourceHotSpot(SyntheticCursorKind kind) {
    return cursorResourceEntry(kind).hotSpot;
}

// The hot spot comes from the table, since the SVG is read for its picture alone. The file is
// loaded and rasterised again on each call; knownCursors is what keeps the results.
std::optional<SyntheticCursorAsset> SyntheticCursorCatalog::resourceCursorImage(
    SyntheticCursorKind kind) {
    const CursorResourceEntry& entry = cursorResourceEntry(kind);
    const std::string file = std::string(entry.fileName) + ".svg";
    const std::filesystem::path root = applicationResourcesDirectory();
    for (const std::filesystem::path& candidate :
         {root / "Cursors" / file, root / "Resources" / "Cursors" / file, root / file}) {
        // The error_code overload turns a missing or unreadable folder into false, so the next
        // candidate is tried instead of an exception leaving here.
        std::error_code error;
        if (!std::filesystem::is_regular_file(candidate, error)) continue;
        if (std::optional<QImage> image = rasterisedSVG(candidate)) {
            return SyntheticCursorAsset{*image, entry.hotSpot};
        }
        // The first file found decides, as a broken picture is not replaced by a later one.
        return std::nullopt;
    }
    return std::nullopt;
}

// The glyph is looked up first, so a cursor without one costs no request to the server. The
// picture is copied into a QImage after the connection's lock has been released.
std::optional<SyntheticCursorAsset> SyntheticCursorCatalog::builtInCursorImage(
    SyntheticBuiltInCursor cursor) {
    const std::optional<std::uint16_t> glyph = builtInCursorGlyph(cursor);
    if (!glyph) return std::nullopt;
    return assetOfX11Cursor(withX11Connection(
        [&](X11Connection& connection) { return x11CursorFontImage(connection, *glyph); }));
}

std::optional<SyntheticCursorAsset> SyntheticCursorCatalog::systemCursorImage(
    std::string_view name) {
    const std::optional<std::uint16_t> glyph = systemCursorGlyph(name);
    if (!glyph) return std::nullopt;
    return assetOfX11Cursor(withX11Connection(
        [&](X11Connection& connection) { return x11CursorFontImage(connection, *glyph); }));
}

// Sizes are in points, so a 128x128 raster at ratio 4 with hot spot (16, 11) signs as 16, 11, 32,
// 32 plus its hash. The same cursor at another pixel scale keeps the first four values but not the
// hash, which leaves it to nearestKnownKind.
SyntheticCursorCatalog::Signature SyntheticCursorCatalog::signature(const QImage& image,
                                                                    CanvasPoint hotSpot) {
    // A default QSizeF is -1 by -1, so a null picture signs with size -1 and hash 0 and does not
    // equal a real one.
    const QSizeF size = image.isNull() ? QSizeF() : image.deviceIndependentSize();
    return {roundedHalfAwayFromZero(hotSpot.x), roundedHalfAwayFromZero(hotSpot.y),
            roundedHalfAwayFromZero(size.width()), roundedHalfAwayFromZero(size.height()),
            pixelHash(image)};
}

// All three callbacks must be set, as calling an empty std::function throws. The list holds at
// most 21 entries: 13 built-in cursors, then for each of two diagonal kinds one resource picture
// and three folders.
std::vector<SyntheticCursorCatalog::KnownCursor> SyntheticCursorCatalog::buildKnownCursors(
    const Sources& sources) {
    std::vector<KnownCursor> known;
    std::vector<Signature> seen;
    // The signature is passed apart from the asset because a built-in entry is signed by one
    // picture and drawn with another. On a repeated signature the earlier entry, and with it the
    // earlier kind, stays.
    auto append = [&](SyntheticCursorKind kind, SyntheticCursorAsset asset,
                      const Signature& signature) {
        if (std::find(seen.begin(), seen.end(), signature) != seen.end()) return;
        seen.push_back(signature);
        known.push_back({kind, std::move(asset), signature});
    };
    for (const BuiltInCursorEntry& entry : builtInCursors) {
        std::optional<SyntheticCursorAsset> builtIn = sources.builtInCursor(entry.cursor);
        std::optional<SyntheticCursorAsset> resource = sources.resourceCursorImage(entry.kind);
        if (builtIn) {
            // Signed by the server's own cursor, so that it is recognised where ours is drawn.
            const Signature signed_ = signature(builtIn->image, builtIn->hotSpot);
            // The signature has to be taken before this call, since the move may empty the picture
            // it is computed from.
            append(entry.kind, resource ? std::move(*resource) : std::move(*builtIn), signed_);
        } else if (resource) {
            // Without the server's cursor the kind is still drawn.
            const Signature signed_ = signature(resource->image, resource->hotSpot);
            append(entry.kind, std::move(*resource), signed_);
        }
    }
    // The resource picture goes in ahead of the server's corner cursors, so asset() draws it when
    // it loads; the corners add signatures to recognise and are drawn if it does not.
    for (const SystemCursorFolders& folders : systemCursorFolders) {
        if (std::optional<SyntheticCursorAsset> resource =
                sources.resourceCursorImage(folders.kind)) {
            const Signature signed_ = signature(resource->image, resource->hotSpot);
            append(folders.kind, std::move(*resource), signed_);
        }
        for (std::string_view name : folders.names) {
            if (std::optional<SyntheticCursorAsset> system = sources.systemCursorImage(name)) {
                const Signature signed_ = signature(system->image, system->hotSpot);
                append(folders.kind, std::move(*system), signed_);
            }
        }
    }
    return known;
}

// Concurrent first callers wait for the build, and a build that throws is tried again by the next
// call. The sources are read that once: if no server answers then, the entries stay signed by
// resource pictures for the rest of the process.
const std::vector<SyntheticCursorCatalog::KnownCursor>& SyntheticCursorCatalog::knownCursors() {
    static std::once_flag once;
    static std::vector<KnownCursor> known;
    std::call_once(once, [] {
        known = buildKnownCursors(processCursorSources());
        // Inside the guard, so a missing kind is logged once and not on each lookup.
        for (const CursorResourceEntry& entry : cursorResources) {
            const bool found = std::any_of(known.begin(), known.end(), [&](const KnownCursor& k) {
                return k.kind == entry.kind;
            });
            if (!found) {
                Logger("SyntheticCursorCatalog")
                    .error("No pointer picture for {}", rawValue(entry.kind));
            }
        }
    });
    return known;
}

// Even the last resort, a null image, carries the arrow's hot spot.
SyntheticCursorAsset SyntheticCursorCatalog::assetIn(const std::vector<KnownCursor>& known,
                                                     SyntheticCursorKind kind,
                                                     const Sources& sources) {
    for (const KnownCursor& entry : known) {
        if (entry.kind == kind) return entry.asset;
    }
    if (std::optional<SyntheticCursorAsset> arrow =
            sources.resourceCursorImage(SyntheticCursorKind::arrow)) {
        return *arrow;
    }
    if (std::optional<SyntheticCursorAsset> arrow =
            sources.builtInCursor(SyntheticBuiltInCursor::arrow)) {
        return *arrow;
    }
    return {QImage(), resourceHotSpot(SyntheticCursorKind::arrow)};
}

// Searches the list itself before falling back, because assetIn would load the arrow's file on
// each call for a missing kind. The fallback asks assetIn for the arrow, so it is the list's own
// arrow entry when there is one.
SyntheticCursorAsset SyntheticCursorCatalog::asset(SyntheticCursorKind kind) {
    const std::vector<KnownCursor>& known = knownCursors();
    for (const KnownCursor& entry : known) {
        if (entry.kind == kind) return entry.asset;
    }
    // Every later lookup is answered without the disk: the arrow's fallback is made once.
    static const SyntheticCursorAsset fallback =
        assetIn(known, SyntheticCursorKind::arrow, processCursorSources());
    return fallback;
}

// Takes the first entry in range, not the closest. An entry signed 16, 11, 32, 32 accepts 17, 10,
// 34, 30, but a hot spot x of 18 is out.
std::optional<SyntheticCursorKind> SyntheticCursorCatalog::nearestKnownKind(
    const std::vector<KnownCursor>& known, std::int64_t hotX, std::int64_t hotY,
    std::int64_t sizeWidth, std::int64_t sizeHeight) {
    // Subtracting the smaller value from the larger keeps the difference from going negative.
    auto within = [](std::int64_t a, std::int64_t b, std::int64_t limit) {
        return (a > b ? a - b : b - a) <= limit;
    };
    for (const KnownCursor& entry : known) {
        const Signature& s = entry.signature;
        if (within(s.hotX, hotX, 1) && within(s.hotY, hotY, 1) &&
            within(s.sizeWidth, sizeWidth, 2) && within(s.sizeHeight, sizeHeight, 2)) {
            return entry.kind;
        }
    }
    return std::nullopt;
}

// The whole list is searched for an exact match before tolerance is allowed; otherwise an earlier
// entry with a hot spot one point off could take a pointer that a later entry matches exactly.
SyntheticCursorKind SyntheticCursorCatalog::kindOfCursor(
    const std::vector<KnownCursor>& known, const std::optional<SyntheticCursorAsset>& current) {
    if (!current) return SyntheticCursorKind::arrow;
    const Signature s = signature(current->image, current->hotSpot);
    for (const KnownCursor& entry : known) {
        if (entry.signature == s) return entry.kind;
    }
    return nearestKnownKind(known, s.hotX, s.hotY, s.sizeWidth, s.sizeHeight)
        .value_or(SyntheticCursorKind::arrow);
}

SyntheticCursorKind SyntheticCursorCatalog::currentSystemCursorKind() {
    // Has to come before the query below: building the list takes the connection's lock, which the
    // query already holds while it runs.
    const std::vector<KnownCursor>& known = knownCursors();
    return kindOfCursor(known, assetOfX11Cursor(withX11Connection(
                                   [](X11Connection& c) { return currentX11CursorImage(c); })));
}

}  // namespace vexelo
