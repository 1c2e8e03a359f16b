/*
 * Follows speech recognition results on their way to subtitle cues. Recognised text is cleaned of
 * markers, words are shifted into project time and bounded, and cues are grouped, merged and given
 * their final timing. Some tests call a single step directly, while others run the whole chain
 * through cuesFromWords. Engine times are floats and project times are doubles, so most times are
 * compared with a small tolerance.
 */
#include <gtest/gtest.h>

#include "Vexelo/Subtitles/Transcripts/SubtitleTranscripts.h"

namespace vexelo {
namespace subtitle_transcripts_tests {

using T = SubtitleTranscripts;

SubtitleRecognitionResult resultOf(std::vector<SubtitleRecognizedSegment> segments) {
    return {std::move(segments)};
}

// One segment holding the words, its span and text taken from them.
SubtitleRecognizedSegment segmentOf(std::vector<SubtitleWordTiming> words) {
    SubtitleRecognizedSegment segment;
    // The span runs from the first word's start to the last word's end, so the words must be
    // passed in time order.
    segment.start = words.empty() ? 0 : words.front().start;
    segment.end = words.empty() ? 0 : words.back().end;
    // Words carry their own leading space, so plain joining gives a readable text. This has to
    // happen before the words are moved away.
    for (const auto& word : words) segment.text += word.word;
    segment.words = std::move(words);
    return segment;
}

struct TimedText {
    double start;
    double end;
    std::string text;
};

// Drops the random IDs so that cues can be compared with literal rows.
std::vector<TimedText> timed(const std::vector<TimelineSubtitleSegment>& cues) {
    std::vector<TimedText> out;
    for (const auto& cue : cues) out.push_back({cue.start, cue.end, cue.text});
    return out;
}

void expectTimed(const std::vector<TimedText>& actual, const std::vector<TimedText>& expected,
                 const std::string& label) {
    // A different count ends this helper before it indexes past the shorter list. The calling test
    // still goes on, since a fatal assertion returns only from the function it is in.
    ASSERT_EQ(actual.size(), expected.size()) << label;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].start, expected[i].start, 1e-6) << label << " #" << i;
        EXPECT_NEAR(actual[i].end, expected[i].end, 1e-6) << label << " #" << i;
        EXPECT_EQ(actual[i].text, expected[i].text) << label << " #" << i;
    }
}

TEST(SubtitleTranscriptsTests, CleanText) {
    // Only closed markers are removed, and a marker with a pipe inside its name stays. Brackets do
    // not nest: removal ends at the first closing one, which leaves "c]" behind. A non-breaking
    // space counts as white space. Its literal is split in two because the b of "break" would
    // otherwise be read as another hex digit.
    const std::pair<const char*, const char*> rows[] = {
        {"<|startoftranscript|><|en|> Hello  world<|endoftext|>", "Hello world"},
        {" [MUSIC] so (laughs) we\tbegin\n", "so we begin"},
        {"a <|not closed", "a <|not closed"},
        {"keep | pipes <|x|y|> here", "keep | pipes <|x|y|> here"},
        {"nested [a [b] c]", "nested c]"},
        {"unmatched ( paren", "unmatched ( paren"},
        {"[BLANK_AUDIO]", ""},
        {"  \n ", ""},
        {"no\xC2\xA0"
         "break",
         "no break"},
    };
    for (const auto& [raw, cleaned] : rows) EXPECT_EQ(T::cleanText(raw), cleaned) << raw;
}

