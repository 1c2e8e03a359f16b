#pragma once

// The displays of an X session: the monitors RandR 1.5 reports (one per output, or one per
// monitor a user defined over several), else the root screen alone.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vexelo {

class X11Connection;

struct X11Monitor {
    // Stable for the server's life: the atom of the monitor's name (0 for the root screen).
    std::uint32_t number = 0;
    std::string name;
    // Pixels in root coordinates, origin top-left.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool primary = false;
};

// Primary first when the server names one, the others in the server's order; nothing when the
// server does not answer.
std::optional<std::vector<X11Monitor>> x11Monitors(X11Connection& x);

}  // namespace vexelo
