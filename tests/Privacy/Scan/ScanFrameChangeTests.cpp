#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ScanTestSupport.h"
#include "Vexelo/Privacy/Scan/FrameTextRecognizer.h"
#include "Vexelo/Privacy/Scan/ScanFrameChange.h"
#include "Vexelo/Privacy/Text/TextSimilarity.h"

namespace vexelo::scan_frame_change_tests {

using Analyzer = TimelineApiKeyAnalyzer;
using scan_test_support::TextLine;

constexpr int width = 1280;
constexpr int height = 720;

// Editor-like lines from `top`, 40 pixels apart; `replaced` (an index) reads differently.
std::vector<TextLine> editorLines(int top, int count, int replaced = -1) {
    std::vector<TextLine> lines;
    for (int k = 0; k < count; ++k)
        lines.push_back({k == replaced ? "let changed = other(value) + 42;"
                                       : "let value_" + std::to_string(k) + " = compute(items);",
                         60, top + 40 * k});
    return lines;
}

// The frame with a codec-like error of up to 3 grey levels on every pixel.
PixelBuffer withNoise(PixelBuffer frame) {
    std::uint32_t state = 12345;
    for (int y = 0; y < frame.height(); ++y) {
        std::uint8_t* row = frame.row(y);
        for (int x = 0; x < 4 * frame.width(); ++x) {
            if (x % 4 == 3) continue;
            state = state * 1664525u + 1013904223u;
            const int delta = static_cast<int>(state >> 29) - 3;
            row[x] = static_cast<std::uint8_t>(std::clamp(row[x] + delta, 0, 255));
        }
    }
    return frame;
}

bool bandCovers(const ScanFrameChange& change, int top, int bottom) {
    return std::any_of(change.bands.begin(), change.bands.end(), [&](const ScanRowBand& band) {
        return band.top <= top && band.bottom >= bottom;
    });
}

bool bandTouches(const ScanFrameChange& change, int top, int bottom) {
    return std::any_of(change.bands.begin(), change.bands.end(), [&](const ScanRowBand& band) {
        return band.top < bottom && band.bottom > top;
    });
}

// The middle rows of each line, which no band may touch when the line did not change.
std::vector<std::pair<int, int>> middleRows(const std::vector<TextLine>& lines) {
    std::vector<std::pair<int, int>> rows;
    for (const TextLine& line : lines) rows.push_back({line.y + 10, line.y + 20});
    return rows;
}

TEST(ScanFrameChangeTests, FindsTheScrollAndTheRowsToReadAgain) {
    struct Case {
        const char* name;
        std::vector<TextLine> earlier;
        std::vector<TextLine> later;
        int shift;
        // Rows of changed text, each of which a band must cover.
        std::vector<std::pair<int, int>> reread;
        // Rows of unchanged text, which no band may touch.
        std::vector<std::pair<int, int>> kept;
    };
    std::vector<TextLine> scrolledDown = editorLines(140, 13);
    scrolledDown.push_back({"// a new first line of text", 60, 100});
    const std::vector<Case> cases = {
        {"same text under codec noise",
         editorLines(100, 14),
         editorLines(100, 14),
         0,
         {},
         middleRows(editorLines(100, 14))},
        {"scroll up by 13 pixels brings a line in at the bottom",
         editorLines(100, 14),
         editorLines(87, 15),
         13,
         {{652, 672}},
         middleRows(editorLines(87, 14))},
        {"scroll down by 40 pixels brings a line in at the top",
         editorLines(100, 14),
         scrolledDown,
         -40,
         {{105, 125}},
         middleRows(editorLines(140, 13))},
        {"one line edited in place",
         editorLines(100, 14),
         editorLines(100, 14, 5),
         0,
         {{305, 325}},
         middleRows({editorLines(100, 5)})},
    };
    for (const Case& c : cases) {
        const PixelBuffer earlier = scan_test_support::renderTextFrame(width, height, c.earlier);
        const PixelBuffer later =
            withNoise(scan_test_support::renderTextFrame(width, height, c.later));
        const ScanFrameChange change = scanFrameChange(earlier, later);
        EXPECT_EQ(change.shift, c.shift) << c.name;
        if (c.reread.empty()) {
            EXPECT_TRUE(change.bands.empty()) << c.name;
        }
        for (const auto& [top, bottom] : c.reread)
            EXPECT_TRUE(bandCovers(change, top, bottom)) << c.name << " " << top;
        for (const auto& [top, bottom] : c.kept)
            EXPECT_FALSE(bandTouches(change, top, bottom)) << c.name << " " << top;
    }
}

TEST(ScanFrameChangeTests, ReadsTheWholeFrameWhenMostOfItChanged) {
    const PixelBuffer earlier =
        scan_test_support::renderTextFrame(width, height, editorLines(100, 14));
    const PixelBuffer other =
        scan_test_support::renderTextFrame(width, height, {{"A different window", 200, 30, 40}});
    const PixelBuffer smaller = scan_test_support::renderTextFrame(640, 360, editorLines(10, 5));
    EXPECT_EQ(scanFrameChange(earlier, other), (ScanFrameChange{0, {{0, height}}}));
    EXPECT_EQ(scanFrameChange(smaller, earlier), (ScanFrameChange{0, {{0, height}}}));
    EXPECT_EQ(scanFrameChange(PixelBuffer(), earlier), (ScanFrameChange{0, {{0, height}}}));
}

TEST(ScanFrameChangeTests, CarriesUnchangedLinesAndDropsTheOnesReadAgainOrGone) {
    // Bottom-left normalised boxes of lines at pixel rows [top, top + 30).
    // A word box on the line's left half, which moves with it.
    auto line = [](const char* text, int top, double x = 0.1, double w = 0.5) {
        const TimelineNormalizedRect box{x, 1 - (top + 30) / double(height), w,
                                         30 / double(height)};
        return Analyzer::RecognizedTextLine{
            box, {{text, 0.9f, {{box.x, box.y, box.width / 2, box.height}}}}};
    };
    const std::vector<Analyzer::RecognizedTextLine> earlier = {
        line("leaves at the top", 10), line("stays", 200), line("edited", 400),
        line("read again in place", 600)};
    const ScanFrameChange change{20, {{375, 415}}};
    const std::vector<Analyzer::RecognizedTextLine> lines = linesAfterChange(
        earlier, change,
        {line("edited again", 380), line("read again", 581), line("cut apart", 180, 0.3, 0.2)},
        height);
    std::vector<std::string> texts;
    for (const Analyzer::RecognizedTextLine& l : lines) texts.push_back(l.candidates.at(0).string);
    EXPECT_EQ(texts,
              (std::vector<std::string>{"stays", "cut apart", "edited again", "read again"}));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NEAR((1 - lines[0].boundingBox.y) * height, 230 - 20, 1e-6);
    EXPECT_EQ(lines[0].candidates[0].wordBoxes.at(0).y, lines[0].boundingBox.y);
}

// A frame read whole while its earlier lines scrolled: where the recogniser cut a line into
// pieces this time the carried line stays, a reading that holds more or reads otherwise wins, and
// the changed rows are the new reading's.
TEST(ScanFrameChangeTests, WholeReadingKeepsCarriedLinesItCutIntoPieces) {
    // A word box on the line's left half, which moves with it.
    auto line = [](const char* text, int top, double x = 0.1, double w = 0.5) {
        const TimelineNormalizedRect box{x, 1 - (top + 30) / double(height), w,
                                         30 / double(height)};
        return Analyzer::RecognizedTextLine{
            box, {{text, 0.9f, {{box.x, box.y, box.width / 2, box.height}}}}};
    };
    const std::vector<Analyzer::RecognizedTextLine> earlier = {
        line("const apiKey = \"sk-proj-9fQ2xT7mZp4LkW8vR3nB\";", 120),
        line("let total =", 220, 0.1, 0.2), line("sum(items);", 220, 0.32, 0.2),
        line("status: ready", 320), line("edited", 420)};
    // Scrolled up 20 px; rows 395…435 changed.
    const ScanFrameChange change{20, {{395, 435}}};
    const std::vector<Analyzer::RecognizedTextLine> whole = {
        // Cut in two, one glyph misread and spaced otherwise: the carried line stays.
        line("const apiKey =", 100, 0.1, 0.2),
        line("\"sk- proj -9fQ2xT7mZp4Lkw8vR3nB\";", 100, 0.32, 0.28),
        // Read whole this time: it replaces the carried pieces.
        line("let total = sum(items);", 200),
        // Reads otherwise in place (a change too small to be seen): the new reading wins.
        line("status: failed", 300),
        // In the changed rows: the new reading, whatever was carried.
        line("edit", 400, 0.1, 0.1),
        // Where nothing was carried.
        line("a new label", 600)};
    const std::vector<Analyzer::RecognizedTextLine> lines =
        linesAfterWholeReading(earlier, change, whole, height);
    std::vector<std::string> texts;
    for (const Analyzer::RecognizedTextLine& l : lines) texts.push_back(l.candidates.at(0).string);
    EXPECT_EQ(texts, (std::vector<std::string>{"const apiKey = \"sk-proj-9fQ2xT7mZp4LkW8vR3nB\";",
                                               "let total = sum(items);", "status: failed", "edit",
                                               "a new label"}));
    ASSERT_FALSE(lines.empty());
    EXPECT_NEAR((1 - lines[0].boundingBox.y) * height, 150 - 20, 1e-6);
    EXPECT_EQ(lines[0].candidates[0].wordBoxes.at(0).y, lines[0].boundingBox.y);
}

// Reading only the changed bands of a scrolled frame finds the secret that reading all of it
// finds, where it is.
TEST(ScanFrameChangeTests, BandReadingOfAScrolledFrameMatchesAWholeReading) {
    std::vector<TextLine> before = editorLines(100, 12);
    before[6] = {"sk-proj-9fQ2xT7mZp4LkW8vR3nB", 60, 340};
    std::vector<TextLine> after = before;
    for (TextLine& l : after) l.y -= 23;
    after.push_back({"return value_11 + apiKey.length;", 60, 557});
    const PixelBuffer earlier =
        withNoise(scan_test_support::renderTextFrame(width, height, before));
    const PixelBuffer later = withNoise(scan_test_support::renderTextFrame(width, height, after));

    FrameTextRecognizer recognizer;
    const ScanFrameChange change = scanFrameChange(earlier, later);
    ASSERT_EQ(change.shift, 23);
    ASSERT_FALSE(change.bands.empty());
    std::vector<Analyzer::RecognizedTextLine> reread;
    for (const ScanRowBand& band : change.bands)
        for (Analyzer::RecognizedTextLine& l :
             recognizer.recognizeRows(later, band.top, band.bottom))
            reread.push_back(std::move(l));
    const std::vector<Analyzer::RecognizedTextLine> carried =
        linesAfterChange(recognizer.recognize(earlier), change, std::move(reread), height);
    const std::vector<Analyzer::RecognizedTextLine> whole = recognizer.recognize(later);

    const Analyzer::FrameRecognition expected = Analyzer::observeLines(whole, 1.0);
    const Analyzer::FrameRecognition observed = Analyzer::observeLines(carried, 1.0);
    ASSERT_EQ(observed.observations.size(), 1u) << observed.logLine;
    ASSERT_EQ(expected.observations.size(), 1u) << expected.logLine;
    EXPECT_GE(textSimilarity(observed.observations[0].match.canonicalText,
                             expected.observations[0].match.canonicalText),
              0.85);
    const TimelineNormalizedRect& found = observed.observations[0].match.region;
    const TimelineNormalizedRect& wanted = expected.observations[0].match.region;
    EXPECT_NEAR(found.y * height, wanted.y * height, 2);
    EXPECT_NEAR(found.height * height, wanted.height * height, 2);
}

// A frame read whole is read in pieces on several cores: the pieces follow each other over the
// band, each ends at a row with no text (no line is cut) and stands near the height asked for;
// a low band, or one with no blank row to cut at, stays whole.
TEST(ScanFrameChangeTests, PiecesOfAWholeReadingEndBetweenLines) {
    const PixelBuffer page = scan_test_support::renderTextFrame(width, height, editorLines(20, 17));
    // Whether any pixel of the row differs from the page's background.
    const auto inked = [&](int y) {
        for (int x = 0; x < width; ++x)
            if (std::memcmp(page.row(y) + 4 * x, page.row(0), 4) != 0) return true;
        return false;
    };
    const std::vector<ScanRowBand> pieces = readingPieces(page, {{0, height}}, 100);
    ASSERT_GE(pieces.size(), 5u);
    EXPECT_EQ(pieces.front().top, 0);
    EXPECT_EQ(pieces.back().bottom, height);
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        if (k > 0) {
            EXPECT_EQ(pieces[k].top, pieces[k - 1].bottom);
            EXPECT_FALSE(inked(pieces[k].top)) << "piece " << k << " starts inside a line";
        }
        EXPECT_LE(pieces[k].bottom - pieces[k].top, 150) << k;
    }
    EXPECT_EQ(readingPieces(page, {{100, 240}}, 100), (std::vector<ScanRowBand>{{100, 240}}));
    // A page whose upper half is blank (an editor's first screen) shares its text among the
    // pieces, not its rows: no piece is left with nothing beside one crowded with lines.
    const PixelBuffer lower =
        scan_test_support::renderTextFrame(width, height, editorLines(370, 9));
    const auto textRows = [&](const ScanRowBand& piece) {
        int rows = 0;
        for (int y = piece.top; y < piece.bottom; ++y)
            for (int x = 0; x < width; ++x)
                if (std::memcmp(lower.row(y) + 4 * x, lower.row(0), 4) != 0) {
                    ++rows;
                    break;
                }
        return rows;
    };
    const std::vector<ScanRowBand> shared = readingPieces(lower, {{0, height}}, 180);
    ASSERT_EQ(shared.size(), 4u);
    EXPECT_EQ(shared.back().bottom, height);
    const int lineRows = textRows({370, 410});
    for (const ScanRowBand& piece : shared) {
        EXPECT_GE(2 * textRows(piece), 3 * lineRows) << piece.top << ".." << piece.bottom;
        EXPECT_LE(textRows(piece), 3 * lineRows) << piece.top << ".." << piece.bottom;
    }
    PixelBuffer solid = page;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) solid.row(y)[4 * x] = static_cast<std::uint8_t>(x % 256);
    EXPECT_EQ(readingPieces(solid, {{0, height}}, 100), (std::vector<ScanRowBand>{{0, height}}));
}