TEST(SubtitleTranscriptsTests, TranscriptWordsAreShiftedPaddedAndBounded) {
    const std::vector<SubtitleRecognitionResult> results = {resultOf({segmentOf({
        {" Hello", 0.0f, 0.5f},
        {" [cough]", 0.5f, 0.6f},
        {" brief,", 1.0f, 1.0f},
        {" late", 9.0f, 9.5f},
        {" gone", 9.98f, 10.5f},
    })})};
    const auto words = T::transcriptWords(results, 10.0, 0.5, 0.0);
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0].text, "Hello");
    EXPECT_NEAR(words[0].start, 0.52, 1e-6);
    EXPECT_NEAR(words[0].end, 1.02, 1e-6);
    EXPECT_EQ(words[1].text, "brief,");
    EXPECT_NEAR(words[1].end - words[1].start, 0.04, 1e-6);
    EXPECT_EQ(words[2].text, "late");
    EXPECT_NEAR(words[2].end, 10.0, 1e-9);
    EXPECT_NE(words[0].id, words[2].id);

    // A negative shift raises starts to 0; starts at the bound leave no span.
    const auto early = T::transcriptWords(results, 0.5, -1.0, 0.0);
    // "Hello" would run from -0.98 to -0.48, so it starts at 0 and gets the minimum length.
    // "brief," moves to 0.02, inside the bound of 0.5, and "late" falls beyond it.
    ASSERT_EQ(early.size(), 2u);
    EXPECT_EQ(early[0].start, 0.0);
    EXPECT_NEAR(early[0].end, 0.04, 1e-6);
    EXPECT_EQ(early[1].text, "brief,");
}

// The result stays in engine time: 2.0 comes back without the 0.02 lead. A negative start is
// raised to 0, and segment times are used only when there are no timed words.
TEST(SubtitleTranscriptsTests, FirstSpeechTime) {
    SubtitleRecognizedSegment untimed{2.0f, 3.0f, " words", std::nullopt};
    SubtitleRecognizedSegment negative{-0.5f, 1.0f, " x", std::nullopt};
    EXPECT_EQ(T::firstSpeechTime({}), std::nullopt);
    EXPECT_EQ(T::firstSpeechTime({resultOf({})}), std::nullopt);
    EXPECT_EQ(T::firstSpeechTime({resultOf({untimed})}), 2.0);
    EXPECT_EQ(T::firstSpeechTime({resultOf({negative})}), 0.0);
    // Words win over earlier segments.
    EXPECT_EQ(
        T::firstSpeechTime({resultOf({negative}), resultOf({segmentOf({{" a", 1.5f, 2.f}})})}),
        1.5);
}

TEST(SubtitleTranscriptsTests, NothingRecognisedGivesNothing) {
    EXPECT_TRUE(T::transcriptWords({}, 10, 0, 0).empty());
    EXPECT_TRUE(T::cuesFromWords({}, 10, 0, 0).empty());
    EXPECT_TRUE(T::cuesFromWords({resultOf({})}, 10, 0, 0).empty());
}

// The default gap of 0.05 s is far below the pause that breaks a cue, and seven words last only
// 1.7 s. That leaves the word count as the one limit these words can reach.
std::vector<SubtitleWordTiming> evenWords(int count, float length = 0.2f, float gap = 0.05f) {
    std::vector<SubtitleWordTiming> words;
    for (int i = 0; i < count; ++i) {
        const float start = i * (length + gap);
        words.push_back({" w" + std::to_string(i + 1), start, start + length});
    }
    return words;
}

// Starts and texts of the cues; a shift of zero (the offset cancels the fixed lead) keeps the
// starts in engine time. Ends carry the reading tail and are checked with the timing.
std::vector<std::pair<double, std::string>> groupedCues(
    const std::vector<SubtitleWordTiming>& words) {
    std::vector<std::pair<double, std::string>> out;
    // The bound of 1000 lies far beyond the times in the table, so no cue is cut or dropped by it.
    for (const auto& cue : T::cuesFromWords({resultOf({segmentOf(words)})}, 1000, -0.02, 0))
        out.emplace_back(cue.start, cue.text);
    return out;
}

