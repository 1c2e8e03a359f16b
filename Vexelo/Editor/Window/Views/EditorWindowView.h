#pragma once

// The "Project" window: its toolbar (delete, show in file manager, the editable project title,
// the output ratio menu, Add to Project and the export control), the editor or the "No Project
// Open" state, the export progress overlay above the editor, and the window's sheets and
// alerts. Thin over EditorWindowController.

#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <optional>

#include "Vexelo/Editor/Window/EditorWindowController.h"

class QDialog;
class QLabel;
class QLineEdit;

class QPushButton;
class QStackedWidget;
class QToolButton;

namespace vexelo {

class EditorExportOptionsSheet;
class ExportProgressHUDView;

class EditorWindowView : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int defaultWidth = 1500;
    static constexpr int defaultHeight = 980;
    static constexpr int minimumContentWidth = 700;
    static constexpr int minimumContentHeight = 500;

    // With `read`, the window opens the package from it when first shown instead of reading
    // the package then.
    EditorWindowView(std::optional<EditorWindowRoute> route, EditorWindowEnvironment environment,
                     std::optional<EditorPackageRead> read = std::nullopt,
                     QWidget* parent = nullptr);
    ~EditorWindowView() override;

    EditorWindowController& controller() { return *m_controller; }
    // What was read of the package, for a window made while it was read: the window opens the
    // package from it when first shown, or at once when it was shown waiting for it
    // (awaitPackageRead). Ignored once the window has opened its package.
    void takePackageRead(EditorPackageRead read);
    // For a window shown before its package is read, or one that follows its moved package and
    // reads it again: its first show opens nothing, and it shows its menu and toolbar over an
    // empty body until the read is handed over.
    void awaitPackageRead();
    bool isAwaitingPackageRead() const { return m_awaitingRead; }

    // Where the editor's main view goes; a placeholder until one is installed.
    void setEditorView(QWidget* editor);
    QWidget* editorView() const { return m_editor; }

    // The window's alerts and sheets, for the window's own tests.
    QMessageBox* errorAlert() const { return m_errorAlert; }
    QMessageBox* exportNoticeAlert() const { return m_exportNoticeAlert; }
    QMessageBox* openNoticeAlert() const { return m_openNoticeAlert; }
    // The question after another editor's save: keep this window's version or reload.
    QMessageBox* sessionConflictAlert() const { return m_sessionConflictAlert; }
    EditorExportOptionsSheet* exportOptionsSheet() const { return m_exportSheet; }
    QDialog* customRatioSheet() const { return m_customRatioSheet; }
    QToolButton* ratioMenuButton() const { return m_ratio; }
    QPushButton* exportButton() const { return m_export; }
    ExportProgressHUDView* progressView() const { return m_progress; }

    // Opens the title editor, as a click on the title does.
    void beginTitleEditing();
    void requestDeleteConfirmation();
    void requestMediaImport();
    void openCustomRatioSheet();
    // Saves the open project now, as File ▸ Save does, and says so once the save is written.
    void saveNow();
    // The notice a save asked for shows ("Saved", or why it failed); null before the first.
    QLabel* saveNotice() const { return m_saveNotice; }
    // The strip above the editor that shows why the project cannot be saved, until it can.
    QLabel* saveFailureBanner() const { return m_saveFailureBanner; }
    // Closes the window as it stands, asking nothing and saving nothing: its edits were saved,
    // or given up, by whoever closes it (a quit).
    void closeWithoutSaving();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildToolbar();
    void buildContent();
    void buildCustomRatioSheet();
    void refresh();
    void refreshExportControl();
    void showErrorIfAny();
    void showExportNoticeIfAny();
    void showOpenNoticeIfAny();
    void askAboutSessionConflictIfAny();
    void refreshSaveFailure();
    void showExportSheet(bool shown);
    void askToReplace(const QString& outputPath);
    void endTitleEditing();
    // The editor over the open store, or the placeholder while none is open.
    void syncEditorView();
    void dropEditorView();

    std::unique_ptr<EditorWindowController> m_controller;
    bool m_loaded = false;
    bool m_awaitingRead = false;
    bool m_saveAsked = false;
    bool m_closesWithoutSaving = false;
    QLabel* m_saveNotice = nullptr;
    QLabel* m_saveFailureBanner = nullptr;
    std::optional<EditorPackageRead> m_read;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_editorColumn = nullptr;
    QWidget* m_editor = nullptr;
    // The store the editor in m_editor was made for; none for the placeholder.
    TimelineEditorStore* m_editorStore = nullptr;
    ExportProgressHUDView* m_progress = nullptr;
    QToolButton* m_delete = nullptr;
    QToolButton* m_reveal = nullptr;
    QStackedWidget* m_title = nullptr;
    QToolButton* m_titleDisplay = nullptr;
    QLineEdit* m_titleField = nullptr;
    QToolButton* m_ratio = nullptr;
    QToolButton* m_add = nullptr;
    QPushButton* m_export = nullptr;
    QPointer<QMessageBox> m_errorAlert;
    QPointer<QMessageBox> m_exportNoticeAlert;
    QPointer<QMessageBox> m_openNoticeAlert;
    QPointer<QMessageBox> m_sessionConflictAlert;
    // The close's own question is up: the conflict's waits for the window to stay.
    bool m_closing = false;
    bool m_sessionConflictAwaits = false;
    // Set while the conflict's question waits for another question to be answered.
    QPointer<QObject> m_questionWatch;
    // An error or notice came before the window was on screen: its alert opens once the window
    // is, so that the window manager stacks it above the window rather than under it.
    bool m_errorAwaitsExposure = false;
    bool m_openNoticeAwaitsExposure = false;
    EditorExportOptionsSheet* m_exportSheet = nullptr;
    QDialog* m_customRatioSheet = nullptr;
    QLineEdit* m_customWidth = nullptr;
    QLineEdit* m_customHeight = nullptr;
};

}  // namespace vexelo
