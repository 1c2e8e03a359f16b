#include "Vexelo/Privacy/Scan/TimelineApiKeyAnalyzer.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <thread>

#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Platform/MediaFileProbe.h"
#include "Vexelo/Privacy/Scan/FrameTextRecognizer.h"
#include "Vexelo/Privacy/Scan/ScanFrameChange.h"
#include "Vexelo/Privacy/Scan/SecretScanPlan.h"
#include "Vexelo/Privacy/Scan/SecretScanProgress.h"
#include "Vexelo/Privacy/Text/SensitiveText.h"
#include "Vexelo/Privacy/Text/TextSimilarity.h"
#include "Vexelo/Rendering/Frames/AssetFrameProvider.h"
#include "Vexelo/Rendering/Frames/PlanarPictureConversion.h"

namespace vexelo {

namespace {

using Analyzer = TimelineApiKeyAnalyzer;

const Logger& scanLog() {
    static const Logger logger("TimelineApiKeyAnalyzer");
    return logger;
}

using RecognizedLines = std::vector<Analyzer::RecognizedTextLine>;

// What the change detection compares of one frame, made once by whichever worker first needs it:
// the frame's own comparison with the one before, or the next frame's with it.
class LazySignature {
public:
    explicit LazySignature(PixelBuffer frame) : m_frame(std::move(frame)) {}
    const ScanFrameSignature& get() {
        std::call_once(m_made, [&] {
            m_signature = scanFrameSignature(m_frame);
            m_frame = PixelBuffer();
        });
        return m_signature;
    }

private:
    PixelBuffer m_frame;
    std::once_flag m_made;
    ScanFrameSignature m_signature;
};

// A frame to read; one whose pixels equal the movie's previous frame is not read again, and of
// one that follows another frame of its movie only the rows that changed are read.
struct ScanFrame {
    PixelBuffer buffer;
    bool repeatsPrevious = false;
    std::shared_ptr<LazySignature> signature;
    // The movie's frame before's, when there is one.
    std::shared_ptr<LazySignature> previous;
};

// At most as many threads of the scan work at once as it has cores: the recognisers, and the
// thread that decodes the frames and classifies what was read.
class WorkPermits {
public:
    explicit WorkPermits(int count) : m_permits(count) {}
    class Held {
    public:
        explicit Held(WorkPermits& permits) : m_permits(permits) { m_permits.m_permits.acquire(); }
        ~Held() { m_permits.m_permits.release(); }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

    private:
        WorkPermits& m_permits;
    };

private:
    std::counting_semaphore<> m_permits;
};

// What the workers read of one frame.
struct ScanFrameReading {
    RecognizedLines lines;
    // When the frame follows another of its movie: what changed since, for the lines read before
    // to be carried where their pixels stayed.
    std::optional<ScanFrameChange> change;
    int frameHeight = 0;
};

struct ScanFrameInfo {
    // Timeline seconds.
    double time = 0;
    std::size_t movie = 0;
    bool repeatsPrevious = false;
    // The timeline time the frame was read for; the frame itself may have begun earlier.
    double sampleTime = 0;
};

struct ScanJob {
    // The main-pass sample or the re-sampled window.
    std::size_t index = 0;
    std::vector<ScanFrameInfo> frames;
    // A re-sampling step (it may hold no frame).
    bool isStep = false;
};

struct ScanJobResult {
    // Per frame; none for a frame that repeats the previous one.
    std::vector<std::optional<ScanFrameReading>> lines;
    std::exception_ptr error;
};

// Recognises the frames of queued jobs on worker threads, one recogniser each, and hands the
// results back in the order the jobs were queued. A frame is looked at first (what changed since
// the one before it), then its rows to read are read in pieces, each by whichever worker is free,
// before the frames of later jobs: a frame read whole takes every core, not one. Destroying it
// cancels what is still running.
class RecognitionPool {
public:
    RecognitionPool(int threadCount, WorkPermits& permits)
        : m_permits(permits), m_threadCount(threadCount) {
        for (int k = 0; k < threadCount; ++k) m_threads.emplace_back([this] { work(); });
    }
    ~RecognitionPool() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
            m_cancelled = true;
        }
        m_tasksChanged.notify_all();
        for (std::thread& thread : m_threads) thread.join();
    }
    RecognitionPool(const RecognitionPool&) = delete;
    RecognitionPool& operator=(const RecognitionPool&) = delete;

    // What was read so far.
    Analyzer::ScanCost cost() const {
        Analyzer::ScanCost cost;
        cost.repeated = m_repeated;
        cost.unchanged = m_unchanged;
        cost.readWhole = m_readWhole;
        cost.recognitions = m_recognitions;
        cost.rowsRead = m_rowsRead;
        cost.pixelsRead = m_pixelsRead;
        cost.windowed = m_windowed;
        return cost;
    }

