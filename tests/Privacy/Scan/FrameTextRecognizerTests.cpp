#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScanTestSupport.h"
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

TEST(FrameTextRecognizerTests, ABlankFrameHasNoLines) {
    const PixelBuffer frame = scan_test_support::renderTextFrame(640, 360, {});
    FrameTextRecognizer recognizer;
    EXPECT_TRUE(recognizer.recognize(frame).empty());
    EXPECT_EQ(Analyzer::recognizeFrame(recognizer, frame, 0).logLine,
              "frame miss t=0.000 rawObs=0 credMatches=0");
}

}  // namespace vexelo::frame_text_recognizer_tests
