/*
 * Finds a track's partner by its kind, going from picture to sound or back. linkedTrackID turns
 * the kind into a test and returns the id of the first project track that passes it; nothing is
 * stored, so each call scans the tracks as they are now.
 */
#include "Vexelo/TimelineEditor/Lanes/TimelineLinkedAudio.h"

#include <algorithm>
#include <cctype>

#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSubtitleMaintenance.h"

namespace vexelo {

namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes outside ASCII can be.
std::string trimmedLowercased(const std::string& text) {
    std::string result = trimmedWhitespaceAndNewlines(text);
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
    // Checked before the id, so a track of another kind named "system_audio" does not pass.
    if (track.kind != TimelineTrackKind::audio) return false;
    if (track.id == "system_audio") return true;
    if (!track.source) return false;
    const std::string source = trimmedLowercased(*track.source);
    return source == "system" || source == "computer audio";
}

// Pairs need not be mutual: two screencast tracks both lead to the first system audio track, which
// leads back only to the first screencast.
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
