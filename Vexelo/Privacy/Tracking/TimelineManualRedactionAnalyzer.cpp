/*
 * Finds the text under a drawn rectangle and follows it through the project's in-to-out range. The
 * anchor frame is read first and yields a seed text; frames sampled twelve times a second are then
 * searched for lines resembling it, and stretches where the match jumps are sampled again at sixty
 * a second. The observations of both passes are merged into one detection with a sample per
 * matched frame. Decoding and merging happen on the calling thread, while worker threads recognise
 * text. A text replacement is built afterwards from the finished detection, with colours sampled
 * from the anchor frame.
 */
#include "Vexelo/Privacy/Tracking/TimelineManualRedactionAnalyzer.h"

#include <fmt/format.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Model/TimelineExportError.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/Model/TimelineSampleSmoothing.h"
#include "Vexelo/Platform/MediaFileProbe.h"
#include "Vexelo/Privacy/Scan/FrameTextRecognizer.h"
#include "Vexelo/Privacy/Scan/ScanFrameChange.h"
#include "Vexelo/Privacy/Scan/SecretScanPlan.h"
#include "Vexelo/Privacy/Text/SensitiveText.h"
#include "Vexelo/Privacy/Text/TextSimilarity.h"
#include "Vexelo/Rendering/Frames/AssetFrameProvider.h"

namespace vexelo {

namespace {

using Analyzer = TimelineManualRedactionAnalyzer;

const Logger& drawnRegionLog() {
    static const Logger logger("TimelineManualRedactionAnalyzer");
    return logger;
}

// Keeps a confidence within 0.05 to 1, so a matched line reported with 0 still counts a little.
double clampedConfidence(double confidence) {
    return std::min(1.0, std::max(0.05, confidence));
}

double centreX(const TimelineNormalizedRect& r) {
    return r.x + r.width / 2;
}
double centreY(const TimelineNormalizedRect& r) {
    return r.y + r.height / 2;
}
// Measured in fractions of the frame, so 0.1 across and 0.1 down weigh the same whatever the
// frame's shape.
double centreDistance(const TimelineNormalizedRect& a, const TimelineNormalizedRect& b) {
    return std::hypot(centreX(a) - centreX(b), centreY(a) - centreY(b));
}
// Each side is floored at zero before multiplying. Otherwise two rectangles apart by 0.1 across
// and 0.2 down would give two negative sides and an overlap of 0.02.
double intersectionArea(const TimelineNormalizedRect& a, const TimelineNormalizedRect& b) {
    const double w = std::max(0.0, std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x));
    const double h = std::max(0.0, std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y));
    return w * h;
}

// The frames the export shows of the first screen clip covering a timeline time, each movie read
// forward by its own reader, opened when first needed.
class DrawnRegionFrameReader {
public:
    // Keeps a reference to the project, which therefore has to outlive the reader.
    DrawnRegionFrameReader(const TimelineProject& project, int fps, Analyzer::PixelSize size)
        : m_project(project), m_plan(project), m_fps(fps), m_size(size) {}

    struct Frame {
        PixelBuffer buffer;
        // Timeline time of the decoded frame.
        double time = 0;
        // Which of the plan's movies it comes from.
        std::size_t movie = 0;
    };

    // Gives nothing when no clip covers the time or the movie yields no picture. The returned time
    // is that of the frame actually decoded, mapped back to the timeline, so two nearby requests
    // can return the same time; callers use that to spot repeats.
    std::optional<Frame> frameAt(double time) {
        const std::vector<SecretScanFrameRequest> requests = m_plan.framesAt(time);
        if (requests.empty()) return std::nullopt;
        const SecretScanFrameRequest& request = requests.front();
        AssetFrame frame =
            reader(request.movie).frame(MovieTime::fromSeconds(request.sourceTime, 600));
        if (!frame.buffer) return std::nullopt;
        return Frame{std::move(*frame.buffer),
                     m_plan.timelineTime(request, frame.time.seconds(), time), request.movie};
    }

private:
    // Opens a movie on its first use and keeps it in the map, so later requests go on with the
    // same reader. Media stored inside the package is opened by its relative path, other media by
    // its URL.
    AssetFrameProvider& reader(std::size_t movie) {
        auto& slot = m_readers[movie];
        if (!slot) {
            const SecretScanMovie& m = m_plan.movies()[movie];
            const FrameRenderSize renderSize{static_cast<int>(m_size.width),
                                             static_cast<int>(m_size.height)};
            slot = m.mediaRelativePath ? AssetFrameProvider::openPackageMedia(
                                             m_project.packageURL, *m.mediaRelativePath, m_fps,
                                             MovieTime::invalid(), false, renderSize)
                                       : std::make_unique<AssetFrameProvider>(
                                             m.url, m_fps, MovieTime::invalid(), false, renderSize);
        }
        return *slot;
    }

    const TimelineProject& m_project;
    SecretScanPlan m_plan;
    int m_fps;
    Analyzer::PixelSize m_size;
    std::map<std::size_t, std::unique_ptr<AssetFrameProvider>> m_readers;
};

void reportDrawnRegion(const Analyzer::Progress& progress, const std::string& status,
                       double fraction) {
    if (progress) progress(status, fraction);
}

void throwWhenCancelled(const std::atomic<bool>* cancelled) {
    if (cancelled && cancelled->load()) throw TimelineRegionAnalysisCancelled();
}

// Ties the matching to one frame: the seed gives the text and the place to compare with, the
// observation records what was found on this frame and when.
std::optional<Analyzer::Observation> matchedObservation(
    const std::vector<Analyzer::RecognizedTextLine>& lines, double frameTime,
    const Analyzer::SeedCandidate& seed, double anchorFrameTime) {
    const std::optional<Analyzer::SeedCandidate> match =
        Analyzer::matchSeedText(lines, seed.canonicalText, seed.region, frameTime, anchorFrameTime);
    if (!match) return std::nullopt;
    return Analyzer::Observation{frameTime, match->canonicalText, match->region, match->confidence};
}

// Recognises the sampled frames on worker threads, one recogniser each, while the calling thread
// decodes the next ones, and hands the readings back on the calling thread in the order the
// frames came: what is built from them is what one thread reading frame after frame builds.
// Screen recordings are mostly text that stays or scrolls, so a frame that follows another of its
// movie has only the rows that changed read again, the other lines carried from the frame before
// moved by the scroll; a frame equal to the one before keeps its lines. Every few changed frames
// one is read whole, so a line missed or misread once is not carried on for good, while a line
// it cuts into pieces this time keeps its carried reading. Which frames are read whole follows
// their order alone, never the thread count. A frame's error is thrown when its turn comes.
// Destroying it drops what is still queued.
class DrawnRegionRecognition {
public:
    // One changed frame in this many (two seconds of samples) is read whole.
    static constexpr std::size_t wholeReadingEvery = 24;

    // Gets a frame's key (what the caller needs beside its lines) and its lines, in order.
    using Result = std::function<void(std::size_t key, double frameTime,
                                      const std::vector<Analyzer::RecognizedTextLine>& lines)>;

