/*
 * Finds the pixel size of an image by reading just enough of the file to name its format and reach
 * the size fields. rasterImagePixelSize matches the signature, then passes the same stream to the
 * reader for that format, which goes on from the byte after it. The format readers therefore
 * depend on how much has been consumed before they are called. Short reads and malformed fields
 * end in an empty result, and sizes pass through one check that both sides are positive.
 */
#include "Vexelo/TimelineEditor/Import/RasterImagePixelSize.h"

#include <array>
#include <fstream>
#include <string_view>

namespace vexelo {

namespace {

class ByteReader {
public:
    explicit ByteReader(const std::filesystem::path& file) : m_stream(file, std::ios::binary) {}

    bool good() const { return static_cast<bool>(m_stream); }

    // True only when all the bytes arrived, so a truncated file fails here and callers need no
    // length checks of their own.
    bool read(unsigned char* out, std::size_t count) {
        m_stream.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(count));
        return static_cast<std::size_t>(m_stream.gcount()) == count;
    }
    // Seeking past the end of a file can succeed; the next read then comes up short and reports
    // the truncation.
    bool skip(std::size_t count) {
        m_stream.seekg(static_cast<std::streamoff>(count), std::ios::cur);
        return static_cast<bool>(m_stream);
    }
    std::optional<unsigned> byte() {
        unsigned char b = 0;
        if (!read(&b, 1)) return std::nullopt;
        return b;
    }

private:
    std::ifstream m_stream;
};

// Bytes 01 2C give 300. The little-endian reader below gets 300 from 2C 01.
unsigned bigEndian16(const unsigned char* b) {
    return (unsigned{b[0]} << 8) | b[1];
}
// The bytes are widened to unsigned before shifting, since a top byte of 0x80 or more moved up 24
// bits would not fit a signed int.
std::uint32_t bigEndian32(const unsigned char* b) {
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
           b[3];
}
unsigned littleEndian16(const unsigned char* b) {
    return b[0] | (unsigned{b[1]} << 8);
}
std::uint32_t littleEndian24(const unsigned char* b) {
    return b[0] | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16);
}

std::optional<RasterPixelSize> sized(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0) return std::nullopt;
    return RasterPixelSize{width, height};
}

// Expects the eight signature bytes to be consumed. IHDR has to be the first chunk, so its type at
// offset 4 is checked before the numbers at 8 and 12 are believed.
std::optional<RasterPixelSize> pngSize(ByteReader& in) {
    // After the signature: the IHDR chunk's length and type, then width and height.
    std::array<unsigned char, 16> b{};
    if (!in.read(b.data(), b.size())) return std::nullopt;
    if (std::string_view(reinterpret_cast<const char*>(b.data() + 4), 4) != "IHDR")
        return std::nullopt;
    const std::uint32_t width = bigEndian32(b.data() + 8);
    const std::uint32_t height = bigEndian32(b.data() + 12);
    // PNG limits both to 2^31 - 1.
    if (width > 0x7FFFFFFF || height > 0x7FFFFFFF) return std::nullopt;
    return sized(width, height);
}

