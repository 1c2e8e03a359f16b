#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include "EditorFixtures.h"
#include "Vexelo/App/Onboarding/Tour/TutorialCoordinator.h"
#include "Vexelo/App/Onboarding/Tour/Views/TutorialOverlay.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Shell/Views/TimelineEditorView.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarControlAnimation.h"

namespace vexelo {
namespace {

QApplication& editorTourApplication() {
    // Never destroyed: tearing Qt down during static destruction is not safe.
    static QApplication* application = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "AppOnboardingTourEditorTests";
        static char* argv[] = {name, nullptr};
        auto* app = new QApplication(argc, argv);
        // The sidebar fades in along a spring; the test reads it where it ends.
        setKelvarAnimationsEnabled(false);
        return app;
    }();
    return *application;
}

// The tour finds the editor's controls by the names the editor gives them: the real editor view
// must carry every one, where the user sees it.
TEST(EditorTutorialAnchors, TheEditorViewCarriesEveryAnchorOfTheEditorSteps) {
    editorTourApplication();
    fixtures::EditorFixture fixture = fixtures::makeEditorFixture();
    for (TimelineTrack& track : fixture.project.tracks) track.isVisible = true;
    TimelineEditorStore store(fixture.project);
    TimelineEditorView editor(store);
    editor.resize(1500, 970);
    editor.show();
    QApplication::processEvents();

    // The assistant takes the inspector's place, tabs and all.
    editor.updateState([](TimelineEditorState& s) { s.isAssistantPanelOpen = true; });
    QApplication::processEvents();
    EXPECT_EQ(editorTutorialAnchors(&editor).count(TutorialAnchorID::privacyInspector), 0u);
    editor.updateState([](TimelineEditorState& s) { s.isAssistantPanelOpen = false; });
    QApplication::processEvents();

    const TutorialAnchorRects anchors = editorTutorialAnchors(&editor);
    const QRectF view(QPointF(0, 0), QSizeF(editor.size()));
    using A = TutorialAnchorID;
    for (A anchor : {A::editorPreview, A::timelineClips, A::zoomLane, A::privacyInspector,
                     A::backgroundAndRatio}) {
        ASSERT_EQ(anchors.count(anchor), 1u) << rawValue(anchor);
        const QRectF rect = anchors.at(anchor);
        EXPECT_TRUE(view.contains(rect) && rect.width() > 1 && rect.height() > 1)
            << rawValue(anchor);
    }
    // The preview above the lanes; the clips' row above the zoom lane's, both across the canvas.
    EXPECT_LT(anchors.at(A::editorPreview).bottom(), anchors.at(A::timelineClips).top());
    EXPECT_LE(anchors.at(A::timelineClips).bottom(), anchors.at(A::zoomLane).top());
    EXPECT_GT(anchors.at(A::timelineClips).width(), 600);
    // The two tabs are buttons of the rail, one above the other.
    EXPECT_EQ(anchors.at(A::privacyInspector).size(), anchors.at(A::backgroundAndRatio).size());
    EXPECT_LT(anchors.at(A::privacyInspector).width(), 80);
    EXPECT_NE(anchors.at(A::privacyInspector).top(), anchors.at(A::backgroundAndRatio).top());

    // Hiding the zoom lane takes its anchor away: the step's card then stands in the middle.
    QTemporaryDir folder;
    QSettings settings(folder.filePath(QStringLiteral("tour.ini")), QSettings::IniFormat);
    TutorialCoordinator tour(&settings);
    TutorialOverlay overlay(&editor, TutorialSurface::editor, tour, editorTutorialAnchors);
    tour.restart();
    tour.setCurrentStepIndex(6);
    ASSERT_TRUE(overlay.placement().spotlight);
    for (TimelineTrack& track : fixture.project.tracks)
        if (track.kind == TimelineTrackKind::zoom)
            store.apply(TimelineEditOperation::ToggleTrackVisibility{track.id});
    QApplication::processEvents();
    overlay.refresh();
    EXPECT_FALSE(overlay.placement().spotlight);
}

}  // namespace
}  // namespace vexelo
