/*
 * Lays the lines of a script out in time with a cursor that moves from cue to cue. Lines are split
 * and trimmed first, and each gets a reading time from its visible characters. When beats are
 * wanted, they are gathered from the project, sorted and merged, then used in two ways: a cue may
 * start on a beat near the cursor, and a strong beat inside a cue ends it early. A beat is used up
 * once a cue starts on it.
 */
#include "Vexelo/Subtitles/Transcripts/SubtitleCuePlanner.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Vexelo/Foundation/UTF8.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/TimelineEditor/Import/TextTrimming.h"

namespace vexelo {
namespace {

bool isLineBreakScalar(char32_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Judges a character by its first scalar. Bytes that do not decode are not blank, so they add to
// the reading time.
bool isBlankCharacter(std::string_view cluster) {
    const auto first = decodeUTF8Scalar(cluster, 0);
    return first && (isUnicodeWhitespace(first->value) || isLineBreakScalar(first->value));
}

// Lines split at every line-break character, trimmed, empty ones dropped.
std::vector<std::string> scriptLines(std::string_view script) {
    std::vector<std::string> lines;
    std::size_t lineStart = 0;
    // Reads lineStart by reference, so the caller moves it only after taking the line. In a CR LF
    // pair the LF ends an empty line, which is dropped.
    auto takeLine = [&](std::size_t end) {
        std::string line = trimmedWhitespaceAndNewlines(script.substr(lineStart, end - lineStart));
        if (!line.empty()) lines.push_back(std::move(line));
    };
    for (std::size_t i = 0; i < script.size();) {
        const auto scalar = decodeUTF8Scalar(script, i);
        // A byte that does not decode is stepped over alone, so the loop always advances.
        const std::size_t length = scalar ? scalar->length : 1;
        if (scalar && isLineBreakScalar(scalar->value)) {
            takeLine(i);
            lineStart = i + length;
        }
        i += length;
    }
    // Takes the text after the last break, which has no break of its own.
    takeLine(script.size());
    return lines;
}

}  // namespace

// Seconds a cue start may move to reach a beat. Weaker tiers may pull from further away.
double SubtitleCuePlanner::snapTolerance(int tier) {
    switch (tier) {
        case 1:
            return 0.6;
        case 2:
            return 1.0;
        default:
            return 1.5;
    }
}

std::vector<SubtitleCuePlanner::BeatBoundary> SubtitleCuePlanner::beatBoundaries(
    const TimelineProject& project) {
    std::vector<BeatBoundary> candidates;
    for (const AgentSessionEvent& event : project.agentEvents) {
        if (event.isSidechain) continue;
        if (event.kind == AgentSessionEventKind::beat)
            candidates.push_back({event.t, 1, event.targetDurationSeconds});
        else if (event.kind == AgentSessionEventKind::prompt)
            candidates.push_back({event.t, 2, std::nullopt});
    }
    for (const auto& chapter : project.chapters) candidates.push_back({chapter.start, 2, {}});
    for (const auto& zoom : project.zoomSegments) candidates.push_back({zoom.start, 3, {}});
    for (const auto& context : project.contextEvents) candidates.push_back({context.t, 3, {}});
    for (const auto& click : project.clickEvents) candidates.push_back({click.t, 3, {}});

    // Written as a negated range so that NaN times go too; they would break the ordering the sort
    // relies on.
    std::erase_if(candidates, [&](const BeatBoundary& beat) {
        return !(beat.time >= 0 && beat.time <= project.duration);
    });
    std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
        if (a.time != b.time) return a.time < b.time;
        return a.tier < b.tier;
    });

    std::vector<BeatBoundary> merged;
    for (const BeatBoundary& candidate : candidates) {
        // Compares with the last kept beat, which a stronger one replaces. Tiers 3, 1 and 2 at
        // 1.00, 1.02 and 1.04 leave only 1.02: it replaces the first, and the third is within 0.03
        // of it. Equal tiers keep the earlier beat.
        if (!merged.empty() && std::abs(candidate.time - merged.back().time) < mergeDistance) {
            if (candidate.tier < merged.back().tier) merged.back() = candidate;
            continue;
        }
        merged.push_back(candidate);
    }
    return merged;
}

