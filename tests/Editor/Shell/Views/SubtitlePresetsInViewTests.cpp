/*
 * Lays out the whole editor at two window sizes and checks that each key of the subtitle preset
 * picker is neither clipped by an ancestor nor squeezed below its size hint. One store and one set
 * of analysis passes serve both sizes; they are declared outside the loop, so each view is
 * destroyed before them. The picker is reached through the inspector page and scrolled into view
 * before anything is measured.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QTest>
#include <filesystem>
#include <memory>

#include "../../../Support/OffscreenApplication.h"
#include "Vexelo/Editor/Features/Subtitles/Views/SubtitleStyleCard.h"
#include "Vexelo/Editor/Features/Subtitles/Views/SubtitlesInspectorView.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Shell/Views/TimelineEditorView.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Passes/TimelineAnalysisPasses.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/TimelineEditor/Store/TimelineTaskExecutor.h"
#include "Vexelo/UI/Kit/KelvarPhysicalSegmentedPicker.h"

namespace vexelo {
namespace subtitlepresetsinview {

// The part of `widget` that shows inside every ancestor up to the window, in its own
// coordinates.
QRect shownPart(const QWidget* widget) {
    QRect shown = widget->rect();
    QPoint offset;
    for (const QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        // `offset` is the widget's origin in the current parent's coordinates, so shifting the
        // parent's rectangle by its negative brings it into the widget's own. A key 40 wide at x =
        // 90 in a parent 100 wide sees that parent span -90 to 10, which leaves 10 showing.
        offset += w->pos();
        const QWidget* parent = w->parentWidget();
        if (!parent) break;
        shown &= parent->rect().translated(-offset);
    }
    return shown;
}

TEST(SubtitlePresetsInView, EveryPresetKeyShowsWholeInTheInspector) {
    testsupport::ensureOffscreenApplication<QApplication>("EditorShellViewsTests");
    auto executor = std::make_shared<ManualTaskExecutor>();
    TimelineProject project;
    project.duration = 60;
    TimelineTrack subtitles;
    subtitles.id = "subtitles";
    subtitles.kind = TimelineTrackKind::subtitles;
    subtitles.isVisible = true;
    project.tracks = {subtitles};
    TimelineEditorStore store(project, {.taskExecutor = executor});
    TimelineAnalysisPasses passes(store, {}, executor);
    // The editor's smallest window and a roomy one.
    for (const QSize size : {QSize(1100, 760), QSize(1500, 970)}) {
        SCOPED_TRACE(size.width());
        TimelineEditorView view(store, {.initialSelectedInspectorTab = InspectorTab::subtitles,
                                        .analysisPasses = &passes});
        view.resize(size);
        view.show();
        view.updateState([](TimelineEditorState& s) { s.isAssistantPanelOpen = false; });
        // Runs the pending layout and state updates, so that the geometry read below is settled.
        QApplication::processEvents();
        auto* page =
            dynamic_cast<SubtitlesInspectorView*>(view.inspectorContent(InspectorTab::subtitles));
        ASSERT_NE(page, nullptr);
        KelvarPhysicalSegmentedPicker* presets = page->styleCard()->presetPicker();
        // The page scrolls up and down; bring the presets into its view as a user would.
        for (QWidget* w = presets; w; w = w->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(w)) scroll->ensureWidgetVisible(presets);
        QApplication::processEvents();
        // An unset or non-numeric variable reads as 0, so ordinary runs don't pause.
        if (const int hold = qEnvironmentVariableIntValue("VEXELO_SHELL_HOLD_SECONDS"); hold > 0)
            QTest::qWait(hold * 1000);
        for (int i = 0; i < presets->optionCount(); ++i) {
            SCOPED_TRACE(presets->segment(i)->text().toStdString());
            const QWidget* key = presets->segment(i);
            EXPECT_EQ(shownPart(key), key->rect());
            // A key can lie wholly inside its ancestors and still be too narrow for its text,
            // which the check above would miss.
            EXPECT_GE(key->width(), key->sizeHint().width()) << "the label is not cut";
        }
    }
}

}  // namespace subtitlepresetsinview
}  // namespace vexelo