namespace side_by_side {

// Two windows on a 1280×720 desktop: a light one over columns [0, 620) and a dark one from 640
// on, 680 rows high, with a desktop's status line under them across the gap.
constexpr int leftEnd = 620;
constexpr int rightStart = 640;
constexpr int windowRows = 680;
const std::vector<TextLine> statusLine = {{"rec 00:12   pause   stop", 520, 690, 16}};

// The left window's code scrolled up by `lines` of its 30-pixel rows.
std::vector<TextLine> leftLines(int lines) {
    std::vector<TextLine> text;
    for (int k = lines; k < lines + 22; ++k)
        text.push_back({"let value_" + std::to_string(k) + " = compute(items);", 20,
                        10 + 30 * (k - lines), 20});
    return text;
}

// The right window's shell scrolled up by `lines` of its 22-pixel rows; `typed` is added to the
// last.
std::vector<TextLine> rightLines(int lines, const std::string& typed = "") {
    std::vector<TextLine> text;
    for (int k = lines; k < lines + 30; ++k)
        text.push_back({"drwxr-xr-x 2 dev dev 4096 module_" + std::to_string(k), 660,
                        8 + 22 * (k - lines), 16});
    text.back().text += typed;
    return text;
}

PixelBuffer frame(const std::vector<TextLine>& left, const std::vector<TextLine>& right) {
    return scan_test_support::renderSideBySideFrame(width, height, leftEnd, rightStart, windowRows,
                                                    left, right, statusLine);
}

const ScanWindow* windowAt(const ScanFrameChange& change, int x) {
    for (const ScanWindow& window : change.windows)
        if (x >= window.left && x < window.right) return &window;
    return nullptr;
}

// Whether a band over column x touches rows [top, bottom), or covers them.
bool touchesAt(const ScanFrameChange& change, int x, int top, int bottom) {
    return std::any_of(change.bands.begin(), change.bands.end(), [&](const ScanRowBand& band) {
        return x >= band.left && x < band.right && band.top < bottom && band.bottom > top;
    });
}
bool coversAt(const ScanFrameChange& change, int x, int top, int bottom) {
    return std::any_of(change.bands.begin(), change.bands.end(), [&](const ScanRowBand& band) {
        return x >= band.left && x < band.right && band.top <= top && band.bottom >= bottom;
    });
}

}  // namespace side_by_side