    // The limit is the number of unfinished readings at which the calling thread starts to wait,
    // two more than there are workers, so a worker that finishes finds its next frame ready. The
    // workers start in the body, once the other members are initialised.
    DrawnRegionRecognition(int threads, const std::atomic<bool>* cancelled, Result result)
        : m_cancelled(cancelled),
          m_result(std::move(result)),
          m_limit(static_cast<std::size_t>(threads) + 2) {
        for (int k = 0; k < threads; ++k) m_threads.emplace_back([this] { work(); });
    }
    // Also runs when a reading's error or a cancellation unwinds the caller. The queue is emptied
    // under the lock and the workers are woken; a worker in the middle of a frame finishes it
    // first, and join waits for that.
    ~DrawnRegionRecognition() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
            m_queue.clear();
        }
        m_jobsChanged.notify_all();
        for (std::thread& thread : m_threads) thread.join();
    }
    DrawnRegionRecognition(const DrawnRegionRecognition&) = delete;
    DrawnRegionRecognition& operator=(const DrawnRegionRecognition&) = delete;

    // Decides how the frame is to be read while frames still arrive in order, before any worker
    // sees it. The comparison is with the last frame of the same movie, so a cut to another movie
    // and back does not mix their pictures.
    void add(std::size_t key, DrawnRegionFrameReader::Frame frame) {
        Job job{m_submitted, key,   frame.movie, frame.time,  std::move(frame.buffer),
                {},          false, false,       std::nullopt};
        const auto last = m_lastFrames.find(job.movie);
        if (last != m_lastFrames.end()) {
            job.repeatsPrevious = sameFramePixels(last->second, job.buffer);
            // Left empty for a repeat, which needs no reading, and for the first frame of a movie,
            // which has nothing to compare with.
            if (!job.repeatsPrevious) job.previous = last->second;
        }
        if (!job.repeatsPrevious) {
            std::size_t& sinceWhole = m_changedSinceWholeReading[job.movie];
            // After a whole reading the count is 0, so the next 23 changed frames are read by
            // their bands and the 24th whole. Repeated frames do not count.
            job.readWhole = job.previous.isEmpty() || sinceWhole + 1 >= wholeReadingEvery;
            sinceWhole = job.readWhole ? 0 : sinceWhole + 1;
        }
        queue(std::move(job));
    }
    // A frame already read (the anchor): its lines are carried to the frames after it, and it
    // gets no result of its own.
    void addRead(DrawnRegionFrameReader::Frame frame,
                 std::vector<Analyzer::RecognizedTextLine> lines) {
        // Goes through the same queue as the others so that its lines take effect at its place in
        // the order. With neither a repeat nor a change set, takeNext puts them in place of the
        // movie's carried lines.
        queue({m_submitted,
               noKey,
               frame.movie,
               frame.time,
               std::move(frame.buffer),
               {},
               false,
               false,
               std::move(lines)});
    }
    // Must be called after the last frame. Without it the results still waiting for their turn
    // would be dropped by the destructor.
    void finish() {
        while (m_submitted > m_taken) takeNext();
    }

private:
    // The largest value of the type, which no index into the sample times reaches.
    static constexpr std::size_t noKey = std::numeric_limits<std::size_t>::max();

    struct Job {
        std::size_t order = 0;
        std::size_t key = 0;
        std::size_t movie = 0;
        double frameTime = 0;
        PixelBuffer buffer;
        // The movie's frame before, when this one is read by the rows that changed.
        PixelBuffer previous;
        // Same pixels as the movie's frame before: no recognition is run and the carried lines
        // stand as they are.
        bool repeatsPrevious = false;
        bool readWhole = false;
        // Set when the lines are known already; the worker then passes them on without
        // recognising.
        std::optional<std::vector<Analyzer::RecognizedTextLine>> lines;
    };
    struct Done {
        std::size_t key = 0;
        std::size_t movie = 0;
        double frameTime = 0;
        bool repeatsPrevious = false;
        std::vector<Analyzer::RecognizedTextLine> lines;
        // What changed since the movie's frame before, for the lines read then to be carried.
        std::optional<ScanFrameChange> change;
        bool wholeReading = false;
        int frameHeight = 0;
        // Whatever the worker caught, kept until this frame's turn so that errors surface in frame
        // order.
        std::exception_ptr error;
    };

    void queue(Job job) {
        // Remembered before the job is moved into the queue below, as the buffer is gone from it
        // afterwards.
        m_lastFrames[job.movie] = job.buffer;
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(job));
            ++m_submitted;
        }
        m_jobsChanged.notify_one();
        // Decoding stays a few frames ahead of the recognisers, no further. Readings done wait
        // for their turn without holding frames, so a frame read whole holds up the merging of
        // those after it, not their reading.
        for (;;) {
            while (m_submitted > m_taken && nextIsDone()) takeNext();
            std::unique_lock lock(m_mutex);
            // With 4 workers the limit is 6: after the sixth frame, with none finished, the thread
            // waits until one reading is done. Readings done but not yet merged count as finished,
            // so a slow frame at the front does not block the supply.
            if (m_submitted - m_finished < m_limit) return;
            // Wakes for free room or for the next result in turn. In the second case the loop goes
            // round and merges it, so the calling thread does useful work while it waits.
            m_resultsChanged.wait(lock, [&] {
                return m_submitted - m_finished < m_limit || m_done.contains(m_taken);
            });
        }
    }

    bool nextIsDone() {
        std::lock_guard lock(m_mutex);
        return m_done.contains(m_taken);
    }

    // Merges the result whose turn it is, waiting for it if needed. The carried lines depend on
    // those of the frame before, which is why results are taken strictly in submission order,
    // whichever worker finishes first.
    void takeNext() {
        Done done;
        {
            std::unique_lock lock(m_mutex);
            m_resultsChanged.wait(lock, [&] { return m_done.contains(m_taken); });
            auto found = m_done.find(m_taken);
            done = std::move(found->second);
            m_done.erase(found);
            // Counted before an error is rethrown, so the failed entry has left the map and the
            // turn has moved on.
            ++m_taken;
        }
        if (done.error) std::rethrow_exception(done.error);
        // Checked ahead of the callback, so a cancelled analysis gets no further observations.
        throwWhenCancelled(m_cancelled);
        // The lines carried for this movie, changed in place. A repeated frame passes through all
        // three branches below and reports the lines of the frame before under its own time.
        std::vector<Analyzer::RecognizedTextLine>& lines = m_lastLines[done.movie];
        // A whole reading with no frame before it, or lines known already: nothing is carried, so
        // the new lines simply replace the old.
        if (!done.repeatsPrevious && !done.change)
            lines = std::move(done.lines);
        else if (done.change && done.wholeReading)
            lines = linesAfterWholeReading(lines, *done.change, std::move(done.lines),
                                           done.frameHeight);
        else if (done.change)
            lines = linesAfterChange(lines, *done.change, std::move(done.lines), done.frameHeight);
        if (done.key != noKey) m_result(done.key, done.frameTime, lines);
    }

    // Runs on a worker and writes to its own result alone; the carried lines are not known here,
    // because the frames before may still be in work. Merging is left to takeNext.
    static void read(FrameTextRecognizer& recognizer, const Job& job, Done& done,
                     const std::atomic<bool>* cancelled) {
        done.frameHeight = job.buffer.height();
        if (job.readWhole) {
            done.lines = recognizer.recognize(job.buffer, cancelled);
            done.wholeReading = true;
            // A whole reading still records the change when there is a frame before it, since the
            // merge needs the scroll to line up the old lines with the new.
            if (!job.previous.isEmpty()) done.change = scanFrameChange(job.previous, job.buffer);
            return;
        }
        ScanFrameChange change = scanFrameChange(job.previous, job.buffer);
        // One recognition per changed band. If no bands are reported the reading yields no new
        // lines, and the merge works from the carried ones.
        for (const ScanRowBand& band : change.bands)
            for (Analyzer::RecognizedTextLine& line :
                 recognizer.recognizeRows(job.buffer, band.top, band.bottom, cancelled))
                done.lines.push_back(std::move(line));
        done.change = std::move(change);
    }

    void work() {
        // Created on the worker's first frame that needs reading, then reused; a worker that
        // handles just repeats or known lines creates none.
        std::unique_ptr<FrameTextRecognizer> recognizer;
        for (;;) {
            Job job;
            {
                std::unique_lock lock(m_mutex);
                m_jobsChanged.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
                // Tested before the queue is touched, because the destructor has emptied it by the
                // time this is set.
                if (m_stopping) return;
                job = std::move(m_queue.front());
                m_queue.pop_front();
            }
            Done done{job.key, job.movie, job.frameTime, job.repeatsPrevious, {}, {},
                      false,   0,         nullptr};
            try {
                if (job.lines) {
                    done.lines = std::move(*job.lines);
                } else if (!job.repeatsPrevious) {
                    if (!recognizer) recognizer = std::make_unique<FrameTextRecognizer>();
                    read(*recognizer, job, done, m_cancelled);
                }
            } catch (...) {
                // An exception leaving a thread's function would end the program, so it is stored
                // with the result instead.
                done.error = std::current_exception();
            }
            // Saved before the job is cleared, as the result is filed under it.
            const std::size_t order = job.order;
            // The frames go before the turn comes.
            job = {};
            {
                std::lock_guard lock(m_mutex);
                m_done.emplace(order, std::move(done));
                // Raised under the same lock as the insertion, so a waiting thread cannot see the
                // count without the result.
                ++m_finished;
            }
            m_resultsChanged.notify_all();
        }
    }

    const std::atomic<bool>* m_cancelled;
    Result m_result;
    std::size_t m_limit;
    std::mutex m_mutex;
    std::condition_variable m_jobsChanged;
    std::condition_variable m_resultsChanged;
    std::deque<Job> m_queue;
    // Results by submission order, waiting for their turn; the entry with the number m_taken is
    // the next to be merged.
    std::map<std::size_t, Done> m_done;
    bool m_stopping = false;
    // Readings done, in any order.
    std::size_t m_finished = 0;
    // Only the calling thread changes these.
    std::size_t m_submitted = 0;
    // The number of the next result to merge. It is read without the lock in places, which holds
    // as long as no worker reads or writes it.
    std::size_t m_taken = 0;
    // The latest frame of each movie, to compare the next one with.
    std::map<std::size_t, PixelBuffer> m_lastFrames;
    std::map<std::size_t, std::size_t> m_changedSinceWholeReading;
    // The lines as they stood on the last merged frame of each movie. They lag behind m_lastFrames
    // by the frames still queued or being read.
    std::map<std::size_t, std::vector<Analyzer::RecognizedTextLine>> m_lastLines;
    std::vector<std::thread> m_threads;
};

