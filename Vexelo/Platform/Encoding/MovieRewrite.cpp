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

#include "Vexelo/Foundation/FileDescriptor.h"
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

// A seek of FFmpeg's I/O on a file's descriptor.
std::int64_t seekFile(int fd, std::int64_t offset, int whence) {
    if (whence == AVSEEK_SIZE) {
        struct stat info {};
        return ::fstat(fd, &info) == 0 ? info.st_size : AVERROR(errno);
    }
    const off_t at = ::lseek(fd, offset, whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : at;
}

// The movie read through its own descriptor, opened beneath the package folder's: a rename
// of the package part-way does not lose it.
struct RewriteInput {
    FileDescriptor fd;
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;

    ~RewriteInput() {
        if (format) avformat_close_input(&format);
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }
    static int read(void* opaque, std::uint8_t* data, int size) {
        const int fd = static_cast<RewriteInput*>(opaque)->fd.get();
        for (;;) {
            const ssize_t n = ::read(fd, data, std::size_t(size));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return AVERROR(errno);
            return n == 0 ? AVERROR_EOF : int(n);
        }
    }
    static std::int64_t seek(void* opaque, std::int64_t offset, int whence) {
        return seekFile(static_cast<RewriteInput*>(opaque)->fd.get(), offset, whence);
    }
    // Opens the demuxer on `fd`; the error's code, or 0.
    int open() {
        constexpr int bufferSize = 1 << 16;
        auto* buffer = static_cast<std::uint8_t*>(av_malloc(bufferSize));
        io = buffer ? avio_alloc_context(buffer, bufferSize, 0, this, &RewriteInput::read, nullptr,
                                         &RewriteInput::seek)
                    : nullptr;
        if (!io) {
            av_free(buffer);
            return AVERROR(ENOMEM);
        }
        format = avformat_alloc_context();
        if (!format) return AVERROR(ENOMEM);
        format->pb = io;
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        // Freed by avformat_open_input when it fails.
        const int code = avformat_open_input(&format, nullptr, nullptr, nullptr);
        if (code < 0) {
            format = nullptr;
            return code;
        }
        // A header that does not say a picture's size (an MPEG-4 part 2 track in fragments):
        // the samples tell it, as the muxer needs it.
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            const AVCodecParameters* track = format->streams[i]->codecpar;
            if (track->codec_type == AVMEDIA_TYPE_VIDEO &&
                (track->width <= 0 || track->height <= 0))
                return std::min(0, avformat_find_stream_info(format, nullptr));
        }
        return 0;
    }
};

// The new file, made beneath the package folder's descriptor. Where the file system offers it,
// it has no name until it is whole (a kill leaves nothing) and is locked before it gets one, so
// that no open of the package takes it for a leftover; it is removed unless it took the
// movie's place.
struct RewriteOutput {
    int folder = -1;
    std::string name;
    FileDescriptor fd;
    bool named = false;
    bool placed = false;
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    // Counts the bytes handed to the file, when set.
    std::int64_t* written = nullptr;

    ~RewriteOutput() {
        // Removed while still locked, so that no open of the package races it for the name.
        if (named && !placed && isOurs()) ::unlinkat(folder, name.c_str(), 0);
        close();
    }
    // Whether the name is still this file.
    bool isOurs() const {
        struct stat opened {
        }, now{};
        return fd.valid() && ::fstat(fd.get(), &opened) == 0 &&
               ::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
               now.st_ino == opened.st_ino && now.st_dev == opened.st_dev;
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
        fd.reset();
    }
    // An unnamed file; false where the file system cannot make one (errno says why).
    bool createUnnamed() {
        fd = FileDescriptor(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644));
        if (!fd.valid()) return false;
        ::flock(fd.get(), LOCK_EX);
        return true;
    }
    // The file under its name at once, for a file system without unnamed files (O_TMPFILE:
    // FUSE, NFS before 4.2, kernels before 3.11). Locked after it was made: an open that took
    // it for a leftover in between leaves another file, or none, under the name, and it is made
    // again.
    void createNamed() {
        for (int attempt = 0; attempt < 8; ++attempt) {
            fd = FileDescriptor(::openat(
                folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
            if (!fd.valid()) {
                const int code = errno;
                throw MovieWriterError(code == EEXIST ? "The movie is already being written again."
                                                      : "The movie could not be written again: " +
                                                            std::string(std::strerror(code)));
            }
            ::flock(fd.get(), LOCK_EX);
            if (isOurs()) {
                named = true;
                return;
            }
            fd.reset();
        }
        throw MovieWriterError("The movie could not be written again: its file was taken away.");
    }
    // The whole unnamed file under its name, still locked.
    void link() {
        if (named) return;
        const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (::linkat(fd.get(), "", folder, name.c_str(), AT_EMPTY_PATH) == 0 ||
                ::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                named = true;
                return;
            }
            const int code = errno;
            // One left by a rewrite that was killed after it named its file.
            if (code == EEXIST && attempt == 0 && removeIfAbandoned()) continue;
            throw MovieWriterError(code == EEXIST ? "The movie is already being written again."
                                                  : "The movie could not be put in place: " +
                                                        std::string(std::strerror(code)));
        }
    }
    bool removeIfAbandoned() const { return removeAbandonedFileAt(folder, name.c_str()); }
    static int write(void* opaque, std::uint8_t* data, int size) {
        auto* self = static_cast<RewriteOutput*>(opaque);
        int done = 0;
        while (done < size) {
            const ssize_t n = ::write(self->fd.get(), data + done, std::size_t(size - done));
            if (n < 0) {
                if (errno == EINTR) continue;
                return AVERROR(errno);
            }
            done += int(n);
            if (self->written) *self->written += n;
        }
        return done;
    }
    static std::int64_t seek(void* opaque, std::int64_t offset, int whence) {
        return seekFile(static_cast<RewriteOutput*>(opaque)->fd.get(), offset, whence);
    }
};