    void submit(std::vector<ScanFrame> frames) {
        {
            std::lock_guard lock(m_mutex);
            const std::size_t index = m_nextSubmitted++;
            Job& job = m_jobs[index];
            job.frames = std::move(frames);
            job.pieces.resize(job.frames.size());
            job.frameTasksLeft.assign(job.frames.size(), 1);
            job.result.lines.resize(job.frames.size());
            job.tasksLeft = job.frames.size();
            for (std::size_t k = 0; k < job.frames.size(); ++k) {
                if (!job.frames[k].repeatsPrevious) ++m_heldFrames;
                m_tasks.push_back({index, k, std::nullopt, 0});
            }
        }
        m_tasksChanged.notify_all();
    }
    std::size_t inFlight() const {
        std::lock_guard lock(m_mutex);
        return m_nextSubmitted - m_nextTaken;
    }
    bool nextIsReady() const {
        std::lock_guard lock(m_mutex);
        return nextReady();
    }
    // Waits until fewer than `frameLimit` frames' pictures are held and fewer than `jobLimit`
    // jobs are in flight, or the oldest job is done.
    // Whether there is room then. `idle` is called, without the lock, each second of the wait.
    bool waitForRoom(std::size_t frameLimit, std::size_t jobLimit,
                     const std::function<void()>& idle) {
        std::unique_lock lock(m_mutex);
        const auto room = [&] {
            return m_heldFrames < frameLimit && m_nextSubmitted - m_nextTaken < jobLimit;
        };
        waitFor(
            lock, [&] { return room() || nextReady(); }, idle);
        return room();
    }
    // The result of the oldest job not yet taken; waits for it.
    ScanJobResult takeNext(const std::function<void()>& idle) {
        std::unique_lock lock(m_mutex);
        waitFor(
            lock, [&] { return nextReady(); }, idle);
        auto found = m_jobs.find(m_nextTaken);
        Job job = std::move(found->second);
        m_jobs.erase(found);
        ++m_nextTaken;
        lock.unlock();
        // The pieces' lines in the order of the pieces, whichever worker read which.
        for (std::size_t k = 0; k < job.pieces.size(); ++k)
            if (job.result.lines[k])
                for (RecognizedLines& piece : job.pieces[k])
                    for (Analyzer::RecognizedTextLine& line : piece)
                        job.result.lines[k]->lines.push_back(std::move(line));
        return std::move(job.result);
    }

private:
    struct Job {
        std::vector<ScanFrame> frames;
        // Per frame, the lines of each of its pieces.
        std::vector<std::vector<RecognizedLines>> pieces;
        ScanJobResult result;
        std::size_t tasksLeft = 0;
        // Per frame: its picture is let go once they are done.
        std::vector<std::size_t> frameTasksLeft;
    };

    template <class Predicate>
    void waitFor(std::unique_lock<std::mutex>& lock, Predicate ready,
                 const std::function<void()>& idle) {
        while (!m_resultsChanged.wait_for(lock, std::chrono::seconds(1), ready)) {
            if (!idle) continue;
            lock.unlock();
            idle();
            lock.lock();
        }
    }

    // Under the lock.
    bool nextReady() const {
        const auto found = m_jobs.find(m_nextTaken);
        return found != m_jobs.end() && found->second.tasksLeft == 0;
    }
    // A frame to look at (no piece), or one of its pieces to read.
    struct Task {
        std::size_t job = 0;
        std::size_t frame = 0;
        std::optional<ScanRowBand> piece;
        std::size_t pieceIndex = 0;
    };

    // Pixel rows a piece of a frame read whole holds: a frame is shared among the workers, and a
    // piece no lower than a few lines reads as the page does.
    int pieceRows(int frameHeight) const {
        return std::max(96, frameHeight / std::max(1, m_threadCount));
    }

    // What changed in the frame, and the pieces to read; the first is read here.
    void examine(const Task& task, const ScanFrame& frame,
                 std::unique_ptr<FrameTextRecognizer>& recognizer) {
        ScanFrameReading reading;
        reading.frameHeight = frame.buffer.height();
        std::vector<ScanRowBand> bands = {{0, frame.buffer.height()}};
        if (frame.previous) {
            reading.change = scanWindowedFrameChange(frame.previous->get(), frame.signature->get());
            bands = reading.change->bands;
            if (!reading.change->windows.empty()) ++m_windowed;
        }
        const std::vector<ScanRowBand> pieces =
            readingPieces(frame.buffer, bands, pieceRows(frame.buffer.height()));
        if (bands.empty()) ++m_unchanged;
        if (bands.size() == 1 && bands.front().top == 0 &&
            bands.front().bottom == frame.buffer.height())
            ++m_readWhole;
        {
            std::lock_guard lock(m_mutex);
            Job& job = m_jobs.at(task.job);
            job.result.lines[task.frame] = std::move(reading);
            job.pieces[task.frame].resize(pieces.size());
            job.tasksLeft += pieces.size();
            job.frameTasksLeft[task.frame] += pieces.size();
            // Before the frames of later jobs, in order.
            for (std::size_t k = pieces.size(); k-- > 1;)
                m_tasks.push_front({task.job, task.frame, pieces[k], k});
        }
        if (pieces.size() > 2) m_tasksChanged.notify_all();
        if (pieces.size() == 2) m_tasksChanged.notify_one();
        if (!pieces.empty()) read({task.job, task.frame, pieces.front(), 0}, frame, recognizer);
    }

