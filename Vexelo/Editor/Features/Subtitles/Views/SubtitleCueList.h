#pragma once

// The subtitles tab's "Segments" list: one row per cue in the project's order with its times,
// a delete button and a field that retypes the cue on every keystroke; a tap on a row selects
// the cue. Without cues it shows a single hint.

#include <QFrame>
#include <vector>

#include "Vexelo/Foundation/Observation.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineSelection.h"

class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace vexelo {

class SubtitlesTab;

class SubtitleCueRow : public QFrame {
    Q_OBJECT
public:
    SubtitleCueRow(SubtitlesTab& tab, const Uuid& id, QWidget* parent = nullptr);

    const Uuid& segmentID() const { return m_id; }
    // The scroll identity the inspector panel looks for.
    TimelineSelectionItem selectionItem() const {
        return TimelineSelectionItem::subtitleSegment(m_id);
    }
    QLabel* startLabel() const { return m_start; }
    QLabel* endLabel() const { return m_end; }
    QToolButton* deleteButton() const { return m_delete; }
    QLineEdit* textField() const { return m_field; }
    bool isSelectedCue() const { return m_selected; }

    // Shows the cue as the store now holds it.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    SubtitlesTab& m_tab;
    Uuid m_id;
    QLabel* m_start;
    QLabel* m_end;
    QToolButton* m_delete;
    QLineEdit* m_field;
    bool m_selected = false;
};

class SubtitleCueList : public QWidget {
    Q_OBJECT
public:
    explicit SubtitleCueList(SubtitlesTab& tab, QWidget* parent = nullptr);
    ~SubtitleCueList() override;

    QLabel* emptyLabel() const { return m_empty; }
    const std::vector<SubtitleCueRow*>& rows() const { return m_rows; }
    SubtitleCueRow* row(const Uuid& id) const;

    void refresh();

private:
    SubtitlesTab& m_tab;
    QLabel* m_empty;
    QVBoxLayout* m_rowLayout;
    std::vector<SubtitleCueRow*> m_rows;
    Subscription m_subscription;
};

}  // namespace vexelo
