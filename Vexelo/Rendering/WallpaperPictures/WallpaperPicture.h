#pragma once

// The application's picture wallpapers, made at build time: each is a procedural wallpaper in a
// palette of its own, with a surface texture for the stone, concrete, canvas and knit ones.

#include <QImage>
#include <QSize>
#include <array>
#include <string>
#include <vector>

#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Model/TimelineWallpaperPresets.h"

namespace vexelo {

enum class WallpaperPictureTexture { none, grain, coarseGrain, weave, knit };

struct WallpaperPicture {
    // The preset id it is drawn for ("nature-leaves"), not its image name.
    std::string id;
    TimelineProceduralWallpaperStyle style = TimelineProceduralWallpaperStyle::softMeshField;
    double seed = 0;
    std::array<TimelineRGBAColor, 4> colors;
    WallpaperPictureTexture texture = WallpaperPictureTexture::none;

    // One per picture entry of the wallpaper preset table, in its order.
    static const std::vector<WallpaperPicture>& all();

    QImage draw(const QSize& pixelSize) const;
    // The picture cut to the thumbnail's 44 × 32 aspect at `pixelSize`.
    QImage thumbnail(const QSize& pixelSize) const;
};

}  // namespace vexelo
