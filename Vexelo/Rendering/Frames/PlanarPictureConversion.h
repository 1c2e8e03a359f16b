#pragma once

// Decoded 4:2:0 planar pictures to BGRA at their own size, in wide vector registers, with the
// arithmetic of libswscale's unscaled converter: the same 16-bit fixed-point products, the same
// flooring and saturation, each chroma sample shared by its 2 × 2 pixels. Its output is the
// scaler's byte for byte, so pictures converted here or there look the same; it saves the
// scaler's narrower loops on the frame-sized conversions an export makes for every frame.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vexelo {

class PixelBuffer;

struct PlanarPicture {
    const std::uint8_t* planes[3] = {};
    std::ptrdiff_t strides[3] = {};
    int width = 0;
    int height = 0;
};

// The conversion's factors in units of 1/8192, as the scaler derives them.
struct PlanarToBGRAFactors {
    int luma = 0;
    // Subtracted from eight times the luma value: the limited range's black level.
    int lumaOffset = 0;
    int redFromV = 0;
    int greenFromU = 0;
    int greenFromV = 0;
    int blueFromU = 0;
};

// Limited: black at 16, white at 235; full: all 256 levels.
enum class PictureLevelRange { limited, full };

// `inverseMatrix` is the scaler's table for a colour space (V to red, U to blue, U to green and
// V to green, in 1/65536, the last two positive).
PlanarToBGRAFactors planarToBGRAFactors(const int inverseMatrix[4], PictureLevelRange range);

// Whether this machine has the vector instructions the conversion needs; without them, and for
// widths that are not a multiple of 16 or odd heights, callers use the scaler.
bool planarConversionAvailable();
bool planarConversionFits(int width, int height);

// Converts the picture into `output`, which has its size; alpha is opaque.
void convertPlanarToBGRA(const PlanarPicture& picture, const PlanarToBGRAFactors& factors,
                         PixelBuffer& output);

// Converts pixels [first, end) of row y into `row`, which holds the whole row's BGRA pixels (pixel
// x at row + 4·x): the bytes convertPlanarToBGRA writes there. The range is widened to whole
// chroma pairs within the picture. Only for pictures that planarConversionFits, on machines where
// planarConversionAvailable.
void convertPlanarRowToBGRA(const PlanarPicture& picture, const PlanarToBGRAFactors& factors, int y,
                            int first, int end, std::uint8_t* row);

// A decoded picture kept for conversion where its pixels are read: `holder` keeps its planes
// from being reused by the decoder until the last copy lets go.
struct HeldPlanarPicture {
    PlanarPicture picture;
    PlanarToBGRAFactors factors;
    std::shared_ptr<const void> holder;
};

}  // namespace vexelo
