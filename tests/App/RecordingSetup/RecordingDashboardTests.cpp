// The dashboard's timer, statistics and context line, and the permission banners' rules.

#include <gtest/gtest.h>

#include <QLocale>

#include "Vexelo/App/RecordingSetup/PermissionBannerTexts.h"
#include "Vexelo/App/RecordingSetup/RecordingDashboardSnapshot.h"

namespace vexelo {
namespace recordingdashboardtests {

// Pins the texts and yes/no rules behind the recording dashboard and the permission banners by
// filling plain value objects and comparing what their methods derive from the fields. Durations
// are cut to a tenth rather than rounded, so 59.96 gives 00:59.9 and not 00:60.0, and minutes run
// on past 59 without an hours part, so 6000.5 gives 100:00.5. The tile test swaps the process-wide
// default locale and puts it back, while the banner test walks a table of permission states.
TEST(RecordingDashboardTimer, MinutesSecondsAndTruncatedTenths) {
    const std::pair<double, const char*> rows[] = {
        {0, "00:00.0"},    {59.96, "00:59.9"},   {61.25, "01:01.2"},
        {3600, "60:00.0"}, {6000.5, "100:00.5"}, {0.09, "00:00.0"},
    };
    for (const auto& [seconds, text] : rows)
        EXPECT_EQ(RecordingDashboardSnapshot::formatRecordingDuration(seconds), text) << seconds;
}

TEST(RecordingDashboardTiles, CountsRatesAndTheTargetBeforeTheEngineHasOne) {
    RecordingDashboardSnapshot d;
    d.frameCount = 1234;
    d.effectiveFrameRate = 30;
    d.droppedVideoFrameCount = 12345;
    // Counts carry no digit grouping, and without a measured rate the tile says Measuring instead
    // of 0 fps. The target falls back to effectiveFrameRate. Comparing whole vectors also fixes
    // the tile order, on which the index reads below depend.
    const std::vector<RecordingSetupTile> before = {{"Captured", "1234 frames"},
                                                    {"Measured FPS", "Measuring"},
                                                    {"Record Target", "30 fps"},
                                                    {"Dropped", "12345"},
                                                    {"Skipped", "0"}};
    EXPECT_EQ(d.captureStatTiles(), before);
    d.frameCount = 1;
    EXPECT_EQ(d.captureStatTiles()[0].value, "1 frame");
    // A rate from the engine replaces the fallback: the target reads 60 although
    // effectiveFrameRate is still 30.
    d.activeRecordingFrameRate = 60;
    d.measuredRecordedFrameRate = 59.94;
    // A default-constructed QLocale takes the current default, so this must come before the first
    // setDefault. The checks in between are EXPECTs, which carry on after a failure, so the
    // restore at the end is still reached.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(d.captureStatTiles()[1].value, "59.9 fps");
    EXPECT_EQ(d.captureStatTiles()[2].value, "60 fps");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(d.measuredFrameRateText(), "59,9 fps") << "the user's decimal comma";
    QLocale::setDefault(previous);
}

TEST(RecordingDashboardTiles, StatusModeAndContextLines) {
    RecordingDashboardSnapshot d;
    EXPECT_EQ(d.statusWord(), "Recording");
    d.isPaused = true;
    EXPECT_EQ(d.statusWord(), "Paused");
    d.resolvedPerformanceMode = PerformanceMode::lowPower;
    EXPECT_EQ(d.modeLine(), "Mode: Low Power");
    EXPECT_EQ(d.contextDebugSummary(), "No context sampled yet");
    // An empty application name and a missing title each get their own placeholder.
    d.currentContext = ContextInfo{std::nullopt, "", "ide", std::nullopt};
    EXPECT_EQ(d.contextDebugSummary(), "Unknown App [ide] \u2014 No window title");
    // The brackets stay even around an empty third field, and the first field, com.example, does
    // not appear in the line.
    d.currentContext = ContextInfo{"com.example", "Code", "", std::string("main.cpp")};
    EXPECT_EQ(d.contextDebugSummary(), "Code [] \u2014 main.cpp");
}

TEST(PermissionBanners, RestartNoticeAndInputMonitoringHint) {
    using S = PermissionState;
    struct Row {
        const char* name;
        PermissionBannerInput input;
        bool restart;
        std::string message;
        bool hint;
    };
    const std::string screen =
        "Screen Recording is enabled, but the system only applies it after Vexelo restarts. "
        "Relaunch "
        "now to start recording.";
    const std::string input =
        "Input Monitoring is enabled, but the system only applies it after Vexelo restarts. "
        "Relaunch "
        "now to capture richer keyboard metadata.";
    const std::string both =
        "Screen Recording and Input Monitoring are enabled, but the system only applies them after "
        "Vexelo restarts. Relaunch now to start using them.";
    // The braces fill PermissionBannerInput by position, so swapping two of its bool fields would
    // still compile. A permission that is granted while its launch flag (third value for the
    // screen, fourth for input) is false asks for a restart.
    const Row rows[] = {
        {"screen during the run, input at launch",
         {S::granted, S::granted, false, true, true},
         true,
         screen,
         false},
        {"only input during the run",
         {S::granted, S::granted, true, false, true},
         true,
         input,
         false},
        {"both during the run", {S::granted, S::granted, false, false, true}, true, both, false},
        {"nothing new, input off", {S::granted, S::denied, true, false, true}, false, "", true},
        {"no screen capture: no hint",
         {S::notDetermined, S::denied, false, false, false},
         false,
         "",
         false},
        {"screen pending, input not granted",
         {S::granted, S::notDetermined, false, false, true},
         true,
         screen,
         true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.input.showsRestartNotice(), row.restart) << row.name;
        if (row.restart) {
            EXPECT_EQ(row.input.permissionRestartMessage(), row.message) << row.name;
        }
        // The hint does not depend on the restart notice: in the last row both show at once.
        EXPECT_EQ(row.input.showsInputMonitoringHint(), row.hint) << row.name;
    }
}

}  // namespace recordingdashboardtests
}  // namespace vexelo
