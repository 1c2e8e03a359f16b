#pragma once

// The row card of one redaction: its label (a rename button and field for drawn ones), summary,
// shown text, time range and actions. It keeps no copy of the model beyond the detection it was
// last shown with; every action goes to the privacy inspector.

#include "Vexelo/Editor/Features/Privacy/PrivacyRows.h"
#include "Vexelo/Editor/Features/Privacy/Views/PrivacyRowWidgets.h"
#include "Vexelo/Model/TimelineRedaction.h"

class QLineEdit;
class QPushButton;

namespace vexelo {

class PrivacyInspector;

class RedactionDetectionRow : public PrivacyRowCard {
    Q_OBJECT
public:
    RedactionDetectionRow(PrivacyInspector& inspector, const TimelineRedactionDetection& detection,
                          const KelvarPalette& theme, QWidget* parent = nullptr);

    const TimelineRedactionDetection& detection() const { return m_detection; }
    // Shows the detection as the store and the tab's state now have it.
    void showDetection(const TimelineRedactionDetection& detection);

    QLabel* label() const { return m_label; }
    QPushButton* renameButton() const { return m_renameButton; }
    QLineEdit* renameField() const { return m_renameField; }
    QPushButton* doneButton() const { return m_doneButton; }
    QWidget* activityIndicator() const { return m_activity; }
    QLabel* summaryLabel() const { return m_summary; }
    QLabel* previewLabel() const { return m_preview; }
    PrivacyTimeRange* timeRange() const { return m_timeRange; }
    // What the last tracking changed; hidden until one has.
    QLabel* trackingNote() const { return m_trackingNote; }
    QPushButton* jumpButton() const { return m_jump; }
    QPushButton* retrackButton() const { return m_retrack; }
    QPushButton* deleteButton() const { return m_delete; }

protected:
    // A click on the card outside its buttons selects the redaction.
    void mousePressEvent(QMouseEvent* event) override;

private:
    PrivacyInspector& m_inspector;
    TimelineRedactionDetection m_detection;
    QLabel* m_pencil;
    QLabel* m_label;
    QPushButton* m_renameButton;
    QLineEdit* m_renameField;
    QPushButton* m_doneButton;
    QWidget* m_activity;
    QLabel* m_summary;
    QLabel* m_preview;
    PrivacyTimeRange* m_timeRange;
    QLabel* m_trackingNote;
    QPushButton* m_jump;
    QPushButton* m_retrack;
    QPushButton* m_delete;
};

}  // namespace vexelo
