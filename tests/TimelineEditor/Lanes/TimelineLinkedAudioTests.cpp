/*
 * Checks which track counts as the partner of another: screencast goes with system audio and
 * webcam with microphone, in both directions. linkedTrackID looks for the partner among the
 * project's tracks and returns its id, or nothing when there is none. isSystemAudioTrack decides
 * from a track's kind, id and source whether it is the audio that belongs to the screen.
 */
#include <gtest/gtest.h>

#include "EditorFixtures.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineLinkedAudio.h"

namespace vexelo {
namespace {

using fixtures::fixtureTrack;

TimelineProject projectWithTracks(std::vector<TimelineTrack> tracks) {
    TimelineProject project;
    project.tracks = std::move(tracks);
    return project;
}

TEST(TimelineLinkedAudio, SystemAudioTrackTest) {
    struct Case {
        const char* name;
        TimelineTrack track;
        bool expected;
    };
    // The kind must be audio; then either the exact id system_audio or a matching source is
    // enough. Blanks around the source are ignored, but the id is case-sensitive, so System_Audio
    // with no source fails.
    const Case cases[] = {
        {"id system_audio", fixtureTrack("system_audio", TimelineTrackKind::audio), true},
        {"source System", fixtureTrack("a1", TimelineTrackKind::audio, "System"), true},
        {"source Computer Audio with blanks",
         fixtureTrack("a2", TimelineTrackKind::audio, "  Computer Audio \n"), true},
        {"id in another letter case", fixtureTrack("System_Audio", TimelineTrackKind::audio),
         false},
        {"other source", fixtureTrack("a3", TimelineTrackKind::audio, "Music"), false},
        {"no source", fixtureTrack("a4", TimelineTrackKind::audio), false},
        {"not audio", fixtureTrack("system_audio", TimelineTrackKind::webcam), false},
    };
    for (const auto& c : cases) EXPECT_EQ(isSystemAudioTrack(c.track), c.expected) << c.name;
}

TEST(TimelineLinkedAudio, PartnersOfEachKind) {
    const auto screen = fixtureTrack("screen", TimelineTrackKind::screencast);
    const auto screen2 = fixtureTrack("screen2", TimelineTrackKind::screencast);
    const auto webcam = fixtureTrack("webcam", TimelineTrackKind::webcam);
    const auto microphone = fixtureTrack("microphone", TimelineTrackKind::audio);
    const auto systemAudio = fixtureTrack("system_audio", TimelineTrackKind::audio);
    const auto computer = fixtureTrack("other", TimelineTrackKind::audio, " Computer Audio ");
    const auto music = fixtureTrack("music", TimelineTrackKind::audio, "Music");
    const auto project =
        projectWithTracks({screen, screen2, webcam, microphone, systemAudio, music});

    EXPECT_EQ(linkedTrackID(project, screen), "system_audio");
    // Two screencast tracks are present, and the first in the list is returned.
    EXPECT_EQ(linkedTrackID(project, systemAudio), "screen");
    EXPECT_EQ(linkedTrackID(project, computer), "screen");  // need not be one of the tracks
    EXPECT_EQ(linkedTrackID(project, webcam), "microphone");
    EXPECT_EQ(linkedTrackID(project, microphone), "webcam");
    // An audio track that is neither system audio nor microphone has no partner.
    EXPECT_FALSE(linkedTrackID(project, music));
    EXPECT_FALSE(linkedTrackID(project, std::nullopt));
    for (auto kind : {TimelineTrackKind::zoom, TimelineTrackKind::overlays,
                      TimelineTrackKind::subtitles, TimelineTrackKind::webcamLayout})
        EXPECT_FALSE(linkedTrackID(project, fixtureTrack("x", kind))) << rawValue(kind);
}

TEST(TimelineLinkedAudio, TheWebcamFindsTheMicrophone) {
    const auto webcam = fixtureTrack("webcam", TimelineTrackKind::webcam);
    // Recognised by its source, as its id is not microphone; the result is still the track's id,
    // voice.
    const auto mic = fixtureTrack("voice", TimelineTrackKind::audio, "Microphone");
    EXPECT_EQ(linkedTrackID(projectWithTracks({webcam, mic}), webcam), "voice");
}

TEST(TimelineLinkedAudio, ATrackPassingBothTestsGoesWithTheScreen) {
    // An audio track whose id is "system_audio" and whose source names the microphone.
    const auto both = fixtureTrack("system_audio", TimelineTrackKind::audio, "Microphone");
    // Both the webcam and the screen are present, so either could be returned; being system audio
    // outweighs naming the microphone.
    const auto project = projectWithTracks({fixtureTrack("webcam", TimelineTrackKind::webcam),
                                            fixtureTrack("screen", TimelineTrackKind::screencast)});
    EXPECT_EQ(linkedTrackID(project, both), "screen");
}

TEST(TimelineLinkedAudio, NoPartnerWhenTheProjectLacksIt) {
    const auto screen = fixtureTrack("screen", TimelineTrackKind::screencast);
    const auto webcam = fixtureTrack("webcam", TimelineTrackKind::webcam);
    const auto mic = fixtureTrack("microphone", TimelineTrackKind::audio);
    // A track of the other pair is not used instead: the first project has a screen but no
    // microphone, the second a screen but no webcam, the third a microphone but no system audio.
    EXPECT_FALSE(linkedTrackID(projectWithTracks({screen, webcam}), webcam));
    EXPECT_FALSE(linkedTrackID(projectWithTracks({screen, mic}), mic));
    EXPECT_FALSE(linkedTrackID(projectWithTracks({webcam, mic}), screen));
}

}  // namespace
}  // namespace vexelo
