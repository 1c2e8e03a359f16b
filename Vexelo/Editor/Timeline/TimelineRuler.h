#pragma once

// The ruler's ticks: about nine major steps over what the viewport shows, each 1, 2 or 5 times
// a power of ten seconds, with minor ticks between and labels at least 48 pt apart.

#include <string>
#include <vector>

namespace vexelo {

struct TimelineRulerTicks {
    double majorStep = 1;
    double minorStep = 0.25;
    // Ascending in (0, duration]; the minor list leaves out the times on a major step.
    std::vector<double> majorTimes;
    std::vector<double> minorTimes;
};

inline constexpr double timelineRulerLabelWidth = 48;

double timelineMinorRulerStep(double majorStep);
// i × step up to the duration (the last one stopped at it), and the duration itself when it
// lies more than a fifth of a step past the last; [duration] when no step fits.
std::vector<double> timelineRulerTickTimes(double step, double duration);
TimelineRulerTicks timelineRulerTicks(double duration, double usableWidth, double contentWidth);

// Label times thinned so that no two are closer than the label width at `contentWidth`; given
// the major step, a label that would read as the one before it (the end, just past the last
// step) is left out.
std::vector<double> timelineRulerLabelTimes(std::vector<double> times, double duration,
                                            double contentWidth, double majorStep = 0);
// "12.3s" below a one-second step, else "1:05" or "1:02:05".
std::string formatRulerTime(double time, double majorStep);
// Where a label's frame starts: centred on its tick, kept inside the content.
double timelineRulerLabelX(double tickX, double contentWidth);

}  // namespace vexelo
