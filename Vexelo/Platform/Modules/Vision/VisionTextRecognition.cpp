#include <leptonica/allheaders.h>
#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Vexelo/Platform/Modules/Vision/VisionModuleCode.h"

namespace vexelo::vision {

namespace {

bool recognitionCancelled(void* flag, int) {
    return static_cast<const std::atomic<bool>*>(flag)->load(std::memory_order_relaxed);
}

// Where a picture read enlarged lies on the picture itself: its pixel (x, y) shows
// (left + x / scale, top + y / scale).
struct ReadingPlace {
    int left = 0;
    int top = 0;
    int scale = 1;
};

// A box of the picture read at `place` on the picture's own pixels, grown outwards to whole
// pixels and kept inside it.
void placeBox(VisionTextBox& box, const ReadingPlace& place, int width, int height) {
    if (place.scale == 1 && place.left == 0 && place.top == 0) return;
    const auto outer = [&](int value, bool up, int offset, int limit) {
        const int scaled = up ? (value + place.scale - 1) / place.scale : value / place.scale;
        return std::clamp(offset + scaled, 0, limit);
    };
    box.left = outer(box.left, false, place.left, width);
    box.top = outer(box.top, false, place.top, height);
    box.right = std::max(box.left, outer(box.right, true, place.left, width));
    box.bottom = std::max(box.top, outer(box.bottom, true, place.top, height));
}

// Whether a line read belongs to blocks: at least half of it lies in them (a line may stand
// in pieces in several blocks, and a large line beside a small piece of one does not).
bool lineOfBlocks(const VisionTextBox& line, const std::vector<VisionTextBox>& blocks) {
    const long area = static_cast<long>(line.right - line.left) * (line.bottom - line.top);
    long inside = 0;
    for (const VisionTextBox& block : blocks) {
        const long across = std::min(line.right, block.right) - std::max(line.left, block.left);
        const long down = std::min(line.bottom, block.bottom) - std::max(line.top, block.top);
        if (across > 0 && down > 0) inside += across * down;
    }
    return area > 0 && 2 * inside >= area;
}

VisionTextBox unitedBoxes(const VisionTextBox& a, const VisionTextBox& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

bool overlapping(const VisionTextBox& a, const VisionTextBox& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Whether `a` shares rows with `b` (half the lower one's height) and stands next to it across,
// as two blocks the layout cut out of one line.
bool besideOnItsRows(const VisionTextBox& a, const VisionTextBox& b) {
    const int shared = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    const int lower = std::min(a.bottom - a.top, b.bottom - b.top);
    const int gap = std::max(a.left, b.left) - std::min(a.right, b.right);
    return lower > 0 && 2 * shared >= lower && gap <= 2 * lower;
}

// A block of text the layout found, and the heights of its lines.
struct TextBlock {
    VisionTextBox box;
    std::vector<int> lineHeights;
};

// The scale a block is read at: lines whose typical height (the upper quartile, as lines
// without ascenders or descenders are lower than the font) is no more than half the reading
// height are enlarged by the whole factor that brings them nearest to it.
int typicalLineHeight(std::vector<int> lineHeights) {
    if (lineHeights.empty()) return 0;
    std::sort(lineHeights.begin(), lineHeights.end());
    return lineHeights[(3 * lineHeights.size()) / 4];
}

int blockScale(int lineHeight, const VisionTextScaling& scaling) {
    if (lineHeight <= 0 || scaling.readingLineHeight <= 0) return 1;
    return std::clamp(scaling.readingLineHeight / lineHeight, 1, std::max(1, scaling.largestScale));
}

// Where small text stands inside a block the layout took for one line far taller than text
// stands: windows of small text in their frames, whose borders join every glyph into one shape.
// For each background that fills a share of the block (a window's own colour): columns and rows
// off it nearly throughout are the frames, title bars, the desktop and other windows; between
// them, the runs of rows with ink on that background are text rows. Each window's area inside
// its frame and its rows' typical height, where the rows are many and small.
struct FramedRows {
    VisionTextBox area;
    int rowHeight = 0;
};

std::vector<FramedRows> framedRows(const std::uint8_t* grey, int bytesPerRow,
                                   const VisionTextBox& box, int readingLineHeight) {
    std::vector<FramedRows> found;
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    // The narrowest window read so: a few characters of the smallest text.
    constexpr int narrowest = 48;
    if (width < narrowest || height < 16) return found;
    const auto at = [&](int x, int y) { return grey[(box.top + y) * bytesPerRow + box.left + x]; };
    std::array<int, 256> histogram{};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) ++histogram[at(x, y)];
    std::vector<int> columnInk(static_cast<std::size_t>(width));
    std::vector<int> rowInk(static_cast<std::size_t>(height));
    for (int background = 0; background < 256; ++background) {
        if (histogram[static_cast<std::size_t>(background)] * 12 < width * height) continue;
        const auto ink = [&](int x, int y) { return std::abs(at(x, y) - background) > 48; };
        std::fill(columnInk.begin(), columnInk.end(), 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) columnInk[static_cast<std::size_t>(x)] += ink(x, y);
        const auto frameColumn = [&](int x) {
            return columnInk[static_cast<std::size_t>(x)] * 10 >= height * 9;
        };
        // Each span of columns between frames is a window of its own.
        for (int spanStart = 0; spanStart < width;) {
            if (frameColumn(spanStart)) {
                ++spanStart;
                continue;
            }
            int spanEnd = spanStart;
            while (spanEnd < width && !frameColumn(spanEnd)) ++spanEnd;
            const int left0 = spanStart;
            const int right0 = spanEnd;
            spanStart = spanEnd;
            if (right0 - left0 < narrowest) continue;
            const int open = right0 - left0;
            std::fill(rowInk.begin(), rowInk.end(), 0);
            for (int y = 0; y < height; ++y)
                for (int x = left0; x < right0; ++x)
                    rowInk[static_cast<std::size_t>(y)] += ink(x, y);
            // Rows with ink on the background, leaving out those inked nearly across (a title
            // bar, a frame's edge, the desktop above the window).
            const auto inked = [&](int y) {
                const int count = rowInk[static_cast<std::size_t>(y)];
                return count > 0 && count * 10 < open * 9;
            };
            const auto frameRow = [&](int y) {
                return rowInk[static_cast<std::size_t>(y)] * 10 >= open * 9;
            };
            std::vector<std::pair<int, int>> runs;
            for (int y = 0; y < height;) {
                if (!inked(y)) {
                    ++y;
                    continue;
                }
                const int start = y;
                while (y < height && inked(y)) ++y;
                runs.emplace_back(start, y);
            }
            if (runs.size() < 3) continue;
            std::vector<int> tall;
            for (const auto& [start, end] : runs) tall.push_back(end - start);
            std::sort(tall.begin(), tall.end());
            const int rowHeight = tall[(3 * tall.size()) / 4];
            if (2 * rowHeight > readingLineHeight) continue;
            // From the first text row to the last: slivers of a frame's bevel are none.
            int first = height;
            int last = 0;
            for (const auto& [start, end] : runs)
                if (2 * (end - start) >= rowHeight) {
                    first = std::min(first, start);
                    last = std::max(last, end);
                }
            if (last <= first) continue;
            int left = left0;
            while (left < right0 && columnInk[static_cast<std::size_t>(left)] == 0) ++left;
            int right = right0;
            while (right > left && columnInk[static_cast<std::size_t>(right - 1)] == 0) --right;
            if (right <= left) continue;
            // A third of a row around the text, but never over the frame.
            const int margin = std::max(2, rowHeight / 3);
            left = std::max(left0, left - margin);
            right = std::min(right0, right + margin);
            for (int k = 0; k < margin && first > 0 && !frameRow(first - 1); ++k) --first;
            for (int k = 0; k < margin && last < height && !frameRow(last); ++k) ++last;
            found.push_back(
                {{box.left + left, box.top + first, box.left + right, box.top + last}, rowHeight});
        }
    }
    return found;
}

// One picture read enlarged, of one or more blocks.
struct EnlargedReading {
    VisionTextBox area;
    int scale = 1;
    std::vector<VisionTextBox> blocks;
};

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
        m_api.SetVariable("debug_file", "/dev/null");
        return true;
    }

    Outcome recognize(const std::uint8_t* grey, int width, int height,
                      const VisionTextScaling& scaling, const std::atomic<bool>* cancelled,
                      std::vector<VisionTextLine>& lines) override {
        // The recogniser would start a team of threads for every line; frames are already
        // recognised in parallel, and nested teams on busy cores spin each other to a crawl.
        omp_set_max_active_levels(0);
        tesseract::ETEXT_DESC monitor;
        if (cancelled) {
            monitor.cancel = &recognitionCancelled;
            monitor.cancel_this = const_cast<std::atomic<bool>*>(cancelled);
        }
        setPicture(grey, width, height, width, 1);
        // The layout first, at the picture's own size: its lines' heights say which blocks
        // are read enlarged. Reading at that size then goes on from the same layout.
        // A block the layout took for one line far taller than text, which it then reads as
        // blank: the windows of small text found inside it are read enlarged instead, inside
        // their frames.
        const std::vector<TextBlock> blocks = layoutBlocks();
        const auto tooTall = [&](int lineHeight) {
            return scaling.readingLineHeight > 0 && lineHeight > 2 * scaling.readingLineHeight;
        };
        std::vector<VisionTextBox> tallBlocks;
        for (const TextBlock& block : blocks)
            if (tooTall(typicalLineHeight(block.lineHeights))) tallBlocks.push_back(block.box);
        std::vector<int> scales(blocks.size());
        std::vector<int> heights(blocks.size());
        for (std::size_t k = 0; k < blocks.size(); ++k) {
            heights[k] = typicalLineHeight(blocks[k].lineHeights);
            scales[k] = blockScale(heights[k], scaling);
        }
        // In a band, a block read at its size beside a block read enlarged on their rows, its
        // lines of about the same height (a prompt's "$" or a bracket stands a pixel or two
        // taller), is a piece of the same line: it is enlarged with it, and a prompt and the key
        // typed after it read as one line. Larger text beside a small piece of a line stays at
        // its size.
        for (bool grown = scaling.band; grown;) {
            grown = false;
            for (std::size_t k = 0; k < blocks.size(); ++k) {
                if (scales[k] > 1) continue;
                for (std::size_t e = 0; e < blocks.size(); ++e)
                    if (scales[e] > 1 && 5 * heights[e] >= 4 * heights[k] &&
                        besideOnItsRows(blocks[k].box, blocks[e].box)) {
                        scales[k] = scales[e];
                        grown = true;
                        break;
                    }
            }
        }

        // Blocks read enlarged whose surroundings overlap are read together.
        const auto surroundings = [&](const VisionTextBox& box) {
            const int margin = std::max(4, (box.bottom - box.top) / 4);
            return VisionTextBox{std::max(0, box.left - margin), std::max(0, box.top - margin),
                                 std::min(width, box.right + margin),
                                 std::min(height, box.bottom + margin)};
        };
        std::vector<EnlargedReading> enlarged;
        bool ownSizeBlocks = blocks.empty();
        for (std::size_t k = 0; k < blocks.size(); ++k) {
            if (scales[k] == 1) {
                ownSizeBlocks = true;
                continue;
            }
            EnlargedReading reading{surroundings(blocks[k].box), scales[k], {blocks[k].box}};
            for (bool merged = true; merged;) {
                merged = false;
                for (auto other = enlarged.begin(); other != enlarged.end(); ++other)
                    if (overlapping(other->area, reading.area)) {
                        reading.area = unitedBoxes(reading.area, other->area);
                        reading.scale = std::max(reading.scale, other->scale);
                        reading.blocks.insert(reading.blocks.end(), other->blocks.begin(),
                                              other->blocks.end());
                        enlarged.erase(other);
                        merged = true;
                        break;
                    }
            }
            enlarged.push_back(std::move(reading));
        }
        const bool anyOwnSize = ownSizeBlocks;

        std::vector<VisionTextLine> read;
        if (anyOwnSize) {
            if (m_api.Recognize(&monitor) != 0) return failure(cancelled);
            collectLines({}, width, height, read);
            // Lines of the enlarged blocks are read again below.
            std::erase_if(read, [&](const VisionTextLine& line) {
                return std::any_of(enlarged.begin(), enlarged.end(), [&](const auto& reading) {
                    return lineOfBlocks(line.box, reading.blocks);
                });
            });
            for (const VisionTextBox& box : tallBlocks) {
                const auto itsLine = [&](const VisionTextLine& line) {
                    return tooTall(line.box.bottom - line.box.top) && lineOfBlocks(line.box, {box});
                };
                const bool blank =
                    std::all_of(read.begin(), read.end(), [&](const VisionTextLine& line) {
                        return !itsLine(line) ||
                               line.text.find_first_not_of(" \t\n") == std::string::npos;
                    });
                if (!blank) continue;
                const std::vector<FramedRows> windows =
                    framedRows(grey, width, box, scaling.readingLineHeight);
                if (windows.empty()) continue;
                std::erase_if(read, itsLine);
                // Inside the frames, without the margin around other blocks, which would take
                // the frames in again.
                for (const FramedRows& window : windows)
                    enlarged.push_back(
                        {window.area, blockScale(window.rowHeight, scaling), {window.area}});
            }
        }
        for (const EnlargedReading& reading : enlarged) {
            const cv::Mat picture(height, width, CV_8UC1, const_cast<std::uint8_t*>(grey));
            const cv::Rect area(reading.area.left, reading.area.top,
                                reading.area.right - reading.area.left,
                                reading.area.bottom - reading.area.top);
            // Smooth enlargement: a bitmap font's one-pixel strokes become strokes the
            // recogniser knows; copies of its pixels at a larger size read no better.
            cv::resize(picture(area), m_enlarged, cv::Size(), reading.scale, reading.scale,
                       cv::INTER_LINEAR);
            setPicture(m_enlarged.data, m_enlarged.cols, m_enlarged.rows,
                       static_cast<int>(m_enlarged.step), reading.scale);
            if (m_api.Recognize(&monitor) != 0) return failure(cancelled);
            std::vector<VisionTextLine> found;
            collectLines({reading.area.left, reading.area.top, reading.scale}, width, height,
                         found);
            // The margin around the blocks shows pieces of their neighbours: those are read
            // where they are whole.
            for (VisionTextLine& line : found)
                if (lineOfBlocks(line.box, reading.blocks)) read.push_back(std::move(line));
        }
        m_api.Clear();
        if (!enlarged.empty())
            std::stable_sort(read.begin(), read.end(), [](const auto& a, const auto& b) {
                if (a.box.bottom <= b.box.top) return true;
                if (b.box.bottom <= a.box.top) return false;
                return a.box.left < b.box.left;
            });
        for (VisionTextLine& line : read) lines.push_back(std::move(line));
        return Outcome::recognized;
    }

private:
    // `scale` times a screen's pixels: the text's physical size stays what it is.
    void setPicture(const std::uint8_t* grey, int width, int height, int bytesPerRow, int scale) {
        m_api.SetImage(grey, width, height, 1, bytesPerRow);
        const std::string resolution = std::to_string(96 * scale);
        m_api.SetVariable("user_defined_dpi", resolution.c_str());
        m_api.SetSourceResolution(96 * scale);
    }

    Outcome failure(const std::atomic<bool>* cancelled) {
        m_api.Clear();
        return cancelled && cancelled->load() ? Outcome::cancelled : Outcome::failed;
    }

    std::vector<TextBlock> layoutBlocks() {
        std::vector<TextBlock> blocks;
        std::unique_ptr<tesseract::PageIterator> layout(m_api.AnalyseLayout());
        if (!layout || layout->Empty(tesseract::RIL_TEXTLINE)) return blocks;
        std::vector<int> heights;
        const auto finish = [&] {
            if (!blocks.empty()) blocks.back().lineHeights = heights;
            heights.clear();
        };
        do {
            if (blocks.empty() || layout->IsAtBeginningOf(tesseract::RIL_BLOCK)) {
                finish();
                TextBlock block;
                layout->BoundingBox(tesseract::RIL_BLOCK, &block.box.left, &block.box.top,
                                    &block.box.right, &block.box.bottom);
                blocks.push_back(block);
            }
            VisionTextBox line;
            if (layout->BoundingBox(tesseract::RIL_TEXTLINE, &line.left, &line.top, &line.right,
                                    &line.bottom))
                heights.push_back(line.bottom - line.top);
        } while (layout->Next(tesseract::RIL_TEXTLINE));
        finish();
        return blocks;
    }

    // The recognised lines with their words and characters, placed on the picture.
    void collectLines(const ReadingPlace& place, int width, int height,
                      std::vector<VisionTextLine>& lines) {
        const std::size_t first = lines.size();
        std::unique_ptr<tesseract::ResultIterator> iterator(m_api.GetIterator());
        if (iterator && !iterator->Empty(tesseract::RIL_WORD)) {
            bool lineOpen = false;
            do {
                if (iterator->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
                    VisionTextLine line;
                    iterator->BoundingBox(tesseract::RIL_TEXTLINE, &line.box.left, &line.box.top,
                                          &line.box.right, &line.box.bottom);
                    std::unique_ptr<char[]> text(iterator->GetUTF8Text(tesseract::RIL_TEXTLINE));
                    line.text = text ? text.get() : "";
                    line.confidence = iterator->Confidence(tesseract::RIL_TEXTLINE);
                    lines.push_back(std::move(line));
                    lineOpen = true;
                }
                if (!lineOpen) continue;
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
        for (std::size_t k = first; k < lines.size(); ++k) {
            VisionTextLine& line = lines[k];
            placeBox(line.box, place, width, height);
            for (VisionTextWord& word : line.words) {
                placeBox(word.box, place, width, height);
                for (VisionTextSymbol& symbol : word.symbols)
                    placeBox(symbol.box, place, width, height);
            }
        }
    }

    tesseract::TessBaseAPI m_api;
    cv::Mat m_enlarged;
};

}  // namespace

std::unique_ptr<VisionTextRecognizer> ImageKernels::makeTextRecognizer(std::string& error) const {
    auto recognizer = std::make_unique<TesseractTextRecognizer>();
    if (recognizer->start()) return recognizer;
    error = "the French and English recognition data could not be loaded";
    return nullptr;
}

}  // namespace vexelo::vision
