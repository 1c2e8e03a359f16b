// The edit plan engine on the edited hour: compiling and previewing a plan of 500 operations
// against applying the same edits one by one through a store (the plan side applies every edit
// to one scratch store and normalises the result once, so it should cost at most twice the
// store's own), and describe_operations with no arguments (at most a millisecond).
//
// Two plans: the core one holds clip, project, audio and suggestion operations; the mixed one
// adds subtitles, redactions, zooms and annotations, and is skipped while a family it needs is
// not built.
//
// Then a long plan of title cards applied to a store with a listener, as an editor window's:
// 10,000 operations against 500 (goal: at most 20x the time, and the heap it leaves behind, undo
// history included, at most twice as much per operation).

#include <malloc.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "EditCaseTable.h"
#include "Vexelo/Agent/EditPlans/EditPlanCompilation.h"
#include "Vexelo/Agent/EditPlans/EditPlanPreview.h"
#include "Vexelo/Agent/EditPlans/VexelOperationCatalog.h"
#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace {

using namespace vexelo;
using Type = VexelEditPlanOperationType;

VexelEditPlanOperation operation(Type type, const std::string& parameters) {
    return VexelEditPlanOperation{type, decodeJSONText<VexelJSONValue>(parameters).members()};
}

std::string number(double v) {
    return shortestDecimalText(v);
}

// 500 operations spread over the hour; every fifth one of the mixed plan is of another family.
VexelEditPlan planOf500(const TimelineProject& project, bool mixed) {
    std::vector<std::string> clipIDs;
    for (const TimelineTrackClip& clip : project.trackClips)
        if (clip.trackID == "screen" || clip.trackID == "webcam")
            clipIDs.push_back(clip.id.uuidString());
    VexelEditPlan plan;
    for (int i = 0; i < 500; ++i) {
        const double t = 5.0 + 7.1 * i;
        const std::string clip = clipIDs[static_cast<std::size_t>(i) % clipIDs.size()];
        if (mixed && i % 5 == 4) {
            switch ((i / 5) % 4) {
                case 0:
                    plan.operations.push_back(operation(
                        Type::addSubtitleSegment, R"({"start":)" + number(t) + R"(,"text":"Line )" +
                                                      std::to_string(i) + "\"}"));
                    break;
                case 1:
                    plan.operations.push_back(
                        operation(Type::insertManualRedaction,
                                  R"({"start":)" + number(t) +
                                      R"(,"region":{"x":0.1,"y":0.2,"width":0.3,"height":0.1}})"));
                    break;
                case 2:
                    plan.operations.push_back(
                        operation(Type::addZoomSegment, R"({"time":)" + number(t) + "}"));
                    break;
                default:
                    plan.operations.push_back(operation(
                        Type::addTitleCard, R"({"start":)" + number(t) + R"(,"text":"Step"})"));
                    break;
            }
            continue;
        }
        switch (i % 8) {
            case 0:
                plan.operations.push_back(operation(
                    Type::splitClip, R"({"clipID":")" + clip + R"(","time":)" + number(t) + "}"));
                break;
            case 1:
                plan.operations.push_back(
                    operation(Type::updateClip, R"({"clipID":")" + clip + R"(","speed":1.25})"));
                break;
            case 2:
                plan.operations.push_back(operation(
                    Type::setMasterVolume, R"({"volume":)" + number(0.5 + i % 5 * 0.1) + "}"));
                break;
            case 3:
                plan.operations.push_back(
                    operation(Type::setPlayhead, R"({"time":)" + number(t) + "}"));
                break;
            case 4:
                plan.operations.push_back(operation(
                    Type::setAudio, R"({"eqEnabled":true,"eqLowGain":)" + number(i % 6) + "}"));
                break;
            case 5:
                plan.operations.push_back(operation(
                    Type::setTrimRange,
                    R"({"start":)" + number(t / 10) + R"(,"end":)" + number(3000 + t / 10) + "}"));
                break;
            case 6:
                plan.operations.push_back(
                    operation(Type::setSoundEffects, R"({"category":"zoom","volume":0.4})"));
                break;
            default:
                plan.operations.push_back(operation(
                    Type::insertFrameHold,
                    R"({"trackID":"screen","time":)" + number(t) + R"(,"duration":0.5})"));
                break;
        }
    }
    return plan;
}

