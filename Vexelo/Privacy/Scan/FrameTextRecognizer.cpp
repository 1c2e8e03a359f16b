#include "Vexelo/Privacy/Scan/FrameTextRecognizer.h"

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Vexelo/Rendering/Frames/PixelBuffer.h"

namespace vexelo {

namespace {

// Lines lower than this fraction of the frame height are noise at screen sizes.
constexpr double minimumTextHeight = 0.008;

bool recognitionCancelled(void* flag, int) {
    return static_cast<const std::atomic<bool>*>(flag)->load(std::memory_order_relaxed);
}

}  // namespace

struct FrameTextRecognizer::Engine {
    tesseract::TessBaseAPI api;
    std::vector<std::uint8_t> grey;
};

FrameTextRecognizer::FrameTextRecognizer() : m_engine(std::make_unique<Engine>()) {
    // No dictionary: tokens are read as shown, not pulled towards words.
    const std::vector<std::string> names = {"load_system_dawg",  "load_freq_dawg",
                                            "load_punc_dawg",    "load_number_dawg",
                                            "load_unambig_dawg", "load_bigram_dawg"};
    const std::vector<std::string> values(names.size(), "0");
    if (m_engine->api.Init(nullptr, "fra+eng", tesseract::OEM_LSTM_ONLY, nullptr, 0, &names,
                           &values, false) != 0)
        throw FrameTextRecognitionError(
            "Text recognition is unavailable: the French and English recognition data could not "
            "be loaded.");
    m_engine->api.SetPageSegMode(tesseract::PSM_AUTO);
    // Screens carry no resolution; this is what a screen's pixels amount to.
    m_engine->api.SetVariable("user_defined_dpi", "96");
    m_engine->api.SetVariable("debug_file", "/dev/null");
}

FrameTextRecognizer::~FrameTextRecognizer() = default;

std::vector<TimelineApiKeyAnalyzer::RecognizedTextLine> FrameTextRecognizer::recognize(
    const PixelBuffer& frame, const std::atomic<bool>* cancelled) {
    std::vector<TimelineApiKeyAnalyzer::RecognizedTextLine> lines;
    const int width = frame.width();
    const int height = frame.height();
    if (frame.isEmpty() || width <= 0 || height <= 0) return lines;

    // Grey from premultiplied BGRA; screens are opaque, so the premultiplication changes nothing.
    std::vector<std::uint8_t>& grey = m_engine->grey;
    grey.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* source = frame.row(y);
        std::uint8_t* target = grey.data() + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = source + 4 * x;
            target[x] = static_cast<std::uint8_t>((29 * p[0] + 150 * p[1] + 77 * p[2]) >> 8);
        }
    }

    tesseract::TessBaseAPI& api = m_engine->api;
    api.SetImage(grey.data(), width, height, 1, width);
    api.SetSourceResolution(96);
    tesseract::ETEXT_DESC monitor;
    if (cancelled) {
        monitor.cancel = &recognitionCancelled;
        monitor.cancel_this = const_cast<std::atomic<bool>*>(cancelled);
    }
    if (api.Recognize(&monitor) != 0) {
        api.Clear();
        if (cancelled && cancelled->load()) return lines;
        throw FrameTextRecognitionError("Text recognition failed on a frame.");
    }

    std::unique_ptr<tesseract::ResultIterator> iterator(api.GetIterator());
    if (iterator) {
        const double frameWidth = width;
        const double frameHeight = height;
        do {
            int left = 0, top = 0, right = 0, bottom = 0;
            if (!iterator->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom))
                continue;
            if ((bottom - top) < minimumTextHeight * frameHeight) continue;
            std::unique_ptr<char[]> text(iterator->GetUTF8Text(tesseract::RIL_TEXTLINE));
            if (!text) continue;
            TimelineApiKeyAnalyzer::RecognizedTextLine line;
            line.boundingBox = {left / frameWidth, 1 - bottom / frameHeight,
                                (right - left) / frameWidth, (bottom - top) / frameHeight};
            const float confidence = iterator->Confidence(tesseract::RIL_TEXTLINE) / 100.0f;
            line.candidates.push_back(
                {std::string(text.get()), std::clamp(confidence, 0.0f, 1.0f)});
            lines.push_back(std::move(line));
        } while (iterator->Next(tesseract::RIL_TEXTLINE));
    }
    api.Clear();
    return lines;
}

}  // namespace vexelo
