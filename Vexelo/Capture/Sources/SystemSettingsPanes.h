#pragma once

// The privacy panes of the system settings. This platform has none to open: each operation
// forms its address as the panes are named and hands it to the opener, which does nothing until
// a desktop integration (or a test) installs one.

#include <functional>
#include <string>

namespace vexelo {

using SystemSettingsURLOpener = std::function<void(const std::string& url)>;

// Replaces the opener; an empty one restores the default, which opens nothing.
void setSystemSettingsURLOpener(SystemSettingsURLOpener opener);

void openAccessibilitySettings();
void openInputMonitoringSettings();
void openMicrophoneSettings();
void openScreenRecordingSettings();

}  // namespace vexelo
