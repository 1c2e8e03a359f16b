#pragma once

// The subtitles tab's "Style" card: looks, typeface, sizes, outline, shadow, background box,
// placement and colours of the project's subtitle style. It keeps nothing of its own: every
// control shows the store's current style and sends one edit per change.

#include <QFrame>
#include <map>

#include "Vexelo/Editor/Features/Subtitles/SubtitleStyleControls.h"
#include "Vexelo/Editor/Inspector/Views/InspectorCardChrome.h"
#include "Vexelo/Foundation/Observation.h"

class QComboBox;

namespace vexelo {

class InspectorSliderRow;
class KelvarColorWell;
class KelvarPhysicalSegmentedPicker;
class KelvarPhysicalSlideToggle;
class TimelineEditorStore;

class SubtitleStyleCard : public InspectorCardChrome {
    Q_OBJECT
public:
    explicit SubtitleStyleCard(TimelineEditorStore& store, QWidget* parent = nullptr);
    ~SubtitleStyleCard() override;

    KelvarPhysicalSegmentedPicker* presetPicker() const { return m_presets; }
    QComboBox* fontPicker() const { return m_font; }
    KelvarPhysicalSegmentedPicker* positionPicker() const { return m_position; }
    // Background, Stroke, Shadow.
    KelvarPhysicalSlideToggle* toggle(int index) const {
        return m_toggles.at(static_cast<size_t>(index));
    }
    InspectorSliderRow* sliderRow(SubtitleStyleGroup group) const;
    KelvarColorWell* colorWell(SubtitleStyleGroup group) const;
    // The widget that shows a group; hidden while its condition is off.
    QWidget* groupWidget(SubtitleStyleGroup group) const { return m_groups.at(group); }

    void refresh();

private:
    TimelineEditorStore& m_store;
    KelvarPhysicalSegmentedPicker* m_presets;
    QComboBox* m_font;
    KelvarPhysicalSegmentedPicker* m_position;
    std::vector<KelvarPhysicalSlideToggle*> m_toggles;
    std::map<SubtitleStyleGroup, InspectorSliderRow*> m_sliders;
    std::map<SubtitleStyleGroup, KelvarColorWell*> m_colors;
    std::map<SubtitleStyleGroup, QWidget*> m_groups;
    Subscription m_subscription;
};

}  // namespace vexelo
