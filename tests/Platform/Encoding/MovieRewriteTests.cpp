// Movies written in fragments: what reached the disk plays before the writer finished, and the
// finished movie, written again with one index at the end, is the movie the writer would have
// made that way.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../../Support/TestMedia.h"
#include "Vexelo/Platform/Encoding/MovieFileWriter.h"
#include "Vexelo/Platform/MediaFileProbe.h"

namespace vexelo {
namespace {

namespace fs = std::filesystem;

constexpr int width = 320;
constexpr int height = 240;
constexpr int frameRate = 30;
constexpr std::int64_t second = 1'000'000'000;

// Every packet of the movie's stream `stream` ("v" or "a"): its times, length and key flag.
std::vector<std::string> packets(const fs::path& movie, const char* stream) {
    std::istringstream lines(
        testmedia::commandOutput("ffprobe -v error -select_streams " + std::string(stream) +
                                 " -show_entries packet=pts,dts,duration,flags -of csv "
                                 "'" +
                                 movie.string() + "' 2>/dev/null"));
    std::vector<std::string> table;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) table.push_back(line);
    return table;
}

// Where a packet lies in the file.
struct PacketPlace {
    long long position = 0;
    long long size = 0;
};

// Where each packet of the movie's stream `stream` lies, in the order they are read. The fields
// are read by name: ffprobe prints them in an order of its own, whatever the order asked for.
std::vector<PacketPlace> packetPlaces(const fs::path& movie, const char* stream) {
    std::istringstream lines(testmedia::commandOutput(
        "ffprobe -v error -select_streams " + std::string(stream) +
        " -show_entries packet=pos,size -of compact=p=0 '" + movie.string() + "' 2>/dev/null"));
    std::vector<PacketPlace> places;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t pos = line.find("pos="), size = line.find("size=");
        if (pos == std::string::npos || size == std::string::npos) continue;
        places.push_back({std::atoll(line.c_str() + pos + 4), std::atoll(line.c_str() + size + 5)});
    }
    return places;
}

// The stream's first time and length, in its own time base.
std::string streamSpan(const fs::path& movie, const char* stream) {
    return testmedia::commandOutput("ffprobe -v error -select_streams " + std::string(stream) +
                                    " -show_entries stream=start_pts,duration_ts -of csv '" +
                                    movie.string() + "' 2>/dev/null");
}

// The movie's length as a reader states it, in seconds.
double movieSeconds(const fs::path& movie) {
    return std::atof(testmedia::commandOutput("ffprobe -v error -show_entries format=duration -of "
                                              "csv=p=0 '" +
                                              movie.string() + "' 2>/dev/null")
                         .c_str());
}

