#pragma once

// The user's switch for editor automation, kept in the user defaults under
// "VexelIDEAutomationEnabled"; an absent key reads as off.

#include <memory>
#include <string>

namespace vexelo {

class IDEAutomationSettings {
public:
    static constexpr const char* key = "VexelIDEAutomationEnabled";

    // The application's defaults; a file path gives a store of its own (tests, tools).
    IDEAutomationSettings();
    explicit IDEAutomationSettings(const std::string& iniFile);
    ~IDEAutomationSettings();
    IDEAutomationSettings(const IDEAutomationSettings&) = delete;
    IDEAutomationSettings& operator=(const IDEAutomationSettings&) = delete;

    // Read anew at every call, so a change made elsewhere counts at once.
    bool isEnabled() const;
    void setEnabled(bool enabled);

private:
    struct Store;
    std::unique_ptr<Store> m_store;
};

}  // namespace vexelo
