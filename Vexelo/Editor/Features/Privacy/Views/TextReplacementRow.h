#pragma once

// The row card of one tracked text replacement: its title, source and replacement texts, time
// range and actions. Only its buttons react to clicks.

#include "Vexelo/Editor/Features/Privacy/Views/PrivacyRowWidgets.h"
#include "Vexelo/Model/TimelineTextReplacement.h"

class QPushButton;

namespace vexelo {

class PrivacyInspector;

class TextReplacementRow : public PrivacyRowCard {
    Q_OBJECT
public:
    TextReplacementRow(PrivacyInspector& inspector, const TimelineTextReplacementOverlay& overlay,
                       const KelvarPalette& theme, QWidget* parent = nullptr);

    const TimelineTextReplacementOverlay& overlay() const { return m_overlay; }
    void showOverlay(const TimelineTextReplacementOverlay& overlay);

    QLabel* titleLabel() const { return m_title; }
    QWidget* activityIndicator() const { return m_activity; }
    QWidget* sourceBlock() const { return m_sourceBlock; }
    QLabel* sourceLabel() const { return m_source; }
    QLabel* replacementLabel() const { return m_replacement; }
    PrivacyTimeRange* timeRange() const { return m_timeRange; }
    // What the last tracking changed; hidden until one has.
    QLabel* trackingNote() const { return m_trackingNote; }
    QPushButton* jumpButton() const { return m_jump; }
    QPushButton* retrackButton() const { return m_retrack; }
    QPushButton* deleteButton() const { return m_delete; }

private:
    PrivacyInspector& m_inspector;
    TimelineTextReplacementOverlay m_overlay;
    QLabel* m_title;
    QWidget* m_activity;
    QWidget* m_sourceBlock;
    QLabel* m_source;
    QLabel* m_replacement;
    PrivacyTimeRange* m_timeRange;
    QLabel* m_trackingNote;
    QPushButton* m_jump;
    QPushButton* m_retrack;
    QPushButton* m_delete;
};

}  // namespace vexelo
