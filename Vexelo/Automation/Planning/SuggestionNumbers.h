#pragma once

// How the planners write a number of seconds or a count into a suggestion's text.

#include <string>

namespace vexelo {

// A finite value rounded to the nearest integer, halves away from zero, without a fraction
// ("4", not "4.0"). Callers pass finite values only.
std::string roundedSecondsText(double value);

}  // namespace vexelo
