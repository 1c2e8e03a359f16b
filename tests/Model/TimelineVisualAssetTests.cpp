/*
 * Checks how a picture is fitted into a normalized frame, how a library item works out its SVG
 * flag and display name, and how items and their placements are written, read, compared and
 * hashed. A placement refers to a library item through assetID and carries its own times, frame
 * and animations. Fitted rectangles are compared within a tolerance, JSON values and derived names
 * exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Vexelo/Model/TimelineVisualAsset.h"

namespace vexelo {
namespace {

constexpr const char* itemID = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
constexpr const char* placementID = "0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9";

// The expected values are computed along another path than the function's, so the last bits of the
// doubles may differ; exact comparison would be brittle.
void expectRectNear(const TimelineNormalizedRect& actual, const TimelineNormalizedRect& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-12);
    EXPECT_NEAR(actual.y, expected.y, 1e-12);
    EXPECT_NEAR(actual.width, expected.width, 1e-12);
    EXPECT_NEAR(actual.height, expected.height, 1e-12);
}

TEST(AspectFitRect, FitsInsideTheFrameWithoutStretching) {
    struct Row {
        const char* name;
        TimelineNormalizedRect frame;
        // Width over height in pixels, while the frame is in fractions of the canvas, so the
        // canvas shape has to enter the calculation.
        double imageAspect;
        double canvasWidth;
        double canvasHeight;
        TimelineNormalizedRect expected;
    };
    // On a 1920 by 1080 canvas this box is 768 by 432 pixels. A square picture is limited by the
    // height: 432 / 1920 = 0.225 wide, centred at 0.1 + (0.4 - 0.225) / 2 = 0.1875. A 4:1 picture
    // is limited by the width: 768 / 4 = 192 pixels, or 192 / 1080 = 0.1778 high, centred
    // vertically.
    const TimelineNormalizedRect box{0.1, 0.2, 0.4, 0.4};
    // Aspects of 0 and NaN both give 0.025 by 0.5, a ratio of 0.05, centred at (0.5 - 0.025) / 2 =
    // 0.2375. NaN is easy to let through: std::max(0.05, NaN) gives 0.05, but with the operands
    // swapped it gives NaN. A canvas height of 0.5 counts as 1, so the canvas ratio is 2 and the
    // width 0.4 / 2 = 0.2; taken as it stands, the ratio would be 4 and the width 0.1.
    const Row rows[] = {
        {"square picture fills the height", box, 1, 1920, 1080, {0.1875, 0.2, 0.225, 0.4}},
        {"16:9 picture on 16:9 canvas is the frame", box, 16.0 / 9, 1920, 1080, box},
        {"wide picture fills the width",
         box,
         4,
         1920,
         1080,
         {0.1, 0.2 + (0.4 - 0.4 / 2.25) / 2, 0.4, 0.4 / 2.25}},
        {"zero aspect takes the floor", {0, 0, 0.5, 0.5}, 0, 1920, 1080, {0.2375, 0, 0.025, 0.5}},
        {"NaN aspect takes the floor too",
         {0, 0, 0.5, 0.5},
         std::nan(""),
         1920,
         1080,
         {0.2375, 0, 0.025, 0.5}},
        {"canvas height below one: width is the aspect", box, 1, 2, 0.5, {0.2, 0.2, 0.2, 0.4}},
        {"zero-height frame collapses at its middle",
         {0.2, 0.3, 0.4, 0},
         1,
         1920,
         1080,
         {0.4, 0.3, 0, 0}},
        {"outside the unit square is kept",
         {-0.5, 0.8, 1, 1},
         16.0 / 9,
         1920,
         1080,
         {-0.5, 0.8, 1, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        expectRectNear(aspectFitRect(row.frame, row.imageAspect, row.canvasWidth, row.canvasHeight),
                       row.expected);
    }
    // The wide case written out as the documented decimals.
    TimelineNormalizedRect wide = aspectFitRect(box, 4, 1920, 1080);
    EXPECT_NEAR(wide.y, 0.311111111111, 1e-9);
    EXPECT_NEAR(wide.height, 0.177777777778, 1e-9);
}

TEST(TimelineVisualAssetLibraryItem, IsSVG) {
    struct Row {
        const char* relativePath;
        const char* contentType;
        bool expected;
    };
    // Either the file extension or the content type is enough, and both ignore case. Only a real
    // extension counts: a folder called svg, the longer svgz, and a file named just ".svg" do not,
    // the last because a name whose only dot comes first has no extension, as in std::filesystem.
    const Row rows[] = {
        {"assets/visual-asset-1.svg", "public.png", true},
        {"assets/visual-asset-1.SVG", "", true},
        {"assets/visual-asset-1.png", "public.SVG-image", true},
        {"assets/visual-asset-1.png", "public.svg-image", true},
        {"assets/visual-asset-1.png", "public.png", false},
        {"assets/svg/picture.png", "public.png", false},
        {"assets/picture.svgz", "public.png", false},
        {"assets/.svg", "public.png", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.relativePath) + " " + row.contentType);
        TimelineVisualAssetLibraryItem item;
        item.relativePath = row.relativePath;
        item.contentTypeIdentifier = row.contentType;
        EXPECT_EQ(item.isSVG(), row.expected);
    }
}

TEST(TimelineVisualAssetLibraryItem, DisplayName) {
    struct Row {
        const char* originalFilename;
        const char* expected;
    };
    // Folders and only the last extension are dropped, so "chart.final.png" keeps "chart.final".
    // The name ".png" stays whole, since its leading dot starts no extension.
    const Row rows[] = {
        {"logo.svg", "logo"}, {"chart.final.png", "chart.final"},
        {"README", "README"}, {"dir/shot.png", "shot"},
        {".png", ".png"},     {"", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.originalFilename);
        TimelineVisualAssetLibraryItem item;
        item.originalFilename = row.originalFilename;
        EXPECT_EQ(item.displayName(), row.expected);
    }
}

TEST(TimelineVisualAssetLibraryItem, JSONForm) {
    // Left without its closing brace, so that each use can append more members and then close the
    // object.
    const std::string base = std::string(R"({"id":")") + itemID +
                             R"(","originalFilename":"logo.svg","relativePath":"assets/x.svg",)"
                             R"("contentTypeIdentifier":"public.svg-image","importedAt":7.5)";
    auto item = decodeJSONText<TimelineVisualAssetLibraryItem>(base + R"(,"extra":1})");
    EXPECT_EQ(item.id.uuidString(), itemID);
    EXPECT_EQ(item.relativePath, "assets/x.svg");
    EXPECT_EQ(item.importedAt, Date{7.5});
    EXPECT_FALSE(item.pixelWidth);
    EXPECT_FALSE(item.pixelHeight);
    JSON j = encodeJSON(item);
    // An unmeasured size is left out instead of being written as null or 0, and the unknown key
    // from the input is not carried along.
    EXPECT_FALSE(j.contains("pixelWidth"));
    EXPECT_FALSE(j.contains("pixelHeight"));
    EXPECT_FALSE(j.contains("extra"));
    EXPECT_EQ(j["id"], itemID);

    item.pixelWidth = 5000000000;  // beyond 32 bits
    item.pixelHeight = 300;
    j = encodeJSON(item);
    EXPECT_EQ(j["pixelWidth"], 5000000000);
    EXPECT_EQ(decodeJSON<TimelineVisualAssetLibraryItem>(j), item);

    // A path that reaches outside the package is kept as read; it is refused where it is opened.
    auto outside = decodeJSONText<TimelineVisualAssetLibraryItem>(
        std::string(R"({"id":")") + itemID +
        R"(","originalFilename":"a.png","relativePath":"../../etc/passwd",)"
        R"("contentTypeIdentifier":"public.png","importedAt":0})");
    EXPECT_EQ(outside.relativePath, "../../etc/passwd");

    using K = DecodingError::Kind;
    struct Row {
        const char* name;
        std::string json;
        K kind;
    };
    // Also left open, with importedAt missing, so closing it at once gives an object that lacks
    // only that key.
    const std::string noDate = std::string(R"({"id":")") + itemID +
                               R"(","originalFilename":"a.png","relativePath":"assets/a.png",)"
                               R"("contentTypeIdentifier":"public.png")";
    // A width of 1.5 is a number but not a whole one, so it is dataCorrupted, while the text "300"
    // has the wrong type and is not converted.
    const Row rows[] = {
        {"no importedAt", noDate + "}", K::keyNotFound},
        {"fractional width", base + R"(,"pixelWidth":1.5})", K::dataCorrupted},
        {"text height", base + R"(,"pixelHeight":"300"})", K::typeMismatch},
        {"bad uuid",
         R"({"id":"nope","originalFilename":"a","relativePath":"b","contentTypeIdentifier":"c","importedAt":0})",
         K::dataCorrupted},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            decodeJSONText<TimelineVisualAssetLibraryItem>(row.json);
            ADD_FAILURE() << "decoded";
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.kind, row.kind);
        }
    }
}

TimelineVisualAsset samplePlacement() {
    TimelineVisualAsset a;
    a.id = *Uuid::fromString(placementID);
    a.assetID = *Uuid::fromString(itemID);
    a.startTime = 1.25;
    a.endTime = 4.5;
    a.frame = {0.1, 0.2, 0.3, 0.4};
    a.entranceAnimation = TimelineAnnotationAnimation::defaultFade();
    a.exitAnimation = TimelineAnnotationAnimation::defaultFade();
    // Has to come after the default fade is assigned, which would otherwise overwrite the
    // duration.
    a.exitAnimation.duration = 0.8;
    a.zOrder = 3;
    return a;
}

TEST(TimelineVisualAsset, JSONForm) {
    TimelineVisualAsset a = samplePlacement();
    JSON j = encodeJSON(a);
    // Counting the keys catches an extra one, which the round trip below would not notice if the
    // decoder ignored it.
    EXPECT_EQ(j.size(), 8u);
    EXPECT_EQ(j["assetID"], itemID);
    EXPECT_EQ(j["zOrder"], 3);
    EXPECT_EQ(j["frame"], encodeJSON(a.frame));
    EXPECT_EQ(j["exitAnimation"], encodeJSON(a.exitAnimation));
    EXPECT_EQ(decodeJSON<TimelineVisualAsset>(j), a);

    // No key of a placement has a default. Each pass erases from a fresh copy, so exactly one key
    // is missing at a time.
    for (const char* key : {"id", "assetID", "startTime", "endTime", "frame", "entranceAnimation",
                            "exitAnimation", "zOrder"}) {
        SCOPED_TRACE(key);
        JSON missing = j;
        missing.erase(key);
        try {
            decodeJSON<TimelineVisualAsset>(missing);
            ADD_FAILURE() << "decoded";
        } catch (const DecodingError& e) {
            EXPECT_EQ(e.kind, DecodingError::Kind::keyNotFound);
        }
    }

    // A fractional zOrder is refused, not cut down to 2.
    JSON fractional = j;
    fractional["zOrder"] = 2.5;
    EXPECT_THROW(decodeJSON<TimelineVisualAsset>(fractional), DecodingError);
}

TEST(TimelineVisualAsset, EqualityAndHashing) {
    TimelineVisualAsset a = samplePlacement();
    TimelineVisualAsset b = a;
    b.frame.x = 0.1;
    b.startTime = 1.25;
    EXPECT_EQ(a, b);
    EXPECT_EQ(hashValue(a), hashValue(b));

    // A change deep inside an animation has to reach the equality and hash of the whole placement.
    b.exitAnimation.duration = 0.9;
    EXPECT_NE(a, b);
    EXPECT_NE(hashValue(a), hashValue(b));

    // NaN is unequal to itself, and the placement follows that rule. A placement with a NaN time
    // therefore cannot be found again by equality, for example in a hashed set.
    TimelineVisualAsset n = a;
    n.endTime = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(n, n);

    TimelineVisualAssetLibraryItem i;
    TimelineVisualAssetLibraryItem k;
    k.pixelWidth = 0;
    EXPECT_NE(i, k);  // measured as 0 is not unmeasured
    // Whether a value is present has to enter the hash: treating an empty optional as 0 would not
    // tell these two widths apart.
    EXPECT_NE(hashValue(i), hashValue(k));
}

}  // namespace
}  // namespace vexelo
