#pragma once

// The store's smart-edit analyser served by the local smart trim and filler-word pass.

#include "Vexelo/TimelineEditor/Passes/TimelineAnalysisPasses.h"

namespace vexelo {

class TimelineSmartEditAnalysisEngine final : public TimelineSmartEditAnalyzing {
public:
    // The waveforms are looked up by the audio track's id.
    std::vector<TimelineAutoEditSuggestion> analyze(const TimelineProject& project,
                                                    const AudioWaveformDictionary& waveforms,
                                                    double samplingInterval) override;
    std::vector<TimelineAutoEditSuggestion> fillerWordSuggestions(
        const std::vector<TimelineTranscriptWord>& words) const override;
};

}  // namespace vexelo
