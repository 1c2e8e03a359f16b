/*
 * Keeps the two motion settings of the desktop up to date from the D-Bus settings portal. The
 * constructor subscribes to changes and then asks for both values without blocking; answers and
 * change signals alike pass through take(), which stores the values it recognises. An answer
 * announces changed() even when it is an error, whereas a change signal does so only when take()
 * accepts it.
 */
#include "Vexelo/Platform/Desktop/DesktopMotionPreference.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace vexelo {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString reducedMotionKey = QStringLiteral("reduced-motion");
const QString interfaceNamespace = QStringLiteral("org.gnome.desktop.interface");
const QString animationsKey = QStringLiteral("enable-animations");

// The portal's older Read wraps the value in one more variant than ReadOne and the signal do.
QVariant unwrapped(QVariant value) {
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

}  // namespace

bool DesktopMotionSettings::reducesMotion() const {
    // A known portal value wins outright: 0 gives false even when animations are switched off, and
    // values other than 1 also mean no reduction.
    if (reducedMotion) return *reducedMotion == 1;
    if (animationsEnabled) return !*animationsEnabled;
    return false;
}

DesktopMotionPreference::DesktopMotionPreference(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), m_bus(bus) {
    // Without a bus both settings stay empty, so reducesMotion() is false and changed() is not
    // emitted.
    if (!m_bus.isConnected()) return;
    // Subscribed before the first reads, so a change made while they are under way is not missed.
    // The slot is matched by its text at run time: a changed signature would still compile but no
    // longer connect.
    m_bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"),
                  this, SLOT(settingChanged(QString, QString, QDBusVariant)));
    read(appearanceNamespace, reducedMotionKey);
    read(interfaceNamespace, animationsKey);
}

void DesktopMotionPreference::read(const QString& settingNamespace, const QString& key) {
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                       QStringLiteral("Read"));
    call << settingNamespace << key;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, settingNamespace, key](QDBusPendingCallWatcher* finished) {
                // Deleted later because the watcher is still emitting its own signal here.
                finished->deleteLater();
                // A portal without the setting answers with an error: it stays unknown. Each
                // answer is announced, so that what waits for the first reading can tell.
                const QDBusPendingReply<QDBusVariant> reply = *finished;
                if (!reply.isError()) take(settingNamespace, key, reply.value().variant());
                Q_EMIT changed();
            });
}

void DesktopMotionPreference::settingChanged(const QString& settingNamespace, const QString& key,
                                             const QDBusVariant& value) {
    if (take(settingNamespace, key, value.variant())) Q_EMIT changed();
}

bool DesktopMotionPreference::take(const QString& settingNamespace, const QString& key,
                                   const QVariant& value) {
    const QVariant plain = unwrapped(value);
    bool ok = false;
    if (settingNamespace == appearanceNamespace && key == reducedMotionKey) {
        const unsigned reduced = plain.toUInt(&ok);
        // A value that is not a number leaves the earlier setting in place.
        if (!ok) return false;
        m_settings.reducedMotion = reduced;
        return true;
    }
    // The type is checked because toBool() would turn many other types into true or false instead
    // of rejecting them.
    if (settingNamespace == interfaceNamespace && key == animationsKey &&
        plain.metaType().id() == QMetaType::Bool) {
        m_settings.animationsEnabled = plain.toBool();
        return true;
    }
    return false;
}

}  // namespace vexelo
