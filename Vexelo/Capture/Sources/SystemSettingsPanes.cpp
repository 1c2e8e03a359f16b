/*
 * Turns each pane's fixed address into a checked URL string and passes it to one process-wide
 * opener, which is replaced and read under a mutex. With no opener installed the calls do nothing.
 */
#include "Vexelo/Capture/Sources/SystemSettingsPanes.h"

#include <QUrl>
#include <mutex>
#include <optional>

namespace vexelo {

namespace {

std::mutex& openerMutex() {
    static std::mutex mutex;
    return mutex;
}
SystemSettingsURLOpener& opener() {
    static SystemSettingsURLOpener instance;
    return instance;
}

// Strict parsing rejects malformed text, and a text without a scheme, such as a bare path, is
// refused too.
std::optional<std::string> formedURL(const char* text) {
    const QUrl url(QString::fromUtf8(text), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) return std::nullopt;
    return url.toString().toStdString();
}

// The fallback is tried only when the first address cannot be formed, not when the opener fails to
// open it.
void open(const char* first, const char* fallback) {
    auto url = formedURL(first);
    if (!url && fallback) url = formedURL(fallback);
    if (!url) return;
    SystemSettingsURLOpener current;
    {
        const std::lock_guard lock(openerMutex());
        // Copied under the lock and called outside it, so an opener may itself call
        // setSystemSettingsURLOpener() without deadlocking on the non-recursive mutex.
        current = opener();
    }
    if (current) current(*url);
}

constexpr const char* privacyExtension =
    "x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension";

}  // namespace

void setSystemSettingsURLOpener(SystemSettingsURLOpener newOpener) {
    const std::lock_guard lock(openerMutex());
    opener() = std::move(newOpener);
}

void openAccessibilitySettings() {
    open("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility", nullptr);
}

void openInputMonitoringSettings() {
    open("x-apple.systempreferences:com.apple.preference.security?Privacy_ListenEvent",
         privacyExtension);
}

void openMicrophoneSettings() {
    open("x-apple.systempreferences:com.apple.preference.security?Privacy_Microphone",
         privacyExtension);
}

void openScreenRecordingSettings() {
    open("x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture", nullptr);
}

}  // namespace vexelo
