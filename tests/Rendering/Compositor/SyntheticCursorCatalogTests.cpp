/*
 * Checks how the cursor catalogue is built from a platform's cursors, how it picks the picture to
 * draw for a kind, and how it recognises the kind of a cursor from its picture. Most tests feed it
 * fake sources held in maps: buildKnownCursors turns these into a list of entries, which assetIn
 * and kindOfCursor then search. Drawing and recognising are tested apart, since a resource picture
 * may be drawn for a kind while the platform's own cursor still identifies it. The last test uses
 * the process-wide catalogue against a real X server instead.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>

#include "Vexelo/Platform/X11/X11Connection.h"
#include "Vexelo/Platform/X11/X11CursorImage.h"
#include "Vexelo/Rendering/Compositor/SyntheticCursorCatalog.h"
#include "tests/Capture/XvfbServer.h"
#include "tests/Platform/X11/X11CursorTestWindow.h"

namespace vexelo {
namespace synthetic_cursor_catalog_tests {

using Kind = SyntheticCursorKind;
using BuiltIn = SyntheticBuiltInCursor;
using Catalog = SyntheticCursorCatalog;

// A picture told apart from others of its size by its colour.
SyntheticCursorAsset picture(int width, int height, QRgb colour, CanvasPoint hotSpot,
                             int pixelsPerPoint = 1) {
    // Width, height and hot spot are in points. A 24 × 24 picture at 4 pixels per point is an
    // image of 96 × 96 pixels, and the device pixel ratio set below records that.
    QImage image(width * pixelsPerPoint, height * pixelsPerPoint,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    image.setDevicePixelRatio(pixelsPerPoint);
    return {image, hotSpot};
}

// A platform whose built-in cursors are 16 × 16 pictures with their own colour and hot spot.
struct FakeCursorSources {
    // A key absent from one of these maps stands for a cursor the platform cannot supply. Tests
    // add, replace or leave out entries to shape the platform.
    std::map<BuiltIn, SyntheticCursorAsset> builtIn;
    std::map<Kind, SyntheticCursorAsset> resources;
    // The transparent comparison lets the lookup take a string_view without building a string.
    std::map<std::string, SyntheticCursorAsset, std::less<>> systemFolders;

    // The callbacks hold a pointer to this object and read the maps when called, so the object
    // must outlive the sources it returns.
    Catalog::Sources sources() const {
        return {
            [this](BuiltIn c) -> std::optional<SyntheticCursorAsset> {
                auto found = builtIn.find(c);
                if (found == builtIn.end()) return std::nullopt;
                return found->second;
            },
            [this](Kind k) -> std::optional<SyntheticCursorAsset> {
                auto found = resources.find(k);
                if (found == resources.end()) return std::nullopt;
                return found->second;
            },
            [this](std::string_view name) -> std::optional<SyntheticCursorAsset> {
                auto found = systemFolders.find(name);
                if (found == systemFolders.end()) return std::nullopt;
                return found->second;
            },
        };
    }
};

FakeCursorSources platformCursors() {
    // Only the built-in cursors are filled in. Resources and system folders stay empty until a
    // test adds to them.
    FakeCursorSources fake;
    int i = 0;
    for (BuiltIn c :
         {BuiltIn::arrow, BuiltIn::iBeam, BuiltIn::iBeamForVerticalLayout, BuiltIn::pointingHand,
          BuiltIn::openHand, BuiltIn::closedHand, BuiltIn::crosshair, BuiltIn::resizeLeftRight,
          BuiltIn::resizeLeft, BuiltIn::resizeRight, BuiltIn::resizeUpDown, BuiltIn::resizeUp,
          BuiltIn::resizeDown}) {
        // Hot spots far apart, so only the exact picture or a near one matches.
        fake.builtIn[c] = picture(16, 16, qRgb(10 * i, 0, 0), {double(5 * i), 1});
        ++i;
    }
    return fake;
}

// Keeps order and repeats, so a test can check both the sequence of entries and how many a kind
// has.
std::vector<Kind> kindsOf(const std::vector<Catalog::KnownCursor>& known) {
    std::vector<Kind> kinds;
    for (const auto& entry : known) kinds.push_back(entry.kind);
    return kinds;
}

TEST(SyntheticCursorCatalog, WithoutResourcesThePlatformsOwnPicturesDraw) {
    FakeCursorSources fake = platformCursors();
    fake.systemFolders["resizenorthwest"] = picture(20, 20, qRgb(0, 0, 200), {3, 3});
    fake.systemFolders["resizesoutheast"] = picture(20, 20, qRgb(0, 0, 100), {17, 17});
    const auto known = Catalog::buildKnownCursors(fake.sources());
    // The 13 built-in cursors come first, then the two folder pictures, which makes 15 entries.
    // Several cursors may share one kind as long as they differ.
    EXPECT_EQ(kindsOf(known),
              (std::vector<Kind>{
                  Kind::arrow, Kind::ibeam, Kind::ibeam, Kind::pointingHand, Kind::openHand,
                  Kind::closedHand, Kind::crosshair, Kind::resizeLeftRight, Kind::resizeLeftRight,
                  Kind::resizeLeftRight, Kind::resizeUpDown, Kind::resizeUpDown, Kind::resizeUpDown,
                  Kind::resizeDiagonalNWSE, Kind::resizeDiagonalNWSE}));
    // Two entries are I-beams, and the first, the horizontal-text one, is drawn.
    const SyntheticCursorAsset ibeam = Catalog::assetIn(known, Kind::ibeam, fake.sources());
    EXPECT_EQ(ibeam.image, fake.builtIn[BuiltIn::iBeam].image);
    EXPECT_EQ(ibeam.hotSpot, fake.builtIn[BuiltIn::iBeam].hotSpot);
    const SyntheticCursorAsset diagonal =
        Catalog::assetIn(known, Kind::resizeDiagonalNWSE, fake.sources());
    EXPECT_EQ(diagonal.hotSpot, (CanvasPoint{3, 3})) << "the first folder that loads";
    // No folder and no resource for the other diagonal: it falls back to the built-in arrow.
    const SyntheticCursorAsset nesw =
        Catalog::assetIn(known, Kind::resizeDiagonalNESW, fake.sources());
    EXPECT_EQ(nesw.image, fake.builtIn[BuiltIn::arrow].image);
}

TEST(SyntheticCursorCatalog, ResourcePicturesDrawButTheBuiltInCursorsSign) {
    FakeCursorSources fake = platformCursors();
    // The hot spot (22, 22) is far from the built-in I-beam's (5, 1), so the recognition below
    // cannot come from matching this picture.
    const SyntheticCursorAsset ours = picture(24, 24, qRgb(0, 200, 0), {22, 22}, 4);
    fake.resources[Kind::ibeam] = ours;
    fake.resources[Kind::arrow] = picture(24, 24, qRgb(0, 100, 0), {16, 11}, 4);
    const auto known = Catalog::buildKnownCursors(fake.sources());
    const SyntheticCursorAsset drawn = Catalog::assetIn(known, Kind::ibeam, fake.sources());
    EXPECT_EQ(drawn.image, ours.image);
    EXPECT_EQ(drawn.hotSpot, ours.hotSpot);
    // The system's I-beam, and its vertical form, are recognised although ours is drawn.
    EXPECT_EQ(Catalog::kindOfCursor(known, fake.builtIn[BuiltIn::iBeam]), Kind::ibeam);
    EXPECT_EQ(Catalog::kindOfCursor(known, fake.builtIn[BuiltIn::iBeamForVerticalLayout]),
              Kind::ibeam);
    // A kind with no entry at all draws the arrow's resource picture.
    EXPECT_EQ(Catalog::assetIn(known, Kind::resizeDiagonalNWSE, fake.sources()).image,
              fake.resources[Kind::arrow].image);
}

TEST(SyntheticCursorCatalog, AlikeBuiltInCursorsGiveOneEntry) {
    FakeCursorSources fake = platformCursors();
    // With the same picture and hot spot for all three, the left and right cursors add nothing to
    // the list: 13 - 2 = 11 entries.
    fake.builtIn[BuiltIn::resizeLeft] = fake.builtIn[BuiltIn::resizeLeftRight];
    fake.builtIn[BuiltIn::resizeRight] = fake.builtIn[BuiltIn::resizeLeftRight];
    const auto known = Catalog::buildKnownCursors(fake.sources());
    const std::vector<Kind> kinds = kindsOf(known);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), Kind::resizeLeftRight), 1);
    EXPECT_EQ(known.size(), 11u);
}

TEST(SyntheticCursorCatalog, WithNothingToDrawADiagonalHasNoEntryAndDrawsTheArrow) {
    FakeCursorSources fake = platformCursors();
    const auto known = Catalog::buildKnownCursors(fake.sources());
    const std::vector<Kind> kinds = kindsOf(known);
    for (Kind diagonal : {Kind::resizeDiagonalNWSE, Kind::resizeDiagonalNESW}) {
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), diagonal), 0);
        EXPECT_EQ(Catalog::assetIn(known, diagonal, fake.sources()).image,
                  fake.builtIn[BuiltIn::arrow].image);
    }
    // Nothing at all: a null picture at the arrow's hot spot, never a crash.
    const FakeCursorSources empty;
    const auto none = Catalog::buildKnownCursors(empty.sources());
    EXPECT_TRUE(none.empty());
    const SyntheticCursorAsset last = Catalog::assetIn(none, Kind::crosshair, empty.sources());
    EXPECT_TRUE(last.image.isNull());
    // The hot spot is the arrow's even though a crosshair was asked for, because the arrow is the
    // last fallback.
    EXPECT_EQ(last.hotSpot, Catalog::resourceHotSpot(Kind::arrow));
}

TEST(SyntheticCursorCatalog, UnknownCursorsMatchANearOneOrAreArrows) {
    FakeCursorSources fake = platformCursors();
    const auto known = Catalog::buildKnownCursors(fake.sources());
    struct Row {
        const char* name;
        std::optional<SyntheticCursorAsset> current;
        Kind kind;
    };
    // A near match needs both the hot spot and the size to be close. The first row is off by (1,
    // -1) and by (2, -2), the furthest it may be, and the next two rows each break one of the
    // limits.
    const Row rows[] = {
        // The crosshair's hot spot is (30, 1) and its size 16 × 16.
        {"other pixels, hot spot within 1, size within 2", picture(18, 14, qRgb(1, 2, 3), {31, 0}),
         Kind::crosshair},
        {"hot spot 2 away", picture(16, 16, qRgb(1, 2, 3), {32, 1}), Kind::arrow},
        {"size 3 larger", picture(19, 16, qRgb(1, 2, 3), {30, 1}), Kind::arrow},
        {"a custom 64 x 64 cursor with its hot spot at the centre",
         picture(64, 64, qRgb(1, 2, 3), {32, 32}), Kind::arrow},
        {"no current cursor", std::nullopt, Kind::arrow},
        {"exactly the pointing hand", fake.builtIn[BuiltIn::pointingHand], Kind::pointingHand},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Catalog::kindOfCursor(known, row.current), row.kind) << row.name;
}

TEST(SyntheticCursorCatalog, SignaturesRoundHalvesAwayFromZero) {
    // 11 × 7 points at 2 pixels per point, so the image itself is 22 × 14 pixels and a size taken
    // in pixels would show.
    const QImage image = picture(11, 7, qRgb(9, 9, 9), {}, 2).image;
    const Catalog::Signature a = Catalog::signature(image, {10.5, 3.5});
    EXPECT_EQ(a.hotX, 11);
    EXPECT_EQ(a.hotY, 4);
    EXPECT_EQ(a.sizeWidth, 11) << "points, not pixels";
    EXPECT_EQ(a.sizeHeight, 7);
    // Rounding by adding a half and taking the floor would give 0 here, not -1.
    EXPECT_EQ(Catalog::signature(image, {-0.5, 0}).hotX, -1);
    // NaN has no integer value and a plain cast of it is undefined, so it has to be mapped to 0
    // explicitly.
    EXPECT_EQ(Catalog::signature(image, {std::nan(""), 1e300}).hotX, 0);
    EXPECT_EQ(Catalog::signature(QImage(), {}).dataHash, 0u);
    // One step in one colour channel is enough to change the hash.
    EXPECT_NE(Catalog::signature(picture(11, 7, qRgb(9, 9, 8), {}, 2).image, {}).dataHash,
              Catalog::signature(image, {}).dataHash);
}

// The process's catalogue against a real X server: every cursor the server shows is recognised
// from its picture. ctest runs each test alone, so the catalogue is built with this server.
TEST(SyntheticCursorCatalogOnX11, TheShownCursorIsRecognised) {
    if (!test::XvfbServer::isInstalled()) GTEST_SKIP() << "Xvfb is not installed";
    const std::unique_ptr<test::XvfbServer> server = test::XvfbServer::start();
    ASSERT_TRUE(server);
    ::setenv("DISPLAY", server->display().c_str(), 1);
    const std::unique_ptr<X11Connection> connection = X11Connection::open(server->display());
    ASSERT_TRUE(connection);
    // Declared after the connection and the server, so it is destroyed first, while both are still
    // there.
    test::X11CursorTestWindow window(*connection);
    struct Row {
        std::uint16_t glyph;
        Kind kind;
    };
    // Some glyphs map to a kind with a different name: the single up arrow counts as the vertical
    // resize cursor, and fleur as the closed hand. The two corner glyphs stand for the diagonals.
    const Row rows[] = {
        {X11CursorGlyph::xterm, Kind::ibeam},
        {X11CursorGlyph::leftPointer, Kind::arrow},
        {X11CursorGlyph::hand2, Kind::pointingHand},
        {X11CursorGlyph::crosshair, Kind::crosshair},
        {X11CursorGlyph::horizontalDoubleArrow, Kind::resizeLeftRight},
        {X11CursorGlyph::upArrow, Kind::resizeUpDown},
        {X11CursorGlyph::fleur, Kind::closedHand},
        {X11CursorGlyph::topLeftCorner, Kind::resizeDiagonalNWSE},
        {X11CursorGlyph::bottomLeftCorner, Kind::resizeDiagonalNESW},
    };
    for (const Row& row : rows) {
        window.showGlyphCursor(row.glyph);
        EXPECT_EQ(Catalog::currentSystemCursorKind(), row.kind) << row.glyph;
    }
    // A custom cursor with a central hot spot resembles no known one, so it counts as an arrow, as
    // in the table of unknown cursors above.
    window.showBitmapCursor(64, 64, 32, 32);
    EXPECT_EQ(Catalog::currentSystemCursorKind(), Kind::arrow);
    // Our own pictures still draw every kind.
    EXPECT_EQ(Catalog::asset(Kind::ibeam).hotSpot, (CanvasPoint{22, 22}));
    // A width above zero tells a loaded picture from an empty one.
    EXPECT_EQ(Catalog::asset(Kind::ibeam).pointSize().width > 0, true);
}

}  // namespace synthetic_cursor_catalog_tests
}  // namespace vexelo
