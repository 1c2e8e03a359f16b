/*
 * Pins down how SubtitleTextFormat reads SRT and WebVTT text into cues and writes segments back
 * out as SRT. The tests go from single timestamps to whole files, then to malformed blocks, and
 * end with round trips in which makeSRT output is fed to parse. Times are compared as exact
 * doubles, so the expected values depend on how the fields are added up and rounded.
 */
#include <gtest/gtest.h>

#include "Vexelo/TimelineEditor/Import/SubtitleTextFormat.h"

namespace vexelo {
namespace {

using Cue = SubtitleTextFormat::ParsedCue;

TEST(SubtitleTextFormatTests, Timestamps) {
    struct Row {
        const char* text;
        std::optional<double> seconds;
    };
    // A timestamp has two or three fields, and comma and point both mark the fraction. Hours may
    // exceed two digits or carry a fraction, so 1.5:00:00 is 1.5 * 3600 = 5400, but minutes and
    // seconds must stay below 60. Blanks are accepted around the whole text, not inside it.
    const Row rows[] = {
        {"00:01:02,500", 62.5},
        {"01:02.250", 62.25},
        {"1:02:03", 3723},
        {"100:00:00.000", 360000},
        {" 00:00:01.5 ", 1.5},
        {"0:0:0.123456", 0.123456},
        {"1.5:00:00", 5400},
        {"00:60:00,000", std::nullopt},
        {"00:00:60.000", std::nullopt},
        {"-1:00:00", std::nullopt},
        {"12", std::nullopt},
        {"1:2:3:4", std::nullopt},
        {"00:aa:01", std::nullopt},
        {"00::01", std::nullopt},
        {"", std::nullopt},
        {"00:00:01.5x", std::nullopt},
        {"00: 00:01", std::nullopt},
        {"inf:00:00", std::nullopt},
        {"00:00:0x10", std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SubtitleTextFormat::parseTimestamp(row.text), row.seconds) << row.text;
}

TEST(SubtitleTextFormatTests, Files) {
    struct Row {
        const char* name;
        std::string text;
        std::vector<Cue> cues;
    };
    // Empty lines split the text into blocks, and a block that starts with an upper-case WEBVTT or
    // NOTE is dropped whole, along with any cue in it. The split comes before lines are trimmed: a
    // line holding one space does not separate, yet it ends up as an empty line inside the cue
    // text.
    const std::vector<Row> rows = {
        {"srt",
         "1\n00:00:01,000 --> 00:00:02,500\nHello\n\n2\n00:00:03,000 --> "
         "00:00:04,000\nTwo\nlines\n",
         {{1, 2.5, "Hello"}, {3, 4, "Two\nlines"}}},
        {"crlf and cr line ends read alike",
         "1\r\n00:00:01,000 --> 00:00:02,000\r\nA\r\n\r\n2\r00:00:03,000 --> 00:00:04,000\rB\r",
         {{1, 2, "A"}, {3, 4, "B"}}},
        {"byte-order marks anywhere",
         "\xEF\xBB\xBF"
         "1\n00:00:01,000 --> 00:00:02,000\nA\xEF\xBB\xBF\n",
         {{1, 2, "A"}}},
        {"webvtt with header, note, style and settings",
         "WEBVTT\n\nNOTE a comment --> with an arrow\n\nSTYLE\n::cue { color: red }\n\n"
         "intro\n00:01.000 --> 00:02.000 line:0 align:start\n<v Ann>Hi</v>\n",
         {{1, 2, "<v Ann>Hi</v>"}}},
        {"a cue right after the header is lost", "WEBVTT\n00:01.000 --> 00:02.000\nLost\n", {}},
        {"lower-case header", "webvtt\n\n00:01.000 --> 00:02.000\nKept\n", {{1, 2, "Kept"}}},
        {"an identifier starting with NOTE is a comment",
         "NOTES-1\n00:01.000 --> 00:02.000\nSkipped\n",
         {}},
        {"a separator line holding a space does not split",
         "1\n00:00:01,000 --> 00:00:02,000\nA\n \n2\n00:00:03,000 --> 00:00:04,000\nB\n",
         {{1, 2, "A\n\n2\n00:00:03,000 --> 00:00:04,000\nB"}}},
        {"three line feeds are harmless",
         "1\n00:00:01,000 --> 00:00:02,000\nA\n\n\n2\n00:00:03,000 --> 00:00:04,000\nB",
         {{1, 2, "A"}, {3, 4, "B"}}},
        {"mixed timestamp forms", "00:01.5 --> 01:00:00,25\nMix\n", {{1.5, 3600.25, "Mix"}}},
        {"order and overlaps kept",
         "00:05.000 --> 00:06.000\nLate\n\n00:01.000 --> 00:09.000\nEarly\n",
         {{5, 6, "Late"}, {1, 9, "Early"}}},
        {"inner empty lines and markup stay",
         "00:01.000 --> 00:02.000\n <b>a</b>\n\u00A0\nb \n",
         {{1, 2, "<b>a</b>\n\nb"}}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SubtitleTextFormat::parse(row.text), row.cues) << row.name;
}

TEST(SubtitleTextFormatTests, MalformedBlocksAreSkipped) {
    // Only a space may part the end time from the cue settings, so the tab row fails as a bad
    // timestamp. A cue also needs an end later than its start and some text that is not blank.
    const char* blocks[] = {
        "1\n00:00:01,000 --> 00:00:02,000 --> 00:00:03,000\ntwo arrows",
        "1\n00:00:01,000 -->\nnothing after the arrow",
        "1\n00:00:02,000 --> 00:00:02,000\nno span",
        "1\n00:00:03,000 --> 00:00:02,000\nbackwards",
        "1\n00:00:01,000 --> 00:00:02,000\n   \n",
        "1\n00:00:01,000 --> 00:00:02,000",
        "1\n00:00:01,000 --> 00:00:02,000\talign:start\na tab before the settings",
        "1\nxx:00:01,000 --> 00:00:02,000\nbroken start",
        "just words",
        "",
    };
    for (const char* block : blocks) {
        EXPECT_EQ(SubtitleTextFormat::parseBlock(block), std::nullopt) << block;
        // A bad block makes parse return fewer cues, not fail, so one broken entry does not cost
        // the rest of a file.
        EXPECT_TRUE(SubtitleTextFormat::parse(block).empty()) << block;
    }
}

TEST(SubtitleTextFormatTests, SRTTimestamps) {
    struct Row {
        double seconds;
        const char* text;
    };
    // Rounding is to the nearest millisecond with halves going up: 0.0625 s is 62.5 ms and becomes
    // 063. It must happen before the split into fields, so that 3599.9995 carries to 01:00:00,000
    // and never shows 60 seconds. Negative and NaN times are written as zero.
    const Row rows[] = {
        {62.5, "00:01:02,500"},         {3723.4567, "01:02:03,457"}, {0.0625, "00:00:00,063"},
        {3599.9995, "01:00:00,000"},    {-0.3, "00:00:00,000"},      {360000, "100:00:00,000"},
        {std::nan(""), "00:00:00,000"},
    };
    for (const Row& row : rows) EXPECT_EQ(SubtitleTextFormat::srtTimestamp(row.seconds), row.text);
}

TEST(SubtitleTextFormatTests, SRTKeepsSpokenSegmentsInTimeOrder) {
    // The five segments become three cues: the one with no span and the blank one are dropped. The
    // rest sort by start and then by end, which puts 1.0 to 2.0 ahead of 1.0 to 2.5, and are
    // numbered from 1 after that.
    const std::vector<TimelineSubtitleSegment> segments = {
        {Uuid::random(), 1.0, 2.5, "Hello"},
        {Uuid::random(), 0.0, 1.0, " World\n"},
        {Uuid::random(), 4.0, 4.0, "no span"},
        {Uuid::random(), 5.0, 6.0, " \n "},
        {Uuid::random(), 1.0, 2.0, "Same start, earlier end"},
    };
    EXPECT_EQ(SubtitleTextFormat::makeSRT(segments),
              "1\n00:00:00,000 --> 00:00:01,000\nWorld\n\n"
              "2\n00:00:01,000 --> 00:00:02,000\nSame start, earlier end\n\n"
              "3\n00:00:01,000 --> 00:00:02,500\nHello\n");
    // With no segments the result is still a single line feed, not an empty string.
    EXPECT_EQ(SubtitleTextFormat::makeSRT({}), "\n");
    // What the writer writes, the reader reads back.
    const auto cues = SubtitleTextFormat::parse(SubtitleTextFormat::makeSRT(segments));
    ASSERT_EQ(cues.size(), 3u);
    EXPECT_EQ(cues[2], (Cue{1, 2.5, "Hello"}));
}

// An empty line ends a block when SRT is read, so one left inside a cue would cut its text short.
// In the last row the remainder would even parse as a cue of its own.
TEST(SubtitleTextFormatTests, EmptyLinesInsideACueAreDroppedSoTheCueReadsBackWhole) {
    struct Row {
        const char* name;
        const char* text;
        const char* expected;
    };
    const Row rows[] = {
        {"empty line", "First\n\nSecond", "First\nSecond"},
        {"line of blanks", "First\n \t \nSecond", "First\nSecond"},
        {"CR LF empty line", "First\r\n\r\nSecond\r\nThird", "First\nSecond\nThird"},
        {"CR empty line", "First\r\rSecond", "First\nSecond"},
        {"looks like a cue", "Hi\n\n2\n00:00:09,000 --> 00:00:10,000\nPhantom",
         "Hi\n2\n00:00:09,000 --> 00:00:10,000\nPhantom"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string srt = SubtitleTextFormat::makeSRT(
            {{Uuid::random(), 1.0, 2.0, row.text}, {Uuid::random(), 3.0, 4.0, "Next"}});
        const auto cues = SubtitleTextFormat::parse(srt);
        // The count would be 3 if the phantom cue had split off. The second segment shows that the
        // damage does not reach what follows.
        ASSERT_EQ(cues.size(), 2u) << srt;
        EXPECT_EQ(cues[1], (Cue{3, 4, "Next"}));
        EXPECT_EQ(cues[0], (Cue{1, 2, row.expected}));
    }
    // Each line's own text is kept as written.
    EXPECT_EQ(SubtitleTextFormat::makeSRT({{Uuid::random(), 1.0, 2.0, "a\n\n  b"}}),
              "1\n00:00:01,000 --> 00:00:02,000\na\n  b\n");
}

TEST(SubtitleTextFormatTests, WebVTTReadWrittenAsSRTReadsBackTheSame) {
    // The cues are already in time order and their times are whole milliseconds, such as 1.25 and
    // 3603.5. Sorting and rounding in makeSRT therefore change nothing, and the cues can be
    // compared exactly.
    const std::string vtt =
        "WEBVTT\n\nNOTE exported\n\nfirst\n00:00:01.250 --> 00:00:02.000 align:start\n"
        "<i>Hello</i>\nthere\n\n00:05.000 --> 00:06.000\n\u00E9t\u00E9 \U0001F600\n\n"
        "01:00:00.000 --> 01:00:03.5\nAn hour in\n";
    const auto cues = SubtitleTextFormat::parse(vtt);
    // Without this check the last comparison could pass on two empty lists.
    ASSERT_EQ(cues.size(), 3u);
    std::vector<TimelineSubtitleSegment> segments;
    for (const Cue& cue : cues) segments.push_back({Uuid::random(), cue.start, cue.end, cue.text});
    EXPECT_EQ(SubtitleTextFormat::parse(SubtitleTextFormat::makeSRT(segments)), cues);
}

}  // namespace
}  // namespace vexelo
