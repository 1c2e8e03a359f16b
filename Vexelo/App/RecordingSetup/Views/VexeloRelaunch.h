#pragma once

// Starting Vexelo again, for a permission that is read only at start.

#include <QString>
#include <functional>

class QWidget;

namespace vexelo {

// The argument of a launch that takes over from the instance that started it.
inline constexpr const char* relaunchedArgument = "--relaunched";

// Closes the other windows (a project that is kept open stops the relaunch), starts a new
// Vexelo that takes over once this one has quit, and quits only after it has started. `failed`
// hears why it could not start (this one then stays).
void relaunchVexelo(QWidget* from, std::function<void(const QString& reason)> failed = {});

}  // namespace vexelo
