// One setting edit through the editor store (copy, reduce, selection sync, undo snapshot) on a
// project holding an hour of recording, and the memory that 200 undo snapshots of such edits
// hold: the snapshots share the recorded arrays, so they must cost far less than a project each.

#include <malloc.h>

#include <cstdio>

#include "BenchUtil.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/TimelineEditorStore.h"

namespace {

using namespace vexelo;

TimelineProject projectOfOneHour() {
    TimelineRecordingImportValues r;
    r.duration = 3600.0;
    r.pixelSize = CanvasSize{2880, 1800};
    std::vector<TimelineCursorSample> samples(216000);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i].t = i / 60.0;
    r.cursorSamples = CowArray<TimelineCursorSample>(std::move(samples));
    r.keystrokeEvents = CowArray<TimelineKeystrokeEvent>(std::vector<TimelineKeystrokeEvent>(20000));
    r.scrollEvents = CowArray<TimelineScrollEvent>(std::vector<TimelineScrollEvent>(50000));
    r.activityPoints = CowArray<TimelineActivityPoint>(std::vector<TimelineActivityPoint>(30000));
    r.clickEvents = CowArray<TimelineClickEvent>(std::vector<TimelineClickEvent>(5000));
    return makeNewRecordingProject(r);
}

bool setMasterVolume(TimelineEditContext& context, const TimelineEditOperation& operation) {
    TimelineProject& project = context.project;
    const auto* p = operation.payloadIf<TimelineEditOperation::SetMasterVolume>();
    if (!p) return false;
    project.masterVolume = p->value;
    return true;
}

// Bytes the allocator has handed out and not got back, mapped blocks included.
std::size_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

TimelineEditorStoreEnvironment benchEnvironment() {
    TimelineEditorStoreEnvironment e;
    e.reducer = setMasterVolume;
    return e;
}

}  // namespace

int main() {
    Logger::setMinimumLevel(LogLevel::fault);  // the bench store has no preset library folder

    const std::size_t empty = heapInUse();
    const TimelineProject project = projectOfOneHour();
    const std::size_t projectBytes = heapInUse() - empty;

    constexpr int edits = 200;
    double seconds;
    {
        TimelineEditorStore store(project, benchEnvironment());
        int n = 0;
        seconds = bench::bestSeconds(5, [&] {
            for (int i = 0; i < edits; ++i)
                store.apply(TimelineEditOperation::SetMasterVolume{.value = ++n * 1e-6});
        });
        if (store.undoStack().size() != TimelineEditorStore::maxHistoryDepth)
            std::printf("unexpected undo depth %zu\n", store.undoStack().size());
    }

    std::size_t historyBytes;
    {
        TimelineEditorStore store(project, benchEnvironment());
        const std::size_t before = heapInUse();
        for (int i = 1; i <= edits; ++i)
            store.apply(TimelineEditOperation::SetMasterVolume{.value = i * 1e-3});
        historyBytes = heapInUse() - before;
        bench::keep(store);
    }

    std::printf("one setting edit through the store (1 hour of recording): %.2f us\n",
                seconds / edits * 1e6);
    std::printf("200 undo snapshots after 200 setting edits: %zu bytes = %.4fx one project "
                "(%zu bytes; goal under 1.2x)\n",
                historyBytes, double(historyBytes) / double(projectBytes), projectBytes);
}
