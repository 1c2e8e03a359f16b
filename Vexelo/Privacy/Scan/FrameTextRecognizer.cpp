#include "Vexelo/Privacy/Scan/FrameTextRecognizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Platform/Modules/VisionModule.h"
#include "Vexelo/Privacy/Scan/ScanGrey.h"
#include "Vexelo/Privacy/Scan/WindowEdges.h"
#include "Vexelo/Rendering/Frames/PixelBuffer.h"

namespace vexelo {

namespace {

// Lines lower than this fraction of the frame height are noise at screen sizes.
constexpr double minimumTextHeight = 0.008;
// Pixels of background around a band read alone.
constexpr int bandMargin = 8;

bool isTokenSymbol(char c) {
    return std::string_view("-_./+=:").find(c) != std::string_view::npos;
}

// One reading of a line and the box of each of its words.
struct LineReading {
    std::string text;
    std::vector<VisionTextBox> wordBoxes;
};

VisionTextBox unitedPixelBoxes(const VisionTextBox& a, const VisionTextBox& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// The recogniser splits monospaced tokens at the blank around narrow symbols ("sk- proj -9fQ");
// a second reading puts words back together where they meet at such a symbol with less than a
// third of the line height between them (a real space is wider).
LineReading joinedAtTokenSymbols(const std::vector<VisionTextWord>& words, int lineHeight) {
    LineReading joined;
    for (std::size_t k = 0; k < words.size(); ++k) {
        bool joins = false;
        if (k > 0) {
            const VisionTextWord& before = words[k - 1];
            const VisionTextWord& after = words[k];
            const int gap = after.box.left - before.box.right;
            const bool atSymbol =
                isTokenSymbol(before.text.back()) || isTokenSymbol(after.text.front());
            joins = atSymbol && gap < 0.5 * lineHeight;
            if (!joins) joined.text += ' ';
        }
        joined.text += words[k].text;
        if (joins)
            joined.wordBoxes.back() = unitedPixelBoxes(joined.wordBoxes.back(), words[k].box);
        else
            joined.wordBoxes.push_back(words[k].box);
    }
    return joined;
}

// The width of one character's cell in the word, and whether the word's box is off: the
// recogniser now and then gives a word a box that stops short of its last characters (giving
// them slivers at its edge) or runs on to the line's end. Most characters then still stand
// evenly at a step other than the word's width shared among them, and that step holds.
struct CharacterPitch {
    double width = 0;
    bool wordBoxOff = false;
};

CharacterPitch characterPitch(const VisionTextWord& word) {
    const std::size_t count = word.symbols.size();
    const double shared =
        static_cast<double>(word.box.right - word.box.left) / static_cast<double>(count);
    if (count < 4) return {shared, false};
    // Between characters that have a box of their own: slivers piled at the word's edge say
    // nothing of the step.
    std::vector<double> steps;
    for (std::size_t k = 1; k < count; ++k) {
        const VisionTextBox& a = word.symbols[k - 1].box;
        const VisionTextBox& b = word.symbols[k].box;
        if (a.right - a.left < 2 || b.right - b.left < 2) continue;
        steps.push_back((b.left + b.right - a.left - a.right) / 2.0);
    }
    if (steps.size() < 3) return {shared, false};
    std::vector<double> sorted = steps;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double step = sorted[sorted.size() / 2];
    if (step < 2 || std::abs(step - shared) <= 0.25 * shared) return {shared, false};
    const auto even = std::count_if(steps.begin(), steps.end(),
                                    [&](double s) { return std::abs(s - step) <= 0.25 * step; });
    if (3 * static_cast<std::size_t>(even) < 2 * steps.size()) return {shared, false};
    return {step, true};
}

// The word's character boxes, each where it can stand: the recogniser now and then gives a run
// of characters one sliver of a box, one box as wide as several, or boxes well away from their
// characters' place in the word; those are spread evenly between the well placed ones around
// them (or the word's edges).
std::vector<VisionTextBox> placedCharacterBoxes(const VisionTextWord& word) {
    std::vector<VisionTextBox> boxes;
    for (const VisionTextSymbol& symbol : word.symbols) boxes.push_back(symbol.box);
    if (boxes.empty()) return boxes;
    const CharacterPitch pitch = characterPitch(word);
    const double typical = pitch.width;
    std::vector<bool> placed(boxes.size());
    int rightmost = word.box.left;
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        const double width = boxes[k].right - boxes[k].left;
        // In a terminal's font each character has its cell: a box three cells from it is
        // misplaced (a cell or two is a character the recogniser dropped or added).
        const double cell = word.box.left + typical * (static_cast<double>(k) + 0.5);
        const double centre = (boxes[k].left + boxes[k].right) / 2.0;
        placed[k] = width >= 0.35 * typical && width <= 2.2 * typical &&
                    boxes[k].left >= rightmost - 0.5 * typical &&
                    std::abs(centre - cell) <= 3 * typical;
        if (placed[k]) rightmost = boxes[k].right;
    }
    for (std::size_t k = 0; k < boxes.size();) {
        if (placed[k]) {
            ++k;
            continue;
        }
        std::size_t end = k;
        while (end < boxes.size() && !placed[end]) ++end;
        const int from = k > 0 ? boxes[k - 1].right : word.box.left;
        // The last characters reach the word's end, and take a cell each past it where the
        // word's box stopped short of them; a box run on beyond them still hides what the
        // recogniser read in pieces there.
        int to = end < boxes.size() ? boxes[end].left : word.box.right;
        if (end == boxes.size() && pitch.wordBoxOff)
            to = std::max(
                to, from + static_cast<int>(std::lround(typical * static_cast<double>(end - k))));
        const double step =
            static_cast<double>(std::max(0, to - from)) / static_cast<double>(end - k);
        for (std::size_t j = k; j < end; ++j) {
            boxes[j].left = from + static_cast<int>(std::lround(step * static_cast<double>(j - k)));
            boxes[j].right =
                from + static_cast<int>(std::lround(step * static_cast<double>(j - k + 1)));
        }
        k = end;
    }
    return boxes;
}

std::size_t whiteSpaceSeparatedWordCount(const std::string& text) {
    std::size_t count = 0;
    bool inWord = false;
    for (const char c : text) {
        const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        if (!space && !inWord) ++count;
        inWord = !space;
    }
    return count;
}

// The recogniser's lines of a picture read from the band at row `top`, each split at the window
// edges it crosses and kept within the columns [left, right) read.
void appendLines(const PixelBuffer& frame, int top, std::vector<VisionTextLine> found, int left,
                 int right, std::vector<TimelineApiKeyAnalyzer::RecognizedTextLine>& lines) {
    const int width = frame.width();
    const int height = frame.height();
    for (const LineInWindow& placed : splitAtWindowEdges(frame, top, std::move(found))) {
        const VisionTextLine& line = placed.line;
        const int lineHeight = line.box.bottom - line.box.top;
        if (lineHeight < minimumTextHeight * height) continue;
        TimelineApiKeyAnalyzer::RecognizedTextLine result;
        result.boundingBox = {line.box.left / static_cast<double>(width),
                              1 - (top + line.box.bottom) / static_cast<double>(height),
                              (line.box.right - line.box.left) / static_cast<double>(width),
                              lineHeight / static_cast<double>(height)};
        // A window read alone ends where it was cut out, whatever lies beyond.
        result.windowLeft = std::max(placed.windowLeft, left) / static_cast<double>(width);
        result.windowRight = std::min(placed.windowRight, right) / static_cast<double>(width);
        // A word's or a character's box spans the line's height: its own box leaves out the
        // ascenders and descenders its letters lack.
        const auto wordBoxes = [&](const std::vector<VisionTextBox>& boxes) {
            std::vector<TimelineNormalizedRect> normalized;
            for (const VisionTextBox& box : boxes)
                normalized.push_back({box.left / static_cast<double>(width), result.boundingBox.y,
                                      (box.right - box.left) / static_cast<double>(width),
                                      result.boundingBox.height});
            return normalized;
        };
        // A character's box keeps its own ink's top and bottom: a line the recogniser read over
        // two rows (a cursor's block, a row of another window beside it) holds each character on
        // its own row.
        const auto characterBoxes = [&](const std::vector<VisionTextBox>& boxes) {
            std::vector<TimelineNormalizedRect> normalized;
            for (const VisionTextBox& box : boxes)
                normalized.push_back({box.left / static_cast<double>(width),
                                      1 - (top + box.bottom) / static_cast<double>(height),
                                      (box.right - box.left) / static_cast<double>(width),
                                      (box.bottom - box.top) / static_cast<double>(height)});
            return normalized;
        };
        const float confidence = std::clamp(line.confidence / 100.0f, 0.0f, 1.0f);
        std::vector<VisionTextBox> recognisedBoxes;
        for (const VisionTextWord& word : line.words) recognisedBoxes.push_back(word.box);
        // One box per byte of the words, when every word came with its characters and the words
        // spell the line.
        std::vector<VisionTextBox> byteBoxes;
        std::size_t lineBytes = 0;
        for (const char c : line.text)
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') ++lineBytes;
        for (const VisionTextWord& word : line.words) {
            if (word.symbols.empty()) {
                byteBoxes.clear();
                break;
            }
            const std::vector<VisionTextBox> boxes = placedCharacterBoxes(word);
            for (std::size_t k = 0; k < boxes.size(); ++k)
                byteBoxes.insert(byteBoxes.end(), word.symbols[k].text.size(), boxes[k]);
        }
        if (byteBoxes.size() != lineBytes) byteBoxes.clear();
        result.candidates.push_back({line.text, confidence, {}, characterBoxes(byteBoxes)});
        if (whiteSpaceSeparatedWordCount(line.text) == line.words.size())
            result.candidates.back().wordBoxes = wordBoxes(recognisedBoxes);
        const LineReading joined = joinedAtTokenSymbols(line.words, lineHeight);
        if (!joined.text.empty() && joined.text != result.candidates.front().string &&
            joined.text + "\n" != result.candidates.front().string)
            result.candidates.push_back(
                {joined.text, confidence, wordBoxes(joined.wordBoxes), characterBoxes(byteBoxes)});
        lines.push_back(std::move(result));
    }
}

}  // namespace

struct FrameTextRecognizer::Engine {
    std::unique_ptr<VisionTextRecognizer> recognizer;
    VisionTextScaling scaling;
    std::vector<std::uint8_t> grey;

