#include <gtest/gtest.h>

#include <QApplication>
#include <QLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "EditorFixtures.h"
#include "ShellJourneySupport.h"
#include "Vexelo/Editor/Features/Zoom/ZoomInspector.h"
#include "Vexelo/Editor/Inspector/InspectorCard.h"
#include "Vexelo/Editor/Inspector/InspectorValueText.h"
#include "Vexelo/Editor/Inspector/Views/InspectorCardView.h"
#include "Vexelo/Editor/Session/EditorContext.h"
#include "Vexelo/Editor/Session/TimelineEditorObservers.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Shell/Views/EditorFeatures.h"
#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/Enum.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineWallpaperPresets.h"
#include "Vexelo/TimelineEditor/Passes/TimelineAnalysisPasses.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/TimelineEditor/Store/TimelineTaskExecutor.h"

namespace vexelo {
namespace inspector_card_sweep_tests {

// A project where the cards have something to edit: a selected zoom segment with camera
// keyframes, a selected webcam layout segment with a green-screen key, stroke and shadow, a
// selected 3D punch segment, and a gradient background.
TimelineProject sweptProject(fixtures::EditorFixture f, const std::filesystem::path& package) {
    TimelineProject& p = f.project;
    // The camera's recording is in the package: the camera cards are there.
    p.packageURL = package;
    std::filesystem::create_directories(package);
    std::ofstream(package / "webcam.mov") << "camera";
    p.selectedZoomSegmentID = f.zoomSegmentA;
    p.webcamLayoutEnabled = true;
    p.selectedWebcamLayoutSegmentID = f.webcamLayoutA;
    p.webcamBackgroundMode = TimelineWebcamBackgroundMode::removed;
    p.webcamMatteMethod = TimelineWebcamMatteMethod::greenScreen;
    p.webcamPipStrokeEnabled = true;
    p.webcamPipShadowEnabled = true;
    p.selectedPunch3DSegmentID = f.punch;
    p.backgroundSettings.isEnabled = true;
    p.backgroundSettings.mode = TimelineBackgroundMode::gradient;
    return p;
}

// One editor's features over its own store, with the store's analyses, as the editor view makes
// them.
struct SweptEditor {
    explicit SweptEditor(const TimelineProject& project)
        : store(project, {.taskExecutor = executor}),
          passes(store, {}, executor),
          state(makeTimelineEditorState(project, {}, nullptr)),
          observers(state, store.project(), {}),
          context{store, state, observers, {}, {}, {}, {}, &passes, store.taskExecutor()},
          features(context) {
        // The webcam's picture shown, which the camera's gated cards edit.
        state.showWebcamPip = true;
    }