struct Scratch {
    Scratch() {
        path = fs::temp_directory_path() / ("vexelo-movie-rewrite-" + std::to_string(::getpid()));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Scratch() { fs::remove_all(path); }
    fs::path path;
};

// The sound of the movie's audio track `track`, decoded as a player plays it: mono samples at
// 48 kHz from the movie's start.
std::vector<float> decodedSound(const fs::path& movie, int track) {
    const std::string bytes = testmedia::commandOutput("ffmpeg -v error -i '" + movie.string() +
                                                       "' -map 0:a:" + std::to_string(track) +
                                                       " -ac 1 -ar 48000 -f f32le - 2>/dev/null");
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

// Seconds from the movie's start to the first sample that is not silence; -1 when all is.
double firstSoundSeconds(const std::vector<float>& samples) {
    const auto loud =
        std::find_if(samples.begin(), samples.end(), [](float v) { return std::abs(v) > 0.01f; });
    return loud == samples.end() ? -1 : double(loud - samples.begin()) / 48000;
}

// A writer of a small screen-like movie with sound tracks, fed frames and sound of a fixed
// pattern at fixed times.
class PatternMovie {
public:
    PatternMovie(const fs::path& file, MovieLayout layout, int soundTracks = 1) {
        MovieVideoTrackSettings video;
        video.width = width;
        video.height = height;
        video.averageBitRate = 800'000;
        video.frameRate = frameRate;
        // One thread: the same frames give the same packets.
        video.threads = 1;
        std::vector<MovieAudioTrackSettings> sounds(static_cast<std::size_t>(soundTracks));
        for (std::size_t i = 0; i < sounds.size(); ++i)
            sounds[i].name = i == 0 ? "microphone" : "sound " + std::to_string(i + 1);
        writer = std::make_shared<MovieFileWriter>(file, video, sounds, MovieWriterLimits{600, 600},
                                                   MovieContainer::quickTime, layout);
        writer->startWriting();
        writer->startSession(0);
    }

    // Frames for [from, to) seconds, and sound beside them on the tracks up to `soundTracks`.
    void append(int fromSecond, int toSecond, int soundTracks = 1) {
        for (int i = fromSecond * frameRate; i < toSecond * frameRate; ++i) {
            auto pixels = std::make_shared<std::vector<std::uint8_t>>(width * height * 3 / 2);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    (*pixels)[std::size_t(y * width + x)] =
                        std::uint8_t((x + y + i * 7) % 220 + 16);
            std::fill(pixels->begin() + width * height, pixels->end(), std::uint8_t(128));
            MovieVideoFrame frame;
            frame.width = width;
            frame.height = height;
            frame.planes[0] = pixels->data();
            frame.planes[1] = pixels->data() + width * height;
            frame.bytesPerRow[0] = frame.bytesPerRow[1] = width;
            frame.presentationTime = frameTime(i);
            frame.storage = pixels;
            const bool taken = writer->appendVideo(frame);
            if (!refusalsAllowed) ASSERT_TRUE(taken);
            for (int track = 0; track < soundTracks; ++track) appendTone(track, i);
        }
    }

    // Only the sound of [from, to) seconds, on the first track.
    void appendSound(int fromSecond, int toSecond) {
        for (int i = fromSecond * frameRate; i < toSecond * frameRate; ++i) appendTone(0, i);
    }

    // A thirtieth of a second of a 440 Hz tone, beside the frame `i`.
    void appendTone(int track, int i) {
        auto tone = std::make_shared<std::vector<float>>(1600 * 2);
        for (int s = 0; s < 1600; ++s) {
            const float v = 0.3f * float(std::sin(2 * M_PI * 440 * (i * 1600 + s) / 48000.0));
            (*tone)[std::size_t(2 * s)] = (*tone)[std::size_t(2 * s + 1)] = v;
        }
        MovieAudioSamples sound;
        sound.samples = tone->data();
        sound.frames = 1600;
        sound.presentationTime = frameTime(i);
        sound.storage = tone;
        const bool taken = writer->appendAudio(track, sound);
        if (!refusalsAllowed) ASSERT_TRUE(taken);
    }

    // Waits until the encoder has taken the first `seconds` of frames and written what it made
    // of them.
    void settle(int seconds) {
        for (int wait = 0; wait < 2000 && writer->videoFramesEncoded() < seconds * frameRate;
             ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(writer->videoFramesEncoded(), seconds * frameRate);
        // Then until the file stops changing: every thread but this one asleep, waiting for
        // work, and the file as it was before they were all seen so.
        const auto state = [&] {
            struct stat info {};
            ::stat(writer->path().c_str(), &info);
            return std::pair{info.st_size, info.st_mtim.tv_sec * second + info.st_mtim.tv_nsec};
        };
        for (int wait = 0; wait < 2000; ++wait) {
            const auto before = state();
            if (othersAsleep() && state() == before) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        FAIL() << "the writer never went idle";
    }

    // Whether every thread of the process but the caller sleeps.
    static bool othersAsleep() {
        const std::string self = std::to_string(::gettid());
        for (const auto& task : fs::directory_iterator("/proc/self/task")) {
            if (task.path().filename() == self) continue;
            std::string line = testmedia::readBytes(task.path() / "stat");
            // "tid (name) S ...": the state follows the name's closing parenthesis.
            const std::size_t name = line.rfind(')');
            if (name == std::string::npos || name + 2 >= line.size()) return false;
            if (line[name + 2] != 'S') return false;
        }
        return true;
    }

    MovieFinishStatus finish() {
        std::promise<MovieFinishStatus> done;
        writer->finishWriting([&](MovieFinishStatus status) { done.set_value(status); });
        return done.get_future().get();
    }

    std::shared_ptr<MovieFileWriter> writer;
    // A writer that failed (a full disk) refuses what comes after.
    bool refusalsAllowed = false;
    // When the frame `i` was taken, in nanoseconds.
    std::function<std::int64_t(int)> frameTime = [](int i) {
        return std::int64_t(i) * second / frameRate;
    };
};

// A finished movie of fragments holding the first `seconds` of the pattern.
bool writeFinishedFragments(const fs::path& file, int seconds, int soundTracks = 1) {
    PatternMovie movie(file, MovieLayout::fragmented, soundTracks);
    movie.append(0, seconds, soundTracks);
    return movie.finish().completed;
}

TEST(MovieRewrite, AFragmentedMovieWrittenAgainIsTheMovieIndexedAtTheEnd) {
    Scratch scratch;
    const fs::path indexed = scratch.path / "indexed.mov";
    const fs::path fragmented = scratch.path / "fragmented.mov";
    for (const auto& [file, layout] :
         {std::pair{indexed, MovieLayout::indexedAtEnd}, {fragmented, MovieLayout::fragmented}}) {
        PatternMovie movie(file, layout);
        movie.append(0, 4);
        const MovieFinishStatus status = movie.finish();
        ASSERT_TRUE(status.completed) << status.failureReason;
        // The writer knows the movie's length as a reader finds it, but for the padding of the
        // last AAC frame, which a reader may count.
        ASSERT_TRUE(movie.writer->samplesEnd());
        EXPECT_NEAR(*movie.writer->samplesEnd(), 4.0, 1e-6);
        EXPECT_NEAR(movieSeconds(file), 4.0, 1024.0 / 48000 + 1e-6);
    }
    rewriteMovieIndexedAtEnd(fragmented);
    EXPECT_NEAR(movieSeconds(fragmented), 4.0, 1024.0 / 48000 + 1e-6);
    EXPECT_FALSE(fs::exists(movieRewriteFile(fragmented)));
    // The same pictures at the same times, the track as long.
    const std::vector<std::string> pictures = packets(indexed, "v");
    ASSERT_EQ(pictures.size(), std::size_t(4 * frameRate));
    EXPECT_EQ(packets(fragmented, "v"), pictures);
    EXPECT_EQ(streamSpan(fragmented, "v"), streamSpan(indexed, "v"));
    // The same sound after its priming packet, which fragments never hold, at the same times;
    // fragments do not keep how much of the last AAC frame is padding, so that frame keeps its
    // whole length.
    std::vector<std::string> sound = packets(indexed, "a");
    std::vector<std::string> rewritten = packets(fragmented, "a");
    ASSERT_GT(sound.size(), 180u);
    ASSERT_EQ(rewritten.size() + 1, sound.size());
    sound.erase(sound.begin());
    // "packet,pts,dts,duration,flags" without its duration and flags.
    const auto timesOf = [](const std::string& line) {
        return line.substr(0, line.rfind(',', line.rfind(',') - 1));
    };
    EXPECT_EQ(timesOf(rewritten.back()), timesOf(sound.back()));
    sound.pop_back();
    rewritten.pop_back();
    EXPECT_EQ(rewritten, sound);
    // The sound's track keeps the name of its source.
    EXPECT_EQ(testmedia::commandOutput("ffprobe -v error -select_streams a -show_entries "
                                       "stream_tags=handler_name -of csv=p=0 '" +
                                       fragmented.string() + "' 2>/dev/null"),
              "microphone\n");
    EXPECT_NEAR(testmedia::lastDecodedVideoSeconds(fragmented), 4.0 - 1.0 / frameRate, 1e-6);
}

// A writer whose process dies leaves the bytes it wrote: they play up to about a fragment before
// the last frame encoded. Written again, a movie cut off part-way is refused and left as it was.
TEST(MovieRewrite, WhatReachedTheDiskPlaysAndACutOffMovieIsNotWrittenAgain) {
    Scratch scratch;
    const fs::path file = scratch.path / "recording.mov";
    PatternMovie movie(file, MovieLayout::fragmented);
    movie.append(0, 6);
    // The encoder has taken every frame: what it wrote is in the file, as after a kill.
    movie.settle(6);
    const fs::path left = scratch.path / "left.mov";
    fs::copy_file(file, left);
    movie.append(6, 8);
    ASSERT_TRUE(movie.finish().completed);

    const double played = testmedia::lastDecodedVideoSeconds(left);
    EXPECT_GE(played, 6.0 - 2.0) << "seconds that play of the 6 s written";
    EXPECT_LT(played, 6.0);

    // Cut in the middle of the 91st picture: the fragment that holds it ends past the file's
    // end, as when the writer dies while writing it.
    constexpr std::size_t kept = 90;
    const std::vector<PacketPlace> places = packetPlaces(file, "v");
    ASSERT_GT(places.size(), kept);
    const fs::path cut = scratch.path / "cut.mov";
    {
        std::ifstream in(file, std::ios::binary);
        std::string bytes(std::size_t(places[kept].position + places[kept].size / 2), '\0');
        in.read(bytes.data(), std::streamsize(bytes.size()));
        std::ofstream(cut, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
    // Every picture before the cut reads.
    const std::vector<std::string> before = packets(cut, "v");
    ASSERT_GE(before.size(), kept);
    EXPECT_THROW(rewriteMovieIndexedAtEnd(cut), MovieWriterError);
    EXPECT_EQ(packets(cut, "v"), before);
    EXPECT_FALSE(fs::exists(movieRewriteFile(cut)));
}

// A sound track that has sent nothing holds neither the header nor the first fragment back, and
// when its sound comes it plays where it was recorded, in the fragments and after the rewrite.
TEST(MovieRewrite, ASoundThatStartsLateKeepsItsPlaceAndHoldsNothingBack) {
    Scratch scratch;
    const fs::path file = scratch.path / "recording.mov";
    PatternMovie movie(file, MovieLayout::fragmented, 2);
    // Two seconds with the first track's sound only.
    movie.append(0, 2, 1);
    movie.settle(2);
    const fs::path early = scratch.path / "early.mov";
    fs::copy_file(file, early);
    EXPECT_GE(testmedia::lastDecodedVideoSeconds(early), 0.5)
        << "what reached the disk before the late sound";
    movie.append(2, 4, 2);
    ASSERT_TRUE(movie.finish().completed);

    const fs::path fragments = scratch.path / "fragments.mov";
    fs::copy_file(file, fragments);
    rewriteMovieIndexedAtEnd(file);
    for (const fs::path& played : {fragments, file}) {
        SCOPED_TRACE(played.filename().string());
        const std::vector<float> first = decodedSound(played, 0);
        const std::vector<float> late = decodedSound(played, 1);
        // The first AAC frame decodes without the one before it, and fades in.
        constexpr double aacFrame = 1024.0 / 48000;
        EXPECT_NEAR(firstSoundSeconds(first), 0.0, aacFrame + 0.002);
        // Its sound begins at 2 s, silent until then.
        EXPECT_NEAR(firstSoundSeconds(late), 2.0, aacFrame + 0.002);
        EXPECT_NEAR(double(late.size()) / 48000, 4.0, 2 * aacFrame);
        EXPECT_NEAR(double(first.size()) / 48000, 4.0, 2 * aacFrame);
    }
}

// The indices of the pictures that begin a fragment: a fragment holds each track's samples
// together, so a picture that does not follow the one before it in the file begins a new one.
std::vector<std::size_t> fragmentFirstPictures(const fs::path& movie) {
    const std::vector<PacketPlace> places = packetPlaces(movie, "v");
    std::vector<std::size_t> firsts;
    for (std::size_t i = 0; i < places.size(); ++i)
        if (i == 0 || places[i].position != places[i - 1].position + places[i - 1].size)
            firsts.push_back(i);
    return firsts;
}

// A sound that comes late and in bursts, as from a busy sound server, moves none of the cuts
// between fragments, which follow the pictures' times, holds no picture back from the disk, and
// leaves the sound as a steady one does: no frame of it stands before the movie's start, where
// a sound that came before the first picture would put its priming frame.
TEST(MovieRewrite, FragmentsFollowThePicturesWhateverTheSoundsPace) {
    Scratch scratch;
    const fs::path steady = scratch.path / "steady.mov";
    {
        PatternMovie movie(steady, MovieLayout::fragmented);
        movie.append(0, 6);
        ASSERT_TRUE(movie.finish().completed);
    }
    const fs::path late = scratch.path / "late.mov";
    PatternMovie movie(late, MovieLayout::fragmented);
    // Two seconds of pictures before any sound comes.
    movie.append(0, 2, 0);
    movie.settle(2);
    const fs::path early = scratch.path / "early.mov";
    fs::copy_file(late, early);
    EXPECT_GE(testmedia::lastDecodedVideoSeconds(early), 1.0)
        << "pictures on the disk before any sound";
    // Then their sound at once, and the rest a second behind the pictures, in bursts.
    movie.appendSound(0, 2);
    movie.append(2, 4, 0);
    movie.appendSound(2, 3);
    movie.append(4, 6, 0);
    movie.appendSound(3, 6);
    ASSERT_TRUE(movie.finish().completed);

    const std::vector<std::size_t> cuts = fragmentFirstPictures(steady);
    // The first fragment goes out with the first picture, the next every half second or so.
    ASSERT_GE(cuts.size(), 10u);
    EXPECT_EQ(cuts[1], 1u);
    EXPECT_EQ(fragmentFirstPictures(late), cuts);
    // The sound's packets at the same times (a fragment's reader may leave the length of a
    // track's first packet out).
    const auto soundTimes = [](const fs::path& played) {
        std::vector<std::string> times = packets(played, "a");
        // "packet,pts,dts,duration,flags" to "packet,pts,dts".
        for (std::string& line : times)
            line.erase(line.find(',', line.find(',', line.find(',') + 1) + 1));
        return times;
    };
    EXPECT_EQ(soundTimes(late), soundTimes(steady));
    for (const fs::path& played : {steady, late})
        EXPECT_EQ(streamSpan(played, "a").rfind("stream,0,", 0), 0u)
            << played.filename() << " " << streamSpan(played, "a");
    // The sound is all there, in its place.
    const std::vector<float> sound = decodedSound(late, 0);
    constexpr double aacFrame = 1024.0 / 48000;
    EXPECT_NEAR(firstSoundSeconds(sound), 0.0, aacFrame + 0.002);
    EXPECT_NEAR(double(sound.size()) / 48000, 6.0, 2 * aacFrame);
}

// Pictures taken unevenly, as a busy machine takes them: each keeps its time, in the fragments
// (the first of a fragment too) and after the rewrite.
TEST(MovieRewrite, PicturesTakenUnevenlyKeepTheirTimes) {
    Scratch scratch;
    const fs::path file = scratch.path / "recording.mov";
    PatternMovie movie(file, MovieLayout::fragmented);
    movie.frameTime = [](int i) {
        return std::int64_t(i) * second / frameRate + (i % 3 == 1 ? 7'000'000 : 0);
    };
    movie.append(0, 4);
    ASSERT_TRUE(movie.finish().completed);
    std::vector<long long> taken;
    for (int i = 0; i < 4 * frameRate; ++i)
        taken.push_back(std::llround(double(movie.frameTime(i)) * 90000 / second));
    const auto times = [](const fs::path& played) {
        std::istringstream lines(testmedia::commandOutput(
            "ffprobe -v error -select_streams v -show_entries packet=pts -of csv=p=0 '" +
            played.string() + "' 2>/dev/null"));
        std::vector<long long> pts;
        for (std::string line; std::getline(lines, line);)
            if (!line.empty()) pts.push_back(std::atoll(line.c_str()));
        std::sort(pts.begin(), pts.end());
        return pts;
    };
    const fs::path fragments = scratch.path / "fragments.mov";
    fs::copy_file(file, fragments);
    rewriteMovieIndexedAtEnd(file);
    EXPECT_EQ(times(fragments), taken);
    EXPECT_EQ(times(file), taken);
}

// The whole bytes of a file.
// A small disk of the test's own: a tmpfs mounted in `folder` when the test may mount one (as
// root); elsewhere a limit on how large the process's files may grow stands in for it.
class SmallDisk {
public:
    explicit SmallDisk(fs::path folder, const std::string& size = "16m")
        : m_folder(std::move(folder)) {
        fs::create_directories(m_folder);
        m_mounted = ::mount("tmpfs", m_folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                            ("size=" + size).c_str()) == 0;
        ::getrlimit(RLIMIT_FSIZE, &m_limit);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~SmallDisk() {
        free();
        std::signal(SIGXFSZ, m_signal);
        if (m_mounted) ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    const fs::path& folder() const { return m_folder; }
    bool mounted() const { return m_mounted; }

    // Leaves `bytes` for what is written next: the disk is filled but for them (in whole pages
    // of the tmpfs). With `exact`, or without the mount, the file `growing` may instead grow
    // only that much past its size now, to the byte, and fails past it.
    void leave(std::int64_t bytes, const fs::path& growing, bool exact) {
        if (exact || !m_mounted) {
            std::error_code none;
            const auto size = fs::exists(growing) ? std::int64_t(fs::file_size(growing, none)) : 0;
            rlimit limited = m_limit;
            limited.rlim_cur = rlim_t(size + bytes);
            ::setrlimit(RLIMIT_FSIZE, &limited);
            return;
        }
        const fs::path filler = m_folder / "filler";
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        const std::vector<char> zeros(1 << 16, 0);
        off_t size = 0;
        for (;;) {
            const ssize_t n = ::write(fd, zeros.data(), zeros.size());
            if (n <= 0) break;
            size += n;
        }
        ASSERT_EQ(errno, ENOSPC);
        ASSERT_EQ(::ftruncate(fd, std::max<off_t>(0, size - off_t(bytes))), 0);
        ::close(fd);
    }
    // The disk's room again.
    void free() {
        ::setrlimit(RLIMIT_FSIZE, &m_limit);
        std::error_code ignored;
        fs::remove(m_folder / "filler", ignored);
    }

private:
    fs::path m_folder;
    bool m_mounted = false;
    rlimit m_limit{};
    void (*m_signal)(int) = SIG_DFL;
};

// A disk that fills at any step of a recording's end never leaves less of the movie to play
// than there was: whatever was whole on the disk stays as it was, byte for byte, and a write
// that fails leaves no part of a box behind it. The disk runs out while the last frames come,
// or as the writer finishes the last fragment.
TEST(MovieRewrite, ADiskThatFillsAtTheEndLeavesWhatPlayedPlaying) {
    Scratch scratch;
    SmallDisk disk(scratch.path / "disk");
    enum class Step { lastFrames, lastFragment };
    // Room to the byte, which ends a write inside a fragment's index or its samples, and room
    // of whole pages on the small disk.
    struct Room {
        std::int64_t bytes;
        bool exact;
    };
    const std::vector<Room> rooms = {{0, true},    {100, true}, {300, true},   {2000, true},
                                     {9000, true}, {0, false},  {8192, false}, {32768, false}};
    int failures = 0;
    for (const Step step : {Step::lastFrames, Step::lastFragment}) {
        for (const auto [bytes, exact] : rooms) {
            SCOPED_TRACE("step " + std::to_string(int(step)) + ", room " + std::to_string(bytes) +
                         (exact ? " exactly" : " on the disk"));
            const fs::path file = disk.folder() / "recording.mov";
            const fs::path before = scratch.path / "before.mov";
            std::error_code ignored;
            fs::remove(file, ignored);
            fs::remove(before, ignored);
            bool completed = false;
            {
                PatternMovie movie(file, MovieLayout::fragmented);
                movie.append(0, 2);
                movie.settle(2);
                fs::copy_file(file, before);
                disk.leave(bytes, file, exact);
                movie.refusalsAllowed = true;
                if (step == Step::lastFrames) movie.append(2, 3);
                const MovieFinishStatus status = movie.finish();
                completed = status.completed;
                if (!completed) ++failures;
            }
            disk.free();
            const std::string was = testmedia::readBytes(before);
            const std::string is = testmedia::readBytes(file);
            ASSERT_GE(is.size(), was.size());
            EXPECT_TRUE(is.compare(0, was.size(), was) == 0) << "the whole fragments as they were";
            const double played = testmedia::lastDecodedVideoSeconds(file);
            EXPECT_GE(played, testmedia::lastDecodedVideoSeconds(before));
            if (completed)
                EXPECT_NEAR(played, (step == Step::lastFrames ? 3.0 : 2.0) - 1.0 / frameRate, 1e-6);
        }
    }
    // The room was too small for some of the ends at least: the failures were met.
    EXPECT_GE(failures, 6);
}

// The end of a movie of pictures alone, whose bytes are the same from run to run: a disk that
// fills in the trailer's index of fragments, after the last fragment, keeps that fragment whole
// and the movie playing to its end; one that fills a byte short of the last fragment keeps the
// movie as it was before it.
TEST(MovieRewrite, ADiskThatFillsInTheTrailerKeepsTheLastFragment) {
    Scratch scratch;
    SmallDisk disk(scratch.path / "disk");
    for (const int seconds : {2, 3}) {
        // The movie's end as it comes with room: where the file stood before the end, and the
        // trailer's index of fragments (mfra), whose last four bytes say its size.
        const fs::path whole = scratch.path / "whole.mov";
        const fs::path before = scratch.path / "before.mov";
        std::error_code ignored;
        fs::remove(whole, ignored);
        fs::remove(before, ignored);
        {
            PatternMovie movie(whole, MovieLayout::fragmented, 0);
            movie.append(0, 2, 0);
            movie.settle(2);
            fs::copy_file(whole, before);
            movie.append(2, seconds, 0);
            ASSERT_TRUE(movie.finish().completed);
        }
        const std::string ended = testmedia::readBytes(whole);
        const std::int64_t started = std::int64_t(fs::file_size(before));
        ASSERT_GT(ended.size(), 16u);
        const auto* last = reinterpret_cast<const unsigned char*>(ended.data() + ended.size() - 4);
        const std::int64_t index = std::int64_t(last[0]) << 24 | std::int64_t(last[1]) << 16 |
                                   std::int64_t(last[2]) << 8 | std::int64_t(last[3]);
        const std::int64_t fragmentsEnd = std::int64_t(ended.size()) - index;
        ASSERT_GT(fragmentsEnd, started);
        ASSERT_EQ(ended.compare(std::size_t(fragmentsEnd) + 4, 4, "mfra"), 0);
        const double playedBefore = testmedia::lastDecodedVideoSeconds(before);
        for (const std::int64_t end : {fragmentsEnd - 1, fragmentsEnd, fragmentsEnd + 1,
                                       fragmentsEnd + index / 2, std::int64_t(ended.size()) - 1}) {
            SCOPED_TRACE(std::to_string(seconds) + " s, room to byte " + std::to_string(end) +
                         " of " + std::to_string(ended.size()));
            const fs::path file = disk.folder() / "recording.mov";
            fs::remove(file, ignored);
            MovieFinishStatus status;
            {
                PatternMovie movie(file, MovieLayout::fragmented, 0);
                movie.append(0, 2, 0);
                movie.settle(2);
                ASSERT_TRUE(testmedia::readBytes(file) == testmedia::readBytes(before))
                    << "the same movie";
                disk.leave(end - started, file, true);
                movie.refusalsAllowed = true;
                movie.append(2, seconds, 0);
                status = movie.finish();
            }
            disk.free();
            EXPECT_FALSE(status.completed);
            const std::string is = testmedia::readBytes(file);
            EXPECT_TRUE(ended.compare(0, is.size(), is) == 0) << "whole fragments as they are";
            if (end < fragmentsEnd) {
                EXPECT_GE(std::int64_t(is.size()), started);
                EXPECT_LE(std::int64_t(is.size()), end);
                EXPECT_GE(testmedia::lastDecodedVideoSeconds(file), playedBefore);
            } else {
                EXPECT_EQ(std::int64_t(is.size()), fragmentsEnd) << "all but the trailer's index";
                EXPECT_NEAR(testmedia::lastDecodedVideoSeconds(file), seconds - 1.0 / frameRate,
                            1e-6);
            }
        }
    }
}

// A rewrite's file that a rewrite still holds is neither taken for one left behind nor written
// over by another rewrite; once let go, it is removed as a leftover.
TEST(MovieRewrite, ARewriteInProgressIsNoLeftover) {
    Scratch scratch;
    const fs::path file = scratch.path / "recording.mov";
    ASSERT_TRUE(writeFinishedFragments(file, 1));
    const std::string fragments = testmedia::readBytes(file);
    const fs::path work = movieRewriteFile(file);
    const int held = ::open(work.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    EXPECT_FALSE(removeAbandonedMovieRewrite(file));
    EXPECT_THROW(rewriteMovieIndexedAtEnd(file), MovieWriterError);
    EXPECT_TRUE(fs::exists(work));
    EXPECT_TRUE(testmedia::readBytes(file) == fragments);
    ::close(held);
    EXPECT_TRUE(removeAbandonedMovieRewrite(file));
    EXPECT_FALSE(fs::exists(work));
}

// The finished movie written again in the background: every reader meanwhile finds a whole
// movie, the fragments or the new one, and one that opened the fragments keeps them whole after
// the new movie took their place. A rewrite told to stop leaves the movie as it was.
TEST(MovieRewrite, ABackgroundRewriteNeverShowsHalfAMovie) {
    Scratch scratch;
    const fs::path file = scratch.path / "recording.mov";
    ASSERT_TRUE(writeFinishedFragments(file, 4));
    const std::string fragments = testmedia::readBytes(file);
    const std::vector<std::string> pictures = packets(file, "v");
    ASSERT_EQ(pictures.size(), std::size_t(4 * frameRate));

    const std::atomic<bool> stop{true};
    EXPECT_THROW(rewriteMovieIndexedAtEnd(file, &stop), MovieWriterError);
    EXPECT_TRUE(testmedia::readBytes(file) == fragments);
    EXPECT_FALSE(fs::exists(movieRewriteFile(file)));

    std::ifstream opened(file, std::ios::binary);
    std::promise<std::string> ended;
    ASSERT_TRUE(rewriteMovieIndexedAtEndInBackground(
        file, [&](const std::string& failure) { ended.set_value(failure); }));
    EXPECT_FALSE(rewriteMovieIndexedAtEndInBackground(file)) << "one rewrite of a movie at a time";
    int reads = 0;
    do {
        EXPECT_EQ(packets(file, "v"), pictures) << "read " << reads;
        ++reads;
    } while (isMovieBeingRewritten(file));
    EXPECT_TRUE(waitForBackgroundMovieRewrites(std::chrono::seconds(60)));
    EXPECT_EQ(ended.get_future().get(), "");
    EXPECT_FALSE(isMovieBeingRewritten(file));
    EXPECT_FALSE(fs::exists(movieRewriteFile(file)));
    EXPECT_FALSE(testmedia::readBytes(file) == fragments) << "the movie took its new form";
    EXPECT_EQ(packets(file, "v"), pictures);
    const std::string kept((std::istreambuf_iterator<char>(opened)),
                           std::istreambuf_iterator<char>());
    EXPECT_TRUE(kept == fragments) << "what a reader opened before";
}

// The child's side of the tests below: writes the movie it is given again, and says how it
// ended in the report file, when one is named; its files may grow only so far, when a limit is
// named. Given the descriptors of a hold, it says how many bytes its new movie holds once it
// first wrote some, on the first, and waits for a byte or the end on the second before it goes
// on.
TEST(MovieRewrite, DISABLED_RewritesTheMovieItIsGiven) {
    const char* movie = std::getenv("VEXELO_TEST_REWRITTEN_MOVIE");
    ASSERT_NE(movie, nullptr);
    if (const char* limit = std::getenv("VEXELO_TEST_REWRITE_FILE_LIMIT")) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited{};
        ::getrlimit(RLIMIT_FSIZE, &limited);
        limited.rlim_cur = rlim_t(std::atoll(limit));
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    }
    const char* report = std::getenv("VEXELO_TEST_REWRITE_REPORT");
    std::function<void(std::int64_t)> hold;
    if (const char* fds = std::getenv("VEXELO_TEST_REWRITE_HOLD")) {
        int held = -1, resume = -1;
        ASSERT_EQ(std::sscanf(fds, "%d,%d", &held, &resume), 2);
        hold = [held, resume, once = true](std::int64_t written) mutable {
            if (!once || written <= 0) return;
            once = false;
            if (::write(held, &written, sizeof written) != sizeof written) return;
            char go = 0;
            while (::read(resume, &go, 1) < 0 && errno == EINTR) {
            }
        };
    }
    try {
        rewriteMovieIndexedAtEnd(movie, nullptr, hold);
        if (report) std::ofstream(report) << "0\n";
    } catch (const MovieRewriteError& error) {
        if (report) std::ofstream(report) << error.bytesWritten << "\n" << error.what();
        throw;
    }
}

// A process of this test program that writes `movie` again, held where the test chooses (after
// its first bytes of the new movie) and killed unless it ended.
class RewriteProcess {
public:
    explicit RewriteProcess(const fs::path& movie, std::vector<std::string> environment = {}) {
        const std::string self = fs::read_symlink("/proc/self/exe").string();
        environment.push_back("VEXELO_TEST_REWRITTEN_MOVIE=" + movie.string());
        int held[2], resume[2];
        if (::pipe2(held, O_CLOEXEC) != 0 || ::pipe2(resume, O_CLOEXEC) != 0) return;
        environment.push_back("VEXELO_TEST_REWRITE_HOLD=" + std::to_string(held[1]) + "," +
                              std::to_string(resume[0]));
        m_pid = ::fork();
        if (m_pid == 0) {
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, 1);
            ::dup2(quiet, 2);
            // The child's ends of the hold outlive the exec.
            ::fcntl(held[1], F_SETFD, 0);
            ::fcntl(resume[0], F_SETFD, 0);
            for (std::string& variable : environment) ::putenv(variable.data());
            ::execl(self.c_str(), self.c_str(), "--gtest_also_run_disabled_tests",
                    "--gtest_filter=MovieRewrite.DISABLED_RewritesTheMovieItIsGiven",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(held[1]);
        ::close(resume[0]);
        m_held = held[0];
        m_resume = resume[1];
    }
    // Killed before its hold is let go, so that a rewrite held is killed where it holds.
    ~RewriteProcess() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_held >= 0) ::close(m_held);
        if (m_resume >= 0) ::close(m_resume);
    }
    pid_t pid() const { return m_pid; }
    // Waits until the rewrite holds after its first bytes of the new movie; how many it wrote,
    // or -1 when it ended first.
    std::int64_t holdPartWay() {
        std::int64_t written = -1;
        ssize_t got;
        do got = ::read(m_held, &written, sizeof written);
        while (got < 0 && errno == EINTR);
        return got == sizeof written ? written : -1;
    }
    // The exit status once it ran to its end; -1 when it did not end by itself.
    int resume() {
        ::close(m_resume);
        m_resume = -1;
        int status = 0;
        const pid_t ended = ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
    int m_held = -1;
    int m_resume = -1;
};

// The names in a folder.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A disk that fills while the finished movie is written again: the rewrite had begun (the disk
// had the room it asks for) and written part of the new movie when another writer took the
// rest; it fails, and leaves the movie as it was and nothing of its copy. Without the right to
// mount a disk of its own, a limit on how large the rewrite's files may grow stands in for it.
TEST(MovieRewrite, ADiskThatFillsDuringTheRewriteLeavesTheMovieAsItWas) {
    Scratch scratch;
    // Room for the movie and the rewrite's margin of 64 MiB.
    SmallDisk disk(scratch.path / "disk", "96m");
    const fs::path file = disk.folder() / "recording.mov";
    ASSERT_TRUE(writeFinishedFragments(file, 20, 2));
    const std::string fragments = testmedia::readBytes(file);
    const fs::path report = scratch.path / "report.txt";
    std::vector<std::string> environment = {"VEXELO_TEST_REWRITE_REPORT=" + report.string()};
    // The file-size limit: some of the movie, well short of all of it.
    const std::int64_t limit = std::int64_t(fragments.size() / 4);
    if (!disk.mounted())
        environment.push_back("VEXELO_TEST_REWRITE_FILE_LIMIT=" + std::to_string(limit));
    std::cout << "[ disk     ] "
              << (disk.mounted() ? "a tmpfs of 96 MiB, filled by another writer part-way"
                                 : "a limit of " + std::to_string(limit) +
                                       " bytes on the rewrite's files (no mount without root)")
              << std::endl;
    if (disk.mounted()) {
        // Without the room it asks for, the rewrite is not begun.
        disk.leave(1 << 20, file, false);
        try {
            rewriteMovieIndexedAtEnd(file);
            ADD_FAILURE() << "the rewrite began";
        } catch (const MovieRewriteError& error) {
            EXPECT_NE(std::string(error.what()).find("the copy needs"), std::string::npos)
                << error.what();
            EXPECT_EQ(error.bytesWritten, 0);
        }
        disk.free();
    }
    std::int64_t partWay = 0;
    int status = 0;
    {
        RewriteProcess rewrite(file, environment);
        ASSERT_GT(rewrite.pid(), 0);
        if (disk.mounted()) {
            partWay = rewrite.holdPartWay();
            ASSERT_GT(partWay, 0) << "the rewrite held part-way";
            disk.leave(0, file, false);
        }
        status = rewrite.resume();
    }
    disk.free();
    EXPECT_NE(status, 0) << "the rewrite did not fail";
    std::istringstream told(testmedia::readBytes(report));
    std::int64_t written = -1;
    told >> written;
    std::string why;
    std::getline(told >> std::ws, why);
    EXPECT_GE(written, std::max<std::int64_t>(partWay, 1)) << "written before it failed: " << why;
    EXPECT_LT(written, std::int64_t(fragments.size()));
    EXPECT_NE(why.find(disk.mounted() ? "No space left" : "File too large"), std::string::npos)
        << why;
    EXPECT_EQ(namesIn(disk.folder()), std::vector<std::string>{"recording.mov"});
    EXPECT_TRUE(testmedia::readBytes(file) == fragments) << "the movie as it was";
}

// What the editor, a save or an export reads of a movie while it is written again: held at its
// first write of the new movie, the rewrite leaves the movie's name to the whole fragments, which
// probe, decode and copy as they are; a reader that opened them keeps them after the new movie
// took the name, and the new one is whole.
TEST(MovieRewrite, WhatIsReadWhileTheRewriteIsPartWayIsAWholeMovie) {
    Scratch scratch;
    const fs::path file = scratch.path / "recording.mov";
    // Long enough that the copy is far from its end when it is held.
    ASSERT_TRUE(writeFinishedFragments(file, 20, 2));
    const std::string fragments = testmedia::readBytes(file);
    const std::vector<std::string> pictures = packets(file, "v");
    ASSERT_EQ(pictures.size(), std::size_t(20 * frameRate));
    const MediaFileInfo probed = probeMediaFile(file, MediaProbeReach::samplesEnd);
    ASSERT_TRUE(probed.samplesEnd);
    std::ifstream opened(file, std::ios::binary);
    std::string head(fragments.size() / 2, '\0');
    opened.read(head.data(), std::streamsize(head.size()));

    RewriteProcess rewrite(file);
    ASSERT_GT(rewrite.pid(), 0);
    const std::int64_t partWay = rewrite.holdPartWay();
    EXPECT_GT(partWay, 0) << "the rewrite's new movie while it is held";
    EXPECT_LT(partWay, std::int64_t(fragments.size() / 2)) << "the rewrite is held near its start";
    const fs::path work = movieRewriteFile(file);

    // The editor's probe, an export's decode of every picture and a save's copy, by name.
    const MediaFileInfo during = probeMediaFile(file, MediaProbeReach::samplesEnd);
    EXPECT_EQ(during.duration, probed.duration);
    EXPECT_EQ(during.samplesEnd, probed.samplesEnd);
    EXPECT_EQ(during.audioStreamNames, probed.audioStreamNames);
    EXPECT_EQ(packets(file, "v"), pictures);
    EXPECT_NEAR(testmedia::lastDecodedVideoSeconds(file), 20.0 - 1.0 / frameRate, 1e-6);
    const fs::path copy = scratch.path / "saved.mov";
    fs::copy_file(file, copy);
    EXPECT_TRUE(testmedia::readBytes(copy) == fragments)
        << "a copy made meanwhile is the whole fragments";

    EXPECT_EQ(rewrite.resume(), 0);
    EXPECT_FALSE(fs::exists(work));
    EXPECT_FALSE(testmedia::readBytes(file) == fragments) << "the movie took its new form";
    EXPECT_EQ(packets(file, "v"), pictures);
    const MediaFileInfo after = probeMediaFile(file, MediaProbeReach::samplesEnd);
    ASSERT_TRUE(after.samplesEnd);
    EXPECT_NEAR(*after.samplesEnd, *probed.samplesEnd, 1024.0 / 48000 + 1e-6);
    const std::string rest((std::istreambuf_iterator<char>(opened)),
                           std::istreambuf_iterator<char>());
    EXPECT_TRUE(head + rest == fragments) << "what a reader opened before";
}

// What happens to a package while its movie is written again, the rewrite held part-way: a
// movie removed is not given back and one put in its place stays; a package renamed, or moved to
// the trash, takes its new movie along; a rewrite killed leaves the fragments. None leaves a copy
// of the movie behind, named or hidden.
TEST(MovieRewrite, WhatBefallsThePackageDuringTheRewriteLeavesNoCopyBehind) {
    enum class Change { removed, replaced, renamed, trashed, killed };
    Scratch scratch;
    const fs::path source = scratch.path / "source.mov";
    // Long enough that the copy is far from its end when it is held.
    ASSERT_TRUE(writeFinishedFragments(source, 20, 2));
    const std::string fragments = testmedia::readBytes(source);
    const std::vector<std::string> pictures = packets(source, "v");
    for (const Change change :
         {Change::removed, Change::replaced, Change::renamed, Change::trashed, Change::killed}) {
        SCOPED_TRACE("change " + std::to_string(int(change)));
        const fs::path package = scratch.path / "Demo.vexelo";
        const fs::path renamed = scratch.path / "Renamed.vexelo";
        const fs::path trashed = scratch.path / "Trash" / "files" / "Demo.vexelo";
        for (const fs::path& folder : {package, renamed, trashed}) fs::remove_all(folder);
        fs::create_directories(package);
        fs::create_directories(trashed.parent_path());
        const fs::path file = package / "recording.mov";
        fs::copy_file(source, file);
        const fs::path other = scratch.path / "other.mov";
        std::ofstream(other) << "another movie";
        fs::path now = package;
        int status = 0;
        {
            RewriteProcess rewrite(file);
            ASSERT_GT(rewrite.pid(), 0);
            const std::int64_t partWay = rewrite.holdPartWay();
            ASSERT_GT(partWay, 0) << "the rewrite held part-way";
            EXPECT_LT(partWay, std::int64_t(fragments.size() / 2));
            if (change == Change::removed) fs::remove(file);
            if (change == Change::replaced) fs::rename(other, file);
            if (change == Change::renamed) fs::rename(package, now = renamed);
            if (change == Change::trashed) fs::rename(package, now = trashed);
            if (change != Change::killed) status = rewrite.resume();
        }
        const fs::path movie = now / "recording.mov";
        switch (change) {
            case Change::removed:
                EXPECT_NE(status, 0);
                EXPECT_EQ(namesIn(now), std::vector<std::string>{});
                break;
            case Change::replaced:
                EXPECT_NE(status, 0);
                EXPECT_EQ(namesIn(now), std::vector<std::string>{"recording.mov"});
                EXPECT_EQ(testmedia::readBytes(movie), "another movie");
                break;
            case Change::renamed:
            case Change::trashed:
                EXPECT_EQ(status, 0);
                EXPECT_FALSE(fs::exists(package));
                EXPECT_EQ(namesIn(now), std::vector<std::string>{"recording.mov"});
                EXPECT_FALSE(testmedia::readBytes(movie) == fragments)
                    << "the movie took its new form";
                EXPECT_EQ(packets(movie, "v"), pictures);
                break;
            case Change::killed:
                EXPECT_EQ(namesIn(now), std::vector<std::string>{"recording.mov"});
                EXPECT_TRUE(testmedia::readBytes(movie) == fragments) << "the movie as it was";
                break;
        }
    }
}

// A movie whose rewrite a quit cut short, still in fragments, is written again when its package
// opens next; one already indexed at the end is left as it is.
TEST(MovieRewrite, OnlyAMovieLeftInFragmentsIsWrittenAgainAtTheNextOpen) {
    Scratch scratch;
    const fs::path left = scratch.path / "left.mov";
    ASSERT_TRUE(writeFinishedFragments(left, 2));
    const fs::path indexed = scratch.path / "indexed.mov";
    fs::copy_file(left, indexed);
    rewriteMovieIndexedAtEnd(indexed);
    const std::string fragments = testmedia::readBytes(left);
    const std::string whole = testmedia::readBytes(indexed);
    std::promise<std::string> ended;
    std::atomic<int> calls{0};
    ASSERT_TRUE(rewriteMovieInFragmentsInBackground(indexed, [&](const std::string&) { ++calls; }));
    ASSERT_TRUE(rewriteMovieInFragmentsInBackground(
        left, [&](const std::string& failure) { ended.set_value(failure); }));
    EXPECT_EQ(ended.get_future().get(), "");
    EXPECT_TRUE(waitForBackgroundMovieRewrites(std::chrono::seconds(60)));
    EXPECT_EQ(calls, 0) << "nothing to say of a movie left alone";
    EXPECT_TRUE(testmedia::readBytes(indexed) == whole);
    EXPECT_TRUE(testmedia::readBytes(left) == whole) << "the same movie, indexed at the end";
    EXPECT_FALSE(testmedia::readBytes(left) == fragments);
}

// The child's side of the test below: hands the movie it is given to a background rewrite and
// ends its process at once.
TEST(MovieRewrite, DISABLED_QuitsRightAfterTheStop) {
    const char* movie = std::getenv("VEXELO_TEST_REWRITTEN_MOVIE");
    ASSERT_NE(movie, nullptr);
    ASSERT_TRUE(rewriteMovieIndexedAtEndInBackground(movie));
}

// A quit right after a short take's stop waits for its movie's rewrite, which ends whole.
TEST(MovieRewrite, AQuitRightAfterTheStopLetsAShortRewriteEnd) {
    Scratch scratch;
    const fs::path file = scratch.path / "recording.mov";
    ASSERT_TRUE(writeFinishedFragments(file, 4));
    const std::string fragments = testmedia::readBytes(file);
    const std::vector<std::string> pictures = packets(file, "v");
    const std::string command = "VEXELO_TEST_REWRITTEN_MOVIE='" + file.string() + "' '" +
                                fs::read_symlink("/proc/self/exe").string() +
                                "' --gtest_also_run_disabled_tests "
                                "--gtest_filter=MovieRewrite.DISABLED_QuitsRightAfterTheStop "
                                ">/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_FALSE(testmedia::readBytes(file) == fragments) << "the movie took its new form";
    EXPECT_EQ(packets(file, "v"), pictures);
    EXPECT_FALSE(fs::exists(movieRewriteFile(file)));
}

// The rewrite's file is made new beside the movie: a link placed where it goes is replaced, not
// written through.
TEST(MovieRewrite, ALinkInThePlaceOfTheRewriteFileIsNotWrittenThrough) {
    Scratch scratch;
    const fs::path file = scratch.path / "recording.mov";
    ASSERT_TRUE(writeFinishedFragments(file, 2));
    const fs::path outside = scratch.path / "outside.txt";
    std::ofstream(outside) << "kept";
    fs::create_symlink(outside, movieRewriteFile(file));
    rewriteMovieIndexedAtEnd(file);
    std::ifstream in(outside);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "kept");
    EXPECT_GT(testmedia::lastDecodedVideoSeconds(file), 1.5);
}

// A movie still being written is written again by nobody: not by a rewrite of this process
// (another window's open of its package), nor by one of another process, which would exchange
// the fragments for a copy of what reached the disk so far while the writer went on into the
// file without a name. Finished, its rewrite runs, and two rewrites of it never run at once.
TEST(MovieRewrite, AMovieStillBeingWrittenIsWrittenAgainByNobody) {
    Scratch scratch;
    const fs::path file = scratch.path / "recording.mov";
    const fs::path report = scratch.path / "report.txt";
    const auto inode = [&file] {
        struct stat info {};
        return ::stat(file.c_str(), &info) == 0 ? info.st_ino : ino_t(0);
    };
    const auto reportText = [&report] {
        return fs::exists(report) ? testmedia::readBytes(report) : std::string("no report");
    };
    {
        PatternMovie movie(file, MovieLayout::fragmented);
        movie.append(0, 3);
        // Fragments of the first seconds are on the disk, and the writer is still writing.
        movie.settle(3);
        const ino_t written = inode();
        try {
            rewriteMovieIndexedAtEnd(file);
            ADD_FAILURE() << "a rewrite of this process ran";
        } catch (const MovieWriterError& error) {
            EXPECT_NE(std::string(error.what()).find("still being written"), std::string::npos)
                << error.what();
        }
        // The open's rewrite, which skips a movie already indexed without a word.
        auto opened = std::make_shared<std::promise<std::string>>();
        std::future<std::string> told = opened->get_future();
        ASSERT_TRUE(rewriteMovieInFragmentsInBackground(
            file, [opened](const std::string& failure) { opened->set_value(failure); }));
        ASSERT_TRUE(waitForBackgroundMovieRewrites(std::chrono::seconds(30)));
        EXPECT_NE(told.wait_for(std::chrono::seconds(0)) == std::future_status::ready
                      ? told.get().find("still being written")
                      : std::string::npos,
                  std::string::npos)
            << "the open's rewrite did not say why it left the movie";
        {
            RewriteProcess other(file, {"VEXELO_TEST_REWRITE_REPORT=" + report.string()});
            ASSERT_GT(other.pid(), 0);
            EXPECT_NE(other.resume(), 0) << "a rewrite of another process ran";
        }
        EXPECT_NE(reportText().find("still being written"), std::string::npos) << reportText();
        EXPECT_EQ(inode(), written) << "the movie was exchanged under its writer";
        EXPECT_FALSE(fs::exists(movieRewriteFile(file)));
        movie.append(3, 5);
        ASSERT_TRUE(movie.finish().completed);
    }
    EXPECT_NEAR(testmedia::lastDecodedVideoSeconds(file), 5.0 - 1.0 / frameRate, 1e-6)
        << "the movie under its name is not the one its writer finished";

    // Finished: one rewrite at a time, wherever it runs: a second is refused while the other
    // holds part-way.
    const fs::path finished = scratch.path / "finished.mov";
    ASSERT_TRUE(writeFinishedFragments(finished, 20, 2));
    const std::vector<std::string> pictures = packets(finished, "v");
    fs::remove(report);
    {
        RewriteProcess other(finished, {"VEXELO_TEST_REWRITE_REPORT=" + report.string()});
        ASSERT_GT(other.pid(), 0);
        ASSERT_GT(other.holdPartWay(), 0) << "the other rewrite held part-way";
        EXPECT_THROW(rewriteMovieIndexedAtEnd(finished), MovieWriterError);
        EXPECT_EQ(other.resume(), 0) << reportText();
    }
    EXPECT_FALSE(fs::exists(movieRewriteFile(finished)));
    EXPECT_EQ(packets(finished, "v"), pictures);
}

}  // namespace
}  // namespace vexelo
