// Every edit case, applied once through the editor store's entry with the real reducer, on a
// project holding an hour of recording and a full edit around it: clips on the screen, camera,
// microphone, music and voice-over tracks, zoom and punch segments with camera keyframes, titles
// and images, a subtitle track with its transcript, suggestions, redactions and text
// replacements, chapters and the webcam layout lane. Each case gets a payload that names what
// the project holds, so it does its real work. A case runs on a fresh store (its selection or
// other preconditions set up first, untimed) several times; the median apply is kept beside the
// median of the reducer alone. Prints the ten slowest cases, the total, how many cases changed
// the document (so a payload that silently does nothing shows) and the cases that rewrote a
// recorded array. `--all` lists every case.
//
// `--case N` measures case N alone, 200 times, for a profiler. The arrays a case rewrites then
// mostly land on fresh pages, as they do in an editor whose undo history keeps the old ones, so
// the cases that rewrite recorded arrays take several times their figure from the full run, whose
// allocator hands back memory that earlier cases freed.

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "BenchUtil.h"
#include "EditCaseTable.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Reducer/TimelineEditReducer.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace {

using namespace vexelo;
using Op = TimelineEditOperation;
using editcases::EditCase;

constexpr int runs = 9;

// ---- Measuring -------------------------------------------------------------------------------

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// What the reducer said and took in the last apply.
struct ReducerProbe {
    bool reported = false;
    double seconds = 0;
};

struct CaseResult {
    std::size_t number = 0;
    double applySeconds = 0;
    double reduceSeconds = 0;
    bool reported = false;
    // A new revision: the store took the operation as an edit of the document.
    bool edited = false;
    // The project came out different without being an edit: view state only.
    bool viewStateChanged = false;
    std::vector<const char*> rewrittenArrays;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The recorded arrays that no longer share their storage with the project before the edit.
std::vector<const char*> rewrittenArrays(const TimelineProject& before,
                                         const TimelineProject& after) {
    std::vector<const char*> names;
    auto check = [&](const char* name, const auto& a, const auto& b) {
        if (!a.sharesStorageWith(b)) names.push_back(name);
    };
    check("cursorSamples", before.cursorSamples, after.cursorSamples);
    check("clickEvents", before.clickEvents, after.clickEvents);
    check("scrollEvents", before.scrollEvents, after.scrollEvents);
    check("keystrokeEvents", before.keystrokeEvents, after.keystrokeEvents);
    check("activityPoints", before.activityPoints, after.activityPoints);
    check("contextEvents", before.contextEvents, after.contextEvents);
    check("ideEvents", before.ideEvents, after.ideEvents);
    check("browserEvents", before.browserEvents, after.browserEvents);
    check("agentEvents", before.agentEvents, after.agentEvents);
    return names;
}

CaseResult measure(const TimelineProject& project, const EditCase& c, ReducerProbe& probe,
                   const TimelineEditorStoreEnvironment& environment) {
    CaseResult result;
    result.number = c.operation.caseNumber();
    std::vector<double> apply;
    std::vector<double> reduce;
    for (int run = 0; run < runs; ++run) {
        TimelineEditorStore store(project, environment);
        for (const Op& step : c.setup) store.apply(step);
        const TimelineProject before = store.project();
        const auto start = std::chrono::steady_clock::now();
        store.apply(c.operation);
        apply.push_back(secondsSince(start));
        reduce.push_back(probe.seconds);
        if (run == 0) {
            result.reported = probe.reported;
            result.edited = store.project().revision != before.revision;
            result.viewStateChanged = !result.edited && store.project() != before;
            result.rewrittenArrays = rewrittenArrays(before, store.project());
        }
        bench::keep(store);
    }
    result.applySeconds = median(apply);
    result.reduceSeconds = median(reduce);
    return result;
}

std::string joined(const std::vector<const char*>& names) {
    std::string text;
    for (const char* name : names) text += (text.empty() ? "" : ", ") + std::string(name);
    return text;
}

void printCase(const CaseResult& r) {
    const std::string name(TimelineEditOperation::caseName(TimelineEditOperationCase(r.number)));
    std::printf("  %3zu %-38s %9.4f ms %9.4f ms", r.number, name.c_str(), r.applySeconds * 1e3,
                r.reduceSeconds * 1e3);
    if (!r.rewrittenArrays.empty()) std::printf("   rewrote %s", joined(r.rewrittenArrays).c_str());
    std::printf("\n");
}

// "name, name, …" of the results that pass `keep`.
template <class Keep>
std::pair<std::size_t, std::string> namesWhere(const std::vector<CaseResult>& results, Keep keep) {
    std::size_t count = 0;
    std::string text;
    for (const CaseResult& r : results) {
        if (!keep(r)) continue;
        ++count;
        text += (text.empty() ? "" : ", ") +
                std::string(TimelineEditOperation::caseName(TimelineEditOperationCase(r.number)));
    }
    return {count, text};
}

}  // namespace