void measure(const char* name, const TimelineProject& project, const VexelEditPlan& plan) {
    const TimelineEditorStore target(project);
    EditPlanCompileResult compiled;
    try {
        compiled = compileEditPlanOperations(plan, project);
    } catch (const VexelAgentError& e) {
        std::printf("%s plan: skipped (%s)\n", name, e.what());
        return;
    }
    const double planSeconds = bench::bestSeconds(5, [&] {
        const VexelEditPlanPreview preview = previewEditPlan(plan, target, "bench", "session");
        if (preview.operationCount != static_cast<std::int64_t>(compiled.edits.size()))
            std::printf("unexpected edit count\n");
    });
    double storeSeconds = 1e300;
    for (int run = 0; run < 5; ++run) {
        TimelineEditorStore store(project);
        storeSeconds = std::min(storeSeconds, bench::bestSeconds(1, [&] {
                                    for (const TimelineEditOperation& edit : compiled.edits)
                                        store.apply(edit);
                                }));
    }
    std::printf(
        "%s plan: %zu operations, %zu edits; compile and preview %.1f ms, the same edits "
        "through a store %.1f ms: %.2fx (goal at most 2x)\n",
        name, plan.operations.size(), compiled.edits.size(), planSeconds * 1e3, storeSeconds * 1e3,
        planSeconds / storeSeconds);
}

VexelEditPlan titleCards(int count) {
    VexelEditPlan plan;
    for (int i = 0; i < count; ++i)
        plan.operations.push_back(
            operation(Type::addTitleCard, R"({"start":)" + number(0.25 * (i % 12000)) +
                                              R"(,"end":)" + number(0.25 * (i % 12000) + 0.2) +
                                              R"(,"text":"Card )" + std::to_string(i) + "\"}"));
    return plan;
}

std::size_t heapInUse() {
    return mallinfo2().uordblks;
}

struct LongPlanFigures {
    double seconds = 0;
    double bytesPerOperation = 0;
};

LongPlanFigures applyTitleCards(const TimelineProject& project, int count) {
    const VexelEditPlan plan = titleCards(count);
    LongPlanFigures figures;
    figures.seconds = 1e300;
    for (int run = 0; run < 3; ++run) {
        const std::size_t heapBefore = heapInUse();
        auto store = std::make_unique<TimelineEditorStore>(project);
        int notifications = 0;
        const Subscription subscription =
            store->subscribe([&](const TimelineEditorStoreChanges&) { ++notifications; });
        const double seconds = bench::bestSeconds(1, [&] {
            const VexelEditPlanPreview answer =
                applyEditPlan(plan, *store, "bench", "window", false);
            bench::keep(answer);
        });
        const std::size_t heapAfter = heapInUse();
        if (seconds < figures.seconds) {
            figures.seconds = seconds;
            figures.bytesPerOperation =
                (static_cast<double>(heapAfter) - static_cast<double>(heapBefore)) / count;
        }
        bench::keep(notifications);
    }
    return figures;
}

void measureLongPlan() {
    const TimelineProject project = editcases::editedHourProject();
    const LongPlanFigures short500 = applyTitleCards(project, 500);
    const LongPlanFigures long10000 = applyTitleCards(project, 10000);
    std::printf(
        "title cards applied: 500 in %.1f ms (%.0f bytes kept per operation), 10000 in "
        "%.1f ms (%.0f bytes per operation)\n",
        short500.seconds * 1e3, short500.bytesPerOperation, long10000.seconds * 1e3,
        long10000.bytesPerOperation);
    std::printf("apply10000/apply500 %.2f (goal at most 20)\n",
                long10000.seconds / short500.seconds);
    std::printf("bytesPerOperation10000/bytesPerOperation500 %.2f (goal at most 2)\n",
                long10000.bytesPerOperation / short500.bytesPerOperation);
}

}  // namespace

int main() {
    Logger::setMinimumLevel(LogLevel::fault);
    const TimelineProject project = editcases::editedHourProject();
    measure("Core", project, planOf500(project, false));
    measure("Mixed", project, planOf500(project, true));

    operationCatalog();
    const double describeSeconds =
        bench::bestSeconds(200, [] { describeOperations({}, {}, {}, {}); });
    std::printf("describe_operations with no arguments: %.3f ms (goal at most 1 ms)\n",
                describeSeconds * 1e3);
    const double describeJSONSeconds =
        bench::bestSeconds(200, [] { (void)wireJSONText(describeOperations({}, {}, {}, {})); });
    std::printf("  with its JSON text: %.3f ms\n", describeJSONSeconds * 1e3);

    measureLongPlan();
    return 0;
}