// A cue closes at six words, after sentence punctuation, after a pause above 0.35 s, or when the
// next word would stretch it past 4.2 s. Short cues of a single word are then merged into a
// neighbour.
TEST(SubtitleTranscriptsTests, Grouping) {
    struct Row {
        const char* name;
        std::vector<SubtitleWordTiming> words;
        std::vector<std::pair<double, std::string>> cues;
    };
    // Several entries hold two words in one timing, which keeps the merge step from hiding the
    // break under test. "Ready?" does close its own cue, but as a single word it is carried into
    // the next one, so one cue remains. "Hmmm" stays alone: it lasts 2.5 s and has 1.5 s of
    // silence on both sides.
    const std::vector<Row> rows = {
        {"seven words: six, then one merged back into the first",
         evenWords(7),
         {{0, "w1 w2 w3 w4 w5 w6 w7"}}},
        {"a full stop inside a word ends the cue",
         {{" costs", 0, 0.3f},
          {" 3.5", 0.35f, 0.6f},
          {" euros", 0.65f, 1.0f},
          {" today", 1.05f, 1.3f},
          {" ok", 1.35f, 1.5f}},
         {{0, "costs 3.5"}, {0.65, "euros today ok"}}},
        {"a pause of exactly 0.35 s does not break",
         {{" one", 1.5f, 2.0f}, {" two", 2.35f, 2.6f}},
         {{1.5, "one two"}}},
        {"a longer pause breaks",
         {{" one two", 1.5f, 2.0f}, {" three four", 2.4f, 2.6f}},
         {{1.5, "one two"}, {2.4, "three four"}}},
        {"a question mark ends the cue, punctuation stays attached",
         {{" Ready?", 0, 0.4f},
          {" Yes", 0.45f, 0.6f},
          {" we", 0.65f, 0.8f},
          {" are!", 0.85f, 1.0f}},
         {{0, "Ready? Yes we are!"}}},
        {"a cue of exactly 4.2 s holds, longer breaks",
         {{" a b", 0, 2.0f}, {" c d", 2.1f, 4.2f}, {" e f", 4.3f, 4.5f}},
         {{0, "a b c d"}, {4.3, "e f"}}},
        {"a lone single word of 2.5 s keeps its own cue",
         {{" first one", 0, 1.0f}, {" Hmmm", 2.5f, 5.0f}, {" later on", 6.5f, 7.0f}},
         {{0, "first one"}, {2.5, "Hmmm"}, {6.5, "later on"}}},
    };
    for (const Row& row : rows) {
        const auto cues = groupedCues(row.words);
        ASSERT_EQ(cues.size(), row.cues.size()) << row.name;
        for (std::size_t i = 0; i < cues.size(); ++i) {
            EXPECT_NEAR(cues[i].first, row.cues[i].first, 1e-6) << row.name;
            EXPECT_EQ(cues[i].second, row.cues[i].second) << row.name;
        }
    }
}

// The word cue ends at 1.0 + 0.02 + 0.38 = 1.40, where 0.38 is the reading tail. The segment from
// 0 to 0.5 lies inside the time the words cover and is skipped, while the one at 5 has no words
// near it and becomes a cue.
TEST(SubtitleTranscriptsTests, SegmentsFillWhatWordsDoNotCover) {
    SubtitleRecognizedSegment untimed{5.0f, 6.0f, " (music) untimed speech", std::nullopt};
    SubtitleRecognizedSegment overlapping{0.0f, 0.5f, " covered already", std::nullopt};
    const auto cues = T::cuesFromWords(
        {resultOf({segmentOf({{" timed words", 0, 1.0f}}), overlapping}), resultOf({untimed})}, 100,
        0, 0);
    expectTimed(timed(cues), {{0.02, 1.40, "timed words"}, {5.02, 6.40, "untimed speech"}},
                "uncovered");
}

TEST(SubtitleTranscriptsTests, WithoutUsableWordsSegmentsAloneAreTimedAndNotMerged) {
    // The only word is noise and cleans to nothing, so the segment's own text is used. "Yes" and
    // "No" would be merge candidates as word cues, but cues made from segments stay separate.
    SubtitleRecognizedSegment a{1.0f, 1.5f, " Yes",
                                std::vector<SubtitleWordTiming>{{" [noise]", 1, 1.5f}}};
    SubtitleRecognizedSegment b{2.0f, 2.0f, " No", std::nullopt};
    const auto cues = T::cuesFromWords({resultOf({a, b})}, 2.1, 0, 0);
    // "No" has a zero span: 0.08 s from the segment, then the tail cut by the bound.
    expectTimed(timed(cues), {{1.02, 1.90, "Yes"}, {2.02, 2.1, "No"}}, "segments only");
}

