#pragma once

// Speech made at test time: sentences spoken by espeak-ng into WAV files, and movies that carry
// them on an audio track beside a test picture, made with the ffmpeg tool.

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../Support/TestMedia.h"

namespace vexelo::spokenmedia {

// Speaks `text` in American English into a 22.05 kHz mono WAV file; true when espeak-ng wrote it.
inline bool speak(const std::string& text, const std::filesystem::path& wav) {
    std::vector<std::string> all = {"espeak-ng", "-v", "en-us",      "-s",
                                    "150",       "-w", wav.string(), text};
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "espeak-ng", nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && std::filesystem::exists(wav);
}

// A movie of `seconds` with audio tracks in this order: a quiet hum standing for the computer's
// sound, then `speech` delayed by `speechDelay` seconds (48 kHz AAC). Without `withSystemAudio`
// the speech is the only audio track.
inline bool makeMovieWithSpeech(const std::filesystem::path& movie,
                                const std::filesystem::path& speech, double seconds,
                                double speechDelay, bool withSystemAudio) {
    const std::string length = std::to_string(seconds);
    const auto delayMs = std::to_string(static_cast<int>(speechDelay * 1000));
    std::vector<std::string> args = {"-f", "lavfi", "-i",
                                     "testsrc=size=160x120:rate=10:duration=" + length};
    if (withSystemAudio)
        args.insert(args.end(), {"-f", "lavfi", "-i",
                                 "sine=frequency=60:sample_rate=48000:duration=" + length});
    args.insert(args.end(), {"-i", speech.string()});
    const std::string speechInput = withSystemAudio ? "2" : "1";
    args.insert(args.end(), {"-filter_complex",
                             "[" + speechInput + ":a]adelay=" + delayMs +
                                 ",apad,atrim=0:" + length + ",aresample=48000[mic]",
                             "-map", "0:v"});
    if (withSystemAudio) args.insert(args.end(), {"-map", "1:a"});
    args.insert(args.end(),
                {"-map", "[mic]", "-c:v", "mpeg4", "-c:a", "aac", "-t", length, movie.string()});
    return testmedia::runFFmpeg(args);
}

}  // namespace vexelo::spokenmedia
