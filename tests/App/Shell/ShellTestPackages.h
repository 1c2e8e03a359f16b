#pragma once

#include <QString>

namespace vexelo {

// A package that opens: a one-second movie and its sidecar, named `name` ("Demo" makes
// "Demo.vexelo"), made once per process in a folder of its own; empty when ffmpeg made no movie.
QString shellTestReadablePackage(const char* name);

}  // namespace vexelo
