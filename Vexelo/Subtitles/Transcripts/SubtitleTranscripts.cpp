/*
 * Turns recognition results into transcript words and subtitle cues. Cues are built in engine
 * time: words are grouped until a sentence end, a pause or a size limit, untimed segments fill the
 * gaps, and lone words join a neighbour. Only then does finalizeCueTiming apply the shift, once,
 * and hand over to resolveCueOverlaps for the last cuts. Transcript words take a separate, shorter
 * path with the same shift.
 */
#include "Vexelo/Subtitles/Transcripts/SubtitleTranscripts.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vexelo {
namespace {

// Length of the UTF-8 white space at `i` (ASCII and the Unicode space separators), else 0.
std::size_t whiteSpaceLengthAt(std::string_view s, std::size_t i) {
    // Plain char may be signed, in which case bytes from 0x80 up would be negative and never equal
    // the constants below.
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
    // Bytes past the end read as 0, so a sequence cut off at the end of the text matches nothing.
    auto byte = [&](std::size_t k) {
        return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u;
    };
    if (c == 0xC2 && (byte(1) == 0x85 || byte(1) == 0xA0)) return 2;
    if (c == 0xE1 && byte(1) == 0x9A && byte(2) == 0x80) return 3;
    // Covers U+2000 to U+200A, U+2028, U+2029 and U+202F. The zero-width space U+200B falls
    // outside the range and stays in the text.
    if (c == 0xE2 && byte(1) == 0x80 &&
        ((byte(2) >= 0x80 && byte(2) <= 0x8A) || byte(2) == 0xA8 || byte(2) == 0xA9 ||
         byte(2) == 0xAF))
        return 3;
    if (c == 0xE2 && byte(1) == 0x81 && byte(2) == 0x9F) return 3;
    if (c == 0xE3 && byte(1) == 0x80 && byte(2) == 0x80) return 3;
    return 0;
}

// Replaces every match of `open` [^close]* `close` (leftmost first, no overlap) by one space.
// `open` may be two characters ("<|"), `close` likewise ("|>"); the run excludes close[0].
std::string replaceDelimitedRuns(std::string_view text, std::string_view open,
                                 std::string_view close) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.substr(i, open.size()) == open) {
            // Only the first close[0] after the opener counts. If the full closer does not start
            // there, the opener is copied as ordinary text: "<|a|b|>" stays whole because its
            // first '|' is followed by 'b'. An unclosed "[note" stays too.
            const std::size_t runEnd = text.find(close[0], i + open.size());
            if (runEnd != std::string_view::npos && text.substr(runEnd, close.size()) == close) {
                out += ' ';
                i = runEnd + close.size();
                continue;
            }
        }
        out += text[i];
        ++i;
    }
    return out;
}

bool containsAny(std::string_view text, std::string_view characters) {
    return text.find_first_of(characters) != std::string_view::npos;
}

double engineShift(double offset, double correction) {
    return offset + correction + SubtitleTranscripts::engineLead;
}

template <class Visit>
void forEachWordTiming(const std::vector<SubtitleRecognitionResult>& results, Visit&& visit) {
    for (const auto& result : results)
        for (const auto& segment : result.segments)
            if (segment.words)
                for (const auto& word : *segment.words) visit(word);
}

// Overlap as a share of the shorter cue, so a short cue inside a long one scores 1. For 0 to 4 and
// 3 to 5 it is 1 / 2 = 0.5. The 0.0001 floor avoids dividing by zero for cues without length.
double cueOverlapRatio(const TimelineSubtitleSegment& a, const TimelineSubtitleSegment& b) {
    const double overlap = std::max(0.0, std::min(a.end, b.end) - std::max(a.start, b.start));
    const double shorter = std::min(a.end - a.start, b.end - b.start);
    return shorter <= 0.0001 ? overlap / 0.0001 : overlap / shorter;
}

// Relies on the text having passed cleanText, which leaves single plain spaces between words and
// none at the ends.
bool isSingleWordCue(const TimelineSubtitleSegment& cue) {
    return cue.text.find(' ') == std::string::npos;
}

