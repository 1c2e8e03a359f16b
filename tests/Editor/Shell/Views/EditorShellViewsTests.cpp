/*
 * Builds real editor windows on temporary projects and checks them as a user meets them: pane
 * geometry, painted pixels, fades, focus scrolling, dragging, dropping and menus. A test of the
 * whole editor makes a project, gives it to a store, puts a view on that store, sizes and shows
 * it, and turns the event loop so that layout and painting settle before anything is measured.
 * Input then goes in through sent events or state updates, and results are read back from the
 * widgets, the view's state or the store's project. Locals are declared in the order store,
 * analysis passes, view, so that the view goes first at the end of a test. Smaller tests at the
 * end drive the menu, tab shape, LED strip and timeline card on their own.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <set>

#include "../../../Automation/Import/ImportPackageFixture.h"
#include "ShellJourneySupport.h"
#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Editor/Features/Background/Views/BackgroundInspectorView.h"
#include "Vexelo/Editor/Inspector/Views/InspectorFocusScroll.h"
#include "Vexelo/Editor/Inspector/Views/InspectorTabShapes.h"
#include "Vexelo/Editor/Session/EditorSplitLayout.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Shell/Views/EditorShellPanes.h"
#include "Vexelo/Editor/Shell/Views/TimelineEditorView.h"
#include "Vexelo/Editor/Timeline/TimelineSelectionRules.h"
#include "Vexelo/Editor/Timeline/Views/AgentEventsLaneView.h"
#include "Vexelo/Editor/Timeline/Views/TimelineCanvasView.h"
#include "Vexelo/Editor/Timeline/Views/TimelineLaneLEDStrip.h"
#include "Vexelo/Editor/Timeline/Views/TimelineNativeContextMenu.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Passes/TimelineAnalysisPasses.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/TimelineEditor/Store/TimelineTaskExecutor.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {
namespace {

// The lane view is not a QObject class of its own, so findChild cannot tell it apart.
AgentEventsLaneView* agentLaneIn(QWidget* canvas) {
    // Tries the C++ type of each descendant in turn and returns the first match. With no agent
    // lane on the canvas the result is null, so callers assert on it before use.
    for (QWidget* child : canvas->findChildren<QWidget*>())
        if (auto* lane = dynamic_cast<AgentEventsLaneView*>(child)) return lane;
    return nullptr;
}

namespace fs = std::filesystem;

// Gives each test its own temporary folder holding an empty package directory, and helpers to make
// an agent's project and to send mouse events. The project points into that folder, so whatever
// the editor writes to the package is removed with it.
class EditorShellViews : public testing::Test {
protected:
    // Widgets cannot be constructed without an application object, so it is made before the first
    // test of the suite.
    static void SetUpTestSuite() { shelljourney::ensureJourneyApplication(); }

    void SetUp() override {
        // The random id in the name keeps runs that overlap on one machine out of each other's
        // folder.
        m_folder = fs::temp_directory_path() / ("vexelo-shell-" + Uuid::random().uuidString());
        fs::create_directories(m_folder / "demo.vexelo");
    }
    // Runs after the test body has returned, so the body's stores and views are already destroyed
    // when their package folder is removed.
    void TearDown() override { fs::remove_all(m_folder); }

    // A project as a coding agent's recording leaves it: a screen track, an agent lane and
    // its events.
    TimelineProject agentProject() const {
        TimelineProject p;
        p.packageURL = m_folder / "demo.vexelo";
        p.duration = 60;
        TimelineTrack screen;
        screen.id = "screen";
        screen.kind = TimelineTrackKind::screencast;
        screen.isVisible = true;
        TimelineTrack agent;
        agent.id = "agent";
        agent.kind = TimelineTrackKind::agent;
        agent.isVisible = true;
        TimelineTrack redactions;
        redactions.id = "redactions";
        redactions.kind = TimelineTrackKind::redactions;
        redactions.isVisible = true;
        // The order of the tracks is part of the project: screen first, then the agent, then the
        // redactions.
        p.tracks = {screen, agent, redactions};
        std::vector<AgentSessionEvent> events;
        for (int i = 0; i < 6; ++i) {
            AgentSessionEvent e;
            e.id = Uuid::random();
            // Events start nine seconds apart. Even ones are instants and odd ones last 7.5 s:
            // event 3, the single error, runs from 27 to 34.5, and the last from 45 to 52.5,
            // inside the 60 s project. Depths cycle through 0, 1 and 2.
            e.t = i * 9.0;
            e.endT = i * 9.0 + (i % 2 ? 7.5 : 0);
            e.kind = i == 3 ? AgentSessionEventKind::error : AgentSessionEventKind::toolUse;
            e.depth = i % 3;
            e.label = "Step " + std::to_string(i);
            events.push_back(e);
        }
        p.agentEvents = AgentEventLane(events);
        return p;
    }

    static void press(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButton button,
                      Qt::MouseButtons buttons) {
        // `button` is the one that caused the event and `buttons` those held after it: a press
        // passes left for both, a move passes no button with left held, and a release passes left
        // with none held. The event goes straight to `w` without a hit test, so it arrives even if
        // another widget lies on top.
        QMouseEvent event(type, at, w->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    }

    fs::path m_folder;
};

// Keeps the window up for a screenshot when the run asks for one.
void holdForScreenshot() {
    // An unset or non-numeric variable reads as 0 and returns at once. A value of 5 keeps a nested
    // event loop turning for 5000 ms, during which the window goes on painting and animating.
    if (const int hold = qEnvironmentVariableIntValue("VEXELO_SHELL_HOLD_SECONDS"); hold > 0) {
        QEventLoop loop;
        QTimer::singleShot(hold * 1000, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

QRect geometryIn(const QWidget* w, const QWidget* ancestor) {
    // A widget's own geometry is relative to its direct parent, so the origin is mapped up to
    // `ancestor`, which must really be above `w` in the widget tree.
    return QRect(w->mapTo(ancestor, QPoint(0, 0)), w->size());
}

TEST_F(EditorShellViews, PanesSitWhereTheLayoutPutsThem) {
    TimelineEditorStore store(agentProject());
    TimelineEditorView view(store);
    view.resize(1500, 970);
    view.show();
    QApplication::processEvents();

    const EditorSplitLayout split = editorSplitLayout(970, 0.67);
    // The layout works in fractions of a point while widgets sit on whole ones, so the expected
    // height is rounded before it is compared with the panes' rectangles.
    const int previewHeight = int(std::round(split.previewRowHeight));
    // A project of a coding agent opens with the assistant beside the preview.
    EXPECT_TRUE(view.state().isAssistantPanelOpen);
    EXPECT_TRUE(view.assistantPanel()->isVisible());
    // With side margins of 4 the content is 1500 − 8 = 1492 wide. The sidebar starts at 1123, and
    // the preview runs from 4 for 1107 points to 1111, which leaves a 12-point gap between them.
    EXPECT_EQ(view.sidebar()->geometry(), QRect(1500 - 4 - 373, 0, 373, previewHeight));
    EXPECT_EQ(view.previewPane()->geometry(), QRect(4, 0, 1492 - 373 - 12, previewHeight));
    EXPECT_EQ(view.splitHandle()->geometry(), QRect(4, previewHeight, 1492, 10));
    EXPECT_EQ(view.timelinePane()->geometry(),
              QRect(4, previewHeight + 10, 1492, 970 - previewHeight - 10));

    // Switching to the inspector keeps the preview's width.
    const QRect previewBefore = view.previewPane()->geometry();
    // The preview is checked both right after the switch and again once the assistant is gone, so
    // a width that changes only during or after the fade is caught too.
    view.updateState([](TimelineEditorState& s) { s.isAssistantPanelOpen = false; });
    QApplication::processEvents();
    EXPECT_EQ(view.previewPane()->geometry(), previewBefore);
    // The assistant fades out beneath the inspector coming in.
    QTRY_VERIFY_WITH_TIMEOUT(!view.assistantPanel()->isVisible(), 3000);
    EXPECT_EQ(view.previewPane()->geometry(), previewBefore);
    // The rail starts at the sidebar's left edge, 1123, and its 48 points end at 1171. The
    // 324-point panel starts at 1172 and ends at the side margin, so one point of the sidebar's
    // 373 lies between them.
    EXPECT_EQ(geometryIn(view.inspectorTabRail(), &view).x(), 1500 - 4 - 373);
    EXPECT_EQ(view.inspectorTabRail()->width(), 48);
    EXPECT_EQ(view.inspectorPanel()->width(), 324);
    EXPECT_EQ(geometryIn(view.inspectorPanel(), &view).x(), 1500 - 4 - 324);

    // The toolbar row stands above the canvas inside the pane's 12-point padding.
    const QRect toolbar = geometryIn(view.timelineToolbarRow(), view.timelinePane());
    const QRect canvas = geometryIn(view.timelineCanvas(), view.timelinePane());
    EXPECT_EQ(toolbar.top(), 12);
    EXPECT_EQ(toolbar.left(), 22);
    EXPECT_EQ(toolbar.height(), 52);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 before the 10-point gap:
    // 12 + 52 + 10 puts the canvas at 74. The − 1 in the canvas's own bottom edge has the same
    // cause.
    EXPECT_EQ(canvas.top(), toolbar.bottom() + 1 + 10);
    EXPECT_EQ(canvas.left(), 12);
    EXPECT_EQ(canvas.bottom(), view.timelinePane()->height() - 12 - 1);

    // The agent's events are chips on their lane, each named for assistive tools.
    auto* lane = agentLaneIn(view.timelineCanvas());
    ASSERT_TRUE(lane);
    EXPECT_TRUE(lane->isVisible());
    ASSERT_EQ(lane->chipViews().size(), 6u);
    // Index 3 is the one event made as an error, so this checks that both the kind and the label
    // reach the accessible name, and that chips keep the order of the events.
    EXPECT_EQ(lane->chipViews()[3]->accessibleName(), "error: Step 3");
    // Event 0 starts at time 0, so its chip shows where the time axis begins inside the lane.
    EXPECT_EQ(lane->chipViews()[0]->geometry().x(), 56);

    // The points sampled below are widget coordinates used directly as pixel positions, which
    // holds at a device pixel ratio of 1.
    const QImage shot = view.grab().toImage();
    if (const QByteArray out = qgetenv("VEXELO_SHELL_SCREENSHOT"); !out.isEmpty())
        shot.save(QString::fromLocal8Bit(out));
    // Not a blank frame: the panes, the grip and the chips paint in their own colours.
    const KelvarPalette& theme = kelvarTheme(&view);
    // The middle of the 10-point handle, where the grip is drawn; 200 points to its right the
    // handle is bare.
    const QPoint grip(4 + 1492 / 2, previewHeight + 5);
    EXPECT_NE(shot.pixelColor(grip), shot.pixelColor(grip + QPoint(200, 0)));
    // x = 2 lies in the 4-point side margin, where no pane covers the editor's background.
    EXPECT_EQ(shot.pixelColor(2, 5), theme.timelineCanvasBackground);
    // Six points in from the pane's left edge is still inside its 12-point padding, so this reads
    // the card's own fill and not the canvas.
    const QPoint inPane = view.timelinePane()->geometry().topLeft() + QPoint(6, 100);
    EXPECT_NE(shot.pixelColor(inPane), theme.timelineCanvasBackground);
    // Every seventh pixel in both directions is enough to tell a drawn window from one filled with
    // a few flat colours, and costs about a fiftieth of reading them all.
    std::set<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 7)
        for (int x = 0; x < shot.width(); x += 7) colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 20u);

    holdForScreenshot();
}

double sideOpacity(const QWidget* side) {
    // A hidden side counts as 0 and a visible one without an effect as 1. The two sides can
    // therefore be added up at any moment, whether a fade is running or has landed.
    if (!side->isVisible()) return 0;
    const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(side->graphicsEffect());
    return effect ? effect->opacity() : 1;
}

// The darkness a shadow adds: how much darker `at` is than `bare`, summed over the channels.
int darkening(const QImage& shot, QPoint at, QPoint bare) {
    // The result is positive where `at` is darker. For example (20, 20, 24) against a bare (24,
    // 24, 28) gives 76 − 64 = 12.
    const QColor a = shot.pixelColor(at);
    const QColor b = shot.pixelColor(bare);
    return (b.red() + b.green() + b.blue()) - (a.red() + a.green() + a.blue());
}

TEST_F(EditorShellViews, EveryLaneKindIsPlacedOnceAtMost) {
    TimelineEditorStore store(agentProject());
    TimelineEditorView view(store);
    auto* canvas = dynamic_cast<TimelineCanvasView*>(view.timelineCanvas());
    ASSERT_NE(canvas, nullptr);
    // Walks the enum's own table of cases, so a track kind added there is checked without touching
    // this test. More than one placement would mean that two lanes were laid down for one kind.
    for (const EnumCase<TimelineTrackKind>& kind : EnumTraits<TimelineTrackKind>::cases)
        EXPECT_LE(canvas->lanePlacements(kind.value), 1) << kind.rawValue;
    // The lanes that have rows of their own were placed.
    EXPECT_EQ(canvas->lanePlacements(TimelineTrackKind::audio), 1);
    EXPECT_EQ(canvas->lanePlacements(TimelineTrackKind::zoom), 1);
    // Stricter than the loop above, which would also accept 1: the browser kind must get no lane
    // of its own.
    EXPECT_EQ(canvas->lanePlacements(TimelineTrackKind::browser), 0);
}

TEST_F(EditorShellViews, TheTimelineCardsShadowFallsOutsideTheCardAndTakesNoInput) {
    TimelineEditorStore store(TimelineProject{});
    TimelineEditorView view(store, {.initialSelectedInspectorTab = InspectorTab::camera});
    view.resize(1400, 900);
    view.show();
    QApplication::processEvents();
    const QRect card = view.timelinePane()->geometry();
    // The cast is unchecked and relies on timelinePane() returning an EditorTimelinePane.
    const QWidget* shadow = static_cast<EditorTimelinePane*>(view.timelinePane())->shadow();
    ASSERT_TRUE(shadow && shadow->isVisible());
    // The shadow is a widget of its own, larger than the card. The card could not paint beyond its
    // own bounds.
    EXPECT_TRUE(shadow->geometry().contains(card));
    const QImage shot = view.grab().toImage();
    // Beside the card, in the editor's side margin; the bare canvas is the preview row's far
    // corner. The themes are dark: a shadow there darkens by a few levels.
    const QPoint bare(1, 3);
    // One point left of the card falls inside the 4-point side margin, so the pixel shows shadow
    // over background and nothing of the card.
    EXPECT_GT(darkening(shot, {card.left() - 1, card.center().y()}, bare), 0)
        << "no shadow beside the card";
    // The wide shadow lies 8 points lower: darker beside the card's middle than its top corner.
    EXPECT_GT(darkening(shot, {card.left() - 1, card.top() + 40}, bare),
              darkening(shot, {card.left() - 1, card.top() + 2}, bare));
    // It reaches above the card, under the split handle, where a press still finds the handle.
    EXPECT_LT(shadow->geometry().top(), card.top());
    // Two points above the card is within the 10-point split handle. childAt passes over widgets
    // that are transparent to the mouse, so getting the handle here shows that the shadow lying
    // over it takes no input.
    EXPECT_EQ(view.childAt(card.left() + 200, card.top() - 2), view.splitHandle());
    holdForScreenshot();
}

TEST_F(EditorShellViews, TheSidebarCrossFadesAlongItsSpringAndLandsWithoutEffects) {
    TimelineEditorStore store(agentProject());
    TimelineEditorView view(store);
    view.resize(1500, 970);
    view.show();
    QApplication::processEvents();
    QWidget* assistant = view.assistantPanel();
    // The parent is used because it holds the rail as well as the panel: it fills the sidebar's
    // place, and it is the widget that carries the fade's opacity effect.
    QWidget* inspector = view.inspectorPanel()->parentWidget();
    ASSERT_EQ(sideOpacity(assistant), 1);
    ASSERT_EQ(sideOpacity(inspector), 0);

    QElapsedTimer clock;
    // Started before the state change, so the measured time covers the whole fade, including its
    // first step.
    clock.start();
    view.updateState([](TimelineEditorState& s) { s.isAssistantPanelOpen = false; });
    // Both lie in the sidebar's one place while they fade, their opacities adding up to one.
    EXPECT_TRUE(assistant->isVisible());
    EXPECT_TRUE(inspector->isVisible());
    EXPECT_EQ(assistant->geometry(), inspector->geometry());
    double lastInspector = 0;
    bool sawMiddle = false;
    while (assistant->isVisible() && clock.elapsed() < 3000) {
        QTest::qWait(15);
        const double in = sideOpacity(inspector);
        const double out = assistant->isVisible() ? sideOpacity(assistant) : 0;
        // The wait runs the event loop, so the fade may have landed during it. The loop is left
        // then, because the checks below are about steps of a running fade.
        if (!assistant->isVisible()) break;
        EXPECT_NEAR(in + out, 1, 1e-9);
        // Each sample is compared with the one before it, so the incoming side may slip back by at
        // most 0.01 between two samples.
        EXPECT_GE(in, lastInspector - 0.01) << "the spring barely overshoots";
        // Any step strictly between the ends shows a fade, not a jump; a narrow band would be
        // missed by a busy machine that wakes the loop late.
        if (in > 0.05 && in < 0.95) sawMiddle = true;
        lastInspector = in;
    }
    const qint64 took = clock.elapsed();
    EXPECT_TRUE(sawMiddle);
    // The lower bound fails a switch that jumps instead of fading. The upper one fails a spring
    // that does not settle, and since the loop above gives up only at 3000 ms, a fade that hangs
    // fails here instead of blocking the run.
    EXPECT_GE(took, 400);
    EXPECT_LT(took, 2000);
    EXPECT_FALSE(assistant->isVisible());
    EXPECT_EQ(inspector->graphicsEffect(), nullptr) << "a landed side is drawn directly";

    // Turned back half-way, the fade goes on from where it was instead of jumping.
    view.updateState([](TimelineEditorState& s) { s.isAssistantPanelOpen = true; });
    QElapsedTimer turn;
    turn.start();
    while (sideOpacity(assistant) < 0.05 && turn.elapsed() < 2000) QTest::qWait(5);
    // The wait ends as soon as the assistant passes 0.05. The two assertions then make sure the
    // turn really happens mid-fade; at either end the comparison below would prove nothing.
    const double halfWay = sideOpacity(assistant);
    ASSERT_GT(halfWay, 0.05);
    ASSERT_LT(halfWay, 0.99);
    view.updateState([](TimelineEditorState& s) { s.isAssistantPanelOpen = false; });
    // Read before the event loop turns again, so no step of the new fade has run yet. A fade
    // restarted from its ends would show the assistant at 1 here.
    EXPECT_NEAR(sideOpacity(assistant), halfWay, 0.05);
    QTRY_VERIFY_WITH_TIMEOUT(!assistant->isVisible(), 3000);
    EXPECT_EQ(sideOpacity(inspector), 1);
}

// The pointer rests on the rail, beneath the assistant, as the fade to the inspector ends: the
// assistant's hide sends the rail button a synthetic Enter while Qt walks the assistant's
// children. Nothing of the assistant may go inside that hide, and the hover reaches the state
// only once the hide is over.
TEST_F(EditorShellViews, APointerRestingOnTheRailOutlastsTheFadeFromTheAssistant) {
    TimelineEditorStore store(agentProject());
    TimelineEditorView view(store);
    view.resize(1500, 970);
    view.show();
    QApplication::processEvents();
    QWidget* assistant = view.assistantPanel();
    ASSERT_TRUE(assistant->isVisible());
    QWidget* button = nullptr;
    // The rail is hidden along with the inspector at this point, so isVisible() would be false for
    // all of its buttons. isVisibleTo(rail) asks instead whether a button would show once the rail
    // does, which skips tabs that are not offered.
    for (auto* candidate : view.inspectorTabRail()->findChildren<QAbstractButton*>())
        if (candidate->isVisibleTo(view.inspectorTabRail())) {
            button = candidate;
            break;
        }
    ASSERT_TRUE(button);
    const QPoint resting = button->mapToGlobal(button->rect().center());
    QWidget* beneath = view.childAt(view.mapFromGlobal(resting));
    ASSERT_TRUE(beneath);
    // The scenario needs the assistant on top of the rail button. If the layout ever stopped
    // overlapping them, the test would pass without exercising anything, so it stops here instead.
    ASSERT_TRUE(assistant == beneath || assistant->isAncestorOf(beneath));
    // The cursor is placed and a move event is sent as well, so that the cursor's position and the
    // widget Qt takes to be under it agree before the fade begins.
    QCursor::setPos(resting);
    QTest::mouseMove(beneath, beneath->mapFromGlobal(resting));
    QApplication::processEvents();

    view.updateState([](TimelineEditorState& s) { s.isAssistantPanelOpen = false; });
    // The effect exists only while a fade runs, so its appearance tells that the fade has begun
    // and gives an object whose end can be watched.
    QTRY_VERIFY_WITH_TIMEOUT(assistant->graphicsEffect(), 2000);
    auto* effect = assistant->graphicsEffect();
    bool goneInsideAHide = false;
    // Qt marks a widget hidden at the start of its hide. If that mark is already set when the
    // effect is destroyed, the effect went during the hide or after it; it has to go before.
    QObject::connect(effect, &QObject::destroyed,
                     [&] { goneInsideAHide = assistant->testAttribute(Qt::WA_WState_Hidden); });
    QTRY_VERIFY_WITH_TIMEOUT(!assistant->isVisible(), 3000);
    EXPECT_FALSE(goneInsideAHide);
    EXPECT_EQ(assistant->graphicsEffect(), nullptr);
    // Lets a hover that was held back during the hide reach the state before it is read.
    QApplication::processEvents();
    // Rail buttons carry their tab's raw value as object name, so the name converts straight back
    // to the expected tab.
    EXPECT_EQ(view.state().hoveredInspectorTab,
              enumFromRawValue<InspectorTab>(button->objectName().toStdString()))
        << "the rail still learns where the pointer rests";
}

TEST_F(EditorShellViews, ARecordedPackageOpensWithTheAgentsWorkShowing) {
    importtest::PackageFixture package;
    // The package is completed on disk, the agent's session included, before the resolver reads it
    // into a project.
    importtest::PackageFixture::fill(package);
    package.writeAgentSession(importtest::sampleAgentSession());
    TimelineEditorStore store(SidecarResolver::resolve(package.package(), nullptr));
    TimelineEditorView view(store);
    view.resize(1500, 970);
    view.show();
    QApplication::processEvents();

    EXPECT_TRUE(view.assistantPanel()->isVisible());
    EXPECT_EQ(view.sidebar()->width(), 373);
    auto* lane = agentLaneIn(view.timelineCanvas());
    ASSERT_TRUE(lane);
    EXPECT_TRUE(lane->isVisible());
    ASSERT_EQ(lane->chipViews().size(), store.project().agentEvents.size());
    EXPECT_EQ(lane->chipViews().front()->accessibleName(), "prompt: Fix the build");
    // The recorded editor and browser events offer the activity tab.
    EXPECT_TRUE(
        view.inspectorTabRail()->findChild<QWidget*>("ide")->isVisibleTo(view.inspectorTabRail()));
    holdForScreenshot();
}

TEST_F(EditorShellViews, WithTheStoresAnalysesThePrivacyAndSubtitleViewsTakeTheirPlaces) {
    auto executor = std::make_shared<ManualTaskExecutor>();
    TimelineEditorStore store(agentProject(), {.taskExecutor = executor});
    // The view receives the address of the passes, so they have to outlive it. The inner block
    // ends the view's life first, and a second view is then built on the same store without them.
    TimelineAnalysisPasses passes(store, {}, executor);
    {
        TimelineEditorView view(store, {.initialSelectedInspectorTab = InspectorTab::privacy,
                                        .analysisPasses = &passes});
        view.resize(1500, 970);
        view.show();
        QApplication::processEvents();
        view.updateState([](TimelineEditorState& s) { s.isAssistantPanelOpen = false; });
        // inherits() compares class names as text, so the pages can be recognised without
        // including their headers. The name must carry its namespace, and a renamed class has to
        // be renamed here too.
        EXPECT_TRUE(
            view.inspectorContent(InspectorTab::privacy)->inherits("vexelo::PrivacyTabView"));
        EXPECT_TRUE(view.inspectorContent(InspectorTab::privacy)->isVisible());
        holdForScreenshot();
        EXPECT_TRUE(view.inspectorContent(InspectorTab::subtitles)
                        ->inherits("vexelo::SubtitlesInspectorView"));
        int lanes = 0;
        // Exactly one lane is expected: 0 would mean it was left out, 2 that it was placed beside
        // another.
        for (QObject* child : view.timelineCanvas()->findChildren<QWidget*>())
            if (child->inherits("vexelo::PrivacyLaneView")) ++lanes;
        EXPECT_EQ(lanes, 1);
    }
    // Without them those tabs say they are not there yet.
    TimelineEditorView plain(store);
    EXPECT_FALSE(plain.inspectorContent(InspectorTab::privacy)->inherits("vexelo::PrivacyTabView"));
    EXPECT_FALSE(plain.inspectorContent(InspectorTab::privacy)->accessibleName().isEmpty());
}

TEST_F(EditorShellViews, AFocusedItemSwitchesTheTabScrollsItsCardToTheTopAndIsServedOnce) {
    auto executor = std::make_shared<ManualTaskExecutor>();
    TimelineProject project = agentProject();
    std::vector<TimelineSubtitleSegment> cues;
    // Each cue lasts 0.8 s and starts one second after the last, so cue 30 runs from 30 to 30.8.
    // Forty of them make the page long enough that a card far down can still be scrolled up to the
    // panel's top.
    for (int i = 0; i < 40; ++i)
        cues.push_back({Uuid::random(), i * 1.0, i * 1.0 + 0.8, "Cue " + std::to_string(i)});
    project.subtitleSegments = TimelineSubtitleLane(cues);
    TimelineEditorStore store(project, {.taskExecutor = executor});
    TimelineAnalysisPasses passes(store, {}, executor);
    TimelineEditorView view(
        store, {.initialSelectedInspectorTab = InspectorTab::camera, .analysisPasses = &passes});
    view.resize(1500, 900);
    view.show();
    QApplication::processEvents();
    view.updateState([](TimelineEditorState& s) { s.isAssistantPanelOpen = true; });

    // The view starts on the camera tab with the assistant open, so focusing this cue has to close
    // the assistant, change the tab and scroll; none of the three is already done.
    const TimelineSelectionItem item = TimelineSelectionItem::subtitleSegment(cues[30].id);
    view.updateState(
        [&](TimelineEditorState& s) { focusInspector(s, InspectorTab::subtitles, item); });
    EXPECT_FALSE(view.state().isAssistantPanelOpen);
    EXPECT_EQ(view.state().selectedInspectorTab, InspectorTab::subtitles);
    // Served on the next turn of the event loop, then eased in.
    EXPECT_TRUE(view.state().pendingInspectorFocusItem.has_value());
    QTest::qWait(400);
    EXPECT_FALSE(view.state().pendingInspectorFocusItem.has_value());

    QScrollArea* scroller = nullptr;
    for (auto* area : view.findChildren<QScrollArea*>())
        if (area->accessibleName() == "Inspector content") scroller = area;
    ASSERT_TRUE(scroller);
    QWidget* page = view.inspectorContent(InspectorTab::subtitles);
    QWidget* card = findInspectorFocusWidget(*page, inspectorFocusKey(item));
    ASSERT_TRUE(card);
    // Shows that the panel really scrolled, so that a card at the top cannot be explained by a
    // list that fits without scrolling.
    EXPECT_GT(scroller->verticalScrollBar()->value(), 0);
    // Measured in the viewport, whose top edge is 0. One point either way is allowed for rounding
    // to whole scroll positions.
    const int top = card->mapTo(scroller->viewport(), QPoint(0, 0)).y();
    EXPECT_LE(std::abs(top), 1) << top;

    // An item no card shows scrolls nowhere and is cleared all the same.
    const int before = scroller->verticalScrollBar()->value();
    view.updateState([&](TimelineEditorState& s) {
        focusInspector(s, InspectorTab::subtitles,
                       TimelineSelectionItem::subtitleSegment(Uuid::random()));
    });
    QTest::qWait(300);
    EXPECT_FALSE(view.state().pendingInspectorFocusItem.has_value());
    EXPECT_EQ(scroller->verticalScrollBar()->value(), before);
}

// Counts what an inspector page does to its widgets: paints, and children made, shown or hidden.
class InspectorPageActivity : public QObject {
public:
    // The filter sits on the application, not on the root, so it also sees events of widgets the
    // page creates later. `root` must outlive this object, and the destructor takes the filter off
    // again.
    explicit InspectorPageActivity(QWidget* root) : m_root(root) { qApp->installEventFilter(this); }
    ~InspectorPageActivity() override { qApp->removeEventFilter(this); }
    int events = 0;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(object);
        // Drops events of objects that are not widgets and of widgets outside the page, such as
        // the timeline, which does repaint as the playhead moves.
        if (!widget || (widget != m_root && !m_root->isAncestorOf(widget))) return false;
        switch (event->type()) {
            case QEvent::Paint:
            case QEvent::ChildAdded:
            case QEvent::ChildRemoved:
            case QEvent::Show:
            case QEvent::Hide:
                ++events;
                break;
            default:
                break;
        }
        // False lets every event go on to its receiver: the page is watched, not altered.
        return false;
    }

private:
    QWidget* m_root;
};

// Playback moves the playhead sixty times a second: no inspector page shows it, so none is
// rebuilt or repainted for it, while an edit of what the page shows still reaches it.
TEST_F(EditorShellViews, PlayheadMovesLeaveEveryInspectorPageAloneWhileEditsReachIt) {
    // Written before any store is built, so that the package has a file of this name when the
    // camera case adds its webcam track. Its content is plain text, not video.
    std::ofstream(m_folder / "demo.vexelo" / "webcam.mov") << "camera";
    struct Case {
        InspectorTab tab;
        std::function<void(TimelineProject&)> edit;
    };
    // Each edit must change something its page shows. Flags are flipped instead of set because an
    // edit that leaves the value as it was would cause no activity and fail the last check.
    const std::vector<Case> cases = {
        {InspectorTab::camera,
         [](TimelineProject& p) {
             TimelineTrack webcam;
             webcam.id = "webcam";
             webcam.kind = TimelineTrackKind::webcam;
             webcam.isVisible = true;
             p.tracks.push_back(webcam);
         }},
        {InspectorTab::media,
         [](TimelineProject& p) {
             TimelineMediaItem item;
             item.id = Uuid::random();
             item.kind = TimelineMediaItemKind::imported;
             item.displayName = "Second take";
             item.relativePath = "assets/media/take.mov";
             item.duration = 3;
             p.mediaLibrary.push_back(item);
         }},
        {InspectorTab::info,
         [](TimelineProject& p) { p.sourceVideoHasBakedCursor = !p.sourceVideoHasBakedCursor; }},
        {InspectorTab::privacy,
         [](TimelineProject& p) {
             p.redactionSettings.isEnabled = !p.redactionSettings.isEnabled;
         }},
        {InspectorTab::subtitles,
         [](TimelineProject& p) {
             p.subtitleSegments =
                 std::vector<TimelineSubtitleSegment>{{Uuid::random(), 1, 3, "Hello there"}};
         }},
        {InspectorTab::annotations,
         [](TimelineProject& p) {
             p.watermarkSettings.isEnabled = !p.watermarkSettings.isEnabled;
         }},
        {InspectorTab::background, [](TimelineProject& p) { p.backgroundSettings.padding = 0.2; }},
        {InspectorTab::audio, [](TimelineProject& p) { p.masterVolume = 0.5; }},
    };
    auto executor = std::make_shared<ManualTaskExecutor>();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.tab)));
        // Store, passes and view are new for each tab, so an edit made for one case is not seen by
        // the next.
        TimelineEditorStore store(agentProject(), {.taskExecutor = executor});
        TimelineAnalysisPasses passes(store, {}, executor);
        TimelineEditorView view(store,
                                {.initialSelectedInspectorTab = c.tab, .analysisPasses = &passes});
        view.resize(1500, 970);
        view.show();
        view.updateState([](TimelineEditorState& s) { s.isAssistantPanelOpen = false; });
        QWidget* page = view.inspectorContent(c.tab);
        ASSERT_TRUE(page->isVisible());
        // Declared after the view, so the filter is removed before the page it watches is
        // destroyed.
        InspectorPageActivity activity(page);
        // The assistant fades out over the page along a spring whose tail changes no pixel; its
        // hiding at the end repaints the page beneath, however late a loaded machine lands it.
        QTRY_VERIFY_WITH_TIMEOUT(!view.assistantPanel()->isVisible(), 5000);
        // The first paints come when the platform exposes the window: wait until they are done.
        for (int quiet = 0; quiet < 3;) {
            // `quiet` counts rounds in a row without activity and falls back to 0 on any event.
            // Rounds with 5, 0, 2, 0, 0, 0 events give 0, 1, 0, 1, 2, 3, and only then does the
            // loop end.
            const int before = activity.events;
            QApplication::processEvents();
            QTest::qWait(10);
            quiet = activity.events == before ? quiet + 1 : 0;
        }
        activity.events = 0;
        // The step from 1.0 to 1.02 is about one frame of playback, and the later ones are jumps
        // as in seeking. The event loop turns after each, so that a repaint is delivered and
        // counted instead of being merged with the next.
        for (double time : {1.0, 1.02, 2.5, 4.0}) {
            store.apply(TimelineEditOperation::SetPlayhead{time});
            QApplication::processEvents();
        }
        QTest::qWait(20);
        EXPECT_EQ(activity.events, 0);

        // Copied after the playhead moves, so the playhead stays at 4.0 and the case's edit is the
        // one difference the page is given.
        TimelineProject edited = store.project();
        c.edit(edited);
        store.setProject(edited);
        QTest::qWait(20);
        QApplication::processEvents();
        EXPECT_GT(activity.events, 0);
    }
}

TEST_F(EditorShellViews, TheHandleMovesTheSplitWithThePointer) {
    TimelineEditorStore store(TimelineProject{});
    TimelineEditorView view(store);
    view.resize(1200, 810);
    view.show();
    QApplication::processEvents();
    QWidget* handle = view.splitHandle();
    // The handle takes 10 of the 810 points, which leaves 800 to share: 0.67 × 800 = 536.
    EXPECT_EQ(handle->y(), 536);
    EXPECT_EQ(handle->cursor().shape(), Qt::SizeVerCursor);
    press(handle, QEvent::MouseButtonPress, {600, 5}, Qt::LeftButton, Qt::LeftButton);
    // 80 points down is 80 / 800 = 0.1 of the shared height, so the fraction becomes 0.77 and the
    // handle moves to 616.
    press(handle, QEvent::MouseMove, {600, 85}, Qt::NoButton, Qt::LeftButton);
    EXPECT_NEAR(view.state().split.previewHeightFraction, 0.77, 1e-9);
    EXPECT_EQ(handle->y(), 616);
    // Far down it stops where the timeline keeps 160 points.
    press(handle, QEvent::MouseMove, {600, 400}, Qt::NoButton, Qt::LeftButton);
    // The position is relative to the handle, which is now at 616, so the pointer is 475 points
    // below where it was pressed. That would carry the fraction past 1; it is held at 640 / 800 =
    // 0.8, leaving 810 − 640 − 10 = 160 for the timeline.
    EXPECT_DOUBLE_EQ(view.state().split.previewHeightFraction, 0.8);
    press(handle, QEvent::MouseButtonRelease, {600, 400}, Qt::LeftButton, Qt::NoButton);
    // The fraction remembered from the press is what later moves are measured against, so it has
    // to be cleared when the drag ends.
    EXPECT_FALSE(view.state().split.splitDragStartFraction);
    EXPECT_EQ(view.timelinePane()->height(), 160);
}

TEST_F(EditorShellViews, TheRailSwitchesTheInspectorAndOffersActivityOnlyWithEvents) {
    TimelineEditorStore store(TimelineProject{});
    TimelineEditorView view(store, {.initialSelectedInspectorTab = InspectorTab::camera});
    view.resize(1400, 900);
    view.show();
    QApplication::processEvents();
    EXPECT_FALSE(view.assistantPanel()->isVisible());
    EXPECT_EQ(view.state().selectedInspectorTab, InspectorTab::camera);
    EXPECT_TRUE(view.inspectorContent(InspectorTab::camera)->isVisible());
    holdForScreenshot();

    QWidget* rail = view.inspectorTabRail();
    auto* media = rail->findChild<QWidget*>("media");
    ASSERT_TRUE(media);
    EXPECT_EQ(media->accessibleName(), "Media");
    // The button exists from the start and is merely hidden, which is why the same lookup works
    // again at the end, once the project has events.
    EXPECT_FALSE(rail->findChild<QWidget*>("ide")->isVisible());
    press(media, QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton, Qt::LeftButton);
    press(media, QEvent::MouseButtonRelease, {20, 20}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(view.state().selectedInspectorTab, InspectorTab::media);
    EXPECT_TRUE(view.inspectorContent(InspectorTab::media)->isVisible());
    EXPECT_FALSE(view.inspectorContent(InspectorTab::camera)->isVisible());
    EXPECT_TRUE(static_cast<QAbstractButton*>(media)->isChecked());

    // A screen reader toggles a tab's button: checking one selects its tab, and the selected
    // tab's button stays checked when toggled again.
    auto* audio = static_cast<QAbstractButton*>(rail->findChild<QWidget*>("audio"));
    QAccessibleInterface* audioFace = QAccessible::queryAccessibleInterface(audio);
    ASSERT_TRUE(audioFace && audioFace->actionInterface());
    audioFace->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(view.state().selectedInspectorTab, InspectorTab::audio);
    EXPECT_TRUE(view.inspectorContent(InspectorTab::audio)->isVisible());
    EXPECT_TRUE(audio->isChecked());
    EXPECT_FALSE(static_cast<QAbstractButton*>(media)->isChecked());
    // The second toggle would uncheck an ordinary checkable button. Here that would leave the rail
    // with no tab marked while a page is still showing.
    audioFace->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(view.state().selectedInspectorTab, InspectorTab::audio);
    EXPECT_TRUE(audio->isChecked());
    for (auto* area : view.findChildren<QScrollArea*>())
        if (area->accessibleName() == "Inspector content")
            EXPECT_EQ(area->verticalScrollBar()->accessibleName(), "Inspector vertical scroll");

    // The rail follows the project.
    TimelineProject withEvents = store.project();
    // A single event with default values is enough, since the tab depends on there being any.
    withEvents.browserEvents = {BrowserRecordedEventPayload{}};
    store.setProject(withEvents);
    EXPECT_TRUE(rail->findChild<QWidget*>("ide")->isVisibleTo(rail));
}

TEST_F(EditorShellViews, ADroppedPictureBecomesTheBackground) {
    TimelineEditorStore store(agentProject());
    TimelineEditorView view(store);
    const fs::path picture = m_folder / "wall.png";
    // A PNG signature followed by 24 zero bytes, so the file opens like a PNG but holds no picture
    // to decode. The length is given explicitly and the stream is binary, so that the bytes land
    // on disk exactly as listed.
    std::ofstream(picture, std::ios::binary)
        << std::string("\x89PNG\r\n\x1a\n", 8) << std::string(24, '\0');
    // Dropped on the Background page, as a user drops it.
    auto* page =
        dynamic_cast<BackgroundInspectorView*>(view.inspectorContent(InspectorTab::background));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->acceptDrops());
    QMimeData text;
    text.setText("not a file");
    EXPECT_FALSE(page->dropImage(text));
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(QString::fromStdString(picture.string()))});
    EXPECT_TRUE(page->dropImage(file));
    // dropImage() reports only that it took the drop; the path is set later. The wait turns the
    // event loop and returns as soon as the path appears, with ten seconds as the limit.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return store.project().backgroundSettings.imageAssetPath.has_value(); }, 10000));
    const auto& path = store.project().backgroundSettings.imageAssetPath;
    ASSERT_TRUE(path);
    EXPECT_TRUE(path->starts_with("assets/background-"));
    // The stored path is relative to the package, so joining the two must lead to a real file: the
    // picture was brought into the package instead of being referred to where it lay.
    EXPECT_TRUE(fs::is_regular_file(store.project().packageURL / *path));
}

TEST_F(EditorShellViews, ContextMenusShowOnlyWhatTheProviderBuilds) {
    QWidget lane;
    lane.resize(300, 40);
    int ran = 0;
    bool empty = false;
    // The provider runs anew for each menu, so it sees the current click position and the current
    // value of `empty`. It hands over a heap-allocated menu, which the caller then owns.
    timelineNativeContextMenu(&lane, [&](const QPoint& at) -> TimelineNativeMenu* {
        if (empty) return new TimelineNativeMenu;
        auto* menu = new TimelineNativeMenu;
        // The two flags are enabled and checked, in that order, as the "Locked" item with false
        // and true shows below. Each item has the menu as its parent and is deleted with it.
        menu->addAction(new TimelineNativeMenuActionItem(
            QString("Split at %1").arg(at.x()), true, false, [&] { ++ran; }, menu));
        menu->addAction(new TimelineNativeMenuActionItem("Locked", false, true, {}, menu));
        menu->addSubmenu("Speed", [](TimelineNativeMenu& sub) {
            sub.addAction(new TimelineNativeMenuActionItem("2x", true, true, {}, &sub));
        });
        return menu;
    });
    std::unique_ptr<TimelineNativeMenu> menu(timelineNativeContextMenuAt(&lane, {120, 10}));
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions()[0]->text(), "Split at 120");
    EXPECT_FALSE(menu->actions()[1]->isEnabled());
    EXPECT_TRUE(menu->actions()[1]->isChecked());
    ASSERT_TRUE(menu->actions()[2]->menu());
    EXPECT_EQ(menu->actions()[2]->menu()->title(), "Speed");
    EXPECT_TRUE(dynamic_cast<TimelineNativeMenu*>(menu->actions()[2]->menu()));
    menu->actions()[0]->trigger();
    EXPECT_EQ(ran, 1);

    // A right-click over the view pops the menu up and is consumed.
    lane.show();
    QContextMenuEvent shown(QContextMenuEvent::Mouse, QPoint(40, 10),
                            lane.mapToGlobal(QPoint(40, 10)));
    // Qt events start out accepted, so the flag is cleared first. Only then does finding it set
    // afterwards prove that the menu consumed the click.
    shown.ignore();
    QApplication::sendEvent(&lane, &shown);
    EXPECT_TRUE(shown.isAccepted());
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->actions().front()->text(), "Split at 40");
    popup->close();

    // x = 400 lies outside the lane's 300 points, so no menu comes back although the provider
    // would build one.
    EXPECT_FALSE(timelineNativeContextMenuAt(&lane, {400, 10}));
    empty = true;
    EXPECT_FALSE(timelineNativeContextMenuAt(&lane, {120, 10}));
    // An empty menu lets the right-click through to the view.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(120, 10),
                            lane.mapToGlobal(QPoint(120, 10)));
    event.ignore();
    QApplication::sendEvent(&lane, &event);
    EXPECT_FALSE(event.isAccepted());
}

TEST_F(EditorShellViews, TabShapesRoundOnlyTheLeftCorners) {
    const QRectF rect(0, 0, 20, 10);
    // The radius is limited to half the height, min(12, 10 / 2) = 5. The top-left arc is then
    // centred on (5, 5), and (0.6, 0.6) is about 6.2 away from it, so that point falls outside.
    const QPainterPath closed = leftRoundedTabShape(rect, 12);
    EXPECT_EQ(closed.boundingRect(), rect);
    // Radius 12 shrinks to 5: the top-left corner is cut, the right corners are square.
    EXPECT_FALSE(closed.contains(QPointF(0.6, 0.6)));
    EXPECT_TRUE(closed.contains(QPointF(19.6, 0.4)));
    EXPECT_TRUE(closed.contains(QPointF(19.6, 9.6)));
    EXPECT_TRUE(closed.contains(QPointF(2.5, 5)));
    const QPainterPath open = leftRoundedTabOpenStrokeShape(rect, 12);
    // The open shape starts at the top-right corner and ends at the bottom-right one, so stroking
    // it leaves the right side undrawn, where the tab meets its panel.
    EXPECT_EQ(open.elementAt(0), QPointF(20, 0));
    const QPainterPath::Element last = open.elementAt(open.elementCount() - 1);
    EXPECT_EQ(QPointF(last), QPointF(20, 10));
    // With radius 0 nothing is cut off: a point 0.2 from the corner is inside.
    EXPECT_EQ(leftRoundedTabShape(rect, 0).boundingRect(), rect);
    EXPECT_TRUE(leftRoundedTabShape(rect, 0).contains(QPointF(0.2, 0.2)));
}

TEST_F(EditorShellViews, TheLEDStripTakesNoClicksAndGlowsWithItsItem) {
    QWidget item;
    item.resize(200, 30);
    // The strip is a child of `item`, which deletes it at the end of the test.
    auto* strip = new TimelineLaneLEDStrip(Qt::cyan, {.thickness = 3, .bloomHeight = 8}, &item);
    strip->setGeometry(0, 0, 200, 12);
    EXPECT_TRUE(strip->testAttribute(Qt::WA_TransparentForMouseEvents));
    const QImage idle = strip->grab().toImage();
    strip->setSelected(true);
    const QImage selected = strip->grab().toImage();
    // Both grabs read the same point, halfway along the strip and near its top, so the higher
    // alpha comes from the selection alone.
    EXPECT_GT(qAlpha(selected.pixel(100, 1)), qAlpha(idle.pixel(100, 1)));
    EXPECT_EQ(strip->look().barOpacity, 1);
}

// The timeline card keeps its shadow between repaints: a part repainted alone, or the card
// after a resize, shows what a card drawn afresh at that size shows.
TEST(EditorTimelinePaneTest, PartsAndResizesPaintAsAFreshCard) {
    shelljourney::ensureJourneyApplication();
    const auto picture = [](EditorTimelinePane& pane, const QRect& part) {
        // Image comparison also looks at the pixel format, so each grab is brought to the same one
        // before it is compared.
        return pane.grab(part).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    EditorTimelinePane pane;
    pane.resize(600, 300);
    const QImage whole = picture(pane, pane.rect());
    // A corner, where the shadow shows, and a strip through the middle, as the playhead's.
    for (const QRect& part : {QRect(0, 0, 40, 40), QRect(560, 250, 40, 50), QRect(300, 0, 15, 300)})
        EXPECT_TRUE(picture(pane, part) == whole.copy(part)) << part.x() << "," << part.y();

    pane.resize(800, 200);
    EditorTimelinePane fresh;
    fresh.resize(800, 200);
    // Both width and height change, so a shadow kept from the 600 × 300 card would show up against
    // the fresh one.
    EXPECT_TRUE(picture(pane, pane.rect()) == picture(fresh, fresh.rect()));
    // Shows that the check above can fail: in the region both sizes share, the old right edge at
    // 600 has become interior and the bottom edge has moved up to 200, so the two pictures must
    // differ.
    EXPECT_FALSE(picture(pane, pane.rect()).copy(0, 0, 600, 200) == whole.copy(0, 0, 600, 200));
}

}  // namespace
}  // namespace vexelo