int main(int argc, char** argv) {
    Logger::setMinimumLevel(LogLevel::fault);  // the bench stores have no preset library folder
    const bool listAll = argc > 1 && std::strcmp(argv[1], "--all") == 0;
    const bool oneCase = argc > 2 && std::strcmp(argv[1], "--case") == 0;

    const TimelineProject project = editcases::editedHourProject();
    const std::vector<EditCase> cases = editcases::makeEditCases(project);
    if (cases.size() != TimelineEditOperation::caseCount) {
        std::printf("the case table has %zu cases, the operation %zu\n", cases.size(),
                    TimelineEditOperation::caseCount);
        return 1;
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (cases[i].operation.caseNumber() != i) {
            std::printf("case %zu of the table is %s\n", i,
                        std::string(cases[i].operation.caseName()).c_str());
            return 1;
        }
    }

    ReducerProbe probe;
    TimelineEditorStoreEnvironment environment;
    environment.reducer = [&probe](TimelineEditContext& context, const TimelineEditOperation& op) {
        const auto start = std::chrono::steady_clock::now();
        probe.reported = reduceTimelineEdit(context, op);
        probe.seconds = secondsSince(start);
        return probe.reported;
    };

    if (oneCase) {
        const std::size_t number = std::strtoul(argv[2], nullptr, 10);
        if (number >= cases.size()) return 1;
        std::vector<double> apply;
        for (int round = 0; round < 200 / runs; ++round)
            apply.push_back(measure(project, cases[number], probe, environment).applySeconds);
        CaseResult r = measure(project, cases[number], probe, environment);
        r.applySeconds = median(apply);
        printCase(r);
        return 0;
    }

    // One untimed pass first, so that the first cases do not pay for cold caches and heap.
    for (const EditCase& c : cases) measure(project, c, probe, environment);
    std::vector<CaseResult> results;
    for (const EditCase& c : cases) results.push_back(measure(project, c, probe, environment));

    std::printf(
        "Every edit case once through the store, on an hour of recording (%zu pointer "
        "samples, %zu keys, %zu scrolls, %zu activity points, %zu clicks); median of %d "
        "runs on a fresh store\n",
        project.cursorSamples.size(), project.keystrokeEvents.size(), project.scrollEvents.size(),
        project.activityPoints.size(), project.clickEvents.size(), runs);
    std::printf("  %3s %-38s %12s %12s\n", "#", "case", "apply", "reducer");
    std::vector<CaseResult> byTime = results;
    std::sort(byTime.begin(), byTime.end(), [](const CaseResult& a, const CaseResult& b) {
        return a.applySeconds > b.applySeconds;
    });
    if (listAll) {
        for (const CaseResult& r : results) printCase(r);
        std::printf("slowest ten:\n");
    }
    for (std::size_t i = 0; i < 10 && i < byTime.size(); ++i) printCase(byTime[i]);

    double apply = 0;
    double reduce = 0;
    for (const CaseResult& r : results) {
        apply += r.applySeconds;
        reduce += r.reduceSeconds;
    }
    std::printf(
        "total of the %zu cases: %.2f ms through the store, %.2f ms of it in the reducer; "
        "median case %.3f ms\n",
        results.size(), apply * 1e3, reduce * 1e3,
        median([&] {
            std::vector<double> all;
            for (const CaseResult& r : results) all.push_back(r.applySeconds);
            return all;
        }()) *
            1e3);

    const auto edited = namesWhere(results, [](const CaseResult& r) { return r.edited; });
    std::printf("changed the document (new revision): %zu of %zu\n", edited.first, results.size());
    const auto viewOnly =
        namesWhere(results, [](const CaseResult& r) { return r.viewStateChanged; });
    std::printf("changed the view state only: %zu (%s)\n", viewOnly.first, viewOnly.second.c_str());
    const auto nothing =
        namesWhere(results, [](const CaseResult& r) { return !r.edited && !r.viewStateChanged; });
    std::printf("changed nothing at all: %zu%s%s%s\n", nothing.first, nothing.first ? " (" : "",
                nothing.second.c_str(), nothing.first ? ")" : "");
    // A case kept in the history that made no edit did not do what its payload asked.
    const auto missed = namesWhere(results, [](const CaseResult& r) {
        return !r.edited &&
               TimelineEditOperation::isRecordedInHistory(TimelineEditOperationCase(r.number)) &&
               r.number != std::size_t(TimelineEditOperationCase::selectBoundaryTransition) &&
               r.number != std::size_t(TimelineEditOperationCase::selectIDEEvent);
    });
    std::printf("edits that made no edit: %zu%s%s%s\n", missed.first, missed.first ? " (" : "",
                missed.second.c_str(), missed.first ? ")" : "");
    const auto hollow =
        namesWhere(results, [](const CaseResult& r) { return r.reported && !r.edited; });
    std::printf("reported a change but left the document as it was: %zu%s%s%s\n", hollow.first,
                hollow.first ? " (" : "", hollow.second.c_str(), hollow.first ? ")" : "");
    const auto rewrote =
        namesWhere(results, [](const CaseResult& r) { return !r.rewrittenArrays.empty(); });
    std::printf("rewrote a recorded array: %zu (%s)\n", rewrote.first, rewrote.second.c_str());
    return 0;
}
