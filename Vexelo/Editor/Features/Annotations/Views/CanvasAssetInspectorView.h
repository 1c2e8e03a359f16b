#pragma once

// The cards of the selected canvas asset: "Canvas Asset", "Timing", "Placement", "Animation" and
// "Layer Order". Shown only while a placed asset is selected; rebuilt whenever the project
// changes, so each card shows the asset as it is stored and keeps nothing of its own.

#include <QWidget>
#include <optional>

#include "Vexelo/Editor/Features/Annotations/CanvasAssetInspector.h"
#include "Vexelo/Editor/Features/Annotations/Views/AssetInspectorSharedViews.h"
#include "Vexelo/Foundation/Observation.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineVisualAsset.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace vexelo {

class AnimationStepper;
class InspectorCardChrome;

class CanvasAssetInspectorView : public QWidget {
    Q_OBJECT
public:
    CanvasAssetInspectorView(TimelineEditorStore& store, AssetInspectorSharedViews sharedViews = {},
                             QWidget* parent = nullptr);
    ~CanvasAssetInspectorView() override;

    // Rebuilds the cards for the selected asset, or hides them when none is selected.
    void refresh();

    // The asset the cards were built for.
    const std::optional<TimelineVisualAsset>& shownAsset() const { return m_shown; }
    InspectorCardChrome* card(int index) const;
    QLabel* titleLabel() const { return m_title; }
    QLabel* fileNameLabel() const { return m_fileName; }
    QWidget* preview() const { return m_preview; }
    QPushButton* deleteButton() const { return m_delete; }
    QLineEdit* field(CanvasAssetField field) const;
    QLabel* zOrderLabel() const { return m_zOrderLabel; }
    AnimationStepper* zOrderStepper() const { return m_zOrderStepper; }
    QWidget* entranceEditor() const { return m_entrance; }
    QWidget* exitEditor() const { return m_exit; }

private:
    void rebuild(const TimelineVisualAsset& asset);
    QWidget* makeField(CanvasAssetField field, QWidget* parent);

    TimelineEditorStore& m_store;
    CanvasAssetInspector m_inspector;
    AssetInspectorSharedViews m_sharedViews;
    Subscription m_subscription;
    std::optional<TimelineVisualAsset> m_shown;
    std::optional<TimelineVisualAssetLibraryItem> m_shownItem;
    // Counts rebuilds, so a signal of a field from an earlier build commits nothing.
    int m_generation = 0;
    InspectorCardChrome* m_cards[5] = {};
    QWidget* m_content = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_fileName = nullptr;
    QWidget* m_preview = nullptr;
    QPushButton* m_delete = nullptr;
    QLineEdit* m_fields[7] = {};
    QLabel* m_zOrderLabel = nullptr;
    AnimationStepper* m_zOrderStepper = nullptr;
    QWidget* m_entrance = nullptr;
    QWidget* m_exit = nullptr;
};

}  // namespace vexelo
