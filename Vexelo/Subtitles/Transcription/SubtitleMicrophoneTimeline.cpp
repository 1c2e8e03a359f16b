// The microphone clips of a project and how recording times land on its timeline.

#include <algorithm>
#include <cctype>
#include <set>

#include "Vexelo/Subtitles/Transcription/SubtitleTranscriber.h"

namespace vexelo {

namespace {

// In seconds; a range no longer than this is treated as empty.
constexpr double timelineEpsilon = 0.0001;

// The unsigned char parameter matters, since std::tolower is undefined for negative values other
// than EOF.
std::string lowercasedText(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The source must be the whole word, while the id need only contain it; case is ignored in both.
bool carriesMicrophone(const TimelineTrack& track) {
    if (track.kind != TimelineTrackKind::audio) return false;
    if (lowercasedText(track.source.value_or("")) == "microphone") return true;
    return lowercasedText(track.id).find("microphone") != std::string::npos;
}

// Moves items from recording time to timeline time. Without clips the times are only limited to
// the project. With clips an item yields one piece for each clip it overlaps: if source 0-4 and
// 6-10 sit at timeline 0-4 and 4-8, an item at 3-7 becomes 3-4 and 4-5. Fields other than the
// times and id are copied whole into each piece.
template <class Item>
std::vector<Item> mapItems(const std::vector<Item>& items, const TimelineProject& project,
                           const std::vector<TimelineTrackClip>& clips) {
    std::vector<Item> mapped;
    for (const Item& item : items) {
        if (clips.empty()) {
            Item limited = item;
            limited.start = std::clamp(item.start, 0.0, std::max(project.duration, 0.0));
            limited.end = std::clamp(item.end, 0.0, std::max(project.duration, 0.0));
            mapped.push_back(std::move(limited));
            continue;
        }
        if (!(item.start < item.end)) continue;
        std::vector<std::pair<double, double>> ranges;
        for (const TimelineTrackClip& clip : clips)
            if (auto range =
                    SubtitleTranscriber::clipTimelineRange(clip, project, item.start, item.end))
                ranges.push_back(*range);
        // Clips arrive in source order, which an edit may have changed on the timeline. Sorting
        // makes the earliest piece on the timeline the one that keeps the item's id.
        std::stable_sort(ranges.begin(), ranges.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            Item piece = item;
            if (i > 0) piece.id = Uuid::random();
            piece.start = ranges[i].first;
            piece.end = ranges[i].second;
            mapped.push_back(std::move(piece));
        }
    }
    // Also removes items that clamping has collapsed: in a project of 10 s, an item at 11-12
    // becomes 10-10.
    std::erase_if(mapped,
                  [](const Item& item) { return !(item.end > item.start + timelineEpsilon); });
    std::stable_sort(mapped.begin(), mapped.end(),
                     [](const Item& a, const Item& b) { return a.start < b.start; });
    return mapped;
}

}  // namespace

// An empty result, whether from no microphone track or no clips on it, makes the mapping treat
// recording time as timeline time.
std::vector<TimelineTrackClip> SubtitleTranscriber::microphoneClips(
    const TimelineProject& project) {
    std::set<std::string> trackIDs;
    for (const TimelineTrack& track : project.tracks)
        if (carriesMicrophone(track)) trackIDs.insert(track.id);
    std::vector<TimelineTrackClip> clips;
    if (trackIDs.empty()) return clips;
    for (const TimelineTrackClip& clip : project.trackClips)
        if (trackIDs.contains(clip.trackID)) clips.push_back(clip);
    std::stable_sort(clips.begin(), clips.end(),
                     [](const TimelineTrackClip& a, const TimelineTrackClip& b) {
                         if (std::abs(a.sourceStart - b.sourceStart) > timelineEpsilon)
                             return a.sourceStart < b.sourceStart;
                         return a.start < b.start;
                     });
    return clips;
}

// Counts audio tracks only and relies on the project listing them in the order of the file's
// streams. If no microphone track is found, or its position is beyond the file's streams, the last
// of several streams is taken; a lone stream gives none.
std::optional<std::size_t> SubtitleTranscriber::microphoneTrackIndex(const TimelineProject& project,
                                                                     std::size_t audioTrackCount) {
    if (audioTrackCount < 1) return std::nullopt;
    std::size_t position = 0;
    for (const TimelineTrack& track : project.tracks) {
        if (track.kind != TimelineTrackKind::audio) continue;
        if (carriesMicrophone(track)) {
            if (position < audioTrackCount) return position;
            break;
        }
        ++position;
    }
    if (audioTrackCount == 1) return std::nullopt;
    return audioTrackCount - 1;
}

// Scales linearly, so a clip played faster or slower maps correctly: source 10-20 shown at
// timeline 0-5 puts source time 14 at 2. Times outside the clip land on its edges, and a clip
// without length on either side gives none, which also avoids dividing by zero.
std::optional<double> SubtitleTranscriber::timelineTime(const TimelineTrackClip& clip,
                                                        double sourceTime) {
    const double length = clip.end - clip.start;
    const double sourceLength = std::max(clip.sourceEnd - clip.sourceStart, 0.0);
    if (!(length > 0) || !(sourceLength > 0)) return std::nullopt;
    const double fraction = std::clamp((sourceTime - clip.sourceStart) / sourceLength, 0.0, 1.0);
    return clip.start + length * fraction;
}

std::optional<std::pair<double, double>> SubtitleTranscriber::clipTimelineRange(
    const TimelineTrackClip& clip, const TimelineProject& project, double start, double end) {
    // The overlap is taken in source time first, because timelineTime would move an item outside
    // the clip onto its edge instead of rejecting it.
    const double lowerSource = std::max(start, clip.sourceStart);
    const double upperSource = std::min(end, clip.sourceEnd);
    if (!(upperSource > lowerSource + timelineEpsilon)) return std::nullopt;
    const auto a = timelineTime(clip, lowerSource);
    const auto b = timelineTime(clip, upperSource);
    if (!a || !b) return std::nullopt;
    const double duration = std::max(project.duration, 0.0);
    const double lower = std::clamp(std::min(*a, *b), 0.0, duration);
    const double upper = std::clamp(std::max(*a, *b), 0.0, duration);
    // Checked again because limiting to the project can empty the range. With the source 10-20
    // clip at timeline 0-5 and a project of 4 s, an item at 12-19 maps to 1-4.5 and is cut to 1-4.
    if (!(upper > lower + timelineEpsilon)) return std::nullopt;
    return std::pair{lower, upper};
}

// Pieces reach resolveCueOverlaps already sorted by start time.
std::vector<TimelineSubtitleSegment> SubtitleTranscriber::mapSegmentsToTimeline(
    const std::vector<TimelineSubtitleSegment>& segments, const TimelineProject& project) const {
    return resolveCueOverlaps(mapItems(segments, project, microphoneClips(project)));
}

// Words skip the overlap step, so those from clips that share timeline time may still overlap.
std::vector<TimelineTranscriptWord> SubtitleTranscriber::mapWordsToTimeline(
    const std::vector<TimelineTranscriptWord>& words, const TimelineProject& project) const {
    return mapItems(words, project, microphoneClips(project));
}

}  // namespace vexelo
