#include "Vexelo/Privacy/Scan/FrameTextRecognizer.h"

#include <leptonica/allheaders.h>
#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Rendering/Frames/PixelBuffer.h"

namespace vexelo {

namespace {

// Lines lower than this fraction of the frame height are noise at screen sizes.
constexpr double minimumTextHeight = 0.008;

struct RecognizedBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct RecognizedWord {
    RecognizedBox box;
    std::string text;
};

struct RecognizedLineWords {
    RecognizedBox box;
    std::string text;
    float confidence = 0;
    std::vector<RecognizedWord> words;
};

bool isTokenSymbol(char c) {
    return std::string_view("-_./+=:").find(c) != std::string_view::npos;
}

// The recogniser splits monospaced tokens at the blank around narrow symbols ("sk- proj -9fQ");
// a second reading puts words back together where they meet at such a symbol with less than a
// third of the line height between them (a real space is wider).
std::string joinedAtTokenSymbols(const std::vector<RecognizedWord>& words, int lineHeight) {
    std::string joined;
    for (std::size_t k = 0; k < words.size(); ++k) {
        if (k > 0) {
            const RecognizedWord& before = words[k - 1];
            const RecognizedWord& after = words[k];
            const int gap = after.box.left - before.box.right;
            const bool atSymbol =
                isTokenSymbol(before.text.back()) || isTokenSymbol(after.text.front());
            if (!(atSymbol && gap < 0.5 * lineHeight)) joined += ' ';
        }
        joined += words[k].text;
    }
    return joined;
}

bool recognitionCancelled(void* flag, int) {
    return static_cast<const std::atomic<bool>*>(flag)->load(std::memory_order_relaxed);
}

}  // namespace

struct FrameTextRecognizer::Engine {
    tesseract::TessBaseAPI api;
    std::vector<std::uint8_t> grey;
};

FrameTextRecognizer::FrameTextRecognizer() : m_engine(std::make_unique<Engine>()) {
    // The image library's own warnings about empty regions of a frame would go to standard error.
    static const bool imageMessagesSilenced = [] {
        setMsgSeverity(L_SEVERITY_NONE);
        return true;
    }();
    (void)imageMessagesSilenced;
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
    return recognizeRows(frame, 0, frame.height(), cancelled);
}

std::vector<TimelineApiKeyAnalyzer::RecognizedTextLine> FrameTextRecognizer::recognizeRows(
    const PixelBuffer& frame, int top, int bottom, const std::atomic<bool>* cancelled) {
    std::vector<TimelineApiKeyAnalyzer::RecognizedTextLine> lines;
    const int width = frame.width();
    const int height = frame.height();
    top = std::clamp(top, 0, std::max(0, height));
    bottom = std::clamp(bottom, top, std::max(0, height));
    const int bandHeight = bottom - top;
    if (frame.isEmpty() || width <= 0 || height <= 0 || bandHeight <= 0) return lines;

    // Grey from premultiplied BGRA; screens are opaque, so the premultiplication changes nothing.
    std::vector<std::uint8_t>& grey = m_engine->grey;
    grey.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(bandHeight));
    for (int y = 0; y < bandHeight; ++y) {
        const std::uint8_t* source = frame.row(top + y);
        std::uint8_t* target = grey.data() + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = source + 4 * x;
            target[x] = static_cast<std::uint8_t>((29 * p[0] + 150 * p[1] + 77 * p[2]) >> 8);
        }
    }

    // The recogniser would start a team of threads for every line; frames are already
    // recognised in parallel, and nested teams on busy cores spin each other to a crawl.
    omp_set_max_active_levels(0);
    tesseract::TessBaseAPI& api = m_engine->api;
    api.SetImage(grey.data(), width, bandHeight, 1, width);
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
    if (iterator && !iterator->Empty(tesseract::RIL_WORD)) {
        std::vector<RecognizedLineWords> found;
        do {
            if (iterator->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
                RecognizedLineWords line;
                iterator->BoundingBox(tesseract::RIL_TEXTLINE, &line.box.left, &line.box.top,
                                      &line.box.right, &line.box.bottom);
                std::unique_ptr<char[]> text(iterator->GetUTF8Text(tesseract::RIL_TEXTLINE));
                line.text = text ? text.get() : "";
                line.confidence = iterator->Confidence(tesseract::RIL_TEXTLINE) / 100.0f;
                found.push_back(std::move(line));
            }
            if (found.empty()) continue;
            RecognizedWord word;
            iterator->BoundingBox(tesseract::RIL_WORD, &word.box.left, &word.box.top,
                                  &word.box.right, &word.box.bottom);
            std::unique_ptr<char[]> text(iterator->GetUTF8Text(tesseract::RIL_WORD));
            word.text = text ? text.get() : "";
            if (!word.text.empty()) found.back().words.push_back(std::move(word));
        } while (iterator->Next(tesseract::RIL_WORD));

        for (const RecognizedLineWords& line : found) {
            const int lineHeight = line.box.bottom - line.box.top;
            if (lineHeight < minimumTextHeight * height) continue;
            TimelineApiKeyAnalyzer::RecognizedTextLine result;
            result.boundingBox = {line.box.left / static_cast<double>(width),
                                  1 - (top + line.box.bottom) / static_cast<double>(height),
                                  (line.box.right - line.box.left) / static_cast<double>(width),
                                  lineHeight / static_cast<double>(height)};
            const float confidence = std::clamp(line.confidence, 0.0f, 1.0f);
            result.candidates.push_back({line.text, confidence});
            const std::string joined = joinedAtTokenSymbols(line.words, lineHeight);
            if (!joined.empty() && joined != result.candidates.front().string &&
                joined + "\n" != result.candidates.front().string)
                result.candidates.push_back({joined, confidence});
            lines.push_back(std::move(result));
        }
    }
    api.Clear();
    return lines;
}

}  // namespace vexelo