void syncFolder(int folder) {
    const FileDescriptor listing(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (listing.valid()) ::fsync(listing.get());
}

// Whether the opened movie's header lists none of its samples: they are all in fragments.
bool holdsItsSamplesInFragments(AVFormatContext* input) {
    bool tracks = false;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* stream = input->streams[i];
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO &&
            stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
            continue;
        if (stream->nb_frames > 0) return false;
        tracks = true;
    }
    return tracks;
}

void rewriteMovie(const std::filesystem::path& movie, const std::atomic<bool>* cancel,
                  bool onlyFragments, bool* skipped, std::int64_t* written,
                  const std::function<void(std::int64_t)>* progress = nullptr) {
    // Everything below happens beneath the package folder's descriptor: a package renamed or
    // moved to the trash part-way keeps its rewrite, which ends there.
    const std::filesystem::path folderPath =
        movie.parent_path().empty() ? "." : movie.parent_path();
    const FileDescriptor folder(::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    const std::string name = movie.filename().string();
    if (!folder.valid() || name.empty())
        throw MovieWriterError("The movie could not be read: " + std::string(std::strerror(errno)));
    RewriteInput input;
    input.fd = FileDescriptor(
        ::openat(folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    // The movie the rewrite reads; another put in its place meanwhile is not replaced.
    struct stat read {};
    if (!input.fd.valid() || ::fstat(input.fd.get(), &read) != 0)
        throw MovieWriterError("The movie could not be read: " + std::string(std::strerror(errno)));
    if (!S_ISREG(read.st_mode))
        throw MovieWriterError("The movie could not be read: it is not a regular file.");
    // Its writer, or another rewrite, holds it until it is done, in this process or another.
    if (::flock(input.fd.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        throw MovieWriterError("The movie is still being written.");
    ::fcntl(input.fd.get(), F_SETFL, O_RDONLY);
    if (const int code = input.open(); code < 0)
        throw MovieWriterError("The movie could not be read: " + rewriteErrorText(code));
    if (onlyFragments && !holdsItsSamplesInFragments(input.format)) {
        if (skipped) *skipped = true;
        return;
    }

    // The copy needs the movie's size again: one that would leave the disk full, for the
    // package's next save among others, is not begun.
    struct statvfs disk {};
    if (::fstatvfs(folder.get(), &disk) == 0) {
        const double room = double(disk.f_bavail) * double(disk.f_frsize);
        const double needed =
            double(read.st_size) + std::max(64.0 * 1024 * 1024, read.st_size / 20.0);
        if (room < needed)
            throw MovieWriterError("The movie was not written again: the disk has room for " +
                                   std::to_string(std::llround(room / 1e6)) +
                                   " MB, and the copy needs " +
                                   std::to_string(std::llround(needed / 1e6)) + " MB.");
    }
    RewriteOutput output;
    output.folder = folder.get();
    output.name = movieRewriteFile(name).string();
    output.written = written;
    // What an earlier rewrite that did not end left behind; a link is replaced, not followed.
    output.removeIfAbandoned();
    struct stat existing {};
    if (::fstatat(folder.get(), output.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISLNK(existing.st_mode))
            throw MovieWriterError("The movie is already being written again.");
        ::unlinkat(folder.get(), output.name.c_str(), 0);
    }
    if (!output.createUnnamed()) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            throw MovieWriterError("The movie could not be written again: " +
                                   std::string(std::strerror(errno)));
        output.createNamed();
    }
    const bool mpeg4 = lowercase(movie.extension().string()) == ".mp4";
    if (avformat_alloc_output_context2(&output.format, nullptr, mpeg4 ? "mp4" : "mov", nullptr) <
            0 ||
        !output.format)
        throw MovieWriterError("The movie muxer is not available.");
    AVFormatContext* const in = input.format;
    // Input stream → output stream; -1 for what a movie of ours never holds (data, subtitles).
    std::vector<int> streamMap(in->nb_streams, -1);
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        const AVStream* from = in->streams[i];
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
        const int got = av_read_frame(in, packet.get());
        if (got == AVERROR_EOF) break;
        if (got < 0 || (packet->flags & AV_PKT_FLAG_CORRUPT)) {
            av_packet_unref(packet.get());
            throw failed("The movie could not be read: ", got < 0 ? got : AVERROR_INVALIDDATA);
        }
        const int to =
            packet->stream_index >= 0 && unsigned(packet->stream_index) < streamMap.size()
                ? streamMap[std::size_t(packet->stream_index)]
                : -1;
        if (to < 0) {
            av_packet_unref(packet.get());
            continue;
        }
        const AVStream* from = in->streams[packet->stream_index];
        // A fragment's reader leaves a picture's length out; the last one's length is the end
        // of the track.
        if (packet->duration <= 0 && from->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            from->avg_frame_rate.num > 0 && from->avg_frame_rate.den > 0)
            packet->duration = av_rescale_q(1, av_inv_q(from->avg_frame_rate), from->time_base);
        av_packet_rescale_ts(packet.get(), from->time_base, output.format->streams[to]->time_base);
        packet->stream_index = to;
        packet->pos = -1;
        const int put = av_interleaved_write_frame(output.format, packet.get());
        av_packet_unref(packet.get());
        if (put < 0) throw failed("The movie could not be written again: ", put);
        ++copied;
        if (progress && *progress) (*progress)(written ? *written : 0);
    }
    if (copied == 0) throw MovieWriterError("The movie holds no samples.");
    // A reader that meets the file's end where a fragment says more samples lie ends there
    // without an error: every sample the index names must lie within the file.
    const std::int64_t fileSize = avio_size(in->pb);
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        if (streamMap[i] < 0) continue;
        AVStream* from = in->streams[i];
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
    if (::fsync(output.fd.get()) != 0 && errno != EINVAL)
        throw MovieWriterError(std::string("The movie could not be saved: ") +
                               std::strerror(errno));
    output.link();
    const auto isTheMovieRead = [&](const std::string& file) {
        struct stat now {};
        return ::fstatat(folder.get(), file.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
               now.st_ino == read.st_ino && now.st_dev == read.st_dev;
    };
    const auto replaced = [] {
        return MovieWriterError("The movie was replaced or removed while it was written again.");
    };
    // Exchanged with the movie in one step, which fails when the movie is gone (a package
    // removed meanwhile is not given it back); another movie put in its place meanwhile goes back.
    const char* work = output.name.c_str();
    if (::renameat2(folder.get(), work, folder.get(), name.c_str(), RENAME_EXCHANGE) == 0) {
        if (!isTheMovieRead(work)) {
            ::renameat2(folder.get(), work, folder.get(), name.c_str(), RENAME_EXCHANGE);
            throw replaced();
        }
        output.placed = true;
        // The fragments: readers that opened them keep them until they close.
        ::unlinkat(folder.get(), work, 0);
    } else if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
        // A file system that cannot exchange names.
        if (!isTheMovieRead(name)) throw replaced();
        if (::renameat(folder.get(), work, folder.get(), name.c_str()) != 0) {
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
    syncFolder(folder.get());
}

}  // namespace

std::filesystem::path movieRewriteFile(const std::filesystem::path& movie) {
    return movie.parent_path() / ("." + movie.filename().string() + ".indexing");
}

bool removeAbandonedMovieRewrite(const std::filesystem::path& movie) {
    // A rewrite still running holds its file locked.
    return removeAbandonedFile(movieRewriteFile(movie));
}

void rewriteMovieIndexedAtEnd(const std::filesystem::path& movie, const std::atomic<bool>* cancel,
                              const std::function<void(std::int64_t)>& progress) {
    std::int64_t written = 0;
    try {
        rewriteMovie(movie, cancel, false, nullptr, &written, &progress);
    } catch (const MovieWriterError& error) {
        throw MovieRewriteError(error.what(), written);
    }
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

    bool start(const std::filesystem::path& movie, bool onlyFragments,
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
                worker.thread =
                    std::thread([this, movie, key, flag, onlyFragments, done = std::move(done)] {
                        std::string failure;
                        bool skipped = false;
                        try {
                            rewriteMovie(movie, &m_cancel, onlyFragments, &skipped, nullptr);
                        } catch (const std::exception& error) {
                            failure = error.what();
                        }
                        if (done && !skipped) done(failure);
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
    return BackgroundRewrites::shared().start(movie, false, std::move(done));
}

bool rewriteMovieInFragmentsInBackground(const std::filesystem::path& movie,
                                         std::function<void(const std::string& failure)> done) {
    return BackgroundRewrites::shared().start(movie, true, std::move(done));
}

bool isMovieBeingRewritten(const std::filesystem::path& movie) {
    return BackgroundRewrites::shared().running(movie);
}

bool waitForBackgroundMovieRewrites(std::chrono::nanoseconds timeout) {
    return BackgroundRewrites::shared().wait(timeout);
}

}  // namespace vexelo
