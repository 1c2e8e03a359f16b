// Transcription of 10 minutes of speech: a spoken paragraph repeated on the microphone track of a
// movie, transcribed on every core by the recogniser alone and by the whole transcriber (cutting
// the microphone track, recognising, building cues and words). Prints each as a multiple of real
// time against a bare decode of the same audio to 16 kHz mono, and the recogniser on one thread
// for scale.
//
//     TranscriptionBench [work folder] [minutes]   (default: $TMPDIR/vexelo-transcription-bench,
//                                                   10 minutes; inputs are kept)

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "BenchUtil.h"
#include "Vexelo/Foundation/ApplicationResources.h"
#include "Vexelo/Subtitles/Transcription/SubtitleTranscriber.h"

namespace fs = std::filesystem;
using namespace vexelo;

namespace {

const char* const paragraph =
    "we are going to the store today and then we will go home. the weather is nice and the "
    "children are playing in the park. after lunch we will read a book and write a letter to "
    "our friends. tomorrow morning i would like to buy a new car and drive to the city.";

bool run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

// A movie whose second audio track repeats the spoken paragraph for `minutes`.
fs::path makeMovie(const fs::path& folder, int minutes) {
    const fs::path movie = folder / ("speech-" + std::to_string(minutes) + "min.mov");
    if (fs::exists(movie)) return movie;
    fs::create_directories(folder);
    const fs::path wav = folder / "paragraph.wav";
    const std::string seconds = std::to_string(minutes * 60);
    if (!run("espeak-ng -v en-us -s 150 -w '" + wav.string() + "' '" + paragraph + "'") ||
        !run("ffmpeg -nostdin -y -loglevel error -f lavfi -i color=size=160x120:rate=5:duration=" +
             seconds + " -f lavfi -i sine=frequency=60:sample_rate=48000:duration=" + seconds +
             " -stream_loop -1 -i '" + wav.string() +
             "' -filter_complex '[2:a]apad=pad_dur=1,aresample=48000[mic]' -map 0:v -map 1:a "
             "-map '[mic]' -c:v mpeg4 -c:a aac -t " +
             seconds + " '" + movie.string() + "'")) {
        std::fprintf(stderr, "espeak-ng or ffmpeg failed\n");
        std::exit(1);
    }
    return movie;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path folder =
        argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "vexelo-transcription-bench";
    const int minutes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    const fs::path movie = makeMovie(folder, minutes);
    const double audioSeconds = minutes * 60.0;
    setApplicationCachesDirectory(folder / "Caches");

    std::vector<std::int16_t> samples;
    const double decode =
        bench::bestSeconds(3, [&] { samples = SpeechToTextEngine::readSpeechSamples(movie, 1); });

    const double load = bench::bestSeconds(
        1, [] { SpeechToTextEngine probe(SpeechToTextModel::installedUSEnglish()); });
    SpeechToTextEngine engine(SpeechToTextModel::installedUSEnglish());
    std::size_t words = 0;
    const auto countWords = [&](const std::vector<SubtitleRecognitionResult>& results) {
        words = 0;
        for (const auto& result : results)
            for (const auto& segment : result.segments)
                words += segment.words ? segment.words->size() : 0;
    };
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // The first pass loads a decoder per core; the timed pass finds them loaded.
    engine.transcribeSamples(samples, {});
    const double allCores =
        bench::bestSeconds(1, [&] { countWords(engine.transcribeSamples(samples, {})); });

    TimelineProject project;
    project.packageURL = folder / "Bench.vexel";
    project.mediaURL = movie;
    project.duration = audioSeconds;
    project.sourceDuration = audioSeconds;
    TimelineTrack system;
    system.id = "system_audio";
    system.kind = TimelineTrackKind::audio;
    TimelineTrack mic = system;
    mic.id = "microphone";
    mic.source = "Microphone";
    project.tracks = std::vector{system, mic};
    TimelineTrackClip clip;
    clip.id = Uuid::random();
    clip.trackID = "microphone";
    clip.end = clip.sourceEnd = audioSeconds;
    project.trackClips = std::vector{clip};
    SubtitleTranscriberConfiguration configuration;
    configuration.temporaryFolder = folder;
    SubtitleTranscriber transcriber(configuration);
    std::size_t cues = 0;
    const double whole = bench::bestSeconds(
        1, [&] { cues = transcriber.transcribe(project, false, nullptr).segments.size(); });

    // One thread over the first tenth, for scale.
    const std::vector<std::int16_t> tenth(samples.begin(),
                                          samples.begin() + std::ptrdiff_t(samples.size() / 10));
    const double oneThread = bench::bestSeconds(
        1, [&] { bench::keep(engine.transcribeSamples(tenth, {.threads = 1})); });

    std::printf("speech: %d min on the microphone track, %u cores\n", minutes, cores);
    std::printf("decode to 16 kHz mono (baseline): %8.2f s  %7.1fx real time\n", decode,
                audioSeconds / decode);
    std::printf(
        "recogniser, all cores:            %8.2f s  %7.2fx real time  (%.1fx the decode "
        "time, %zu words)\n",
        allCores, audioSeconds / allCores, allCores / decode, words);
    std::printf(
        "transcriber, all cores:           %8.2f s  %7.2fx real time  (%.1fx the decode "
        "time, %zu cues)\n",
        whole, audioSeconds / whole, whole / decode, cues);
    std::printf("loading one decoder:              %8.2f s\n", load);
    std::printf("recogniser, one thread:           %8.2f s  %7.2fx real time  (first %.0f s)\n",
                oneThread, audioSeconds / 10 / oneThread, audioSeconds / 10);
    return 0;
}
