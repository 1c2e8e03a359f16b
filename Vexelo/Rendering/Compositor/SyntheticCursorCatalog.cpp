#include "Vexelo/Rendering/Compositor/SyntheticCursorCatalog.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <array>
#include <cmath>
#include <filesystem>
#include <mutex>

#include "Vexelo/Foundation/ApplicationResources.h"
#include "Vexelo/Foundation/Enum.h"
#include "Vexelo/Foundation/Log.h"

namespace vexelo {

namespace {

struct CursorResourceEntry {
    SyntheticCursorKind kind;
    std::string_view fileName;
    CanvasPoint hotSpot;
};

constexpr std::array<CursorResourceEntry, 10> kCursorResources{{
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

const CursorResourceEntry& cursorResourceEntry(SyntheticCursorKind kind) {
    for (const CursorResourceEntry& e : kCursorResources) {
        if (e.kind == kind) return e;
    }
    return kCursorResources[0];
}

std::optional<QImage> rasterisedSVG(const std::filesystem::path& file) {
    QSvgRenderer renderer(QString::fromStdString(file.string()));
    if (!renderer.isValid()) return std::nullopt;
    const QSize points = renderer.defaultSize();
    if (points.isEmpty()) return std::nullopt;
    const int scale = SyntheticCursorCatalog::rasterScale;
    QImage image(points * scale, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return std::nullopt;
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
    }
    image.setDevicePixelRatio(scale);
    return image;
}

struct CursorCatalogEntries {
    std::array<std::optional<SyntheticCursorAsset>, kCursorResources.size()> byKind;
};

const CursorCatalogEntries& cursorCatalogEntries() {
    static std::once_flag once;
    static CursorCatalogEntries entries;
    std::call_once(once, [] {
        for (std::size_t i = 0; i < kCursorResources.size(); ++i) {
            entries.byKind[i] =
                SyntheticCursorCatalog::resourceCursorImage(kCursorResources[i].kind);
            if (!entries.byKind[i]) {
                Logger("SyntheticCursorCatalog")
                    .error("No pointer picture for {}", rawValue(kCursorResources[i].kind));
            }
        }
    });
    return entries;
}

std::size_t cursorKindIndex(SyntheticCursorKind kind) {
    for (std::size_t i = 0; i < kCursorResources.size(); ++i) {
        if (kCursorResources[i].kind == kind) return i;
    }
    return 0;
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

std::optional<SyntheticCursorAsset> SyntheticCursorCatalog::resourceCursorImage(
    SyntheticCursorKind kind) {
    const CursorResourceEntry& entry = cursorResourceEntry(kind);
    const std::string file = std::string(entry.fileName) + ".svg";
    const std::filesystem::path root = applicationResourcesDirectory();
    for (const std::filesystem::path& candidate :
         {root / "Cursors" / file, root / "Resources" / "Cursors" / file, root / file}) {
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

SyntheticCursorAsset SyntheticCursorCatalog::asset(SyntheticCursorKind kind) {
    const CursorCatalogEntries& entries = cursorCatalogEntries();
    if (const auto& found = entries.byKind[cursorKindIndex(kind)]) return *found;
    if (const auto& arrow = entries.byKind[cursorKindIndex(SyntheticCursorKind::arrow)]) {
        return *arrow;
    }
    return {QImage(), resourceHotSpot(SyntheticCursorKind::arrow)};
}

}  // namespace vexelo
