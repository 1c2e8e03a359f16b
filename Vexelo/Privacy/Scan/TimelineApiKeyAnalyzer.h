#pragma once

// The scan for secrets shown on screen: the frames the export shows of every screen clip between
// the in and out points are read forward, the text on each is recognised, lines that look like
// credentials are kept, stretches where such a line jumped between two samples (scrolling) are
// read again at a finer step, and the findings of all frames are grouped into one redaction
// detection per on-screen secret, timed on the project timeline.
//
// Recognition runs on every core, one recogniser per thread, while one reader per movie decodes
// forward. The scan reads media and returns values; it never changes a project. Progress
// reports arrive in order on the calling thread; a report that throws stops the scan at once
// and the exception passes to the caller.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Model/TimelineRedaction.h"
#include "Vexelo/TimelineEditor/Passes/TimelineAnalysisPasses.h"

namespace vexelo {

class PixelBuffer;
class FrameTextRecognizer;
struct TimelineProject;

class TimelineApiKeyAnalyzer : public TimelineSecretScanning {
public:
    // ---- Values ------------------------------------------------------------------------------

    struct CredentialClassification {
        TimelineRedactionKind kind = TimelineRedactionKind::credential;
        std::string summary;
        // Applied to the recognition confidence: 0.9 or 0.8.
        double confidenceBoost = 0;
        bool operator==(const CredentialClassification&) const = default;
    };

    // The chosen reading of one recognised line.
    struct CredentialCandidate {
        // Trimmed of white space and new lines at both ends; of a line that holds a secret after
        // a label or among other words, the secret alone.
        std::string text;
        float confidence = 0;
        CredentialClassification classification;
        // The box of the characters that hold the secret, placed as the reading's boxes are
        // and as tall as their words' ink, when the reading came with boxes; none stands for
        // the whole line.
        std::optional<TimelineNormalizedRect> box;
        // The column of the line that holds the secret, and where the secret starts in it
        // (bytes): what comes before is its label or other text of the line. A column ends
        // where a wide blank parts the words (a window beside the terminal, a comment after
        // the value); a line read without boxes is one column.
        std::string line;
        std::size_t secretStart = 0;
        // The column's box, placed as `box` is; none for the whole line.
        std::optional<TimelineNormalizedRect> column;
        // Whether the secret runs to its column's end, so that it may go on in the row below.
        bool reachesLineEnd = false;
        bool operator==(const CredentialCandidate&) const = default;
    };

    // One credential-like line on one frame.
    struct DetectedMatch {
        TimelineRedactionKind kind = TimelineRedactionKind::credential;
        double start = 0;
        double end = 0;
        double sampleTime = 0;
        // Origin at the top left, grown and kept on the frame.
        TimelineNormalizedRect region;
        std::string summary;
        // Masked; the only form of the text that may be logged or shown.
        std::string preview;
        // The text with every run of white space removed.
        std::string canonicalText;
        double confidence = 0;
        bool operator==(const DetectedMatch&) const = default;
    };

    struct CredentialObservation {
        // Seconds on the project timeline.
        double time = 0;
        DetectedMatch match;
        // The recognised line that holds the secret: its reading, where the secret starts in it,
        // and its box (origin at the top left), for following the line through the frames
        // before and after.
        std::string line;
        std::size_t secretStart = 0;
        TimelineNormalizedRect lineRegion;
        // Of a row of a value that wrapped: the row above that the value starts on, its reading
        // and where the value starts in it. While that row still shows it, this row holds the
        // value's rest where it reads nothing else (the recogniser drops a short rest now and
        // then), and before its first character came.
        struct KeyRow {
            std::string line;
            std::size_t secretStart = 0;
            TimelineNormalizedRect lineRegion;
            bool operator==(const KeyRow&) const = default;
        };
        std::optional<KeyRow> wrappedFrom;
        bool operator==(const CredentialObservation&) const = default;
    };

    // Observations of one on-screen text in the order they joined (time order).
    struct Cluster {
        std::vector<CredentialObservation> observations;
    };

    // One reading the recogniser offers for a line; a line's readings come best first.
    struct RecognizedTextCandidate {
        std::string string;
        float confidence = 0;
        // One box per white-space-separated word of `string`, placed as the line's box is;
        // empty when the recogniser gave none.
        std::vector<TimelineNormalizedRect> wordBoxes;
        // One box per byte of `string` that is not white space, in order (a character of
        // several bytes repeats its box), as tall as its own ink; empty when the recogniser gave
        // none.
        std::vector<TimelineNormalizedRect> characterBoxes;
    };