// Two windows side by side scrolling apart: each has its own scroll, and only its new lines are
// read again, across its own columns.
TEST(ScanFrameChangeTests, WindowsSideBySideEachFindTheirOwnScroll) {
    using namespace side_by_side;
    struct Case {
        const char* name;
        int leftScroll;  // lines
        int rightScroll;
        std::string typed;
    };
    const std::vector<Case> cases = {
        {"the left scrolls a line, the right stands", 1, 0, ""},
        {"the right scrolls two lines, the left stands", 0, 2, ""},
        {"the left scrolls a line, the right three", 1, 3, ""},
        {"a character typed on the right", 0, 0, " x"},
    };
    for (const Case& c : cases) {
        const PixelBuffer earlier = frame(leftLines(0), rightLines(0));
        const PixelBuffer later =
            withNoise(frame(leftLines(c.leftScroll), rightLines(c.rightScroll, c.typed)));
        const ScanFrameChange change =
            scanWindowedFrameChange(scanFrameSignature(earlier), scanFrameSignature(later));
        const ScanWindow* left = windowAt(change, 300);
        const ScanWindow* right = windowAt(change, 900);
        ASSERT_TRUE(left && right && left != right) << c.name;
        EXPECT_EQ(left->shift, 30 * c.leftScroll) << c.name;
        EXPECT_EQ(right->shift, 22 * c.rightScroll) << c.name;
        EXPECT_LE(left->right, rightStart + 2) << c.name;
        EXPECT_GE(right->left, leftEnd - 2) << c.name;
        EXPECT_FALSE(coversAt(change, 300, 0, height) && coversAt(change, 900, 0, height))
            << c.name;
        // The lines that came in, or changed, are read again in their own window alone.
        if (c.leftScroll > 0) EXPECT_TRUE(coversAt(change, 300, 646, 656)) << c.name;
        const int rightChanged = c.rightScroll > 0 ? 22 * (30 - c.rightScroll) + 8 : 646;
        if (c.rightScroll > 0 || !c.typed.empty())
            EXPECT_TRUE(coversAt(change, 900, rightChanged + 5, 657)) << c.name;
        for (const ScanRowBand& band : change.bands)
            EXPECT_TRUE(std::min(band.right, width) <= rightStart + 2 || band.left >= leftEnd - 2)
                << c.name << " " << band.top << ".." << band.bottom;
        // What stayed, moved or not, is not read again.
        for (int k = 0; k + 1 < 22; ++k)
            EXPECT_FALSE(touchesAt(change, 300, 10 + 30 * k + 6, 10 + 30 * k + 14))
                << c.name << " left line " << k;
        for (int k = 0; k + 1 + std::max(c.rightScroll, 1) < 30; ++k)
            EXPECT_FALSE(touchesAt(change, 900, 8 + 22 * k + 5, 8 + 22 * k + 11))
                << c.name << " right line " << k;
        EXPECT_FALSE(touchesAt(change, 600, 690, 705)) << c.name;
    }
}

