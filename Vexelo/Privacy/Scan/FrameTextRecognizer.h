#pragma once

// Text recognition of one frame: the lines of text on a BGRA frame with their boxes and
// readings, read exactly as shown (no dictionary pulls a token towards a word), in French and
// English. Small text (a terminal's 11 to 14 pixel fonts, xterm's bitmap font) is read enlarged
// to a size at which it reads well, the scale found from its lines' height, and its boxes put
// back on the frame's own pixels. One recogniser serves one thread at a time; make one per
// thread.

#include <atomic>
#include <memory>
#include <stdexcept>
#include <vector>

#include "Vexelo/Privacy/Scan/TimelineApiKeyAnalyzer.h"

namespace vexelo {

class PixelBuffer;

class FrameTextRecognitionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Whether small text is read enlarged or at the size it is drawn.
enum class SmallTextReading { enlarged, asDrawn };

class FrameTextRecognizer {
public:
    // Throws FrameTextRecognitionError when the recognition data cannot be loaded.
    explicit FrameTextRecognizer(SmallTextReading smallText = SmallTextReading::enlarged);
    ~FrameTextRecognizer();
    FrameTextRecognizer(const FrameTextRecognizer&) = delete;
    FrameTextRecognizer& operator=(const FrameTextRecognizer&) = delete;

    // The frame's lines in reading order; lines lower than 0.008 of the frame height are left
    // out. Throws FrameTextRecognitionError when recognition fails; stops early, with what it
    // has, once `cancelled` (when given) becomes true.
    std::vector<TimelineApiKeyAnalyzer::RecognizedTextLine> recognize(
        const PixelBuffer& frame, const std::atomic<bool>* cancelled = nullptr);
    // As `recognize`, over pixel rows [top, bottom) of the frame alone; boxes stay normalised to
    // the whole frame.
    std::vector<TimelineApiKeyAnalyzer::RecognizedTextLine> recognizeRows(
        const PixelBuffer& frame, int top, int bottom,
        const std::atomic<bool>* cancelled = nullptr);

private:
    struct Engine;
    std::unique_ptr<Engine> m_engine;
};

}  // namespace vexelo
