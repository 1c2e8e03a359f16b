// The export mixdown of a long project: one voice track with the full clean-up chain and loudness
// levelling, plus looped background music. Prints the time as a multiple of real time and the
// peak memory of a 10-minute and a 60-minute project, each in a process of its own, against a
// bare decode of the same input.
//
//     MixdownBench [work folder]      (default: $TMPDIR/vexelo-mixdown-bench; inputs are kept)

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "Vexelo/Audio/Processing/AudioProcessor.h"
#include "Vexelo/Audio/Processing/FloatWAVFileWriter.h"
#include "Vexelo/Foundation/ApplicationResources.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Platform/MediaAudioDecoder.h"

namespace fs = std::filesystem;
using namespace vexelo;

namespace {

// The ffmpeg command in writeVoiceLike spells the same rate out as text, so a change here has to
// be made there too, or the voice track comes out with the wrong length and pitch.
constexpr int benchRate = 48000;

// Syllables of a gliding voiced tone with harmonics, pauses between phrases, and a room-noise
// floor throughout: enough like speech to keep the denoiser, de-hum and compressor busy.
void writeVoiceLike(const fs::path& file, int minutes) {
    fs::create_directories(file.parent_path());
    // Raw f32le input carries no header, so -ar and -ac are all ffmpeg knows of the stream: one
    // channel at 48000 samples a second.
    const std::string command =
        "ffmpeg -hide_banner -loglevel error -y -f f32le -ar 48000 -ac 1 -i pipe:0 -c:a aac "
        "-b:a 96k '" +
        file.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "w");
    if (!pipe) throw std::runtime_error("cannot start ffmpeg");
    // A fixed seed keeps the noise the same from one generation to the next.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> hiss(-0.01f, 0.01f);
    // One second is reused for the whole track, so even the 60-minute input needs only 192 kB
    // here.
    std::vector<float> second(benchRate);
    // Summed sample by sample across the whole track, because the pitch glides: a sine of f0 times
    // t would bend the pitch further the later it gets.
    double phase = 0;
    for (int s = 0; s < minutes * 60; ++s) {
        for (int i = 0; i < benchRate; ++i) {
            const double t = s + static_cast<double>(i) / benchRate;
            // Position within a 0.37-second syllable, from 0 up to 1. The envelope is a half sine
            // over it: 0 at the start, 1 at 0.185 s, back to 0 at the end.
            const double syllable = std::fmod(t, 0.37) / 0.37;
            // Each 7-second cycle holds 5.8 seconds of voice and 1.2 of pause: t = 13 gives 6.0, a
            // pause, and t = 15 gives 1.0, voice.
            const bool pause = std::fmod(t, 7.0) > 5.8;
            const double envelope = pause ? 0 : std::sin(std::numbers::pi * syllable);
            // The pitch stays between 60 and 180 Hz.
            const double f0 = 120 + 40 * std::sin(t * 1.3) + 20 * std::sin(t * 7.1);
            phase += 2 * std::numbers::pi * f0 / benchRate;
            const double voiced =
                0.3 * std::sin(phase) + 0.12 * std::sin(2 * phase) + 0.06 * std::sin(3 * phase);
            // Hum and hiss are added outside the envelope, so they go on through the pauses. The
            // sum stays below 0.3 + 0.12 + 0.06 + 0.004 + 0.01 = 0.494, clear of clipping.
            const double hum = 0.004 * std::sin(2 * std::numbers::pi * 60 * t);
            second[static_cast<std::size_t>(i)] =
                static_cast<float>(envelope * voiced + hum) + hiss(random);
        }
        std::fwrite(second.data(), sizeof(float), second.size(), pipe);
    }
    // Closing the pipe ends ffmpeg's input, then waits for it to finish the file and returns its
    // exit status.
    if (::pclose(pipe) != 0) throw std::runtime_error("ffmpeg failed");
}

void writeMusicResources(const fs::path& share) {
    const fs::path loop = share / "Music" / "bench" / "bench-loop.wav";
    if (!fs::exists(loop)) {
        fs::create_directories(loop.parent_path());
        // Thirty seconds hold a whole number of cycles of both tones (6600 at 220 Hz, 9900 at 330
        // Hz), so the end meets the start without a click.
        const std::size_t frames = 30 * benchRate;
        std::vector<float> interleaved(frames * 2);
        for (std::size_t i = 0; i < frames; ++i) {
            const double t = static_cast<double>(i) / benchRate;
            interleaved[2 * i] = static_cast<float>(0.2 * std::sin(2 * std::numbers::pi * 220 * t));
            interleaved[2 * i + 1] =
                static_cast<float>(0.2 * std::sin(2 * std::numbers::pi * 330 * t));
        }
        FloatWAVFileWriter writer(loop, 2, benchRate, frames);
        writer.append(interleaved.data(), frames);
        writer.commit();
    }
    // Rewritten on every run, unlike the loop. The style and track ids must match those that
    // voiceProject selects.
    std::ofstream(share / "background-music-manifest.json") << R"({
      "schemaVersion": 1, "catalogName": "Bench",
      "styles": [{"id": "bench", "label": "Bench", "trackCount": 1}],
      "tracks": [{"id": "bench-loop", "title": "Loop", "artist": "Bench", "style": "bench",
                  "styleLabel": "Bench",
                  "file": {"relativePath": "bench/bench-loop.wav", "fileName": "bench-loop.wav",
                           "extension": "wav", "sha256": ""},
                  "licensing": {"sourceType": "generated", "sourceCollection": "Bench",
                                "verificationStatus": "generated", "notes": null}}]})";
}

