/*
 * Builds the small fixed catalogues and the project that the Audio tab's tests share. The numbers
 * expected there, such as two click sounds, three music styles or the microphone's clip at index
 * 2, come from here, so a change to this data changes those tests too. Each function returns a new
 * object by value, so tests can alter theirs freely.
 */
#pragma once

// Small sound and music catalogues and a project with two audio tracks for the Audio tab's tests.

#include "EditorFixtures.h"
#include "Vexelo/Audio/Sounds/SoundEffectsCatalog.h"
#include "Vexelo/Audio/Sounds/TimelineBackgroundMusicCatalog.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo::audio_test {

// Sets no file, so a test that needs one to play has to fill it in on the catalogue's copy.
inline TimelineBackgroundMusicTrack musicTrack(std::string id, std::string title,
                                               std::string artist, std::string style) {
    TimelineBackgroundMusicTrack track;
    track.id = std::move(id);
    track.title = std::move(title);
    track.artist = std::move(artist);
    track.style = std::move(style);
    return track;
}

// Styles "Lofi" (two tracks), "Jazz" (one) and "Ambient" (none).
inline TimelineBackgroundMusicCatalog musicCatalog() {
    TimelineBackgroundMusicCatalog catalog;
    // The last number is the style's track count. It is written by hand and must agree with the
    // tracks added below.
    catalog.styles = {{"lofi", "Lofi", 2}, {"jazz", "Jazz", 1}, {"ambient", "Ambient", 0}};
    catalog.defaultStyleID = "lofi";
    for (const auto& track : {musicTrack("lofi-1", "Rain Walk", "Mira", "lofi"),
                              musicTrack("lofi-2", "Late Bus", "Teo", "lofi"),
                              musicTrack("jazz-1", "Blue Step", "Ana", "jazz")}) {
        // The same track is stored in the list, by style and by ID, as separate copies. A later
        // change to one of them does not reach the others. "ambient" gets no entry by style at
        // all.
        catalog.allTracks.push_back(track);
        catalog.tracksByStyle[track.style].push_back(track);
        catalog.tracksByID[track.id] = track;
    }
    return catalog;
}

// Two clicks and one zoom sound.
inline SoundEffectsCatalog soundCatalog() {
    SoundEffectsCatalog catalog;
    for (const auto& [id, category] : {std::pair{"click-a", SoundEffectCategory::click},
                                       std::pair{"click-b", SoundEffectCategory::click},
                                       std::pair{"zoom-a", SoundEffectCategory::zoom}}) {
        SoundEffectTrack track;
        track.id = id;
        track.title = id;
        track.category = category;
        // Each sound goes into both the list and its category. Transitions and animations get no
        // category entry, so readers must cope with a missing key.
        catalog.sounds.push_back(track);
        catalog.soundsByCategory[category].push_back(track);
    }
    return catalog;
}

inline TimelineTrack track(std::string id, TimelineTrackKind kind,
                           std::optional<std::string> source = std::nullopt) {
    return fixtures::fixtureTrack(std::move(id), kind, std::move(source));
}

// The ID is random, so tests have to take it from the clip. The same range is passed for both
// pairs of times.
inline TimelineTrackClip clip(std::string trackID, double start, double end) {
    return fixtures::fixtureClip(Uuid::random(), std::move(trackID), start, end, start, end);
}

// Tracks screencast, audio "system" (source "system"), webcam, audio "microphone" (source
// "microphone"), one clip on each but the webcam, in that order.
inline TimelineProject twoAudioTrackProject() {
    TimelineProject p;
    p.duration = 10;
    p.outPoint = 10;
    p.tracks = {track("screen", TimelineTrackKind::screencast),
                track("system", TimelineTrackKind::audio, "system"),
                track("webcam", TimelineTrackKind::webcam),
                track("microphone", TimelineTrackKind::audio, "microphone")};
    // Tests pick these by index: 0 screen, 1 system, 2 microphone. No clip is selected, so the
    // system track is the one edited at first.
    p.trackClips = {clip("screen", 0, 10), clip("system", 0, 10), clip("microphone", 0, 10)};
    return p;
}

}  // namespace vexelo::audio_test
