/*
 * Drives AppUpdater through its callbacks and reads back the analytics events it sent. The fixture
 * points two process-wide objects at test data: KelvarBundleInfo answers with a feed and key
 * chosen by the test, and KelvarAnalyticsClient writes to a file in a fresh folder. Both are put
 * back in TearDown so that nothing leaks into the next test. A fake controller stands in for the
 * real check, so each test plays the results itself. The last test reads a feed file directly and
 * needs none of this.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "../ShellTestApplication.h"
#include "Vexelo/App/Shell/State/AppUpdater.h"
#include "Vexelo/App/Shell/State/KelvarBundleInfo.h"
#include "Vexelo/App/Shell/State/KelvarUsageEvents.h"

namespace vexelo::app_updater_tests {

// Counts the user-initiated checks it is asked for; the test plays the callbacks.
class RecordingController : public KelvarUpdaterController {
public:
    void checkForUpdates() override { ++checks; }
    int checks = 0;
};

class AppUpdaterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureShellTestApplication();
        folder = shellTestFolder("updater");
        file = QDir(folder).filePath("usage-events.jsonl");
        // The client is shared by the whole process, so it is reset before it is given this test's
        // file.
        KelvarAnalyticsClient::shared().reset();
        KelvarAnalyticsClient::shared().setUp({file});
        bundle(QStringLiteral("file:///feed.json"), QStringLiteral("key"));
    }
    void TearDown() override {
        KelvarAnalyticsClient::shared().reset();
        KelvarBundleInfo::setLookup({});
        QDir(folder).removeRecursively();
    }

    void bundle(QVariant feed, QVariant key) {
        // Feed and key are captured by value because the lookup outlives this call. Other names
        // get an invalid QVariant, as if the key were absent.
        KelvarBundleInfo::setLookup([feed, key](const QString& name) -> QVariant {
            if (name == "SUFeedURL") return feed;
            if (name == "SUPublicEDKey") return key;
            if (name == "CFBundleShortVersionString") return QStringLiteral("1.0.0");
            return {};
        });
    }

    std::unique_ptr<AppUpdater> makeUpdater() {
        return std::make_unique<AppUpdater>([this](AppUpdater&) {
            auto made = std::make_unique<RecordingController>();
            // The updater owns the controller; this plain pointer is valid only while that updater
            // lives. It stays null if the updater never asks for a controller.
            controller = made.get();
            return made;
        });
    }

    // (event, properties) in the order sent.
    std::vector<std::pair<QString, QJsonObject>> events() {
        // Flushed first, so that events still waiting are in the file before it is read.
        KelvarAnalyticsClient::shared().flush();
        std::vector<std::pair<QString, QJsonObject>> sent;
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly)) return sent;
        for (const QByteArray& line : in.readAll().split('\n')) {
            // The empty piece after the last newline parses to an empty object, which has no type
            // and is passed over.
            const QJsonObject object = QJsonDocument::fromJson(line).object();
            if (object.value("type") == "capture")
                sent.emplace_back(object.value("event").toString(),
                                  object.value("properties").toObject());
        }
        return sent;
    }

    QString folder;
    QString file;
    RecordingController* controller = nullptr;
};

TEST_F(AppUpdaterTest, UpdatesAreConfiguredOnlyWithAFeedAndAKeyThatAreNotBlank) {
    struct Row {
        const char* name;
        QVariant feed;
        QVariant key;
        bool configured;
    };
    const Row rows[] = {
        {"both", "file:///feed.json", "key", true},
        {"no key", "file:///feed.json", QVariant(), false},
        {"blank feed", "   \n", "key", false},
        {"feed not a string", 12, "key", false},
        {"feed with spaces around", "  file:///feed.json ", "key", true},
    };
    for (const Row& row : rows) {
        bundle(row.feed, row.key);
        // Cleared for each row, or the pointer from an earlier configured row would look like a
        // controller made for this one.
        controller = nullptr;
        auto updater = makeUpdater();
        EXPECT_EQ(updater->isConfigured(), row.configured) << row.name;
        EXPECT_EQ(controller != nullptr, row.configured) << row.name;
    }
    // The feed request is answered with the stored text, spaces and all.
    EXPECT_EQ(makeUpdater()->feedURLString(), QStringLiteral("  file:///feed.json "));
}

TEST_F(AppUpdaterTest, AnUnconfiguredUpdaterNeitherChecksNorSends) {
    bundle(QVariant(), QVariant());
    auto updater = makeUpdater();
    updater->checkForUpdates();
    EXPECT_EQ(updater->lastUpdateCheckSource(), std::nullopt);
    EXPECT_TRUE(events().empty());
}

TEST_F(AppUpdaterTest, EachCallbackReportsItsCheckAndConsumesTheManualSource) {
    auto updater = makeUpdater();
    updater->checkForUpdates();
    EXPECT_EQ(controller->checks, 1);
    EXPECT_EQ(updater->lastUpdateCheckSource(), QStringLiteral("manual"));
    // The manual check is used up by this result, so the next one, 2.1, counts as automatic.
    updater->didFindValidUpdate("2.0", "200");
    // Scheduled checks: found is reported, nothing found is not.
    updater->didFindValidUpdate("2.1", "210");
    updater->didNotFindUpdate("none");
    updater->checkForUpdates();
    updater->didNotFindUpdate("none");
    updater->didNotFindUpdate("none");
    // Unlike an automatic check that finds nothing, an automatic failure is reported. Of the ten
    // calls in this test, the two automatic didNotFindUpdate calls are the only ones that send no
    // event.
    updater->didAbort("offline");
    updater->checkForUpdates();
    updater->didAbort("bad feed");

    using E = std::pair<QString, QJsonObject>;
    const std::vector<E> expected = {
        {"update_check_started", {{"source", "manual"}}},
        {"update_available",
         {{"source", "manual"}, {"display_version", "2.0"}, {"bundle_version", "200"}}},
        {"update_available",
         {{"source", "automatic"}, {"display_version", "2.1"}, {"bundle_version", "210"}}},
        {"update_check_started", {{"source", "manual"}}},
        {"update_not_found", {{"source", "manual"}}},
        {"update_check_failed", {{"source", "automatic"}, {"message", "offline"}}},
        {"update_check_started", {{"source", "manual"}}},
        {"update_check_failed", {{"source", "manual"}, {"message", "bad feed"}}},
    };
    EXPECT_EQ(events(), expected);
    EXPECT_EQ(updater->lastUpdateCheckSource(), std::nullopt);
}

TEST(KelvarLocalFeed, TheFeedIsALocalFileComparedWithTheRunningVersion) {
    using Kind = KelvarLocalFeedUpdaterController::Outcome::Kind;
    const QString folder = shellTestFolder("feed");
    const QString feed = QDir(folder).filePath("feed.json");
    QFile out(feed);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(R"({"version": "1.4.0", "displayVersion": "1.4"})");
    // Closed before reading, so the text has left the buffer and is in the file.
    out.close();

    auto found =
        KelvarLocalFeedUpdaterController::readFeed(QUrl::fromLocalFile(feed).toString(), "1.3.9");
    EXPECT_EQ(found.kind, Kind::found);
    EXPECT_EQ(found.displayVersion, "1.4");
    EXPECT_EQ(found.version, "1.4.0");
    EXPECT_EQ(KelvarLocalFeedUpdaterController::readFeed(feed, "1.4.0").kind, Kind::notFound);
    // Versions compare number by number: 10 is above 4, so 1.10.0 is newer than the feed's 1.4.0.
    // Compared as text it would come out older and an update would be offered.
    EXPECT_EQ(KelvarLocalFeedUpdaterController::readFeed(feed, "1.10.0").kind, Kind::notFound);
    const auto remote =
        KelvarLocalFeedUpdaterController::readFeed("https://example.com/feed.json", "1.0");
    // An address that is not a local file ends as aborted with a message, not as "no update".
    EXPECT_EQ(remote.kind, Kind::aborted);
    EXPECT_EQ(remote.message, "Update feeds are read from local files only.");
    EXPECT_EQ(KelvarLocalFeedUpdaterController::readFeed(feed + ".missing", "1.0").kind,
              Kind::aborted);
    QDir(folder).removeRecursively();
}

}  // namespace vexelo::app_updater_tests