// True for text without any cased letters too: "2024-01" equals its upper case just as "OK" does.
// The root locale keeps the result independent of the system's language, where a Turkish one would
// turn i into a dotted capital.
bool equalsItsUppercase(std::string_view text) {
    const icu::UnicodeString original = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    icu::UnicodeString upper = original;
    upper.toUpper(icu::Locale::getRoot());
    return upper == original;
}

// Takes its values by copy because it sorts them. An even count averages the two in the middle: 1,
// 2, 3, 4 gives 2.5. No values give 0.
double medianOf(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Picks an existing value by nearest rank, without interpolating. For 11 values and p = 0.82 the
// position is 8.2, rounded to 8, so the ninth smallest is returned.
double percentileOf(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const double position =
        std::round(static_cast<double>(values.size() - 1) * std::clamp(p, 0.0, 1.0));
    const auto index =
        static_cast<std::size_t>(std::clamp(position, 0.0, static_cast<double>(values.size() - 1)));
    return values[index];
}

Analyzer::ColorSample meanColorOf(const std::vector<Analyzer::ColorSample>& samples) {
    Analyzer::ColorSample mean;
    if (samples.empty()) return mean;
    for (const Analyzer::ColorSample& s : samples) {
        mean.red += s.red;
        mean.green += s.green;
        mean.blue += s.blue;
    }
    const double n = static_cast<double>(samples.size());
    return {mean.red / n, mean.green / n, mean.blue / n};
}

double colorDistance(const Analyzer::ColorSample& a, const Analyzer::ColorSample& b) {
    return std::sqrt((a.red - b.red) * (a.red - b.red) + (a.green - b.green) * (a.green - b.green) +
                     (a.blue - b.blue) * (a.blue - b.blue));
}

// The Rec. 709 weights, which add up to 1: white gives 1, and green counts far more than blue.
// Used for telling lighter from darker samples.
double luminance(const Analyzer::ColorSample& c) {
    return 0.2126 * c.red + 0.7152 * c.green + 0.0722 * c.blue;
}

TimelineRGBAColor opaqueColor(const Analyzer::ColorSample& c) {
    return {std::clamp(c.red, 0.0, 1.0), std::clamp(c.green, 0.0, 1.0),
            std::clamp(c.blue, 0.0, 1.0), 1.0};
}

}  // namespace

// The message is shown to the user as it is. Being a TimelineRegionAnalysisError, this failure is
// the one that makes the editor remove a freshly drawn item.
TimelineManualRedactionAnalyzer::AnalysisError::AnalysisError(Kind kind)
    : TimelineRegionAnalysisError(
          kind == Kind::anchorFrameMissing ? "Couldn't load the frame you drew on."
          : kind == Kind::noTextInRegion
              ? "No readable text in the drawn region \u2014 draw a tighter rectangle over the "
                "text you want to redact."
              : "Anchor text didn't match any other frame in the clip."),
      m_kind(kind) {}

// ---- The analysis ------------------------------------------------------------------------------

