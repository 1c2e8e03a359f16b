// The import-time planning of a one-hour recording (216,000 pointer samples,
// 20,000 key presses, 50,000 scrolls, 1,200 clicks, context, editor and browser events): its
// activity points, its automatic zoom segments and its automatic spotlights, each against decoding
// the same sidecar from its text, which every import does first.

#include <cmath>
#include <cstdio>
#include <string>

#include "BenchUtil.h"
#include "HourOfTelemetry.h"
#include "Vexelo/Automation/Import/SidecarActivityPoints.h"
#include "Vexelo/Automation/Import/SidecarAutomaticSpotlights.h"
#include "Vexelo/Automation/Import/SidecarAutomaticZoom.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"
#include "Vexelo/Model/AgentSession.h"
#include "Vexelo/Model/TimelineProject.h"

// Runs the import stages once to get their inputs and counts, then times each stage alone on those
// same inputs. Decoding is timed in the same way and serves as the yardstick for the other three.
int main() {
    using namespace vexelo;
    const RecordingTelemetrySidecar sidecar = bench::hourOfTelemetry();
    // Encoded once, outside the timed code, so that the decode figure holds parsing only and not
    // the writing of the text.
    const std::string text = sidecar.encodedText();
    const double duration = 3600;
    TimelineProject project;
    const std::vector<AgentSessionEvent> noAgentEvents;

    // Each stage feeds the next: the points go into the zoom planning, and the zoom segments into
    // the spotlights. Because these results are kept and reused below, a stage's time does not
    // include that of the stages before it.
    const auto points = SidecarResolver::activityPoints(sidecar);
    const auto zooms =
        SidecarResolver::automaticZoomSegments(sidecar, points, noAgentEvents, duration);
    const auto spotlights = SidecarResolver::automaticSpotlights(sidecar, zooms, project, duration);

    const int runs = 5;
    const double decode =
        bench::bestSeconds(runs, [&] { bench::keep(RecordingTelemetrySidecar::decode(text)); });
    const double activity =
        bench::bestSeconds(runs, [&] { bench::keep(SidecarResolver::activityPoints(sidecar)); });
    // The points are passed in ready-made, so this figure must be added to the one for activity
    // points to get the cost of zoom planning from a decoded sidecar.
    const double zoom = bench::bestSeconds(runs, [&] {
        bench::keep(
            SidecarResolver::automaticZoomSegments(sidecar, points, noAgentEvents, duration));
    });
    const double spotlight = bench::bestSeconds(runs, [&] {
        bench::keep(SidecarResolver::automaticSpotlights(sidecar, zooms, project, duration));
    });

    std::printf(
        "one-hour telemetry: %.1f MB of sidecar text; %zu activity points, %zu zoom "
        "segments, %zu spotlights\n",
        text.size() / 1e6, points.size(), zooms.size(), spotlights.size());
    std::printf("baseline: decoding the sidecar  %8.1f ms\n", decode * 1e3);
    // A ratio below 1 means that the stage costs less than the decode: 20 ms against a decode of
    // 400 ms prints as 0.050x.
    std::printf("activity points                 %8.1f ms   %.3fx the decode\n", activity * 1e3,
                activity / decode);
    std::printf("automatic zoom (with planner)   %8.1f ms   %.3fx the decode\n", zoom * 1e3,
                zoom / decode);
    std::printf("automatic spotlights            %8.1f ms   %.3fx the decode\n", spotlight * 1e3,
                spotlight / decode);
    return 0;
}
