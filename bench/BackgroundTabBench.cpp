// The Background tab on an hour of recording: the time to build and first lay out its cards (the
// first open of the tab, at most 30 ms), what reading the pictures a full history names costs
// when a picture is taken, and one frame-slider edit through the store with the tab
// following, against the same edit on a store that nothing watches.

#include <QApplication>
#include <cstdio>
#include <memory>

#include "BenchProjects.h"
#include "BenchUtil.h"
#include "Vexelo/Editor/Features/Background/BackgroundImageCleanup.h"
#include "Vexelo/Editor/Features/Background/Views/BackgroundInspectorView.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

int main(int argc, char** argv) {
    using namespace vexelo;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TimelineProject project = makeNewRecordingProject(bench::recordingOfHours(1));
    project.backgroundSettings.isEnabled = true;
    project.backgroundSettings.mode = TimelineBackgroundMode::gradient;
    TimelineEditorStore store(project);
    BackgroundTabState state;
    InspectorDisclosureSectionSet sections;
    QObject owner;

    std::unique_ptr<BackgroundInspectorView> tab;
    const double openSeconds = bench::bestSeconds(5, [&] {
        tab.reset();
        tab = std::make_unique<BackgroundInspectorView>(store, state, sections, owner);
        tab->resize(300, 1400);
        tab->show();
        QApplication::processEvents();
    });

    constexpr int edits = 200;
    TimelineEditorStore bare(project);
    const auto editSeconds = [&](TimelineEditorStore& s) {
        return bench::bestSeconds(3, [&] {
            for (int i = 0; i < edits; ++i)
                s.apply(TimelineEditOperation::SetBackgroundPadding{.value = 0.05 + (i % 2) * 0.1});
        });
    };
    double bareSeconds = 1e300;
    double tabSeconds = 1e300;
    for (int round = 0; round < 3; ++round) {
        bareSeconds = std::min(bareSeconds, editSeconds(bare));
        tabSeconds = std::min(tabSeconds, editSeconds(store));
    }
    // A picture taken reads the picture every version of a full history names.
    for (int i = 0; i < 200; ++i)
        store.apply(TimelineEditOperation::SetBackgroundBlur{.value = (i % 50) / 50.0});
    const double inUseSeconds = bench::bestSeconds(3, [&] {
        bench::keep(backgroundImagesInUse(store, BackgroundImageVersions::withHistory).size());
    });
    std::printf("pictures in use, 200 versions:    %8.3f ms\n", inUseSeconds * 1e3);
    std::printf("background tab, first open:       %8.3f ms (at most 30)\n", openSeconds * 1e3);
    std::printf("padding edit, bare store:         %8.3f ms\n", bareSeconds / edits * 1e3);
    std::printf("padding edit, with the tab:       %8.3f ms\n", tabSeconds / edits * 1e3);
    return 0;
}
