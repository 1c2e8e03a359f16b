// Word error rate and CPU cost of the speech recogniser on clips with known transcripts: real
// read speech and spoken commands from the pocketsphinx-testdata package, and sentences spoken
// by espeak-ng. Prints, per set and over all clips, the word error rate (substitutions,
// deletions and insertions over the reference words), the CPU seconds spent per second of
// audio, and the wall time on 4 threads as a multiple of real time.
//
//     SpeechAccuracyBench [work folder]   (default: $TMPDIR/vexelo-speech-accuracy-bench;
//                                          the spoken sentences are kept there)

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Vexelo/Subtitles/Transcription/SpeechToTextEngine.h"

namespace fs = std::filesystem;
using namespace vexelo;

namespace {

// When this folder is absent, main prints a hint and measures the spoken sentences alone.
const fs::path testData = "/usr/share/pocketsphinx/test/data";

// Each sentence is both the text given to espeak-ng and the reference it is scored against. The
// wav files are named by position and reused, so after changing or reordering sentences, empty the
// work folder, or old audio is scored against new text. The text sits inside single quotes in a
// shell command, so keep apostrophes out.
const char* const spokenSentences[] = {
    "open the settings window and choose a new folder for the recordings",
    "the export finished after twelve minutes and the movie looks sharp",
    "please move the camera to the left side of the screen",
    "we recorded the meeting on tuesday morning before lunch",
    "click the red button to stop the recording and save the project",
    "the subtitles appear at the bottom of the picture in white letters",
};

struct Clip {
    fs::path audio;
    // Already passed through normalisedWords, as the recognised text is too, so wordErrors can
    // compare words with plain equality.
    std::vector<std::string> reference;
};

struct ClipSet {
    std::string name;
    std::vector<Clip> clips;
};

// Lower case, letters, digits and apostrophes only: punctuation and case are no errors.
std::vector<std::string> normalisedWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    // The added space ends the last word, so nothing is left to store after the loop. Other
    // punctuation is dropped without ending a word: "Stop, now" gives "stop" and "now", but
    // "twenty-one" gives "twentyone".
    for (const char raw : text + " ") {
        // std::isalnum and its kin are undefined for negative values, which a plain char may hold
        // for bytes above 127.
        const auto c = static_cast<unsigned char>(raw);
        if (std::isalnum(c) || c == '\'') {
            word += static_cast<char>(std::tolower(c));
        } else if (std::isspace(c) && !word.empty()) {
            words.push_back(std::move(word));
            word.clear();
        }
    }
    return words;
}

// Word edit distance: the errors of one clip.
std::size_t wordErrors(const std::vector<std::string>& reference,
                       const std::vector<std::string>& heard) {
    // One row of the distance table is enough: after pass i, row[j] is the least number of edits
    // between the first i reference words and the first j heard words.
    std::vector<std::size_t> row(heard.size() + 1);
    for (std::size_t j = 0; j <= heard.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= reference.size(); ++i) {
        // Keeps the previous row's value at j - 1, which the inner loop has already overwritten by
        // the time column j needs it.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= heard.size(); ++j) {
            const std::size_t above = row[j];
            // The three candidates are a deleted reference word, an inserted heard word, and a
            // match or substitution. For the reference "open the window" heard as "open window",
            // the row goes from 0 1 2 through 1 0 1 and 2 1 1 to 3 2 1, so the result is one
            // error.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1,
                               diagonal + (reference[i - 1] == heard[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[heard.size()];
}

// A transcription file of the test data: "<s> words </s> (file id)" a line.
ClipSet testDataSet(const std::string& name, const fs::path& folder, const fs::path& transcripts) {
    ClipSet set{name, {}};
    std::ifstream in(transcripts);
    for (std::string line; std::getline(in, line);) {
        // The last parentheses hold the file id: "<s> ten of clubs </s> (001)" gives 001.wav and
        // the words "ten of clubs". Lines without such a pair are skipped.
        const auto open = line.rfind('(');
        const auto close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open) continue;
        const fs::path audio = folder / (line.substr(open + 1, close - open - 1) + ".wav");
        std::string text = line.substr(0, open);
        // Must come before normalisedWords, which would drop only the brackets and slash and leave
        // an "s" as an extra word.
        for (const std::string marker : {"<s>", "</s>"})
            for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker))
                text.erase(at, marker.size());
        // A transcript without its audio is left out entirely, so its words don't count as
        // deletions.
        if (fs::exists(audio)) set.clips.push_back({audio, normalisedWords(text)});
    }
    return set;
}

