#pragma once

// A frame read as a viewer's recogniser reads a movie (as the read-frames tool of the design
// notes does): the picture twice as large, in grey, read by Tesseract with its own settings (its
// dictionaries, English) twice, as one block (page segmentation 6) and by the page's own layout
// (3), which read the same frame differently. One reader serves one thread at a time.

#include <memory>
#include <string>
#include <vector>

namespace vexelo {

class PixelBuffer;

class ViewerReading {
public:
    ViewerReading();
    ~ViewerReading();
    ViewerReading(const ViewerReading&) = delete;
    ViewerReading& operator=(const ViewerReading&) = delete;

    // The lines both readings give of pixel rows [top, bottom) of the frame, or of its columns
    // [left, right) alone (a window, as a viewer reads each window of a screen on its own).
    std::vector<std::string> read(const PixelBuffer& frame, int top, int bottom);
    std::vector<std::string> read(const PixelBuffer& frame, int top, int bottom, int left,
                                  int right);

private:
    struct Engines;
    std::unique_ptr<Engines> m_engines;
};

}  // namespace vexelo