    std::shared_ptr<ManualTaskExecutor> executor = std::make_shared<ManualTaskExecutor>();
    TimelineEditorStore store;
    TimelineAnalysisPasses passes;
    TimelineEditorState state;
    TimelineEditorObservers observers;
    EditorContext context;
    EditorFeatures features;
};

// The cards a shown page shows and lets the user edit, as the list builds it; copies, so that a
// page that builds its cards again after an edit leaves them whole.
std::vector<InspectorCard> pageCards(QWidget& page) {
    std::vector<InspectorCard> cards;
    QList<InspectorCardView*> views = page.findChildren<InspectorCardView*>();
    if (auto* card = qobject_cast<InspectorCardView*>(&page)) views.push_back(card);
    for (InspectorCardView* view : views)
        if (view->isVisible() && view->frame() && view->frame()->isEnabled())
            cards.push_back(view->card());
    return cards;
}

// What is done before a page is built: nothing beyond the project's own selections, a screen
// clip, the intro, an annotation or a visual asset selected, for the Cursor page a cursor
// segment, and, for the Background page only, its colour and generated wallpaper modes. Each makes
// other cards or rows live.
struct SweptSetup {
    std::string what;
    std::vector<TimelineEditOperation> edits;
    std::optional<InspectorTab> onlyFor;
};
std::vector<SweptSetup> sweptSetups(const fixtures::EditorFixture& f) {
    using Op = TimelineEditOperation;
    std::vector<SweptSetup> setups{{"no selection", {}, std::nullopt}};
    for (const TimelineSelectionItem& item :
         {TimelineSelectionItem::clip(f.screenClipA),
          TimelineSelectionItem::boundaryTransition(TimelineBoundaryTransitionEdge::intro),
          TimelineSelectionItem::annotation(f.annotation),
          TimelineSelectionItem::visualAsset(f.visualAsset)})
        setups.push_back({item.toJSON().dump(), {Op::SelectTimelineItem{item}}, std::nullopt});
    setups.push_back({"a cursor segment",
                      {Op::SelectTimelineItem{
                          TimelineSelectionItem::cursorVisibilitySegment(f.cursorVisibility)}},
                      InspectorTab::cursor});
    setups.push_back({"colour background",
                      {Op::SetBackgroundMode{TimelineBackgroundMode::color}},
                      InspectorTab::background});
    setups.push_back({"generated wallpaper",
                      {Op::ApplyProceduralWallpaperTemplate{
                           TimelineWallpaperImagePreset::proceduralPresets().front().id},
                       Op::SetBackgroundMode{TimelineBackgroundMode::wallpaper}},
                      InspectorTab::background});
    return setups;
}

// The rows the user can edit now, a hidden or disabled group's and card's rows left out; a
// closed disclosure's rows are in (the user opens it).
void forEachLiveRow(const std::vector<InspectorRow>& rows,
                    const std::function<void(const InspectorRow&)>& visit) {
    for (const InspectorRow& row : rows) {
        if (!isInspectorRowShown(row) || (row.enabled && !row.enabled())) continue;
        visit(row);
        if (const auto* group = std::get_if<InspectorGroup>(&row.control))
            forEachLiveRow(group->rows, visit);
        else if (const auto* subcard = std::get_if<InspectorSubcard>(&row.control))
            forEachLiveRow(subcard->card->rows, visit);
        else if (const auto* folded = std::get_if<InspectorDisclosureGroup>(&row.control))
            forEachLiveRow(folded->rows, visit);
    }
}

template <class Value>
struct SweptRow {
    std::function<Value()> read;
    std::function<bool(const Value&)> set;
    Value minimum;
    Value maximum;
};

// A value derived from two stored ones (a length from its end and start) may differ in the
// last bits.
bool sweptEqual(double a, double b) {
    return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b));
}
template <class Value>
bool sweptEqual(const Value& a, const Value& b) {
    return a == b;
}

// Sets the bound farther from the value shown first, so both sets change something; each set
// must give one undo step and read back what was set, and undoing both gives the project back
// exactly.
template <class Value>
void sweepRow(TimelineEditorStore& store, const SweptRow<Value>& row) {
    const TimelineProject before = store.project();
    const Value initial = row.read();
    const bool minimumFirst = !sweptEqual(initial, row.minimum);
    const Value bounds[] = {minimumFirst ? row.minimum : row.maximum,
                            minimumFirst ? row.maximum : row.minimum};
    for (const Value& bound : bounds) {
        const std::size_t steps = store.undoStack().size();
        ASSERT_TRUE(row.set(bound)) << "the row sent no edit";
        EXPECT_EQ(store.undoStack().size(), steps + 1);
        EXPECT_TRUE(sweptEqual(row.read(), bound));
    }
    store.undo();
    store.undo();
    TimelineProject after = store.project();
    after.revision = before.revision;
    EXPECT_EQ(fixtures::changedFields(after, before), std::vector<std::string>{});
}

// The range a slider is swept over: its own, except a keyframe's level, which below 1 frames
// the whole picture and reads as 100%.
std::pair<double, double> sweptRange(const InspectorRow& row) {
    if (row.objectName().starts_with(zoom_row::keyframeLevelPrefix)) return {1.0, 4.0};
    const InspectorSliderLook look = inspectorSliderLook(row);
    return {look.minimum, look.maximum};
}

