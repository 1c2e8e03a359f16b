/*
 * Wraps one QSettings object in the private Store, so that the header needs no Qt; isEnabled and
 * setEnabled go straight to it and keep no copy of the switch.
 */
#include "Vexelo/Capture/Bridges/IDEAutomationSettings.h"

#include <QSettings>
#include <QString>

namespace vexelo {

struct IDEAutomationSettings::Store {
    std::unique_ptr<QSettings> settings;
};

IDEAutomationSettings::IDEAutomationSettings()
    : m_store(std::make_unique<Store>(Store{std::make_unique<QSettings>()})) {}

IDEAutomationSettings::IDEAutomationSettings(const std::string& iniFile)
    : m_store(std::make_unique<Store>(Store{
          std::make_unique<QSettings>(QString::fromStdString(iniFile), QSettings::IniFormat)})) {}

IDEAutomationSettings::~IDEAutomationSettings() = default;

bool IDEAutomationSettings::isEnabled() const {
    return m_store->settings->value(QString::fromLatin1(key), false).toBool();
}

void IDEAutomationSettings::setEnabled(bool enabled) {
    m_store->settings->setValue(QString::fromLatin1(key), enabled);
    // Writes the change to storage now instead of leaving it to Qt's own later sync.
    m_store->settings->sync();
}

}  // namespace vexelo
