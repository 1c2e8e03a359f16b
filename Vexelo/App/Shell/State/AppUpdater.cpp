/*
 * Compares a version named in a local JSON feed with the running version and turns the result into
 * usage events and a signal for the interface. A check starts from the timer, from the first
 * event-loop pass or from the user. It reads the feed on a detached thread and then queues the
 * outcome back to the application's thread, where one of three callbacks on the updater handles
 * it. The callbacks share m_lastSource, which marks a check as manual and is consumed by the
 * outcome.
 */
#include "Vexelo/App/Shell/State/AppUpdater.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QPointer>
#include <QUrl>
#include <QVersionNumber>
#include <thread>

#include "Vexelo/App/Shell/State/KelvarBundleInfo.h"
#include "Vexelo/App/Shell/State/KelvarUsageEvents.h"

namespace vexelo {

KelvarLocalFeedUpdaterController::KelvarLocalFeedUpdaterController(AppUpdater& updater)
    : m_updater(updater) {
    // The interval is in milliseconds: 24 * 60 * 60 * 1000 = 86,400,000, which still fits an int.
    m_schedule.setInterval(scheduledCheckInterval);
    connect(&m_schedule, &QTimer::timeout, this, [this] { check(); });
    m_schedule.start();
    // The first scheduled check runs once the event loop is up, not during start-up.
    QTimer::singleShot(0, this, [this] { check(); });
}

KelvarLocalFeedUpdaterController::~KelvarLocalFeedUpdaterController() = default;

void KelvarLocalFeedUpdaterController::checkForUpdates() {
    check();
}

// Static and free of member access, so it can run on the worker thread. The outcome starts as
// aborted, so the early returns fill in just the message.
KelvarLocalFeedUpdaterController::Outcome KelvarLocalFeedUpdaterController::readFeed(
    const QString& feedURLString, const QString& runningVersion) {
    Outcome outcome;
    const QUrl url(feedURLString.trimmed());
    // A file URL passes, and so does text without a scheme, which is taken as a plain path below.
    // Another scheme, such as https, ends here as aborted.
    if (!url.isLocalFile() && !url.scheme().isEmpty()) {
        outcome.message = QStringLiteral("Update feeds are read from local files only.");
        return outcome;
    }
    QFile file(url.isLocalFile() ? url.toLocalFile() : feedURLString.trimmed());
    if (!file.open(QIODevice::ReadOnly)) {
        outcome.message =
            QStringLiteral("The update feed could not be read: %1").arg(file.errorString());
        return outcome;
    }
    // Malformed JSON gives an empty object rather than an error, so it ends in the "names no
    // version" branch, as does a version that is not a string.
    const QJsonObject feed = QJsonDocument::fromJson(file.readAll()).object();
    const QString version = feed.value(QStringLiteral("version")).toString();
    if (version.isEmpty()) {
        outcome.message = QStringLiteral("The update feed names no version.");
        return outcome;
    }
    // Versions compare number by number, not as text: 1.10.0 is newer than 1.9.3, though it sorts
    // before it as a string. An equal or older feed version falls through to notFound.
    if (QVersionNumber::fromString(version) > QVersionNumber::fromString(runningVersion)) {
        outcome.kind = Outcome::Kind::found;
        outcome.version = version;
        // The argument is the fallback for a missing or non-string displayVersion; an empty string
        // in the feed is kept as it is.
        outcome.displayVersion = feed.value(QStringLiteral("displayVersion")).toString(version);
        return outcome;
    }
    outcome.kind = Outcome::Kind::notFound;
    outcome.message = QStringLiteral("Vexelo %1 is the newest version.").arg(runningVersion);
    return outcome;
}

void KelvarLocalFeedUpdaterController::check() {
    // Both inputs are read here and copied into the thread, so the worker touches neither the
    // updater nor the bundle lookup. A missing feed address becomes an empty path, which fails to
    // open and is reported as aborted.
    const QString feed = m_updater.feedURLString().value_or(QString());
    const QString running =
        KelvarBundleInfo::value(QStringLiteral("CFBundleShortVersionString")).toString();
    QPointer<KelvarLocalFeedUpdaterController> self(this);
    std::thread([self, feed, running] {
        const Outcome outcome = readFeed(feed, running);
        // The application object is the context because this controller may be gone by the time
        // the read ends. Queuing to it makes the updater's callbacks run on the application's
        // thread, not on the worker.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, outcome] {
                // An outcome that arrives after the controller was destroyed is dropped. The test
                // has to stay ahead of m_updater, which is reached through the controller.
                if (!self) return;
                switch (outcome.kind) {
                    case Outcome::Kind::found:
                        self->m_updater.didFindValidUpdate(outcome.displayVersion, outcome.version);
                        break;
                    case Outcome::Kind::notFound:
                        self->m_updater.didNotFindUpdate(outcome.message);
                        break;
                    case Outcome::Kind::aborted:
                        self->m_updater.didAbort(outcome.message);
                        break;
                }
            },
            Qt::QueuedConnection);
    }).detach();
}