// Presses each of the row's buttons that edits now: at most one undo step, and an edit that
// leaves one is undone exactly; a selection alone leaves none, and is put back for the rows after
// it. False when no press left a step.
bool sweepButtons(TimelineEditorStore& store, const InspectorRow& row) {
    const std::vector<InspectorButton>& buttons = std::get<InspectorButtons>(row.control).buttons;
    bool recorded = false;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const InspectorButton& button = buttons[i];
        SCOPED_TRACE(inspectorButtonTitle(button));
        if (!button.edits || inspectorButtonBlocker(button) || button.edits().empty()) continue;
        const TimelineProject before = store.project();
        const std::size_t steps = store.undoStack().size();
        EXPECT_TRUE(pressInspectorButton(store, row, i));
        EXPECT_LE(store.undoStack().size(), steps + 1);
        if (store.undoStack().size() == steps) {
            store.setProject(before);
            continue;
        }
        EXPECT_NE(fixtures::changedFields(store.project(), before), std::vector<std::string>{});
        store.undo();
        TimelineProject after = store.project();
        after.revision = before.revision;
        EXPECT_EQ(fixtures::changedFields(after, before), std::vector<std::string>{});
        recorded = true;
    }
    return recorded;
}

// Sweeps `row` if it edits a value of its own; false for a row that has none.
bool sweepEditingRow(TimelineEditorStore& store, const InspectorRow& row) {
    switch (row.kind()) {
        case InspectorRowKind::slider: {
            const auto& slider = std::get<InspectorSlider>(row.control);
            const auto [minimum, maximum] = sweptRange(row);
            sweepRow<double>(
                store, {slider.value, [&](double v) { return setInspectorSlider(store, row, v); },
                        minimum, maximum});
            return true;
        }
        case InspectorRowKind::toggle:
            sweepRow<bool>(
                store, {std::get<InspectorToggle>(row.control).isOn,
                        [&](bool on) { return setInspectorToggle(store, row, on); }, false, true});
            return true;
        case InspectorRowKind::picker: {
            const auto& picker = std::get<InspectorPicker>(row.control);
            // One option (an empty catalogue's) leaves nothing to choose.
            if (picker.options.size() < 2) return false;
            sweepRow<int>(store, {picker.selected,
                                  [&](int index) { return setInspectorPicker(store, row, index); },
                                  0, static_cast<int>(picker.options.size()) - 1});
            return true;
        }
        case InspectorRowKind::color:
            sweepRow<TimelineRGBAColor>(
                store,
                {std::get<InspectorColor>(row.control).color,
                 [&](const TimelineRGBAColor& c) { return setInspectorColor(store, row, c); },
                 TimelineRGBAColor{0, 0, 0, 1}, TimelineRGBAColor{1, 1, 1, 1}});
            return true;
        case InspectorRowKind::presetGrid: {
            const auto& grid = std::get<InspectorPresetGrid>(row.control);
            const std::size_t tiles = inspectorPresetTiles(grid).size();
            if (tiles < 2) return false;
            sweepRow<std::optional<int>>(store, {grid.matching,
                                                 [&](const std::optional<int>& index) {
                                                     return setInspectorPresetGrid(store, row,
                                                                                   *index);
                                                 },
                                                 0, static_cast<int>(tiles) - 1});
            return true;
        }
        case InspectorRowKind::colorHex: {
            // The well's colour, then the same bounds typed as hex text.
            const auto read = [&] { return inspectorColorHexColor(row); };
            const TimelineRGBAColor black{0, 0, 0, 1}, white{1, 1, 1, 1};
            sweepRow<TimelineRGBAColor>(
                store,
                {read, [&](const TimelineRGBAColor& c) { return setInspectorColor(store, row, c); },
                 black, white});
            sweepRow<TimelineRGBAColor>(store, {read,
                                                [&](const TimelineRGBAColor& c) {
                                                    return setInspectorColorHex(store, row,
                                                                                timelineHexText(c));
                                                },
                                                black, white});
            return true;
        }
        case InspectorRowKind::buttons:
            return sweepButtons(store, row);
        case InspectorRowKind::caption:
        case InspectorRowKind::soundButton:
        case InspectorRowKind::custom:
        case InspectorRowKind::group:
        case InspectorRowKind::subcard:
        case InspectorRowKind::numberField:
        case InspectorRowKind::disclosureGroup:
        case InspectorRowKind::divider:
            // No value of their own (a group's rows are walked, a sound button plays without
            // editing), a custom row's widget is its feature's, and a number field takes any
            // typed value (its tab's tests cover it).
            return false;
    }
    return false;
}