TimelineRedactionDetection TimelineManualRedactionAnalyzer::analyze(
    const TimelineProject& project, const Uuid& id, const TimelineNormalizedRect& region,
    double anchorTime, std::optional<TimeRange> range, const Progress& progress,
    const std::atomic<bool>* cancelled, int recognitionThreads) {
    // One size for all readers of this analysis, so the regions and pixel comparisons of its
    // passes are made on equal frames.
    const PixelSize size = loadSourceVideoSize(project);
    drawnRegionLog().info(
        "manual analysis id={} anchor t={:.3f} rect={:.3f},{:.3f},{:.3f}x{:.3f} size={}x{}",
        id.uuidString(), anchorTime, region.x, region.y, region.width, region.height,
        static_cast<long>(size.width), static_cast<long>(size.height));

    // A reader of its own: the anchor can lie anywhere in the range, while the tracking below
    // starts again from the beginning.
    DrawnRegionFrameReader anchorReader(project, 30, size);
    reportDrawnRegion(progress, "Reading anchor frame\u2026", 0.02);
    const std::optional<DrawnRegionFrameReader::Frame> anchor = anchorReader.frameAt(anchorTime);
    if (!anchor) throw AnalysisError(AnalysisError::Kind::anchorFrameMissing);
    // The decoded frame's time, not the one asked for. Comparisons with later frames work on
    // decoded times, so this is the value that can match them.
    const double anchorFrameTime = anchor->time;

    // Kept besides the seed, because the tracking pass hands these lines on when it reaches the
    // same frame.
    std::vector<RecognizedTextLine> anchorLines = FrameTextRecognizer().recognize(anchor->buffer);
    const std::optional<SeedCandidate> seed = seedCandidate(anchorLines, region);
    if (!seed) throw AnalysisError(AnalysisError::Kind::noTextInRegion);
    drawnRegionLog().info("manual anchor text len={} conf={:.2f}",
                          userPerceivedCharacterCount(seed->canonicalText), seed->confidence);

    reportDrawnRegion(progress, "Scanning clip for anchor text\u2026", 0.05);
    // std::thread::hardware_concurrency may return 0 when the count is unknown; at least one
    // worker is needed or the queue would never drain.
    const int threads = recognitionThreads > 0
                            ? recognitionThreads
                            : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    std::vector<Observation> observations;
    {
        DrawnRegionFrameReader tracking(project, 30, size);
        // The anchor is an observation in its own right when it lies in the range, with a
        // millisecond of tolerance. It goes in first, so the stable sort in makeDetection keeps it
        // ahead of another reading with exactly the same time.
        if (!range ||
            (anchorFrameTime >= range->start - 0.001 && anchorFrameTime <= range->end + 0.001))
            observations.push_back(
                {anchorFrameTime, seed->canonicalText, seed->region, seed->confidence});
        const std::vector<double> times = trackingSampleTimes(project, range);
        const std::size_t count = times.size();
        // Declared after the observations that its callback writes to, so it is destroyed first.
        // The callback runs on this thread, from within add and finish, and needs no lock.
        DrawnRegionRecognition recognition(
            threads, cancelled,
            [&](std::size_t i, double frameTime, const std::vector<RecognizedTextLine>& lines) {
                if (std::optional<Observation> o =
                        matchedObservation(lines, frameTime, *seed, anchorFrameTime))
                    observations.push_back(std::move(*o));
                // Reported on each sixth sample, moving from 0.05 towards 0.75: sample 61 of 122
                // gives 0.05 + 0.7 × 0.5 = 0.40.
                if (i % 6 == 0)
                    reportDrawnRegion(
                        progress, fmt::format("Scanning frame {} of {}\u2026", i + 1, count),
                        0.05 + 0.7 * static_cast<double>(i + 1) / static_cast<double>(count));
            });
        for (std::size_t i = 0; i < count; ++i) {
            throwWhenCancelled(cancelled);
            std::optional<DrawnRegionFrameReader::Frame> frame = tracking.frameAt(times[i]);
            // A gap between clips has no frame; the sample is left out and the text can be picked
            // up again after it.
            if (!frame) continue;
            // Within a millisecond counts as the same frame. It gets no result of its own, since
            // the anchor observation has been added above.
            if (std::abs(frame->time - anchorFrameTime) < 0.001) {
                // The seed was read whole on this very frame: carried on from here.
                recognition.addRead(std::move(*frame), anchorLines);
                continue;
            }
            recognition.add(i, std::move(*frame));
        }
        // Waits for the frames still in work; until then the observations are incomplete.
        recognition.finish();
    }
    throwWhenCancelled(cancelled);
    reportDrawnRegion(progress, "Re-sampling scroll windows\u2026", 0.76);

    // Looks for jumps between neighbouring matches of the coarse pass, where the region would
    // otherwise be known just at both ends of a fast move.
    const std::vector<TimeRange> windows = scrollWindows(observations);
    if (!windows.empty()) {
        // A new reader, as the windows lie behind the point the first one has reached.
        DrawnRegionFrameReader fine(project, 60, size);
        std::vector<Observation> added;
        DrawnRegionRecognition recognition(
            threads, cancelled,
            [&](std::size_t, double frameTime, const std::vector<RecognizedTextLine>& lines) {
                if (std::optional<Observation> o =
                        matchedObservation(lines, frameTime, *seed, anchorFrameTime))
                    added.push_back(std::move(*o));
            });
        for (const TimeRange& window : windows) {
            double lastUsed = -1;
            // Walks the inside of the window alone, since both ends were observed in the first
            // pass. A window from 1.0 to 1.0833 gives four steps, at about 1.0167, 1.0333, 1.05
            // and 1.0667.
            for (double t = window.start + 1.0 / 60.0; t < window.end - 0.0001; t += 1.0 / 60.0) {
                throwWhenCancelled(cancelled);
                std::optional<DrawnRegionFrameReader::Frame> frame = fine.frameAt(t);
                // A movie with fewer than sixty frames a second returns the same frame for
                // neighbouring steps; the repeat is skipped before it costs a comparison.
                if (!frame || std::abs(frame->time - lastUsed) < 0.001) continue;
                lastUsed = frame->time;
                // The key is not used by this pass's callback, which goes by the frame time.
                recognition.add(0, std::move(*frame));
            }
        }
        recognition.finish();
        // Appended after the coarse ones and thus out of time order; makeDetection sorts them in.
        for (Observation& o : added) observations.push_back(std::move(o));
    }

    reportDrawnRegion(progress, "Building detection\u2026", 0.92);
    TimelineRedactionDetection detection =
        makeDetection(std::move(observations), id, seed->canonicalText, anchorFrameTime);
    reportDrawnRegion(progress, "Manual redaction ready.", 1.0);
    drawnRegionLog().info("manual analysis done id={} samples={} span=[{:.2f}..{:.2f}]",
                          id.uuidString(), detection.samples.size(), detection.start,
                          detection.end);
    return detection;
}

// Uses the frame size of TimelineApiKeyAnalyzer, so this analysis reads frames at the size that
// one works with.
TimelineManualRedactionAnalyzer::PixelSize TimelineManualRedactionAnalyzer::loadSourceVideoSize(
    const TimelineProject& project) {
    const TimelineApiKeyAnalyzer::FrameSize size =
        TimelineApiKeyAnalyzer::analysisFrameSize(project);
    return {static_cast<double>(size.width), static_cast<double>(size.height)};
}