    // Reads the piece; a failure becomes the job's.
    void read(const Task& task, const ScanFrame& frame,
              std::unique_ptr<FrameTextRecognizer>& recognizer) {
        RecognizedLines lines;
        std::exception_ptr error;
        try {
            if (!recognizer) recognizer = std::make_unique<FrameTextRecognizer>();
            ++m_recognitions;
            const ScanRowBand& piece = *task.piece;
            const int width = frame.buffer.width();
            const int left = std::clamp(piece.left, 0, width);
            const int right = std::clamp(piece.right, left, width);
            m_rowsRead += static_cast<std::size_t>(piece.bottom - piece.top);
            m_pixelsRead += static_cast<std::size_t>(piece.bottom - piece.top) *
                            static_cast<std::size_t>(right - left);
            if (left == 0 && right == width) {
                lines =
                    recognizer->recognizeRows(frame.buffer, piece.top, piece.bottom, &m_cancelled);
            } else {
                // A window's band is read on its own columns, as the window would be.
                lines = recognizer->recognizeRows(frameColumns(frame.buffer, left, right),
                                                  piece.top, piece.bottom, &m_cancelled);
                placeOnFrame(lines, left, right - left, width);
            }
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard lock(m_mutex);
        Job& job = m_jobs.at(task.job);
        job.pieces[task.frame][task.pieceIndex] = std::move(lines);
        if (error && !job.result.error) job.result.error = error;
        finishTask(task);
    }

    // Under the lock. A frame whose work is done lets its picture go: the pictures held bound
    // what decoding may run ahead, and a frame with nothing to read holds none for long.
    void finishTask(const Task& task) {
        Job& job = m_jobs.at(task.job);
        bool changed = --job.tasksLeft == 0;
        if (--job.frameTasksLeft[task.frame] == 0) {
            ScanFrame& frame = job.frames[task.frame];
            if (!frame.repeatsPrevious) {
                frame.buffer = PixelBuffer();
                --m_heldFrames;
                changed = true;
            }
        }
        if (changed) m_resultsChanged.notify_all();
    }

    void work() {
        std::unique_ptr<FrameTextRecognizer> recognizer;
        for (;;) {
            Task task;
            const ScanFrame* frame = nullptr;
            {
                std::unique_lock lock(m_mutex);
                m_tasksChanged.wait(lock, [&] { return m_stopping || !m_tasks.empty(); });
                if (m_stopping) return;
                task = m_tasks.front();
                m_tasks.pop_front();
                // The job's frames stay where they are until the job is taken, after its tasks.
                frame = &m_jobs.at(task.job).frames[task.frame];
            }
            try {
                const WorkPermits::Held working(m_permits);
                if (task.piece && !m_cancelled) {
                    read(task, *frame, recognizer);
                    continue;
                }
                if (!task.piece && frame->repeatsPrevious) ++m_repeated;
                if (!task.piece && !frame->repeatsPrevious && !m_cancelled)
                    examine(task, *frame, recognizer);
                std::lock_guard lock(m_mutex);
                finishTask(task);
            } catch (...) {
                std::lock_guard lock(m_mutex);
                Job& job = m_jobs.at(task.job);
                if (!job.result.error) job.result.error = std::current_exception();
                finishTask(task);
            }
        }
    }

    WorkPermits& m_permits;
    int m_threadCount = 1;
    mutable std::mutex m_mutex;
    std::condition_variable m_tasksChanged;
    std::condition_variable m_resultsChanged;
    std::deque<Task> m_tasks;
    std::map<std::size_t, Job> m_jobs;
    std::size_t m_nextSubmitted = 0;
    std::size_t m_nextTaken = 0;
    // Frames submitted whose pictures are still held.
    std::size_t m_heldFrames = 0;
    bool m_stopping = false;
    std::atomic<bool> m_cancelled = false;
    std::atomic<std::size_t> m_repeated = 0;
    std::atomic<std::size_t> m_unchanged = 0;
    std::atomic<std::size_t> m_readWhole = 0;
    std::atomic<std::size_t> m_recognitions = 0;
    std::atomic<std::size_t> m_rowsRead = 0;
    std::atomic<std::size_t> m_pixelsRead = 0;
    std::atomic<std::size_t> m_windowed = 0;
    std::vector<std::thread> m_threads;
};

// Samples decoded ahead at most, while the oldest is still being read: frames with nothing to
// read hold no picture, so a still screen decodes on while its first frame is read.
constexpr std::size_t jobsAhead = 600;

// Queues jobs while fewer than `limit` of their frames' pictures wait to be looked at or read,
// and hands finished ones, classified, to `finish` in order on the calling thread, so reports
// stay in order and decoding runs ahead of recognition. A frame whose pixels equal its movie's
// previous frame (a still screen) takes that frame's lines and findings instead of being read
// again; of a frame that follows another, only the rows that
// changed are read, the other lines carried where their pixels went. What is read costs what
// changed on screen: a still screen nothing, a line typed that line, a scroll the rows it brings.
class OrderedRecognition {
public:
    using Finish = std::function<void(const ScanJob&, std::vector<Analyzer::FrameRecognition>)>;

