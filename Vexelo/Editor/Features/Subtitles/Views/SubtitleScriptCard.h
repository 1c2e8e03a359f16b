#pragma once

// The subtitles tab's "Script" card: "Paste Script" opens the script sheet, "Import" the file
// panel for SRT and WebVTT files, and the message of a failed import shows below the buttons.

#include <QStringList>

#include "Vexelo/Editor/Inspector/Views/InspectorCardChrome.h"
#include "Vexelo/Foundation/Observation.h"

class QFileDialog;
class QLabel;
class QPushButton;

namespace vexelo {

class TimelineEditorStore;
class SubtitleScriptSheet;
struct SubtitleScriptCardState;

class SubtitleScriptCard : public InspectorCardChrome {
    Q_OBJECT
public:
    // The state belongs to the editor view and outlives the card.
    SubtitleScriptCard(TimelineEditorStore& store, SubtitleScriptCardState& state,
                       QWidget* parent = nullptr);
    ~SubtitleScriptCard() override;

    // The file types the panel accepts: SRT, WebVTT, then plain text.
    static QStringList subtitleImportContentTypes();

    QPushButton* pasteScriptButton() const { return m_paste; }
    QPushButton* importButton() const { return m_import; }
    QLabel* importErrorLabel() const { return m_error; }
    // Present while the sheet or the panel is open.
    SubtitleScriptSheet* scriptSheet() const { return m_sheet; }
    QFileDialog* filePanel() const { return m_filePanel; }

    void refresh();

private:
    void openSubtitleScriptSheet();
    void openSubtitleFileImporter();

    TimelineEditorStore& m_store;
    SubtitleScriptCardState& m_state;
    QPushButton* m_paste;
    QPushButton* m_import;
    QLabel* m_error;
    SubtitleScriptSheet* m_sheet = nullptr;
    QFileDialog* m_filePanel = nullptr;
};

}  // namespace vexelo