// The size as displayed. Quarter turns swap the sides: a 1920 × 1080 stream turned by 270 degrees
// gives a remainder of 90 and comes out as 1080 × 1920, while 180 gives 0 and stays. Throws when
// the file has no video stream.
TimelineManualRedactionAnalyzer::PixelSize TimelineManualRedactionAnalyzer::loadVideoPixelSize(
    const std::filesystem::path& movie) {
    const MediaFileInfo info = probeMediaFile(movie);
    if (info.videoStreams.empty()) throw TimelineExportError::videoTrackMissing();
    const MediaVideoStreamInfo& stream = info.videoStreams.front();
    double width = std::abs(static_cast<double>(stream.width));
    double height = std::abs(static_cast<double>(stream.height));
    const double turns = std::fmod(std::abs(stream.rotationDegrees), 180.0);
    if (std::abs(turns - 90.0) < 1.0) std::swap(width, height);
    // At least two pixels a side, so a stream reporting no size still yields a size that can be
    // rendered to.
    return {std::max(2.0, std::round(width)), std::max(2.0, std::round(height))};
}

// ---- The seed ----------------------------------------------------------------------------------

std::optional<TimelineManualRedactionAnalyzer::SeedCandidate>
TimelineManualRedactionAnalyzer::findSeedCandidate(FrameTextRecognizer& recognizer,
                                                   const PixelBuffer& frame,
                                                   const TimelineNormalizedRect& region) {
    return seedCandidate(recognizer.recognize(frame), region);
}

// Chooses the recognised line the rectangle was meant for, in three stages: lines whose centre
// lies inside, else lines that overlap at all, else lines close by. Gives nothing if no line
// qualifies.
std::optional<TimelineManualRedactionAnalyzer::SeedCandidate>
TimelineManualRedactionAnalyzer::seedCandidate(const std::vector<RecognizedTextLine>& lines,
                                               const TimelineNormalizedRect& r) {
    // Widened by 2.5% on each side and cut off at the frame's edge, so a rectangle drawn a little
    // tight still touches its text. With x = 0.4 and width 0.2 it spans 0.395 to 0.605.
    TimelineNormalizedRect grown;
    grown.x = std::max(0.0, r.x - 0.025 * r.width);
    grown.y = std::max(0.0, r.y - 0.025 * r.height);
    grown.width = std::min(1.05 * r.width, 1 - grown.x);
    grown.height = std::min(1.05 * r.height, 1 - grown.y);
    const double grownArea = grown.width * grown.height;

    std::vector<ScoredSeedCandidate> kept;
    for (const RecognizedTextLine& line : lines) {
        if (line.candidates.empty()) continue;
        std::string text = trimmedWhitespaceAndNewlines(line.candidates.front().string);
        if (text.empty()) continue;
        const TimelineNormalizedRect c = recognizedTextRegion(line.boundingBox);
        const double cx = centreX(c), cy = centreY(c);
        // Tested against the rectangle as drawn, not the widened one.
        const bool inside = r.x <= cx && cx <= r.x + r.width && r.y <= cy && cy <= r.y + r.height;
        const double shared = intersectionArea(c, grown);
        const double unionArea = grownArea + c.width * c.height - shared;
        // Shared area over joined area, so a line much larger or smaller than the rectangle scores
        // low even when one contains the other.
        const double overlapScore = unionArea > 0 ? shared / unionArea : 0;
        if (!inside && !(overlapScore > 0)) continue;
        // The third value is the share of the line that the drawn rectangle covers; the tiny floor
        // avoids dividing by zero for a line without area.
        kept.push_back({{std::move(text), c, clampedConfidence(line.candidates.front().confidence)},
                        inside,
                        intersectionArea(c, r) / std::max(0.000001, c.width * c.height),
                        overlapScore,
                        centreDistance(c, r)});
    }

    std::vector<ScoredSeedCandidate> pool;
    // One line with its centre inside excludes all that merely overlap, however well they would
    // score.
    if (std::any_of(kept.begin(), kept.end(), [](const auto& k) { return k.centerInside; })) {
        for (ScoredSeedCandidate& k : kept)
            if (k.centerInside) pool.push_back(std::move(k));
    } else {
        pool = std::move(kept);
    }
    // Reached with an empty pool just when no line touched the widened rectangle, for instance one
    // drawn in the gap beside a word.
    if (pool.empty() && kept.empty())
        for (const RecognizedTextLine& line : lines)
            if (std::optional<ScoredSeedCandidate> nearby = nearbySeedCandidate(line, r))
                pool.push_back(std::move(*nearby));
    if (pool.empty()) return std::nullopt;

    const ScoredSeedCandidate* best = &pool.front();
    for (const ScoredSeedCandidate& entry : pool) {
        // Compares the covered share first, then the overlap score, then the distance between
        // centres. A short line wholly inside (1.0) beats a long one half covered (0.5) before the
        // other two are looked at. On a full tie the earlier line stays.
        const bool better = entry.overlapFraction > best->overlapFraction ||
                            (entry.overlapFraction == best->overlapFraction &&
                             (entry.overlapScore > best->overlapScore ||
                              (entry.overlapScore == best->overlapScore &&
                               entry.centerDistance < best->centerDistance)));
        if (better) best = &entry;
    }
    return best->candidate;
}

// A last resort for lines that do not touch the rectangle: centres may be up to 0.14 of the frame
// apart. Both overlap values are 0, which leaves the distance to decide between such lines.
std::optional<TimelineManualRedactionAnalyzer::ScoredSeedCandidate>
TimelineManualRedactionAnalyzer::nearbySeedCandidate(const RecognizedTextLine& line,
                                                     const TimelineNormalizedRect& region) {
    if (line.candidates.empty()) return std::nullopt;
    std::string text = trimmedWhitespaceAndNewlines(line.candidates.front().string);
    if (text.empty()) return std::nullopt;
    const TimelineNormalizedRect c = recognizedTextRegion(line.boundingBox);
    const double distance = centreDistance(c, region);
    if (distance > 0.14) return std::nullopt;
    return ScoredSeedCandidate{
        {std::move(text), c, clampedConfidence(line.candidates.front().confidence)},
        false,
        0,
        0,
        distance};
}

// ---- Tracking ----------------------------------------------------------------------------------

std::vector<double> TimelineManualRedactionAnalyzer::trackingSampleTimes(
    const TimelineProject& project, std::optional<TimeRange> range) {
    // Twelve samples a second from start to end, within the project's range and, if given, the
    // caller's. An empty or reversed range gives no times.
    const double in = project.inPoint, out = project.outPoint;
    // Written as a negated comparison so that a NaN also ends here.
    if (!(out > in)) return {};
    double start = in, end = out;
    if (range) {
        start = std::max(in, range->start);
        end = std::min(out, range->end);
    }
    if (!(end > start)) return {};
    std::vector<double> times{start};
    for (double t = start + 1.0 / 12.0; t < end; t += 1.0 / 12.0) times.push_back(t);
    // Adds the end itself unless the last step is within a millisecond of it. A range from 0 to
    // 0.2 gives 0, 0.083, 0.167 and 0.2.
    if (end - 0.001 > times.back()) times.push_back(end);
    return times;
}