    // What each frame read goes to `texts`; the calling thread's work holds one of `permits`.
    OrderedRecognition(RecognitionPool& pool, WorkPermits& permits, std::size_t limit,
                       Finish finish, std::vector<Analyzer::FrameText>& texts,
                       std::function<void()> idle)
        : m_pool(pool),
          m_permits(permits),
          m_limit(limit),
          m_finish(std::move(finish)),
          m_texts(texts),
          m_idle(std::move(idle)) {}

    // `buffers` holds one picture per frame of the job.
    void add(ScanJob job, std::vector<PixelBuffer> buffers) {
        std::vector<ScanFrame> frames;
        std::optional<WorkPermits::Held> comparing(std::in_place, m_permits);
        for (std::size_t k = 0; k < job.frames.size(); ++k) {
            ScanFrameInfo& info = job.frames[k];
            const auto last = m_lastFrame.find(info.movie);
            info.repeatsPrevious =
                last != m_lastFrame.end() && sameFramePixels(last->second, buffers[k]);
            m_lastFrame[info.movie] = buffers[k];
            if (info.repeatsPrevious) {
                // The same pixels keep the same signature.
                frames.push_back({PixelBuffer(), true, nullptr, nullptr});
                continue;
            }
            std::shared_ptr<LazySignature>& signature = m_lastSignature[info.movie];
            std::shared_ptr<LazySignature> previous = std::move(signature);
            signature = std::make_shared<LazySignature>(buffers[k]);
            frames.push_back({std::move(buffers[k]), false, signature, std::move(previous)});
        }
        comparing.reset();
        m_pending.push_back(std::move(job));
        m_pool.submit(std::move(frames));
        for (;;) {
            while (m_pool.inFlight() > 0 && m_pool.nextIsReady()) finishNext();
            if (m_pool.waitForRoom(m_limit, jobsAhead, m_idle)) break;
        }
    }
    void finishAll() {
        while (!m_pending.empty()) finishNext();
    }

private:
    void finishNext() {
        ScanJobResult result = m_pool.takeNext(m_idle);
        const WorkPermits::Held working(m_permits);
        const ScanJob job = std::move(m_pending.front());
        m_pending.pop_front();
        if (result.error) std::rethrow_exception(result.error);
        std::vector<Analyzer::FrameRecognition> recognitions;
        for (std::size_t k = 0; k < job.frames.size() && k < result.lines.size(); ++k) {
            const ScanFrameInfo& info = job.frames[k];
            RecognizedLines& lines = m_lastLines[info.movie];
            std::optional<ScanFrameReading>& reading = result.lines[k];
            const auto before = m_lastRecognition.find(info.movie);
            const bool unchanged = before != m_lastRecognition.end() &&
                                   (!reading || (reading->change && reading->change->isStill()));
            if (reading && !unchanged) {
                if (reading->change)
                    lines = linesAfterChange(lines, *reading->change, std::move(reading->lines),
                                             reading->frameHeight);
                else
                    lines = std::move(reading->lines);
            }
            m_texts.push_back(Analyzer::frameText(lines, info.time, info.movie));
            Analyzer::FrameRecognition recognition =
                unchanged
                    ? Analyzer::observedAgain(before->second, info.time)
                    : (m_lastRecognition[info.movie] = Analyzer::observeLines(lines, info.time));
            for (Analyzer::CredentialObservation& o : recognition.observations)
                o.match.sampleTime = info.sampleTime;
            recognitions.push_back(std::move(recognition));
        }
        m_finish(job, std::move(recognitions));
    }