TEST(SubtitleTranscriptsTests, MergeSingleWordCues) {
    auto cue = [](double start, double end, const char* text) {
        return TimelineSubtitleSegment{Uuid::random(), start, end, text};
    };
    const auto lead = cue(0.5, 0.9, "So");
    const auto sentence = cue(1.2, 3.0, "here we go");
    const auto trailing = cue(3.5, 3.8, "now");
    const auto lone = cue(10, 13, "Silence");
    // Passed out of time order on purpose, since merging has to work on cues sorted by start. The
    // lone word lasts 3 s and starts more than 6 s after the others, so it is left as it is.
    const auto merged = T::mergeSingleWordCues({sentence, trailing, lead, lone});
    ASSERT_EQ(merged.size(), 2u);
    // Pass 1 folds "now" into the sentence; pass 2 carries "So" forward into it.
    EXPECT_EQ(merged[0].id, lead.id);
    EXPECT_EQ(merged[0].text, "So here we go now");
    EXPECT_EQ(merged[0].start, 0.5);
    EXPECT_EQ(merged[0].end, 3.8);
    EXPECT_EQ(merged[1], lone);

    // With no neighbour to join, a single word comes back unchanged, ID included.
    EXPECT_EQ(T::mergeSingleWordCues({lead}), std::vector{lead});
}

TEST(SubtitleTranscriptsTests, TimingAndOverlaps) {
    auto cue = [](double start, double end, const char* text) {
        return TimelineSubtitleSegment{Uuid::random(), start, end, text};
    };
    struct Row {
        const char* name;
        std::vector<TimelineSubtitleSegment> cues;
        double bound;
        std::vector<TimedText> expected;
    };
    const std::vector<Row> rows = {
        {"the later cue starts at the earlier one's unpadded end, whose tail is cut back",
         {cue(1.9, 3.0, "b"), cue(1.0, 2.0, "a")},
         100,
         {{1.02, 2.02, "a"}, {2.02, 3.40, "b"}}},
        {"never below 0.08 s: the later cue moves instead",
         {cue(1.0, 1.01, "a"), cue(1.02, 2.0, "b")},
         100,
         {{1.02, 1.10, "a"}, {1.10, 2.40, "b"}}},
        {"a cue past the bound is dropped, one reaching it is cut",
         {cue(1.0, 2.0, "a"), cue(5.0, 6.0, "b")},
         4.0,
         {{1.02, 2.40, "a"}}},
        {"equal engine times still last 0.08 s up to the bound",
         {cue(3.0, 3.0, "a")},
         3.05,
         {{3.02, 3.05, "a"}}},
    };
    for (const Row& row : rows)
        expectTimed(timed(T::finalizeCueTiming(row.cues, row.bound, 0, 0)), row.expected, row.name);

    // Near-equal starts order by end; the first keeps its minimum length, the second moves.
    const auto resolved =
        T::resolveCueOverlaps({cue(1.00005, 3.0, "long"), cue(1.0, 2.0, "short")});
    expectTimed(timed(resolved), {{1.0, 1.08, "short"}, {1.08, 3.0, "long"}}, "near-equal starts");
}

// Words and cues must get the same shift, or highlighted words would drift from their captions.
// Here it is 2.0 + 1.5 + 0.02 = 3.52 for both, and only the cue's end carries the extra 0.38 s.
TEST(SubtitleTranscriptsTests, OffsetAndCorrectionShiftWordsAndCuesAlike) {
    const std::vector<SubtitleRecognitionResult> results = {
        resultOf({segmentOf({{" Hello", 0.0f, 0.4f}, {" there.", 0.45f, 0.9f}})})};
    const auto words = T::transcriptWords(results, 100, 2.0, 1.5);
    const auto cues = T::cuesFromWords(results, 100, 2.0, 1.5);
    ASSERT_EQ(words.size(), 2u);
    ASSERT_EQ(cues.size(), 1u);
    EXPECT_NEAR(words[0].start, 3.52, 1e-6);
    EXPECT_NEAR(cues[0].start, 3.52, 1e-6);
    EXPECT_NEAR(cues[0].end, 3.52 + 0.9 + 0.38, 1e-6);
    EXPECT_EQ(cues[0].text, "Hello there.");
}

}  // namespace subtitle_transcripts_tests
}  // namespace vexelo
