/*
 * Forwards smart-edit analysis to the analyser, giving it a lookup function in place of the
 * timeline's own waveform dictionary, so the analyser asks for peaks by track id. Filler-word
 * detection passes straight through.
 */
#include "Vexelo/Automation/Passes/TimelineSmartEditAnalysisEngine.h"

#include "Vexelo/Automation/Planning/TimelineSmartEditAnalyzer.h"

namespace vexelo {

std::vector<TimelineAutoEditSuggestion> TimelineSmartEditAnalysisEngine::analyze(
    const TimelineProject& project, const AudioWaveformDictionary& waveforms,
    double samplingInterval) {
    // Captures the dictionary by reference, so the lookup is valid only while the caller's
    // waveforms live.
    const TimelineSmartEditAnalyzer::WaveformLookup lookup =
        [&waveforms](
            const std::string& trackID) -> std::optional<TimelineSmartEditAnalyzer::WaveformPeaks> {
        const auto found = waveforms.find(trackID);
        // A track without a waveform is reported as absent, which differs from one whose peaks are
        // empty.
        if (found == waveforms.end()) return std::nullopt;
        return TimelineSmartEditAnalyzer::WaveformPeaks{found->second.peaks,
                                                        found->second.sampleRate};
    };
    return TimelineSmartEditAnalyzer::analyze(project, lookup, samplingInterval);
}

std::vector<TimelineAutoEditSuggestion> TimelineSmartEditAnalysisEngine::fillerWordSuggestions(
    const std::vector<TimelineTranscriptWord>& words) const {
    return TimelineSmartEditAnalyzer::fillerWordSuggestions(words);
}

}  // namespace vexelo
