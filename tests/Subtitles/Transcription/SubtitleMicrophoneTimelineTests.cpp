/*
 * Pins how times in a recording become times on the timeline, without running a recogniser. Three
 * builders make tracks, clips and projects, and the tests hand these first to the static steps:
 * choosing the microphone clips, picking the movie's audio track and mapping one source range
 * through one clip. The later tests map whole words and cues, where cuts, missing clips and a
 * speed change come together. Expected values are worked out by hand from a clip's timeline range
 * and source range, so a change to the mapping shows up as a wrong number.
 */
#include <gtest/gtest.h>

#include "Vexelo/Subtitles/Transcription/SubtitleTranscriber.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace subtitle_microphone_timeline_tests {

using T = SubtitleTranscriber;

// The kind is fixed to audio here; a test that needs another kind overwrites it afterwards.
TimelineTrack audioTrack(std::string id, std::optional<std::string> source) {
    TimelineTrack track;
    track.id = std::move(id);
    track.kind = TimelineTrackKind::audio;
    track.source = std::move(source);
    return track;
}

// Takes the timeline range first and the source range second. Speed is derived from the two, so a
// clip cannot disagree with itself: source 0 to 4 on timeline 0 to 2 gives speed 2.
TimelineTrackClip clipOn(const std::string& track, double start, double end, double sourceStart,
                         double sourceEnd) {
    TimelineTrackClip clip;
    clip.id = Uuid::random();
    clip.trackID = track;
    clip.start = start;
    clip.end = end;
    clip.sourceStart = sourceStart;
    clip.sourceEnd = sourceEnd;
    // The floor keeps the division finite for the clip without length: timeline 2 to 2 with source
    // 0 to 2 gives 2 / 1e-9 instead of a division by zero.
    clip.speed = (sourceEnd - sourceStart) / std::max(end - start, 1e-9);
    return clip;
}

// The default of 20 s lies beyond the end of the clips in the tests that rely on it, so the
// project's end limits nothing there.
TimelineProject projectWith(std::vector<TimelineTrack> tracks, std::vector<TimelineTrackClip> clips,
                            double duration = 20) {
    TimelineProject project;
    project.duration = duration;
    project.sourceDuration = duration;
    project.tracks = std::move(tracks);
    project.trackClips = std::move(clips);
    return project;
}

TEST(SubtitleMicrophoneTimeline, MicrophoneTracksAreFoundBySourceOrID) {
    struct Row {
        const char* name;
        TimelineTrack track;
        bool microphone;
    };
    // Both the id and the source would match, so only the kind can keep this track out.
    TimelineTrack screen = audioTrack("microphone-screen", "Microphone");
    screen.kind = TimelineTrackKind::screencast;
    // The two matches differ in strictness: a source must be the whole word, ignoring case, while
    // an id only has to contain it. That is why "My microphone" as a source is refused and
    // "Main_Microphone_2" as an id is accepted.
    const std::vector<Row> rows = {
        {"source in any case", audioTrack("a1", "mIcRoPhOnE"), true},
        {"id containing microphone", audioTrack("Main_Microphone_2", "USB Device"), true},
        {"other source and id", audioTrack("system_audio", "Computer audio"), false},
        {"source merely containing the word", audioTrack("a2", "My microphone"), false},
        {"another kind never", screen, false},
    };
    for (const Row& row : rows) {
        // With a single clip on the row's track, the number of clips returned (1 or 0) tells
        // whether the track counted as a microphone.
        const auto clip = clipOn(row.track.id, 0, 5, 0, 5);
        const auto clips = T::microphoneClips(projectWith({row.track}, {clip}));
        EXPECT_EQ(clips.size(), row.microphone ? 1u : 0u) << row.name;
    }
}

