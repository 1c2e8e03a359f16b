#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <QThreadPool>
#include <QTimer>
#include <QVariant>

#include "Vexelo/Platform/Power/PowerState.h"

namespace vexelo {

namespace {

const QString upowerService = QStringLiteral("org.freedesktop.UPower");
const QString upowerPath = QStringLiteral("/org/freedesktop/UPower");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
// A missing or stuck UPower must not hold the main thread for long.
constexpr int upowerTimeoutMilliseconds = 500;
// The kernel tells no one when a zone warms up; it is read again at this pace.
constexpr int thermalPollMilliseconds = 5000;

}  // namespace

bool upowerOnBattery() {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return false;
    QDBusMessage get = QDBusMessage::createMethodCall(upowerService, upowerPath,
                                                      propertiesInterface, QStringLiteral("Get"));
    get << upowerService << QStringLiteral("OnBattery");
    const QDBusMessage reply = bus.call(get, QDBus::Block, upowerTimeoutMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    const QVariant value = reply.arguments().front().value<QDBusVariant>().variant();
    return value.typeId() == QMetaType::Bool && value.toBool();
}

class SystemPowerStateRelay : public QObject {
    Q_OBJECT
public:
    SystemPowerStateRelay(std::function<void()> batteryChanged, std::function<void()> thermalDue)
        : m_batteryChanged(std::move(batteryChanged)), m_thermalDue(std::move(thermalDue)) {}

public Q_SLOTS:
    void upowerPropertiesChanged() { m_batteryChanged(); }
    void pollThermal() { m_thermalDue(); }

private:
    std::function<void()> m_batteryChanged;
    std::function<void()> m_thermalDue;
};

namespace {

class SystemPowerStateSource final : public PowerStateSource {
public:
    SystemPowerStateSource() {
        // Without an event loop there is nothing to deliver changes; the first readings stay.
        if (!QCoreApplication::instance()) {
            m_onBattery = upowerOnBattery();
            m_thermal = kernelThermalState();
            return;
        }
        m_relay = std::make_unique<SystemPowerStateRelay>(
            [this] { update(upowerOnBattery(), m_thermal); },
            [this] { update(m_onBattery, kernelThermalState()); });
        // The first readings wait for the system bus (up to the call's limit) and read the
        // kernel's files: on a worker, handed to the main thread, which meanwhile goes on as on
        // mains power at a nominal temperature. The source is never destroyed.
        QThreadPool::globalInstance()->start([this] {
            const bool onBattery = upowerOnBattery();
            const ThermalState thermal = kernelThermalState();
            QMetaObject::invokeMethod(
                m_relay.get(),
                [this, onBattery, thermal] {
                    QDBusConnection bus = QDBusConnection::systemBus();
                    if (bus.isConnected())
                        bus.connect(upowerService, upowerPath, propertiesInterface,
                                    QStringLiteral("PropertiesChanged"), m_relay.get(),
                                    SLOT(upowerPropertiesChanged()));
                    update(onBattery, thermal);
                },
                Qt::QueuedConnection);
        });
        m_timer = std::make_unique<QTimer>();
        QObject::connect(m_timer.get(), &QTimer::timeout, m_relay.get(),
                         &SystemPowerStateRelay::pollThermal);
        m_timer->start(thermalPollMilliseconds);
    }

    bool isLowPowerModeEnabled() override { return m_onBattery; }
    ThermalState thermalState() override { return m_thermal; }

private:
    void update(bool onBattery, ThermalState thermal) {
        if (onBattery == m_onBattery && thermal == m_thermal) return;
        m_onBattery = onBattery;
        m_thermal = thermal;
        notifyChange();
    }

    bool m_onBattery = false;
    ThermalState m_thermal = ThermalState::nominal;
    std::unique_ptr<SystemPowerStateRelay> m_relay;
    std::unique_ptr<QTimer> m_timer;
};

}  // namespace

std::shared_ptr<PowerStateSource> systemPowerStateSource() {
    // Never destroyed: its timer and bus connection must not outlive the application object.
    static const auto* const source =
        new std::shared_ptr<PowerStateSource>(std::make_shared<SystemPowerStateSource>());
    return *source;
}

}  // namespace vexelo

#include "SystemPowerStateSource.moc"
