// The edit plan engine on the edited hour: compiling and previewing a plan of 500 operations
// against applying the same edits one by one through a store (the plan side applies every edit
// to one scratch store and normalises the result once, so it should cost at most twice the
// store's own), and describe_operations with no arguments (at most a millisecond).
//
// Two plans: the core one holds clip, project, audio and suggestion operations; the mixed one
// adds subtitles, redactions, zooms and annotations, and is skipped while a family it needs is
// not built.
//
// Then long plans of one family each (title cards, chapters, cursor visibility, 3D punches, webcam
// layouts) applied to a fresh store with a listener, as an editor window's: 10,000 operations
// against 500 (goal: at most 20x the time, and the heap it leaves behind, undo history included,
// at most twice as much per operation). What is timed is the first application, the one a user
// waits for; the title cards are also timed as the best of three, as they were before.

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

// The parameters arrive as the text of a JSON object and only its members are kept. Callers splice
// values into that text by hand, so a string put in must need no JSON escaping; clip identifiers
// in UUID form and the fixed titles here meet that.
VexelEditPlanOperation operation(Type type, const std::string& parameters) {
    return VexelEditPlanOperation{type, decodeJSONText<VexelJSONValue>(parameters).members()};
}

// The result goes into the JSON text without quotes, so it has to read as a JSON number.
std::string number(double v) {
    return shortestDecimalText(v);
}