ClipSet spokenSet(const fs::path& folder) {
    ClipSet set{"espeak-ng sentences", {}};
    fs::create_directories(folder);
    int index = 0;
    for (const char* sentence : spokenSentences) {
        const fs::path wav = folder / ("sentence-" + std::to_string(index++) + ".wav");
        if (!fs::exists(wav) &&
            std::system(("espeak-ng -v en-us -s 150 -w '" + wav.string() + "' '" + sentence + "'")
                            .c_str()) != 0) {
            std::fprintf(stderr, "espeak-ng failed\n");
            std::exit(1);
        }
        set.clips.push_back({wav, normalisedWords(sentence)});
    }
    return set;
}

double processCPUSeconds() {
    // This clock adds up the CPU time of all threads in the process, so with several at work it
    // can run faster than the wall clock.
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Holds raw sums, not rates, so that sets combine by weight: 1 error in 10 words and 9 in 30 make
// 10 in 40, or 25%, not the 20% average of the two rates.
struct Tally {
    std::size_t referenceWords = 0;
    std::size_t errors = 0;
    double audioSeconds = 0;
    double cpuSeconds = 0;
    double wallSeconds = 0;

    void add(const Tally& other) {
        referenceWords += other.referenceWords;
        errors += other.errors;
        audioSeconds += other.audioSeconds;
        cpuSeconds += other.cpuSeconds;
        wallSeconds += other.wallSeconds;
    }
    // Insertions count as errors, so the rate can exceed 100%. The speed is audio time over wall
    // time: 10 s recognised in 2 s prints as 5.0x.
    void print(const std::string& name) const {
        std::printf("%-22s %4zu words  WER %5.1f%%  %6.3f CPU s per audio s  %6.1fx real time\n",
                    name.c_str(), referenceWords,
                    100.0 * double(errors) / double(std::max<std::size_t>(1, referenceWords)),
                    cpuSeconds / audioSeconds, audioSeconds / wallSeconds);
    }
};

Tally measure(SpeechToTextEngine& engine, const ClipSet& set, bool showClips) {
    Tally tally;
    for (const Clip& clip : set.clips) {
        // Decoding the file is not the recogniser's cost.
        const std::vector<std::int16_t> samples =
            SpeechToTextEngine::readSpeechSamples(clip.audio, 0);
        const double cpuStart = processCPUSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        const auto results = engine.transcribeSamples(samples, {.threads = 4});
        tally.wallSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        tally.cpuSeconds += processCPUSeconds() - cpuStart;
        tally.audioSeconds += double(samples.size()) / SpeechToTextEngine::sampleRate;

        std::string text;
        // The space after each segment keeps the last word of one from joining the first word of
        // the next.
        for (const auto& result : results)
            for (const auto& segment : result.segments) text += segment.text + " ";
        const std::vector<std::string> heard = normalisedWords(text);
        const std::size_t errors = wordErrors(clip.reference, heard);
        tally.referenceWords += clip.reference.size();
        tally.errors += errors;
        if (showClips)
            std::printf("  %-50s %2zu/%2zu errors: %s\n", clip.audio.filename().c_str(), errors,
                        clip.reference.size(), text.c_str());
    }
    return tally;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path folder =
        argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "vexelo-speech-accuracy-bench";
    std::vector<ClipSet> sets;
    if (fs::exists(testData)) {
        sets.push_back(testDataSet("read speech (librivox)", testData / "librivox",
                                   testData / "librivox" / "transcription"));
        sets.push_back(testDataSet("spoken commands (cards)", testData / "cards",
                                   testData / "cards" / "cards.transcription"));
    } else {
        std::printf("(no %s: install pocketsphinx-testdata for the real speech)\n",
                    testData.c_str());
    }
    sets.push_back(spokenSet(folder));

    SpeechToTextEngine engine(SpeechToTextModel::installedUSEnglish());
    // Loads the four decoders before anything is timed.
    engine.transcribeSamples(std::vector<std::int16_t>(SpeechToTextEngine::sampleRate * 60, 0),
                             {.threads = 4});

    std::printf("pocketsphinx (US-English model), 4 threads\n");
    Tally all;
    for (const ClipSet& set : sets) {
        const Tally tally = measure(engine, set, true);
        tally.print(set.name);
        all.add(tally);
    }
    all.print("all clips");
    return 0;
}
