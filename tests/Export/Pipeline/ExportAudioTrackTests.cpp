#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "../../Support/TestMedia.h"
#include "ScriptedExportWriter.h"
#include "Vexelo/Audio/Sounds/SoundEffectWAVWriter.h"
#include "Vexelo/Export/Pipeline/ExportAudioTrack.h"
#include "Vexelo/Export/Pipeline/ExportTemporaryFiles.h"
#include "Vexelo/Model/ExportCancellationToken.h"
#include "Vexelo/Model/TimelineExportError.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {
namespace {

using export_pipeline_test::ManualExportClock;
using export_pipeline_test::ScriptedExportWriter;

// One second of a 440 Hz tone as the "processed mix".
void writeToneMix(const std::filesystem::path& file) {
    std::vector<double> tone(48000);
    // 0.0576 radians a sample at 48000 samples a second is 48000 * 0.0576 / 6.2832, about 440 Hz.
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = std::sin(double(i) * 0.0576);
    const auto bytes = SoundEffectWAVWriter::write(tone, 0.5);
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is whole when the exporter reads it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

struct AudioTrackFixture : ::testing::Test {
    ScriptedExportWriter writer;
    ManualExportClock time;
    ExportCancellationToken token;
    TimelineProject project;
    std::vector<double> progress;
    // Its own: another process running these tests at once must not remove it.
    testmedia::TemporaryFolder scratch;
    // Initialised from scratch, so it has to stay declared after it.
    std::filesystem::path folder = scratch.path();
    std::filesystem::path mixFile;
    // Called once the mix file has been written, so an error or a cancel raised here leaves a real
    // file to clean up.
    std::function<void(const ExportProgress&)> duringMix = [](const ExportProgress&) {};

    // The audio input is added before writing starts, and the writer is already running when the
    // audio step is called.
    void SetUp() override {
        writer.addAudioInput({});
        writer.startWriting();
    }

    // Runs the audio step once and gives the message of what it throws, or "no failure". The
    // mixdown notes the path it was given in mixFile, so tests can check the name and that the
    // file is gone.
    std::string run() {
        const TimelineExporter::ExportMixdown mix =
            [this](const TimelineProject&, const std::filesystem::path&,
                   const std::filesystem::path& destination, const ExportCancellationToken*,
                   const ExportProgress& report) {
                mixFile = destination;
                writeToneMix(destination);
                duringMix(report);
            };
        try {
            TimelineExporter::writeAudioTrack(
                project, "recording.mov", writer, &token,
                [this](double p) { progress.push_back(p); }, folder, mix, time.clock());
        } catch (const std::exception& error) {
            return error.what();
        }
        return "no failure";
    }
};

TEST_F(AudioTrackFixture, TheMixIsAppendedWithProgressFrom085To099AndItsFileRemoved) {
    duringMix = [](const ExportProgress& report) {
        report(-1);
        report(0.5);
        report(1.3);
    };
    ASSERT_EQ(run(), "no failure");
    EXPECT_EQ(mixFile.parent_path(), folder);
    EXPECT_EQ(mixFile.filename().string().rfind("kelvar-audio-", 0), 0u);
    EXPECT_EQ(mixFile.extension(), ".wav");
    EXPECT_FALSE(std::filesystem::exists(mixFile));
    EXPECT_EQ(writer.audioFramesAppended, 48000);
    EXPECT_EQ(writer.audioStarts.front(), 0);
    EXPECT_TRUE(writer.audioFinished);

    ASSERT_GE(progress.size(), 7u);
    const std::vector<double> head(progress.begin(), progress.begin() + 5);
    // The first 0.85 comes before the mix reports. The reports are clamped to 0..1 and mapped to
    // 0.85 + 0.1 * p: -1 gives 0.85, 0.5 gives 0.9 and 1.3 gives 0.95. Another 0.95 follows as the
    // appending begins.
    EXPECT_EQ(head, (std::vector<double>{0.85, 0.85, 0.9, 0.95, 0.95}));
    EXPECT_DOUBLE_EQ(progress.back(), 0.99);
    // Starts at 5 so that the first appending value is also compared with the last of the head;
    // the final value was checked above.
    for (std::size_t i = 5; i + 1 < progress.size(); ++i) {
        EXPECT_GE(progress[i], 0.95);
        EXPECT_LE(progress[i], 0.99);
        EXPECT_GE(progress[i], progress[i - 1]);
    }
}

TEST_F(AudioTrackFixture, ACancelDuringTheMixStopsRightAfterItAndLeavesNoFile) {
    // The mixdown itself still returns normally here, so it is the exporter's own check after it
    // that must notice the cancel.
    duringMix = [this](const ExportProgress&) { token.cancel(); };
    EXPECT_EQ(run(), "Export cancelled.");
    EXPECT_EQ(writer.audioFramesAppended, 0);
    EXPECT_FALSE(writer.audioFinished);
    EXPECT_FALSE(std::filesystem::exists(mixFile));
}

TEST_F(AudioTrackFixture, AMixdownErrorPassesUnchangedAndLeavesNoFile) {
    duringMix = [](const ExportProgress&) { throw std::runtime_error("mix exploded"); };
    EXPECT_EQ(run(), "mix exploded");
    EXPECT_FALSE(std::filesystem::exists(mixFile));
}

TEST_F(AudioTrackFixture, ACancelWhileTheInputIsBusyIsSeenWithinOnePause) {
    writer.audioReady = [] { return false; };
    // The input is never ready, so the exporter keeps pausing; the cancel comes in the second
    // pause, and a count still at 2 shows that no third one followed.
    time.onPause = [this] {
        if (time.pauses == 2) token.cancel();
    };
    EXPECT_EQ(run(), "Export cancelled.");
    EXPECT_EQ(time.pauses, 2);
    EXPECT_FALSE(std::filesystem::exists(mixFile));
}

TEST_F(AudioTrackFixture, MixesOfKilledExportsGoAtTheNextMixAndLiveOnesStay) {
    const auto write = [&](const std::string& name) {
        std::ofstream(folder / name) << "left over";
        return folder / name;
    };
    const std::string killed = "kelvar-audio-" + Uuid::random().uuidString();
    const std::string killedWithLock = "kelvar-audio-" + Uuid::random().uuidString();
    // Leftovers in each form: a mix without a lock, a writer's hidden temporary file, and a mix
    // whose lock file is there but held by nobody.
    const std::vector<std::filesystem::path> stale = {
        write(killed + ".wav"), write("." + killed + ".wav.vexelo-tmp-0badf00d"),
        write(killedWithLock + ".wav"), write(killedWithLock + ".lock")};
    // The first has the prefix but no identifier after it, the second has neither, so the clean-up
    // must leave both alone.
    const std::vector<std::filesystem::path> kept = {write("kelvar-audio-notes.wav"),
                                                     write("other.wav")};
    const TimelineExporter::ExportTemporaryLock running(folder, TimelineExporter::audioMixPrefix);
    const std::filesystem::path runningMix = running.file(".wav");
    std::ofstream(runningMix) << "another export's mix";
    // This export's own mix is live too while it is used.
    duringMix = [this](const ExportProgress&) {
        TimelineExporter::removeStaleExportFiles(folder, TimelineExporter::audioMixPrefix);
        EXPECT_TRUE(std::filesystem::exists(mixFile));
    };

    ASSERT_EQ(run(), "no failure");
    for (const auto& file : stale) EXPECT_FALSE(std::filesystem::exists(file)) << file;
    for (const auto& file : kept) EXPECT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_TRUE(std::filesystem::exists(runningMix));
    EXPECT_FALSE(std::filesystem::exists(mixFile));
    // Only the running export's mix and lock are left of the export files.
    int exportFiles = 0;
    // Looks for the prefix anywhere in the name, so hidden files that begin with a dot are counted
    // too.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        exportFiles += entry.path().filename().string().find("kelvar-audio-") != std::string::npos;
    // The three are the running mix, its lock file and kelvar-audio-notes.wav, which bears the
    // prefix as well.
    EXPECT_EQ(exportFiles, 3);
}

TEST_F(AudioTrackFixture, AWriterThatStoppedIsNotWaitedForForever) {
    // An input that never becomes ready would keep the wait going; the failed status has to end
    // it, and its error text must reach the message.
    writer.audioReady = [] { return false; };
    writer.currentStatus = ExportWriterStatus::failed;
    writer.error = "encoder gone";
    EXPECT_EQ(run(), "Export writer failed: encoder gone");
}

}  // namespace
}  // namespace vexelo
