#include "Vexelo/TimelineEditor/Lanes/TimelineSubtitleMaintenance.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Foundation/NumericClamp.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineLaneOrder.h"

namespace vexelo {

namespace {

constexpr double subtitleTolerance = 1e-4;

std::string lowercased(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The lane with start…end cut out and closed: items after it move earlier by its length, items
// inside it go, items across it lose the part inside. Returns whether anything moved or went.
// Items that start after the cut move as whole slices; only those ending past its start are read.
template <class Lane>
bool cutRange(Lane& items, double start, double end) {
    const double length = end - start;
    const std::size_t tailFrom = items.isSortedByTime() ? items.upperBoundTime(end) : items.size();
    return items.rewrite(
        tailFrom, LaneTimeMap{1, -length},
        [&](const auto& stored, const LaneTimeMap& map) { return !(map(stored.end) <= start); },
        [&](auto item, auto& out) {
            const double s = item.start;
            const double e = item.end;
            if (s < end && s >= start && e <= end) return;
            const double newStart = s >= end ? s - length : (s >= start ? start : s);
            const double newEnd = e > end ? e - length : start;
            if (newEnd <= newStart) return;
            item.start = newStart;
            item.end = newEnd;
            out.push_back(std::move(item));
        });
}

// The lane with the clip's span emptied in place: items inside it go, items across its ends are
// cut back to it, and an item across the whole span splits in two (the right piece with a new id).
template <class Lane>
bool liftRange(Lane& items, double start, double end, double duration) {
    const std::size_t stop =
        items.isSortedByTime() ? items.lowerBoundTime(end - subtitleTolerance) : items.size();
    return items.rewrite(
        stop, LaneTimeMap{},
        [&](const auto& stored, const LaneTimeMap& map) {
            return map(stored.end) > start + subtitleTolerance &&
                   map(stored.start) < end - subtitleTolerance;
        },
        [&](auto item, auto& out) {
            using Item = decltype(item);
            const double s = item.start;
            const double e = item.end;
            if (s >= start && e <= end) return;
            auto keepPiece = [&](Item piece, double pieceStart, double pieceEnd) {
                if (!(pieceEnd > pieceStart + subtitleTolerance)) return;
                piece.start = clampedOr(pieceStart, 0, duration, 0);
                piece.end = clampedOr(pieceEnd, 0, duration, 0);
                out.push_back(std::move(piece));
            };
            const std::size_t before = out.size();
            if (s < start) keepPiece(item, s, std::min(start, e));
            if (e > end) {
                // Ids stay unique: the right piece takes a new one only when a left piece kept it.
                Item right = item;
                if (out.size() > before) right.id = Uuid::random();
                keepPiece(std::move(right), std::max(s, end), e);
            }
        });
}

}  // namespace

bool isMicrophoneTrack(const TimelineTrack& track) {
    if (track.kind != TimelineTrackKind::audio) return false;
    if (track.id == "microphone") return true;
    if (track.source) {
        const std::string source = lowercased(trimmedWhitespaceAndNewlines(*track.source));
        return source == "microphone" || source == "mic" || source == "default mic";
    }
    return lowercased(track.id).find("microphone") != std::string::npos;
}

bool normalizeSubtitles(TimelineProject& project) {
    auto tooShort = [](const auto& item) { return !(item.end > item.start + subtitleTolerance); };
    bool changed = erase_if(project.subtitleSegments, tooShort) > 0;
    changed |= erase_if(project.transcriptWords, tooShort) > 0;
    changed |= sortSubtitleSegments(project);
    changed |= sortTranscriptWords(project);

    if (const auto selected = project.selectedSubtitleSegmentID) {
        const bool exists =
            std::any_of(project.subtitleSegments.begin(), project.subtitleSegments.end(),
                        [&](const auto& s) { return s.id == *selected; });
        if (!exists) {
            project.selectedSubtitleSegmentID.reset();
            project.selectedTimelineItems.erase(TimelineSelectionItem::subtitleSegment(*selected));
            changed = true;
        }
    }
    return changed;
}

bool rippleSubtitleRange(TimelineProject& project, double start, double end) {
    if (!(end > start)) return false;
    bool changed = cutRange(project.subtitleSegments, start, end);
    changed |= cutRange(project.transcriptWords, start, end);
    changed |= sortSubtitleSegments(project);
    return changed;
}

bool rippleSubtitlesForDeletedClip(TimelineProject& project, const TimelineTrackClip& clip,
                                   TimelineDeleteMode mode) {
    auto track = std::find_if(project.tracks.begin(), project.tracks.end(),
                              [&](const TimelineTrack& t) { return t.id == clip.trackID; });
    if (track == project.tracks.end() || !isMicrophoneTrack(*track)) return false;
    const double start = clip.start;
    const double end = clip.end;
    if (!(end > start)) return false;

    bool changed = false;
    if (mode == TimelineDeleteMode::ripple) {
        changed = rippleSubtitleRange(project, start, end);
    } else {
        changed = liftRange(project.subtitleSegments, start, end, project.duration);
        changed |= liftRange(project.transcriptWords, start, end, project.duration);
    }
    changed |= normalizeSubtitles(project);
    return changed;
}

bool revealSubtitlesTrack(TimelineProject& project) {
    return revealTrack(project, TimelineTrackKind::subtitles);
}

}  // namespace vexelo
