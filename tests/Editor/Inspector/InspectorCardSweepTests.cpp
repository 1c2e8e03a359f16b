#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "../Features/Camera/CameraInspectorTestStore.h"
#include "EditorFixtures.h"
#include "Vexelo/Editor/Features/Animation/PunchSegmentRows.h"
#include "Vexelo/Editor/Features/Background/BackgroundInspector.h"
#include "Vexelo/Editor/Features/Zoom/ZoomInspector.h"
#include "Vexelo/Editor/Inspector/InspectorCard.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSelectionSync.h"

namespace vexelo {
namespace inspector_card_sweep_tests {

// The rows of a tab's cards over a store of its own, on a project where every row has something
// to edit (for the camera: a selected layout segment, a green-screen key, stroke and shadow on).
class SweptTab {
public:
    virtual ~SweptTab() = default;
    virtual TimelineEditorStore& store() = 0;
    virtual std::vector<const InspectorCard*> cards() const = 0;
    // The range a slider is swept over, when not its own.
    virtual std::optional<std::pair<double, double>> sweptRange(const InspectorRow&) const {
        return std::nullopt;
    }
};

class SweptCameraTab : public SweptTab {
public:
    SweptCameraTab() : m_test(project()) {}
    TimelineEditorStore& store() override { return m_test.store; }
    std::vector<const InspectorCard*> cards() const override {
        std::vector<const InspectorCard*> result;
        for (CameraInspectorCardKind kind : cameraInspectorCardKinds)
            result.push_back(&m_test.inspector.card(kind));
        return result;
    }

private:
    static TimelineProject project() {
        fixtures::EditorFixture f = fixtures::makeEditorFixture();
        f.project.webcamLayoutEnabled = true;
        f.project.selectedWebcamLayoutSegmentID = f.webcamLayoutA;
        f.project.webcamBackgroundMode = TimelineWebcamBackgroundMode::removed;
        f.project.webcamMatteMethod = TimelineWebcamMatteMethod::greenScreen;
        f.project.webcamPipStrokeEnabled = true;
        f.project.webcamPipShadowEnabled = true;
        return f.project;
    }
    fixtures::CameraInspectorTestStore m_test;
};

// The Zoom tab with a selected segment that has camera keyframes, and its keyframes card.
class SweptZoomTab : public SweptTab {
public:
    SweptZoomTab() : m_store(project()), m_inspector(m_store, m_state, m_sections) {
        const auto segment = selectedZoomSegment(m_store.project());
        std::vector<Uuid> ids;
        for (const auto& keyframe : sortedCameraKeyframes(*segment)) ids.push_back(keyframe.id);
        m_keyframes = m_inspector.cameraKeyframeCard(segment->id, ids);
    }
    TimelineEditorStore& store() override { return m_store; }
    std::vector<const InspectorCard*> cards() const override {
        std::vector<const InspectorCard*> result;
        for (ZoomInspectorCardKind kind :
             {ZoomInspectorCardKind::segment, ZoomInspectorCardKind::screenMotion,
              ZoomInspectorCardKind::panReframe, ZoomInspectorCardKind::presets})
            result.push_back(&m_inspector.card(kind));
        result.push_back(&m_keyframes);
        return result;
    }
    // Below a level of 1 a keyframe frames the whole picture, which reads as 100%.
    std::optional<std::pair<double, double>> sweptRange(const InspectorRow& row) const override {
        if (row.objectName().starts_with(zoom_row::keyframeLevelPrefix)) return std::pair{1.0, 4.0};
        return std::nullopt;
    }

private:
    static TimelineProject project() {
        fixtures::EditorFixture f = fixtures::makeEditorFixture();
        f.project.selectedZoomSegmentID = f.zoomSegmentA;
        return f.project;
    }
    TimelineEditorStore m_store;
    TimelineEditorState m_state;
    InspectorDisclosureSectionSet m_sections;
    ZoomInspector m_inspector;
    InspectorCard m_keyframes;
};

// The 3D punch rows of a selected segment made by the plain add.
class SweptPunchRows : public SweptTab {
public:
    SweptPunchRows() : m_store(project()), m_card(punch3DSegmentCard(m_store)) {
        m_store.apply(TimelineEditOperation::AddPunch3DSegment{
            .at = 9, .style = TimelinePunch3DStyle::tiltRight});
        // Long enough for the longest entry and exit together.
        const auto segment = selectedPunch3DSegment(m_store.project());
        m_store.apply(TimelineEditOperation::SetPunch3DSegmentRange{
            .id = segment->id, .start = 5, .end = 11, .mode = TimelineClipEditMode::move});
    }
    TimelineEditorStore& store() override { return m_store; }
    std::vector<const InspectorCard*> cards() const override { return {&m_card}; }

private:
    static TimelineProject project() {
        fixtures::EditorFixture f = fixtures::makeEditorFixture();
        f.project.punch3DSegments = {};
        return f.project;
    }
    TimelineEditorStore m_store;
    InspectorCard m_card;
};

// The Background tab in gradient mode; its sliders and colours are custom rows of its own.
class SweptBackgroundTab : public SweptTab {
public:
    SweptBackgroundTab() : m_store(project()), m_inspector(m_store, m_state) {}
    TimelineEditorStore& store() override { return m_store; }
    std::vector<const InspectorCard*> cards() const override {
        return {&m_inspector.backgroundCard(), &m_inspector.styleCard()};
    }

private:
    static TimelineProject project() {
        TimelineProject p = fixtures::makeEditorFixture().project;
        p.backgroundSettings.isEnabled = true;
        p.backgroundSettings.mode = TimelineBackgroundMode::gradient;
        return p;
    }
    TimelineEditorStore m_store;
    BackgroundTabState m_state;
    BackgroundInspector m_inspector;
};

struct SweptTabKind {
    const char* name;
    std::function<std::unique_ptr<SweptTab>()> make;
    // The kinds of editing rows the tab has, each of which the walk must reach.
    std::vector<InspectorRowKind> editingKinds;
};

using K = InspectorRowKind;

const SweptTabKind sweptTabs[] = {
    {"Camera",
     [] { return std::make_unique<SweptCameraTab>(); },
     {K::slider, K::toggle, K::picker, K::color}},
    {"Zoom", [] { return std::make_unique<SweptZoomTab>(); }, {K::slider, K::toggle, K::picker}},
    {"3D Punch", [] { return std::make_unique<SweptPunchRows>(); }, {K::slider, K::picker}},
    {"Background", [] { return std::make_unique<SweptBackgroundTab>(); }, {K::toggle, K::picker}},
};

// Every row of the tab's cards, in order, by card and place.
std::vector<std::pair<const InspectorCard*, const InspectorRow*>> tabRows(const SweptTab& tab) {
    std::vector<std::pair<const InspectorCard*, const InspectorRow*>> rows;
    for (const InspectorCard* card : tab.cards())
        forEachInspectorRow(*card, [&](const InspectorRow& row) { rows.emplace_back(card, &row); });
    return rows;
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
// must give one undo step and read back what was set, and undoing both gives the first value.
template <class Value>
void sweepRow(TimelineEditorStore& store, const std::string& name, const SweptRow<Value>& row) {
    SCOPED_TRACE(name);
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
    EXPECT_TRUE(sweptEqual(row.read(), bounds[0]));
    store.undo();
    EXPECT_TRUE(sweptEqual(row.read(), initial));
}

TEST(InspectorCardSweepTests, EveryRowsBoundsGiveOneUndoStepAndReadBack) {
    for (const SweptTabKind& kind : sweptTabs) {
        const std::size_t count = tabRows(*kind.make()).size();
        std::map<InspectorRowKind, int> swept;
        for (std::size_t i = 0; i < count; ++i) {
            // A fresh store for each row, so no row starts from another's edits.
            std::unique_ptr<SweptTab> tab = kind.make();
            const auto [card, row] = tabRows(*tab)[i];
            const std::string name =
                std::string(kind.name) + " / " + card->title + " / " +
                (row->objectName().empty() ? std::to_string(i) : row->objectName());
            TimelineEditorStore& store = tab->store();
            switch (row->kind()) {
                case InspectorRowKind::slider: {
                    const auto& slider = std::get<InspectorSlider>(row->control);
                    const InspectorSliderLook look = inspectorSliderLook(*row);
                    const auto [minimum, maximum] =
                        tab->sweptRange(*row).value_or(std::pair{look.minimum, look.maximum});
                    sweepRow<double>(
                        store, name,
                        {slider.value, [&](double v) { return setInspectorSlider(store, *row, v); },
                         minimum, maximum});
                    break;
                }
                case InspectorRowKind::toggle:
                    sweepRow<bool>(store, name,
                                   {std::get<InspectorToggle>(row->control).isOn,
                                    [&](bool on) { return setInspectorToggle(store, *row, on); },
                                    false, true});
                    break;
                case InspectorRowKind::picker: {
                    const auto& picker = std::get<InspectorPicker>(row->control);
                    ASSERT_GE(picker.options.size(), 2u) << name;
                    sweepRow<int>(
                        store, name,
                        {picker.selected,
                         [&](int index) { return setInspectorPicker(store, *row, index); }, 0,
                         static_cast<int>(picker.options.size()) - 1});
                    break;
                }
                case InspectorRowKind::color:
                    sweepRow<TimelineRGBAColor>(
                        store, name,
                        {std::get<InspectorColor>(row->control).color,
                         [&](const TimelineRGBAColor& c) {
                             return setInspectorColor(store, *row, c);
                         },
                         TimelineRGBAColor{0, 0, 0, 1}, TimelineRGBAColor{1, 1, 1, 1}});
                    break;
                case InspectorRowKind::caption:
                case InspectorRowKind::custom:
                case InspectorRowKind::group:
                case InspectorRowKind::subcard:
                case InspectorRowKind::numberField:
                    // No value of their own, a custom row's widget is its feature's, and a
                    // number field takes any typed value (its tab's tests cover it).
                    continue;
            }
            ++swept[row->kind()];
        }
        // The walk reached rows of every kind that edits.
        for (InspectorRowKind edits : kind.editingKinds)
            EXPECT_GT(swept[edits], 0) << kind.name << " kind " << static_cast<int>(edits);
    }
}

}  // namespace inspector_card_sweep_tests
}  // namespace vexelo