// The lines carried into the later frame move by the scroll of the window they stood in, and
// a band drops only the lines of its own columns.
TEST(ScanFrameChangeTests, CarriedLinesMoveWithTheirOwnWindow) {
    auto line = [](const char* text, int top, double x, double w) {
        const TimelineNormalizedRect box{x, 1 - (top + 20) / double(height), w,
                                         20 / double(height)};
        return Analyzer::RecognizedTextLine{
            box, {{text, 0.9f, {{box.x, box.y, box.width / 2, box.height}}}}};
    };
    // Left window scrolled 30 px, right one 22 px; the right one's rows 600..680 read again
    // (a line whose box reaches a pixel into them is not), and the status line under both
    // stands.
    const ScanFrameChange change{
        0, {{600, 680, 640}}, {{0, 630, 0, 680, 30}, {630, width, 0, 680, 22}}};
    const std::vector<Analyzer::RecognizedTextLine> earlier = {
        line("left stays", 300, 0.02, 0.3),    line("right stays", 300, 0.52, 0.3),
        line("left low", 610, 0.02, 0.3),      line("right low", 640, 0.52, 0.3),
        line("left gone", 10, 0.02, 0.3),      line("status", 690, 0.4, 0.2),
        line("right touching", 603, 0.52, 0.3)};
    const std::vector<Analyzer::RecognizedTextLine> lines =
        linesAfterChange(earlier, change, {line("right new", 650, 0.52, 0.3)}, height);
    std::map<std::string, double> tops;
    for (const Analyzer::RecognizedTextLine& l : lines)
        tops[l.candidates.at(0).string] = (1 - l.boundingBox.y - l.boundingBox.height) * height;
    const std::map<std::string, double> wanted = {{"left stays", 270},     {"right stays", 278},
                                                  {"left low", 580},       {"right new", 650},
                                                  {"right touching", 581}, {"status", 690}};
    ASSERT_EQ(tops.size(), wanted.size());
    for (const auto& [text, top] : wanted) EXPECT_NEAR(tops[text], top, 1e-6) << text;
}

