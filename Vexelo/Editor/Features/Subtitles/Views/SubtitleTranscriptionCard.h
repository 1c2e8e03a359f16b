#pragma once

// The subtitles tab's "Transcription" card: the button that starts a run ("Transcribe Audio" or
// "Re-transcribe"), the progress row while one runs, and the running note or the last error.

#include <QFrame>

#include "Vexelo/Editor/Inspector/Views/InspectorCardChrome.h"
#include "Vexelo/Foundation/Observation.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace vexelo {

class SubtitlesTab;

class SubtitleTranscriptionCard : public InspectorCardChrome {
    Q_OBJECT
public:
    // The tab belongs to the editor view and outlives the card.
    explicit SubtitleTranscriptionCard(SubtitlesTab& tab, QWidget* parent = nullptr);
    ~SubtitleTranscriptionCard() override;

    QPushButton* transcribeButton() const { return m_button; }
    QWidget* progressRow() const { return m_progressRow; }
    QProgressBar* progressBar() const { return m_progress; }
    QLabel* percentLabel() const { return m_percent; }
    QLabel* statusLabel() const { return m_status; }

    void refresh();

private:
    SubtitlesTab& m_tab;
    QPushButton* m_button;
    QWidget* m_progressRow;
    QProgressBar* m_progress;
    QLabel* m_percent;
    QLabel* m_status;
    Subscription m_tabSubscription;
    Subscription m_storeSubscription;
};

}  // namespace vexelo
