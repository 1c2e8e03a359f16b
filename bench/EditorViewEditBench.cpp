// The editor view on an hour of recording with a coding agent's session of 4000 events: the
// time of one setting edit through the store while the editor view (observers, sidebar, lanes)
// follows the store, against the same edits on a store that nothing watches. The view should
// add little: an edit that leaves the lanes' inputs alone must not rebuild them.

#include <QApplication>
#include <cstdio>

#include "BenchProjects.h"
#include "BenchUtil.h"
#include "Vexelo/Editor/Shell/Views/TimelineEditorView.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace {

using namespace vexelo;

TimelineProject hourWithAgentSession() {
    TimelineProject p = makeNewRecordingProject(bench::recordingOfHours(1));
    std::vector<AgentSessionEvent> events;
    for (int i = 0; i < 4000; ++i) {
        AgentSessionEvent e;
        e.id = Uuid::random();
        e.t = i * 0.9;
        e.endT = e.t + (i % 3) * 0.5;
        e.kind = i % 7 == 0 ? AgentSessionEventKind::prompt : AgentSessionEventKind::toolUse;
        e.depth = i % 4;
        e.label = "Tool call " + std::to_string(i);
        events.push_back(e);
    }
    p.agentEvents = AgentEventLane(events);
    TimelineTrack agent;
    agent.id = "agent";
    agent.kind = TimelineTrackKind::agent;
    std::vector<TimelineTrack> tracks(p.tracks.begin(), p.tracks.end());
    tracks.push_back(agent);
    p.tracks = tracks;
    return p;
}

// Seconds for `edits` volume edits, best of a few runs.
double editSeconds(TimelineEditorStore& store, int edits) {
    return bench::bestSeconds(3, [&] {
        for (int i = 0; i < edits; ++i)
            store.apply(TimelineEditOperation::SetMasterVolume{.value = 0.5 + (i % 2) * 0.25});
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const TimelineProject project = hourWithAgentSession();
    constexpr int edits = 200;

    TimelineEditorStore bare(project);
    TimelineEditorStore watched(project);
    TimelineEditorView view(watched);
    view.resize(1500, 970);
    view.show();
    QApplication::processEvents();

    double bareSeconds = 1e300;
    double viewSeconds = 1e300;
    // Alternated, so a load that comes and goes falls on both.
    for (int round = 0; round < 3; ++round) {
        bareSeconds = std::min(bareSeconds, editSeconds(bare, edits));
        viewSeconds = std::min(viewSeconds, editSeconds(watched, edits));
    }
    std::printf("setting edit, bare store:        %8.3f ms\n", bareSeconds / edits * 1e3);
    std::printf("setting edit, with editor view:  %8.3f ms\n", viewSeconds / edits * 1e3);
    std::printf("ratio view / bare:               %8.2f\n", viewSeconds / bareSeconds);
    return 0;
}
