/*
 * Tests what a start of the application makes of its arguments, environment and settings. The
 * table tests feed plain values to free functions that recognise a test launch and turn arguments
 * into package paths. The event tests drive process-wide objects (the analytics client, the launch
 * environment and the bundle lookup), so their fixture sets a known state before a test and puts
 * it back afterwards. Events pass through the shared client into a file with one JSON object per
 * line, which the tests flush, parse and compare. The launch fixture adds a settings file that
 * survives a client reset, which lets one test play two launches of the same installation.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <optional>

#include "../ShellTestApplication.h"
#include "Vexelo/App/Shell/State/KelvarApplicationDelegate.h"
#include "Vexelo/App/Shell/State/KelvarBundleInfo.h"
#include "Vexelo/App/Shell/State/KelvarLaunchArguments.h"
#include "Vexelo/App/Shell/State/KelvarLaunchEnvironment.h"
#include "Vexelo/App/Shell/State/KelvarLaunchSequence.h"
#include "Vexelo/App/Shell/State/KelvarUsageEvents.h"

namespace vexelo::launch_tests {

// The argument has to match as a whole and in its exact case, while a test host key counts by
// being present. The two keys are given empty values on purpose: a check on the value instead of
// the key would fail those rows.
TEST(KelvarLaunch, TestLaunchesAreTheExactArgumentOrATestHostKey) {
    struct Row {
        const char* name;
        QStringList arguments;
        QHash<QString, QString> environment;
        bool isTest;
    };
    const Row rows[] = {
        {"plain launch", {"Vexelo"}, {}, false},
        {"the argument", {"Vexelo", "-uiTesting"}, {}, true},
        {"within a longer argument", {"Vexelo", "-uiTestingX", "x-uiTesting"}, {}, false},
        {"in another case", {"Vexelo", "-UITesting", "-uitesting"}, {}, false},
        {"configuration key, empty value", {"Vexelo"}, {{"XCTestConfigurationFilePath", ""}}, true},
        {"bundle key, empty value", {"Vexelo"}, {{"XCTestBundlePath", ""}}, true},
        {"an unrelated key", {"Vexelo"}, {{"XCTestSomethingElse", "1"}}, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(isUITestingLaunch(row.arguments, row.environment), row.isTest) << row.name;
}

TEST(KelvarLaunch, TheFixturePackageIsTheStandardizedEnvironmentPath) {
    // An unset variable and an empty one must both mean no fixture. Were the empty string made
    // absolute, it would name the working folder as a package.
    EXPECT_EQ(uiTestProjectURL({}), std::nullopt);
    EXPECT_EQ(uiTestProjectURL({{"VEXEL_UI_TEST_PROJECT_PATH", ""}}), std::nullopt);
    // The path is cleaned by its text: x/.. cancels out and the trailing slash goes, which leaves
    // /tmp/Demo.vexelo. The test creates none of these folders.
    EXPECT_EQ(uiTestProjectURL({{"VEXEL_UI_TEST_PROJECT_PATH", "/tmp/x/../Demo.vexelo/"}}),
              QStringLiteral("/tmp/Demo.vexelo"));
    EXPECT_EQ(uiTestProjectURL({{"VEXEL_UI_TEST_PROJECT_PATH", "Demo.vexelo"}}),
              QDir::current().absoluteFilePath("Demo.vexelo"));
}

// What a launch is handed: a path as the desktop file passes it (%F), a file URI as a launcher
// passes a recently-used entry or a file manager a drop (%U).
TEST(KelvarLaunchArguments, PathsAndLocalFileURIsNameAPathAndOtherURIsNone) {
    struct Row {
        const char* argument;
        std::optional<QString> path;
    };
    // Relative rows resolve against /work/here, so ../Demo.vexelo gives /work/Demo.vexelo. A colon
    // alone does not make a URI: notes:v2.vexelo stays a file name. The escaped slashes are
    // refused because decoding them would give /home/u/a/../../etc.vexelo, which cleans up to
    // /home/etc.vexelo, a different place from the one the URI's own segments name. An escaped
    // null character is refused too, since C file calls would end the name there.
    const Row rows[] = {
        {"/home/u/Demo.vexelo", "/home/u/Demo.vexelo"},
        {"/home/u/./Talks/../Demo.vexelo/", "/home/u/Demo.vexelo"},
        {"Demo.vexelo", "/work/here/Demo.vexelo"},
        {"../Demo.vexelo", "/work/Demo.vexelo"},
        {"notes:v2.vexelo", "/work/here/notes:v2.vexelo"},
        {"file:///home/u/Demo.vexelo", "/home/u/Demo.vexelo"},
        {"file:///home/u/My%20Demo%20%C3%A9t%C3%A9.vexelo",
         QString::fromUtf8("/home/u/My Demo été.vexelo")},
        {"file:///home/u/100%25.vexelo", "/home/u/100%.vexelo"},
        {"FILE:///home/u/Demo.vexelo", "/home/u/Demo.vexelo"},
        {"file://localhost/home/u/Demo.vexelo", "/home/u/Demo.vexelo"},
        {"file:/home/u/Demo.vexelo", "/home/u/Demo.vexelo"},
        {"file:///home/u/Talks/../Demo.vexelo", "/home/u/Demo.vexelo"},
        {"file://otherhost/home/u/Demo.vexelo", std::nullopt},
        {"https://example.com/Demo.vexelo", std::nullopt},
        {"smb://server/share/Demo.vexelo", std::nullopt},
        {"file:///home/u/a%2F..%2F..%2Fetc.vexelo", std::nullopt},
        {"file:///home/u/Demo.vexelo%00.txt", std::nullopt},
        {"file:///home/u/Demo.vexelo?x=1", std::nullopt},
        {"file:///home/u/Demo.vexelo#frag", std::nullopt},
        {"file:Demo.vexelo", std::nullopt},
        {"file://", std::nullopt},
        {"", std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(launchArgumentPath(QString::fromUtf8(row.argument), "/work/here"), row.path)
            << row.argument;
    // Handed over by another launch, whose working folder is not known: a relative path is none.
    EXPECT_EQ(launchArgumentPath("Demo.vexelo", {}), std::nullopt);
    // An absolute file URI needs no working folder, so the empty one that rules out a relative
    // path does not matter here.
    EXPECT_EQ(launchArgumentPath("file:///home/u/Demo.vexelo", {}), "/home/u/Demo.vexelo");
    // The program's name and the options are passed by; what names no path stays as given.
    EXPECT_EQ(
        launchArgumentPaths(
            {"Vexelo", "-uiTesting", "file:///a/B.vexelo", "sftp://x/y", "C.vexelo"}, "/work"),
        (QStringList{"/a/B.vexelo", "sftp://x/y", "/work/C.vexelo"}));
}

TEST(KelvarApplicationDelegate, FilesOpenTheirPackageOnceAndOthersAreDropped) {
    // Six entries name three packages. A path inside a package is cut back to the package, so the
    // first, second and fifth entries all become /tmp/Demo.vexelo and count once. The extension is
    // matched without regard to case, but the result keeps the case it was given. Order follows
    // first mention.
    const QStringList packages = KelvarApplicationDelegate::projectPackageURLs({
        "/tmp/Demo.vexelo/assets/recording.mov",
        "file:///tmp/Demo.vexelo",
        "/tmp/Old.KELVAR/",
        "/tmp/movie.mov",
        "/tmp/./Demo.vexelo/",
        "/tmp/Second.vexelo",
    });
    EXPECT_EQ(packages, (QStringList{"/tmp/Demo.vexelo", "/tmp/Old.KELVAR", "/tmp/Second.vexelo"}));
    EXPECT_TRUE(KelvarApplicationDelegate::projectPackageURLs({"/tmp/movie.mov"}).isEmpty());
}

// Reads every line the sink wrote.
std::vector<QJsonObject> readLines(const QString& file) {
    // The client is flushed before the file is read, so that lines it still holds are counted.
    // Without this a test could pass or fail by timing.
    KelvarAnalyticsClient::shared().flush();
    std::vector<QJsonObject> lines;
    QFile in(file);
    // A file that was never written reads as no lines. The tests that expect silence rely on that
    // instead of failing on the open.
    if (!in.open(QIODevice::ReadOnly)) return lines;
    // The newline that ends the last line leaves an empty piece after the split, which is skipped.
    // A line that is not valid JSON becomes an empty object, not an error.
    for (const QByteArray& line : in.readAll().split('\n'))
        if (!line.isEmpty()) lines.push_back(QJsonDocument::fromJson(line).object());
    return lines;
}

// Leaves out lines of other types, such as the identify line that a launch writes first, so that
// tests can count events by index.
std::vector<QJsonObject> captures(const QString& file) {
    std::vector<QJsonObject> events;
    for (const QJsonObject& line : readLines(file))
        if (line.value("type") == "capture") events.push_back(line);
    return events;
}

class UsageEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureShellTestApplication();
        folder = shellTestFolder("usage-events");
        file = QDir(folder).filePath("usage-events.jsonl");
        // The client is shared by the whole test process, so an earlier test's set-up must be
        // cleared before this one starts.
        KelvarAnalyticsClient::shared().reset();
        KelvarLaunchEnvironment::setCurrent({{"Vexelo"}, {}});
        // Only the version key has an answer. The tests below expect 2.5.0 as app_version because
        // of this lookup.
        KelvarBundleInfo::setLookup([](const QString& key) -> QVariant {
            if (key == "CFBundleShortVersionString") return QStringLiteral("2.5.0");
            return {};
        });
    }
    void TearDown() override {
        // The client is reset before the folder is removed, because its output file lies inside
        // that folder.
        KelvarAnalyticsClient::shared().reset();
        KelvarBundleInfo::setLookup({});
        KelvarLaunchEnvironment::setCurrent(KelvarLaunchEnvironment::ofProcess());
        QDir(folder).removeRecursively();
    }

    QString folder;
    QString file;
};

TEST_F(UsageEventsTest, AnEventsOwnPropertiesWinOverTheCommonOnes) {
    KelvarAnalyticsClient::shared().setUp({file});
    // Both calls send the same event name. The first brings its own app_version, so "mine" must
    // survive; the second brings none and gets 2.5.0 from the bundle lookup.
    trackUsageEvent("export_started", {{"app_version", "mine"}, {"codec", "HEVC"}});
    trackExportStarted("MP4", "H.264");
    const auto events = captures(file);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].value("properties").toObject(),
              (QJsonObject{{"app_version", "mine"}, {"codec", "HEVC"}}));
    EXPECT_EQ(events[1].value("event"), "export_started");
    EXPECT_EQ(events[1].value("properties").toObject(),
              (QJsonObject{{"app_version", "2.5.0"}, {"container", "MP4"}, {"codec", "H.264"}}));
}

TEST_F(UsageEventsTest, ABundleWithoutAStringVersionGivesNoAppVersion) {
    // A QVariant holding 7 converts readily to the text "7", so the version must be judged by its
    // type, not by whether it can be converted.
    KelvarBundleInfo::setLookup([](const QString&) -> QVariant { return 7; });
    EXPECT_TRUE(analyticsCommonProperties().isEmpty());
    KelvarBundleInfo::setLookup([](const QString&) -> QVariant { return {}; });
    EXPECT_TRUE(analyticsCommonProperties().isEmpty());
}

TEST_F(UsageEventsTest, NothingIsSentBeforeSetUpOrUnderTheTestArgument) {
    // This event comes before setUp and must be dropped, not kept for later: the file is still
    // without captures after the client is set up. The second event meets a client that is set up,
    // so there it is the launch environment alone that holds it back.
    trackUsageEvent("before_set_up");
    KelvarAnalyticsClient::shared().setUp({file});
    KelvarLaunchEnvironment::setCurrent({{"Vexelo", "-uiTesting"}, {}});
    registerAnalyticsCommonProperties();
    trackUsageEvent("under_ui_testing");
    EXPECT_TRUE(captures(file).empty());
}

class LaunchSequenceTest : public UsageEventsTest {
protected:
    void SetUp() override {
        // The base runs first because it creates the folder that the settings file is placed in.
        UsageEventsTest::SetUp();
        settings = std::make_unique<QSettings>(QDir(folder).filePath("settings.ini"),
                                               QSettings::IniFormat);
    }
    void TearDown() override {
        // QSettings writes pending changes when it is destroyed, so it has to go before the base
        // removes the folder.
        settings.reset();
        UsageEventsTest::TearDown();
    }
    // Returns true when the steps ran as a regular launch and false when they were skipped for a
    // test launch. The callback only counts, so no bridge is started.
    bool launch() {
        return runRegularLaunchSteps(*settings, {file, [this] { ++bridgeStarts; }});
    }

    std::unique_ptr<QSettings> settings;
    int bridgeStarts = 0;
};

TEST_F(LaunchSequenceTest, TheFirstRegularLaunchSendsFirstRunAndLaterOnesDoNot) {
    ASSERT_TRUE(launch());
    EXPECT_TRUE(settings->value(hasLaunchedBeforeKey).toBool());
    auto events = captures(file);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].value("event"), "app_launched");
    EXPECT_EQ(events[0].value("properties").toObject(),
              (QJsonObject{{"app_version", "2.5.0"}, {"is_first_run", true}}));
    EXPECT_EQ(events[1].value("event"), "first_run");
    EXPECT_EQ(bridgeStarts, 1);
    // The identify line must come before the captures, hence the front of all lines and not of the
    // filtered ones.
    const QJsonObject identify = readLines(file).front();
    EXPECT_EQ(identify.value("type"), "identify");
    EXPECT_EQ(identify.value("properties").toObject(),
              (QJsonObject{{"platform", runningPlatformName()}, {"app", "Vexel"}}));
    const QString distinct = identify.value("distinct_id").toString();
    EXPECT_FALSE(distinct.isEmpty());

    // Resetting the client and deleting its file stand for a new process. The settings stay, so
    // the stored flag is what makes this launch a later one, with one event instead of two.
    KelvarAnalyticsClient::shared().reset();
    QFile::remove(file);
    ASSERT_TRUE(launch());
    events = captures(file);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].value("properties").toObject().value("is_first_run"), false);
    // The same installation, every launch.
    EXPECT_EQ(events[0].value("distinct_id"), distinct);
}

TEST_F(LaunchSequenceTest, ATestLaunchSetsUpNothingAndLeavesTheFlagAbsent) {
    for (const KelvarLaunchEnvironment& test :
         {KelvarLaunchEnvironment{{"Vexelo", "-uiTesting"}, {}},
          KelvarLaunchEnvironment{{"Vexelo"}, {{"XCTestBundlePath", ""}}}}) {
        KelvarLaunchEnvironment::setCurrent(test);
        EXPECT_FALSE(launch());
        // The key must be absent, not merely false. Had a test launch stored it as true, the next
        // regular launch would no longer report a first run.
        EXPECT_FALSE(settings->contains(hasLaunchedBeforeKey));
        EXPECT_FALSE(KelvarAnalyticsClient::shared().isSetUp());
        EXPECT_EQ(bridgeStarts, 0);
        // Senders that skip the check still reach a client that was never set up.
        KelvarAnalyticsClient::shared().capture("update_check_started", {});
        EXPECT_FALSE(QFile::exists(file));
    }
}

}  // namespace vexelo::launch_tests
