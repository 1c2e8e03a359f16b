/*
 * Exercises the probe that tells whether a codec can be written into a container. The tests pin
 * down how its scratch files are named, that it accepts the four pairs tried, and that it cleans
 * up after itself. All probes share the system's temporary folder, so a distinct name per call is
 * what lets them run side by side.
 */
#include <gtest/gtest.h>

#include <future>
#include <regex>

#include "ExportSetupTestSupport.h"
#include "Vexelo/Export/Setup/ExportCodecProbe.h"
#include "Vexelo/Model/TimelineExportSettings.h"

namespace vexelo::export_setup_tests {
namespace {

using TimelineExporter::codecProbeURL;
using TimelineExporter::isCodecSupported;

// The prefix must stay the one the naming test pins down; with another, the count would be 0
// before and after a probe and prove nothing.
int leftoverProbeFiles() {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
        count += entry.path().filename().string().starts_with("kelvar-export-probe-");
    return count;
}

TEST(ExportCodecProbe, ProbeFilesAreNamedPerCallInTheTemporaryFolder) {
    const std::regex name(
        "kelvar-export-probe-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.(mov|"
        "mp4)");
    const fs::path mov = codecProbeURL(TimelineExportContainer::mov);
    const fs::path mp4 = codecProbeURL(TimelineExportContainer::mp4);
    EXPECT_EQ(mov.parent_path(), fs::temp_directory_path());
    EXPECT_TRUE(std::regex_match(mov.filename().string(), name)) << mov;
    EXPECT_EQ(mov.extension(), ".mov");
    EXPECT_EQ(mp4.extension(), ".mp4");
    EXPECT_NE(codecProbeURL(TimelineExportContainer::mov), mov);
}

TEST(ExportCodecProbe, BothCodecsAreWritableInBothContainersAndNoFileIsLeft) {
    // The folder may already hold files from other runs, so only the difference from this baseline
    // counts.
    const int before = leftoverProbeFiles();
    for (const auto container : {TimelineExportContainer::mov, TimelineExportContainer::mp4})
        for (const auto codec : {TimelineExportCodec::h264, TimelineExportCodec::hevc})
            EXPECT_TRUE(isCodecSupported(container, codec))
                << static_cast<int>(container) << "/" << static_cast<int>(codec);
    EXPECT_EQ(leftoverProbeFiles(), before);
}

TEST(ExportCodecProbe, ProbesAtTheSameMomentDoNotDisturbEachOther) {
    std::vector<std::future<bool>> probes;
    for (int i = 0; i < 4; ++i)
        probes.push_back(std::async(std::launch::async, [i] {
            // Even i takes mov and odd i mp4, so each container is probed by two threads at once.
            return isCodecSupported(
                i % 2 ? TimelineExportContainer::mp4 : TimelineExportContainer::mov,
                TimelineExportCodec::h264);
        }));
    for (auto& probe : probes) EXPECT_TRUE(probe.get());
}

}  // namespace
}  // namespace vexelo::export_setup_tests
