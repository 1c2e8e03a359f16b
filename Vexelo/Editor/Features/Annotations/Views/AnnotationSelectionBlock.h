#pragma once

// The first block of the overlays tab while no canvas asset is selected: the selected
// annotation's cards ("Annotation" with its kind, Delete, presets and style editor, then the
// cards of its timing, animation, position and layer), or the "Overlays" card with a hint and
// the counts when nothing is selected. A newly selected annotation gets new cards, so nothing
// typed for the previous one carries over.

#include <QWidget>
#include <optional>
#include <vector>

#include "Vexelo/Editor/Features/Annotations/AnnotationPresets.h"
#include "Vexelo/Foundation/Observation.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vexelo {

class AnnotationPresetsSectionView;
class InspectorCardChrome;

class AnnotationSelectionBlock : public QWidget {
    Q_OBJECT
public:
    explicit AnnotationSelectionBlock(TimelineEditorStore& store,
                                      AnnotationPresetClock presetClock = {},
                                      QWidget* parent = nullptr);
    ~AnnotationSelectionBlock() override;

    void refresh();

    // The annotation the cards were built for; none while the "Overlays" card shows.
    const std::optional<Uuid>& shownAnnotation() const { return m_shownID; }
    // Null while an annotation's cards show, and while a canvas asset is selected.
    InspectorCardChrome* overlaysCard() const { return m_overlaysCard; }
    QLabel* overlaysSummary() const { return m_summary; }
    // The "Annotation" card and what it holds; null without a selected annotation.
    InspectorCardChrome* annotationCard() const { return m_annotationCard; }
    QLabel* kindTitle() const { return m_kindTitle; }
    QPushButton* deleteButton() const { return m_delete; }
    AnnotationPresetsSectionView* presetsSection() const { return m_presets; }
    // Every card of the block, in order.
    const std::vector<QWidget*>& cards() const { return m_cards; }

private:
    void clear();
    void buildOverlaysCard();
    void buildAnnotationCards(const TimelineAnnotation& annotation);

    TimelineEditorStore& m_store;
    AnnotationPresetClock m_presetClock;
    Subscription m_subscription;
    QVBoxLayout* m_layout = nullptr;
    // What the block shows: nothing (an asset is selected), the summary, or one annotation.
    enum class Shown { nothing, summary, annotation };
    std::optional<Shown> m_shown;
    std::optional<Uuid> m_shownID;
    std::vector<QWidget*> m_cards;
    InspectorCardChrome* m_overlaysCard = nullptr;
    QLabel* m_summary = nullptr;
    InspectorCardChrome* m_annotationCard = nullptr;
    QLabel* m_kindTitle = nullptr;
    QPushButton* m_delete = nullptr;
    AnnotationPresetsSectionView* m_presets = nullptr;
};

}  // namespace vexelo
