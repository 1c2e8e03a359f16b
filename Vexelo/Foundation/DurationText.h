#pragma once

// A time limit as a sentence reads it: "2 minutes", "15 seconds", "1 second", "1.5 seconds".

#include <chrono>
#include <string>

namespace vexelo {

std::string durationText(std::chrono::milliseconds duration);

}  // namespace vexelo
