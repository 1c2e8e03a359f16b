#pragma once

// The movies the transcriber tests share: speech on the second audio track beside a hum, speech
// as the only audio track, a short phrase on the second track, a microphone track holding
// nothing but silence, and for the microphone isolation a tone beside a hum and a short movie of
// one audio track. They are made once when the tests are built (Fixtures/MakeSpokenMovies.cpp)
// and only read by the tests.

#include <filesystem>
#include <string>
#include <vector>

#include "SpokenMedia.h"

namespace vexelo::spokenmovies {

inline const std::string sentence = "we are going to the store today and then we will go home";
constexpr double movieSeconds = 8;
constexpr double speechDelay = 2;

// For cases about the flow of a transcription (cache, cancelling, delivery order) rather than
// what is heard or where it lands: the recogniser's CPU grows with the seconds it listens to,
// about a quarter of a CPU second per second of audio.
inline const std::string shortSentence = "we are going to the store today";
constexpr double shortMovieSeconds = 3;
constexpr double shortSpeechDelay = 0.5;

inline std::filesystem::path twoTracks(const std::filesystem::path& folder) {
    return folder / "two-tracks.mov";
}
inline std::filesystem::path oneTrack(const std::filesystem::path& folder) {
    return folder / "one-track.mov";
}
// The short sentence on the second audio track, beside a hum.
inline std::filesystem::path shortTwoTracks(const std::filesystem::path& folder) {
    return folder / "short-two-tracks.mov";
}
// The speech of the long sentence alone, 22.05 kHz mono.
inline std::filesystem::path speech(const std::filesystem::path& folder) {
    return folder / "speech.wav";
}
inline std::filesystem::path silentMicrophone(const std::filesystem::path& folder) {
    return folder / "silent-microphone.mov";
}
// Picture, a computer-audio hum, then a 440 Hz tone standing for the microphone: 8 s.
inline std::filesystem::path toneMicrophone(const std::filesystem::path& folder) {
    return folder / "tone-microphone.mov";
}
// Two seconds of picture and a tone on the only audio track.
inline std::filesystem::path plainMovie(const std::filesystem::path& folder) {
    return folder / "plain.mov";
}

inline bool makeToneMicrophone(const std::filesystem::path& movie) {
    return testmedia::runFFmpeg(
        {"-f",   "lavfi", "-i",          "testsrc=size=160x120:rate=10:duration=8",
         "-f",   "lavfi", "-i",          "sine=frequency=60:sample_rate=48000:duration=8",
         "-f",   "lavfi", "-i",          "sine=frequency=440:sample_rate=48000:duration=8",
         "-map", "0:v",   "-map",        "1:a",
         "-map", "2:a",   "-c:v",        "mpeg4",
         "-c:a", "aac",   movie.string()});
}

// True when espeak-ng and ffmpeg made every movie in `folder`.
inline bool make(const std::filesystem::path& folder) {
    const auto spoken = speech(folder);
    const auto shortSpoken = folder / "short-speech.wav";
    const auto silence = folder / "silence.wav";
    bool ok = spokenmedia::speak(sentence, spoken) &&
              spokenmedia::makeMovieWithSpeech(twoTracks(folder), spoken, movieSeconds, speechDelay,
                                               true) &&
              spokenmedia::makeMovieWithSpeech(oneTrack(folder), spoken, movieSeconds, speechDelay,
                                               false) &&
              spokenmedia::speak(shortSentence, shortSpoken) &&
              spokenmedia::makeMovieWithSpeech(shortTwoTracks(folder), shortSpoken,
                                               shortMovieSeconds, shortSpeechDelay, true);
    testmedia::writeWAV(silence, 16000, 1, std::vector<std::int16_t>(16000));
    ok = ok &&
         spokenmedia::makeMovieWithSpeech(silentMicrophone(folder), silence, movieSeconds, 0, true);
    return ok && makeToneMicrophone(toneMicrophone(folder)) &&
           testmedia::makeMovie(plainMovie(folder), 2, true);
}

// Whether every movie is in `folder`.
inline bool present(const std::filesystem::path& folder) {
    return std::filesystem::exists(twoTracks(folder)) &&
           std::filesystem::exists(oneTrack(folder)) &&
           std::filesystem::exists(shortTwoTracks(folder)) &&
           std::filesystem::exists(speech(folder)) &&
           std::filesystem::exists(silentMicrophone(folder)) &&
           std::filesystem::exists(toneMicrophone(folder)) &&
           std::filesystem::exists(plainMovie(folder));
}

}  // namespace vexelo::spokenmovies
