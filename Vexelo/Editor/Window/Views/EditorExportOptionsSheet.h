#pragma once

// The export options sheet: output name and folder, format and codec, resolution with the
// custom size, frame rate, compression and the two subtitle switches, over the window's export
// drafts. Export asks the window to check and start; Cancel closes it.

#include <QDialog>
#include <QPointer>

#include "Vexelo/Editor/Window/EditorWindowController.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace vexelo {

class KelvarPhysicalSlideToggle;

class EditorExportOptionsSheet : public QDialog {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 560;

    EditorExportOptionsSheet(EditorWindowController& controller, QWidget* parent = nullptr);

    // The drafts into the controls, and whether the subtitle switches can be used.
    void refresh();
    QPushButton* exportButton() const { return m_export; }
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void reject() override;

private:
    void storeDrafts();
    void chooseExportFolder();

    QPointer<EditorWindowController> m_controller;
    QWidget* m_background;
    QLabel* m_note;
    QLineEdit* m_fileName;
    QLabel* m_folderText;
    QComboBox* m_container;
    QComboBox* m_codec;
    QComboBox* m_resolution;
    QWidget* m_customRow;
    QLineEdit* m_customWidth;
    QLineEdit* m_customHeight;
    QComboBox* m_fps;
    QComboBox* m_quality;
    KelvarPhysicalSlideToggle* m_burnIn;
    KelvarPhysicalSlideToggle* m_sidecar;
    QWidget* m_subtitleRows;
    QLabel* m_subtitleHint;
    QPushButton* m_cancel;
    QPushButton* m_export;
    bool m_refreshing = false;
};

}  // namespace vexelo
