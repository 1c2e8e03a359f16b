/*
 * Checks the lookups an export makes against a project: which clip or subtitle is showing at a
 * given time, which clips carry sound, and whether background music can be heard. Most tests build
 * a small project by hand and run a table of cases through one function. Tracks and clips are
 * linked by track id alone, so the helpers below make them separately. Only the music test touches
 * the disk, because a track counts as audible only if its file exists.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "Vexelo/Audio/Sounds/TimelineBackgroundMusicCatalog.h"
#include "Vexelo/Export/Compositing/TimelineExporterFrameLookups.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {
namespace frame_lookups_tests {

namespace fs = std::filesystem;
using namespace TimelineExporter;

TimelineTrack lookupTrack(std::string id, TimelineTrackKind kind, bool visible = true) {
    TimelineTrack track;
    track.id = std::move(id);
    track.kind = kind;
    track.isVisible = visible;
    return track;
}

// Source times equal timeline times, and each clip gets a random id, so comparing ids is enough to
// tell which clip was found.
TimelineTrackClip lookupClip(std::string trackID, double start, double end,
                             std::optional<std::string> media = std::nullopt) {
    TimelineTrackClip clip;
    clip.id = Uuid::random();
    clip.trackID = std::move(trackID);
    clip.start = start;
    clip.end = end;
    clip.sourceStart = start;
    clip.sourceEnd = end;
    clip.mediaRelativePath = std::move(media);
    return clip;
}

TEST(ExportActiveClip, WhichClipIsOnScreen) {
    TimelineProject project;
    project.tracks = {lookupTrack("screen", TimelineTrackKind::screencast),
                      lookupTrack("hidden", TimelineTrackKind::screencast, false),
                      lookupTrack("cam", TimelineTrackKind::webcam),
                      lookupTrack("vuz_webcam", TimelineTrackKind::webcam)};
    const TimelineTrackClip second = lookupClip("screen", 5, 9);
    const TimelineTrackClip first = lookupClip("screen", 0, 5);
    const TimelineTrackClip hidden = lookupClip("hidden", 10, 20);
    const TimelineTrackClip recorded = lookupClip("cam", 0, 20);
    const TimelineTrackClip voiceOver = lookupClip("vuz_webcam", 3, 6);
    // Stored out of order: the lookup orders by start itself.
    project.trackClips = {second, recorded, hidden, first, voiceOver};

    // At 5 both screen clips match, since a clip's end is inclusive; ordering by start lets the
    // one from 0 to 5 win. At 4 both webcam clips match too, but there the clip on vuz_webcam wins
    // although the recorded one starts earlier, so start order does not settle that case. No
    // interval contains NaN, as comparisons with it are false.
    const struct {
        const char* name;
        TimelineTrackKind kind;
        double t;
        std::optional<Uuid> clip;
    } rows[] = {
        {"inside the first clip", TimelineTrackKind::screencast, 2, first.id},
        {"at a cut the clip that ends wins", TimelineTrackKind::screencast, 5, first.id},
        {"after the cut", TimelineTrackKind::screencast, 5.01, second.id},
        {"end is inclusive", TimelineTrackKind::screencast, 9, second.id},
        {"a hidden track contributes nothing", TimelineTrackKind::screencast, 12, std::nullopt},
        {"recorded camera alone", TimelineTrackKind::webcam, 1, recorded.id},
        {"voice-over camera wins though it starts later", TimelineTrackKind::webcam, 4,
         voiceOver.id},
        {"no track of that kind", TimelineTrackKind::audio, 1, std::nullopt},
        {"NaN time finds nothing", TimelineTrackKind::screencast,
         std::numeric_limits<double>::quiet_NaN(), std::nullopt},
    };
    for (const auto& row : rows) {
        const std::optional<TimelineTrackClip> found = activeClip(row.kind, project, row.t);
        // Stops the test on a mismatch, so that row.clip surely holds a value wherever found does.
        ASSERT_EQ(found.has_value(), row.clip.has_value()) << row.name;
        if (found) {
            EXPECT_EQ(found->id, *row.clip) << row.name;
        }
    }
}

TEST(ExportActiveClip, EqualStartsKeepStoredOrder) {
    TimelineProject project;
    project.tracks = {lookupTrack("a", TimelineTrackKind::screencast),
                      lookupTrack("b", TimelineTrackKind::screencast)};
    const TimelineTrackClip onB = lookupClip("b", 1, 4);
    const TimelineTrackClip onA = lookupClip("a", 1, 6);
    // The clip on track b is stored first although its track is listed second. The clips' own
    // order decides a tie, so the ordering by start has to be stable.
    project.trackClips = {onB, onA};
    EXPECT_EQ(activeClip(TimelineTrackKind::screencast, project, 2)->id, onB.id);
}

TEST(ExportActiveSubtitle, StartInclusiveEndExclusiveFirstInListOrder) {
    TimelineSubtitleSegment a;
    a.start = 2;
    a.end = 4;
    a.text = "a";
    TimelineSubtitleSegment b;
    b.start = 3;
    b.end = 6;
    b.text = "b";
    TimelineProject project;
    project.subtitleSegments = {a, b};
    // Unlike clips, a subtitle is gone at its end time: at 4 only b shows, and at 6 nothing does.
    // At 3.5 both cover the time and a wins by coming first in the list.
    const struct {
        double t;
        std::optional<std::string> text;
    } rows[] = {{1.99, std::nullopt}, {2, "a"}, {3.5, "a"}, {4, "b"}, {6, std::nullopt}};
    for (const auto& row : rows) {
        const auto shown = activeSubtitle(project.subtitleSegments, row.t);
        // Wrapping the text in an optional lets "nothing shown" compare equal to nullopt.
        EXPECT_EQ(shown ? std::optional(shown->text) : std::nullopt, row.text) << row.t;
    }
    // b starts later than a, yet it wins once it is listed first, so the lookup does not sort.
    EXPECT_EQ(activeSubtitle(std::vector{b, a}, 3.5)->text, "b") << "list order, not time order";
}

TEST(ExportAudioClips, AudioTracksAndTheirMedia) {
    TimelineProject project;
    project.tracks = {lookupTrack("mic", TimelineTrackKind::audio),
                      lookupTrack("screen", TimelineTrackKind::screencast)};
    // Two things must hold: the clip's track id names an audio track of the project, and its media
    // path is present and not empty. The path is not trimmed, so a single space passes.
    const struct {
        const char* name;
        TimelineTrackClip clip;
        bool isAudio;
    } rows[] = {
        {"audio track with media", lookupClip("mic", 0, 1, "audio/mic.m4a"), true},
        {"a path of one space counts", lookupClip("mic", 0, 1, " "), true},
        {"empty path", lookupClip("mic", 0, 1, ""), false},
        {"no path", lookupClip("mic", 0, 1), false},
        {"screen track", lookupClip("screen", 0, 1, "screen.mov"), false},
        {"unknown track", lookupClip("gone", 0, 1, "x.m4a"), false},
    };
    for (const auto& row : rows) EXPECT_EQ(isAudioClip(row.clip, project), row.isAudio) << row.name;
    // Takes one track and asks whether it is the audio track this clip lies on, without searching
    // the project.
    EXPECT_TRUE(isAudioTrack(project.tracks[0], rows[0].clip));
    EXPECT_FALSE(isAudioTrack(project.tracks[1], rows[0].clip)) << "another track's id";
}

TEST(ExportBackgroundMusic, AudibleOnlyWithAKnownTrackAFileAndVolume) {
    // The process id keeps runs at the same time from sharing the folder.
    const fs::path folder =
        fs::temp_directory_path() / ("vexelo-music-" + std::to_string(getpid()));
    fs::create_directories(folder);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // lookups run.
    std::ofstream(folder / "song.m4a") << "sound";

    TimelineBackgroundMusicCatalog catalog;
    catalog.resourcesDirectory = folder;
    TimelineBackgroundMusicTrack present;
    present.id = "present";
    present.file.fileName = "song.m4a";
    present.file.fileExtension = "m4a";
    // The copy differs only in its id and in a file name that is never created, so a false result
    // comes down to the absent file.
    TimelineBackgroundMusicTrack missing = present;
    missing.id = "missing";
    missing.file.fileName = "gone.m4a";
    catalog.allTracks = {present, missing};
    // The map holds copies, so both tracks must be fully set up by this point.
    catalog.tracksByID = {{"present", present}, {"missing", missing}};

    // The volume must be above 0.0001; the threshold itself counts as silent. NaN fails because no
    // comparison with it holds.
    const struct {
        const char* name;
        std::optional<std::string> trackID;
        double volume;
        bool audible;
    } rows[] = {
        {"no track chosen", std::nullopt, 1, false},
        {"unknown track", "other", 1, false},
        {"track without a file", "missing", 1, false},
        {"at the threshold", "present", 0.0001, false},
        {"just above it", "present", 0.00011, true},
        {"NaN volume", "present", std::numeric_limits<double>::quiet_NaN(), false},
    };
    for (const auto& row : rows) {
        TimelineProject project;
        project.backgroundMusicSelection.trackID = row.trackID;
        project.backgroundMusicSelection.volume = row.volume;
        EXPECT_EQ(hasAudibleBackgroundMusic(project, catalog), row.audible) << row.name;
    }
    TimelineProject chosen;
    chosen.backgroundMusicSelection.trackID = "present";
    // A default catalogue has no tracks, so even a chosen id finds nothing to play.
    EXPECT_FALSE(hasAudibleBackgroundMusic(chosen, TimelineBackgroundMusicCatalog()))
        << "an empty catalogue";
    // The checks above are EXPECT ones, which carry on after a failure, so a failed check does not
    // leave the folder behind.
    fs::remove_all(folder);
}

}  // namespace frame_lookups_tests
}  // namespace vexelo
