#pragma once

// The image and hot spot that draw each synthetic pointer kind, and the kind of the pointer the
// X server shows now, both answered from one ordered list of known cursors. The pictures drawn
// are the application's own (SVG files in the resources folder's "Cursors"); the X server's own
// cursors sign the entries, so that the pointer it shows is recognised even where our picture
// draws it.

#include <QImage>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "Vexelo/Model/RecordingVocabulary.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"

namespace vexelo {

struct SyntheticCursorAsset {
    // Resource pictures are rasterised at several pixels per point and the server's cursors at
    // one; the device pixel ratio says which, so `deviceIndependentSize()` is the size in points.
    // Null when no picture could be loaded.
    QImage image;
    // In image points from the top-left corner.
    CanvasPoint hotSpot;

    // The drawn size in points.
    CanvasSize pointSize() const;
};

// The pointers the platform draws itself, in the order the catalogue signs its entries with them.
enum class SyntheticBuiltInCursor {
    arrow,
    iBeam,
    iBeamForVerticalLayout,
    pointingHand,
    openHand,
    closedHand,
    crosshair,
    resizeLeftRight,
    resizeLeft,
    resizeRight,
    resizeUpDown,
    resizeUp,
    resizeDown,
};

class SyntheticCursorCatalog {
public:
    // Pixels rasterised per image point of a resource picture.
    static constexpr int rasterScale = 4;

    struct Signature {
        // The hot spot and the size in points, rounded half away from zero.
        std::int64_t hotX = 0;
        std::int64_t hotY = 0;
        std::int64_t sizeWidth = 0;
        std::int64_t sizeHeight = 0;
        // Of the picture's premultiplied ARGB pixels; 0 for a null picture. Only compared within
        // one run.
        std::uint64_t dataHash = 0;

        bool operator==(const Signature&) const = default;
    };

    struct KnownCursor {
        SyntheticCursorKind kind = SyntheticCursorKind::arrow;
        SyntheticCursorAsset asset;
        Signature signature;
    };

    // Where the pictures of a catalogue come from. The process's own catalogue reads the X
    // server's cursor font, the resources folder and the server's corner cursors.
    struct Sources {
        std::function<std::optional<SyntheticCursorAsset>(SyntheticBuiltInCursor)> builtInCursor;
        std::function<std::optional<SyntheticCursorAsset>(SyntheticCursorKind)> resourceCursorImage;
        std::function<std::optional<SyntheticCursorAsset>(std::string_view)> systemCursorImage;
    };

    // The picture of a kind: the first known cursor of that kind, else the arrow's resource
    // picture, else the server's own arrow; a null image when none of them loads.
    static SyntheticCursorAsset asset(SyntheticCursorKind kind);

    // The kind of the pointer the X server shows now; the arrow for anything not recognised and
    // when no server answers. Asks the server on every call.
    static SyntheticCursorKind currentSystemCursorKind();

    // The process's catalogue, built on first use under a one-time guard and never changed.
    static const std::vector<KnownCursor>& knownCursors();

    // The list of known cursors: each built-in cursor with the kind's resource picture (its own
    // picture when the kind has none) signed by the built-in cursor itself, then the diagonal
    // kinds from their resource pictures and system cursor folders. An entry whose signature is
    // already in the list is left out.
    static std::vector<KnownCursor> buildKnownCursors(const Sources& sources);

    // `asset` and `currentSystemCursorKind` over a given list.
    static SyntheticCursorAsset assetIn(const std::vector<KnownCursor>& known,
                                        SyntheticCursorKind kind, const Sources& sources);
    static SyntheticCursorKind kindOfCursor(const std::vector<KnownCursor>& known,
                                            const std::optional<SyntheticCursorAsset>& current);

    static Signature signature(const QImage& image, CanvasPoint hotSpot);

    // The first known cursor whose hot spot is within 1 point and size within 2 points.
    static std::optional<SyntheticCursorKind> nearestKnownKind(
        const std::vector<KnownCursor>& known, std::int64_t hotX, std::int64_t hotY,
        std::int64_t sizeWidth, std::int64_t sizeHeight);

    // Loads the kind's SVG from the resources folder now: "Cursors/<name>.svg", then
    // "Resources/Cursors/<name>.svg", then "<name>.svg". Nothing when none loads.
    static std::optional<SyntheticCursorAsset> resourceCursorImage(SyntheticCursorKind kind);

    // The X server's picture of a system cursor folder by its name ("resizenorthwest" and the
    // other corners of the cursor font); nothing for a name the server has no cursor for.
    static std::optional<SyntheticCursorAsset> systemCursorImage(std::string_view name);

    // The X server's own picture of a built-in cursor, from its cursor font; nothing without a
    // server or for a cursor it has no glyph for.
    static std::optional<SyntheticCursorAsset> builtInCursorImage(SyntheticBuiltInCursor cursor);

    // The file name (without ".svg") and hot spot of a kind's picture.
    static std::string_view resourceFileName(SyntheticCursorKind kind);
    static CanvasPoint resourceHotSpot(SyntheticCursorKind kind);
};

}  // namespace vexelo
