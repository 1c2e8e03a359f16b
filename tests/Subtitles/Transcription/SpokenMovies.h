#pragma once

// The movies the transcriber tests share: speech on the second audio track beside a hum, speech
// as the only audio track, a microphone track holding nothing but silence, and for the
// microphone isolation a tone beside a hum and a short movie of one audio track. They are made
// once when the tests are built (Fixtures/MakeSpokenMovies.cpp) and only read by the tests.

#include <filesystem>
#include <string>
#include <vector>

#include "SpokenMedia.h"

namespace vexelo::spokenmovies {

inline const std::string sentence = "we are going to the store today and then we will go home";
constexpr double movieSeconds = 8;
constexpr double speechDelay = 2;

inline std::filesystem::path twoTracks(const std::filesystem::path& folder) {
    return folder / "two-tracks.mov";
}
inline std::filesystem::path oneTrack(const std::filesystem::path& folder) {
    return folder / "one-track.mov";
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
    const auto speech = folder / "speech.wav";
    const auto silence = folder / "silence.wav";
    bool ok = spokenmedia::speak(sentence, speech) &&
              spokenmedia::makeMovieWithSpeech(twoTracks(folder), speech, movieSeconds, speechDelay,
                                               true) &&
              spokenmedia::makeMovieWithSpeech(oneTrack(folder), speech, movieSeconds, speechDelay,
                                               false);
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
           std::filesystem::exists(silentMicrophone(folder)) &&
           std::filesystem::exists(toneMicrophone(folder)) &&
           std::filesystem::exists(plainMovie(folder));
}

}  // namespace vexelo::spokenmovies