// C4, C8 and CC lie within the range but are not frame headers: they stand for Huffman tables, a
// reserved code and arithmetic coding conditions.
bool isStartOfFrame(unsigned marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::optional<RasterPixelSize> jpegSize(ByteReader& in) {
    // Walks the segments after the start-of-image marker up to the first frame header.
    for (;;) {
        std::optional<unsigned> b = in.byte();
        if (!b) return std::nullopt;
        if (*b != 0xFF) return std::nullopt;
        while (b && *b == 0xFF) b = in.byte();  // fill bytes
        if (!b) return std::nullopt;
        const unsigned marker = *b;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // end, or data before a frame
        std::array<unsigned char, 2> lengthBytes{};
        if (!in.read(lengthBytes.data(), 2)) return std::nullopt;
        // The length counts its own two bytes. A value below 2 is impossible and would make the
        // subtraction before the skip wrap around; a length of 16 leaves 14 bytes to skip.
        const unsigned length = bigEndian16(lengthBytes.data());
        if (length < 2) return std::nullopt;
        if (isStartOfFrame(marker)) {
            std::array<unsigned char, 5> frame{};
            // The five bytes are the sample precision, then height, then width, hence the swapped
            // offsets. With the length field they need a segment of at least 7.
            if (length < 7 || !in.read(frame.data(), frame.size())) return std::nullopt;
            return sized(bigEndian16(frame.data() + 3), bigEndian16(frame.data() + 1));
        }
        if (!in.skip(length - 2)) return std::nullopt;
    }
}

std::optional<RasterPixelSize> gifSize(ByteReader& in) {
    std::array<unsigned char, 4> b{};
    if (!in.read(b.data(), b.size())) return std::nullopt;
    return sized(littleEndian16(b.data()), littleEndian16(b.data() + 2));
}

std::optional<RasterPixelSize> webPSize(ByteReader& in) {
    // After "RIFF", the size and "WEBP": the first chunk's type and size, then its data.
    std::array<unsigned char, 8> chunk{};
    if (!in.read(chunk.data(), chunk.size())) return std::nullopt;
    const std::string_view type(reinterpret_cast<const char*>(chunk.data()), 4);
    std::array<unsigned char, 10> d{};
    if (type == "VP8 ") {
        if (!in.read(d.data(), 10)) return std::nullopt;
        if (d[3] != 0x9D || d[4] != 0x01 || d[5] != 0x2A) return std::nullopt;
        // Three bytes of frame tag and the start code 9D 01 2A come first. Each size field keeps
        // its top two bits for scaling, so only the lower 14 are the size.
        return sized(littleEndian16(d.data() + 6) & 0x3FFF, littleEndian16(d.data() + 8) & 0x3FFF);
    }
    if (type == "VP8L") {
        if (!in.read(d.data(), 5)) return std::nullopt;
        if (d[0] != 0x2F) return std::nullopt;
        // Width and height are packed as 14 bits each, stored less one. Bytes 2B C1 31 00 give
        // 0x0031C12B: the low 14 bits are 299, so the width is 300, and the next 14 are 199, so
        // the height is 200.
        const std::uint32_t bits = d[1] | (std::uint32_t{d[2]} << 8) | (std::uint32_t{d[3]} << 16) |
                                   (std::uint32_t{d[4]} << 24);
        return sized((bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
    }
    if (type == "VP8X") {
        if (!in.read(d.data(), 10)) return std::nullopt;
        // Four bytes of flags and reserved space come before the canvas width and height, both 24
        // bits and stored less one.
        return sized(std::int64_t{littleEndian24(d.data() + 4)} + 1,
                     std::int64_t{littleEndian24(d.data() + 7)} + 1);
    }
    return std::nullopt;
}

}  // namespace

// The head is read in steps of 2, 6, 8 and 12 bytes, shortest signature first, so that on a match
// the stream stands right behind the signature. Reading all twelve at once would swallow bytes the
// JPEG, GIF and PNG readers need.
std::optional<RasterPixelSize> rasterImagePixelSize(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
    ByteReader in(file);
    if (!in.good()) return std::nullopt;
    std::array<unsigned char, 12> head{};
    if (!in.read(head.data(), 2)) return std::nullopt;
    if (head[0] == 0xFF && head[1] == 0xD8) return jpegSize(in);
    if (!in.read(head.data() + 2, 4)) return std::nullopt;
    const std::string_view six(reinterpret_cast<const char*>(head.data()), 6);
    if (six == "GIF87a" || six == "GIF89a") return gifSize(in);
    if (!in.read(head.data() + 6, 2)) return std::nullopt;
    using namespace std::string_view_literals;
    if (std::string_view(reinterpret_cast<const char*>(head.data()), 8) == "\x89PNG\r\n\x1A\n"sv)
        return pngSize(in);
    if (!in.read(head.data() + 8, 4)) return std::nullopt;
    const std::string_view twelve(reinterpret_cast<const char*>(head.data()), 12);
    // Bytes 4 to 7 hold the RIFF size, which is not compared with anything.
    if (twelve.substr(0, 4) == "RIFF" && twelve.substr(8, 4) == "WEBP") return webPSize(in);
    return std::nullopt;
}

}  // namespace vexelo