// Reading only each window's changed bands, on its own columns, finds the keys a whole reading
// of the later frame finds, where it finds them: one carried by its window's scroll, one new.
TEST(ScanFrameChangeTests, WindowBandsReadAsTheWholeFrameDoes) {
    using namespace side_by_side;
    std::vector<TextLine> left = leftLines(0);
    left[8].text = "key = \"sk-proj-9fQ2xT7mZp4LkW8vR3nB\";";
    std::vector<TextLine> right = rightLines(0);
    std::vector<TextLine> leftLater = left;
    for (TextLine& l : leftLater) l.y -= 30;
    leftLater.erase(leftLater.begin());
    leftLater.push_back({"return value_22 + key.length;", 20, 640, 20});
    std::vector<TextLine> rightLater = rightLines(2);
    rightLater.back().text =
        "curl -H 'Authorization: token ghp_R8mQ2vX7kL4pN9sT3wZ6yB1cD5fG0hJ2aE4u'";
    const PixelBuffer earlier = withNoise(frame(left, right));
    const PixelBuffer later = withNoise(frame(leftLater, rightLater));

    FrameTextRecognizer recognizer;
    const ScanFrameChange change =
        scanWindowedFrameChange(scanFrameSignature(earlier), scanFrameSignature(later));
    ASSERT_GE(change.windows.size(), 2u);
    std::vector<Analyzer::RecognizedTextLine> reread;
    for (const ScanRowBand& band : change.bands) {
        const int right = std::min(band.right, width);
        std::vector<Analyzer::RecognizedTextLine> lines =
            recognizer.recognizeRows(frameColumns(later, band.left, right), band.top, band.bottom);
        placeOnFrame(lines, band.left, right - band.left, width);
        for (Analyzer::RecognizedTextLine& l : lines) reread.push_back(std::move(l));
    }
    const std::vector<Analyzer::RecognizedTextLine> carried =
        linesAfterChange(recognizer.recognize(earlier), change, std::move(reread), height);
    const Analyzer::FrameRecognition expected =
        Analyzer::observeLines(recognizer.recognize(later), 1.0);
    const Analyzer::FrameRecognition observed = Analyzer::observeLines(carried, 1.0);
    ASSERT_EQ(expected.observations.size(), 2u) << expected.logLine;
    ASSERT_EQ(observed.observations.size(), expected.observations.size()) << observed.logLine;
    auto byPlace = [](std::vector<Analyzer::CredentialObservation> found) {
        std::sort(found.begin(), found.end(),
                  [](const auto& a, const auto& b) { return a.match.region.x < b.match.region.x; });
        return found;
    };
    const auto found = byPlace(observed.observations);
    const auto wanted = byPlace(expected.observations);
    for (std::size_t k = 0; k < found.size(); ++k) {
        EXPECT_GE(textSimilarity(found[k].match.canonicalText, wanted[k].match.canonicalText), 0.85)
            << found[k].match.canonicalText << " / " << wanted[k].match.canonicalText;
        const TimelineNormalizedRect& a = found[k].match.region;
        const TimelineNormalizedRect& b = wanted[k].match.region;
        EXPECT_NEAR(a.x * width, b.x * width, 2);
        EXPECT_NEAR(a.width * width, b.width * width, 3);
        EXPECT_NEAR(a.y * height, b.y * height, 2);
        EXPECT_NEAR(a.height * height, b.height * height, 2);
    }
}

}  // namespace vexelo::scan_frame_change_tests