// 500 operations spread over the hour; every fifth one of the mixed plan is of another family.
VexelEditPlan planOf500(const TimelineProject& project, bool mixed) {
    // Only clips of the screen and webcam tracks take part. The project must hold at least one,
    // since the list's size is the divisor when a clip is picked below.
    std::vector<std::string> clipIDs;
    for (const TimelineTrackClip& clip : project.trackClips)
        if (clip.trackID == "screen" || clip.trackID == "webcam")
            clipIDs.push_back(clip.id.uuidString());
    VexelEditPlan plan;
    for (int i = 0; i < 500; ++i) {
        // The times run from 5 s for the first operation to 5 + 7.1 * 499 = 3547.9 s for the last,
        // so they stay inside the hour.
        const double t = 5.0 + 7.1 * i;
        const std::string clip = clipIDs[static_cast<std::size_t>(i) % clipIDs.size()];
        // Takes 100 of the 500 indices (4, 9, 14 and so on), and dividing by 5 turns them into 0,
        // 1, 2, so the four families take turns with 25 operations each: 4 is a subtitle, 9 a
        // redaction, 14 a zoom, 19 a title card and 24 a subtitle again.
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
            // Without this the index would add a core operation too, and the mixed plan would no
            // longer have the same 500 operations as the core one.
            continue;
        }
        // The cycle of 8 shares no factor with the 5 above, so in the mixed plan the replaced
        // operations are drawn from all eight core kinds rather than from the same few.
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
                // The remainder is taken before the multiplication, so the volume steps through
                // 0.5 to 0.9; index 2 gives 0.5 + 2 * 0.1 = 0.7.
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
                // Both ends move together, so the trimmed range stays 3000 s long while it slides:
                // index 5 has t = 40.5 and gives 4.05 to 3004.05, index 493 gives 350.53 to
                // 3350.53.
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

// Compares two ways of making the same edits. The plan is compiled once outside the timing, both
// to find out whether it can be compiled at all and to get the edits that the store side replays.
void measure(const char* name, const TimelineProject& project, const VexelEditPlan& plan) {
    const TimelineEditorStore target(project);
    EditPlanCompileResult compiled;
    try {
        // A VexelAgentError means that the plan is reported as skipped and nothing is timed;
        // another kind of exception is not caught here.
        compiled = compileEditPlanOperations(plan, project);
    } catch (const VexelAgentError& e) {
        std::printf("%s plan: skipped (%s)\n", name, e.what());
        return;
    }
    // The preview is given the plan itself, not the compiled edits. The target store is const, so
    // one store serves all five runs.
    const double planSeconds = bench::bestSeconds(5, [&] {
        const VexelEditPlanPreview preview = previewEditPlan(plan, target, "bench", "session");
        // The count is checked against the compiled edits, not the plan's operations. A mismatch
        // prints a line and the measurement goes on.
        if (preview.operationCount != static_cast<std::int64_t>(compiled.edits.size()))
            std::printf("unexpected edit count\n");
    });
    // Larger than any real time, so the first run replaces it.
    double storeSeconds = 1e300;
    for (int run = 0; run < 5; ++run) {
        // Applying edits changes the store, so each run needs a new one; a second pass would meet
        // clips already split and held. It is built outside the timed lambda, which keeps its
        // construction out of the store's figure, and that is why the best of five is taken by
        // this loop and not by bestSeconds.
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

// A new family needs a case in longPlan and a row in one of the two tables below; without the row
// it is never measured.
enum class Family {
    titleCard,
    chapter,
    cursorVisibility,
    punch3D,
    webcamLayout,
    visualAsset,
    annotationPreset,
    splitClip,
    duplicateClip,
};

struct FamilyRow {
    Family family;
    const char* name;
};

// These are measured at 500 and 10,000 operations, with no handler around them: an error in
// applying one ends the whole run, while a family of the second table is merely skipped.
constexpr FamilyRow longPlanFamilies[] = {
    {Family::titleCard, "title cards"},
    {Family::chapter, "chapters"},
    {Family::cursorVisibility, "cursor visibility segments"},
    {Family::punch3D, "3D punches"},
    {Family::webcamLayout, "webcam layout segments"},
};

// The other families a plan can grow, measured on 500 against 2,000 operations (a linear cost
// gives 4).
constexpr FamilyRow otherFamilies[] = {
    {Family::visualAsset, "placed images"},
    {Family::annotationPreset, "annotation presets"},
    {Family::splitClip, "clip splits"},
    {Family::duplicateClip, "clip duplicates"},
};

// `count` operations of one family, a quarter second apart over the hour (splits from the clip's
// end back, so that each one cuts the part that keeps the clip's id).
VexelEditPlan longPlan(const TimelineProject& project, Family family, int count) {
    // The first image and the first annotation are looked up whichever family is asked for, so the
    // project needs at least one of each even for a plan of chapters.
    const std::string image = project.visualAssetLibrary.front().id.uuidString();
    const std::string annotation = project.annotations.front().id.uuidString();
    // The longest screen clip, cut at `count` times inside it from its end back.
    const TimelineTrackClip* longest = nullptr;
    // Of clips of equal length the first wins. The pointer refers into the project's own list and
    // is read without a check afterwards, so the project must have a screen clip and stay
    // unchanged while the plan is built.
    for (const TimelineTrackClip& clip : project.trackClips)
        if (clip.trackID == "screen" &&
            (!longest || clip.end - clip.start > longest->end - longest->start))
            longest = &clip;
    const std::string screenClip = longest->id.uuidString();
    // Dividing by one more than the count keeps every cut strictly inside the clip. For a clip
    // from 0 to 100 s and 4 cuts the step is 20, and the cuts fall at 80, 60, 40 and 20.
    const double splitStep = (longest->end - longest->start) / (count + 1);
    VexelEditPlan plan;
    for (int i = 0; i < count; ++i) {
        // The times wrap to 0 after 12,000 operations, which is 3000 s; the largest plan here has
        // 10,000 and ends at 2499.75 s, so no time repeats.
        const double t = 0.25 * (i % 12000);
        // A length of 0.2 s in steps of 0.25 s leaves a gap of 0.05 s, so title cards and cursor
        // segments do not overlap: 0 to 0.2, then 0.25 to 0.45.
        const std::string at = number(t), until = number(t + 0.2), n = std::to_string(i);
        switch (family) {
            case Family::titleCard:
                plan.operations.push_back(operation(
                    Type::addTitleCard,
                    R"({"start":)" + at + R"(,"end":)" + until + R"(,"text":"Card )" + n + "\"}"));
                break;
            case Family::chapter:
                plan.operations.push_back(operation(
                    Type::addChapter, R"({"time":)" + at + R"(,"title":"Chapter )" + n + "\"}"));
                break;
            case Family::cursorVisibility:
                plan.operations.push_back(
                    operation(Type::addCursorVisibilitySegment,
                              R"({"start":)" + at + R"(,"end":)" + until + "}"));
                break;
            case Family::punch3D:
                plan.operations.push_back(
                    operation(Type::addPunch3DSegment, R"({"time":)" + at + "}"));
                break;
            case Family::webcamLayout:
                plan.operations.push_back(
                    operation(Type::addWebcamLayoutSegment, R"({"time":)" + at + "}"));
                break;
            case Family::visualAsset:
                // Unlike the segments above, each image lasts 2 s with a new one every 0.25 s, so
                // about eight overlap at a time.
                plan.operations.push_back(
                    operation(Type::addVisualAsset, R"({"assetID":")" + image + R"(","start":)" +
                                                        at + R"(,"end":)" + number(t + 2) + "}"));
                break;
            case Family::annotationPreset:
                plan.operations.push_back(operation(
                    Type::addAnnotationPreset,
                    R"({"annotationID":")" + annotation + R"(","title":"Preset )" + n + "\"}"));
                break;
            case Family::splitClip:
                plan.operations.push_back(operation(
                    Type::splitClip, R"({"clipID":")" + screenClip + R"(","time":)" +
                                         number(longest->end - splitStep * (i + 1)) + "}"));
                break;
            case Family::duplicateClip:
                // The source is the same clip each time, so only the number of clips grows from
                // one operation to the next.
                plan.operations.push_back(
                    operation(Type::duplicateClip, R"({"clipID":")" + screenClip + "\"}"));
                break;
        }
    }
    return plan;
}

