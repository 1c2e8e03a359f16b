#pragma once

// The editor's local smart trim: the timeline cut into short windows, each measured for audio
// level, speech, typing, pointing, code-editor work and picture change; runs of silent work
// become speed-ups and runs where nothing happens become cuts. Also the filler-word cuts of the
// transcript. Pure: reads a copy of the project and returns reviewable suggestions.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "Vexelo/Model/TimelineSuggestions.h"

namespace vexelo {

struct TimelineProject;

struct TimelineSmartEditAnalyzer {
    // The peaks of one audio track's waveform, viewed in place.
    struct WaveformPeaks {
        std::span<const float> peaks;
        // Peaks per second.
        double sampleRate = 0;
    };
    // The waveform of the audio track with this id, or none.
    using WaveformLookup = std::function<std::optional<WaveformPeaks>(const std::string& trackID)>;

    // One window's measures.
    struct AnalysisWindow {
        double start = 0;
        double end = 0;
        float audioLevel = 0;
        bool hasSpeech = false;
        std::int64_t keyboardCount = 0;
        std::int64_t keyboardBurstCount = 0;
        std::int64_t sustainedKeyboardCount = 0;
        bool hasTypingActivity = false;
        bool hasPointerActivity = false;
        bool hasIDEActivity = false;
        bool hasSemanticIDEActivity = false;
        bool hasCodeIDEContext = false;
        // Smoothed picture change at the window start, 0…1.
        double visualActivity = 0;

        bool operator==(const AnalysisWindow&) const = default;
    };

    // Speed-ups of silent typing or editing and cuts of idle pauses, sorted by start. Empty for a
    // project whose duration is not above 0, or a window length that is not a positive finite
    // number. Reads one frame per window from the project's movie, front to back.
    static std::vector<TimelineAutoEditSuggestion> analyze(const TimelineProject& project,
                                                           const WaveformLookup& waveforms,
                                                           double windowSize);

    // The measured windows of the grid, in order; `visual` holds one smoothed value per window
    // (missing values read 0).
    static std::vector<AnalysisWindow> analysisWindows(const TimelineProject& project,
                                                       const WaveformLookup& waveforms,
                                                       double windowSize,
                                                       const std::vector<double>& visual);

    // The smoothed picture change at each grid time (0 for the first and wherever a frame is
    // missing).
    static std::vector<double> visualActivity(const TimelineProject& project,
                                              const std::vector<double>& gridTimes);
    // k × windowSize for every k with k × windowSize below the duration.
    static std::vector<double> windowStarts(double duration, double windowSize);
    // Centred mean over each value and its neighbours that exist.
    static std::vector<double> movingAverage(const std::vector<double>& values);
    // The suggestions the windows' runs give, before sorting: the kept cuts, then the speed-ups.
    static std::vector<TimelineAutoEditSuggestion> suggestionsOfWindows(
        const std::vector<AnalysisWindow>& windows);

    // One cut per filler word ("um", "uh", "ah", "er", "erm"), in transcript order.
    static std::vector<TimelineAutoEditSuggestion> fillerWordSuggestions(
        const std::vector<TimelineTranscriptWord>& words);
    // The cut for one word when its lower-cased text, trimmed of punctuation and white space at
    // both ends, is in the lexicon.
    static std::optional<TimelineAutoEditSuggestion> fillerSuggestion(
        const TimelineTranscriptWord& word, const std::set<std::string, std::less<>>& lexicon);
    static const std::set<std::string, std::less<>>& fillerLexicon();
};

}  // namespace vexelo
