#include "Vexelo/Privacy/Scan/TimelineApiKeyAnalyzer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Platform/MediaFileProbe.h"
#include "Vexelo/Privacy/Scan/FrameTextRecognizer.h"
#include "Vexelo/Privacy/Scan/ScanFrameChange.h"
#include "Vexelo/Privacy/Scan/SecretScanPlan.h"
#include "Vexelo/Privacy/Text/SensitiveText.h"
#include "Vexelo/Privacy/Text/TextSimilarity.h"
#include "Vexelo/Rendering/Frames/AssetFrameProvider.h"

namespace vexelo {

namespace {

using Analyzer = TimelineApiKeyAnalyzer;

const Logger& scanLog() {
    static const Logger logger("TimelineApiKeyAnalyzer");
    return logger;
}

using RecognizedLines = std::vector<Analyzer::RecognizedTextLine>;

// A frame to read; one whose pixels equal the movie's previous frame is not read again, and of
// one that follows another frame of its movie only the rows that changed are read.
struct ScanFrame {
    PixelBuffer buffer;
    bool repeatsPrevious = false;
    // The movie's frame before, when there is one.
    PixelBuffer previous;
    // Read all of the frame even though it follows another.
    bool readWhole = false;
};

// What a worker read of one frame.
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
// results back in the order the jobs were queued. Destroying it cancels what is still running.
class RecognitionPool {
public:
    explicit RecognitionPool(int threadCount) {
        for (int k = 0; k < threadCount; ++k) m_threads.emplace_back([this] { work(); });
    }
    ~RecognitionPool() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
            m_cancelled = true;
        }
        m_jobsChanged.notify_all();
        for (std::thread& thread : m_threads) thread.join();
    }
    RecognitionPool(const RecognitionPool&) = delete;
    RecognitionPool& operator=(const RecognitionPool&) = delete;

    void submit(std::vector<ScanFrame> frames) {
        {
            std::lock_guard lock(m_mutex);
            m_queue.emplace_back(m_nextSubmitted++, std::move(frames));
        }
        m_jobsChanged.notify_one();
    }
    std::size_t inFlight() const {
        std::lock_guard lock(m_mutex);
        return m_nextSubmitted - m_nextTaken;
    }
    bool nextIsReady() const {
        std::lock_guard lock(m_mutex);
        return m_done.contains(m_nextTaken);
    }
    // The result of the oldest job not yet taken; waits for it.
    ScanJobResult takeNext() {
        std::unique_lock lock(m_mutex);
        m_resultsChanged.wait(lock, [&] { return m_done.contains(m_nextTaken); });
        auto found = m_done.find(m_nextTaken);
        ScanJobResult result = std::move(found->second);
        m_done.erase(found);
        ++m_nextTaken;
        return result;
    }

private:
    ScanFrameReading read(FrameTextRecognizer& recognizer, const ScanFrame& frame) {
        ScanFrameReading reading;
        reading.frameHeight = frame.buffer.height();
        if (frame.previous.isEmpty()) {
            reading.lines = recognizer.recognize(frame.buffer, &m_cancelled);
            return reading;
        }
        ScanFrameChange change = scanFrameChange(frame.previous, frame.buffer);
        if (frame.readWhole) {
            reading.lines = recognizer.recognize(frame.buffer, &m_cancelled);
            reading.change = std::move(change);
            return reading;
        }
        for (const ScanRowBand& band : change.bands) {
            RecognizedLines lines =
                recognizer.recognizeRows(frame.buffer, band.top, band.bottom, &m_cancelled);
            for (Analyzer::RecognizedTextLine& line : lines)
                reading.lines.push_back(std::move(line));
        }
        reading.change = std::move(change);
        return reading;
    }

