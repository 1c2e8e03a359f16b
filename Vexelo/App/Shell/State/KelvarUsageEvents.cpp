/*
 * Turns usage events into compact JSON lines and appends them to a file from a worker thread.
 * trackUsageEvent merges the common properties with the event's own and calls capture, which adds
 * the registered ones, stamps the time and queues the line in the sink. The worker takes the whole
 * queue at once and writes it with the lock released. Until setUp makes the sink, identify,
 * registerProperties and capture return without storing anything, so setUp has to come first.
 */
#include "Vexelo/App/Shell/State/KelvarUsageEvents.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "Vexelo/App/Shell/State/KelvarBundleInfo.h"
#include "Vexelo/App/Shell/State/KelvarLaunchEnvironment.h"

namespace vexelo {

// One writer thread, started with the set-up; lines are appended in the order captured.
struct KelvarAnalyticsClient::Sink {
    explicit Sink(QString path) : file(std::move(path)), worker([this] { run(); }) {}
    // Lines still queued are handed to write before the join returns, as run leaves its loop only
    // with an empty queue.
    ~Sink() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        worker.join();
    }

    void append(QByteArray line) {
        {
            std::lock_guard lock(mutex);
            queue.push_back(std::move(line));
        }
        wake.notify_all();
    }

    void flush() {
        std::unique_lock lock(mutex);
        // An empty queue is not enough: run swaps the lines out before it writes them, and writing
        // stays true until that batch is done.
        drained.wait(lock, [&] { return queue.empty() && !writing; });
    }

    void run() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return stopping || !queue.empty(); });
            if (queue.empty() && stopping) return;
            std::deque<QByteArray> lines;
            // Swapping empties the shared queue in one step, so append can go on queueing while
            // this batch is written without the lock. A batch of three lines opens the file once.
            lines.swap(queue);
            writing = true;
            lock.unlock();
            write(lines);
            lock.lock();
            writing = false;
            drained.notify_all();
        }
    }

    void write(const std::deque<QByteArray>& lines) {
        // Made for each batch, so a folder deleted between two batches comes back.
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        // A sink that cannot write drops the events: usage events never disturb the user.
        if (!out.open(QIODevice::Append | QIODevice::WriteOnly)) return;
        for (const QByteArray& line : lines) out.write(line + '\n');
    }

    QString file;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable drained;
    std::deque<QByteArray> queue;
    bool writing = false;
    bool stopping = false;
    // Declared last so that the mutex, conditions, queue and flags exist before the thread starts
    // run, which uses them at once.
    std::thread worker;
};

KelvarAnalyticsClient& KelvarAnalyticsClient::shared() {
    static KelvarAnalyticsClient client;
    return client;
}

KelvarAnalyticsClient::KelvarAnalyticsClient() = default;
KelvarAnalyticsClient::~KelvarAnalyticsClient() = default;

void KelvarAnalyticsClient::setUp(const KelvarAnalyticsConfiguration& configuration) {
    // A second call replaces the sink, and the old one works off its queue and joins before it is
    // gone. The registered properties and the distinct id stay.
    m_sink = std::make_unique<Sink>(configuration.ingestionFile);
}

bool KelvarAnalyticsClient::isSetUp() const {
    return m_sink != nullptr;
}

void KelvarAnalyticsClient::identify(const QString& distinctID,
                                     const QVariantMap& personProperties) {
    if (!m_sink) return;
    m_distinctID = distinctID;
    QJsonObject line{{"type", "identify"},
                     {"distinct_id", distinctID},
                     {"timestamp", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
                     {"properties", QJsonObject::fromVariantMap(personProperties)}};
    m_sink->append(QJsonDocument(line).toJson(QJsonDocument::Compact));
}

void KelvarAnalyticsClient::registerProperties(const QVariantMap& properties) {
    if (!m_sink) return;
    m_registered.insert(properties);
}

void KelvarAnalyticsClient::capture(const QString& event, const QVariantMap& properties) {
    if (!m_sink) return;
    QVariantMap merged = m_registered;
    // Inserting a map replaces equal keys, so the event's value beats the registered one:
    // registered {a: 1, b: 1} with {b: 2} gives {a: 1, b: 2}.
    merged.insert(properties);
    QJsonObject line{{"type", "capture"},
                     {"event", event},
                     {"distinct_id", m_distinctID},
                     {"timestamp", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
                     {"properties", QJsonObject::fromVariantMap(merged)}};
    m_sink->append(QJsonDocument(line).toJson(QJsonDocument::Compact));
}

void KelvarAnalyticsClient::flush() {
    if (m_sink) m_sink->flush();
}

void KelvarAnalyticsClient::reset() {
    // Destroying the sink waits for its queued lines, so this can block on the disk.
    m_sink.reset();
    m_distinctID.clear();
    m_registered.clear();
}

QVariantMap analyticsCommonProperties() {
    QVariantMap properties;
    const QVariant version = KelvarBundleInfo::value(QStringLiteral("CFBundleShortVersionString"));
    // A missing or non-string value leaves the key out instead of adding an empty version.
    if (version.typeId() == QMetaType::QString)
        properties.insert(QStringLiteral("app_version"), version.toString());
    return properties;
}

void registerAnalyticsCommonProperties() {
    if (KelvarLaunchEnvironment::current().hasUITestingArgument()) return;
    KelvarAnalyticsClient::shared().registerProperties(analyticsCommonProperties());
}

void trackUsageEvent(const QString& event, const QVariantMap& properties) {
    if (KelvarLaunchEnvironment::current().hasUITestingArgument()) return;
    // Read anew for each event, so a version found here also wins over a registered one when
    // capture merges.
    QVariantMap merged = analyticsCommonProperties();
    merged.insert(properties);
    KelvarAnalyticsClient::shared().capture(event, merged);
}

void trackExportStarted(const QString& container, const QString& codec) {
    trackUsageEvent(QStringLiteral("export_started"),
                    {{QStringLiteral("container"), container}, {QStringLiteral("codec"), codec}});
}

QString runningPlatformName() {
    const QString kernel = QSysInfo::kernelType();
    if (kernel == QLatin1String("linux")) return QStringLiteral("Linux");
    if (kernel == QLatin1String("darwin")) return QStringLiteral("macOS");
    if (kernel == QLatin1String("winnt")) return QStringLiteral("Windows");
    if (kernel == QLatin1String("freebsd")) return QStringLiteral("FreeBSD");
    return kernel;
}

}  // namespace vexelo