// Finds the line most like the seed on one frame, preferring the one nearer to the seed's place
// when texts are about equally alike. This matters when the same text stands on the screen more
// than once.
std::optional<TimelineManualRedactionAnalyzer::SeedCandidate>
TimelineManualRedactionAnalyzer::matchSeedText(const std::vector<RecognizedTextLine>& lines,
                                               std::string_view seedText,
                                               const TimelineNormalizedRect& seedRegion,
                                               double frameTime, double anchorFrameTime) {
    double bestSimilarity = 0.799999;
    // Infinity lets the first acceptable line in: a similarity of exactly 0.8 does not exceed the
    // start value by 0.02, but it is within 0.02 of it and any distance is smaller.
    double bestDistance = std::numeric_limits<double>::infinity();
    std::optional<SeedCandidate> best;
    // Shortly before or after the anchor the text cannot be far from where it was drawn on, so
    // distant lookalikes are refused. Later it may have scrolled anywhere, and the distance merely
    // ranks.
    const bool nearAnchor = std::abs(frameTime - anchorFrameTime) < 1.5;
    for (const RecognizedTextLine& line : lines) {
        if (line.candidates.empty()) continue;
        std::string text = trimmedWhitespaceAndNewlines(line.candidates.front().string);
        if (text.empty()) continue;
        const double similarity = textSimilarity(text, seedText);
        // One wrong character in ten still passes with 0.9; three in ten give 0.7 and do not.
        if (similarity < 0.8) continue;
        const TimelineNormalizedRect c = recognizedTextRegion(line.boundingBox);
        const double distance = centreDistance(c, seedRegion);
        if (nearAnchor && distance > 0.25) continue;
        // Similarities within 0.02 count as equal. Against a best of 0.90 at distance 0.3, a line
        // with 0.89 at 0.1 wins by being nearer, and one with 0.93 wins wherever it is.
        if (similarity > bestSimilarity + 0.02 ||
            (similarity > bestSimilarity - 0.02 && distance < bestDistance)) {
            bestSimilarity = similarity;
            bestDistance = distance;
            best = SeedCandidate{std::move(text), c,
                                 clampedConfidence(line.candidates.front().confidence)};
        }
    }
    return best;
}

// Returns the time spans between neighbouring observations whose regions lie too far apart for a
// steady line. Fewer than two observations have no span between them.
std::vector<TimelineManualRedactionAnalyzer::TimeRange>
TimelineManualRedactionAnalyzer::scrollWindows(const std::vector<Observation>& observations) {
    std::vector<TimeRange> windows;
    if (observations.size() < 2) return windows;
    // Sorts pointers, so the caller's observations keep their order and are not copied.
    std::vector<const Observation*> sorted;
    for (const Observation& o : observations) sorted.push_back(&o);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto* a, const auto* b) { return a->time < b->time; });
    for (std::size_t k = 1; k < sorted.size(); ++k) {
        const Observation& a = *sorted[k - 1];
        const Observation& b = *sorted[k];
        const double halfWidth = std::max(a.region.width, b.region.width) / 2;
        const double halfHeight = std::max(a.region.height, b.region.height) / 2;
        const bool jumped = std::abs(a.region.x - b.region.x) > std::max(0.02, halfWidth) ||
                            std::abs(a.region.y - b.region.y) > std::max(0.02, halfHeight);
        // Neighbours closer than a 120th of a second leave no room for a finer sample between
        // them.
        if (jumped && b.time - a.time > 1.0 / 120.0) windows.push_back({a.time, b.time});
    }
    return windows;
}

// Merges the observations of both passes into the detection: ordered by time, one per frame, with
// the summary values taken from the samples.
TimelineRedactionDetection TimelineManualRedactionAnalyzer::makeDetection(
    std::vector<Observation> observations, const Uuid& id, const std::string& seedText,
    double anchorFrameTime) {
    std::stable_sort(observations.begin(), observations.end(),
                     [](const Observation& a, const Observation& b) { return a.time < b.time; });
    std::vector<Observation> kept;
    // Drops an observation within a millisecond of the last one kept, so a frame read in both
    // passes gives one sample. The sort above is what makes the comparison with the last one
    // enough.
    for (Observation& o : observations)
        if (kept.empty() || !(std::abs(o.time - kept.back().time) < 0.001))
            kept.push_back(std::move(o));
    // Possible when the anchor lies outside the given range and nothing matched inside it.
    // Everything below relies on at least one sample.
    if (kept.empty()) throw AnalysisError(AnalysisError::Kind::noSampleMatched);

    std::vector<TimelineRedactionSample> samples;
    double highest = 0, sum = 0;
    for (const Observation& o : kept) {
        // Exact equality is intended: the anchor observation carries this very value, and a
        // neighbouring frame must not be marked as the anchor.
        samples.push_back({o.time, o.region, o.confidence,
                           o.time == anchorFrameTime ? TimelineRedactionSampleSource::anchor
                                                     : TimelineRedactionSampleSource::tracked});
        highest = std::max(highest, o.confidence);
        sum += o.confidence;
    }
    // The sample in the middle by count, not by time; of four samples it is the third.
    const TimelineRedactionSample& middle = samples[samples.size() / 2];
    TimelineRedactionDetection detection;
    detection.id = id;
    detection.kind = TimelineRedactionKind::custom;
    detection.start = samples.front().t;
    detection.end = samples.back().t;
    detection.representativeTime = middle.t;
    detection.region = middle.region;
    detection.summary = "Custom region";
    // The preview is masked, while canonicalValue below keeps the full text, which the replacement
    // later uses to guess its font.
    detection.preview = maskedRedactionPreview(seedText, TimelineRedactionKind::custom);
    detection.canonicalValue = seedText;
    detection.confidence =
        std::min(1.0, std::max(highest, sum / static_cast<double>(samples.size())));
    detection.samples = CowArray<TimelineRedactionSample>(std::move(samples));
    detection.origin = TimelineRedactionOrigin::manual;
    detection.anchorTime = anchorFrameTime;
    detection.row = 0;
    return detection;
}

// ---- Text replacements -------------------------------------------------------------------------

