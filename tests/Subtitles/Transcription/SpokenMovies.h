#pragma once

// The movies the transcriber tests share: speech on the second audio track beside a hum, speech
// as the only audio track, and a microphone track holding nothing but silence. They are made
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
    return ok;
}

// Whether every movie is in `folder`.
inline bool present(const std::filesystem::path& folder) {
    return std::filesystem::exists(twoTracks(folder)) &&
           std::filesystem::exists(oneTrack(folder)) &&
           std::filesystem::exists(silentMicrophone(folder));
}

}  // namespace vexelo::spokenmovies
