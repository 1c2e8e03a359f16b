#pragma once

// The text-and-timing core of transcription: recognition results in, transcript words and
// subtitle cues out. Every function is pure; the transcriber derives from this type, so its
// callers reach them as SubtitleTranscriber::cleanText and so on.
//
// Times produced here are engine times shifted by offset + correction + a fixed 20 ms lead and
// kept within `bound`.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Subtitles/Transcripts/SubtitleRecognitionResult.h"

namespace vexelo {

struct SubtitleTranscripts {
    // Added to every engine time besides the offset and the correction.
    static constexpr double engineLead = 0.02;
    static constexpr double minimumWordDuration = 0.04;
    static constexpr double minimumCueDuration = 0.08;
    static constexpr double cueReadingTail = 0.38;
    static constexpr double cueBreakPause = 0.35;
    static constexpr double maximumCueLength = 4.2;
    static constexpr std::size_t maximumCueWords = 6;

    // The words gathered for the next cue, raw text and engine times.
    struct PendingCue {
        std::vector<SubtitleWordTiming> words;
    };

    // Engine markers, bracketed and parenthesised notes removed, spacing collapsed, trimmed.
    static std::string cleanText(std::string_view text);

    // One word per timed engine word with a non-empty cleaned text and a positive span, in
    // engine order.
    static std::vector<TimelineTranscriptWord> transcriptWords(
        const std::vector<SubtitleRecognitionResult>& results, double bound, double offset,
        double correction);

    // Readable cues from the word timings, with the engine's untimed segments filling what the
    // words leave uncovered; sorted and free of overlaps.
    static std::vector<TimelineSubtitleSegment> cuesFromWords(
        const std::vector<SubtitleRecognitionResult>& results, double bound, double offset,
        double correction);

    // The earliest recognised speech (words first, else segments), at least 0.
    static std::optional<double> firstSpeechTime(
        const std::vector<SubtitleRecognitionResult>& results);

    // Appends the pending words as one cue (in engine time) when their text is not empty, and
    // empties the pending cue in every case.
    static void flushCue(PendingCue& pending, std::vector<TimelineSubtitleSegment>& cues);

    // Folds cues of a single word into a neighbour less than a second away.
    static std::vector<TimelineSubtitleSegment> mergeSingleWordCues(
        std::vector<TimelineSubtitleSegment> cues);

    // Shifts engine-time cues, adds the reading tail and keeps them within `bound`.
    static std::vector<TimelineSubtitleSegment> finalizeCueTiming(
        std::vector<TimelineSubtitleSegment> cues, double bound, double offset, double correction);

    // Sorts by start and cuts each cue back to where the next begins (never below the minimum
    // cue length, pushing the next one's start instead); drops what is left empty.
    static std::vector<TimelineSubtitleSegment> resolveCueOverlaps(
        std::vector<TimelineSubtitleSegment> cues);
};

}  // namespace vexelo
