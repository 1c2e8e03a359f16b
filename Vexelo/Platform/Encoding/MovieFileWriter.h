#pragma once

// A QuickTime or MPEG-4 movie written as it is recorded: one video track (H.264 through libx264
// or HEVC through libx265) and any number of AAC tracks, or AAC tracks alone (a picture size of
// 0 × 0). Samples are queued to threads of the
// writer's own: one converts frames into the encoder's format a frame or two ahead, one encodes
// the video in order, one the audio tracks beside it; both mux what they encode. A full queue
// refuses a sample instead of blocking the caller. The file is created new: an existing file is
// never replaced. The writer holds it with an exclusive flock(2) until the movie is complete.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct AVFrame;

namespace vexelo {

struct MovieWriterError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Why a writer refuses `path`: a movie is never written over an existing file.
std::string existingMovieFileReason(const std::filesystem::path& path);

enum class MovieVideoCodec { h264, hevc };

// The muxer: "mov" or "mp4".
enum class MovieContainer { quickTime, mpeg4 };

// Where the movie's index goes.
enum class MovieLayout {
    // One index, written when the movie is finished: a movie cut off before then does not play.
    indexedAtEnd,
    // Fragments of about a second, each indexed as it is written, so that what reached the disk
    // plays when the writer's process dies; the first goes out with the first packet, whatever
    // the other tracks do. Every sound track begins at the movie's start, silent until its first
    // sample. Each fragment starts on its way to the disk as it is cut, so that the last sync
    // finds little left to write, however long the take. rewriteMovieIndexedAtEnd makes the
    // finished movie an indexedAtEnd one.
    fragmented,
};

enum class MoviePixelFormat {
    // A luma plane and an interleaved CbCr plane, 4:2:0, video range.
    nv12VideoRange,
    // 32 bits a pixel, bytes B, G, R, A.
    bgra,
};

struct MovieVideoTrackSettings {
    MovieVideoCodec codec = MovieVideoCodec::h264;
    int width = 0;
    int height = 0;
    std::int64_t averageBitRate = 0;
    // The rate the encoder plans for; frames keep their own times.
    int frameRate = 30;
    // The encoder's speed preset ("veryfast" ...); empty takes the writer's default.
    std::string preset;
    // Encoder threads; 0 lets the encoder choose.
    int threads = 0;
    // Frames the encoder looks ahead at most, each a picture it holds; 0 takes the preset's. At
    // one or two, libx264 makes no B-frames either.
    int lookahead = 0;
    // Frames from one key frame to the next at most; 0 takes the encoder's default.
    int keyFrameInterval = 0;
    // Threads of the colour conversion of 32-bit frames; 0 picks by the picture size.
    int conversionThreads = 0;
    // The frames come as 32-bit pixels of this size: their conversion is set up, and its
    // pictures paged in, as writing starts rather than at the first frame.
    bool preparesBGRAConversion = false;
};

struct MovieAudioTrackSettings {
    int sampleRate = 48000;
    int channels = 2;
    std::int64_t bitRate = 192000;
    // Stored as the track's handler name, so that readers find a source's track by what it
    // holds rather than by its place; empty stores none.
    std::string name;
};

struct MovieVideoFrame {
    MoviePixelFormat format = MoviePixelFormat::nv12VideoRange;
    int width = 0;
    int height = 0;
    const std::uint8_t* planes[2] = {nullptr, nullptr};
    int bytesPerRow[2] = {0, 0};
    // Host-clock nanoseconds.
    std::int64_t presentationTime = 0;
    // Keeps the planes alive until the encoder has taken them.
    std::shared_ptr<const void> storage;
};

// A frame its caller converted into the encoder's own format (MovieFileWriter::convertVideo),
// to be queued with appendConvertedVideo. Holds its picture until the encoder has taken it.
struct MovieConvertedFrame {
    std::shared_ptr<AVFrame> picture;
    // Host-clock nanoseconds.
    std::int64_t presentationTime = 0;
    // A picture from MovieFileWriter::blankPicture: its planes for the caller to fill (luma and
    // interleaved chroma, or luma, Cb and Cr when `threePlanes`).
    std::uint8_t* planes[3] = {nullptr, nullptr, nullptr};
    int bytesPerRow[3] = {0, 0, 0};
    bool threePlanes = false;
};

struct MovieAudioSamples {
    // Interleaved 32-bit floats.
    const float* samples = nullptr;
    std::int64_t frames = 0;
    int channels = 2;
    int sampleRate = 48000;
    std::int64_t presentationTime = 0;
    std::shared_ptr<const void> storage;
};

struct MovieWriterLimits {
    int videoQueue = 8;
    int audioQueue = 64;
};

// Frames of this size the video queue holds: about a second at 1080p, to ride out a busy
// moment, but never more than about 96 MB of pictures.
int movieVideoQueueLimit(int width, int height);

struct MovieFinishStatus {
    bool completed = false;
    // Why the movie is not complete; empty when it is.
    std::string failureReason;
    std::int64_t videoFramesWritten = 0;
};

class MovieFileWriter {
public:
    enum class Status { unknown, writing, completed, failed, cancelled };

    // Creates the file; throws MovieWriterError when it exists or cannot be created. Video
    // settings of size 0 × 0 with at least one audio track make a movie of sound only: it takes
    // no frames and is complete without any.
    MovieFileWriter(std::filesystem::path path, MovieVideoTrackSettings video,
                    std::vector<MovieAudioTrackSettings> audio, MovieWriterLimits limits = {},
                    MovieContainer container = MovieContainer::quickTime,
                    MovieLayout layout = MovieLayout::indexedAtEnd);
    // Cancels writing that has not finished. A file that never got its header is removed: it is
    // this writer's own and holds nothing.
    ~MovieFileWriter();
    MovieFileWriter(const MovieFileWriter&) = delete;
    MovieFileWriter& operator=(const MovieFileWriter&) = delete;

