#include <leptonica/allheaders.h>
#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <memory>
#include <string>
#include <vector>

#include "Vexelo/Platform/Modules/Vision/VisionModuleCode.h"

namespace vexelo::vision {

namespace {

bool recognitionCancelled(void* flag, int) {
    return static_cast<const std::atomic<bool>*>(flag)->load(std::memory_order_relaxed);
}

class TesseractTextRecognizer final : public VisionTextRecognizer {
public:
    bool start() {
        // The image library's own warnings about empty regions of a frame would go to standard
        // error.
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
        if (m_api.Init(nullptr, "fra+eng", tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values,
                       false) != 0)
            return false;
        m_api.SetPageSegMode(tesseract::PSM_AUTO);
        // Screens carry no resolution; this is what a screen's pixels amount to.
        m_api.SetVariable("user_defined_dpi", "96");
        m_api.SetVariable("debug_file", "/dev/null");
        return true;
    }

    Outcome recognize(const std::uint8_t* grey, int width, int height,
                      const std::atomic<bool>* cancelled,
                      std::vector<VisionTextLine>& lines) override {
        // The recogniser would start a team of threads for every line; frames are already
        // recognised in parallel, and nested teams on busy cores spin each other to a crawl.
        omp_set_max_active_levels(0);
        m_api.SetImage(grey, width, height, 1, width);
        m_api.SetSourceResolution(96);
        tesseract::ETEXT_DESC monitor;
        if (cancelled) {
            monitor.cancel = &recognitionCancelled;
            monitor.cancel_this = const_cast<std::atomic<bool>*>(cancelled);
        }
        if (m_api.Recognize(&monitor) != 0) {
            m_api.Clear();
            return cancelled && cancelled->load() ? Outcome::cancelled : Outcome::failed;
        }
        std::unique_ptr<tesseract::ResultIterator> iterator(m_api.GetIterator());
        if (iterator && !iterator->Empty(tesseract::RIL_WORD)) {
            do {
                if (iterator->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
                    VisionTextLine line;
                    iterator->BoundingBox(tesseract::RIL_TEXTLINE, &line.box.left, &line.box.top,
                                          &line.box.right, &line.box.bottom);
                    std::unique_ptr<char[]> text(iterator->GetUTF8Text(tesseract::RIL_TEXTLINE));
                    line.text = text ? text.get() : "";
                    line.confidence = iterator->Confidence(tesseract::RIL_TEXTLINE);
                    lines.push_back(std::move(line));
                }
                if (lines.empty()) continue;
                VisionTextWord word;
                iterator->BoundingBox(tesseract::RIL_WORD, &word.box.left, &word.box.top,
                                      &word.box.right, &word.box.bottom);
                std::unique_ptr<char[]> text(iterator->GetUTF8Text(tesseract::RIL_WORD));
                word.text = text ? text.get() : "";
                if (word.text.empty()) continue;
                // The characters' boxes, for a secret that is only part of a word ("KEY=value").
                tesseract::LTRResultIterator symbols(*iterator);
                std::string spelled;
                do {
                    VisionTextSymbol symbol;
                    symbols.BoundingBox(tesseract::RIL_SYMBOL, &symbol.box.left, &symbol.box.top,
                                        &symbol.box.right, &symbol.box.bottom);
                    std::unique_ptr<char[]> glyph(symbols.GetUTF8Text(tesseract::RIL_SYMBOL));
                    symbol.text = glyph ? glyph.get() : "";
                    spelled += symbol.text;
                    word.symbols.push_back(std::move(symbol));
                } while (!symbols.IsAtFinalElement(tesseract::RIL_WORD, tesseract::RIL_SYMBOL) &&
                         symbols.Next(tesseract::RIL_SYMBOL));
                if (spelled != word.text) word.symbols.clear();
                lines.back().words.push_back(std::move(word));
            } while (iterator->Next(tesseract::RIL_WORD));
        }
        m_api.Clear();
        return Outcome::recognized;
    }

private:
    tesseract::TessBaseAPI m_api;
};

}  // namespace

std::unique_ptr<VisionTextRecognizer> ImageKernels::makeTextRecognizer(std::string& error) const {
    auto recognizer = std::make_unique<TesseractTextRecognizer>();
    if (recognizer->start()) return recognizer;
    error = "the French and English recognition data could not be loaded";
    return nullptr;
}

}  // namespace vexelo::vision