TimelineRedactionDetection TimelineManualRedactionAnalyzer::trimToAnchorRun(
    const TimelineRedactionDetection& detection) {
    // Reduces a detection to the unbroken stretch of samples around the anchor, so a replacement
    // does not glide between separate appearances of the same text. Works on a sorted copy,
    // because the walk goes from neighbour to neighbour.
    std::vector<TimelineRedactionSample> samples = detection.samples.elements();
    std::stable_sort(samples.begin(), samples.end(),
                     [](const auto& a, const auto& b) { return a.t < b.t; });
    if (samples.size() < 2) return detection;
    const double anchor = detection.anchorTime.value_or(detection.representativeTime);
    // The sample count stands for not found. If no sample lies within a millisecond of the anchor
    // time, the nearest one is the starting point.
    std::size_t k = samples.size();
    for (std::size_t i = 0; i < samples.size() && k == samples.size(); ++i)
        if (std::abs(samples[i].t - anchor) <= 0.001) k = i;
    if (k == samples.size()) {
        k = 0;
        for (std::size_t i = 1; i < samples.size(); ++i)
            if (std::abs(samples[i].t - anchor) < std::abs(samples[k].t - anchor)) k = i;
    }
    const auto joins = [](const TimelineRedactionSample& a, const TimelineRedactionSample& b) {
        const double side =
            std::max({a.region.width, a.region.height, b.region.width, b.region.height});
        return std::abs(b.t - a.t) <= 0.5 &&
               centreDistance(a.region, b.region) <= std::max(0.08, 0.85 * side);
    };
    // Grows the run both ways until a pair no longer joins. With samples at 1.0, 1.1, 2.0 and 2.1
    // and the anchor at 2.0, the gap of 0.9 stops the walk and the run is 2.0 to 2.1.
    std::size_t first = k, last = k;
    while (first > 0 && joins(samples[first], samples[first - 1])) --first;
    while (last + 1 < samples.size() && joins(samples[last], samples[last + 1])) ++last;

    std::vector<TimelineRedactionSample> run(
        samples.begin() + static_cast<std::ptrdiff_t>(first),
        samples.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    // A copy first, so the id, text and anchor time stay; the values that describe the samples are
    // then worked out again for the run.
    TimelineRedactionDetection trimmed = detection;
    double highest = 0, sum = 0;
    for (const TimelineRedactionSample& s : run) {
        highest = std::max(highest, s.confidence);
        sum += s.confidence;
    }
    trimmed.start = run.front().t;
    trimmed.end = run.back().t;
    trimmed.representativeTime = run[run.size() / 2].t;
    trimmed.region = run[run.size() / 2].region;
    trimmed.confidence = std::min(1.0, std::max(highest, sum / static_cast<double>(run.size())));
    trimmed.samples = CowArray<TimelineRedactionSample>(std::move(run));
    return trimmed;
}

// The style for when no colours can be sampled. Sizes follow the region's height as fractions of
// the frame and are kept in readable bounds: a height of 0.05 gives a font size of 0.036, a
// padding of 0.005 and a corner radius of 0.007.
TimelineTextReplacementStyle TimelineManualRedactionAnalyzer::defaultReplacementStyle(
    double h, std::string_view sourceText) {
    TimelineTextReplacementStyle style;
    style.fontFamily = guessFontFamily(sourceText);
    style.fontSize = std::clamp(0.72 * h, 0.014, 0.12);
    style.fontWeight = guessFontWeight(sourceText);
    style.textColor = {1, 1, 1, 1};
    style.backgroundColor = {0.12, 0.12, 0.12, 1};
    style.backgroundOpacity = 0.86;
    style.padding = std::clamp(0.1 * h, 0.003, 0.02);
    style.cornerRadius = std::clamp(0.14 * h, 0.003, 0.02);
    return style;
}

// The order of the tests decides: one character typical of code or paths wins over the rest, so
// "MAX_SIZE" is monospaced although it is upper case, and a space rules out the rounded style.
TimelineTextReplacementFontFamily TimelineManualRedactionAnalyzer::guessFontFamily(
    std::string_view text) {
    if (text.find_first_of(":/\\._=-[](){}") != std::string_view::npos)
        return TimelineTextReplacementFontFamily::monospaced;
    if (text.find(' ') != std::string_view::npos) return TimelineTextReplacementFontFamily::system;
    if (equalsItsUppercase(text) && userPerceivedCharacterCount(text) < 25)
        return TimelineTextReplacementFontFamily::rounded;
    return TimelineTextReplacementFontFamily::system;
}

// Short text in capitals is tested first, and digits alone count as such, so "1234" is semibold
// while "Order 1234" is medium for its run of three or more digits.
std::string TimelineManualRedactionAnalyzer::guessFontWeight(std::string_view text) {
    if (equalsItsUppercase(text) && userPerceivedCharacterCount(text) < 21) return "semibold";
    int run = 0;
    for (const char c : text) {
        run = (c >= '0' && c <= '9') ? run + 1 : 0;
        if (run >= 3) return "medium";
    }
    return "regular";
}

// Estimates the background from the border samples and the text colour from the inner samples that
// differ most from it. Either set may be empty, in which case the other serves for both; with no
// samples at all the estimate is marked as failed.
TimelineManualRedactionAnalyzer::ColorEstimate TimelineManualRedactionAnalyzer::estimateTextColors(
    const std::vector<ColorSample>& border, const std::vector<ColorSample>& inner) {
    ColorEstimate estimate;
    const std::vector<ColorSample>& primary = border.empty() ? inner : border;
    if (primary.empty()) {
        estimate.failed = true;
        return estimate;
    }
    std::vector<double> reds, greens, blues;
    for (const ColorSample& s : primary) {
        reds.push_back(s.red);
        greens.push_back(s.green);
        blues.push_back(s.blue);
    }
    // The median of each channel is little moved by a few samples of another colour, such as
    // letters reaching into the border.
    const ColorSample median{medianOf(reds), medianOf(greens), medianOf(blues)};
    std::vector<double> distances;
    for (const ColorSample& s : primary) distances.push_back(colorDistance(s, median));
    // Keeps the samples nearest the median, about seven in ten, and averages those. The floor of
    // 0.06 holds the slight noise of an even background in the cluster.
    const double radius = std::max(0.06, percentileOf(distances, 0.7));
    std::vector<ColorSample> cluster;
    for (const ColorSample& s : primary)
        if (colorDistance(s, median) <= radius) cluster.push_back(s);
    const ColorSample background = meanColorOf(cluster);
    // The mean distance of the cluster from its own average: small for a flat background, larger
    // for a gradient or picture.
    double spread = 0;
    for (const ColorSample& s : cluster) spread += colorDistance(s, background);
    spread = cluster.empty() ? 0 : spread / static_cast<double>(cluster.size());

    const std::vector<ColorSample>& text = inner.empty() ? primary : inner;
    std::vector<double> d, dl;
    for (const ColorSample& s : text) {
        d.push_back(colorDistance(s, background));
        dl.push_back(luminance(s) - luminance(background));
    }
    // Takes roughly the farthest fifth of the samples, as strokes cover the smaller part of a text
    // box, but none closer than 0.1 to the background.
    const double threshold = std::max(0.1, percentileOf(d, 0.82));
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (d[i] >= threshold) candidates.push_back(i);
    // Nothing stands out by 0.1, as with faint text: the farthest samples are taken regardless, a
    // fifth of them and at most 48. From 100 samples that is 20, from 3 it is 1.
    if (candidates.empty()) {
        std::vector<std::size_t> order(text.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return d[a] > d[b]; });
        const std::size_t n = text.size();
        const std::size_t k = n < 5 ? 1 : n < 245 ? n / 5 : 48;
        candidates.assign(order.begin(),
                          order.begin() + static_cast<std::ptrdiff_t>(std::min(k, n)));
    }
    // Text is either lighter or darker than its background, so the larger group gives the colour.
    // Averaging both would yield a tone between them that appears in neither.
    std::vector<ColorSample> all, brighter, darker;
    double absoluteSum = 0;
    for (const std::size_t i : candidates) {
        all.push_back(text[i]);
        (dl[i] >= 0 ? brighter : darker).push_back(text[i]);
        absoluteSum += std::abs(dl[i]);
    }
    const double meanAbsolute =
        absoluteSum / static_cast<double>(std::max<std::size_t>(1, all.size()));
    // With groups of equal size and little contrast there is no side to prefer, and the mean of
    // all is used; a tie with more contrast goes to the brighter group.
    if (brighter.size() == darker.size() && meanAbsolute < 0.1)
        estimate.textColor = meanColorOf(all);
    else
        estimate.textColor = meanColorOf(brighter.size() >= darker.size() ? brighter : darker);
    estimate.backgroundColor = background;
    // A flat background can be covered almost opaquely; an uneven one gets a lower opacity.
    estimate.backgroundOpacity = spread < 0.08 ? 0.92 : 0.76;
    return estimate;
}

