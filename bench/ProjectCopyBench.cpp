// Copying a project and comparing two copies, for one and for ten hours of recording: both
// must cost the same whatever the length, since copies share the recorded arrays.

#include <cstdio>

#include "BenchProjects.h"
#include "BenchUtil.h"
#include "Vexelo/Model/TimelineProject.h"

namespace {

using namespace vexelo;

TimelineProject projectOfHours(int hours) {
    return makeNewRecordingProject(bench::recordingOfHours(hours));
}

}  // namespace

int main() {
    constexpr int rounds = 10000;
    for (int hours : {1, 10}) {
        const TimelineProject project = projectOfHours(hours);
        double copy = bench::bestSeconds(5, [&] {
            for (int i = 0; i < rounds; ++i) {
                TimelineProject c = project;
                bench::keep(c);
            }
        });
        TimelineProject other = project;
        other.playhead = project.playhead;  // a second copy, equal in every field
        bool equal = true;
        double compare = bench::bestSeconds(5, [&] {
            for (int i = 0; i < rounds; ++i) {
                equal = equal && (other == project);
                bench::keep(equal);
            }
        });
        std::printf("%2d hour(s): copy %7.2f us, equality of two copies %7.2f us (%s)\n", hours,
                    copy / rounds * 1e6, compare / rounds * 1e6, equal ? "equal" : "NOT EQUAL");
    }
}