    void work() {
        std::unique_ptr<FrameTextRecognizer> recognizer;
        for (;;) {
            std::pair<std::size_t, std::vector<ScanFrame>> job;
            {
                std::unique_lock lock(m_mutex);
                m_jobsChanged.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
                if (m_stopping) return;
                job = std::move(m_queue.front());
                m_queue.pop_front();
            }
            ScanJobResult result;
            try {
                for (const ScanFrame& frame : job.second) {
                    if (m_cancelled) break;
                    if (frame.repeatsPrevious) {
                        result.lines.emplace_back();
                        continue;
                    }
                    if (!recognizer) recognizer = std::make_unique<FrameTextRecognizer>();
                    result.lines.emplace_back(read(*recognizer, frame));
                }
            } catch (...) {
                result.error = std::current_exception();
            }
            {
                std::lock_guard lock(m_mutex);
                m_done.emplace(job.first, std::move(result));
            }
            m_resultsChanged.notify_all();
        }
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_jobsChanged;
    std::condition_variable m_resultsChanged;
    std::deque<std::pair<std::size_t, std::vector<ScanFrame>>> m_queue;
    std::map<std::size_t, ScanJobResult> m_done;
    std::size_t m_nextSubmitted = 0;
    std::size_t m_nextTaken = 0;
    bool m_stopping = false;
    std::atomic<bool> m_cancelled = false;
    std::vector<std::thread> m_threads;
};

// Queues jobs while it holds fewer than its limit and hands finished ones, classified, to
// `finish` in order on the calling thread, so reports stay in order and decoding runs ahead of
// recognition. A frame whose pixels equal its movie's previous frame (a still screen) takes that
// frame's lines instead of being read again.
class OrderedRecognition {
public:
    // One changed frame in this many is read whole.
    static constexpr std::size_t wholeReadingEvery = 3;

    using Finish = std::function<void(const ScanJob&, std::vector<Analyzer::FrameRecognition>)>;

    // What each frame read goes to `texts`.
    OrderedRecognition(RecognitionPool& pool, std::size_t limit, Finish finish,
                       std::vector<Analyzer::FrameText>& texts)
        : m_pool(pool), m_limit(limit), m_finish(std::move(finish)), m_texts(texts) {}

    // `buffers` holds one picture per frame of the job.
    void add(ScanJob job, std::vector<PixelBuffer> buffers) {
        std::vector<ScanFrame> frames;
        for (std::size_t k = 0; k < job.frames.size(); ++k) {
            ScanFrameInfo& info = job.frames[k];
            const auto last = m_lastFrame.find(info.movie);
            info.repeatsPrevious =
                last != m_lastFrame.end() && sameFramePixels(last->second, buffers[k]);
            // Now and then a frame is read whole: the recogniser cuts a page into lines and columns
            // differently from one layout to the next, and a token it splits off a code line on
            // one frame is found there and then carried beside the lines of later readings.
            std::size_t& sinceWhole = m_changedSinceWholeReading[info.movie];
            const bool readWhole = sinceWhole + 1 >= wholeReadingEvery;
            PixelBuffer previous = last != m_lastFrame.end() ? last->second : PixelBuffer();
            if (!info.repeatsPrevious) sinceWhole = readWhole ? 0 : sinceWhole + 1;
            m_lastFrame[info.movie] = buffers[k];
            if (info.repeatsPrevious)
                frames.push_back({PixelBuffer(), true, PixelBuffer(), false});
            else
                frames.push_back({std::move(buffers[k]), false, std::move(previous), readWhole});
        }
        m_pending.push_back(std::move(job));
        m_pool.submit(std::move(frames));
        while (m_pool.inFlight() >= m_limit || (m_pool.inFlight() > 0 && m_pool.nextIsReady()))
            finishNext();
    }
    void finishAll() {
        while (!m_pending.empty()) finishNext();
    }

private:
    void finishNext() {
        ScanJobResult result = m_pool.takeNext();
        const ScanJob job = std::move(m_pending.front());
        m_pending.pop_front();
        if (result.error) std::rethrow_exception(result.error);
        std::vector<Analyzer::FrameRecognition> recognitions;
        for (std::size_t k = 0; k < job.frames.size() && k < result.lines.size(); ++k) {
            const ScanFrameInfo& info = job.frames[k];
            RecognizedLines& lines = m_lastLines[info.movie];
            if (std::optional<ScanFrameReading>& reading = result.lines[k]) {
                if (reading->change)
                    lines = linesAfterChange(lines, *reading->change, std::move(reading->lines),
                                             reading->frameHeight);
                else
                    lines = std::move(reading->lines);
            }
            m_texts.push_back(Analyzer::frameText(lines, info.time, info.movie));
            Analyzer::FrameRecognition recognition = Analyzer::observeLines(lines, info.time);
            for (Analyzer::CredentialObservation& o : recognition.observations)
                o.match.sampleTime = info.sampleTime;
            recognitions.push_back(std::move(recognition));
        }
        m_finish(job, std::move(recognitions));
    }

