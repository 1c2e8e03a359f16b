#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ScanTestSupport.h"
#include "TerminalPage.h"
#include "Vexelo/Privacy/Scan/FrameTextRecognizer.h"
#include "Vexelo/Privacy/Text/TextSimilarity.h"

namespace vexelo::frame_text_recognizer_tests {

using Analyzer = TimelineApiKeyAnalyzer;
using scan_test_support::TextLine;

// Whether `region` (top-left origin, normalised) covers the pixel box of a drawn line.
bool covers(const TimelineNormalizedRect& region, const QRect& box, int width, int height) {
    return region.x * width <= box.left() + 2 && region.y * height <= box.top() + 2 &&
           (region.x + region.width) * width >= box.right() - 2 &&
           (region.y + region.height) * height >= box.bottom() - 2;
}

TEST(FrameTextRecognizerTests, FindsTheSecretsOfADrawnFrameWhereTheyAre) {
    const int width = 1280;
    const int height = 720;
    const std::string key = "sk-proj-9fQ2xT7mZp4LkW8vR3nB";
    const std::string address = "https://auth.test/oauth/authorize?client=web";
    std::vector<QRect> boxes;
    const PixelBuffer frame =
        scan_test_support::renderTextFrame(width, height,
                                           {{"Build finished in 2.4 seconds", 80, 80},
                                            {key, 80, 300},
                                            {address, 80, 520, 24},
                                            {"tiny text below the minimum height", 80, 650, 4}},
                                           &boxes);

    FrameTextRecognizer recognizer;
    const std::vector<Analyzer::RecognizedTextLine> lines = recognizer.recognize(frame);
    std::vector<std::string> texts;
    for (const Analyzer::RecognizedTextLine& line : lines)
        texts.push_back(line.candidates.at(0).string);
    ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(texts);

    const Analyzer::FrameRecognition recognition = Analyzer::recognizeFrame(recognizer, frame, 4.0);
    ASSERT_EQ(recognition.observations.size(), 2u)
        << ::testing::PrintToString(texts) << recognition.logLine;
    const Analyzer::DetectedMatch& secret = recognition.observations[0].match;
    // Recognition may misread a character or two of a random token; the scan follows a text by
    // this same similarity.
    EXPECT_GE(textSimilarity(secret.canonicalText, key), 0.85) << secret.canonicalText;
    EXPECT_EQ(secret.kind, TimelineRedactionKind::credential);
    EXPECT_GT(secret.confidence, 0.0);
    EXPECT_LE(secret.confidence, 0.8);
    EXPECT_TRUE(covers(secret.region, boxes[1], width, height))
        << secret.region.x << " " << secret.region.y << " " << secret.region.width << " "
        << secret.region.height;
    // The box is grown only by the fixed margins around the drawn text.
    EXPECT_LT(secret.region.height * height, boxes[1].height() + 0.016 * height + 8);

    const Analyzer::DetectedMatch& signIn = recognition.observations[1].match;
    EXPECT_GE(textSimilarity(signIn.canonicalText, address), 0.85) << signIn.canonicalText;
    EXPECT_EQ(signIn.kind, TimelineRedactionKind::token);
    EXPECT_TRUE(covers(signIn.region, boxes[2], width, height));
}

// A key behind its variable's name on a terminal line: the match covers the key and leaves the
// command before it readable.
TEST(FrameTextRecognizerTests, AKeyInsideALineIsPlacedOnItsWord) {
    const int width = 1280;
    const int height = 720;
    const std::string key = "sk-proj-9fQ2xT7mZp4LkW8vR3nB";
    std::vector<QRect> command;
    scan_test_support::renderTextFrame(
        width, height, {{"$ export", 80, 300}, {"$ export OPENAI_API_KEY=", 80, 300}}, &command);
    std::vector<QRect> boxes;
    const PixelBuffer frame = scan_test_support::renderTextFrame(
        width, height, {{"$ export OPENAI_API_KEY=", 80, 300}, {key, command[1].right() + 3, 300}},
        &boxes);

    FrameTextRecognizer recognizer;
    const Analyzer::FrameRecognition recognition = Analyzer::recognizeFrame(recognizer, frame, 1.0);
    ASSERT_EQ(recognition.observations.size(), 1u) << recognition.logLine;
    const Analyzer::DetectedMatch& secret = recognition.observations[0].match;
    EXPECT_GE(textSimilarity(secret.canonicalText, key), 0.85) << secret.canonicalText;
    EXPECT_TRUE(covers(secret.region, boxes[1], width, height))
        << secret.region.x * width << " " << secret.region.width * width << " vs "
        << boxes[1].left() << " " << boxes[1].width();
    // "$ export" stays out of it.
    EXPECT_GT(secret.region.x * width, command[0].right() - 2);
}

// A plain xterm (its bitmap font, 6x13) on the left of the screen beside an editor's 20 px code
// on the right: the terminal's lines are read enlarged, each as drawn, the editor's at its size,
// and every box, line and character, lies on the frame's own pixels where its text is drawn.
TEST(FrameTextRecognizerTests, SmallTextIsReadEnlargedWithItsBoxesOnTheFramesPixels) {
    using namespace scan_test_support;
    const int width = 1280;
    const int height = 720;
    const TerminalRenderer terminal(
        {13, 80, 640, height, 8, TerminalFont::xtermFixed, TerminalColours::darkOnLight});
    const std::vector<std::string> shell = {
        "commit 9fceb02d0ae598e95dc970b74767f19372d61af8",
        "Author: Ada Demo <ada@acme.test>",
        "Date:   Thu Dec 31 20:38:34 2026 +0000",
    };
    const TerminalPage page = terminal.page(shell, 0);
    std::vector<QRect> code;
    PixelBuffer frame = renderTextFrame(
        width, height, {{"let total = sum(items);", 700, 100, 20}, {"return total;", 700, 140, 20}},
        &code);
    for (int y = 0; y < height; ++y)
        std::memcpy(frame.row(y), page.frame.row(y), static_cast<std::size_t>(640) * 4);

    const auto read = [&](FrameTextRecognizer& recognizer) {
        std::vector<std::string> texts;
        for (const Analyzer::RecognizedTextLine& line : recognizer.recognize(frame)) {
            std::string text = line.candidates.at(0).string;
            while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
            texts.push_back(text);
        }
        return texts;
    };
    // How like the drawn lines the terminal's readings are, the least of them.
    const auto likeness = [&](const std::vector<std::string>& texts) {
        double least = 1;
        for (std::size_t k = 0; k < shell.size(); ++k)
            least = std::min(least, k < texts.size() ? textSimilarity(texts[k], shell[k]) : 0.0);
        return least;
    };
    FrameTextRecognizer asDrawn(SmallTextReading::asDrawn);
    // At its own size the recogniser misreads the bitmap font ("connit. 9FcehO2d…").
    EXPECT_LT(likeness(read(asDrawn)), 0.85) << ::testing::PrintToString(read(asDrawn));

    FrameTextRecognizer recognizer;
    const std::vector<Analyzer::RecognizedTextLine> lines = recognizer.recognize(frame);
    std::vector<std::string> texts = read(recognizer);
    ASSERT_EQ(texts.size(), 5u) << ::testing::PrintToString(texts);
    EXPECT_GE(likeness(texts), 0.9) << ::testing::PrintToString(texts);
    EXPECT_GE(textSimilarity(texts[3], "let total = sum(items);"), 0.9) << texts[3];
    EXPECT_EQ(texts[4], "return total;");

    const auto pixels = [&](const TimelineNormalizedRect& r, bool bottomUp) {
        const double top = bottomUp ? 1 - r.y - r.height : r.y;
        return QRect(QPoint(static_cast<int>(std::lround(r.x * width)),
                            static_cast<int>(std::lround(top * height))),
                     QPoint(static_cast<int>(std::lround((r.x + r.width) * width)) - 1,
                            static_cast<int>(std::lround((top + r.height) * height)) - 1));
    };
    // The commit line: its box around the row's ink, each character's box on its own cell.
    const Analyzer::RecognizedTextLine& commit = lines[0];
    const QRect row = pixels(commit.boundingBox, true);
    const QRect first = terminal.ink(page, 0, 0);
    const QRect last = terminal.ink(page, 0, shell[0].size() - 1);
    EXPECT_NEAR(row.left(), first.left(), 2);
    EXPECT_NEAR(row.right(), last.right(), 2);
    EXPECT_GE(row.top(), page.rows[0].top - 1);
    EXPECT_LE(row.bottom(), page.rows[0].top + terminal.pitch());
    const std::vector<TimelineNormalizedRect>& characters = commit.candidates.at(0).characterBoxes;
    std::size_t column = 0;
    for (const TimelineNormalizedRect& box : characters) {
        while (shell[0][column] == ' ') ++column;
        const QRect cell = pixels(box, false);
        const QRect ink = terminal.ink(page, 0, column);
        EXPECT_LE(std::abs(cell.center().x() - ink.center().x()), 2)
            << "character " << column << " '" << shell[0][column] << "'";
        ++column;
    }
    EXPECT_EQ(column, shell[0].size());
    // The editor's lines where they are drawn.
    const QRect total = pixels(lines[3].boundingBox, true);
    EXPECT_NEAR(total.left(), code[0].left(), 3);
    EXPECT_NEAR(total.top(), code[0].top(), 4);
}

// A terminal's rows as a scan reads them when one changed: the band of the rows around it, cut at
// the first and last rows of ink, reads as the whole page does (text touching the picture's edge
// misreads), and a key typed after its prompt reads as one line with it at every length, not as
// a prompt and a key read at two sizes.
TEST(FrameTextRecognizerTests, ARowReadInItsBandReadsAsOnTheWholePage) {
    using namespace scan_test_support;
    const TerminalRenderer terminal({13, 100, 1280, 720, 8});
    const std::string key = "Q/DRBKjYFYNujxvTWXyrWygUOMu8nBDvsmvZ3wPQ";
    const std::string prompt = "$ export AWS_SECRET_ACCESS_KEY=";
    FrameTextRecognizer recognizer;
    const auto unspaced = [](std::string text) {
        std::erase_if(text, [](char c) { return c == ' ' || c == '\n'; });
        return text;
    };
    for (const std::size_t typed : {std::size_t{4}, std::size_t{13}, std::size_t{27}, key.size()}) {
        const std::vector<std::string> rows = {
            "        self.key = os.environ[\"PAYMENTS_SECRET_KEY\"]",
            prompt + key.substr(0, typed)};
        const TerminalPage page = terminal.page(rows, 0);
        // The band a change of the second row gives: from the first row's ink to the second's.
        int top = page.rows[1].top;
        for (std::size_t c = 0; c < rows[0].size(); ++c)
            if (!terminal.ink(page, 0, c).isEmpty())
                top = std::min(top, terminal.ink(page, 0, c).top());
        const int bottom = page.rows[1].top + terminal.pitch();
        std::vector<std::string> banded;
        for (const Analyzer::RecognizedTextLine& line :
             recognizer.recognizeRows(page.frame, top, bottom))
            banded.push_back(unspaced(line.candidates.at(0).string));
        std::vector<std::string> whole;
        for (const Analyzer::RecognizedTextLine& line : recognizer.recognize(page.frame))
            whole.push_back(unspaced(line.candidates.at(0).string));
        ASSERT_EQ(banded.size(), 2u) << typed << ": " << ::testing::PrintToString(banded);
        ASSERT_EQ(whole.size(), 2u) << typed << ": " << ::testing::PrintToString(whole);
        EXPECT_GE(textSimilarity(banded[0], whole[0]), 0.95) << banded[0] << " / " << whole[0];
        EXPECT_GE(textSimilarity(banded[1], unspaced(rows[1])), 0.9) << banded[1];
    }
}

// A plain xterm in its bitmap font as a window manager frames it on a 1080p desktop, beside a
// dark window: the frame and title bar join the glyphs into one shape the layout takes for a
// single line as tall as the window, read as blank. Its rows are found inside the frame and read
// enlarged, in the whole frame and in a band of it, and each key on them is found, and nothing
// else.
TEST(FrameTextRecognizerTests, SmallTextInAFramedWindowOnADesktopIsRead) {
    using namespace scan_test_support;
    const std::string token = "glpat-8Rk2VwQx7LmN3pZs4TbY";
    const std::string release = "q8JmT3vXk2LpR7wN5cYb9HdF4sGz6AeU";
    const std::string apiKey = "AIzaSyD3kLm8QwRt5ZxVb7NpJh2GcFs9Ke4Ty1U";
    const std::vector<std::string> shell = {
        "dev@box:~/shop$ git status --short",
        " M src/cart.py",
        "psql: error: connection to server at \"db.shop.test\" (10.1.2.3), port 5432 failed: "
        "Connection refused",
        "dev@box:~/shop$ export GITLAB_TOKEN=" + token,
        "dev@box:~/shop$ ./release --channel beta --token=" + release,
        "release: 401 Unauthorized",
        "dev@box:~/shop$ cat web/firebase.json",
        "{",
        "  \"projectId\": \"shop-web-41aa\",",
        "  \"apiKey\": \"" + apiKey + "\",",
        "}",
        "dev@box:~/shop$ ",
    };
    const QRect window(41, 61, 664, 530);
    const TerminalRenderer terminal({13, 110, window.width(), window.height(), 2,
                                     TerminalFont::xtermFixed, TerminalColours::darkOnLight});
    const TerminalPage page = terminal.page(shell, 0, true);
    QImage screen(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&screen);
        QLinearGradient desktop(0, 0, 1920, 1080);
        desktop.setColorAt(0, QColor(24, 110, 190));
        desktop.setColorAt(1, QColor(70, 200, 220));
        painter.fillRect(screen.rect(), desktop);
        // Another application's dark window, its own words on it.
        painter.fillRect(QRect(600, 150, 1200, 800), QColor(24, 26, 24));
        painter.setPen(QColor(230, 230, 230));
        QFont ui("DejaVu Sans");
        ui.setPixelSize(13);
        painter.setFont(ui);
        painter.drawText(QPoint(1080, 330), "CAPTURED    MEASURED FPS    DROPPED");
        painter.drawText(QPoint(1080, 350), "601 frames    30.0 fps    0");
        // The terminal's frame: a title bar with its name, a one-pixel border.
        painter.fillRect(window.adjusted(-5, -25, 5, 5), QColor(50, 50, 50));
        painter.fillRect(window.adjusted(-4, -24, 4, -2), QColor(210, 212, 216));
        painter.setPen(QColor(60, 60, 60));
        painter.drawText(QPoint(window.center().x() - 16, window.top() - 9), "shop");
        QImage text(window.width(), window.height(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < window.height(); ++y)
            std::memcpy(text.scanLine(y), page.frame.row(y),
                        static_cast<std::size_t>(window.width()) * 4);
        painter.drawImage(window.topLeft(), text);
    }
    PixelBuffer frame(screen.width(), screen.height());
    for (int y = 0; y < screen.height(); ++y)
        std::memcpy(frame.row(y), screen.constScanLine(y),
                    static_cast<std::size_t>(screen.width()) * 4);

    FrameTextRecognizer recognizer;
    for (const auto& [top, bottom] : std::vector<std::pair<int, int>>{{0, 1080}, {0, 589}}) {
        const std::vector<Analyzer::RecognizedTextLine> lines =
            recognizer.recognizeRows(frame, top, bottom);
        std::vector<std::string> texts;
        for (const Analyzer::RecognizedTextLine& line : lines)
            texts.push_back(line.candidates.at(0).string);
        for (const std::string& drawn : {shell[0], shell[5], shell[6]})
            EXPECT_TRUE(std::any_of(
                texts.begin(), texts.end(),
                [&](const std::string& read) { return textSimilarity(read, drawn) >= 0.85; }))
                << "rows " << top << ".." << bottom << ": " << drawn << " in "
                << ::testing::PrintToString(texts);
        const Analyzer::FrameRecognition recognition = Analyzer::observeLines(lines, 1.0);
        for (const std::string& key : {token, release, apiKey})
            EXPECT_TRUE(std::any_of(recognition.observations.begin(),
                                    recognition.observations.end(),
                                    [&](const Analyzer::CredentialObservation& o) {
                                        return textSimilarity(o.match.canonicalText, key) >= 0.8;
                                    }))
                << "rows " << top << ".." << bottom << ": " << key << " " << recognition.logLine;
        // The token's row is shorter than the error's row: it did not wrap, and the reply below
        // it is no more of it.
        for (const Analyzer::CredentialObservation& o : recognition.observations)
            EXPECT_EQ(o.match.canonicalText.find("401"), std::string::npos)
                << "rows " << top << ".." << bottom << ": " << o.match.canonicalText;
    }
}

TEST(FrameTextRecognizerTests, ABlankFrameHasNoLines) {
    const PixelBuffer frame = scan_test_support::renderTextFrame(640, 360, {});
    FrameTextRecognizer recognizer;
    EXPECT_TRUE(recognizer.recognize(frame).empty());
    EXPECT_EQ(Analyzer::recognizeFrame(recognizer, frame, 0).logLine,
              "frame miss t=0.000 rawObs=0 credMatches=0");
}

}  // namespace vexelo::frame_text_recognizer_tests
