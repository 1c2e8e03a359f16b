#include <gtest/gtest.h>

#include "../../../Support/TestMedia.h"
#include "AudioTestCatalogs.h"
#include "Vexelo/Editor/Features/Audio/BackgroundMusicLane.h"
#include "Vexelo/Model/TimelineAudioSettings.h"
#include "Vexelo/TimelineEditor/Store/TimelineMediaAssets.h"
#include "Vexelo/TimelineEditor/Store/TimelineTaskExecutor.h"

namespace vexelo {
namespace background_music_lane_tests {
namespace {

using State = BackgroundMusicFileLength::State;

// The files the catalogue's tracks play, by name: their length, or a read that fails.
class MusicFileAssets final : public TimelineMediaAssets {
public:
    std::map<std::string, double> lengths;
    std::vector<std::filesystem::path> read;

    TimelineMediaAsset loadAsset(const std::filesystem::path& file) override {
        read.push_back(file);
        const auto found = lengths.find(file.filename().string());
        if (found == lengths.end()) throw TimelineMediaAssetError("not a movie: " + file.string());
        TimelineMediaAsset asset;
        asset.duration = found->second;
        asset.audioTrackCount = 1;
        return asset;
    }
    std::unique_ptr<AudioSampleBufferReader> openAudioTrack(const std::filesystem::path&,
                                                            std::size_t) override {
        return nullptr;
    }
};

// The test catalogue with files in a resources folder: "Rain Walk" 8 s, "Late Bus" a file
// that cannot be read, "Blue Step" no file at all.
class BackgroundMusicLaneTest : public testing::Test {
protected:
    void SetUp() override {
        catalog = audio_test::musicCatalog();
        catalog.resourcesDirectory = folder.path();
        for (auto& [id, track] : catalog.tracksByID) {
            track.file.fileName = id + ".wav";
            track.file.fileExtension = "wav";
            track.file.relativePath = track.style + "/" + id + ".wav";
            if (id != "jazz-1")
                testmedia::writeBytes(folder / ("Music/" + track.file.relativePath), "RIFF");
        }
        assets->lengths["lofi-1.wav"] = 8;
    }

    std::optional<TimelineMusicLaneSource> source(std::optional<std::string> trackID) {
        TimelineBackgroundMusicSelection selection;
        selection.trackID = std::move(trackID);
        return backgroundMusicLaneSource(selection, catalog, &lengths);
    }

    testmedia::TemporaryFolder folder;
    TimelineBackgroundMusicCatalog catalog;
    std::shared_ptr<MusicFileAssets> assets = std::make_shared<MusicFileAssets>();
    std::shared_ptr<ManualTaskExecutor> executor = std::make_shared<ManualTaskExecutor>();
    int changes = 0;
    BackgroundMusicFileLengths lengths{assets, executor, [this] { ++changes; }};
};

TEST_F(BackgroundMusicLaneTest, AChosenTrackShowsAtOnceAndGainsItsLengthOnceRead) {
    EXPECT_FALSE(source(std::nullopt));
    EXPECT_FALSE(source("no-such-track"));

    std::optional<TimelineMusicLaneSource> rain = source("lofi-1");
    ASSERT_TRUE(rain);
    EXPECT_EQ(rain->title, "Rain Walk");
    EXPECT_EQ(rain->artist, "Mira");
    EXPECT_FALSE(rain->fileDuration);
    // Read away from the caller, once however often it is asked for.
    EXPECT_TRUE(assets->read.empty());
    EXPECT_TRUE(source("lofi-1"));
    EXPECT_EQ(executor->pendingBackgroundWork(), 1u);
    executor->runUntilIdle();
    ASSERT_EQ(assets->read.size(), 1u);
    EXPECT_EQ(assets->read[0], folder / "Music/lofi/lofi-1.wav");
    EXPECT_EQ(changes, 1);
    rain = source("lofi-1");
    ASSERT_TRUE(rain);
    EXPECT_EQ(rain->fileDuration, 8.0);
    EXPECT_EQ(executor->pendingBackgroundWork(), 0u);
}

TEST_F(BackgroundMusicLaneTest, MusicThatCannotPlayHasNoRowOnceItsFileIsRead) {
    // A file that does not read, and a track without a file.
    for (const char* id : {"lofi-2", "jazz-1"}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(source(id));
        executor->runUntilIdle();
        EXPECT_FALSE(source(id));
    }
    EXPECT_EQ(changes, 2);
    // Only the file there was opened.
    EXPECT_EQ(assets->read.size(), 1u);
}

TEST_F(BackgroundMusicLaneTest, ALengthArrivingAfterTheLaneHasGoneIsDropped) {
    int told = 0;
    auto gone = std::make_unique<BackgroundMusicFileLengths>(assets, executor, [&] { ++told; });
    EXPECT_EQ(gone->length(catalog.tracksByID.at("lofi-1"), catalog).state, State::reading);
    gone.reset();
    executor->runUntilIdle();
    EXPECT_EQ(told, 0);

    // Nothing reads files without assets or an executor; the music still shows.
    BackgroundMusicFileLengths unread(nullptr, executor, {});
    EXPECT_EQ(unread.length(catalog.tracksByID.at("lofi-1"), catalog).state, State::unread);
    EXPECT_EQ(executor->pendingBackgroundWork(), 0u);
}

}  // namespace
}  // namespace background_music_lane_tests
}  // namespace vexelo