    RecognitionPool& m_pool;
    std::size_t m_limit;
    Finish m_finish;
    std::vector<Analyzer::FrameText>& m_texts;
    std::deque<ScanJob> m_pending;
    std::map<std::size_t, PixelBuffer> m_lastFrame;
    std::map<std::size_t, RecognizedLines> m_lastLines;
    std::map<std::size_t, std::size_t> m_changedSinceWholeReading;
};

std::unique_ptr<AssetFrameProvider> openScanReader(const TimelineProject& project,
                                                   const SecretScanMovie& movie, int fps,
                                                   const Analyzer::FrameSize& size) {
    const FrameRenderSize renderSize{size.width, size.height};
    if (movie.mediaRelativePath)
        return AssetFrameProvider::openPackageMedia(project.packageURL, *movie.mediaRelativePath,
                                                    fps, MovieTime::invalid(), false, renderSize);
    return std::make_unique<AssetFrameProvider>(movie.url, fps, MovieTime::invalid(), false,
                                                renderSize);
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

std::vector<TimelineRedactionDetection> TimelineApiKeyAnalyzer::analyze(
    const TimelineProject& project, const Progress& progress) {
    const SecretScanPlan plan(project);
    const std::vector<SecretScanMovie>& movies = plan.movies();
    std::vector<FrameSize> sizes;
    std::vector<std::unique_ptr<AssetFrameProvider>> readers;
    for (const SecretScanMovie& movie : movies) {
        sizes.push_back(analysisFrameSize(movie.url, project.sourceAspectRatio));
        scanLog().info("OCR analysis resolution {}x{}", sizes.back().width, sizes.back().height);
        readers.push_back(openScanReader(project, movie, 30, sizes.back()));
    }

    const std::vector<double> samples = sampleTimes(project);
    if (samples.empty()) throw AnalysisError(AnalysisError::Kind::noRecognizableFrames);
    report(progress, "Preparing scan\u2026", 0.01);

    const int threadCount =
        m_options.recognitionThreads > 0
            ? m_options.recognitionThreads
            : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    const std::size_t queueLimit = static_cast<std::size_t>(threadCount) * 2;
    RecognitionPool pool(threadCount);

    // Main pass: twelve samples a second of the timeline, each movie read forward.
    std::vector<CredentialObservation> observations;
    std::vector<FrameText> texts;
    std::size_t framesRead = 0;
    const std::size_t sampleCount = samples.size();
    {
        OrderedRecognition main(
            pool, queueLimit,
            [&](const ScanJob& job, std::vector<FrameRecognition> recognitions) {
                if (recognitions.empty()) return;
                for (FrameRecognition& recognition : recognitions) {
                    ++framesRead;
                    scanLog().info("{}", recognition.logLine);
                    for (CredentialObservation& o : recognition.observations)
                        observations.push_back(std::move(o));
                }
                report(progress,
                       fmt::format("Scanning frame {} of {}\u2026", job.index + 1, sampleCount),
                       0.01 + 0.79 * static_cast<double>(job.index + 1) /
                                  static_cast<double>(sampleCount));
            },
            texts);
        for (std::size_t i = 0; i < sampleCount; ++i) {
            const double t = samples[i];
            ScanJob job{i, {}, false};
            std::vector<PixelBuffer> buffers;
            for (const SecretScanFrameRequest& request : plan.framesAt(t)) {
                AssetFrame frame =
                    readers[request.movie]->frame(MovieTime::fromSeconds(request.sourceTime, 600));
                if (!frame.buffer) continue;
                job.frames.push_back(
                    {plan.timelineTime(request, frame.time.seconds(), t), request.movie, false, t});
                buffers.push_back(std::move(*frame.buffer));
            }
            if (job.frames.empty()) scanLog().info("frame skip t={:.3f} reason=no-buffer", t);
            main.add(std::move(job), std::move(buffers));
        }
        main.finishAll();
    }
    readers.clear();
    if (framesRead == 0) throw AnalysisError(AnalysisError::Kind::noRecognizableFrames);

    report(progress, "Checking movement between frames\u2026", 0.81);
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
        std::vector<std::unique_ptr<AssetFrameProvider>> fineReaders;
        for (std::size_t m = 0; m < movies.size(); ++m)
            fineReaders.push_back(openScanReader(project, movies[m], 60, sizes[m]));
        double estimate = 0;
        for (const ScrollWindow& w : windows)
            estimate += std::max(0.0, std::round(60 * (w.end - w.start)) - 1);
        std::size_t steps = 0;
        std::vector<CredentialObservation> added;
        const std::size_t windowCount = windows.size();
        OrderedRecognition fine(
            pool, queueLimit,
            [&](const ScanJob& job, std::vector<FrameRecognition> recognitions) {
                for (FrameRecognition& recognition : recognitions) {
                    scanLog().info("densify[{}] {}", job.index, recognition.logLine);
                    for (CredentialObservation& o : recognition.observations)
                        added.push_back(std::move(o));
                }
                ++steps;
                if (estimate > 0)
                    report(progress,
                           fmt::format("Re-sampling scroll {} of {}\u2026", job.index + 1,
                                       windowCount),
                           0.81 + 0.14 * static_cast<double>(steps) / estimate);
            },
            texts);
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
                for (const SecretScanFrameRequest& request : requests) {
                    AssetFrame frame = fineReaders[request.movie]->frame(
                        MovieTime::fromSeconds(request.sourceTime, 600));
                    if (!frame.buffer) {
                        scanLog().info("densify[{}] frame skip t={:.3f} reason=no-buffer", w, t);
                        job.isStep = true;
                        continue;
                    }
                    const double presented = frame.time.seconds();
                    const auto last = lastRecognised.find(request.movie);
                    // The same frame delivered again is not read twice.
                    if (last != lastRecognised.end() && std::abs(presented - last->second) <= 0.001)
                        continue;
                    lastRecognised[request.movie] = presented;
                    job.frames.push_back(
                        {plan.timelineTime(request, presented, t), request.movie, false, t});
                    buffers.push_back(std::move(*frame.buffer));
                    job.isStep = true;
                }
                if (job.isStep) fine.add(std::move(job), std::move(buffers));
            }
        }
        fine.finishAll();
        scanLog().info("scroll densify added={}", added.size());
        for (CredentialObservation& o : added) observations.push_back(std::move(o));
    }

    report(progress, "Reviewing results\u2026", 0.96);
    const ScanRange range{project.inPoint, project.outPoint, samples.back(), samplingInterval};
    const std::vector<Cluster> clusters = clusterObservations(observations);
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
    const std::vector<TimelineRedactionDetection> detections =
        makeDetections(std::move(observations), texts, range, [&](double fraction) {
            report(progress, "Reviewing results\u2026", 0.96 + 0.035 * fraction);
        });
    report(progress, detections.empty() ? "No sensitive text found." : "Scan complete.", 1.0);
    scanLog().info("per-frame analyzer complete frames={} observations={} detections={}",
                   framesRead, observationCount, detections.size());
    return detections;
}

}  // namespace vexelo