// Every card of every page the editor's feature list builds: each editing row's bounds give one
// undo step each, read back, and undo exactly.
TEST(InspectorCardSweep, EveryRowOfEveryPageTheListBuildsGivesOneUndoStepAndReadsBack) {
    shelljourney::ensureJourneyApplication();
    const fixtures::EditorFixture fixture = fixtures::makeEditorFixture();
    const std::filesystem::path package = std::filesystem::temp_directory_path() /
                                          ("vexelo-card-sweep-" + Uuid::random().uuidString()) /
                                          "swept.vexelo";
    const TimelineProject project = sweptProject(fixture, package);
    std::map<InspectorRowKind, int> sweptKinds;
    std::map<InspectorTab, int> sweptRows;
    for (const EnumCase<InspectorTab>& tab : EnumTraits<InspectorTab>::cases)
        for (const SweptSetup& setup : sweptSetups(fixture)) {
            if (setup.onlyFor && *setup.onlyFor != tab.value) continue;
            SCOPED_TRACE(std::string(tab.rawValue) + " with " + setup.what);
            SweptEditor editor(project);
            for (const TimelineEditOperation& edit : setup.edits) editor.store.apply(edit);
            std::unique_ptr<QWidget> page(editor.features.makePage(tab.value));
            ASSERT_TRUE(page);
            // At the inspector panel's width, shown as the sidebar shows it.
            page->resize(324, 900);
            page->show();
            QApplication::processEvents();
            for (const InspectorCard& card : pageCards(*page)) {
                SCOPED_TRACE(card.title);
                std::vector<const InspectorRow*> rows;
                forEachLiveRow(card.rows, [&](const InspectorRow& row) { rows.push_back(&row); });
                for (std::size_t i = 0; i < rows.size(); ++i) {
                    const InspectorRow& row = *rows[i];
                    SCOPED_TRACE(row.objectName().empty() ? std::to_string(i) : row.objectName());
                    if (!sweepEditingRow(editor.store, row)) continue;
                    ++sweptKinds[row.kind()];
                    ++sweptRows[tab.value];
                }
            }
        }
    // The walk reached rows of every kind that edits, and the pages whose cards the kit builds.
    for (InspectorRowKind edits :
         {InspectorRowKind::slider, InspectorRowKind::toggle, InspectorRowKind::picker,
          InspectorRowKind::color, InspectorRowKind::presetGrid, InspectorRowKind::buttons,
          InspectorRowKind::colorHex})
        EXPECT_GT(sweptKinds[edits], 0) << "kind " << static_cast<int>(edits);
    for (InspectorTab tab :
         {InspectorTab::camera, InspectorTab::zoom, InspectorTab::background, InspectorTab::cursor,
          InspectorTab::audio, InspectorTab::keyboardOverlay, InspectorTab::animation,
          InspectorTab::annotations})
        EXPECT_GT(sweptRows[tab], 0) << inspectorTabTitle(tab);
    std::filesystem::remove_all(package.parent_path());
}

// Whether `widget` is placed by a layout of its parent (or one nested in it), not by hand.
bool isLaidOut(const QLayout& layout, const QWidget& widget) {
    for (int i = 0; i < layout.count(); ++i) {
        QLayoutItem* item = layout.itemAt(i);
        if (item->widget() == &widget) return true;
        if (item->layout() && isLaidOut(*item->layout(), widget)) return true;
    }
    return false;
}

// The least height a layout may give `widget`: the height its width needs when it wraps, else its
// minimum as a box layout takes it from the size policy.
int owedHeight(const QWidget& widget) {
    if (widget.hasHeightForWidth())
        return std::max(widget.minimumHeight(), widget.heightForWidth(widget.width()));
    if (widget.minimumHeight() > 0) return widget.minimumHeight();
    const QSizePolicy::Policy policy = widget.sizePolicy().verticalPolicy();
    if (policy == QSizePolicy::Ignored) return 0;
    if (policy & QSizePolicy::ShrinkFlag) return widget.minimumSizeHint().height();
    return std::max(widget.sizeHint().height(), widget.minimumSizeHint().height());
}

std::string describe(const QWidget& widget) {
    std::string name = widget.accessibleName().toStdString();
    if (name.empty()) name = widget.objectName().toStdString();
    if (name.empty()) name = widget.property("text").toString().toStdString();
    for (const QWidget* up = widget.parentWidget(); name.empty() && up; up = up->parentWidget())
        if (!up->accessibleName().isEmpty()) name = "in " + up->accessibleName().toStdString();
    return std::string(widget.metaObject()->className()) + " \"" + name + "\"";
}

