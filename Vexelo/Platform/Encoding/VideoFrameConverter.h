#pragma once

// One colour conversion (and scaling, when the sizes differ) of 32-bit pixels straight into
// an encoder's 4:2:0 video-range format (bi-planar, or three planes), split into bands over a
// few threads.

#include <cstdint>
#include <memory>

namespace vexelo {

struct VideoFrameConversion {
    // Source: 32 bits a pixel, bytes B, G, R, x.
    int sourceWidth = 0;
    int sourceHeight = 0;
    // Destination: the picture is scaled into (x, y, width, height) of a frame of
    // destinationWidth × destinationHeight; the rest of the frame is black.
    int destinationWidth = 0;
    int destinationHeight = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const VideoFrameConversion&) const = default;
};

class VideoFrameConverter {
public:
    // `threads` 0 picks by the frame's size.
    explicit VideoFrameConverter(int threads = 0);
    ~VideoFrameConverter();
    VideoFrameConverter(const VideoFrameConverter&) = delete;
    VideoFrameConverter& operator=(const VideoFrameConverter&) = delete;

    // Converts `source` into the two planes. Throws std::runtime_error for sizes it cannot use.
    void convert(const VideoFrameConversion& conversion, const std::uint8_t* source,
                 int sourceBytesPerRow, std::uint8_t* luma, int lumaBytesPerRow,
                 std::uint8_t* chroma, int chromaBytesPerRow);

    // The same into three planes (Y, Cb, Cr), for encoders that take no interleaved chroma.
    void convertToPlanar(const VideoFrameConversion& conversion, const std::uint8_t* source,
                         int sourceBytesPerRow, std::uint8_t* luma, int lumaBytesPerRow,
                         std::uint8_t* cb, int cbBytesPerRow, std::uint8_t* cr, int crBytesPerRow);

    // Sets up `convert` (planar false) or `convertToPlanar` (planar true) for this conversion
    // ahead of its first frame. Throws as they do.
    void prepare(const VideoFrameConversion& conversion, bool planar);

    // The same into 32-bit B, G, R, A pixels (alpha opaque), for previews that draw them.
    void convertToBGRA(const VideoFrameConversion& conversion, const std::uint8_t* source,
                       int sourceBytesPerRow, std::uint8_t* destination,
                       int destinationBytesPerRow);

private:
    void makeBands(const VideoFrameConversion& conversion, bool planar);
    void convertBands(const VideoFrameConversion& conversion, const std::uint8_t* source,
                      int sourceBytesPerRow, bool planar, std::uint8_t* const planes[3],
                      const int strides[3]);

    struct State;
    std::unique_ptr<State> m_state;
};

// Where a picture of sourceWidth × sourceHeight lies in a frame of the given size when scaled
// to fit it: the whole frame, or centred with its shape kept; even offsets and sizes.
VideoFrameConversion fittedVideoFrameConversion(int sourceWidth, int sourceHeight,
                                                int destinationWidth, int destinationHeight,
                                                bool preservesAspectRatio);

}  // namespace vexelo
