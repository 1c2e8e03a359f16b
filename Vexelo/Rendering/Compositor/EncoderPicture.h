#pragma once

// A picture in the encoder's own format (4:2:0, video range, the BT.601 matrix) that the
// compositor's last pass writes beside its BGRA rows, so an export hands the encoder its frames
// without a conversion of its own. The arithmetic is libswscale's for 32-bit pixels into 4:2:0
// with point sampling, to the bit: luma from each pixel, chroma from the mean of the two pixels
// of the pair's lower row.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vexelo {

class PixelBuffer;

enum class EncoderPictureLayout {
    // A luma plane and one plane of interleaved Cb, Cr.
    nv12,
    // Luma, Cb and Cr planes.
    yuv420p,
};

struct EncoderPicture {
    EncoderPictureLayout layout = EncoderPictureLayout::nv12;
    int width = 0;
    int height = 0;
    std::uint8_t* planes[3] = {nullptr, nullptr, nullptr};
    int bytesPerRow[3] = {0, 0, 0};
    // Whether the BGRA frame composed beside the picture must hold the frame too. Where nothing
    // reads that frame afterwards, its rows only pass through a few rows of scratch per thread on
    // their way into the picture, and the frame's own pixels are left as they were.
    bool keepsFrame = true;

    // Even sides, and every plane the layout needs.
    bool isUsable() const;
    // Whether a BGRA frame of this size may be written into it.
    bool fits(const PixelBuffer& frame) const;
};

// Converts rows [firstRow, endRow) of a BGRA picture of picture.width pixels a row into the same
// rows of the picture; both rows are rounded out to whole row pairs (a chroma row each) within
// the picture. Alpha is ignored, as the encoder's conversion ignores it.
void writeEncoderRows(const std::uint8_t* bgra, std::size_t bgraBytesPerRow,
                      const EncoderPicture& picture, int firstRow, int endRow);

// Columns of a row taken from encoder bytes kept from an earlier frame instead of converted:
// [first, end), both even, with their luma at keptLuma[kept...] and, on a pair's lower row, their
// interleaved chroma at keptChroma[kept...] (a byte a column, as the chroma row lays them out).
// A span `written` was written into the picture as its row was drawn: nothing is copied there.
struct EncoderKeptSpan {
    int first = 0;
    int end = 0;
    std::size_t kept = 0;
    bool written = false;
};

// Each row's kept spans (spans[y - firstRow], left to right) and the bytes they copy; the rows'
// BGRA bytes there are not read. Only an interleaved-chroma picture takes them.
struct EncoderKeptBytes {
    const std::vector<EncoderKeptSpan>* spans = nullptr;
    const std::uint8_t* luma = nullptr;
    const std::uint8_t* chroma = nullptr;
};

// The same for rows held apart from the rest of the picture: `rows` holds row firstRow (which
// must be even), the next rows follow it. With kept spans, a picture of another layout is left
// as it is.
void writeEncoderRowsFrom(const std::uint8_t* rows, std::size_t bgraBytesPerRow,
                          const EncoderPicture& picture, int firstRow, int endRow,
                          const EncoderKeptBytes& kept = {});

// The luma of `width` BGRA pixels, and the interleaved chroma of `pairs` pixel pairs, as the rows
// above make them.
void encoderLuma(const std::uint8_t* bgra, int width, std::uint8_t* luma);
void encoderInterleavedChroma(const std::uint8_t* bgra, int pairs, std::uint8_t* chroma);

}  // namespace vexelo