// What is cut or squeezed in `page` as the inspector's scroller shows it at a viewport `width`:
// a minimum wider than the viewport, and every shown widget a layout places with less than its
// height or outside its parent. A list's own scroller places its rows beyond its view on purpose.
std::vector<std::string> fitFaults(QWidget& page, int width) {
    std::vector<std::string> faults;
    const auto fault = [&](const std::string& what) { faults.push_back(what); };
    if (const int least = std::max(page.minimumSizeHint().width(), page.width()); least > width)
        fault("page " + std::to_string(least) + " px wide");
    for (QWidget* widget : page.findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget->isWindow()) continue;
        QWidget* parent = widget->parentWidget();
        if (!parent || !parent->layout() || !isLaidOut(*parent->layout(), *widget)) continue;
        bool scrolled = false;
        for (QWidget* up = parent; up && up != &page; up = up->parentWidget())
            if (qobject_cast<QAbstractScrollArea*>(up->parentWidget()) &&
                qobject_cast<QAbstractScrollArea*>(up->parentWidget())->viewport() == up)
                scrolled = true;
        if (scrolled) continue;
        std::ostringstream line;
        if (const int owed = owedHeight(*widget); widget->height() < owed)
            line << describe(*widget) << " is " << widget->height() << " px high of " << owed;
        else if (!parent->rect().contains(widget->geometry()))
            line << describe(*widget) << " at " << widget->x() << "," << widget->y() << " "
                 << widget->width() << "x" << widget->height() << " outside its " << parent->width()
                 << "x" << parent->height() << " parent";
        if (!line.str().empty()) fault(line.str());
    }
    return faults;
}

// Every page the list builds, over the same selections, in a scroller like the inspector's at the
// viewport widths the platforms' scroll bars leave: nothing is cut at the right or squeezed below
// the height its lines need.
TEST(InspectorCardSweep, EveryPageFitsTheInspectorsWidthAndGivesEveryRowItsHeight) {
    shelljourney::ensureJourneyApplication();
    const fixtures::EditorFixture fixture = fixtures::makeEditorFixture();
    const std::filesystem::path package = std::filesystem::temp_directory_path() /
                                          ("vexelo-card-fit-" + Uuid::random().uuidString()) /
                                          "swept.vexelo";
    const TimelineProject project = sweptProject(fixture, package);
    int pagesLookedAt = 0;
    for (const EnumCase<InspectorTab>& tab : EnumTraits<InspectorTab>::cases)
        for (const SweptSetup& setup : sweptSetups(fixture)) {
            if (setup.onlyFor && *setup.onlyFor != tab.value) continue;
            SweptEditor editor(project);
            for (const TimelineEditOperation& edit : setup.edits) editor.store.apply(edit);
            // As the inspector column holds its pages: one over a stretch, in a resizable
            // scroller; a child of a shown window, so that its size changes at once.
            QWidget window;
            window.resize(400, 800);
            auto* scroller = new QScrollArea(&window);
            scroller->setFrameShape(QFrame::NoFrame);
            scroller->setWidgetResizable(true);
            scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            auto* stack = new QWidget;
            auto* pages = new QVBoxLayout(stack);
            pages->setContentsMargins(0, 0, 0, 0);
            QWidget* page = editor.features.makePage(tab.value);
            ASSERT_TRUE(page);
            pages->addWidget(page);
            pages->addStretch(1);
            scroller->setWidget(stack);
            window.show();
            for (int width : {264, 286, 324}) {
                scroller->setGeometry(0, 0, width, 700);
                // Laid out through every nested layout, as the event loop does before painting.
                for (int round = 0; round < 4; ++round) {
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                    QApplication::processEvents();
                }
                for (const std::string& fault : fitFaults(*page, width))
                    ADD_FAILURE() << tab.rawValue << " with " << setup.what << " at " << width
                                  << " px: " << fault;
            }
            ++pagesLookedAt;
        }
    EXPECT_GE(pagesLookedAt, static_cast<int>(std::size(EnumTraits<InspectorTab>::cases)));
    std::filesystem::remove_all(package.parent_path());
}

}  // namespace inspector_card_sweep_tests
}  // namespace vexelo