    RecognitionPool& m_pool;
    WorkPermits& m_permits;
    std::size_t m_limit;
    Finish m_finish;
    std::vector<Analyzer::FrameText>& m_texts;
    // Called while a wait for the workers lasts.
    std::function<void()> m_idle;
    std::deque<ScanJob> m_pending;
    std::map<std::size_t, PixelBuffer> m_lastFrame;
    std::map<std::size_t, std::shared_ptr<LazySignature>> m_lastSignature;
    std::map<std::size_t, RecognizedLines> m_lastLines;
    // Each movie's last frame's recognition that was made, not taken again.
    std::map<std::size_t, Analyzer::FrameRecognition> m_lastRecognition;
};

// A guess, while the main pass runs, of the frames the re-sampling of scrolls will read: each
// text seen again elsewhere after a jump, as `scrollWindows` finds them (by the reading's own
// text here, not its group), brings the frames between its two sightings. Counted over the
// samples read so far, it is spread over the take.
class ResamplingGuess {
public:
    void add(const Analyzer::CredentialObservation& observation) {
        const auto [last, first] = m_last.try_emplace(observation.match.canonicalText, observation);
        if (first) return;
        for (const Analyzer::ScrollWindow& w : Analyzer::scrollWindows({last->second, observation}))
            m_steps +=
                static_cast<std::size_t>(std::max(0.0, std::round(60 * (w.end - w.start)) - 1));
        last->second = observation;
    }
    std::size_t steps(std::size_t samplesRead, std::size_t samples) const {
        return samplesRead == 0 ? 0 : m_steps * samples / samplesRead;
    }

private:
    std::map<std::string, Analyzer::CredentialObservation> m_last;
    std::size_t m_steps = 0;
};

// The cores the process may run on: its affinity, which `taskset` or a container's limits set
// below the machine's count.
int usableCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) == 0) return std::max(1, CPU_COUNT(&cores));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// A movie's frames, decoded and converted on the calling thread alone: the scan's other threads
// are busy reading, and a decoder's or a scaler's own team would work beside them. A picture that
// needs no scaling goes through the planar converter, the scaler's very bytes in a fraction of
// its time.
class ScanFrameReader {
public:
    explicit ScanFrameReader(std::unique_ptr<AssetFrameProvider> reader)
        : m_reader(std::move(reader)) {}

    AssetFrame frame(MovieTime time) {
        const DeferredAssetFrame deferred = m_reader->deferredFrame(time);
        AssetFrame frame{std::nullopt, deferred.time()};
        if (!deferred.hasFrame()) return frame;
        if (const std::optional<HeldPlanarPicture> planar = deferred.planarPicture()) {
            PixelBuffer pixels = spareBuffer(planar->picture.width, planar->picture.height);
            convertPlanarToBGRA(planar->picture, planar->factors, pixels);
            frame.buffer = std::move(pixels);
        } else {
            frame.buffer = deferred.buffer();
        }
        return frame;
    }

private:
    // A buffer of the size that the scan no longer holds, or a new one.
    PixelBuffer spareBuffer(int width, int height) {
        for (const PixelBuffer& spare : m_spares)
            if (spare.isUniquelyHeld() && spare.width() == width && spare.height() == height)
                return spare;
        PixelBuffer made(width, height);
        if (m_spares.size() < maximumSpares) m_spares.push_back(made);
        return made;
    }
    // About what the scan holds at once: the pictures waiting to be read and their neighbours.
    static constexpr std::size_t maximumSpares = 64;

    std::unique_ptr<AssetFrameProvider> m_reader;
    std::vector<PixelBuffer> m_spares;
};

std::unique_ptr<ScanFrameReader> openScanReader(const TimelineProject& project,
                                                const SecretScanMovie& movie, int fps,
                                                const Analyzer::FrameSize& size) {
    const FrameRenderSize renderSize{size.width, size.height};
    constexpr int decoderThreads = 1;
    if (movie.mediaRelativePath)
        return std::make_unique<ScanFrameReader>(AssetFrameProvider::openPackageMedia(
            project.packageURL, *movie.mediaRelativePath, fps, MovieTime::invalid(), false,
            renderSize, decoderThreads));
    return std::make_unique<ScanFrameReader>(std::make_unique<AssetFrameProvider>(
        movie.url, fps, MovieTime::invalid(), false, renderSize, decoderThreads));
}

void report(const TimelineSecretScanning::Progress& progress, const std::string& message,
            double fraction) {
    if (progress) progress(message, fraction);
}

}  // namespace

TimelineApiKeyAnalyzer::AnalysisError::AnalysisError(Kind kind)
    : std::runtime_error("No readable text was found in this range."), m_kind(kind) {}