TimelineProject voiceProject(const fs::path& package, const std::string& file, int minutes) {
    TimelineProject project;
    project.packageURL = package;
    project.inPoint = 0;
    project.outPoint = minutes * 60.0;
    TimelineTrack track;
    track.id = "microphone";
    track.kind = TimelineTrackKind::audio;
    project.tracks.push_back(track);
    TimelineTrackClip clip;
    clip.id = Uuid::random();
    clip.trackID = track.id;
    // Equal ends on the timeline and in the source: the clip plays the whole input at its own
    // speed.
    clip.end = clip.sourceEnd = project.outPoint;
    clip.mediaRelativePath = file;
    project.trackClips.push_back(clip);
    // Keyed by the track's id, so the preset reaches the voice track only.
    project.trackAudioSettings[track.id] =
        TimelineAudioSettings::presetSettings(AudioPreset::podcastVoice);
    project.backgroundMusicSelection.styleID = "bench";
    project.backgroundMusicSelection.trackID = "bench-loop";
    project.backgroundMusicSelection.volume = 0.5;
    project.soundEffectsSettings.enabled = false;
    return project;
}

// Plain numbers only, since the struct crosses the pipe as raw bytes.
struct Figures {
    double seconds = 0;
    long peakKiB = 0;
};

// Runs `work` in a child process, so each figure has a peak memory of its own.
Figures inChild(const std::function<void()>& work) {
    int channel[2];
    if (::pipe(channel) != 0) std::abort();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        Figures figures;
        const auto start = std::chrono::steady_clock::now();
        // An exception must not leave the child's branch: it would unwind into main's code in a
        // second process. The child ends here with status 1 instead.
        try {
            work();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "failed: %s\n", error.what());
            ::_exit(1);
        }
        figures.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // VmHWM is Linux's high-water mark of a process's resident memory, read once the work is
        // done.
        figures.peakKiB = bench::statusKiB("VmHWM");
        // The few bytes fit in the pipe's buffer, so the child can exit before the parent reads
        // them.
        if (::write(channel[1], &figures, sizeof figures) != sizeof figures) ::_exit(1);
        ::_exit(0);
    }
    ::close(channel[1]);
    Figures figures;
    // Blocks until the child writes or exits. A child that fails first gives end of file, which
    // needs the parent's own write end closed beforehand.
    const bool read = ::read(channel[0], &figures, sizeof figures) == sizeof figures;
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Both are checked: full figures and a zero exit status.
    if (!read || status != 0) throw std::runtime_error("a measured run failed");
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path work =
        argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "vexelo-mixdown-bench";
    const fs::path package = work / "package";
    const fs::path share = work / "share";
    const fs::path output = work / "out" / "mix.wav";
    fs::create_directories(output.parent_path());
    writeMusicResources(share);
    // Both folders are set in the parent before any fork, so every measured child inherits them.
    setApplicationResourcesDirectory(share);
    setApplicationCachesDirectory(work / "caches");
    // Inputs are made before any measurement, so encoding them counts in no figure. An input
    // already in the folder is used again.
    for (const int minutes : {10, 60}) {
        const fs::path input = package / ("voice-" + std::to_string(minutes) + "min.m4a");
        if (!fs::exists(input)) {
            std::printf("generating %s ...\n", input.c_str());
            std::fflush(stdout);
            writeVoiceLike(input, minutes);
        }
    }
    std::printf("%-34s %10s %12s %12s\n", "run", "seconds", "x real time", "peak MiB");
    for (const int minutes : {10, 60}) {
        const std::string file = "voice-" + std::to_string(minutes) + "min.m4a";
        const double length = minutes * 60.0;
        // The baseline decodes to the end and drops each block, reusing one MediaAudioBlock
        // throughout.
        const Figures decode = inChild([&] {
            MediaAudioDecoder decoder(package / file, 0);
            if (!decoder.start()) throw std::runtime_error("no decoder");
            MediaAudioBlock block;
            while (decoder.read(block)) {
            }
        });
        // Building the project is timed along with the render.
        const Figures mix = inChild([&] {
            AudioProcessor::renderMixdown(voiceProject(package, file, minutes), {}, output);
        });
        // Real time is project length over seconds taken: a 600-second project done in 3 seconds
        // shows 200.0.
        std::printf("%-34s %10.2f %12.1f %12.1f\n",
                    (std::to_string(minutes) + " min: bare decode (baseline)").c_str(),
                    decode.seconds, length / decode.seconds, decode.peakKiB / 1024.0);
        std::printf("%-34s %10.2f %12.1f %12.1f\n",
                    (std::to_string(minutes) + " min: mixdown").c_str(), mix.seconds,
                    length / mix.seconds, mix.peakKiB / 1024.0);
        std::printf("%-34s %10.2f\n", "  mixdown time / decode time", mix.seconds / decode.seconds);
        // Shows each length's rows at once, even into a file or pipe, before the next long run.
        std::fflush(stdout);
    }
    fs::remove(output);
    return 0;
}