// Bytes in blocks that malloc has handed out and not got back, as glibc counts them for its
// arenas; blocks it maps separately are in another field. Only the difference between two readings
// is used.
std::size_t heapInUse() {
    return mallinfo2().uordblks;
}

// Both figures come from the same run, the fastest one, so the bytes are not a minimum of their
// own.
struct LongPlanFigures {
    double seconds = 0;
    double bytesPerOperation = 0;
};

// The plan applied to `runs` fresh stores in turn; the fastest run counts.
LongPlanFigures applyLongPlan(const TimelineProject& project, Family family, int count, int runs) {
    // Built once, before the first heap reading, so the plan's own memory and the cost of writing
    // its JSON count in neither figure.
    const VexelEditPlan plan = longPlan(project, family, count);
    LongPlanFigures figures;
    figures.seconds = 1e300;
    for (int run = 0; run < runs; ++run) {
        // Read before the store exists, so what the store allocates when constructed is included.
        // That fixed part is divided by the count and weighs more per operation at 500 than at
        // 10,000.
        const std::size_t heapBefore = heapInUse();
        auto store = std::make_unique<TimelineEditorStore>(project);
        int notifications = 0;
        // The subscription has to be held in a variable for as long as the listener should stay.
        // Being declared after the store and the counter, it is destroyed before both, and the
        // captured reference stays valid.
        const Subscription subscription =
            store->subscribe([&](const TimelineEditorStoreChanges&) { ++notifications; });
        // One run only, because a second would apply the plan to a store that already holds its
        // edits. The answer is released inside the lambda, so its memory is gone before the next
        // heap reading.
        const double seconds = bench::bestSeconds(1, [&] {
            const VexelEditPlanPreview answer =
                applyEditPlan(plan, *store, "bench", "window", false);
            bench::keep(answer);
        });
        // Must be read while the store is still alive, or the undo history it holds would be
        // missing from the figure.
        const std::size_t heapAfter = heapInUse();
        if (seconds < figures.seconds) {
            figures.seconds = seconds;
            // Converted before subtracting: the readings are unsigned, and a heap that shrank
            // would otherwise wrap to a huge number.
            figures.bytesPerOperation =
                (static_cast<double>(heapAfter) - static_cast<double>(heapBefore)) / count;
        }
        bench::keep(notifications);
    }
    return figures;
}

