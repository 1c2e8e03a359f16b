#pragma once

// The pictures of the recording window's buttons and rows: small SVG drawings of our own, one
// per symbol name, drawn in the colour asked for.

#include <QColor>
#include <QIcon>
#include <QString>

namespace vexelo {

// False for a name we have no picture of.
bool hasRecordingWindowSymbol(const QString& name);
// A null icon for an unknown name.
QIcon recordingWindowSymbol(const QString& name, const QColor& color, int pointSize = 16);

}  // namespace vexelo
