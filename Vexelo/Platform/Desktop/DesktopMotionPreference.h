#pragma once

// Whether the desktop asks applications to reduce motion. Read from the settings portal on the
// session bus: its appearance setting "reduced-motion" where the portal publishes one, else the
// desktop's own animations switch (GNOME's "enable-animations", which the portal passes on);
// motion is not reduced while neither is known. The values are asked for without waiting, and
// followed as they change.

#include <QDBusConnection>
#include <QObject>
#include <optional>

class QDBusVariant;

namespace vexelo {

struct DesktopMotionSettings {
    // The portal's appearance value: 0 no preference, 1 reduced motion.
    std::optional<unsigned> reducedMotion;
    // The desktop's animations switch.
    std::optional<bool> animationsEnabled;

    bool reducesMotion() const;
};

class DesktopMotionPreference : public QObject {
    Q_OBJECT

public:
    explicit DesktopMotionPreference(const QDBusConnection& bus = QDBusConnection::sessionBus(),
                                     QObject* parent = nullptr);

    bool reducesMotion() const { return m_settings.reducesMotion(); }
    const DesktopMotionSettings& settings() const { return m_settings; }

Q_SIGNALS:
    // The preference may have changed: a first reading came back, or the desktop changed it.
    void changed();

private Q_SLOTS:
    void settingChanged(const QString& settingNamespace, const QString& key,
                        const QDBusVariant& value);

private:
    void read(const QString& settingNamespace, const QString& key);
    // Takes a value the portal gave; false when it is not one of ours.
    bool take(const QString& settingNamespace, const QString& key, const QVariant& value);

    QDBusConnection m_bus;
    DesktopMotionSettings m_settings;
};

}  // namespace vexelo
