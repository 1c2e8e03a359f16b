/*
 * Runs the speech recogniser on a spoken sentence, on generated samples and on bad input. The
 * cases that recognise sound share one engine, while the chunking case calls the static cutter and
 * needs no model. Expected values are mostly bounds, because recognition is not exact; chunk
 * borders and progress fractions are compared exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "SpokenMovies.h"
#include "Vexelo/Platform/MediaFileError.h"
#include "Vexelo/Subtitles/Transcription/SpeechToTextEngine.h"

namespace vexelo {
namespace speech_to_text_engine_tests {

// Splits at whitespace only. Case and punctuation stay, so "Store," would not match "store".
std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// The share of `expected` words that were recognised, each counted once.
double recall(const std::string& expected, const std::vector<SubtitleRecognitionResult>& results) {
    // A multiset, because words repeat: the long sentence has "we" twice, and hearing it once must
    // count once.
    std::multiset<std::string> heard;
    for (const auto& result : results)
        for (const auto& segment : result.segments)
            for (const auto& word : wordsOf(segment.text)) heard.insert(word);
    const auto wanted = wordsOf(expected);
    std::size_t found = 0;
    for (const auto& word : wanted) {
        const auto it = heard.find(word);
        if (it == heard.end()) continue;
        // Erasing by iterator removes one copy; erasing by value would remove all equal words.
        heard.erase(it);
        ++found;
    }
    // The expected text must hold at least one word, or this divides zero by zero.
    return double(found) / double(wanted.size());
}

// One engine for the suite's cases: a load costs about a CPU second, and an engine keeps its
// loaded decoders for every later call.
SpeechToTextEngine& sharedEngine() {
    // Built on the first call, so a run that filters out the recognising cases does not load the
    // model.
    static SpeechToTextEngine engine(SpeechToTextModel::installedUSEnglish());
    return engine;
}

TEST(SpeechToTextEngine, RecognisesSpokenSentenceWithTimedWords) {
    // Spoken by espeak-ng when the tests were built.
    const std::filesystem::path speech = spokenmovies::speech(VEXELO_SPOKEN_MOVIES);
    ASSERT_TRUE(std::filesystem::exists(speech)) << "espeak-ng could not make the test speech";
    const std::string& sentence = spokenmovies::sentence;

    const auto results = sharedEngine().transcribe(speech, {});
    ASSERT_FALSE(results.empty());
    // The sentence has 13 words, so at least 8 must be heard: 8 / 13 is 0.615, while 7 / 13 is
    // 0.538.
    EXPECT_GE(recall(sentence, results), 0.6);

    const auto samples = SpeechToTextEngine::readSpeechSamples(speech, 0);
    const double length = double(samples.size()) / SpeechToTextEngine::sampleRate;
    for (const auto& result : results) {
        for (const auto& segment : result.segments) {
            ASSERT_TRUE(segment.words.has_value());
            // Starts again at 0 for each segment, so the order of words is checked within a
            // segment.
            float previousEnd = 0;
            for (const auto& word : *segment.words) {
                // Each word carries its leading space, so words can be joined without adding
                // separators.
                EXPECT_EQ(word.word.front(), ' ') << word.word;
                EXPECT_LT(word.start, word.end) << word.word;
                EXPECT_GE(word.start, previousEnd - 0.001f) << word.word;
                EXPECT_LE(word.end, length + 0.05) << word.word;
                previousEnd = word.end;
            }
        }
    }
}

TEST(SpeechToTextEngine, MissingModelFileIsNamedAsNotFound) {
    try {
        SpeechToTextEngine engine(SpeechToTextModel::inFolder("/nonexistent/model"));
        FAIL() << "a missing model loaded";
    } catch (const SpeechToTextEngineError& error) {
        EXPECT_NE(std::string(error.what()).find("could not be found"), std::string::npos);
    }
}

TEST(SpeechToTextEngine, ChunksCutLongAudioInPausesAndCoverEverySample) {
    // 70 s of sound: chunks tile the samples, last at most 30 s and, where there are pauses,
    // end inside one after at least 10 s.
    const int rate = SpeechToTextEngine::sampleRate;
    for (const bool pauses : {true, false}) {
        SCOPED_TRACE(pauses ? "4 s tone, 1 s silence" : "tone without a pause");
        std::vector<std::int16_t> samples;
        for (int block = 0; block < 14; ++block) {
            // The square wave flips between 8000 and -8000 every 20 samples and is never 0. A zero
            // sample therefore marks a pause, which the check on the cut relies on.
            for (int i = 0; i < (pauses ? 4 : 5) * rate; ++i)
                samples.push_back(static_cast<std::int16_t>(8000 * ((i / 20) % 2 ? 1 : -1)));
            if (pauses) samples.insert(samples.end(), rate, 0);
        }
        const auto chunks = SpeechToTextEngine::speechChunks(samples);
        // 70 s in chunks of at most 30 s needs at least three.
        ASSERT_GE(chunks.size(), 3u);
        EXPECT_EQ(chunks.front().begin, 0u);
        EXPECT_EQ(chunks.back().end, samples.size());
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            if (i > 0) {
                EXPECT_EQ(chunks[i].begin, chunks[i - 1].end);
            }
            const double length = double(chunks[i].end - chunks[i].begin) / rate;
            EXPECT_LE(length, 30.0);
            // The last chunk ends where the sound ends, so it may be short, and its end is one
            // past the last sample and must not be read. Without pauses there is no minimum length
            // to check.
            if (!pauses || i + 1 == chunks.size()) continue;
            EXPECT_GE(length, 10.0);
            EXPECT_EQ(samples[chunks[i].end], 0) << "cut outside a pause";
        }
    }
}

// A type of its own, so an error raised by the engine cannot satisfy EXPECT_THROW.
struct ReportStopped {};

TEST(SpeechToTextEngine, ReportsEachRecognisedChunkAndAThrowingReportStopsTheRest) {
    // 30 s of quiet: chunks of about 10 s, each reported once it is recognised; the second
    // report throws, and the third chunk is never recognised.
    const std::vector<std::int16_t> quiet(30 * SpeechToTextEngine::sampleRate, 0);
    // The count is taken from the cutter itself, so the fractions below hold for whatever number
    // of chunks it makes.
    const std::size_t chunks = SpeechToTextEngine::speechChunks(quiet).size();
    ASSERT_GE(chunks, 3u);
    std::vector<double> reports;
    SpeechDecodingOptions options;
    options.threads = 1;
    options.progress = [&](double fraction) {
        // Stored before the throw, so the report that stops the work is in the list too.
        reports.push_back(fraction);
        if (reports.size() == 2) throw ReportStopped{};
    };
    EXPECT_THROW(sharedEngine().transcribeSamples(quiet, options), ReportStopped);
    // With three chunks this is 1/3 and 2/3. A third entry would mean that work went on after the
    // throw.
    EXPECT_EQ(reports, (std::vector<double>{1.0 / double(chunks), 2.0 / double(chunks)}));
}

TEST(SpeechToTextEngine, UnreadableAudioThrowsMediaError) {
    testmedia::TemporaryFolder folder;
    testmedia::writeBytes(folder / "noise.wav", "not audio at all");
    EXPECT_THROW(sharedEngine().transcribe(folder / "noise.wav", {}), MediaFileError);
}

}  // namespace speech_to_text_engine_tests
}  // namespace vexelo
