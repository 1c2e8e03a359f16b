// A movie written again with its samples unchanged and one index at the end: the form a
// fragmented recording takes once it is finished.

#include "Vexelo/Platform/Encoding/MovieFileWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
}

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "Vexelo/Foundation/PackageFile.h"

namespace vexelo {

namespace {

std::string rewriteErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

std::string lowercase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

struct InputClose {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct PacketRelease {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

// The new file: created, never opened through a link or over another file, and removed unless
// it took the movie's place.
struct RewriteOutput {
    std::filesystem::path path;
    int fd = -1;
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    bool placed = false;

    ~RewriteOutput() {
        // Removed while still locked, so that no open of the package races it for the name.
        if (!placed && !path.empty()) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
        close();
    }
    void close() {
        if (format) {
            avformat_free_context(format);
            format = nullptr;
        }
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
    static int write(void* opaque, std::uint8_t* data, int size) {
        const int fd = static_cast<RewriteOutput*>(opaque)->fd;
        int written = 0;
        while (written < size) {
            const ssize_t n = ::write(fd, data + written, std::size_t(size - written));
            if (n < 0) {
                if (errno == EINTR) continue;
                return AVERROR(errno);
            }
            written += int(n);
        }
        return written;
    }
    static std::int64_t seek(void* opaque, std::int64_t offset, int whence) {
        const int fd = static_cast<RewriteOutput*>(opaque)->fd;
        if (whence == AVSEEK_SIZE) {
            struct stat info {};
            return ::fstat(fd, &info) == 0 ? info.st_size : AVERROR(errno);
        }
        const off_t at = ::lseek(fd, offset, whence & ~AVSEEK_FORCE);
        return at < 0 ? AVERROR(errno) : at;
    }
};

void syncFolder(const std::filesystem::path& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::filesystem::path movieRewriteFile(const std::filesystem::path& movie) {
    return movie.parent_path() / ("." + movie.filename().string() + ".indexing");
}

bool removeAbandonedMovieRewrite(const std::filesystem::path& movie) {
    // A rewrite still running holds its file locked.
    return removeAbandonedFile(movieRewriteFile(movie));
}

void rewriteMovieIndexedAtEnd(const std::filesystem::path& movie, const std::atomic<bool>* cancel) {
    // The movie the rewrite reads; another put in its place meanwhile is not replaced.
    struct stat read {};
    if (::stat(movie.c_str(), &read) != 0)
        throw MovieWriterError("The movie could not be read: " + std::string(std::strerror(errno)));
    // The copy needs the movie's size again: one that would leave the disk full, for the
    // package's next save among others, is not begun.
    const std::filesystem::path folder = movie.parent_path().empty() ? "." : movie.parent_path();
    struct statvfs disk {};
    if (::statvfs(folder.c_str(), &disk) == 0) {
        const double room = double(disk.f_bavail) * double(disk.f_frsize);
        const double needed =
            double(read.st_size) + std::max(64.0 * 1024 * 1024, read.st_size / 20.0);
        if (room < needed)
            throw MovieWriterError("The movie was not written again: the disk has room for " +
                                   std::to_string(std::llround(room / 1e6)) +
                                   " MB, and the copy needs " +
                                   std::to_string(std::llround(needed / 1e6)) + " MB.");
    }
    AVFormatContext* opened = nullptr;
    if (const int code = avformat_open_input(&opened, movie.c_str(), nullptr, nullptr); code < 0)
        throw MovieWriterError("The movie could not be read: " + rewriteErrorText(code));
    const std::unique_ptr<AVFormatContext, InputClose> input(opened);

    RewriteOutput output;
    const bool mpeg4 = lowercase(movie.extension().string()) == ".mp4";
    if (avformat_alloc_output_context2(&output.format, nullptr, mpeg4 ? "mp4" : "mov", nullptr) <
            0 ||
        !output.format)
        throw MovieWriterError("The movie muxer is not available.");
    // Input stream → output stream; -1 for what a movie of ours never holds (data, subtitles).
    std::vector<int> streamMap(input->nb_streams, -1);
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* from = input->streams[i];
        if (from->codecpar->codec_type != AVMEDIA_TYPE_VIDEO &&
            from->codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
            continue;
        AVStream* to = avformat_new_stream(output.format, nullptr);
        if (!to || avcodec_parameters_copy(to->codecpar, from->codecpar) < 0)
            throw MovieWriterError("Out of memory.");
        to->time_base = from->time_base;
        // The tracks' names (a sound's source) go along.
        if (av_dict_copy(&to->metadata, from->metadata, 0) < 0)
            throw MovieWriterError("Out of memory.");
        // AAC's frames are 1024 samples; a reader of fragments does not say so, and the muxer
        // needs it for the sound's length.
        if (to->codecpar->codec_id == AV_CODEC_ID_AAC && to->codecpar->frame_size <= 0)
            to->codecpar->frame_size = 1024;
        streamMap[i] = to->index;
    }
    if (output.format->nb_streams == 0) throw MovieWriterError("The movie has no tracks.");
    output.format->max_interleave_delta = AV_TIME_BASE;

    output.path = movieRewriteFile(movie);
    // What an earlier rewrite that did not end left behind; a link is replaced, not followed.
    removeAbandonedMovieRewrite(movie);
    std::error_code ignored;
    if (std::filesystem::is_symlink(output.path, ignored))
        std::filesystem::remove(output.path, ignored);
    output.fd =
        ::open(output.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (output.fd < 0) {
        const int code = errno;
        output.path.clear();
        throw MovieWriterError(code == EEXIST ? "The movie is already being written again."
                                              : "The movie could not be written again: " +
                                                    std::string(std::strerror(code)));
    }
    // Held until the file is in place or gone: an open of the package takes only a file no
    // rewrite holds for one left behind.
    ::flock(output.fd, LOCK_EX);
    constexpr int ioBufferSize = 1 << 16;
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(ioBufferSize));
    output.io = avio_alloc_context(buffer, ioBufferSize, 1, &output, nullptr, &RewriteOutput::write,
                                   &RewriteOutput::seek);
    if (!output.io) {
        av_free(buffer);
        throw MovieWriterError("Out of memory.");
    }
    output.io->seekable = AVIO_SEEKABLE_NORMAL;
    output.format->pb = output.io;
    output.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    const auto failed = [&](const std::string& what, int code) {
        return MovieWriterError(what + rewriteErrorText(code));
    };
    if (const int code = avformat_write_header(output.format, nullptr); code < 0)
        throw failed("The movie could not be written again: ", code);

    const std::unique_ptr<AVPacket, PacketRelease> packet(av_packet_alloc());
    std::int64_t copied = 0;
    for (;;) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            throw MovieWriterError("The movie was not written again: the rewrite was stopped.");
        const int read = av_read_frame(input.get(), packet.get());
        if (read == AVERROR_EOF) break;
        if (read < 0 || (packet->flags & AV_PKT_FLAG_CORRUPT)) {
            av_packet_unref(packet.get());
            throw failed("The movie could not be read: ", read < 0 ? read : AVERROR_INVALIDDATA);
        }
        const int to =
            packet->stream_index >= 0 && unsigned(packet->stream_index) < streamMap.size()
                ? streamMap[std::size_t(packet->stream_index)]
                : -1;
        if (to < 0) {
            av_packet_unref(packet.get());
            continue;
        }
        const AVStream* from = input->streams[packet->stream_index];
        // A fragment's reader leaves a picture's length out; the last one's length is the end
        // of the track.
        if (packet->duration <= 0 && from->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            from->avg_frame_rate.num > 0 && from->avg_frame_rate.den > 0)
            packet->duration = av_rescale_q(1, av_inv_q(from->avg_frame_rate), from->time_base);
        av_packet_rescale_ts(packet.get(), from->time_base, output.format->streams[to]->time_base);
        packet->stream_index = to;
        packet->pos = -1;
        const int written = av_interleaved_write_frame(output.format, packet.get());
        av_packet_unref(packet.get());
        if (written < 0) throw failed("The movie could not be written again: ", written);
        ++copied;
    }
    if (copied == 0) throw MovieWriterError("The movie holds no samples.");
    // A reader that meets the file's end where a fragment says more samples lie ends there
    // without an error: every sample the index names must lie within the file.
    const std::int64_t fileSize = avio_size(input->pb);
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        if (streamMap[i] < 0) continue;
        AVStream* from = input->streams[i];
        const int entries = avformat_index_get_entries_count(from);
        for (int e = 0; e < entries; ++e) {
            const AVIndexEntry* entry = avformat_index_get_entry(from, e);
            if (entry && fileSize >= 0 && entry->pos + entry->size > fileSize)
                throw MovieWriterError(
                    "The movie could not be read: it ends part-way through its samples.");
        }
    }
    if (const int code = av_write_trailer(output.format); code < 0)
        throw failed("The movie could not be written again: ", code);
    avio_flush(output.io);
    if (output.io->error < 0)
        throw failed("The movie could not be written again: ", output.io->error);
    if (::fsync(output.fd) != 0 && errno != EINVAL)
        throw MovieWriterError(std::string("The movie could not be saved: ") +
                               std::strerror(errno));
    const auto isTheMovieRead = [&](const std::filesystem::path& file) {
        struct stat now {};
        return ::lstat(file.c_str(), &now) == 0 && now.st_ino == read.st_ino &&
               now.st_dev == read.st_dev;
    };
    const auto replaced = [] {
        return MovieWriterError("The movie was replaced or removed while it was written again.");
    };
    // Exchanged with the movie in one step, which fails when the movie is gone (a package
    // removed meanwhile is not given it back); another movie put in its place meanwhile goes back.
    if (::renameat2(AT_FDCWD, output.path.c_str(), AT_FDCWD, movie.c_str(), RENAME_EXCHANGE) == 0) {
        if (!isTheMovieRead(output.path)) {
            ::renameat2(AT_FDCWD, output.path.c_str(), AT_FDCWD, movie.c_str(), RENAME_EXCHANGE);
            throw replaced();
        }
        output.placed = true;
        // The fragments: readers that opened them keep them until they close.
        ::unlink(output.path.c_str());
    } else if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
        // A file system that cannot exchange names.
        if (!isTheMovieRead(movie)) throw replaced();
        if (::rename(output.path.c_str(), movie.c_str()) != 0) {
            const int code = errno;
            throw MovieWriterError("The movie could not be put in place: " +
                                   std::string(std::strerror(code)));
        }
        output.placed = true;
    } else {
        const int code = errno;
        if (code == ENOENT) throw replaced();
        throw MovieWriterError("The movie could not be put in place: " +
                               std::string(std::strerror(code)));
    }
    output.close();
    syncFolder(movie.parent_path());
}

namespace {

// The rewrites running on threads of their own. The process's end waits a moment for them,
// then stops them: each leaves its movie as it was (its fragments play) and removes its file.
constexpr std::chrono::seconds quitWait{3};

class BackgroundRewrites {
public:
    static BackgroundRewrites& shared() {
        static BackgroundRewrites rewrites;
        return rewrites;
    }
    ~BackgroundRewrites() {
        // A quit soon after a short take lets its rewrite end; a long one is stopped.
        wait(quitWait);
        m_cancel = true;
        std::vector<Worker> workers;
        {
            std::lock_guard lock(m_mutex);
            workers.swap(m_workers);
        }
        for (Worker& worker : workers)
            if (worker.thread.joinable()) worker.thread.join();
    }

