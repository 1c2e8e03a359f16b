#pragma once

// The analysis of a region the user drew over the preview: the text under it on the frame drawn
// on (the seed) is found again on frames sampled twelve times a second through the project's
// in-to-out range, more finely where it jumped (scrolling), and the sightings become one drawn
// redaction whose samples the renderers follow. Drawn redactions and text replacements share
// it; a text replacement then keeps the stretch around its anchor and a style sampled from the
// anchor frame's pixels.
//
// Times are timeline seconds: frames are read from the movie each screen clip shows at a time,
// as the export shows them. The analysis reads media and returns values; it never changes a
// project, and several may run at once.

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Model/TimelineRedaction.h"
#include "Vexelo/Model/TimelineTextReplacement.h"
#include "Vexelo/Privacy/Scan/TimelineApiKeyAnalyzer.h"
#include "Vexelo/Privacy/Tracking/PrivacyRegionAnalysis.h"

namespace vexelo {

class FrameTextRecognizer;
class PixelBuffer;
struct TimelineProject;

class TimelineManualRedactionAnalyzer final : public TimelineRegionAnalyzing {
public:
    using RecognizedTextLine = TimelineApiKeyAnalyzer::RecognizedTextLine;

    class AnalysisError : public TimelineRegionAnalysisError {
    public:
        enum class Kind { anchorFrameMissing, noTextInRegion, noSampleMatched };
        explicit AnalysisError(Kind kind);
        Kind kind() const { return m_kind; }
        bool operator==(const AnalysisError& other) const { return m_kind == other.m_kind; }

    private:
        Kind m_kind;
    };

    struct SeedCandidate {
        // Trimmed of white space and new lines.
        std::string canonicalText;
        // Origin at the top left.
        TimelineNormalizedRect region;
        // 0.05…1.
        double confidence = 0;
        bool operator==(const SeedCandidate&) const = default;
    };

    struct ScoredSeedCandidate {
        SeedCandidate candidate;
        bool centerInside = false;
        double overlapFraction = 0;
        double overlapScore = 0;
        double centerDistance = 0;
        bool operator==(const ScoredSeedCandidate&) const = default;
    };

    // One sighting of the seed text; `time` is the timeline time of the frame read.
    struct Observation {
        double time = 0;
        std::string text;
        TimelineNormalizedRect region;
        double confidence = 0;
        bool operator==(const Observation&) const = default;
    };

    struct TimeRange {
        double start = 0;
        double end = 0;
    };

    struct PixelSize {
        double width = 0;
        double height = 0;
        bool operator==(const PixelSize&) const = default;
    };

    // Receives a status text and the fraction done, on the analysing thread.
    using Progress = std::function<void(const std::string& status, double fraction)>;

    struct ColorSample {
        double red = 0;
        double green = 0;
        double blue = 0;
        bool operator==(const ColorSample&) const = default;
    };

    struct ColorEstimate {
        ColorSample textColor;
        ColorSample backgroundColor;
        double backgroundOpacity = 0;
        bool failed = false;
    };

    // ---- The analysis ------------------------------------------------------------------------

    // The region followed through `range` (the in-to-out range when absent). Throws
    // AnalysisError, TimelineRegionAnalysisCancelled once `cancelled` is set (checked between
    // frames of the tracking), and the frame reader's and the recogniser's errors unchanged.
    // The sampled frames are recognised on `recognitionThreads` threads (0: one per core) and
    // merged in their order, so the result does not depend on the count.
    static TimelineRedactionDetection analyze(const TimelineProject& project, const Uuid& id,
                                              const TimelineNormalizedRect& region,
                                              double anchorTime,
                                              std::optional<TimeRange> range = std::nullopt,
                                              const Progress& progress = {},
                                              const std::atomic<bool>* cancelled = nullptr,
                                              int recognitionThreads = 0);

    // The pixel size every frame is read at: that of the project's first movie, else 1920 wide
    // and the source aspect ratio's height (at least 540).
    static PixelSize loadSourceVideoSize(const TimelineProject& project);
    // The upright size of a movie's first video track; throws TimelineExportError
    // (videoTrackMissing) or the probe's error.
    static PixelSize loadVideoPixelSize(const std::filesystem::path& movie);

    // ---- The seed ----------------------------------------------------------------------------

    // Recognises the frame; throws the recogniser's error.
    static std::optional<SeedCandidate> findSeedCandidate(FrameTextRecognizer& recognizer,
                                                          const PixelBuffer& frame,
                                                          const TimelineNormalizedRect& region);
    // The best recognised line for the drawn region: centres inside it first, then the largest
    // share inside it, the largest overlap with it grown by 2.5 %, the nearest centre; lines
    // near it (centres within 0.14) only when none touches it.
    static std::optional<SeedCandidate> seedCandidate(const std::vector<RecognizedTextLine>& lines,
                                                      const TimelineNormalizedRect& region);
    static std::optional<ScoredSeedCandidate> nearbySeedCandidate(
        const RecognizedTextLine& line, const TimelineNormalizedRect& region);

    // ---- Tracking ----------------------------------------------------------------------------

    static std::vector<double> trackingSampleTimes(const TimelineProject& project,
                                                   std::optional<TimeRange> range);
    // The line on a frame that reads like the seed text (similarity 0.8 or more); within 1.5 s of
    // the anchor it must lie within 0.25 of the seed's place.
    static std::optional<SeedCandidate> matchSeedText(const std::vector<RecognizedTextLine>& lines,
                                                      std::string_view seedText,
                                                      const TimelineNormalizedRect& seedRegion,
                                                      double frameTime, double anchorFrameTime);
    // (earlier, later) times of consecutive sightings between which the text jumped by more
    // than half its size (at least 0.02) and that lie more than 1/120 s apart.
    static std::vector<TimeRange> scrollWindows(const std::vector<Observation>& observations);
    // The drawn redaction of the sightings; throws AnalysisError (noSampleMatched) without any.
    static TimelineRedactionDetection makeDetection(std::vector<Observation> observations,
                                                    const Uuid& id, const std::string& seedText,
                                                    double anchorFrameTime);

    // ---- Text replacements -------------------------------------------------------------------

    // The detection cut to the continuous run of samples around its anchor.
    static TimelineRedactionDetection trimToAnchorRun(const TimelineRedactionDetection& detection);
    // The look of the text under `region` on a BGRA frame; the default style when it cannot be
    // read.
    static TimelineTextReplacementStyle sampleReplacementStyle(
        const PixelBuffer& frame, std::string_view sourceText,
        const TimelineNormalizedRect& region);
    static TimelineTextReplacementStyle defaultReplacementStyle(double regionHeight,
                                                                std::string_view sourceText);
    static TimelineTextReplacementFontFamily guessFontFamily(std::string_view text);
    static std::string guessFontWeight(std::string_view text);
    static ColorEstimate estimateTextColors(const std::vector<ColorSample>& border,
                                            const std::vector<ColorSample>& inner);

    // ---- The editor's engine -----------------------------------------------------------------

    TimelineRedactionDetection analyzeRegion(const TimelineProject& project, const Uuid& id,
                                             const TimelineNormalizedRect& region,
                                             double anchorTime,
                                             const std::atomic<bool>& cancelled) override;
    TimelineTextReplacementOverlay textReplacementFromAnalysis(
        const TimelineProject& project, const TimelineRedactionDetection& analysed,
        const std::string& replacementText) override;
};

}  // namespace vexelo
