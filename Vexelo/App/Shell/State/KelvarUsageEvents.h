#pragma once

// Usage events. They go to a local sink: one JSON object a line in "usage-events.jsonl" of the
// application data folder, written on a worker thread so that capturing never waits for the
// disk. Nothing leaves the machine.

#include <QString>
#include <QVariantMap>
#include <memory>

namespace vexelo {

struct KelvarAnalyticsConfiguration {
    // The JSON-lines file the events are appended to.
    QString ingestionFile;
};

// The analytics client: every call before setUp is ignored, so a launch that never sets it up
// (a test launch) sends nothing, whichever sender it meets.
class KelvarAnalyticsClient {
public:
    static KelvarAnalyticsClient& shared();

    KelvarAnalyticsClient();
    ~KelvarAnalyticsClient();

    void setUp(const KelvarAnalyticsConfiguration& configuration);
    bool isSetUp() const;
    void identify(const QString& distinctID, const QVariantMap& personProperties);
    // Added to every later event; an event's own value of a key wins.
    void registerProperties(const QVariantMap& properties);
    void capture(const QString& event, const QVariantMap& properties);
    // Waits until every queued line is written (tests, quitting).
    void flush();
    // Forgets the set-up and what was registered (tests).
    void reset();

private:
    struct Sink;
    std::unique_ptr<Sink> m_sink;
    QString m_distinctID;
    QVariantMap m_registered;
};

// "app_version" from the bundle's short version, when it is a string; read anew each call.
QVariantMap analyticsCommonProperties();
// Nothing under "-uiTesting"; else registers the common properties with the client.
void registerAnalyticsCommonProperties();
// The one sender of every subsystem: nothing under "-uiTesting"; else the common properties
// overlaid by the event's own.
void trackUsageEvent(const QString& event, const QVariantMap& properties = {});
void trackExportStarted(const QString& container, const QString& codec);

// The name of the running system for the "platform" person property ("Linux" here).
QString runningPlatformName();

}  // namespace vexelo
