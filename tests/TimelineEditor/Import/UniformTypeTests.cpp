/*
 * Checks how uniform types relate to one another and how a file's type is found, either from its
 * extension or from its bytes. The tree and extension tests work on strings alone, while the
 * content tests put small files into a temporary folder and pass their paths to contentTypeOfFile.
 * The tests share no state. Input that is readable but not recognised gives nullopt, whereas a
 * path whose content can't be read throws.
 */
#include <gtest/gtest.h>

#include "../../Support/TestMedia.h"
#include "Vexelo/TimelineEditor/Import/UniformType.h"

namespace vexelo {
namespace {

using namespace std::string_view_literals;

TEST(UniformTypeTests, ConformanceFollowsTheTypeTree) {
    struct Row {
        const char* type;
        UniformType target;
        bool conforms;
    };
    // Conformance runs upwards only and along more than one branch: M4A audio reaches both audio
    // and the MPEG-4 movie type, but PNG and TIFF, both images, don't conform to each other. A
    // type conforms to itself, and an unknown identifier conforms to nothing, not even data.
    const Row rows[] = {
        {"public.mpeg-4", UniformType::movie(), true},
        {"public.mpeg-4", UniformType::data(), true},
        {"public.mpeg-4", UniformType::video(), false},
        {"com.apple.quicktime-movie", UniformType::movie(), true},
        {"com.apple.m4a-audio", UniformType::mpeg4Movie(), true},  // through MPEG-4 audio
        {"com.apple.m4a-audio", UniformType::audio(), true},
        {"com.microsoft.waveform-audio", UniformType::movie(), false},
        {"public.png", UniformType::image(), true},
        {"public.png", UniformType::movie(), false},
        {"public.svg-image", UniformType::image(), true},
        {"public.tiff", UniformType::png(), false},
        {"public.plain-text", UniformType::data(), true},
        {"org.example.unknown", UniformType::data(), false},
        {"public.png", UniformType::png(), true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(UniformType(row.type).conformsTo(row.target), row.conforms)
            << row.type << " → " << row.target.identifier();
}

TEST(UniformTypeTests, ExtensionsMapInAnyLetterCase) {
    EXPECT_EQ(UniformType::fromFilenameExtension("MP4", UniformType::data()),
              UniformType::mpeg4Movie());
    EXPECT_EQ(UniformType::fromFilenameExtension("Jpeg", UniformType::data()), UniformType::jpeg());
    EXPECT_EQ(UniformType::fromFilenameExtension("svg", UniformType::data()), UniformType::svg());
    // The second argument restricts the result: mov names a movie type, which doesn't conform to
    // image, so the lookup gives nothing.
    EXPECT_EQ(UniformType::fromFilenameExtension("mov", UniformType::image()), std::nullopt);
    EXPECT_EQ(UniformType::fromFilenameExtension("xyz", UniformType::data()), std::nullopt);
    EXPECT_EQ(UniformType::fromFilenameExtension("", UniformType::data()), std::nullopt);
}

TEST(UniformTypeTests, FilenameExtensionIsTheTextAfterTheLastDot) {
    EXPECT_EQ(filenameExtension("/a/Clip.MP4"), "MP4");
    EXPECT_EQ(filenameExtension("/a/archive.tar.gz"), "gz");
    EXPECT_EQ(filenameExtension("/a/README"), "");
    // A leading dot belongs to the name of a hidden file, so it starts no extension.
    EXPECT_EQ(filenameExtension("/a/.profile"), "");
    // Only the last path component counts; the dot in the folder name a.d must not yield "d/file".
    EXPECT_EQ(filenameExtension("/a.d/file"), "");
}

TEST(UniformTypeTests, ContentDecidesOverTheName) {
    testmedia::TemporaryFolder folder;
    struct Row {
        const char* name;
        std::string_view bytes;
        std::optional<std::string> type;
    };
    // The sv suffix keeps the zero bytes, where a plain C string would end at the first one. The
    // ftyp rows split their literals because a hex escape takes every hex digit that follows, so
    // "\x18ftyp" would swallow the f.
    const Row rows[] = {
        {"picture.mp4", "\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR"sv, "public.png"},
        {"a.bin", "\xFF\xD8\xFF\xE0\0\x10JFIF"sv, "public.jpeg"},
        {"a.bin", "GIF89a\x01\0\x01\0"sv, "com.compuserve.gif"},
        {"a.bin", "RIFF\0\0\0\0WEBPVP8 "sv, "org.webmproject.webp"},
        {"a.bin", "RIFF\0\0\0\0WAVEfmt "sv, "com.microsoft.waveform-audio"},
        {"a.bin",
         "\0\0\0\x18"
         "ftypisom\0\0\0\0"sv,
         "public.mpeg-4"},
        {"a.bin",
         "\0\0\0\x14"
         "ftypqt  \0\0\0\0"sv,
         "com.apple.quicktime-movie"},
        {"a.bin",
         "\0\0\0\x1C"
         "ftypM4A \0\0\0\0"sv,
         "com.apple.m4a-audio"},
        {"a.bin", "\x1A\x45\xDF\xA3\x9F\x42\x82\x84webm"sv, "org.webmproject.webm"},
        {"logo.png", "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>"sv,
         "public.svg-image"},
        {"notes.mov", "just some words"sv, std::nullopt},
        {"empty.mp4", ""sv, std::nullopt},
    };
    for (const Row& row : rows) {
        const auto file = folder / row.name;
        testmedia::writeBytes(file, row.bytes);
        const std::optional<UniformType> type = contentTypeOfFile(file);
        // Comparing identifiers as optionals lets one expectation cover both outcomes, and type is
        // dereferenced only when it holds a value.
        EXPECT_EQ(type ? std::optional(type->identifier()) : std::nullopt, row.type) << row.bytes;
    }
}

TEST(UniformTypeTests, ContentOfAMissingFileOrAFolderCannotBeRead) {
    testmedia::TemporaryFolder folder;
    // Failure to read is kept apart from unrecognised content, which returns nullopt as the empty
    // file above does.
    EXPECT_THROW(contentTypeOfFile(folder / "missing.mp4"), std::filesystem::filesystem_error);
    EXPECT_THROW(contentTypeOfFile(folder.path()), std::filesystem::filesystem_error);
}

}  // namespace
}  // namespace vexelo
