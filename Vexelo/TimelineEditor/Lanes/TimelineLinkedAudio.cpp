#include "Vexelo/TimelineEditor/Lanes/TimelineLinkedAudio.h"

#include <algorithm>
#include <cctype>

#include "Vexelo/TimelineEditor/Lanes/TimelineSubtitleMaintenance.h"

namespace vexelo {

namespace {

bool isTrimmedSpace(unsigned char c) {
    return std::isspace(c) != 0;
}

std::string trimmedLowercased(const std::string& text) {
    auto first = std::find_if_not(text.begin(), text.end(), isTrimmedSpace);
    auto last = std::find_if_not(text.rbegin(), text.rend(), isTrimmedSpace).base();
    std::string result = first < last ? std::string(first, last) : std::string();
    for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

template <class Predicate>
std::optional<std::string> firstTrackID(const TimelineProject& project, Predicate predicate) {
    for (const auto& track : project.tracks)
        if (predicate(track)) return track.id;
    return std::nullopt;
}

}  // namespace

bool isSystemAudioTrack(const TimelineTrack& track) {
    if (track.kind != TimelineTrackKind::audio) return false;
    if (track.id == "system_audio") return true;
    if (!track.source) return false;
    const std::string source = trimmedLowercased(*track.source);
    return source == "system" || source == "computer audio";
}

std::optional<std::string> linkedTrackID(const TimelineProject& project,
                                         const std::optional<TimelineTrack>& track) {
    if (!track) return std::nullopt;
    auto ofKind = [](TimelineTrackKind kind) {
        return [kind](const TimelineTrack& t) { return t.kind == kind; };
    };
    switch (track->kind) {
        case TimelineTrackKind::audio:
            // A track passing both tests is the screen's partner.
            if (isSystemAudioTrack(*track))
                return firstTrackID(project, ofKind(TimelineTrackKind::screencast));
            if (isMicrophoneTrack(*track))
                return firstTrackID(project, ofKind(TimelineTrackKind::webcam));
            return std::nullopt;
        case TimelineTrackKind::webcam:
            return firstTrackID(project,
                                [](const TimelineTrack& t) { return isMicrophoneTrack(t); });
        case TimelineTrackKind::screencast:
            return firstTrackID(project,
                                [](const TimelineTrack& t) { return isSystemAudioTrack(t); });
        default:
            return std::nullopt;
    }
}

}  // namespace vexelo
