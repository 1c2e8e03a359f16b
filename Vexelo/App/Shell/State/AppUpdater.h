#pragma once

// The software-update wrapper. Updates are configured only when the build set both the feed
// address and the public key; the feed is then checked from launch on a schedule and on the
// user's request. The feed is a local file (nothing here reaches the network): a JSON object
// with "version" and "displayVersion" of the newest release.

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace vexelo {

class AppUpdater;

// What runs the checks and reports their outcome to the updater's delegate callbacks.
class KelvarUpdaterController {
public:
    virtual ~KelvarUpdaterController() = default;
    virtual void checkForUpdates() = 0;
};

// Reads the feed on a worker thread; checks every day from launch.
class KelvarLocalFeedUpdaterController : public QObject, public KelvarUpdaterController {
    Q_OBJECT

public:
    static constexpr int scheduledCheckInterval = 24 * 60 * 60 * 1000;

    explicit KelvarLocalFeedUpdaterController(AppUpdater& updater);
    ~KelvarLocalFeedUpdaterController() override;
    void checkForUpdates() override;

    // The outcome of reading `feed` against the running version (run off the main thread).
    struct Outcome {
        enum class Kind { found, notFound, aborted } kind = Kind::aborted;
        QString displayVersion;
        QString version;
        QString message;
    };
    static Outcome readFeed(const QString& feedURLString, const QString& runningVersion);

private:
    void check();

    AppUpdater& m_updater;
    QTimer m_schedule;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

class AppUpdater : public QObject {
    Q_OBJECT

public:
    using ControllerFactory =
        std::function<std::unique_ptr<KelvarUpdaterController>(AppUpdater& updater)>;

    // Created on first use, on test launches too.
    static AppUpdater& shared();

    // An empty factory makes the local feed controller.
    explicit AppUpdater(ControllerFactory makeController = {}, QObject* parent = nullptr);
    ~AppUpdater() override;

    // The bundle's value of `key` when it is a string that is not blank; the stored text.
    static std::optional<QString> bundleInfoString(const QString& key);

    bool isConfigured() const { return m_isConfigured; }
    const std::optional<QString>& configuredFeedURLString() const { return m_feedURLString; }
    const std::optional<QString>& publicKey() const { return m_publicKey; }
    const std::optional<QString>& lastUpdateCheckSource() const { return m_lastSource; }
    KelvarUpdaterController* updaterController() const { return m_controller.get(); }

    // The "Check for Updates…" items; nothing when not configured.
    void checkForUpdates();

    // The controller's delegate questions and callbacks.
    std::optional<QString> feedURLString() const { return m_feedURLString; }
    void didFindValidUpdate(const QString& displayVersion, const QString& version);
    void didNotFindUpdate(const QString& reason);
    void didAbort(const QString& message);

Q_SIGNALS:
    // For the standard update interface of a check the user watches.
    void userCheckFinished(const QString& title, const QString& text);

private:
    QString takeSource();

    bool m_isConfigured = false;
    std::optional<QString> m_feedURLString;
    std::optional<QString> m_publicKey;
    std::optional<QString> m_lastSource;
    std::unique_ptr<KelvarUpdaterController> m_controller;
};

}  // namespace vexelo
