/*
 * Checks the rules that decide what plays at a given time: which clip, which file, which moment of
 * the source and how loud. Most tests build a TimelineProject in memory with clipOn and trackOf
 * and pass it to plain functions, which answer from the project and the time. Whether a media file
 * exists is asked through a PlaybackFileExists function, so ranking can be tested without files.
 * The camera movie test is the exception and works with real files and symbolic links.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "Vexelo/Editor/Playback/PlaybackClipRules.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {
namespace playback_clip_rules_tests {

// Gives each clip a fresh id, by which the tests tell the chosen clip from the others. No media
// path is set, so a test that needs one adds it.
TimelineTrackClip clipOn(std::string track, double start, double end, double sourceStart,
                         double sourceEnd) {
    TimelineTrackClip c;
    c.id = Uuid::random();
    c.trackID = std::move(track);
    c.start = start;
    c.end = end;
    c.sourceStart = sourceStart;
    c.sourceEnd = sourceEnd;
    return c;
}

TimelineTrack trackOf(std::string id, TimelineTrackKind kind, bool visible = true) {
    TimelineTrack t;
    t.id = std::move(id);
    t.kind = kind;
    t.isVisible = visible;
    return t;
}

// Calls every file missing, so a choice made with it cannot rest on what is on disk.
const PlaybackFileExists noFiles = [](const std::filesystem::path&) { return false; };

TEST(FormatPlayheadTime, ShowsMinutesSecondsAndTruncatedHundredths) {
    const double inf = std::numeric_limits<double>::infinity();
    // Minutes run on past an hour: 3725.5 s is 62 minutes and 5.5 s. 59.999 is cut to 59.99 and
    // not rounded up to a minute. 0.29 times 100 falls just below 29 in a double, yet must show 29
    // hundredths. Negative and non-finite times read as zero, and 1e300 is held to 1e12 seconds,
    // which is 16666666666 minutes and 40 s.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {-3, "0:00.00"},     {61.5, "1:01.50"},  {3725.5, "62:05.50"},
        {59.999, "0:59.99"}, {0, "0:00.00"},     {std::nan(""), "0:00.00"},
        {inf, "0:00.00"},    {-inf, "0:00.00"},  {1e300, "16666666666:40.00"},
        {20.4, "0:20.40"},   {21.19, "0:21.19"}, {0.29, "0:00.29"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatPlayheadTime(c.seconds), c.text) << c.seconds;
}

TEST(PlaybackClip, AtACutTheEarlierClipWinsAndHiddenTracksGiveNothing) {
    TimelineProject p;
    p.tracks = {trackOf("screen", TimelineTrackKind::screencast)};
    const TimelineTrackClip second = clipOn("screen", 5, 10, 5, 10);
    const TimelineTrackClip first = clipOn("screen", 0, 5, 0, 5);
    p.trackClips = {second, first};  // stored out of order
    // Both clips reach 5, one with its end and one with its start, so both ends count as covered.
    // The clip with the earlier start wins although it is stored second.
    EXPECT_EQ(playbackClip(p, TimelineTrackKind::screencast, 5, noFiles)->id, first.id);
    EXPECT_EQ(playbackClip(p, TimelineTrackKind::screencast, 5.01, noFiles)->id, second.id);
    EXPECT_FALSE(playbackClip(p, TimelineTrackKind::screencast, 10.5, noFiles));
    EXPECT_FALSE(playbackClip(p, TimelineTrackKind::webcam, 1, noFiles));
    p.tracks[0].isVisible = false;
    EXPECT_FALSE(playbackClip(p, TimelineTrackKind::screencast, 1, noFiles));
}

TEST(PlaybackClip, WebcamClipsRankVoiceOverTakesThenExistingFilesThenStart) {
    TimelineProject p;
    p.packageURL = "/pkg";
    p.tracks = {trackOf("webcam", TimelineTrackKind::webcam),
                trackOf(voiceOverWebcamTrackID, TimelineTrackKind::webcam)};
    TimelineTrackClip early = clipOn("webcam", 0, 10, 0, 10);
    early.mediaRelativePath = "gone.mov";
    TimelineTrackClip later = clipOn("webcam", 2, 10, 0, 8);
    later.mediaRelativePath = "cam.mov";
    // Compares file names alone, so the folder that the rule puts before them does not matter.
    const PlaybackFileExists onlyCam = [](const std::filesystem::path& f) {
        return f.filename() == "cam.mov" || f.filename() == "take.mov";
    };
    p.trackClips = {early, later};
    // Both clips cover 3 and early starts first, but its file is missing, so the existing file
    // outweighs the start.
    EXPECT_EQ(playbackClip(p, TimelineTrackKind::webcam, 3, onlyCam)->id, later.id);
    // With both files missing the tie falls to the earlier start.
    EXPECT_EQ(playbackClip(p, TimelineTrackKind::webcam, 3, noFiles)->id, early.id);
    // The only candidate plays even with its file missing.
    EXPECT_EQ(playbackClip(p, TimelineTrackKind::webcam, 1, onlyCam)->id, early.id);

    // Starts last and names a missing file, so only its voice-over track can put it ahead of the
    // other two.
    TimelineTrackClip take = clipOn(voiceOverWebcamTrackID, 2.5, 10, 0, 7.5);
    take.mediaRelativePath = "gone-take.mov";
    p.trackClips.push_back(take);
    EXPECT_EQ(playbackClip(p, TimelineTrackKind::webcam, 3, onlyCam)->id, take.id);
}

// The package's camera movie plays only while it lies beneath the package.
TEST(PlaybackClip, ACameraMovieLinkedFromOutsideThePackageNamesNoFile) {
    namespace fs = std::filesystem;
    const fs::path root =
        fs::temp_directory_path() / ("vexelo-camera-" + Uuid::random().uuidString());
    fs::create_directories(root / "Demo.vexelo");
    // The temporary stream is closed at the end of the statement, so the file is written before
    // the next step looks at it.
    std::ofstream(root / "outside.mov") << "a movie";
    TimelineProject project;
    project.packageURL = root / "Demo.vexelo";
    // Names no media file of its own, which makes webcamClipFile turn to the package's camera
    // movie.
    const TimelineTrackClip recorded = clipOn("webcam", 0, 1, 0, 1);
    // An ordinary file inside the package comes first, to show that the name is accepted when it
    // is not a link leading out.
    std::ofstream(project.packageURL / "webcam.mov") << "a movie";
    EXPECT_EQ(packageCameraMovie(project), project.packageURL / "webcam.mov");
    EXPECT_EQ(webcamClipFile(project, recorded), project.packageURL / "webcam.mov");
    // A relative link target is resolved from the folder of the link, so both forms lead to the
    // same outside.mov next to the package.
    for (const fs::path& target : {root / "outside.mov", fs::path("../outside.mov")}) {
        SCOPED_TRACE(target.string());
        // create_symlink fails when the name is taken, so the file or link of the round before has
        // to go first.
        fs::remove(project.packageURL / "webcam.mov");
        fs::create_symlink(target, project.packageURL / "webcam.mov");
        EXPECT_EQ(packageCameraMovie(project), fs::path());
        EXPECT_EQ(webcamClipFile(project, recorded), fs::path());
    }
    fs::remove_all(root);
}

TEST(ClipSourceTime, MapsProgressOverTheSourceRangeWithinItsLimit) {
    TimelineProject p;
    // Limits clips without a media path of their own. At 9 the recording clip maps to 45 + 0.9 *
    // 15 = 58.5 and is held to 50, while the named clip may go on to 120.
    p.sourceDuration = 50;
    TimelineTrackClip named = clipOn("screen", 10, 20, 100, 120);
    named.mediaRelativePath = "a.mov";
    // Four seconds of timeline over two of source is half speed, so time 2 gives source 1.
    TimelineTrackClip slow = clipOn("screen", 0, 4, 0, 2);
    TimelineTrackClip recording = clipOn("screen", 0, 10, 45, 60);  // runs past the recording
    // An empty source range holds one moment: the whole clip stays at 7.
    TimelineTrackClip hold = clipOn("screen", 0, 3, 7, 7);
    const struct {
        const TimelineTrackClip* clip;
        double time;
        double source;
    } cases[] = {
        {&named, 15, 110}, {&named, 25, 120},   {&named, 5, 100},
        {&slow, 2, 1},     {&recording, 9, 50}, {&hold, 2.9, 7},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(clipSourceTime(p, *c.clip, c.time), c.source) << c.time;
    // A zero-length clip never divides by zero.
    EXPECT_DOUBLE_EQ(clipSourceTime(p, clipOn("screen", 3, 3, 1, 2), 3), 1);
    // Time 20 lies past the clip's end at 10, so progress stops at 1 and gives the end of the
    // source range.
    EXPECT_DOUBLE_EQ(voiceOverSourceTime(clipOn("vuz_audio", 0, 10, 40, 60), 20), 60);
}

TEST(VoiceOverClip, TheFirstStoredClipCoveringTheTimePlays) {
    TimelineProject p;
    const TimelineTrackClip a = clipOn(voiceOverAudioTrackID, 5, 15, 0, 10);
    const TimelineTrackClip b = clipOn(voiceOverAudioTrackID, 0, 10, 0, 10);
    // The project has no tracks at all, so the choice rests on the clips' track ids. The clip on
    // the other track covers all three times and must never be chosen.
    p.trackClips = {clipOn("other", 0, 20, 0, 20), a, b};
    // Both voice-over clips cover 7 and the one stored first wins, though the other starts
    // earlier; playbackClip decides such a case by the start.
    EXPECT_EQ(voiceOverClip(p, 7)->id, a.id);
    EXPECT_EQ(voiceOverClip(p, 2)->id, b.id);
    EXPECT_FALSE(voiceOverClip(p, 16));
}

// A range that would stick out is shifted, not cut: 99 with length 4 would be 97 to 101 and
// becomes 96 to 100. It gets shorter only when the limit itself is, as with limit 3. Times outside
// the limit end up at the nearer edge.
TEST(CenteredTimeRange, KeepsTheLengthInsideTheLimit) {
    const struct {
        double t, limit, length, lo, hi;
    } cases[] = {
        {1, 100, 4, 0, 4}, {99, 100, 4, 96, 100}, {50, 100, 4, 48, 52},
        {1, 3, 4, 0, 3},   {-5, 100, 4, 0, 4},    {500, 100, 4, 96, 100},
    };
    for (const auto& c : cases) {
        const auto [lo, hi] = centeredTimeRange(c.t, c.limit, c.length);
        EXPECT_DOUBLE_EQ(lo, c.lo) << c.t;
        EXPECT_DOUBLE_EQ(hi, c.hi) << c.t;
    }
}

TEST(PreviewAudioMix, EachMovieTrackFollowsItsProjectTrackTimesThePreviewVolume) {
    TimelineProject p;
    TimelineTrack system = trackOf("system_audio", TimelineTrackKind::audio);
    system.source = "System";
    TimelineTrack mic = trackOf("mic", TimelineTrackKind::audio);
    mic.source = "microphone";
    // The microphone is stored before the system sound, the reverse of the movie's order, so
    // matching by position would swap the two volumes.
    p.tracks = {trackOf("screen", TimelineTrackKind::screencast), mic, system};
    p.trackAudioSettings["system_audio"].masterVolume = 0.5;
    EXPECT_EQ(previewAudioTrackVolumes(p, 2, 1.0), (std::vector<float>{0.5f, 1.0f}));
    EXPECT_EQ(previewAudioTrackVolumes(p, 3, 1.0), (std::vector<float>{0.5f, 1.0f, 1.0f}));
    // One movie track follows the first project audio track, whatever its source.
    EXPECT_EQ(previewAudioTrackVolumes(p, 1, 1.0), (std::vector<float>{1.0f}));
    p.trackAudioSettings["mic"].masterVolume = 1.5;
    // The system track gives 0.5 * 2 = 1. The microphone would give 1.5 * 2 = 3 but is held to 2.
    EXPECT_EQ(previewAudioTrackVolumes(p, 2, 2.0), (std::vector<float>{1.0f, 2.0f}));

    // Matching by id when no source names the word.
    std::vector<TimelineTrack> byID = {trackOf("a", TimelineTrackKind::audio),
                                       trackOf("Microphone-1", TimelineTrackKind::audio)};
    // The first two arguments are the movie track's index and the number of movie tracks. The
    // second of two looks for the microphone and finds it by id, whatever the case of the letters.
    EXPECT_EQ(matchPreviewAudioTrack(1, 2, byID)->id, "Microphone-1");
    EXPECT_EQ(matchPreviewAudioTrack(0, 2, byID)->id, "a");

    // Without a project audio track the answer is an empty list, not a list of full volumes.
    p.tracks = {trackOf("screen", TimelineTrackKind::screencast)};
    EXPECT_TRUE(previewAudioTrackVolumes(p, 2, 1.0).empty());
}

TEST(BackgroundMusic, LoopsFromTheInPointAndIsAQuarterOfItsVolume) {
    TimelineProject p;
    p.inPoint = 2;
    // The position is the time since the in point, modulo the music's length of 60: 75 gives 73
    // and so 13, and 3615.5 gives 3613.5 and so 13.5. Before the in point it stays at 0.
    const struct {
        double time, position;
    } cases[] = {{1, 0}, {62, 0}, {75, 13}, {3602, 0}, {3615.5, 13.5}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(*backgroundMusicPosition(p, c.time, 60.0), c.position) << c.time;
    // A length that is unknown, almost zero or infinite cannot be looped over, so there is no
    // position; a time that is not a number has none either.
    EXPECT_FALSE(backgroundMusicPosition(p, 10, std::nullopt));
    EXPECT_FALSE(backgroundMusicPosition(p, 10, 0.00001));
    EXPECT_FALSE(backgroundMusicPosition(p, 10, std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(backgroundMusicPosition(p, std::nan(""), 60.0));

    p.backgroundMusicSelection.volume = 1.0;
    EXPECT_FLOAT_EQ(backgroundMusicVolume(p, 1.0), 0.25f);
    p.backgroundMusicSelection.volume = 8.0;
    // 8 * 0.25 * 2 would be 4, which is held to the upper limit of 2.
    EXPECT_FLOAT_EQ(backgroundMusicVolume(p, 2.0), 2.0f);
    EXPECT_FLOAT_EQ(clampPlayerVolume(-1), 0.0f);
    // NaN compares false with both bounds, so a plain range check would let it through; it has to
    // come out as silence.
    EXPECT_FLOAT_EQ(clampPlayerVolume(std::nan("")), 0.0f);
}

}  // namespace playback_clip_rules_tests
}  // namespace vexelo
