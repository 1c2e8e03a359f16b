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

class VisualAssetImageLoading : public ::testing::Test {
protected:
    void SetUp() override {
        overlay_test_support::ensureOverlayTestApplication();
        std::string pattern = (fs::temp_directory_path() / "overlay-assets-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        m_package = m_root / "demo.vexelo";
        fs::create_directories(m_package / "assets");
        Logger::setSink([this](LogLevel, std::string_view, std::string_view message) {
            m_messages.emplace_back(message);
        });
    }
    void TearDown() override {
        Logger::setSink({});
        fs::remove_all(m_root);
    }

    void writeFile(const fs::path& path, const std::string& contents) {
        std::ofstream(path, std::ios::binary) << contents;
    }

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
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(VisualAssetImageLoading, RefusesPathsLeavingThePackageAndLogsFailures) {
    QImage outside(4, 4, QImage::Format_RGB32);
    outside.fill(Qt::green);
    ASSERT_TRUE(outside.save(QString::fromStdString((m_root / "outside.png").string())));
    fs::create_symlink(m_root / "outside.png", m_package / "assets/link.png");
    writeFile(m_package / "assets/broken.png", "not a picture");

    for (const char* path : {"../outside.png", "assets/link.png", "/etc/hostname",
                             "assets/broken.png", "assets/missing.png"}) {
        SCOPED_TRACE(path);
        m_messages.clear();
        EXPECT_FALSE(loadVisualAssetImage(m_package, item(path), 1920, 1080));
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_NE(m_messages[0].find(path), std::string::npos);
    }
}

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
    QBuffer device(&png);
    device.open(QIODevice::WriteOnly);
    ASSERT_TRUE(outside.save(&device, "PNG"));
    writeFile(m_package / "assets/embedded.svg",
              header + R"(<image width="4" height="4" xlink:href="data:image/png;base64,)" +
                  png.toBase64().toStdString() + R"("/></svg>)");
    auto embedded = loadVisualAssetImage(m_package, item("assets/embedded.svg"), 100, 100);
    ASSERT_TRUE(embedded);
    EXPECT_EQ(embedded->pixelColor(50, 50), QColor(Qt::green));
}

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
    placements[3].zOrder = 7;
    project.visualAssets = placements;

    const auto renderables = loadVisualAssetRenderables(project, 1920, 1080);
    ASSERT_EQ(renderables.size(), 2u);
    EXPECT_EQ(renderables[0].asset, placements[0]);
    EXPECT_EQ(renderables[1].asset, placements[3]);
    EXPECT_DOUBLE_EQ(renderables[0].aspectRatio, 3);
    EXPECT_EQ(renderables[0].image.cacheKey(), renderables[1].image.cacheKey());
    EXPECT_EQ(m_messages.size(), 2u);  // the refused path once, the missing item once
}

}  // namespace visual_asset_image_loading_tests
}  // namespace vexelo