TimelineApiKeyAnalyzer::TimelineApiKeyAnalyzer() : TimelineApiKeyAnalyzer(Options{}) {}
TimelineApiKeyAnalyzer::TimelineApiKeyAnalyzer(Options options) : m_options(options) {}
TimelineApiKeyAnalyzer::~TimelineApiKeyAnalyzer() = default;

int TimelineApiKeyAnalyzer::recognitionThreadCount(const Options& options) {
    return options.recognitionThreads > 0 ? options.recognitionThreads : usableCores();
}

TimelineApiKeyAnalyzer::FrameSize TimelineApiKeyAnalyzer::analysisFrameSize(
    const TimelineProject& project) {
    return analysisFrameSize(SecretScanPlan(project).primaryMovieURL(), project.sourceAspectRatio);
}

TimelineApiKeyAnalyzer::FrameSize TimelineApiKeyAnalyzer::analysisFrameSize(
    const std::filesystem::path& movie, double sourceAspectRatio) {
    try {
        const MediaFileInfo info = probeMediaFile(movie);
        if (!info.videoStreams.empty()) {
            const MediaVideoStreamInfo& stream = info.videoStreams.front();
            double width = std::abs(static_cast<double>(stream.width));
            double height = std::abs(static_cast<double>(stream.height));
            const double turns = std::fmod(std::abs(stream.rotationDegrees), 180.0);
            if (std::abs(turns - 90.0) < 1.0) std::swap(width, height);
            if (width > 0 && height > 0)
                return {std::max(2, static_cast<int>(std::floor(width + 0.5))),
                        std::max(2, static_cast<int>(std::floor(height + 0.5)))};
        }
    } catch (const std::exception&) {
        // The fallback size below serves any movie that cannot be probed.
    }
    const double aspect = std::isfinite(sourceAspectRatio) ? sourceAspectRatio : 16.0 / 9.0;
    return {1920, std::max(540, static_cast<int>(std::lround(1920.0 / std::max(0.5, aspect))))};
}

std::vector<double> TimelineApiKeyAnalyzer::sampleTimes(const TimelineProject& project) {
    return sampleTimes(project.inPoint, project.outPoint);
}

std::vector<double> TimelineApiKeyAnalyzer::sampleTimes(double inPoint, double outPoint) {
    std::vector<double> times;
    if (!(outPoint > inPoint) || !std::isfinite(inPoint) || !std::isfinite(outPoint)) return times;
    times.push_back(inPoint);
    for (double t = inPoint + samplingInterval; t < outPoint; t += samplingInterval)
        times.push_back(t);
    if (times.back() < outPoint - 0.001) times.push_back(outPoint);
    return times;
}

std::vector<TimelineApiKeyAnalyzer::ScrollWindow> TimelineApiKeyAnalyzer::scrollWindows(
    const std::vector<CredentialObservation>& observations) {
    std::vector<ScrollWindow> windows;
    if (observations.size() < 2) return windows;
    std::vector<const CredentialObservation*> sorted;
    sorted.reserve(observations.size());
    for (const CredentialObservation& o : observations) sorted.push_back(&o);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto* a, const auto* b) { return a->time < b->time; });
    for (std::size_t k = 1; k < sorted.size(); ++k) {
        const CredentialObservation& a = *sorted[k - 1];
        const CredentialObservation& b = *sorted[k];
        if (textSimilarity(a.match.canonicalText, b.match.canonicalText) < 0.85) continue;
        const TimelineNormalizedRect& ra = a.match.region;
        const TimelineNormalizedRect& rb = b.match.region;
        const double thresholdX = std::max(0.02, std::max(ra.width, rb.width) / 2);
        const double thresholdY = std::max(0.02, std::max(ra.height, rb.height) / 2);
        const bool moved = std::abs(ra.x - rb.x) > thresholdX || std::abs(ra.y - rb.y) > thresholdY;
        if (moved && b.time - a.time > 1.0 / 120.0) windows.push_back({a.time, b.time});
    }
    return windows;
}

TimelineApiKeyAnalyzer::FrameRecognition TimelineApiKeyAnalyzer::recognizeFrame(
    FrameTextRecognizer& recognizer, const PixelBuffer& frame, double time) {
    return observeLines(recognizer.recognize(frame), time);
}

TimelineApiKeyAnalyzer::FrameRecognition TimelineApiKeyAnalyzer::observedAgain(
    const FrameRecognition& earlier, double time) {
    FrameRecognition again = earlier;
    for (CredentialObservation& o : again.observations)
        o.time = o.match.start = o.match.end = o.match.sampleTime = time;
    again.logLine = fmt::format("frame t={:.3f} as before: {}", time, earlier.logLine);
    return again;
}

