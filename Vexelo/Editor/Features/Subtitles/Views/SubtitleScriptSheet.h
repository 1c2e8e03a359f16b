#pragma once

// The sheet where a script is pasted: one cue per non-empty line from the playhead, optionally
// aligned to the project's beats, with a summary of what "Create Subtitles" would make. It reads
// the store's project on every change and keeps its text and options in the card's state.

#include <QDialog>

#include "Vexelo/Foundation/Observation.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vexelo {

class TimelineEditorStore;
struct SubtitleScriptCardState;

class SubtitleScriptSheet : public QDialog {
    Q_OBJECT
public:
    SubtitleScriptSheet(TimelineEditorStore& store, SubtitleScriptCardState& state,
                        QWidget* parent = nullptr);
    ~SubtitleScriptSheet() override;

    QPlainTextEdit* scriptEditor() const { return m_editor; }
    QCheckBox* alignToggle() const { return m_alignToggle; }
    QLabel* noBeatsNote() const { return m_noBeatsNote; }
    QCheckBox* replaceToggle() const { return m_replaceToggle; }
    QLabel* summaryLabel() const { return m_summary; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* createButton() const { return m_create; }

    // Shows the state and the store's current project.
    void refresh();
    void done(int result) override;

private:
    void createSubtitles();

    TimelineEditorStore& m_store;
    SubtitleScriptCardState& m_state;
    Subscription m_subscription;
    QPlainTextEdit* m_editor;
    QCheckBox* m_alignToggle;
    QLabel* m_noBeatsNote;
    QCheckBox* m_replaceToggle;
    QLabel* m_summary;
    QPushButton* m_cancel;
    QPushButton* m_create;
};

}  // namespace vexelo
