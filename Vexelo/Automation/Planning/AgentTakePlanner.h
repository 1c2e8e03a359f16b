#pragma once

// The windows an agent brought to the front while it drove a recording, as takes: which window
// is in front from when on, and the times at which a new take begins.

#include <string>
#include <vector>

#include "Vexelo/Foundation/Hashing.h"
#include "Vexelo/Model/AgentSession.h"

namespace vexelo::AgentTakePlanner {

struct WindowTake {
    double time = 0;
    // Never empty.
    std::string windowKey;
    std::string windowName;

    bool operator==(const WindowTake&) const = default;
    void hashInto(Hasher& h) const {
        h.combine(time);
        h.combine(windowKey);
        h.combine(windowName);
    }
};

// The takes in ascending time; a run of switches to the same window is one take.
std::vector<WindowTake> takes(const std::vector<AgentSessionEvent>& events);

// The start times of every take after the first, without repeating a time.
std::vector<double> boundaryTimes(const std::vector<AgentSessionEvent>& events);

}  // namespace vexelo::AgentTakePlanner

template <>
struct std::hash<vexelo::AgentTakePlanner::WindowTake> {
    std::size_t operator()(const vexelo::AgentTakePlanner::WindowTake& take) const {
        return vexelo::hashValue(take);
    }
};