std::vector<TimelineRedactionDetection> TimelineApiKeyAnalyzer::analyze(
    const TimelineProject& project, const Progress& progress) {
    SecretScanProgress scanProgress(
        [&](const std::string& message, double fraction) { report(progress, message, fraction); });
    const auto stillWorking = [&] { scanProgress.stillWorking(); };
    const SecretScanPlan plan(project);
    const std::vector<SecretScanMovie>& movies = plan.movies();
    std::vector<FrameSize> sizes;
    std::vector<std::unique_ptr<ScanFrameReader>> readers;
    for (const SecretScanMovie& movie : movies) {
        sizes.push_back(analysisFrameSize(movie.url, project.sourceAspectRatio));
        scanLog().info("OCR analysis resolution {}x{}", sizes.back().width, sizes.back().height);
        readers.push_back(openScanReader(project, movie, 30, sizes.back()));
    }

    const std::vector<double> samples = sampleTimes(project);
    if (samples.empty()) throw AnalysisError(AnalysisError::Kind::noRecognizableFrames);
    scanProgress.preparing("Preparing scan\u2026");

    const int threadCount = recognitionThreadCount(m_options);
    const std::size_t queueLimit = static_cast<std::size_t>(threadCount) * 2;
    WorkPermits permits(threadCount);
    RecognitionPool pool(threadCount, permits);

    // Main pass: twelve samples a second of the timeline, each movie read forward.
    std::vector<CredentialObservation> observations;
    std::vector<FrameText> texts;
    std::size_t framesRead = 0;
    std::size_t framesResampled = 0;
    const std::size_t sampleCount = samples.size();
    {
        ResamplingGuess resampling;
        OrderedRecognition main(
            pool, permits, queueLimit,
            [&](const ScanJob& job, std::vector<FrameRecognition> recognitions) {
                if (recognitions.empty()) return;
                for (FrameRecognition& recognition : recognitions) {
                    ++framesRead;
                    scanLog().info("{}", recognition.logLine);
                    for (CredentialObservation& o : recognition.observations) {
                        resampling.add(o);
                        observations.push_back(std::move(o));
                    }
                }
                scanProgress.reading(
                    fmt::format("Scanning frame {} of {}\u2026", job.index + 1, sampleCount),
                    job.index + 1, sampleCount, resampling.steps(job.index + 1, sampleCount));
            },
            texts, stillWorking);
        for (std::size_t i = 0; i < sampleCount; ++i) {
            const double t = samples[i];
            ScanJob job{i, {}, false};
            std::vector<PixelBuffer> buffers;
            {
                const WorkPermits::Held decoding(permits);
                for (const SecretScanFrameRequest& request : plan.framesAt(t)) {
                    AssetFrame frame = readers[request.movie]->frame(
                        MovieTime::fromSeconds(request.sourceTime, 600));
                    if (!frame.buffer) continue;
                    job.frames.push_back({plan.timelineTime(request, frame.time.seconds(), t),
                                          request.movie, false, t});
                    buffers.push_back(std::move(*frame.buffer));
                }
            }
            if (job.frames.empty()) scanLog().info("frame skip t={:.3f} reason=no-buffer", t);
            main.add(std::move(job), std::move(buffers));
        }
        main.finishAll();
    }
    readers.clear();
    if (framesRead == 0) throw AnalysisError(AnalysisError::Kind::noRecognizableFrames);

    scanProgress.checking("Checking movement between frames\u2026");
    // Where one text jumped between two of its own observations: consecutive observations of
    // two texts on screen at once are of different texts, and two copies of one text are at two
    // places at the same time.
    std::vector<ScrollWindow> windows;
    for (const Cluster& cluster : clusterObservations(observations))
        for (const ScrollWindow& w : scrollWindows(cluster.observations)) windows.push_back(w);
    std::sort(windows.begin(), windows.end(),
              [](const ScrollWindow& a, const ScrollWindow& b) { return a.start < b.start; });
    windows.erase(std::unique(windows.begin(), windows.end()), windows.end());
    if (observations.size() >= 2 && windows.empty())
        scanLog().info("scroll densify windows=0 (no large-\u0394 gaps detected)");
    if (!windows.empty()) {
        scanLog().info("scroll densify windows={}", windows.size());
        std::vector<std::unique_ptr<ScanFrameReader>> fineReaders;
        for (std::size_t m = 0; m < movies.size(); ++m)
            fineReaders.push_back(openScanReader(project, movies[m], 60, sizes[m]));
        double estimate = 0;
        for (const ScrollWindow& w : windows)
            estimate += std::max(0.0, std::round(60 * (w.end - w.start)) - 1);
        std::size_t steps = 0;
        std::vector<CredentialObservation> added;
        const std::size_t windowCount = windows.size();
        OrderedRecognition fine(
            pool, permits, queueLimit,
            [&](const ScanJob& job, std::vector<FrameRecognition> recognitions) {
                for (FrameRecognition& recognition : recognitions) {
                    ++framesResampled;
                    scanLog().info("densify[{}] {}", job.index, recognition.logLine);
                    for (CredentialObservation& o : recognition.observations)
                        added.push_back(std::move(o));
                }
                ++steps;
                if (estimate > 0)
                    scanProgress.resampling(fmt::format("Re-sampling scroll {} of {}\u2026",
                                                        job.index + 1, windowCount),
                                            steps, static_cast<std::size_t>(estimate));
            },
            texts, stillWorking);
        if (estimate > 0)
            scanProgress.resampling(fmt::format("Re-sampling scroll 1 of {}\u2026", windowCount), 0,
                                    static_cast<std::size_t>(estimate));
        for (std::size_t w = 0; w < windowCount; ++w) {
            std::map<std::size_t, double> lastRecognised;
            for (double t = windows[w].start + 1.0 / 60.0; t < windows[w].end - 0.0001;
                 t += 1.0 / 60.0) {
                ScanJob job{w, {}, false};
                std::vector<PixelBuffer> buffers;
                const std::vector<SecretScanFrameRequest> requests = plan.framesAt(t);
                if (requests.empty()) {
                    scanLog().info("densify[{}] frame skip t={:.3f} reason=no-buffer", w, t);
                    job.isStep = true;
                }
                {
                    const WorkPermits::Held decoding(permits);
                    for (const SecretScanFrameRequest& request : requests) {
                        AssetFrame frame = fineReaders[request.movie]->frame(
                            MovieTime::fromSeconds(request.sourceTime, 600));
                        if (!frame.buffer) {
                            scanLog().info("densify[{}] frame skip t={:.3f} reason=no-buffer", w,
                                           t);
                            job.isStep = true;
                            continue;
                        }
                        const double presented = frame.time.seconds();
                        const auto last = lastRecognised.find(request.movie);
                        // The same frame delivered again is not read twice.
                        if (last != lastRecognised.end() &&
                            std::abs(presented - last->second) <= 0.001)
                            continue;
                        lastRecognised[request.movie] = presented;
                        job.frames.push_back(
                            {plan.timelineTime(request, presented, t), request.movie, false, t});
                        buffers.push_back(std::move(*frame.buffer));
                        job.isStep = true;
                    }
                }
                if (job.isStep) fine.add(std::move(job), std::move(buffers));
            }
        }
        fine.finishAll();
        scanLog().info("scroll densify added={}", added.size());
        for (CredentialObservation& o : added) observations.push_back(std::move(o));
    }

    m_lastScanCost = pool.cost();
    m_lastScanCost.frames = framesRead + framesResampled;
    m_lastScanCost.resampledFrames = framesResampled;
    scanLog().info(
        "read frames={} resampled={} repeated={} unchanged={} whole={} recognitions={} rows={} "
        "pixels={} windowed={}",
        m_lastScanCost.frames, m_lastScanCost.resampledFrames, m_lastScanCost.repeated,
        m_lastScanCost.unchanged, m_lastScanCost.readWhole, m_lastScanCost.recognitions,
        m_lastScanCost.rowsRead, m_lastScanCost.pixelsRead, m_lastScanCost.windowed);
    scanProgress.reviewing("Reviewing results\u2026", 0);
    const ScanRange range{project.inPoint, project.outPoint, samples.back(), samplingInterval};
    // The groups for the log only: grouping costs as much again as the reviewing's own.
    const std::vector<Cluster> clusters = Logger::enabled(LogLevel::info)
                                              ? clusterObservations(observations)
                                              : std::vector<Cluster>{};
    for (std::size_t k = 0; k < clusters.size(); ++k) {
        const Cluster& cluster = clusters[k];
        const std::string representative = representativeText(cluster);
        const CredentialObservation* kindSource = &cluster.observations.front();
        for (const CredentialObservation& o : cluster.observations)
            if (o.match.canonicalText == representative) {
                kindSource = &o;
                break;
            }
        scanLog().info("cluster {} size={} span=[{:.3f}..{:.3f}] repLen={} rep={}", k,
                       cluster.observations.size(), cluster.observations.front().time,
                       cluster.observations.back().time,
                       userPerceivedCharacterCount(representative),
                       maskedRedactionPreview(representative, kindSource->match.kind));
    }
    const std::size_t observationCount = observations.size();
    const std::vector<TimelineRedactionDetection> detections = makeDetections(
        std::move(observations), texts, range,
        [&](double fraction) { scanProgress.reviewing("Reviewing results\u2026", fraction); });
    scanProgress.finished(detections.empty() ? "No sensitive text found." : "Scan complete.");
    scanLog().info("per-frame analyzer complete frames={} observations={} detections={}",
                   framesRead, observationCount, detections.size());
    return detections;
}

}  // namespace vexelo