TEST(SubtitleMicrophoneTimeline, MicrophoneClipsOrderBySourceStartThenTimelineStart) {
    const auto late = clipOn("mic", 0, 2, 10, 12);
    auto tieLater = clipOn("mic", 8, 9, 3.00005, 4);
    const auto tieEarlier = clipOn("mic", 5, 6, 3, 4);
    const auto other = clipOn("system", 0, 1, 0, 1);
    // The clips go in out of order, and the system clip has the smallest source start, 0, so it
    // would come first if clips of other tracks were not filtered out.
    const auto project =
        projectWith({audioTrack("mic", "Microphone"), audioTrack("system", "Computer audio")},
                    {late, tieLater, other, tieEarlier});
    const auto clips = T::microphoneClips(project);
    ASSERT_EQ(clips.size(), 3u);
    EXPECT_EQ(clips[0].id, tieEarlier.id);
    EXPECT_EQ(clips[1].id, tieLater.id);
    EXPECT_EQ(clips[2].id, late.id);
}

TEST(SubtitleMicrophoneTimeline, MicrophoneTrackIndexOfTheRecording) {
    const auto mic = audioTrack("mic", "Microphone");
    const auto system = audioTrack("system", "Computer audio");
    const auto voice = audioTrack("voice", "vuz");
    struct Row {
        const char* name;
        std::vector<TimelineTrack> tracks;
        std::size_t movieTracks;
        std::optional<std::size_t> index;
    };
    // The index is the microphone's place among the project's tracks, fitted to the audio tracks
    // the movie really has. Place 2 does not exist in a movie with two tracks, so the last one, 1,
    // is expected. With one movie track there is nothing to tell apart and no index is given,
    // which is not the same as index 0.
    const std::vector<Row> rows = {
        {"no audio in the movie", {system, mic}, 0, std::nullopt},
        {"second audio track", {system, mic}, 2, 1},
        {"first audio track", {mic, system}, 2, 0},
        {"one movie track, no microphone track", {system}, 1, std::nullopt},
        {"two movie tracks, no microphone track", {system}, 2, 1},
        {"third project track, two in the movie", {system, voice, mic}, 2, 1},
        {"third project track, one in the movie", {system, voice, mic}, 1, std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(T::microphoneTrackIndex(projectWith(row.tracks, {}), row.movieTracks), row.index)
            << row.name;
}

TEST(SubtitleMicrophoneTimeline, ClipRangesAreLinearOverTheClipAndLimited) {
    const auto project = projectWith({}, {}, 10);
    struct Row {
        const char* name;
        TimelineTrackClip clip;
        double start, end;
        std::optional<std::pair<double, double>> range;
    };
    // A source time keeps its relative place in the clip. At double speed, source 1 to 3 of 0 to 4
    // is a quarter to three quarters, so 0.5 to 1.5 on a timeline of 0 to 2. Source 9 to 11 is
    // first cut to 10 to 11, the first half of the clip, hence 2 to 3. The project ends at 10,
    // which shortens 9 to 11 and removes 12 to 14.
    const std::vector<Row> rows = {
        {"moved clip", clipOn("m", 5, 7, 1, 3), 1.5, 2.5, std::pair{5.5, 6.5}},
        {"double speed halves", clipOn("m", 0, 2, 0, 4), 1, 3, std::pair{0.5, 1.5}},
        {"range cut by the clip", clipOn("m", 2, 4, 10, 12), 9, 11, std::pair{2.0, 3.0}},
        {"outside the clip", clipOn("m", 2, 4, 10, 12), 13, 14, std::nullopt},
        {"limited to the project", clipOn("m", 9, 11, 0, 2), 0, 2, std::pair{9.0, 10.0}},
        {"past the project", clipOn("m", 12, 14, 0, 2), 0, 2, std::nullopt},
        {"source without length", clipOn("m", 0, 2, 3, 3), 0, 5, std::nullopt},
        {"clip without length", clipOn("m", 2, 2, 0, 2), 0, 2, std::nullopt},
    };
    for (const Row& row : rows) {
        const auto range = T::clipTimelineRange(row.clip, project, row.start, row.end);
        // A mismatch leaves the test here, so row.range can be dereferenced below whenever range
        // holds a value.
        ASSERT_EQ(range.has_value(), row.range.has_value()) << row.name;
        if (!range) continue;
        EXPECT_NEAR(range->first, row.range->first, 1e-9) << row.name;
        EXPECT_NEAR(range->second, row.range->second, 1e-9) << row.name;
    }
}

TEST(SubtitleMicrophoneTimeline, WordsSplitAcrossCutsAndVanishInCutMaterial) {
    // Source 0…4 plays at 0…4, source 6…10 at 4…8: 4…6 was cut out.
    const auto first = clipOn("mic", 0, 4, 0, 4);
    const auto second = clipOn("mic", 4, 8, 6, 10);
    // The clips are given in reverse, so the result must not depend on their order in the project.
    const auto project = projectWith({audioTrack("mic", "Microphone")}, {second, first}, 8);
    const T transcriber;
    // The first clip keeps source 3.5 to 4 in place; the second keeps 6 to 6.5, which plays at 4
    // to 4.5. One word therefore becomes two pieces.
    const TimelineTranscriptWord spanning{Uuid::random(), 3.5, 6.5, "across"};
    const TimelineTranscriptWord inCut{Uuid::random(), 4.2, 5.8, "gone"};
    const TimelineTranscriptWord later{Uuid::random(), 7, 7.5, "later"};

    const auto words = transcriber.mapWordsToTimeline({later, inCut, spanning}, project);
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[0].id, spanning.id);
    EXPECT_NEAR(words[0].start, 3.5, 1e-9);
    EXPECT_NEAR(words[0].end, 4.0, 1e-9);
    // The first piece keeps the word's id and the second gets another, since two words with one id
    // could not be told apart.
    EXPECT_NE(words[1].id, spanning.id);
    EXPECT_EQ(words[1].text, "across");
    EXPECT_NEAR(words[1].start, 4.0, 1e-9);
    EXPECT_NEAR(words[1].end, 4.5, 1e-9);
    EXPECT_EQ(words[2].id, later.id);
    // Source 7 is 1 s into the second clip, which starts at 4.
    EXPECT_NEAR(words[2].start, 5.0, 1e-9);

    const TimelineSubtitleSegment cue{Uuid::random(), 4.1, 5.9, "cut out"};
    EXPECT_TRUE(transcriber.mapSegmentsToTimeline({cue}, project).empty());
}

TEST(SubtitleMicrophoneTimeline, WithoutMicrophoneClipsTimesAreOnlyLimited) {
    const auto project = projectWith({audioTrack("system", "Computer audio")}, {}, 10);
    const T transcriber;
    const TimelineSubtitleSegment inside{Uuid::random(), 2, 3, "inside"};
    const TimelineSubtitleSegment over{Uuid::random(), 9.5, 12, "over"};
    const TimelineSubtitleSegment past{Uuid::random(), 11, 12, "past"};
    // With no microphone clip to map through, times stay as they are. The cue running to 12 is cut
    // at the project's end, 10, the one starting at 11 is dropped, and the rest come back in order
    // of start.
    const auto cues = transcriber.mapSegmentsToTimeline({over, past, inside}, project);
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_EQ(cues[0], inside);
    EXPECT_EQ(cues[1].id, over.id);
    EXPECT_DOUBLE_EQ(cues[1].end, 10);
}

TEST(SubtitleMicrophoneTimeline, SubtitleTimesFollowASpeedChange) {
    auto clip = clipOn("mic", 0, 10, 0, 10);
    auto project = projectWith({audioTrack("mic", "Microphone")}, {clip}, 10);
    TimelineEditorStore store(project);
    // The clip is changed through the store rather than built by hand, so the mapping is checked
    // against the clip the editor itself produces. At speed 2 the 10 s of source play in 5 s, and
    // the cue at 4 to 6 moves to 2 to 3.
    ASSERT_TRUE(store.apply(TimelineEditOperation::SetClipSpeed{clip.id, 2}));
    const TimelineProject& faster = store.project();

    const T transcriber;
    const TimelineSubtitleSegment cue{Uuid::random(), 4, 6, "halfway"};
    const auto cues = transcriber.mapSegmentsToTimeline({cue}, faster);
    ASSERT_EQ(cues.size(), 1u);
    EXPECT_NEAR(cues[0].start, 2, 1e-6);
    EXPECT_NEAR(cues[0].end, 3, 1e-6);
}

}  // namespace subtitle_microphone_timeline_tests
}  // namespace vexelo
