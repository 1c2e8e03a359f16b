/*
 * Checks rasterImagePixelSize twice: against hand-written header bytes, where each row isolates
 * one format or one defect, and against small pictures from an encoder. Each case goes through a
 * file in a temporary folder, because the function takes a path. An answer of nullopt stands for
 * anything it cannot measure.
 */
#include <gtest/gtest.h>

#include "../../Support/TestMedia.h"
#include "Vexelo/TimelineEditor/Import/RasterImagePixelSize.h"

namespace vexelo {
namespace {

using namespace std::string_view_literals;

TEST(RasterImagePixelSizeTests, HeadersOfEachFormat) {
    testmedia::TemporaryFolder folder;
    struct Row {
        const char* name;
        std::string_view bytes;
        std::optional<RasterPixelSize> size;
    };
    // The sv suffix matters: the bytes hold NULs, and a plain C string would end at the first one.
    // PNG and JPEG store sizes big-endian, so 07 80 is 1920, while GIF is little-endian, so 40 01
    // is 320. Extended WebP stores 24-bit values less one: 7F 07 00 is 1919, giving 1920.
    const Row rows[] = {
        {"png", "\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\x07\x80\0\0\x04\x38\x08\x06"sv,
         RasterPixelSize{1920, 1080}},
        {"png without IHDR first", "\x89PNG\r\n\x1A\n\0\0\0\x0DIDAT\0\0\x07\x80\0\0\x04\x38"sv,
         std::nullopt},
        {"png of zero width", "\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\0\0\0\0\x04\x38"sv,
         std::nullopt},
        {"truncated png", "\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0"sv, std::nullopt},
        {"gif", "GIF89a\x40\x01\xF0\x00\xF7\0\0"sv, RasterPixelSize{320, 240}},
        // An APP0 segment to skip, then a baseline frame header: 8 bits, 1080 high, 1920 wide.
        {"jpeg", "\xFF\xD8\xFF\xE0\0\x06JFIF\xFF\xC0\0\x11\x08\x04\x38\x07\x80\x03"sv,
         RasterPixelSize{1920, 1080}},
        {"progressive jpeg", "\xFF\xD8\xFF\xC2\0\x11\x08\0\x10\0\x20\x03"sv,
         RasterPixelSize{32, 16}},
        {"jpeg with data before any frame", "\xFF\xD8\xFF\xDA\0\x08"sv, std::nullopt},
        {"lossy webp", "RIFF\0\0\0\0WEBPVP8 \0\0\0\0\0\0\0\x9D\x01\x2A\x80\x07\x38\x04"sv,
         RasterPixelSize{1920, 1080}},
        // 14-bit width - 1 = 99 and height - 1 = 49, packed little-endian.
        {"lossless webp", "RIFF\0\0\0\0WEBPVP8L\0\0\0\0\x2F\x63\x40\x0C\x00"sv,
         RasterPixelSize{100, 50}},
        {"extended webp", "RIFF\0\0\0\0WEBPVP8X\0\0\0\0\0\0\0\0\x7F\x07\0\x37\x04\0"sv,
         RasterPixelSize{1920, 1080}},
        {"tiff is not read", "II*\0\x08\0\0\0"sv, std::nullopt},
        {"text", "hello"sv, std::nullopt},
    };
    for (const Row& row : rows) {
        const auto file = folder / "picture";
        testmedia::writeBytes(file, row.bytes);
        EXPECT_EQ(rasterImagePixelSize(file), row.size) << row.name;
    }
    // A missing file and a folder give nullopt as well, so callers need no exception handling for
    // them.
    EXPECT_EQ(rasterImagePixelSize(folder / "missing.png"), std::nullopt);
    EXPECT_EQ(rasterImagePixelSize(folder.path()), std::nullopt);
}

TEST(RasterImagePixelSizeTests, PicturesWrittenByAnEncoder) {
    testmedia::TemporaryFolder folder;
    for (const char* name : {"a.png", "a.jpg", "a.gif", "a.webp"}) {
        const auto file = folder / name;
        ASSERT_TRUE(testmedia::makePicture(file, 64, 36)) << name;
        EXPECT_EQ(rasterImagePixelSize(file), (RasterPixelSize{64, 36})) << name;
    }
}

}  // namespace
}  // namespace vexelo
