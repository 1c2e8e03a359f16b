/*
 * Tests rendering SVG files to images at a requested size. A size is first turned into whole
 * pixels within bounds; together with the path it forms the cache key, and only successful renders
 * are stored. The tests write small drawings into a temporary folder and check the pixels, the
 * cache entries and the refusals. The cache outlives a single test, so they compare counts before
 * and after or use paths of their own.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "OverlayTestSupport.h"
#include "Vexelo/Rendering/Overlays/SVGImageRendering.h"

namespace vexelo {
namespace svg_image_rendering_tests {

namespace fs = std::filesystem;

// Gives each test its own new folder, which also keeps cache keys from one test from matching
// those of another.
class SVGImageRendering : public ::testing::Test {
protected:
    void SetUp() override {
        overlay_test_support::ensureOverlayTestApplication();
        std::string pattern = (fs::temp_directory_path() / "svg-rendering-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable string, and the real
        // path is read from it afterwards. A failure here skips the test body.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        // The error code overload doesn't throw, so a failed cleanup can't fail the test.
        fs::remove_all(m_root, ignored);
    }

    fs::path write(const std::string& name, const std::string& bytes) {
        const fs::path file = m_root / name;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned. An existing file of the same name is overwritten.
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    fs::path m_root;
};

// A red band over the whole viewBox, which is twice as wide as high.
const std::string wideBandSVG =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 50"%s>)"
    R"(<rect x="0" y="0" width="100" height="50" fill="#ff0000"/></svg>)";

std::string wideBand(const std::string& rootAttributes) {
    std::string text = wideBandSVG;
    // Puts the attributes inside the root tag. The marker must stay in the text, because replace
    // throws when find returns npos.
    text.replace(text.find("%s"), 2, rootAttributes);
    return text;
}

bool isRed(const QImage& image, int x, int y) {
    const QColor c = image.pixelColor(x, y);
    return c.alpha() == 255 && c.red() == 255 && c.green() == 0 && c.blue() == 0;
}

TEST(SVGPixelSize, RaisesToWholePixelsAndBoundsBrokenSizes) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        const char* name;
        double width;
        double height;
        SVGPixelSize size;
    };
    const Row rows[] = {
        {"fractions round up", 99.2, 0.5, {100, 1}},
        {"zero renders one pixel", 0, 0, {1, 1}},
        {"negative renders one pixel", -20, 3, {1, 3}},
        {"whole sizes stay", 640, 360, {640, 360}},
        {"not a number renders one pixel", nan, nan, {1, 1}},
        {"infinite is held at the maximum", inf, 2, {svgMaximumPixelSide, 2}},
        {"huge is held at the maximum", 1e300, -inf, {svgMaximumPixelSide, 1}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(svgPixelSize(row.width, row.height), row.size) << row.name;
    // The key holds whole pixels, not the requested size, so requests that round up to the same
    // pixels share one entry.
    EXPECT_EQ(svgImageCacheKey("/a/b.svg", {640, 360}), "/a/b.svg|640x360");
}

TEST_F(SVGImageRendering, RepeatedRequestsAtOnePixelSizeComeFromTheCache) {
    const fs::path file = write("band.svg", wideBand(""));
    // 99.2 × 0.5 rounds up to 100 × 1, which is the size in the key looked up below.
    const std::optional<QImage> first = renderSVGImage(file, 99.2, 0.5);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), QSize(100, 1));
    EXPECT_TRUE(svgImageCache::find(file.string() + "|100x1"));
    // Gone from the disk, the file still answers from the cache at the same pixel size...
    fs::remove(file);
    // 99.7 × 1 also becomes 100 × 1, so this request finds the first entry although its numbers
    // differ.
    const std::optional<QImage> second = renderSVGImage(file, 99.7, 1);
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, *first);
    // ...but not at another.
    EXPECT_FALSE(renderSVGImage(file, 200, 1));
}

TEST_F(SVGImageRendering, TheViewBoxIsFittedUnlessTheRootAsksToStretch) {
    const std::optional<QImage> fitted = renderSVGImage(write("fit.svg", wideBand("")), 100, 100);
    ASSERT_TRUE(fitted);
    EXPECT_EQ(fitted->format(), QImage::Format_ARGB32_Premultiplied);
    // The 100 × 50 drawing keeps its shape in a 100 × 100 image, so the band covers y 25…75 and
    // rows 5 and 95 fall outside it.
    EXPECT_EQ(fitted->pixelColor(50, 5).alpha(), 0) << "above the centred band is transparent";
    EXPECT_TRUE(isRed(*fitted, 50, 50));
    EXPECT_EQ(fitted->pixelColor(50, 95).alpha(), 0);

    const std::optional<QImage> stretched =
        renderSVGImage(write("stretch.svg", wideBand(R"( preserveAspectRatio="none")")), 100, 100);
    ASSERT_TRUE(stretched);
    // Stretched, the band is doubled in height and reaches the rows that were transparent above.
    EXPECT_TRUE(isRed(*stretched, 50, 5));
    EXPECT_TRUE(isRed(*stretched, 50, 95));
}

TEST_F(SVGImageRendering, UnreadableFilesGiveNoImageAndAreNotCached) {
    struct Row {
        const char* name;
        std::string bytes;
    };
    // The bytes ff and fe never occur in UTF-8. The last two rows are SVG that points to other
    // files, and such a drawing is refused as a whole, not drawn without them.
    const Row rows[] = {
        {"not UTF-8",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
         "<text>\xff\xfe</text></svg>"},
        {"not an SVG drawing", "just some text"},
        {"empty", ""},
        {"a picture naming a file",
         R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
         R"(width="4" height="4"><image width="4" height="4" xlink:href="/etc/hostname"/></svg>)"},
        {"a style sheet file", R"(<?xml-stylesheet type="text/css" href="/tmp/style.css"?>)"
                               R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>)"},
    };
    for (const Row& row : rows) {
        const fs::path file = write("broken.svg", row.bytes);
        // Counted anew for each row, since earlier tests may have left entries in the cache.
        const std::size_t before = svgImageCache::count();
        EXPECT_FALSE(renderSVGImage(file, 40, 40)) << row.name;
        EXPECT_EQ(svgImageCache::count(), before) << row.name;
    }
    EXPECT_FALSE(renderSVGImage(m_root / "missing.svg", 40, 40));
    // Pictures carried inside the file are drawn.
    EXPECT_TRUE(renderSVGImage(
        write(
            "inline.svg",
            R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4">)"
            R"(<image width="4" height="4" href="data:image/png;base64,)"
            R"(iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg=="/></svg>)"),
        4, 4));
    // A file mended after a failure renders on the next request.
    const fs::path file = write("broken.svg", wideBand(""));
    // This is the path and size that failed in each row above, so success shows that no failure
    // was remembered under that key.
    EXPECT_TRUE(renderSVGImage(file, 40, 40));
}

}  // namespace svg_image_rendering_tests
}  // namespace vexelo
