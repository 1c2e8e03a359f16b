// A tab's first open as a user meets it: the editor on an hour of recording with 20,000 editor
// and browser events shows one tab, then the user picks another, and the time from the pick to
// the shown page (build, layout and paint) is what they wait for. Each figure is the first open
// in a fresh process, the median of five processes, never the fastest of several builds in one.
// Printed against the goal of 30 ms as `name/goal R`.
// "--once TAB" runs one first open in this process and prints its milliseconds.

#include <QApplication>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchProjects.h"
#include "BenchUtil.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Shell/Views/TimelineEditorView.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace {

using namespace vexelo;

TimelineProject editedHourWithEvents() {
    TimelineProject project = makeNewRecordingProject(bench::recordingOfHours(1, 0.1));
    const double length = project.duration;
    project.ideEvents = RecordedLane<IDERecordedEventPayload>(
        bench::spreadOver<IDERecordedEventPayload>(length, 15000, [](std::size_t i, double t) {
            IDERecordedEventPayload e;
            e.t = t;
            e.file = "/work/src/module" + std::to_string(i % 30) + ".cpp";
            e.language = "cpp";
            e.cursorLine = std::int64_t(i % 400);
            e.type = i % 40 == 0 ? "activeEditorChanged" : "cursorMove";
            return e;
        }));
    project.browserEvents.assign(
        bench::spreadOver<BrowserRecordedEventPayload>(length, 5000, [](std::size_t i, double t) {
            BrowserRecordedEventPayload e;
            e.t = t;
            e.eventType = "click";
            e.page.emplace();
            e.page->origin = "https://example.org";
            e.page->title = "Page " + std::to_string(i % 50);
            return e;
        }));
    project.backgroundSettings.isEnabled = true;
    project.backgroundSettings.mode = TimelineBackgroundMode::gradient;
    return project;
}

double firstOpenMilliseconds(InspectorTab tab) {
    TimelineEditorStore store(editedHourWithEvents());
    TimelineEditorView view(store, {.initialSelectedInspectorTab = InspectorTab::camera});
    view.resize(1400, 900);
    view.show();
    view.updateState([](TimelineEditorState& s) { s.isAssistantPanelOpen = false; });
    // Everything the window does at its opening is done before the pick.
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    const auto start = std::chrono::steady_clock::now();
    view.updateState([tab](TimelineEditorState& s) { s.selectedInspectorTab = tab; });
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    view.repaint();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    bench::keep(view.inspectorContent(tab) != nullptr);
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::pair<const char*, InspectorTab> tabs[] = {{"background", InspectorTab::background},
                                                         {"extensions", InspectorTab::ide}};
    if (argc > 2 && std::string(argv[1]) == "--once") {
        for (const auto& [name, tab] : tabs)
            if (argv[2] == std::string(name)) {
                std::printf("%.3f\n", firstOpenMilliseconds(tab));
                return 0;
            }
        return 2;
    }
    for (const auto& [name, tab] : tabs) {
        std::vector<double> runs;
        for (int i = 0; i < 5; ++i) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--once"), QString::fromUtf8(name)});
            child.waitForFinished(120000);
            bool ok = false;
            const double ms =
                child.readAllStandardOutput().trimmed().split('\n').last().toDouble(&ok);
            if (ok) runs.push_back(ms);
        }
        if (runs.empty()) {
            std::printf("%s tab: no run finished\n", name);
            continue;
        }
        std::sort(runs.begin(), runs.end());
        const double median = runs[runs.size() / 2];
        std::printf("%s tab, first open after another tab: median %.1f ms (%.1f-%.1f)\n", name,
                    median, runs.front(), runs.back());
        std::printf("%s-first-open/goal %.2f\n", name, median / 30.0);
    }
    return 0;
}