// Stable, so cues with equal starts keep the order in which they were added.
void stableSortByStart(std::vector<TimelineSubtitleSegment>& cues) {
    std::stable_sort(cues.begin(), cues.end(),
                     [](const auto& a, const auto& b) { return a.start < b.start; });
}

}  // namespace

std::string SubtitleTranscripts::cleanText(std::string_view text) {
    // Each removed note leaves a space so that its neighbours do not fuse; the collapsing below
    // takes out the surplus. "Hi<|0.00|>there [noise]" becomes "Hi there".
    std::string cleaned = replaceDelimitedRuns(text, "<|", "|>");
    cleaned = replaceDelimitedRuns(cleaned, "[", "]");
    cleaned = replaceDelimitedRuns(cleaned, "(", ")");

    std::string out;
    out.reserve(cleaned.size());
    for (std::size_t i = 0; i < cleaned.size();) {
        std::size_t space = whiteSpaceLengthAt(cleaned, i);
        if (space == 0) {
            out += cleaned[i++];
            continue;
        }
        while (space > 0) {
            i += space;
            space = i < cleaned.size() ? whiteSpaceLengthAt(cleaned, i) : 0;
        }
        out += ' ';
    }
    const std::size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

std::vector<TimelineTranscriptWord> SubtitleTranscripts::transcriptWords(
    const std::vector<SubtitleRecognitionResult>& results, double bound, double offset,
    double correction) {
    const double shift = engineShift(offset, correction);
    std::vector<TimelineTranscriptWord> words;
    forEachWordTiming(results, [&](const SubtitleWordTiming& timing) {
        const double start = std::min(std::max(0.0, double(timing.start) + shift), bound);
        // The minimum length is applied before the bound, so a word at the very end can still come
        // out shorter. With no offset or correction, a word at 1.00 to 1.00 becomes 1.02 to 1.06.
        const double end =
            std::min(std::max(start + minimumWordDuration, double(timing.end) + shift), bound);
        std::string text = cleanText(timing.word);
        // A word starting beyond the bound has both ends clamped to it and is dropped here: with
        // bound 10, 12 to 12.5 becomes 10 to 10.
        if (text.empty() || !(end > start)) return;
        words.push_back({Uuid::random(), start, end, std::move(text)});
    });
    return words;
}

std::optional<double> SubtitleTranscripts::firstSpeechTime(
    const std::vector<SubtitleRecognitionResult>& results) {
    // Works in raw engine time, without the shift. All timings are scanned for the minimum, so the
    // results need not be in time order, and segment starts count only when no word has a timing.
    std::optional<double> first;
    forEachWordTiming(results, [&](const SubtitleWordTiming& timing) {
        if (!first || double(timing.start) < *first) first = double(timing.start);
    });
    if (!first) {
        for (const auto& result : results)
            for (const auto& segment : result.segments)
                if (!first || double(segment.start) < *first) first = double(segment.start);
    }
    if (!first) return std::nullopt;
    return std::max(0.0, *first);
}

void SubtitleTranscripts::flushCue(PendingCue& pending,
                                   std::vector<TimelineSubtitleSegment>& cues) {
    if (!pending.words.empty()) {
        std::string joined;
        // Joined without a separator because raw words bring their own leading space. Cleaning the
        // joined text also catches notes spread over several words: " [music" and " on]" survive
        // alone but vanish together, and then no cue is added.
        for (const auto& word : pending.words) joined += word.word;
        std::string text = cleanText(joined);
        if (!text.empty()) {
            const double start = pending.words.front().start;
            const double end =
                std::max(double(pending.words.back().end), start + minimumCueDuration);
            cues.push_back({Uuid::random(), start, end, std::move(text)});
        }
    }
    pending.words.clear();
}

std::vector<TimelineSubtitleSegment> SubtitleTranscripts::cuesFromWords(
    const std::vector<SubtitleRecognitionResult>& results, double bound, double offset,
    double correction) {
    // Words that clean to nothing are left out before grouping, so they neither count towards the
    // word limit nor shorten a pause.
    std::vector<SubtitleWordTiming> usable;
    forEachWordTiming(results, [&](const SubtitleWordTiming& timing) {
        if (!cleanText(timing.word).empty()) usable.push_back(timing);
    });

    std::vector<TimelineSubtitleSegment> segmentCues;
    for (const auto& result : results) {
        for (const auto& segment : result.segments) {
            std::string text = cleanText(segment.text);
            if (text.empty()) continue;
            const double start = segment.start;
            segmentCues.push_back({Uuid::random(), start,
                                   std::max(double(segment.end), start + minimumCueDuration),
                                   std::move(text)});
        }
    }
    // Without usable words the segments become the cues directly, and single-word segments are not
    // merged.
    if (usable.empty()) return finalizeCueTiming(std::move(segmentCues), bound, offset, correction);

    std::vector<TimelineSubtitleSegment> cues;
    PendingCue pending;
    for (const auto& word : usable) {
        // The break is decided when the next word arrives, before it is added. The length includes
        // that word, so with a first start of 0 a word ending at 4.3 opens a new cue, as does a
        // seventh word. One overlong word is never split.
        if (!pending.words.empty()) {
            const SubtitleWordTiming& last = pending.words.back();
            const float gap = word.start - last.end;
            const float length = word.end - pending.words.front().start;
            // Searched anywhere in the word, so a full stop followed by a closing quote still ends
            // the sentence.
            const bool endsSentence = containsAny(last.word, ".!");
            const bool afterPause = double(gap) > cueBreakPause;
            const bool full = pending.words.size() >= maximumCueWords ||
                              double(length) > maximumCueLength || containsAny(last.word, "?");
            if (endsSentence || afterPause || full) flushCue(pending, cues);
        }
        pending.words.push_back(word);
    }
    // The last group has no following word to trigger its flush.
    flushCue(pending, cues);

    // Speech the engine recognised without word timings.
    for (const auto& segmentCue : segmentCues) {
        // The list grows during the loop, so a segment is also checked against segments added
        // before it. A segment at 5 to 8 against a cue at 7.5 to 9 scores 0.5 / 1.5 = 0.33 and is
        // kept; its overlap is trimmed later.
        const bool covered = std::any_of(cues.begin(), cues.end(), [&](const auto& cue) {
            return cueOverlapRatio(segmentCue, cue) > 0.35;
        });
        if (!covered) cues.push_back(segmentCue);
    }
    // Merging comes first because its one-second test needs the spoken gaps, which the reading
    // tail would shrink.
    return finalizeCueTiming(mergeSingleWordCues(std::move(cues)), bound, offset, correction);
}

std::vector<TimelineSubtitleSegment> SubtitleTranscripts::mergeSingleWordCues(
    std::vector<TimelineSubtitleSegment> cues) {
    if (cues.size() < 2) return cues;
    // The gap tests below compare neighbours in the list, so it must be in time order.
    stableSortByStart(cues);

    std::vector<TimelineSubtitleSegment> merged;
    for (std::size_t i = 0; i < cues.size(); ++i) {
        const auto& cue = cues[i];
        if (!isSingleWordCue(cue)) {
            merged.push_back(cue);
            continue;
        }
        const bool closeToPrevious = i > 0 && cue.start - cues[i - 1].end < 1.0;
        const bool closeToNext = i + 1 < cues.size() && cues[i + 1].start - cue.end < 1.0;
        const bool isShort = cue.end - cue.start < 2.0;
        if (!closeToPrevious && !closeToNext && !isShort) {
            merged.push_back(cue);
        } else if (!merged.empty() && cue.start - merged.back().end < 1.0) {
            auto& last = merged.back();
            // Overlapping cues give a negative gap and also pass the test, so the later of the two
            // ends is kept.
            last.end = std::max(last.end, cue.end);
            last.text += ' ';
            last.text += cue.text;
        } else {
            merged.push_back(cue);
        }
    }

    // The first pass folds only backwards; this one joins a remaining lone word to the cue after
    // it. "So" at 0 to 0.3 and "we begin now" at 0.8 to 2 become one cue at 0 to 2 under the first
    // one's id.
    std::vector<TimelineSubtitleSegment> out;
    out.reserve(merged.size());
    for (std::size_t i = 0; i < merged.size(); ++i) {
        const auto& cue = merged[i];
        if (isSingleWordCue(cue) && i + 1 < merged.size() && merged[i + 1].start - cue.end < 1.0) {
            const auto& next = merged[i + 1];
            out.push_back(
                {cue.id, cue.start, std::max(cue.end, next.end), cue.text + ' ' + next.text});
            // Skips the follower, whose text is already in the joined cue.
            ++i;
        } else {
            out.push_back(cue);
        }
    }
    return out;
}

std::vector<TimelineSubtitleSegment> SubtitleTranscripts::finalizeCueTiming(
    std::vector<TimelineSubtitleSegment> cues, double bound, double offset, double correction) {
    if (cues.empty()) return cues;
    stableSortByStart(cues);
    const double shift = engineShift(offset, correction);
    std::vector<TimelineSubtitleSegment> kept;
    kept.reserve(cues.size());
    double previousEnd = 0;
    for (auto& cue : cues) {
        const double rawEnd = cue.end + shift;
        double start = std::max(0.0, cue.start + shift);
        // A cue starting within the previous one's speech waits for its end; 0 means that no cue
        // has been kept yet.
        if (start <= previousEnd && previousEnd > 0) start = previousEnd;
        double end = std::min(rawEnd + cueReadingTail, bound);
        // Restores the minimum length after a late start, but never past the bound. With bound 10,
        // a shifted start of 10.5 gets end 10 and is dropped below.
        if (end < start + minimumCueDuration) end = std::min(start + minimumCueDuration, bound);
        if (!(start < end)) continue;
        cue.start = start;
        cue.end = end;
        kept.push_back(std::move(cue));
        // The unpadded end, so the next cue may start inside this one's reading tail.
        previousEnd = std::min(rawEnd, bound);
    }
    return resolveCueOverlaps(std::move(kept));
}

std::vector<TimelineSubtitleSegment> SubtitleTranscripts::resolveCueOverlaps(
    std::vector<TimelineSubtitleSegment> cues) {
    // Starts within a tenth of a millisecond count as equal; that order is not transitive, so
    // a plain stable insertion sort keeps it well defined (the lists arrive nearly sorted).
    auto before = [](const TimelineSubtitleSegment& a, const TimelineSubtitleSegment& b) {
        // For near-equal starts the cue that ends first goes first.
        if (std::abs(a.start - b.start) <= 0.0001) return a.end < b.end;
        return a.start < b.start;
    };
    for (std::size_t i = 1; i < cues.size(); ++i) {
        for (std::size_t j = i; j > 0 && before(cues[j], cues[j - 1]); --j)
            std::swap(cues[j], cues[j - 1]);
    }

    std::vector<TimelineSubtitleSegment> out;
    out.reserve(cues.size());
    for (auto& cue : cues) {
        if (!out.empty() && out.back().end > cue.start) {
            auto& last = out.back();
            // Usually the earlier cue just ends where this one starts: 1.02 to 2.40 before a start
            // of 2.12 becomes 1.02 to 2.12. If that leaves under 0.08 s, this cue gives way:
            // starts 1.00 and 1.05 become 1.00 to 1.08 and a start of 1.08.
            const double newEnd = std::max(last.start + minimumCueDuration, cue.start);
            last.end = newEnd;
            if (newEnd > cue.start + 0.0001) cue.start = newEnd;
        }
        // Pushing the start can use up a short cue, which is then left out; the next cue is
        // compared with the last one kept.
        if (cue.end > cue.start + 0.0001) out.push_back(std::move(cue));
    }
    return out;
}

}  // namespace vexelo