AppUpdater& AppUpdater::shared() {
    // Allocated once and not deleted, so the reference stays valid while other statics are
    // destroyed at exit.
    static AppUpdater* updater = new AppUpdater;
    return *updater;
}

AppUpdater::AppUpdater(ControllerFactory makeController, QObject* parent) : QObject(parent) {
    m_feedURLString = bundleInfoString(QStringLiteral("SUFeedURL"));
    m_publicKey = bundleInfoString(QStringLiteral("SUPublicEDKey"));
    m_isConfigured = m_feedURLString && m_publicKey;
    if (!m_isConfigured) return;
    // The controller receives this object while it is still being constructed and m_controller is
    // unset, so a factory's controller should not call back from its constructor. It must not be
    // null either, as checkForUpdates calls it untested.
    m_controller = makeController ? makeController(*this)
                                  : std::make_unique<KelvarLocalFeedUpdaterController>(*this);
}

AppUpdater::~AppUpdater() = default;

std::optional<QString> AppUpdater::bundleInfoString(const QString& key) {
    const QVariant value = KelvarBundleInfo::value(key);
    // A value of another type, a number for example, counts as unset instead of being converted.
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    const QString text = value.toString();
    // Trimming serves just this test. The text is returned with its surrounding blanks, which is
    // why readFeed trims the address again.
    if (text.trimmed().isEmpty()) return std::nullopt;
    return text;
}

void AppUpdater::checkForUpdates() {
    if (!m_isConfigured) return;
    // Set before the controller is called, so that even a controller that answers at once finds
    // the mark.
    m_lastSource = QStringLiteral("manual");
    KelvarAnalyticsClient::shared().capture(QStringLiteral("update_check_started"),
                                            {{QStringLiteral("source"), QStringLiteral("manual")}});
    m_controller->checkForUpdates();
}

// Reading the source also clears it, so a manual mark serves one outcome and the next unmarked one
// counts as "automatic". Each callback must call this exactly once, even when it reports nothing.
QString AppUpdater::takeSource() {
    QString source = m_lastSource.value_or(QStringLiteral("automatic"));
    m_lastSource.reset();
    return source;
}

void AppUpdater::didFindValidUpdate(const QString& displayVersion, const QString& version) {
    const QString source = takeSource();
    KelvarAnalyticsClient::shared().capture(QStringLiteral("update_available"),
                                            {{QStringLiteral("source"), source},
                                             {QStringLiteral("display_version"), displayVersion},
                                             {QStringLiteral("bundle_version"), version}});
    // Emitted for scheduled checks too, unlike in the other two callbacks.
    Q_EMIT userCheckFinished(QStringLiteral("A new version of Vexelo is available"),
                             QStringLiteral("Vexelo %1 is available.").arg(displayVersion));
}

void AppUpdater::didNotFindUpdate(const QString& reason) {
    const QString source = takeSource();
    // A scheduled check that finds nothing new leaves no event and no message.
    if (source != QLatin1String("manual")) return;
    KelvarAnalyticsClient::shared().capture(QStringLiteral("update_not_found"),
                                            {{QStringLiteral("source"), source}});
    Q_EMIT userCheckFinished(QStringLiteral("You're up to date!"), reason);
}

void AppUpdater::didAbort(const QString& message) {
    const QString source = takeSource();
    KelvarAnalyticsClient::shared().capture(
        QStringLiteral("update_check_failed"),
        {{QStringLiteral("source"), source}, {QStringLiteral("message"), message}});
    // The failure event above is captured for either source, but the interface hears of it just
    // for a manual check.
    if (source == QLatin1String("manual"))
        Q_EMIT userCheckFinished(QStringLiteral("Update Error!"), message);
}

}  // namespace vexelo
