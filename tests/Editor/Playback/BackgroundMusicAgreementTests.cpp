#include <gtest/gtest.h>

#include <cmath>

#include "PlaybackTestBench.h"
#include "Vexelo/Audio/Processing/AudioMixBlocks.h"
#include "Vexelo/Editor/Playback/PlaybackClipRules.h"
#include "Vexelo/Editor/Timeline/TimelineMusicLane.h"

namespace vexelo {
namespace background_music_agreement_tests {

using namespace playback_test_bench;

constexpr double rate = AudioProcessor::processingSampleRate;
constexpr double fileLength = 4;
constexpr double inPoint = 2.5;

TimelineProject musicProject() {
    TimelineProject p = screenProject(40);
    p.inPoint = inPoint;
    p.outPoint = 40;
    p.backgroundMusicSelection.volume = 1;
    return p;
}

// The exported music of the project's range, mixed block by block as the mixdown does, from a
// file whose every sample holds its own index.
AudioChannel exportedMusicFrames(const TimelineProject& p) {
    AudioChannelSet music(2, AudioChannel(static_cast<std::size_t>(fileLength * rate)));
    for (std::size_t i = 0; i < music[0].size(); ++i)
        music[0][i] = music[1][i] = static_cast<float>(i);
    const auto frames = static_cast<std::int64_t>(std::llround((p.outPoint - p.inPoint) * rate));
    AudioChannel mixed;
    // A block length the file's does not divide, so blocks start inside a play of the file.
    constexpr std::int64_t blockFrames = 70001;
    for (std::int64_t start = 0; start < frames; start += blockFrames) {
        AudioChannelSet block(
            2, AudioChannel(static_cast<std::size_t>(std::min(blockFrames, frames - start)), 0));
        addLoopedMusic(music, block, start, frames);
        mixed.insert(mixed.end(), block[0].begin(), block[0].end());
    }
    return mixed;
}

// The file frame the export plays at project time `time`, of the range.
double exportedFileFrame(const AudioChannel& mixed, double time) {
    return mixed.at(static_cast<std::size_t>(std::llround((time - inPoint) * rate)));
}

TEST(BackgroundMusicAgreement, ThePreviewAsksForTheFileTimeTheExportMixes) {
    const TimelineProject p = musicProject();
    const AudioChannel mixed = exportedMusicFrames(p);
    // At the in point, inside the first play, where it starts again, inside later plays, last.
    for (const double time : {2.5, 3.75, 6.5, 6.5 + 1 / rate, 9.125, 21.0, 38.5, 39.99})
        EXPECT_NEAR(*backgroundMusicPosition(p, time, fileLength) * rate,
                    exportedFileFrame(mixed, time), 1e-3)
            << time;

    // Before the in point the export has no music: the preview holds it at the file's start.
    for (const double time : {0.0, 1.0, 2.49}) {
        EXPECT_FALSE(backgroundMusicRuns(p, time)) << time;
        EXPECT_EQ(backgroundMusicPosition(p, time, fileLength), 0.0) << time;
    }
    EXPECT_TRUE(backgroundMusicRuns(p, inPoint));
}

TEST(BackgroundMusicAgreement, TheRowsRepeatMarksAreWhereBothStartTheFileAgain) {
    const TimelineProject p = musicProject();
    const AudioChannel mixed = exportedMusicFrames(p);
    const auto span = timelineMusicLaneSpan(p, TimelineMusicLaneSource{"Tune", "", fileLength});
    ASSERT_TRUE(span);
    const std::vector<double> marks = span->loopStartsBetween(0, 40, 100);
    ASSERT_EQ(marks.size(), 9u);  // 6.5, 10.5, …, 38.5
    const double lastFrame = fileLength * rate - 1;
    for (const double mark : marks) {
        EXPECT_EQ(exportedFileFrame(mixed, mark), 0) << mark;
        EXPECT_EQ(exportedFileFrame(mixed, mark - 1 / rate), lastFrame) << mark;
        EXPECT_NEAR(*backgroundMusicPosition(p, mark, fileLength), 0, 1e-9) << mark;
        EXPECT_NEAR(*backgroundMusicPosition(p, mark - 1 / rate, fileLength) * rate, lastFrame,
                    1e-3)
            << mark;
    }
}

TEST(BackgroundMusicAgreement, PlayingFromBeforeTheInPointStartsTheMusicThere) {
    const TimelineProject p = musicProject();
    const AudioChannel mixed = exportedMusicFrames(p);
    PlaybackBench b(p);
    b.music = "/music/a.m4a";
    b.controller.prepareBackgroundMusicPlayer();
    const auto music = b.made["/music/a.m4a"];
    ASSERT_TRUE(music);
    music->duration = fileLength;

    b.controller.togglePlayback();
    ASSERT_DOUBLE_EQ(b.playhead(), 0);
    EXPECT_DOUBLE_EQ(music->currentTime().seconds(), 0);
    EXPECT_DOUBLE_EQ(music->playRate, 0) << "silent before the in point, as the export";
    b.tick(1);
    EXPECT_DOUBLE_EQ(music->playRate, 0);

    b.tick(2);  // 3 s: past the in point
    EXPECT_DOUBLE_EQ(music->playRate, 1);
    EXPECT_NEAR(music->seeks.back().time * rate, exportedFileFrame(mixed, b.playhead()), 1);
    const std::size_t seeks = music->seeks.size();
    b.tick(4);
    EXPECT_EQ(music->seeks.size(), seeks) << "once running, the player keeps its own clock";
    EXPECT_DOUBLE_EQ(music->playRate, 1);

    b.controller.scrubPlayhead(true, 11);
    EXPECT_NEAR(music->seeks.back().time * rate, exportedFileFrame(mixed, 11), 1);
    b.controller.scrubPlayhead(true, 1);
    EXPECT_DOUBLE_EQ(music->currentTime().seconds(), 0);
    EXPECT_DOUBLE_EQ(music->playRate, 0);
}

}  // namespace background_music_agreement_tests
}  // namespace vexelo
