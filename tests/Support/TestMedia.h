#pragma once

// Small media files made at test time: a scratch folder that cleans up after itself, raw file
// writes, 16-bit PCM WAV files with exactly the samples given, and the ffmpeg command-line tool
// for movies and pictures.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

extern char** environ;

namespace vexelo::testmedia {

class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vexelo-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(std::string_view name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// What a shell command prints on its standard output.
inline std::string commandOutput(const std::string& command) {
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer;
        std::size_t n;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            output.append(buffer.data(), n);
        ::pclose(pipe);
    }
    return output;
}

// The time of the last video frame of `movie` that decodes, in seconds; -1 when none does.
inline double lastDecodedVideoSeconds(const std::filesystem::path& movie) {
    std::istringstream times(commandOutput(
        "ffprobe -v quiet -select_streams v:0 -show_entries frame=pts_time -of csv=p=0 '" +
        movie.string() + "' 2>/dev/null"));
    double last = -1;
    for (std::string line; std::getline(times, line);)
        if (!line.empty()) last = std::max(last, std::atof(line.c_str()));
    return last;
}

inline void writeBytes(const std::filesystem::path& file, std::string_view bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

inline std::string readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return std::move(contents).str();
}

// A 16-bit PCM WAV file; `samples` are interleaved frames of `channels` samples.
inline void writeWAV(const std::filesystem::path& file, int sampleRate, int channels,
                     const std::vector<std::int16_t>& samples) {
    std::string bytes;
    const auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    const auto u16 = [&](std::uint16_t v) {
        bytes += static_cast<char>(v & 0xFF);
        bytes += static_cast<char>(v >> 8);
    };
    const auto dataSize = static_cast<std::uint32_t>(samples.size() * 2);
    bytes += "RIFF";
    u32(36 + dataSize);
    bytes += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(static_cast<std::uint16_t>(channels));
    u32(static_cast<std::uint32_t>(sampleRate));
    u32(static_cast<std::uint32_t>(sampleRate * channels * 2));
    u16(static_cast<std::uint16_t>(channels * 2));
    u16(16);
    bytes += "data";
    u32(dataSize);
    for (std::int16_t s : samples) u16(static_cast<std::uint16_t>(s));
    writeBytes(file, bytes);
}

// Runs ffmpeg quietly with these arguments (after "-y -loglevel error"); true when it succeeded
// and wrote something.
inline bool runFFmpeg(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {"ffmpeg", "-nostdin", "-y", "-loglevel", "error"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A movie's copy in fragments at `fragments`, and the same indexed at the end at `indexed`, as
// a recording stands before and after its rewrite.
inline bool makeFragmentedAndIndexed(const std::filesystem::path& movie,
                                     const std::filesystem::path& fragments,
                                     const std::filesystem::path& indexed) {
    return runFFmpeg({"-i", movie.string(), "-c", "copy", "-movflags", "+frag_keyframe+delay_moov",
                      fragments.string()}) &&
           runFFmpeg({"-i", fragments.string(), "-c", "copy", indexed.string()});
}

// Whether this process still holds open a file that was at `file` and has no name any more.
inline bool holdsRemovedFile(const std::filesystem::path& file) {
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code gone;
        if (std::filesystem::read_symlink(fd.path(), gone).string() == file.string() + " (deleted)")
            return true;
    }
    return false;
}

// A movie of `seconds` of a 320×240 test picture; with `withAudio`, a 440 Hz tone beside it.
inline bool makeMovie(const std::filesystem::path& file, double seconds, bool withAudio,
                      int width = 320, int height = 240) {
    std::vector<std::string> args = {"-f", "lavfi", "-i",
                                     "testsrc=size=" + std::to_string(width) + "x" +
                                         std::to_string(height) +
                                         ":rate=10:duration=" + std::to_string(seconds)};
    if (withAudio) {
        args.insert(args.end(),
                    {"-f", "lavfi", "-i",
                     "sine=frequency=440:sample_rate=48000:duration=" + std::to_string(seconds)});
    }
    args.insert(args.end(), {"-c:v", "mpeg4"});
    if (withAudio) args.insert(args.end(), {"-c:a", "aac", "-shortest"});
    args.push_back(file.string());
    return runFFmpeg(args);
}

// A still picture of the given size in the format of the file's extension.
inline bool makePicture(const std::filesystem::path& file, int width, int height) {
    return runFFmpeg({"-f", "lavfi", "-i",
                      "color=c=red:size=" + std::to_string(width) + "x" + std::to_string(height),
                      "-frames:v", "1", file.string()});
}

// Makes the movie's header lie about its length: every "mvhd", "tkhd" and "mdhd" box of version
// 0 is made to state `ticks`, its samples unchanged. Returns how many boxes were changed, so a
// caller can check that each box the movie has was found (a tag in the samples would show as
// one too many).
inline int stateMovieDuration(const std::filesystem::path& file, std::uint32_t ticks) {
    std::string bytes = readBytes(file);
    // Where the duration sits after each box's type, in its version 0 layout.
    const std::pair<std::string_view, std::size_t> boxes[] = {
        {"mvhd", 16}, {"tkhd", 20}, {"mdhd", 16}};
    int changed = 0;
    for (const auto& [type, offset] : boxes)
        for (std::size_t at = bytes.find(type); at != std::string::npos;
             at = bytes.find(type, at + 4)) {
            if (at + 4 + offset + 4 > bytes.size() || bytes[at + 4] != 0) continue;
            for (int i = 0; i < 4; ++i)
                bytes[at + 4 + offset + std::size_t(i)] = char((ticks >> (24 - 8 * i)) & 0xff);
            ++changed;
        }
    writeBytes(file, bytes);
    return changed;
}

}  // namespace vexelo::testmedia
