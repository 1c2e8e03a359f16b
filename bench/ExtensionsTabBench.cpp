// The Extensions tab on an hour of recording with 20,000 editor and browser events (at most 30 ms
// to build and lay out its cards on first open), against the same tab on a one-minute recording
// with a few hundred events that shows as many rows: the tab's cost follows its rows, so the
// ratio stays near 1. A section collapsed and opened again (the tab's filter) is timed the same
// way.

#include <QApplication>
#include <cstdio>
#include <memory>

#include "BenchProjects.h"
#include "BenchUtil.h"
#include "Vexelo/Editor/Features/IDE/Views/ActivityInspectorView.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace {

using namespace vexelo;

// Mostly plain cursor moves, the kind the list skips, so finding the recent meaningful events
// walks far back; every 40th event changes the file or the selection.
TimelineProject withActivity(double hours, std::size_t ideCount, std::size_t browserCount) {
    TimelineProject project = makeNewRecordingProject(bench::recordingOfHours(hours, 0.1));
    const double length = project.duration;
    std::vector<IDERecordedEventPayload> ide =
        bench::spreadOver<IDERecordedEventPayload>(length, ideCount, [](std::size_t i, double t) {
            IDERecordedEventPayload e;
            e.t = t;
            e.file = "/work/src/module" + std::to_string(i % 30) + ".cpp";
            e.language = "cpp";
            e.cursorLine = std::int64_t(i % 400);
            if (i % 40 == 0) {
                e.type = "activeEditorChanged";
            } else if (i % 40 == 20) {
                e.type = "selection";
                e.selectedStartLine = std::int64_t(i % 300);
                e.selectedEndLine = std::int64_t(i % 300 + 6);
            } else {
                e.type = "cursorMove";
            }
            return e;
        });
    project.ideEvents = RecordedLane<IDERecordedEventPayload>(std::move(ide));
    std::vector<BrowserRecordedEventPayload> browser =
        bench::spreadOver<BrowserRecordedEventPayload>(
            length, browserCount, [](std::size_t i, double t) {
                BrowserRecordedEventPayload e;
                e.t = t;
                e.eventType = "click";
                e.page.emplace();
                e.page->origin = "https://example.org";
                e.page->title = "Page " + std::to_string(i % 50);
                return e;
            });
    project.browserEvents.assign(std::move(browser));
    // An early event selected: the tab finds it among all of them and lists it too.
    project.selectedIDEEventSignature = project.ideEvents[ideCount / 10].signature();
    return project;
}

struct Figures {
    double open = 0;
    double filter = 0;
};

Figures measure(const TimelineProject& project) {
    TimelineEditorStore store(project);
    ActivityTabState state;
    std::unique_ptr<ActivityInspectorView> tab;
    Figures figures;
    figures.open = bench::bestSeconds(7, [&] {
        tab.reset();
        tab = std::make_unique<ActivityInspectorView>(
            store, state, [](InspectorTab) {}, ActivityInspector::ScreenClipAt{});
        tab->resize(320, 1600);
        tab->show();
        QApplication::processEvents();
    });
    figures.filter = bench::bestSeconds(7, [&] {
        tab->inspector().toggleSectionCollapsed("fileChanges");
        tab->refresh();
        QApplication::processEvents();
    });
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Figures hour = measure(withActivity(1, 15000, 5000));
    const Figures minute = measure(withActivity(1.0 / 60, 600, 40));
    std::printf("extensions tab, hour with 20,000 events, open:   %8.3f ms (at most 30)\n",
                hour.open * 1e3);
    std::printf("extensions tab, one minute with 640 events, open:%8.3f ms\n", minute.open * 1e3);
    std::printf("open ratio, hour / minute:                       %8.2f\n",
                hour.open / minute.open);
    std::printf("section collapse, hour:                          %8.3f ms\n", hour.filter * 1e3);
    std::printf("section collapse, minute:                        %8.3f ms\n", minute.filter * 1e3);
    std::printf("collapse ratio, hour / minute:                   %8.2f\n",
                hour.filter / minute.filter);
    return 0;
}