double SubtitleCuePlanner::readingDuration(std::string_view text) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size();) {
        // Counts whole characters as a reader sees them, so a letter with combining marks counts
        // once.
        const std::string cluster = userPerceivedPrefix(text.substr(i), 1);
        // Bytes that start no character still count, one at a time.
        const std::size_t length = cluster.empty() ? 1 : cluster.size();
        if (!isBlankCharacter(text.substr(i, length))) ++characters;
        i += length;
    }
    // 45 characters give 3 seconds; 6 would give 0.4 and are raised to 1.2; 120 would give 8 and
    // are cut to 6.
    return std::clamp(double(characters) / readingCharactersPerSecond, minimumCueDuration,
                      maximumCueDuration);
}

std::optional<std::size_t> SubtitleCuePlanner::nearestBoundaryIndex(
    const std::vector<BeatBoundary>& beats, double time) {
    std::optional<std::size_t> nearest;
    double nearestDistance = 0;
    for (std::size_t i = 0; i < beats.size(); ++i) {
        const double distance = std::abs(beats[i].time - time);
        if (!nearest || distance < nearestDistance) {
            nearest = i;
            nearestDistance = distance;
        }
    }
    return nearest;
}

std::vector<TimelineSubtitleSegment> SubtitleCuePlanner::cuesFromScript(
    std::string_view script, const TimelineProject& project, bool alignToBeats, double startTime) {
    const std::vector<std::string> lines = scriptLines(script);
    if (lines.empty()) return {};

    const double projectEnd = std::max(0.0, std::min(project.outPoint, project.duration));
    // NaN is replaced first because clamp would let it through.
    double cursor = std::clamp(std::isnan(startTime) ? 0.0 : startTime, 0.0, projectEnd);

    std::vector<BeatBoundary> beats;
    if (alignToBeats) {
        beats = beatBoundaries(project);
        std::erase_if(beats, [&](const BeatBoundary& beat) {
            return beat.time < cursor || beat.time > projectEnd;
        });
    }

    std::vector<TimelineSubtitleSegment> cues;
    for (const std::string& line : lines) {
        // Lines that no longer fit before the project's end get no cue.
        if (!(cursor < projectEnd)) break;
        double duration = readingDuration(line);
        double start = cursor;

        if (const auto nearest = nearestBoundaryIndex(beats, cursor)) {
            // Copied, because the erase below would invalidate a reference while its time is still
            // needed.
            const BeatBoundary beat = beats[*nearest];
            // Leaves the previous cue its minimum length plus the gap: if it starts at 4.0, no
            // beat before 5.28 is taken.
            const double earliest =
                cues.empty() ? 0.0 : cues.back().start + minimumCueDuration + gapBetweenCues;
            if (std::abs(beat.time - cursor) <= snapTolerance(beat.tier) && beat.time >= earliest) {
                // The beat may lie on either side of the cursor, so the previous cue is shortened
                // or stretched to end one gap before it.
                if (!cues.empty())
                    cues.back().end = std::max(cues.back().start + minimumCueDuration,
                                               beat.time - gapBetweenCues);
                if (beat.targetDuration)
                    duration =
                        std::clamp(*beat.targetDuration, minimumCueDuration, maximumCueDuration);
                beats.erase(beats.begin() + std::ptrdiff_t(*nearest));
                start = beat.time;
            }
        }

        const double tentativeEnd = std::min(start + duration, projectEnd);
        double end = tentativeEnd;
        // Strong beats inside the cue cut it; the earliest wins (beats are sorted).
        for (const BeatBoundary& beat : beats) {
            if (beat.tier <= 2 && beat.time > start + minimumCueDuration &&
                beat.time < tentativeEnd) {
                // With a start of 0, a tentative end of 3 and a beat at 2.0, the cue ends at 1.92.
                // The cursor then lands on 2.0, where the next line can snap to that same beat.
                end = beat.time - gapBetweenCues;
                break;
            }
        }
        if (end > start) {
            cues.push_back({Uuid::random(), start, end, line});
            cursor = end + gapBetweenCues;
        }
    }
    return cues;
}

}  // namespace vexelo
