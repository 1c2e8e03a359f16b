#pragma once

// A screen that changes as a demo's does, for benchmarks that record it.

#include <sys/types.h>

#include <string>

namespace vexelo::bench {

// Bars sweeping across a window over the whole `width` × `height` screen of `display`, and the
// pointer moving over it through the input stack, 60 times a second: every picture differs, and
// the pointer's samples come as a hand on the mouse makes them. A process of its own, ended with
// this one; call it before this process has threads. Its number, or -1.
pid_t startSweepingScreen(const std::string& display, int width, int height);

}  // namespace vexelo::bench