std::string loadAverage() {
    // The question mark stays when the file cannot be opened, as on a system without it; a failed
    // read gives an empty text instead.
    char text[64] = "?";
    if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (!std::fgets(text, sizeof text, file)) text[0] = 0;
        std::fclose(file);
    }
    std::string load(text);
    // Keeps the first of the averages, the one over the last minute: "0.52 0.48 0.44 1/523 4321"
    // becomes "0.52". Without a space the whole text is returned.
    return load.substr(0, load.find(' '));
}

void printLongPlan(const char* name, const char* how, const LongPlanFigures& short500,
                   const LongPlanFigures& long10000) {
    std::printf(
        "%s applied (%s): 500 in %.1f ms (%.0f bytes kept per operation), 10000 in %.1f ms "
        "(%.0f bytes per operation), load %s\n",
        name, how, short500.seconds * 1e3, short500.bytesPerOperation, long10000.seconds * 1e3,
        long10000.bytesPerOperation, loadAverage().c_str());
    // The long plan has 20 times the operations, so 20 is what a strictly linear cost gives, and a
    // quadratic one would come near 400.
    std::printf("  %s apply10000/apply500 %.2f (goal at most 20)\n", name,
                long10000.seconds / short500.seconds);
    // Already per operation, so memory that grows linearly gives about 1 here, not 20.
    std::printf("  %s bytesPerOperation10000/bytesPerOperation500 %.2f (goal at most 2)\n", name,
                long10000.bytesPerOperation / short500.bytesPerOperation);
}

void measureLongPlans() {
    const TimelineProject project = editcases::editedHourProject();
    for (const FamilyRow& row : longPlanFamilies) {
        const LongPlanFigures short500 = applyLongPlan(project, row.family, 500, 1);
        const LongPlanFigures long10000 = applyLongPlan(project, row.family, 10000, 1);
        printLongPlan(row.name, "first application", short500, long10000);
    }
    // The fastest of three fresh stores, so costs met only on the first pass through the code drop
    // out of this figure.
    const LongPlanFigures short500 = applyLongPlan(project, Family::titleCard, 500, 3);
    const LongPlanFigures long10000 = applyLongPlan(project, Family::titleCard, 10000, 3);
    printLongPlan("title cards", "best of three", short500, long10000);

    for (const FamilyRow& row : otherFamilies) {
        // Declared outside the try so that they can be printed after it. If the 2,000 operations
        // fail, the figures for 500 are dropped with them.
        LongPlanFigures figures500, figures2000;
        try {
            figures500 = applyLongPlan(project, row.family, 500, 1);
            figures2000 = applyLongPlan(project, row.family, 2000, 1);
        } catch (const VexelAgentError& e) {
            std::printf("%s: skipped (%s)\n", row.name, e.what());
            continue;
        }
        std::printf(
            "%s applied (first application): 500 in %.1f ms (%.0f bytes kept per operation), "
            "2000 in %.1f ms (%.0f bytes per operation), load %s\n",
            row.name, figures500.seconds * 1e3, figures500.bytesPerOperation,
            figures2000.seconds * 1e3, figures2000.bytesPerOperation, loadAverage().c_str());
        std::printf("  %s apply2000/apply500 %.2f (linear: 4)\n", row.name,
                    figures2000.seconds / figures500.seconds);
    }
}

}  // namespace

int main() {
    // Keeps lesser log messages out of the timed code and from between the printed figures.
    Logger::setMinimumLevel(LogLevel::fault);
    const TimelineProject project = editcases::editedHourProject();
    measure("Core", project, planOf500(project, false));
    measure("Mixed", project, planOf500(project, true));

    // Called once untimed, so that anything it sets up on first use is not charged to the timings
    // below.
    operationCatalog();
    const double describeSeconds =
        bench::bestSeconds(200, [] { describeOperations({}, {}, {}, {}); });
    std::printf("describe_operations with no arguments: %.3f ms (goal at most 1 ms)\n",
                describeSeconds * 1e3);
    // Describes the operations again as well as writing them out, so the cost of the text alone is
    // this figure less the one above.
    const double describeJSONSeconds =
        bench::bestSeconds(200, [] { (void)wireJSONText(describeOperations({}, {}, {}, {})); });
    std::printf("  with its JSON text: %.3f ms\n", describeJSONSeconds * 1e3);

    measureLongPlans();
    return 0;
}