    bool start(const std::filesystem::path& movie,
               std::function<void(const std::string& failure)> done) {
        std::vector<Worker> ended;
        bool started = false;
        {
            std::lock_guard lock(m_mutex);
            // Threads of rewrites that ended are let go of as the next one starts.
            for (auto it = m_workers.begin(); it != m_workers.end();) {
                if (*it->ended) {
                    ended.push_back(std::move(*it));
                    it = m_workers.erase(it);
                } else {
                    ++it;
                }
            }
            const std::string key = movie.lexically_normal().string();
            if (!m_running.count(key)) {
                m_running.insert(key);
                auto flag = std::make_shared<std::atomic<bool>>(false);
                Worker worker;
                worker.ended = flag;
                worker.thread = std::thread([this, movie, key, flag, done = std::move(done)] {
                    std::string failure;
                    try {
                        rewriteMovieIndexedAtEnd(movie, &m_cancel);
                    } catch (const std::exception& error) {
                        failure = error.what();
                    }
                    if (done) done(failure);
                    {
                        std::lock_guard lock(m_mutex);
                        m_running.erase(key);
                        *flag = true;
                    }
                    m_ended.notify_all();
                });
                m_workers.push_back(std::move(worker));
                started = true;
            }
        }
        for (Worker& worker : ended) worker.thread.join();
        return started;
    }
    bool running(const std::filesystem::path& movie) const {
        std::lock_guard lock(m_mutex);
        return m_running.count(movie.lexically_normal().string()) > 0;
    }
    bool wait(std::chrono::nanoseconds timeout) {
        std::unique_lock lock(m_mutex);
        return m_ended.wait_for(lock, timeout, [&] { return m_running.empty(); });
    }

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> ended;
    };
    mutable std::mutex m_mutex;
    std::condition_variable m_ended;
    std::set<std::string> m_running;
    std::vector<Worker> m_workers;
    std::atomic<bool> m_cancel{false};
};

}  // namespace

bool rewriteMovieIndexedAtEndInBackground(const std::filesystem::path& movie,
                                          std::function<void(const std::string& failure)> done) {
    return BackgroundRewrites::shared().start(movie, std::move(done));
}

bool isMovieBeingRewritten(const std::filesystem::path& movie) {
    return BackgroundRewrites::shared().running(movie);
}

bool waitForBackgroundMovieRewrites(std::chrono::nanoseconds timeout) {
    return BackgroundRewrites::shared().wait(timeout);
}

}  // namespace vexelo