// Samples the pixels in and around the text on the anchor frame. An empty frame, a region under
// two pixels a side or one without usable samples gives the default style.
TimelineTextReplacementStyle TimelineManualRedactionAnalyzer::sampleReplacementStyle(
    const PixelBuffer& frame, std::string_view sourceText, const TimelineNormalizedRect& region) {
    const double h = region.height;
    const TimelineTextReplacementStyle fallback = defaultReplacementStyle(h, sourceText);
    const int pw = frame.width(), ph = frame.height();
    if (pw < 1 || ph < 1 || !frame.data()) return fallback;
    // Rounded outwards, so pixels that the region covers in part are included.
    const double left = std::floor(region.x * pw), top = std::floor(region.y * ph);
    const double right = std::ceil((region.x + region.width) * pw);
    const double bottom = std::ceil((region.y + region.height) * ph);
    // Has to stand before the conversions below, since converting a NaN or an infinity to an
    // integer is undefined.
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) ||
        !std::isfinite(bottom) || right - left < 2 || bottom - top < 2)
        return fallback;
    const long rectLeft = static_cast<long>(left), rectTop = static_cast<long>(top);
    const long rectWidth = static_cast<long>(right - left);
    const long rectHeight = static_cast<long>(bottom - top);
    // About 48 steps along the shorter side bound the work for large regions: 480 × 96 pixels are
    // sampled at every second one, small regions at each.
    const long step = std::max(1L, std::min(rectWidth, rectHeight) / 48);
    // The outer 16% of the width and 18% of the height on each side count as border, at least one
    // pixel, so that neither set takes over the other's ground.
    const long insetX = std::max(1L, static_cast<long>(0.16 * static_cast<double>(rectWidth)));
    const long insetY = std::max(1L, static_cast<long>(0.18 * static_cast<double>(rectHeight)));
    // Cut to the frame, as a region may reach past its edge. One that lies wholly outside leaves
    // the loops without a pixel, and the estimate then fails.
    const long firstColumn = std::max(0L, rectLeft);
    const long lastColumn = std::min(static_cast<long>(pw) - 1, rectLeft + rectWidth);
    const long firstRow = std::max(0L, rectTop);
    const long lastRow = std::min(static_cast<long>(ph) - 1, rectTop + rectHeight);

    std::vector<ColorSample> border, inner;
    for (long row = firstRow; row <= lastRow; row += step) {
        const std::uint8_t* line = frame.row(static_cast<int>(row));
        for (long column = firstColumn; column <= lastColumn; column += step) {
            const std::uint8_t* pixel = line + column * 4;
            // Four bytes a pixel with blue first, hence the reversed indices.
            const ColorSample sample{pixel[2] / 255.0, pixel[1] / 255.0, pixel[0] / 255.0};
            const bool isInner = column >= firstColumn + insetX && column <= lastColumn - insetX &&
                                 row >= firstRow + insetY && row <= lastRow - insetY;
            (isInner ? inner : border).push_back(sample);
        }
    }
    const ColorEstimate estimate = estimateTextColors(border, inner);
    if (estimate.failed) return fallback;
    // Starts from the default, which keeps the font family and weight guessed from the text; sizes
    // and colours are replaced below.
    TimelineTextReplacementStyle style = fallback;
    // The lower bound is 0.01 here against 0.014 in the default: a region 0.015 high keeps its
    // 0.0108 when it was really sampled.
    style.fontSize = std::clamp(0.72 * h, 0.01, 0.12);
    style.textColor = opaqueColor(estimate.textColor);
    style.backgroundColor = opaqueColor(estimate.backgroundColor);
    style.backgroundOpacity = estimate.backgroundOpacity;
    style.padding = std::clamp(0.11 * h, 0.002, 0.02);
    style.cornerRadius = std::clamp(0.16 * h, 0.002, 0.02);
    return style;
}

// ---- The editor's engine -----------------------------------------------------------------------

TimelineRedactionDetection TimelineManualRedactionAnalyzer::analyzeRegion(
    const TimelineProject& project, const Uuid& id, const TimelineNormalizedRect& region,
    double anchorTime, const std::atomic<bool>& cancelled) {
    // No range means the whole in-to-out range, and the empty function means no progress reports;
    // the flag is passed on by address and must stay valid until the call returns.
    return analyze(project, id, region, anchorTime, std::nullopt, {}, &cancelled);
}

TimelineTextReplacementOverlay TimelineManualRedactionAnalyzer::textReplacementFromAnalysis(
    const TimelineProject& project, const TimelineRedactionDetection& analysed,
    const std::string& replacementText) {
    // The anchor time and the region of the anchor sample belong together: the style has to be
    // sampled where the text stands on that very frame, while the detection's own region is that
    // of its middle sample.
    const double anchorTime = analysed.anchorTime.value_or(analysed.representativeTime);
    TimelineNormalizedRect anchorRegion = analysed.region;
    for (const TimelineRedactionSample& s : analysed.samples)
        if (s.source == TimelineRedactionSampleSource::anchor) {
            anchorRegion = s.region;
            break;
        }
    const std::string recognised = analysed.canonicalValue.value_or("");

    // The primary movie's displayed size, not the analysis size, is used to render the frame for
    // colour sampling.
    const PixelSize size = loadVideoPixelSize(SecretScanPlan(project).primaryMovieURL());
    DrawnRegionFrameReader reader(project, 30, size);
    const std::optional<DrawnRegionFrameReader::Frame> frame = reader.frameAt(anchorTime);
    // Without a frame at the anchor time the replacement is still made, in the default style for
    // its height.
    const TimelineTextReplacementStyle style =
        frame ? sampleReplacementStyle(frame->buffer, recognised, anchorRegion)
              : defaultReplacementStyle(anchorRegion.height, recognised);

    // Time span, region, confidence and samples below come from the trimmed run, whereas the style
    // above was taken at the anchor.
    const TimelineRedactionDetection run = trimToAnchorRun(analysed);
    TimelineTextReplacementOverlay overlay;
    overlay.id = analysed.id;
    overlay.start = run.start;
    overlay.end = run.end;
    overlay.representativeTime = run.representativeTime;
    overlay.region = run.region;
    overlay.sourceText = run.canonicalValue;
    overlay.replacementText = replacementText;
    overlay.sampledStyle = style;
    // Smoothed after trimming, so samples beyond a gap do not pull on the ends of the run.
    overlay.samples = smoothedRedactionSamples(run.samples);
    overlay.confidence = run.confidence;
    overlay.anchorTime = run.anchorTime;
    overlay.samplesSmoothingVersion = 2;
    return overlay;
}

}  // namespace vexelo
