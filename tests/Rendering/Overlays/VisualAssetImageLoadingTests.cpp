/*
 * Loads pictures from real files in a temporary package and checks which are decoded, which are
 * refused and what is logged. The fixture gives each test a new directory and sends log output to
 * m_messages, so a test can check the result and the number of messages together. Refusal is
 * tested through paths that leave the package, SVGs that refer to files and bytes that do not
 * decode. The free helpers build those bytes by encoding a real picture and rewriting its header.
 * The last test runs the same bytes through pictureDrawingRefusal and loadVisualAssetImage,
 * because the two must agree.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "OverlayTestSupport.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Rendering/Overlays/VisualAssetImageLoading.h"

namespace vexelo {
namespace visual_asset_image_loading_tests {

namespace fs = std::filesystem;
using AnnotationRenderer::loadVisualAssetImage;
using AnnotationRenderer::loadVisualAssetRenderables;

// The log sink belongs to the whole process but writes into this object, so SetUp and TearDown
// must stay paired: the sink is installed last and taken away first.
class VisualAssetImageLoading : public ::testing::Test {
protected:
    void SetUp() override {
        overlay_test_support::ensureOverlayTestApplication();
        // mkdtemp replaces the X's in place and creates the directory, so it needs a writable
        // string. Afterwards pattern holds the real name.
        std::string pattern = (fs::temp_directory_path() / "overlay-assets-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        // The package sits one level below m_root. A test can therefore put a file beside it that
        // "../outside.png" reaches, and removing m_root clears both.
        m_package = m_root / "demo.vexelo";
        fs::create_directories(m_package / "assets");
        // The message arrives as a view, so it is copied into a string that lasts beyond the call.
        // The level is ignored: a message of any level counts in the tests' totals.
        Logger::setSink([this](LogLevel, std::string_view, std::string_view message) {
            m_messages.emplace_back(message);
        });
    }
    void TearDown() override {
        // The sink captured this, so it has to go before the fixture is destroyed. A later log
        // call would otherwise write through a dangling pointer.
        Logger::setSink({});
        fs::remove_all(m_root);
    }

    // Replaces any existing file. The stream is a temporary that closes at the end of the
    // statement, so the contents are on disk before the loader opens the path. Binary mode keeps
    // encoded picture bytes unchanged.
    void writeFile(const fs::path& path, const std::string& contents) {
        std::ofstream(path, std::ios::binary) << contents;
    }

    // The random id lets a placement name this item through its assetID, as
    // PlacementsShareTheirItemsPicture does.
    static TimelineVisualAssetLibraryItem item(const std::string& relativePath) {
        TimelineVisualAssetLibraryItem i;
        i.id = Uuid::random();
        i.relativePath = relativePath;
        return i;
    }

    fs::path m_root;
    fs::path m_package;
    std::vector<std::string> m_messages;
};

// A raster picture keeps its own 40 x 20 pixels, while an SVG is scaled to the output. For a 200 x
// 100 viewBox in 1920 x 1080 the factors are 9.6 and 10.8; the smaller one fits, giving 1920 x
// 960.
TEST_F(VisualAssetImageLoading, DecodesRasterAndRasterisesSVGToFitTheOutput) {
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString((m_package / "assets/a.png").string())));
    auto raster = loadVisualAssetImage(m_package, item("assets/a.png"), 1920, 1080);
    ASSERT_TRUE(raster);
    EXPECT_EQ(raster->size(), QSize(40, 20));
    EXPECT_EQ(raster->pixelColor(5, 5), QColor(Qt::red));

    writeFile(m_package / "assets/b.svg",
              R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 100">)"
              R"(<rect width="200" height="100" fill="#0000ff"/></svg>)");
    auto svg = loadVisualAssetImage(m_package, item("assets/b.svg"), 1920, 1080);
    ASSERT_TRUE(svg);
    EXPECT_EQ(svg->size(), QSize(1920, 960));
    EXPECT_EQ(svg->pixelColor(960, 480), QColor(Qt::blue));
    // Success is silent, which is what gives the message counts in the refusal tests their
    // meaning.
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(VisualAssetImageLoading, RefusesPathsLeavingThePackageAndLogsFailures) {
    QImage outside(4, 4, QImage::Format_RGB32);
    outside.fill(Qt::green);
    ASSERT_TRUE(outside.save(QString::fromStdString((m_root / "outside.png").string())));
    // The link's own path lies inside the package and only its target lies outside, so comparing
    // path text is not enough to refuse it.
    fs::create_symlink(m_root / "outside.png", m_package / "assets/link.png");
    writeFile(m_package / "assets/broken.png", "not a picture");

    for (const char* path : {"../outside.png", "assets/link.png", "/etc/hostname",
                             "assets/broken.png", "assets/missing.png"}) {
        SCOPED_TRACE(path);
        // Cleared for each path, so the count below belongs to this path alone.
        m_messages.clear();
        EXPECT_FALSE(loadVisualAssetImage(m_package, item(path), 1920, 1080));
        ASSERT_EQ(m_messages.size(), 1u);
        // The message has to contain the path as the library item stores it, so that a log line
        // can be traced back to its item.
        EXPECT_NE(m_messages[0].find(path), std::string::npos);
    }
}

// The first three SVGs reach a file by different routes: xlink:href, plain href and a stylesheet
// instruction. The files they name exist and are valid, so a refusal cannot be put down to a
// missing target.
TEST_F(VisualAssetImageLoading, SVGsThatNameFilesAreRefused) {
    QImage outside(4, 4, QImage::Format_RGB32);
    outside.fill(Qt::green);
    const fs::path secret = m_root / "secret.png";
    ASSERT_TRUE(outside.save(QString::fromStdString(secret.string())));
    const std::string header =
        R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
        R"(width="4" height="4">)";
    writeFile(
        m_package / "assets/linked.svg",
        header + R"(<image width="4" height="4" xlink:href=")" + secret.string() + R"("/></svg>)");
    writeFile(m_package / "assets/plain.svg",
              header + R"(<image width="4" height="4" href=")" + secret.string() + R"("/></svg>)");
    writeFile(m_root / "style.css", "rect { fill: #00ff00; }");
    // The reference stands in a processing instruction before the root element, so looking at
    // element attributes alone would not find it.
    writeFile(m_package / "assets/styled.svg",
              R"(<?xml-stylesheet type="text/css" href=")" + (m_root / "style.css").string() +
                  R"("?><svg xmlns="http://www.w3.org/2000/svg" width="4" height="4">)"
                  R"(<rect width="4" height="4"/></svg>)");
    // Named as a raster picture, an SVG is still checked as one.
    writeFile(
        m_package / "assets/disguised.png",
        header + R"(<image width="4" height="4" xlink:href=")" + secret.string() + R"("/></svg>)");
    for (const char* path :
         {"assets/linked.svg", "assets/plain.svg", "assets/styled.svg", "assets/disguised.png"}) {
        SCOPED_TRACE(path);
        m_messages.clear();
        EXPECT_FALSE(loadVisualAssetImage(m_package, item(path), 100, 100));
        ASSERT_EQ(m_messages.size(), 1u);
    }

    // A picture carried inside the SVG is drawn.
    QByteArray png;
    // The buffer writes straight into png, which is then embedded as base64 in a data URI. That
    // reference names no file, so the SVG is accepted.
    QBuffer device(&png);
    device.open(QIODevice::WriteOnly);
    ASSERT_TRUE(outside.save(&device, "PNG"));
    writeFile(m_package / "assets/embedded.svg",
              header + R"(<image width="4" height="4" xlink:href="data:image/png;base64,)" +
                  png.toBase64().toStdString() + R"("/></svg>)");
    auto embedded = loadVisualAssetImage(m_package, item("assets/embedded.svg"), 100, 100);
    ASSERT_TRUE(embedded);
    // The 4 x 4 drawing is scaled up to 100 x 100, so (50, 50) is well inside the embedded green
    // picture.
    EXPECT_EQ(embedded->pixelColor(50, 50), QColor(Qt::green));
}

// Four placements give two renderables: those with a refused or unknown item are dropped, and the
// others keep their stored order.
TEST_F(VisualAssetImageLoading, PlacementsShareTheirItemsPicture) {
    QImage picture(30, 10, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString((m_package / "assets/a.png").string())));
    TimelineProject project;
    project.packageURL = m_package;
    const TimelineVisualAssetLibraryItem good = item("assets/a.png");
    const TimelineVisualAssetLibraryItem bad = item("../outside.png");
    project.visualAssetLibrary = {good, bad};
    std::vector<TimelineVisualAsset> placements(4);
    placements[0].assetID = good.id;
    placements[1].assetID = bad.id;
    placements[2].assetID = Uuid::random();  // names no item
    placements[3].assetID = good.id;
    // Sets the last placement apart from the first, so the comparisons below show that each
    // renderable carries its own placement although the picture is shared.
    placements[3].zOrder = 7;
    project.visualAssets = placements;

    const auto renderables = loadVisualAssetRenderables(project, 1920, 1080);
    ASSERT_EQ(renderables.size(), 2u);
    EXPECT_EQ(renderables[0].asset, placements[0]);
    EXPECT_EQ(renderables[1].asset, placements[3]);
    // Width over height: 30 / 10.
    EXPECT_DOUBLE_EQ(renderables[0].aspectRatio, 3);
    // Equal cache keys mean that both QImages refer to the same pixel data, not to two separately
    // decoded copies.
    EXPECT_EQ(renderables[0].image.cacheKey(), renderables[1].image.cacheKey());
    EXPECT_EQ(m_messages.size(), 2u);  // the refused path once, the missing item once
}

// The bytes of a picture saved by Qt in `format` ("PNG", "JPEG").
std::string encodedPicture(int width, int height, const char* format) {
    QImage picture(width, height, QImage::Format_RGB32);
    // QImage leaves new pixels uninitialised, so each one is set. The varying colours also keep
    // the encoded data from shrinking to almost nothing, which matters when a test cuts the file
    // short.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.setPixel(x, y, qRgb(x * 7 % 256, y * 5 % 256, 90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
    // function returns a string.
    EXPECT_TRUE(picture.save(&buffer, format));
    return bytes.toStdString();
}

// Overwrites length bytes starting at `at`, most significant first, and never grows the string, so
// the range must already exist. For example, 60000 is 0xEA60 and with length 4 becomes 00 00 EA
// 60.
void putBigEndian(std::string& bytes, std::size_t at, std::uint32_t value, int length) {
    for (int i = 0; i < length; ++i)
        bytes[at + std::size_t(i)] = char((value >> (8 * (length - 1 - i))) & 0xFF);
}

// The checksum a PNG chunk ends with.
std::uint32_t pngChunkCRC(const char* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        // char may be signed; without the cast a byte of 0x80 or more would be sign-extended and
        // disturb the upper bits of crc.
        crc ^= static_cast<unsigned char>(data[i]);
        // Subtracting the low bit from zero gives all ones when it is set and zero otherwise, so
        // the polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG whose header claims width × height, its checksum made right, so that only the size is
// wrong: the decoder would allocate the claimed picture.
std::string pngClaiming(std::uint32_t width, std::uint32_t height) {
    std::string bytes = encodedPicture(16, 16, "PNG");
    // A PNG starts with an 8-byte signature, then the header chunk's length at 8 and type at 12.
    // Width is therefore at 16 and height at 20.
    putBigEndian(bytes, 16, width, 4);
    putBigEndian(bytes, 20, height, 4);
    // The checksum covers the chunk's type and data, 4 + 13 = 17 bytes from offset 12, and is
    // stored right after them at 29. It has to be computed after both sizes are written.
    putBigEndian(bytes, 29, pngChunkCRC(&bytes[12], 17), 4);
    return bytes;
}

// A JPEG whose frame header claims width × height.
std::string jpegClaiming(std::uint16_t width, std::uint16_t height) {
    std::string bytes = encodedPicture(16, 16, "JPEG");
    // Finds the baseline frame marker. Two length bytes and one precision byte follow it, so
    // height is at +5 and width at +7, height first. There is no checksum to renew.
    const std::size_t frame = bytes.find("\xFF\xC0");
    EXPECT_NE(frame, std::string::npos);
    putBigEndian(bytes, frame + 5, height, 2);
    putBigEndian(bytes, frame + 7, width, 2);
    return bytes;
}

// Both functions must give the same verdict on the same bytes; otherwise a picture could be
// accepted at import and then fail to draw.
TEST_F(VisualAssetImageLoading, PicturesThatCannotBeDrawnAreToldApartFromThoseThatCan) {
    const std::string whole = encodedPicture(300, 200, "PNG");
    struct Case {
        const char* name;
        std::string bytes;
        bool draws;
    };
    // The cut PNG keeps its header, so its size alone does not reveal the damage. At four bytes a
    // pixel, 60000 x 60000 would need 14.4 GB, while 60000 x 200 needs just 48 MB and must still
    // be refused.
    const Case cases[] = {
        {"a whole PNG", whole, true},
        {"a whole JPEG", encodedPicture(300, 200, "JPEG"), true},
        {"a PNG cut to a third", whole.substr(0, whole.size() / 3), false},
        {"a PNG claiming 60000 x 60000", pngClaiming(60000, 60000), false},
        {"a PNG claiming 60000 x 200", pngClaiming(60000, 200), false},
        {"a JPEG claiming 65500 x 65500", jpegClaiming(65500, 65500), false},
        {"no picture at all", "these are words", false},
        {"an empty file", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The extension says nothing about the format, so the PNG and the JPEG have to be
        // recognised by their contents.
        const fs::path file = m_root / "picked.bin";
        writeFile(file, c.bytes);
        const std::optional<std::string> refusal = AnnotationRenderer::pictureDrawingRefusal(file);
        // An empty optional means the picture can be drawn. On a mismatch the refusal text is
        // printed with the failure.
        EXPECT_EQ(!refusal.has_value(), c.draws) << refusal.value_or("");
        if (refusal) EXPECT_FALSE(refusal->empty());
        // What the import lets in, the export draws.
        fs::copy_file(file, m_package / "assets/picked.bin", fs::copy_options::overwrite_existing);
        EXPECT_EQ(
            loadVisualAssetImage(m_package, item("assets/picked.bin"), 1920, 1080).has_value(),
            c.draws);
    }
    // A folder or a missing file is no picture either.
    EXPECT_TRUE(AnnotationRenderer::pictureDrawingRefusal(m_root));
    EXPECT_TRUE(AnnotationRenderer::pictureDrawingRefusal(m_root / "missing.png"));
}

}  // namespace visual_asset_image_loading_tests
}  // namespace vexelo
