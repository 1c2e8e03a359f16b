#pragma once

// The Zoom tab of the inspector: the selected zoom segment's card (with its camera keyframes
// card inside), then Screen Motion, Pan / Reframe and Presets. Each card is built from its table
// (ZoomInspector) by the inspector's card view; the tab writes only the widgets of its custom
// rows. Everything is shown again in place after each change; the keyframes card is rebuilt only
// when its list of keyframes changes, and never while one of the tab's sliders is dragged.
// The zoom level slider's edits are paced to the preview's frame rate, the newest value winning.

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "Vexelo/Editor/Features/Zoom/ZoomInspector.h"
#include "Vexelo/Editor/Features/Zoom/ZoomLevelDragPacer.h"
#include "Vexelo/Editor/Inspector/InspectorSliderDrag.h"
#include "Vexelo/Editor/Inspector/Views/InspectorCardView.h"
#include "Vexelo/Foundation/Observation.h"

class QTimer;

namespace vexelo {

class KelvarSlider;

class ZoomInspectorView : public QWidget {
    Q_OBJECT
public:
    // Seconds of a steady clock; tests pass their own.
    using Clock = std::function<double()>;

    ZoomInspectorView(TimelineEditorStore& store, TimelineEditorState& state,
                      InspectorDisclosureSectionSet& expandedSections,
                      std::function<void(InspectorTab)> focusInspector = {}, Clock clock = {},
                      QWidget* parent = nullptr);
    ~ZoomInspectorView() override;

    ZoomInspector& inspector() { return m_inspector; }
    // Shows the project as it is now.
    void refresh();

    QWidget* card(ZoomInspectorCardKind kind) const;
    KelvarSlider* zoomLevelSlider() const { return m_levelSlider; }
    // The keyframes card shown now; none without a selected segment.
    InspectorCardView* keyframeCard() const { return m_keyframeCard; }
    ZoomLevelDragPacer& levelPacer() { return m_pacer; }
    // Runs the pacer's pending value when due (its timer calls it).
    void flushPendingLevel();
    // The preview's picture now, which the manual centre picker shows under its marker.
    void showPreviewPicture(const QImage& picture);
    // The manual centre picker shown now, and where it draws the picture in itself; none and
    // empty without one.
    QWidget* centerPicker() const { return m_centerPicker; }
    QRectF centerPickerPictureRect() const;

private:
    ZoomRowWidgets rowWidgets();
    InspectorCustomRowView zoomLevelRow(QWidget* parent);
    InspectorCustomRowView centerPickerRow(QWidget* parent);
    InspectorCustomRowView keyframeHostRow(QWidget* parent);
    InspectorCustomRowView keyframeHeader(const Uuid& keyframeID, QWidget* parent);
    bool isSliderDragged() const;
    void syncKeyframeCard();
    void refreshPlayheadControls();
    // Brings the row of the keyframe just focused into the middle of the inspector's scroller.
    void scrollToPendingKeyframe();

    ZoomInspector m_inspector;
    Clock m_clock;
    InspectorDisclosureSectionSet& m_expandedSections;
    std::vector<InspectorCardView*> m_cards;
    QWidget* m_keyframeHost = nullptr;
    InspectorCardView* m_keyframeCard = nullptr;
    // The segment and keyframe ids the keyframes card was built for.
    std::optional<Uuid> m_keyframeSegment;
    std::vector<Uuid> m_keyframeIDs;
    std::unique_ptr<InspectorCard> m_keyframeTable;
    KelvarSlider* m_levelSlider = nullptr;
    // A drag's paced edits are one undo step, as the kit's sliders' are.
    InspectorSliderDrag m_levelDrag;
    ZoomLevelDragPacer m_pacer;
    QTimer* m_pacerTimer = nullptr;
    QImage m_previewPicture;
    QPointer<QWidget> m_centerPicker;
    Subscription m_subscription;
};

}  // namespace vexelo
