#pragma once

// A sound preview row of the inspector: a button with the play symbol, and under it the message
// of the last preview that failed, shown until one starts.

#include <functional>
#include <optional>
#include <string>

class QPushButton;
class QString;
class QWidget;

namespace vexelo {

struct InspectorSoundPreview {
    QWidget* widget = nullptr;
    QPushButton* button = nullptr;
    // Shows the last failure again (after a click, and when the card refreshes).
    std::function<void()> showError;
};

// `play` runs on a click, then the failure message `lastError` gives (none: hidden) is shown.
InspectorSoundPreview makeInspectorSoundPreview(
    const QString& title, std::function<void()> play,
    std::function<std::optional<std::string>()> lastError, QWidget* parent);

}  // namespace vexelo