    // One line of text found on a frame.
    struct RecognizedTextLine {
        // Normalised to the frame, origin at the bottom left.
        TimelineNormalizedRect boundingBox;
        std::vector<RecognizedTextCandidate> candidates;
        // The columns (normalised) of the window the line was read in, between the window edges
        // found on either side of it: text beyond them on its row is another window's.
        double windowLeft = 0;
        double windowRight = 1;
    };

    struct FrameRecognition {
        std::vector<CredentialObservation> observations;
        // One line for the scan's log; it names found texts only masked.
        std::string logLine;
    };

    // What one frame read, line by line, kept to follow a secret's line through the frames in
    // which no secret was recognised on it (while it was typed, or misread).
    struct FrameText {
        struct Line {
            // Origin at the top left, normalised to the frame.
            TimelineNormalizedRect region;
            std::string text;
        };
        // Seconds on the project timeline.
        double time = 0;
        std::size_t movie = 0;
        std::vector<Line> lines;
    };
    static FrameText frameText(const std::vector<RecognizedTextLine>& lines, double time,
                               std::size_t movie);

    // Pixels at which frames are read and recognised.
    struct FrameSize {
        int width = 0;
        int height = 0;
        bool operator==(const FrameSize&) const = default;
    };

    // Two consecutive observations between which a text moved, (start, end) on the timeline.
    struct ScrollWindow {
        double start = 0;
        double end = 0;
        bool operator==(const ScrollWindow&) const = default;
    };

    class AnalysisError : public std::runtime_error {
    public:
        enum class Kind { noRecognizableFrames };
        explicit AnalysisError(Kind kind);
        Kind kind() const { return m_kind; }
        bool operator==(const AnalysisError& other) const { return m_kind == other.m_kind; }

    private:
        Kind m_kind;
    };

    struct Options {
        // Recognisers working at once; 0 takes one per core the process may use.
        int recognitionThreads = 0;
    };
    // The recognisers a scan with `options` runs: one per core of the process's affinity (not
    // the machine's count) unless the options name a number. No more of the scan's threads work
    // at once, the one that decodes included.
    static int recognitionThreadCount(const Options& options);

    // What a scan read, for its log and the benchmarks.
    struct ScanCost {
        // Frames of both passes, and those re-sampled in scroll windows among them.
        std::size_t frames = 0;
        std::size_t resampledFrames = 0;
        // Frames of the same pixels as their movie's frame before, and frames with nothing to
        // read (what changed was the codec's noise).
        std::size_t repeated = 0;
        std::size_t unchanged = 0;
        // Frames read whole: the first of a movie, or one most of which changed.
        std::size_t readWhole = 0;
        // Recogniser calls, and the pixel rows and pixels of the frame they were handed.
        std::size_t recognitions = 0;
        std::size_t rowsRead = 0;
        std::size_t pixelsRead = 0;
        // Frames whose change was found window by window (windows side by side).
        std::size_t windowed = 0;
    };
    // The last scan's, once it returned.
    const ScanCost& lastScanCost() const { return m_lastScanCost; }

    // Seconds between two samples of the main pass.
    static constexpr double samplingInterval = 1.0 / 12.0;

    // What a detection's span may reach: the scanned range, its last sample and the step
    // between samples.
    struct ScanRange {
        double start = 0;
        double end = 0;
        double lastSample = 0;
        double interval = samplingInterval;
    };

    // ---- The scan ----------------------------------------------------------------------------

    TimelineApiKeyAnalyzer();
    explicit TimelineApiKeyAnalyzer(Options options);
    ~TimelineApiKeyAnalyzer() override;

    // The detections in the time order of their first observation. Throws AnalysisError when
    // no sample yields a frame, the frame reader's and the recogniser's errors unchanged, and
    // whatever the progress report throws. Never returns a partial result.
    std::vector<TimelineRedactionDetection> analyze(const TimelineProject& project,
                                                    const Progress& progress) override;

    // The upright pixel size of the project's recording; 1920 wide and the height of the
    // source aspect ratio (at least 540) when it cannot be read.
    static FrameSize analysisFrameSize(const TimelineProject& project);
    static FrameSize analysisFrameSize(const std::filesystem::path& movie,
                                       double sourceAspectRatio);
    // Timeline times from the in point in steps of `samplingInterval` before the out point, and the
    // out point itself unless the last step lies within 1 ms of it.
    static std::vector<double> sampleTimes(const TimelineProject& project);
    static std::vector<double> sampleTimes(double inPoint, double outPoint);
    // The windows between consecutive observations (by time) of nearly the same text whose
    // place jumped by more than half its size (at least 0.02 of the frame).
    static std::vector<ScrollWindow> scrollWindows(
        const std::vector<CredentialObservation>& observations);

