#pragma once

// The "Add Annotation" card of the overlays tab: one button per annotation kind, each adding
// that kind at the playhead, and, once there are presets, the "From Preset" menu. Follows the
// project and the preset library.

#include <QWidget>
#include <array>
#include <functional>

#include "Vexelo/Editor/Features/Annotations/AnnotationCreation.h"
#include "Vexelo/Editor/Inspector/Views/InspectorCardChrome.h"
#include "Vexelo/Foundation/Observation.h"

class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace vexelo {

class AddAnnotationCard : public InspectorCardChrome {
    Q_OBJECT
public:
    explicit AddAnnotationCard(TimelineEditorStore& store, QWidget* parent = nullptr);
    ~AddAnnotationCard() override;

    void refresh();

    // Called with the annotation a button or preset just added (and selected), so the page can
    // bring its cards into view.
    std::function<void(const Uuid&)> onAdded;

    QPushButton* kindButton(AnnotationKindOption option) const {
        return m_buttons[static_cast<std::size_t>(option)];
    }
    QLabel* kindSubtitle(AnnotationKindOption option) const {
        return m_subtitles[static_cast<std::size_t>(option)];
    }
    // Hidden, with its divider, while there are no presets.
    QToolButton* fromPresetButton() const { return m_fromPreset; }
    QMenu* fromPresetMenu() const { return m_menu; }

private:
    void add(AnnotationKindOption option, const std::optional<TimelineAnnotationPreset>& preset);

    TimelineEditorStore& m_store;
    Subscription m_subscription;
    std::array<QPushButton*, 6> m_buttons{};
    std::array<QLabel*, 6> m_subtitles{};
    QWidget* m_divider = nullptr;
    QToolButton* m_fromPreset = nullptr;
    QMenu* m_menu = nullptr;
};

}  // namespace vexelo