    // Opens the encoders and writes the header; throws MovieWriterError.
    void startWriting();
    // Times before `sourceTime` (host-clock nanoseconds) are cut; `sourceTime` is the movie's 0.
    void startSession(std::int64_t sourceTime);

    Status status() const;
    std::string errorDescription() const;

    bool isReadyForMoreVideo() const;
    // Waits at most `timeout` for the video queue to take a frame again (or for writing to end);
    // returns isReadyForMoreVideo().
    bool waitForVideoSpace(std::chrono::nanoseconds timeout) const;
    bool isReadyForMoreAudio(int track) const;
    // False when not writing, before the session, or when the queue is full (counted dropped).
    bool appendVideo(MovieVideoFrame frame);
    // Converts a 32-bit frame of the movie's size into a picture of the encoder's format on the
    // calling thread, as the writer's conversion thread would, so that its encoder thread only
    // encodes it: callers drawing frames on several threads convert them there, ahead of the
    // encoder. Safe from several threads at once. A frame of another format or size, or a writer
    // that is not writing, gives an empty picture (append it with appendVideo instead); a
    // conversion that fails throws MovieWriterError.
    MovieConvertedFrame convertVideo(const MovieVideoFrame& frame);
    // A picture of the encoder's size and format, its pixels as last left, for a caller that
    // draws its frames straight in that format: fill its planes, then queue it with
    // appendConvertedVideo. Safe from several threads at once. Empty when not writing or out of
    // memory.
    MovieConvertedFrame blankPicture();
    // Queues a frame convertVideo made, or a picture from blankPicture filled; as appendVideo
    // otherwise.
    bool appendConvertedVideo(MovieConvertedFrame frame);
    bool appendAudio(int track, MovieAudioSamples samples);

    // Encodes what is queued, completes the movie and calls `completion` on the encoder thread;
    // the completion may let go of the writer.
    void finishWriting(std::function<void(MovieFinishStatus)> completion);
    // Stops encoding: what is still queued is dropped and what was muxed is completed as a movie.
    void cancelWriting();

    // Where the samples written so far end, over the tracks, in seconds of the movie: once
    // writing completed, the movie's length as a reader finds it, known without reading the file.
    std::optional<double> samplesEnd() const;
    // The same over the picture's track alone; none before a picture was written.
    std::optional<double> pictureSamplesEnd() const;
    std::int64_t videoFramesEncoded() const;
    std::int64_t videoFramesDropped() const;
    std::int64_t audioBuffersDropped() const;
    const std::filesystem::path& path() const { return m_path; }
    MovieLayout layout() const;

private:
    struct Encoder;
    std::filesystem::path m_path;
    std::unique_ptr<Encoder> m_encoder;
};

// Writes the movie at `movie` again, its samples as they are, with one index at the end (as an
// indexedAtEnd writer makes it), in a file of its own that takes the old file's place only once
// it is whole on disk: a reader opens the old movie or the new one, never a part, and one that
// opened the old keeps reading it. A sample that cannot be read (a movie cut off part-way), a
// movie put in its place meanwhile, a movie still being written (its writer or another rewrite,
// in this process or another, holds its flock(2)), or `cancel` turning true fails it. Throws
// MovieWriterError with the old file left as it was. The work happens beneath the folder the movie
// is in: a folder renamed or moved meanwhile keeps its rewrite, which ends there, and a process
// killed part-way leaves no copy behind where the file system can make a file without a name.
// `progress`, when given, runs after each sample the rewrite hands on, with the bytes of the new
// movie written by then: a test holds the rewrite there.
void rewriteMovieIndexedAtEnd(const std::filesystem::path& movie,
                              const std::atomic<bool>* cancel = nullptr,
                              const std::function<void(std::int64_t written)>& progress = {});

// A rewrite's failure, with how many bytes of the new movie it had written by then.
struct MovieRewriteError : MovieWriterError {
    MovieRewriteError(const std::string& what, std::int64_t written)
        : MovieWriterError(what), bytesWritten(written) {}
    std::int64_t bytesWritten = 0;
};

// The same on a thread of its own, returning at once; `done` runs on that thread with the
// failure's text, empty when the movie took its new form. False (and no rewrite) when one of
// this movie already runs. The process's end waits three seconds at most for what still runs,
// then stops it, leaving those movies in fragments (rewriteMovieInFragmentsInBackground writes
// them again later).
bool rewriteMovieIndexedAtEndInBackground(
    const std::filesystem::path& movie,
    std::function<void(const std::string& failure)> done = nullptr);
// The same for a movie whose samples are still all in fragments (a rewrite that a quit cut
// short), checked on that thread: one already indexed at the end is left as it is, and `done`
// is not called for it.
bool rewriteMovieInFragmentsInBackground(
    const std::filesystem::path& movie,
    std::function<void(const std::string& failure)> done = nullptr);
// Whether a background rewrite of `movie` runs.
bool isMovieBeingRewritten(const std::filesystem::path& movie);
// Waits at most `timeout` for every background rewrite to end; true when none runs.
bool waitForBackgroundMovieRewrites(std::chrono::nanoseconds timeout);

// The file a rewrite of `movie` is made in before it takes the movie's place.
std::filesystem::path movieRewriteFile(const std::filesystem::path& movie);

// Removes the file of a rewrite of `movie` that ended before it took the movie's place (its
// process was killed): only a regular file beside the movie, never through a link, and never one
// that a rewrite still writes. True when one was removed.
bool removeAbandonedMovieRewrite(const std::filesystem::path& movie);

}  // namespace vexelo
