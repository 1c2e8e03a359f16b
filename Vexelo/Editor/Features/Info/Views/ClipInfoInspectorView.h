#pragma once

// The Info tab: the "Recording" card, the note about a pointer baked into the video, and for the
// selected clip its "Clip Speed" card or the note that a frame hold has no speed. It follows
// every change of the store's project and keeps no copy of it; the speed card stays the same
// widget while the same clip is selected, so a slider drag is never cut by its own edits.

#include <QWidget>
#include <optional>
#include <vector>

#include "Vexelo/Editor/Features/Info/ClipInfoInspector.h"
#include "Vexelo/Editor/Inspector/Views/InspectorCardView.h"
#include "Vexelo/Foundation/Observation.h"

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace vexelo {

class InspectorCardChrome;
class InspectorCardView;
class InspectorSliderRow;
class KelvarPhysicalSlideToggle;

class ClipSpeedCardView : public QWidget {
    Q_OBJECT
public:
    ClipSpeedCardView(TimelineEditorStore& store, InspectorDisclosureSectionSet& openSections,
                      const TimelineTrackClip& clip, const TimelineTrack& track,
                      QWidget* parent = nullptr);
    ~ClipSpeedCardView() override;

    const Uuid& clipID() const { return m_clipID; }
    void refresh();

    InspectorSliderRow* speedRow() const { return m_speed; }
    QAbstractButton* resetButton() const { return m_reset; }
    // In the order of clipSpeedCardPresets.
    const std::vector<QAbstractButton*>& presetButtons() const { return m_presets; }
    KelvarPhysicalSlideToggle* rippleToggle() const { return m_ripple; }
    QLabel* rippleTitle() const { return m_rippleTitle; }

private:
    QWidget* makeSpeedRow(QWidget* parent);
    QWidget* makePresetsRow(QWidget* parent);
    QWidget* makeRippleRow(QWidget* parent);

    TimelineEditorStore& m_store;
    Uuid m_clipID;
    InspectorCardView* m_card = nullptr;
    InspectorSliderRow* m_speed = nullptr;
    QAbstractButton* m_reset = nullptr;
    std::vector<QAbstractButton*> m_presets;
    KelvarPhysicalSlideToggle* m_ripple = nullptr;
    QLabel* m_rippleTitle = nullptr;
};

class ClipInfoInspectorView : public QWidget {
    Q_OBJECT
public:
    ClipInfoInspectorView(TimelineEditorStore& store, InspectorDisclosureSectionSet& openSections,
                          QWidget* parent = nullptr);
    ~ClipInfoInspectorView() override;

    void refresh();

    InspectorCardChrome* recordingCard() const { return m_recording; }
    // The rows shown, as (label, value) texts.
    std::vector<RecordingDetailRow> shownDetailRows() const;
    QWidget* legacyCursorNote() const { return m_legacyNote; }
    // The frame-hold note or the speed card; none when no clip part is shown.
    QWidget* clipPart() const { return m_clipPart; }
    ClipSpeedCardView* speedCard() const;

private:
    void showDetailRows(const std::vector<RecordingDetailRow>& rows);
    void showClipPart(const ClipInfoPart& part);

    TimelineEditorStore& m_store;
    InspectorDisclosureSectionSet& m_openSections;
    QVBoxLayout* m_column = nullptr;
    InspectorCardChrome* m_recording = nullptr;
    QWidget* m_detailRows = nullptr;
    std::vector<RecordingDetailRow> m_shownRows;
    QWidget* m_legacyNote = nullptr;
    QWidget* m_clipPart = nullptr;
    ClipInfoPartKind m_clipPartKind = ClipInfoPartKind::none;
    std::optional<Uuid> m_clipPartID;
    Subscription m_subscription;
};

}  // namespace vexelo
