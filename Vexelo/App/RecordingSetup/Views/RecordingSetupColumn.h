#pragma once

// The left column of the recording setup: the "Preview & Setup" panel with the live preview,
// and the setup card with the selected source, its mode, the area button, the window-resize
// status, the readiness badge and the nine summary tiles. It reads the window's state and
// keeps none of its own.

#include <QWidget>
#include <vector>

class QGridLayout;
class QLabel;
class QPushButton;

namespace vexelo {

class KelvarChip;
class RecordingPreviewCard;
class RecordingWindowState;

class RecordingSetupColumn : public QWidget {
    Q_OBJECT
public:
    explicit RecordingSetupColumn(RecordingWindowState& state, QWidget* parent = nullptr);

    // Reads the state again.
    void refresh();

    RecordingPreviewCard* previewCard() const { return m_previewCard; }

Q_SIGNALS:
    // "Select Area" or "Edit Area" was pressed.
    void areaSelectionRequested();

private:
    RecordingWindowState& m_state;
    RecordingPreviewCard* m_previewCard = nullptr;
    QWidget* m_setupCard = nullptr;
    QLabel* m_sourceTitle = nullptr;
    QLabel* m_sourceSubtitle = nullptr;
    KelvarChip* m_modeChip = nullptr;
    QPushButton* m_areaButton = nullptr;
    QWidget* m_areaPlaceholder = nullptr;
    QWidget* m_resizeRow = nullptr;
    QWidget* m_resizeDot = nullptr;
    QLabel* m_resizeMessage = nullptr;
    QLabel* m_readinessBadge = nullptr;
    std::vector<QLabel*> m_tileValues;
};

}  // namespace vexelo