    // The recogniser's lines in frame columns [left, right) of rows [top, bottom), read with a
    // margin around them of `background` (none: the most common grey there), their boxes on the
    // frame's columns and the band's rows; none once cancelled.
    std::optional<std::vector<VisionTextLine>> read(const PixelBuffer& frame, int top, int bottom,
                                                    int left, int right, int margin,
                                                    std::optional<int> background,
                                                    const std::atomic<bool>* cancelled);
};

FrameTextRecognizer::FrameTextRecognizer(SmallTextReading smallText)
    : m_engine(std::make_unique<Engine>()) {
    if (smallText == SmallTextReading::asDrawn) m_engine->scaling.readingLineHeight = 0;
    const VisionModule* vision = visionModule();
    if (!vision)
        throw FrameTextRecognitionError("Text recognition is unavailable: " + visionModuleError());
    std::string error;
    m_engine->recognizer = vision->makeTextRecognizer(error);
    if (!m_engine->recognizer)
        throw FrameTextRecognitionError(
            "Text recognition is unavailable: the French and English recognition data could not "
            "be loaded.");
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

    // Windows of both colourings side by side are read one by one, each cropped alone: a
    // crop hands the recogniser each pixel once, where painting out the others would hand it
    // the whole frame for every window.
    const std::vector<ColouredWindow> windows = windowsOfOtherColourings(frame, top, bottom);
    if (windows.empty()) {
        // A band of the frame is read with a margin of its background around it: text that
        // touches the edge of the picture misreads (a row's ascenders cut by the band's first
        // row).
        const int margin = bandHeight < height ? bandMargin : 0;
        std::optional<std::vector<VisionTextLine>> found =
            m_engine->read(frame, top, bottom, 0, width, margin, std::nullopt, cancelled);
        if (found) appendLines(frame, top, std::move(*found), 0, width, lines);
        return lines;
    }
    for (const ColouredWindow& window : windows) {
        std::optional<std::vector<VisionTextLine>> found =
            m_engine->read(frame, top, bottom, window.left, window.right, bandMargin,
                           window.background, cancelled);
        if (!found) break;
        appendLines(frame, top, std::move(*found), window.left, window.right, lines);
    }
    return lines;
}

std::optional<std::vector<VisionTextLine>> FrameTextRecognizer::Engine::read(
    const PixelBuffer& frame, int top, int bottom, int left, int right, int margin,
    std::optional<int> background, const std::atomic<bool>* cancelled) {
    const int bandHeight = bottom - top;
    const int pictureWidth = right - left;
    const int paddedWidth = pictureWidth + 2 * margin;
    const int paddedHeight = bandHeight + 2 * margin;
    // Grey from premultiplied BGRA; screens are opaque, so the premultiplication changes nothing.
    grey.resize(static_cast<std::size_t>(paddedWidth) * static_cast<std::size_t>(paddedHeight));
    std::array<std::size_t, 256> histogram{};
    const bool countGreys = margin > 0 && !background;
    for (int y = 0; y < bandHeight; ++y) {
        const std::uint8_t* source = frame.row(top + y) + 4 * left;
        std::uint8_t* target =
            grey.data() + static_cast<std::size_t>(y + margin) * paddedWidth + margin;
        for (int x = 0; x < pictureWidth; ++x) {
            target[x] = scanGrey(source + 4 * x);
            if (countGreys) ++histogram[target[x]];
        }
    }
    if (margin > 0) {
        // The window's background, or the band's most common grey: text stands on its background.
        const auto fill =
            background
                ? static_cast<std::uint8_t>(*background)
                : static_cast<std::uint8_t>(std::max_element(histogram.begin(), histogram.end()) -
                                            histogram.begin());
        for (int y = 0; y < paddedHeight; ++y) {
            std::uint8_t* row = grey.data() + static_cast<std::size_t>(y) * paddedWidth;
            if (y < margin || y >= margin + bandHeight) {
                std::fill(row, row + paddedWidth, fill);
            } else {
                std::fill(row, row + margin, fill);
                std::fill(row + margin + pictureWidth, row + paddedWidth, fill);
            }
        }
    }

    std::vector<VisionTextLine> found;
    VisionTextScaling bandScaling = scaling;
    bandScaling.band = bandHeight < frame.height();
    switch (recognizer->recognize(grey.data(), paddedWidth, paddedHeight, bandScaling, cancelled,
                                  found)) {
        case VisionTextRecognizer::Outcome::cancelled:
            return std::nullopt;
        case VisionTextRecognizer::Outcome::failed:
            throw FrameTextRecognitionError("Text recognition failed on a frame.");
        case VisionTextRecognizer::Outcome::recognized:
            break;
    }
    // Boxes on the frame's columns and the band's rows.
    if (margin > 0 || left > 0) {
        const auto placed = [&](VisionTextBox& box) {
            box.left = std::clamp(box.left - margin + left, left, right);
            box.right = std::clamp(box.right - margin + left, box.left, right);
            box.top = std::clamp(box.top - margin, 0, bandHeight);
            box.bottom = std::clamp(box.bottom - margin, box.top, bandHeight);
        };
        for (VisionTextLine& line : found) {
            placed(line.box);
            for (VisionTextWord& word : line.words) {
                placed(word.box);
                for (VisionTextSymbol& symbol : word.symbols) placed(symbol.box);
            }
        }
    }
    return found;
}

}  // namespace vexelo