    // ---- One frame ---------------------------------------------------------------------------

    // Recognises the frame and classifies its lines; throws the recogniser's error.
    static FrameRecognition recognizeFrame(FrameTextRecognizer& recognizer,
                                           const PixelBuffer& frame, double time);
    // The observations and the log line of a frame's recognised lines: one observation per
    // secret a line holds, on the secret's characters and as tall as the line. A secret that
    // runs to the end of a line as wide as the text beside it goes on in the lines below that
    // start where it starts and read as pieces of a key (it wrapped): each is an observation of
    // its own, on its own line.
    static FrameRecognition observeLines(const std::vector<RecognizedTextLine>& lines, double time);
    // What `observeLines` gives at `time` for the lines that gave `earlier`: a frame whose lines
    // did not change is not classified again.
    static FrameRecognition observedAgain(const FrameRecognition& earlier, double time);
    // Of the readings that hold a secret (see `secretWords`), the one whose secrets are longest,
    // then the more confident; its secrets in one text and one box.
    static std::optional<CredentialCandidate> bestCandidate(
        const std::vector<RecognizedTextCandidate>& candidates);
    // `text` trimmed and not empty; none when it does not look like a credential.
    static std::optional<CredentialClassification> classifyCandidate(std::string_view text);

    // The secrets a line's reading plainly holds, in the words it was read as:
    // - after a label that names a secret (a key, token, secret, password or credential, also
    //   when the recogniser cut the name at a space, "PAYMENTS SECRET KEY") and its "=", ":" or
    //   ":=", the value: every word to the line's end or its closing quote, joined across the
    //   spaces the recogniser put in; after "password", "passwd" or a "-p" option, the next
    //   argument;
    // - a key of a known service's shape, also where the recogniser read a space inside its
    //   prefix or for its "_" or "-" ("gh p_…", "sk live …", "AKIA 4QF7 …");
    // - the password of a web address ("postgres://app:…@db");
    // - a line that is one word, `NAME=value` or a token alone, by its value: a long random
    //   token, not a path, a list of paths, an address, a host name or a short word.
    struct SecretWords {
        // Indices into the line's white-space-separated words, `last` included, and the bytes
        // of the first and last word that the secret takes: [firstOffset, lastEnd).
        std::size_t first = 0;
        std::size_t last = 0;
        std::size_t firstOffset = 0;
        std::size_t lastEnd = 0;
        // The secret, without its quotes and white space.
        std::string text;
        bool operator==(const SecretWords&) const = default;
    };
    static std::vector<SecretWords> secretWords(const std::vector<std::string>& words);

    // ---- Grouping ----------------------------------------------------------------------------

    // Groups of at least two observations of one text at one place, in the order they started.
    // A group takes no second observation of one frame: the same text shown twice at once is
    // two groups; of groups as similar, an observation joins the one whose last place is
    // nearest.
    static std::vector<Cluster> clusterObservations(
        std::vector<CredentialObservation> observations);
    // The canonical text of the cluster's longest (then most confident, then earliest) reading.
    static std::string representativeText(const Cluster& cluster);
    // The detection spans its first to its last observation.
    static std::optional<TimelineRedactionDetection> makeDetection(const Cluster& cluster);
    // The same, widened over the frames no sample read: from one step before the first sample
    // that saw the text to the next sample after the last, and to the range's end when the last
    // sample still saw it. A frame between two samples may show the text; hiding a frame that no
    // longer does costs nothing.
    static std::optional<TimelineRedactionDetection> makeDetection(const Cluster& cluster,
                                                                   const ScanRange& range);
    // The scan's detections of its observations: one a group of one text and, where the text
    // left its place for a while and came back elsewhere, one for each place. Each covers its
    // text's line from the first frame (of `frames`, in time order) in which the line reads as
    // the start of the text at that place (while it was typed) to the last that still reads it
    // there, on the text's own line; every sample at one place covers what the longest reading
    // there covered. A detection whose every sample another one covers at that time goes.
    // `progress`, when given, hears how far the work has gone (0 to 1, rising), now and then;
    // whatever it throws passes to the caller. The cost grows with the observations and frames,
    // as the take's length does.
    static std::vector<TimelineRedactionDetection> makeDetections(
        std::vector<CredentialObservation> observations, const std::vector<FrameText>& frames,
        const ScanRange& range, const std::function<void(double fraction)>& progress = {});

private:
    Options m_options;
    ScanCost m_lastScanCost;
};

}  // namespace vexelo
