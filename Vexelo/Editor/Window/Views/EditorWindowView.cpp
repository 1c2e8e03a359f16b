/*
 * Builds the project window around one EditorWindowController and keeps its widgets in step with
 * it. Button presses, menu items and shortcuts call the controller, whose signals come back to
 * refresh() and the show/ask methods, which read its state again rather than carrying it in
 * arguments. The central stack shows an empty page or an editor column, and the column holds
 * either a placeholder label or a TimelineEditorView bound to one store, which has to be replaced
 * before that store goes. Loading starts at the first show, from a package read handed in, a read
 * still awaited, or the controller's own. Error, open-notice and conflict alerts that come before
 * the window is exposed set a flag, and the next paint posts them again.
 */
#include "Vexelo/Editor/Window/Views/EditorWindowView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionToolBar>
#include <QThreadPool>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <functional>
#include <utility>

#include "Vexelo/Capture/Sources/UsageEvents.h"
#include "Vexelo/Capture/Telemetry/RecordingPackageLocation.h"
#include "Vexelo/Editor/Shell/Views/TimelineEditorView.h"
#include "Vexelo/Editor/Window/EditorWindowRules.h"
#include "Vexelo/Editor/Window/Views/EditorExportOptionsSheet.h"
#include "Vexelo/Editor/Window/Views/ExportProgressHUDView.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Hover/KelvarTooltipModifier.h"
#include "Vexelo/UI/Hover/PointerCursorModifier.h"
#include "Vexelo/UI/Kit/KelvarCloseWindowShortcut.h"
#include "Vexelo/UI/Kit/KelvarDialogFolders.h"
#include "Vexelo/UI/Kit/KelvarMenuButton.h"
#include "Vexelo/UI/Kit/KelvarPainter.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// The button has no parent yet; the toolbar takes it over in addWidget(). The tooltip text doubles
// as the accessible name, so a caller that wants a longer tooltip sets it afterwards, as the add
// button does, and keeps the short name for screen readers. Button defaults to QToolButton; the
// add button passes KelvarMenuButton.
template <class Button = QToolButton>
Button* editorToolbarButton(const QString& symbol, const QString& tooltip,
                            const QString& objectName) {
    auto* button = new Button;
    button->setObjectName(objectName);
    button->setAccessibleName(tooltip);
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    button->setIcon(kelvarSymbolIcon(symbol, QColor(220, 224, 232), 16));
    button->setIconSize(QSize(16, 16));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The window's toolbar. Fusion's toolbar face is alike along its length (a gradient down it,
// lines along it); drawn from one narrow tile, its translucent lines are not handed to Qt's
// thread pool a few pixels at a time at each first paint. Other styles, and a toolbar showing
// its overflow, are painted by the style as they are.
class EditorToolBar : public QToolBar {
public:
    using QToolBar::QToolBar;

protected:
    void paintEvent(QPaintEvent* event) override {
        // Qt gives its own overflow button this object name. It is looked up at each paint and may
        // be missing, hence the null test before isVisible().
        const auto* overflow = findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        if (isWindow() || isMovable() || (overflow && overflow->isVisible()) ||
            style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0)
            return QToolBar::paintEvent(event);
        QStyleOptionToolBar option;
        initStyleOption(&option);
        QPainter painter(this);
        // The key names the cached face, so it holds the palette and the style option fields the
        // face is drawn from. A look that depends on something else needs that added here, or a
        // face drawn for the earlier state would be used again.
        const QString key = QStringLiteral("fusion toolbar %1 %2 %3 %4 %5 %6")
                                .arg(palette().cacheKey())
                                .arg(int(option.state))
                                .arg(int(option.toolBarArea))
                                .arg(int(option.positionOfLine))
                                .arg(int(option.positionWithinLine))
                                .arg(int(option.features));
        // The two vertical margins leave one row between them to stretch: a height of 40 gives 20
        // above and 19 below. The max() matters at height 0, where 0 - 0 - 1 would be -1.
        const int above = height() / 2;
        kelvarDrawSlicedCard(painter, rect(), key, {4, above, 4, std::max(0, height() - above - 1)},
                             [this, &option](QPainter& p, const QRectF& bounds) {
                                 // The style draws into the tile's bounds, not the toolbar's, so
                                 // the option is copied and only its rectangle changed; state,
                                 // area and position stay as the toolbar has them.
                                 QStyleOptionToolBar face = option;
                                 face.rect = bounds.toRect();
                                 style()->drawControl(QStyle::CE_ToolBar, &face, &p, this);
                             });
    }
};

// The strip above the editor that says the project is not saved: a tinted card behind the text.
class EditorSaveFailureBanner : public QLabel {
public:
    // The label starts with no text; refreshSaveFailure() fills it and shows or hides it. The
    // margin keeps the text off the card's rounded border, and the text can be selected so that a
    // failure message can be copied.
    EditorSaveFailureBanner() {
        setObjectName(QStringLiteral("save-failure-banner"));
        setWordWrap(true);
        setMargin(10);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        bindKelvarLabelColor(this, &KelvarPalette::textPrimary);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        const KelvarPalette& theme = kelvarTheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in on each side puts the 1-pixel outline on whole pixels: a widget 100 wide
        // gets a card from 0.5 to 99.5, so the line is neither blurred nor cut off at the edge.
        const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(kelvarColorAtOpacity(theme.warning, 0.7), 1));
        painter.setBrush(kelvarColorAtOpacity(theme.warning, 0.16));
        painter.drawRoundedRect(card, 10, 10);
        // The painter has to end before QLabel paints, because a widget can have only one active
        // painter at a time. The card goes first so that the text lands on top of it.
        painter.end();
        QLabel::paintEvent(event);
    }
};

// The question (the quit's, a close's, another editor's save, a sheet) on screen, other than
// `besides`: an alert opened over it would take the clicks meant for it.
QWidget* questionUp(const QWidget* besides) {
    // Qt reports only the topmost modal widget. If that is `besides`, the answer is null, even
    // when another modal widget lies under it; with `besides` null, any modal widget counts.
    QWidget* modal = QApplication::activeModalWidget();
    return modal != besides ? modal : nullptr;
}

// Runs `then` on the event loop once `question` has left the screen, or gone.
class EditorQuestionWatch : public QObject {
public:
    // Both ways of leaving are watched, since a question can be hidden and kept or deleted
    // outright. The owner becomes the parent, so the watch goes with it.
    EditorQuestionWatch(QWidget* question, QObject* owner, std::function<void()> then)
        : QObject(owner), m_then(std::move(then)) {
        question->installEventFilter(this);
        connect(question, &QObject::destroyed, this, &EditorQuestionWatch::finish);
    }

protected:
    // Only looks on: returning false lets the question handle its own event as usual.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide) finish();
        return false;
    }

private:
    // A question that hides and is then destroyed gets here twice; exchange() empties m_then at
    // the first call, so the second returns at once. The timer's context is the owner and not this
    // watch, which is about to be deleted: the callback still runs after the watch has gone, but
    // not after the owner has.
    void finish() {
        if (!m_then) return;
        QTimer::singleShot(0, parent(), std::exchange(m_then, {}));
        deleteLater();
    }

    std::function<void()> m_then;
};

}  // namespace

// The controller is made in the initialiser list because the content and the export sheet are
// built on references into it. A read passed in is only kept here; showEvent() hands it to the
// controller.
EditorWindowView::EditorWindowView(std::optional<EditorWindowRoute> route,
                                   EditorWindowEnvironment environment,
                                   std::optional<EditorPackageRead> read, QWidget* parent)
    : QMainWindow(parent),
      m_controller(
          std::make_unique<EditorWindowController>(std::move(route), std::move(environment))),
      m_read(std::move(read)) {
    setObjectName(QStringLiteral("project-window"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The window paints every pixel itself, in an opaque colour.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The toolbar shows the project's name; the title bar keeps one for the window list.
    setWindowTitle(QString::fromStdString(m_controller->projectDisplayName()));
    setMinimumSize(minimumContentWidth, minimumContentHeight);
    // The widgets come before the connections and before the final refresh(), whose code uses the
    // toolbar, pages, banner and sheets without null checks.
    buildToolbar();
    buildContent();
    buildCustomRatioSheet();
    m_exportSheet = new EditorExportOptionsSheet(*m_controller, this);

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // The shortcut answers only while this window is the active one. Dialogs are windows of their
    // own, so Escape in an open sheet or alert goes to that dialog and not to handleExitCommand().
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] { m_controller->handleExitCommand(); });
    addCloseWindowShortcut(*this);

    EditorWindowController* c = m_controller.get();
    // dropEditorView() deletes the editor, which holds a reference to the store, so the old store
    // must still be alive when this signal is emitted. projectChanged then leads through refresh()
    // to an editor for the new store.
    connect(c, &EditorWindowController::storeWillChange, this, &EditorWindowView::dropEditorView);
    connect(c, &EditorWindowController::projectChanged, this, &EditorWindowView::refresh);
    // The editor was made with the job as it was then; it hears of every later state.
    connect(c, &EditorWindowController::postRecordingJobChanged, this, [this, c] {
        // The cast gives null while the placeholder label stands in the editor's place. Nothing is
        // lost then: syncEditorView() passes the current job when it makes an editor.
        if (auto* editor = dynamic_cast<TimelineEditorView*>(m_editor))
            editor->setPostRecordingJob(c->postRecordingJob());
    });
    // A save the user asked for says that it happened.
    connect(c, &EditorWindowController::sessionSaved, this, [this](bool succeeded) {
        // The editor's own persist callback saves through the same controller call, so most of the
        // window's saves need not be announced. saveNow() raises the flag, and the first result
        // after it lowers it, giving one notice per request.
        if (!m_saveAsked) return;
        m_saveAsked = false;
        if (!m_saveNotice) {
            m_saveNotice = new QLabel(this);
            m_saveNotice->setObjectName(QStringLiteral("saveNotice"));
            m_saveNotice->setAlignment(Qt::AlignCenter);
            m_saveNotice->setStyleSheet(QStringLiteral(
                "QLabel { background: rgba(20, 20, 20, 220); color: white; border-radius: 8px; "
                "padding: 6px 14px; }"));
        }
        m_saveNotice->setText(succeeded ? QStringLiteral("Saved")
                                        : QStringLiteral("The project could not be saved."));
        m_saveNotice->setAccessibleName(m_saveNotice->text());
        m_saveNotice->adjustSize();
        // The notice is a free child over the window, outside the layouts. It is sized to its text
        // and centred again at each showing: in a window 1000 wide, a notice of 100 starts at x =
        // 450.
        m_saveNotice->move((width() - m_saveNotice->width()) / 2, 56);
        m_saveNotice->raise();
        m_saveNotice->show();
        QTimer::singleShot(1800, m_saveNotice, &QWidget::hide);
    });
    connect(c, &EditorWindowController::routeChanged, this, &EditorWindowView::refresh);
    connect(c, &EditorWindowController::errorMessageChanged, this,
            &EditorWindowView::showErrorIfAny);
    connect(c, &EditorWindowController::exportNoticeChanged, this,
            &EditorWindowView::showExportNoticeIfAny);
    connect(c, &EditorWindowController::openNoticeChanged, this,
            &EditorWindowView::showOpenNoticeIfAny);
    connect(c, &EditorWindowController::sessionConflictChanged, this,
            &EditorWindowView::askAboutSessionConflictIfAny);
    connect(c, &EditorWindowController::saveFailureChanged, this,
            &EditorWindowView::refreshSaveFailure);
    connect(c, &EditorWindowController::replaceConfirmationNeeded, this,
            &EditorWindowView::askToReplace);
    connect(c, &EditorWindowController::customRatioApplied, this,
            [this] { m_customRatioSheet->hide(); });
    connect(&c->exportState(), &EditorExportState::runChanged, this,
            &EditorWindowView::refreshExportControl);
    connect(&c->exportState(), &EditorExportState::showExportOptionsSheetChanged, this,
            &EditorWindowView::showExportSheet);
    resize(defaultWidth, defaultHeight);
    refresh();
}

// Members are destroyed before the QMainWindow base deletes the child widgets, so this body is the
// last point at which the controller and the editor are both sure to exist.
EditorWindowView::~EditorWindowView() {
    // Hidden while the controller and its store are still there: the editor's hide stops its
    // playback and refreshes its panels from the project, and left to the widget's own end it
    // came after the controller had gone.
    hide();
}

// Three cases. Awaited and already shown: the project loads now. Not shown yet: the read is kept
// for showEvent(), and as exchange() has lowered the waiting flag, showEvent() will not wait for
// it again. Shown but not awaited: the read is dropped, since the window has already started
// loading by itself.
void EditorWindowView::takePackageRead(EditorPackageRead read) {
    if (std::exchange(m_awaitingRead, false) && m_loaded) {
        m_controller->loadProject(std::move(read));
        return;
    }
    if (!m_loaded) m_read = std::move(read);
}

// Call it before the first show, as showEvent() starts a load of its own unless the flag is up. It
// does nothing when a read is already held or a project is open. While the flag is up, refresh()
// shows the editor page instead of "No Project Open".
void EditorWindowView::awaitPackageRead() {
    if (m_read || m_controller->hasProject()) return;
    m_awaitingRead = true;
    // No placeholder text flashes before the editor comes.
    if (auto* placeholder = qobject_cast<QLabel*>(m_editor)) placeholder->clear();
    refresh();
}

void EditorWindowView::buildToolbar() {
    auto* bar = new EditorToolBar(QStringLiteral("Project"));
    bar->setObjectName(QStringLiteral("editor-toolbar"));
    // The bar can be neither moved, floated nor hidden from a context menu. EditorToolBar also
    // counts on this, because a movable toolbar falls back to the style's own painting.
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, bar);

    m_delete = editorToolbarButton(QStringLiteral("trash"), QStringLiteral("Delete project"),
                                   QStringLiteral("editor-delete-project"));
    connect(m_delete, &QToolButton::clicked, this, &EditorWindowView::requestDeleteConfirmation);
    m_reveal = editorToolbarButton(QStringLiteral("folder"), QStringLiteral("Show in File Manager"),
                                   QStringLiteral("editor-show-in-finder"));
    connect(m_reveal, &QToolButton::clicked, this,
            [this] { m_controller->revealProjectInFinder(); });
    bar->addWidget(m_delete);
    bar->addWidget(m_reveal);

    // This expanding spacer and its twin after the title share the free width, which keeps the
    // title between the left and right groups of buttons.
    auto* leading = new QWidget;
    leading->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(leading);

    // The title: a button that shows the name, and an editor with Confirm and Cancel.
    m_title = new QStackedWidget;
    m_title->setObjectName(QStringLiteral("editor-title-item"));
    m_titleDisplay = new QToolButton;
    m_titleDisplay->setObjectName(QStringLiteral("editor-project-title"));
    m_titleDisplay->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_titleDisplay->setAutoRaise(true);
    m_titleDisplay->setCursor(Qt::PointingHandCursor);
    m_titleDisplay->setIcon(
        kelvarSymbolIcon(QStringLiteral("vexelo.mark"), QColor(200, 204, 212), 18));
    QFont headline = m_titleDisplay->font();
    headline.setWeight(QFont::DemiBold);
    m_titleDisplay->setFont(headline);
    connect(m_titleDisplay, &QToolButton::clicked, this, &EditorWindowView::beginTitleEditing);
    auto* editing = new QWidget;
    auto* editingRow = new QHBoxLayout(editing);
    editingRow->setContentsMargins(16, 0, 16, 0);
    editingRow->setSpacing(6);
    m_titleField = new QLineEdit;
    m_titleField->setObjectName(QStringLiteral("editor-project-title-field"));
    m_titleField->setAccessibleName(QStringLiteral("Project name"));
    m_titleField->setPlaceholderText(QStringLiteral("Project name"));
    m_titleField->setMinimumWidth(180);
    m_titleField->setFont(headline);
    auto* confirm = new QToolButton;
    confirm->setObjectName(QStringLiteral("editor-title-confirm"));
    confirm->setText(QStringLiteral("✓"));
    confirm->setAccessibleName(QStringLiteral("Confirm"));
    confirm->setToolTip(QStringLiteral("Confirm"));
    confirm->setAutoRaise(true);
    auto* cancel = new QToolButton;
    cancel->setObjectName(QStringLiteral("editor-title-cancel"));
    cancel->setText(QStringLiteral("✕"));
    cancel->setAccessibleName(QStringLiteral("Cancel"));
    cancel->setToolTip(QStringLiteral("Cancel"));
    cancel->setAutoRaise(true);
    editingRow->addWidget(m_titleField);
    editingRow->addWidget(confirm);
    editingRow->addWidget(cancel);
    m_title->addWidget(m_titleDisplay);
    m_title->addWidget(editing);
    // Return in the field and the Confirm button share this. The typed text goes to the controller
    // as it is, an empty one included. The name button is not changed here: it shows the new name
    // once refresh() has read projectDisplayName() again.
    const auto rename = [this] {
        const std::string typed = m_titleField->text().toStdString();
        endTitleEditing();
        m_controller->renameProject(typed);
    };
    connect(m_titleField, &QLineEdit::returnPressed, this, rename);
    connect(confirm, &QToolButton::clicked, this, rename);
    connect(cancel, &QToolButton::clicked, this, &EditorWindowView::endTitleEditing);
    bar->addWidget(m_title);

    auto* trailing = new QWidget;
    trailing->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(trailing);

    m_ratio = new KelvarMenuButton;
    m_ratio->setObjectName(QStringLiteral("editor-ratio-menu"));
    m_ratio->setAccessibleName(QStringLiteral("Output ratio"));
    m_ratio->setPopupMode(QToolButton::InstantPopup);
    m_ratio->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_ratio->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    m_ratio->setCursor(Qt::PointingHandCursor);
    auto* ratioMenu = new QMenu(m_ratio);
    ratioMenu->setObjectName(QStringLiteral("editor-ratio-items"));
    ratioMenu->addAction(QStringLiteral("Apply Shorts Template (9:16 + 1080x1920)"), this,
                         [this] { m_controller->applyShortsTemplate(); });
    ratioMenu->addSeparator();
    const std::pair<const char*, TimelineOutputAspectPreset> presets[] = {
        {"Source/Native", TimelineOutputAspectPreset::source},
        {"16:9", TimelineOutputAspectPreset::ratio16x9},
        {"Shorts 9:16", TimelineOutputAspectPreset::ratio9x16},
        {"4:3", TimelineOutputAspectPreset::ratio4x3},
        {"1:1", TimelineOutputAspectPreset::ratio1x1},
    };
    // The preset is captured through an initialiser because a structured binding cannot be
    // captured by name in C++17, and by value because the action outlives the loop and the local
    // array.
    for (const auto& [title, preset] : presets)
        ratioMenu->addAction(QString::fromUtf8(title), this, [this, preset = preset] {
            m_controller->applyOutputAspectPreset(preset);
        });
    ratioMenu->addSeparator();
    ratioMenu->addAction(QStringLiteral("Custom…"), this, &EditorWindowView::openCustomRatioSheet);
    m_ratio->setMenu(ratioMenu);
    bar->addWidget(m_ratio);

    m_add = editorToolbarButton<KelvarMenuButton>(QStringLiteral("plus.rectangle.on.folder"),
                                                  QStringLiteral("Add to Project"),
                                                  QStringLiteral("editor-add-menu"));
    m_add->setToolTip(QStringLiteral("Add media or record a new segment for this project"));
    m_add->setPopupMode(QToolButton::InstantPopup);
    m_add->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    auto* addMenu = new QMenu(m_add);
    addMenu->addAction(
        kelvarSymbolIcon(QStringLiteral("plus.rectangle.on.folder"), QColor(220, 224, 232)),
        QStringLiteral("Add Media…"), this, &EditorWindowView::requestMediaImport);
    addMenu->addAction(kelvarSymbolIcon(QStringLiteral("record.circle"), QColor(220, 224, 232)),
                       QStringLiteral("Record Clip…"), this,
                       [this] { m_controller->recordSegmentIntoProject(); });
    m_add->setMenu(addMenu);
    bar->addWidget(m_add);

    m_export = new QPushButton(QStringLiteral("Export"));
    m_export->setObjectName(QStringLiteral("editor-export-button"));
    m_export->setAccessibleName(QStringLiteral("Export"));
    m_export->setCursor(Qt::PointingHandCursor);
    // The press goes to the controller whatever the button says at the moment, be it ready,
    // exporting or cancelling. The view only sets the look and whether it can be pressed, in
    // refreshExportControl().
    connect(m_export, &QPushButton::clicked, this, [this] { m_controller->handleExportButton(); });
    auto* exportHolder = new QWidget;
    auto* exportLayout = new QHBoxLayout(exportHolder);
    exportLayout->setContentsMargins(0, 0, 8, 0);
    exportLayout->addWidget(m_export);
    bar->addWidget(exportHolder);
}

// The order of the pages is fixed: 0 is the empty state and 1 the editor column, and refresh()
// picks them by number. Both are built up front, so switching between them creates nothing.
void EditorWindowView::buildContent() {
    m_pages = new QStackedWidget;
    m_pages->setObjectName(QStringLiteral("editor-pages"));

    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("editor-empty-state"));
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    auto* symbol = new QLabel;
    symbol->setPixmap(
        kelvarSymbolIcon(QStringLiteral("film.stack"), QColor(150, 156, 168), 40).pixmap(40, 40));
    symbol->setAlignment(Qt::AlignCenter);
    auto* title = new QLabel(QStringLiteral("No Project Open"));
    title->setObjectName(QStringLiteral("editor-empty-title"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    bindKelvarLabelColor(title, &KelvarPalette::textPrimary);
    auto* description = new QLabel(QStringLiteral("Open a ") +
                                   QString::fromStdString(packageExtensionsDisplayList()) +
                                   QStringLiteral(" package from a recording window."));
    description->setAlignment(Qt::AlignCenter);
    bindKelvarLabelColor(description, &KelvarPalette::textSecondary);
    emptyColumn->addWidget(symbol);
    emptyColumn->addWidget(title);
    emptyColumn->addWidget(description);
    emptyColumn->addStretch(1);
    m_pages->addWidget(empty);

    m_editorColumn = new QWidget;
    m_editorColumn->setObjectName(QStringLiteral("editor-loaded-root"));
    auto* column = new QVBoxLayout(m_editorColumn);
    // syncEditorView() reads these margins back to work out an editor's opening size: pages of
    // 1300 by 800 give 1272 by 780, that is 14 less at each side and 10 less at top and bottom.
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(10);
    m_saveFailureBanner = new EditorSaveFailureBanner;
    // The banner and the progress strip sit above the editor but start hidden, and a hidden widget
    // takes no room in the layout, so the editor has the whole column until one of them appears.
    m_saveFailureBanner->hide();
    column->addWidget(m_saveFailureBanner);
    m_progress = new ExportProgressHUDView(m_controller->exportState());
    m_progress->hide();
    column->addWidget(m_progress);
    auto* placeholder = new QLabel(QStringLiteral("The timeline editor opens here."));
    placeholder->setObjectName(QStringLiteral("editor-view-placeholder"));
    placeholder->setAlignment(Qt::AlignCenter);
    bindKelvarLabelColor(placeholder, &KelvarPalette::textMuted);
    // From here on m_editor points to a widget in the column, either a placeholder or a real
    // editor. setEditorView() relies on it, as it swaps the new widget into the old one's place.
    m_editor = placeholder;
    column->addWidget(m_editor, 1);
    m_pages->addWidget(m_editorColumn);
    setCentralWidget(m_pages);
}

// Takes over `editor` and destroys the one it replaces, so pointers to the old widget are dead
// after the call. Null and the widget already in place are ignored; without the second test the
// current editor would be deleted and then used.
void EditorWindowView::setEditorView(QWidget* editor) {
    if (!editor || editor == m_editor) return;
    auto* column = static_cast<QVBoxLayout*>(m_editorColumn->layout());
    column->replaceWidget(m_editor, editor);
    // At once, not later: an editor holds the store, which may be about to go.
    delete m_editor;
    m_editor = editor;
    column->setStretchFactor(m_editor, 1);
}

// m_editorStore is non-null just while a real editor stands in the column, so a second call
// returns early. Clearing it matters even if the next store happens to get the old one's address:
// syncEditorView() compares addresses alone and would otherwise leave the placeholder up.
void EditorWindowView::dropEditorView() {
    if (!m_editorStore) return;
    m_editorStore = nullptr;
    auto* placeholder = new QLabel(QStringLiteral("The timeline editor opens here."));
    placeholder->setObjectName(QStringLiteral("editor-view-placeholder"));
    placeholder->setAlignment(Qt::AlignCenter);
    bindKelvarLabelColor(placeholder, &KelvarPalette::textMuted);
    setEditorView(placeholder);
}

// Called at each refresh() with a project open, so it returns unless the store differs from the
// one the editor was made for. Edits within the same store thus keep the editor, with its state,
// in place.
void EditorWindowView::syncEditorView() {
    TimelineEditorStore* store = m_controller->timelineEditorStore();
    if (!store || store == m_editorStore) return;
    TimelineEditorViewOptions options;
    // The callbacks below hold this bare pointer, so they may run only while the window's
    // controller exists.
    EditorWindowController* c = m_controller.get();
    options.onPersist = [c] { c->persistSession(); };
    options.onNewRecording = [c] { c->startNewRecording(); };
    options.onImportMedia = [this] { requestMediaImport(); };
    options.onRecordSegment = [c] { c->recordSegmentIntoProject(); };
    options.postRecordingJob = c->postRecordingJob();
    options.analysisPasses = c->analysisPasses();
    options.sendUsageEvent = [](const std::string& event, const std::string& reason) {
        if (QCoreApplication::arguments().contains(QStringLiteral("-uiTesting"))) return;
        // An append to the log is disk work: off the GUI thread, and never worth a failure.
        QThreadPool::globalInstance()->start([event, reason] {
            try {
                recordUsageEvent(defaultUsageEventLogPath(), event, {{"reason", JSON(reason)}});
            } catch (const std::exception&) {
            }
        });
    };
    // The readers opened while the package was read: the first frame need not open them again.
    if (std::optional<TimelineFrameReadersAhead> readers = c->takePreviewReaders()) {
        // The readers are moved into the source and the source into the options, leaving one owner
        // throughout. With no readers, previewFrameSource keeps its default.
        auto source = std::make_unique<ComposedPreviewFrameSource>();
        source->takeReadersAhead(std::move(*readers));
        options.previewFrameSource = std::move(source);
    }
    // In a window on screen the editor fills the pages inside the column's margins.
    if (m_pages->isVisible())
        options.openingSize = m_pages->size().shrunkBy(m_editorColumn->layout()->contentsMargins());
    auto* editor = new TimelineEditorView(*store, std::move(options));
    editor->setObjectName(QStringLiteral("timeline-editor-view"));
    setEditorView(editor);
    // Pairs the new editor with its store, so that the next refresh() leaves it alone and
    // dropEditorView() knows there is an editor to remove.
    m_editorStore = store;
}

// The sheet is made once and then shown and hidden, never rebuilt. Apply does not hide it: that
// happens when the controller emits customRatioApplied, so values it does not apply stay in the
// fields for correction.
void EditorWindowView::buildCustomRatioSheet() {
    m_customRatioSheet = new QDialog(this);
    m_customRatioSheet->setObjectName(QStringLiteral("custom-ratio-sheet"));
    m_customRatioSheet->setWindowTitle(QStringLiteral("Custom Output Ratio"));
    m_customRatioSheet->setModal(true);
    m_customRatioSheet->setFixedWidth(340);
    auto* column = new QVBoxLayout(m_customRatioSheet);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("Custom Output Ratio"));
    title->setObjectName(QStringLiteral("custom-ratio-sheet-title"));
    QFont headline = title->font();
    headline.setWeight(QFont::DemiBold);
    title->setFont(headline);
    column->addWidget(title);
    auto* fields = new QHBoxLayout;
    fields->setSpacing(8);
    m_customWidth = new QLineEdit;
    m_customWidth->setObjectName(QStringLiteral("custom-ratio-width-field"));
    m_customWidth->setAccessibleName(QStringLiteral("Width"));
    m_customWidth->setPlaceholderText(QStringLiteral("Width"));
    m_customWidth->setFixedWidth(120);
    m_customHeight = new QLineEdit;
    m_customHeight->setObjectName(QStringLiteral("custom-ratio-height-field"));
    m_customHeight->setAccessibleName(QStringLiteral("Height"));
    m_customHeight->setPlaceholderText(QStringLiteral("Height"));
    m_customHeight->setFixedWidth(120);
    fields->addWidget(m_customWidth);
    fields->addWidget(new QLabel(QStringLiteral(":")));
    fields->addWidget(m_customHeight);
    fields->addStretch(1);
    column->addLayout(fields);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setAccessibleName(QStringLiteral("Cancel"));
    // Push buttons in a dialog are auto-default, so a focused Cancel would take Return for itself.
    // With that off, Return stays with Apply, as its tooltip says.
    cancel->setAutoDefault(false);
    auto* apply = new QPushButton(QStringLiteral("Apply"));
    apply->setObjectName(QStringLiteral("custom-ratio-apply"));
    apply->setAccessibleName(QStringLiteral("Apply"));
    apply->setDefault(true);
    kelvarTooltip(apply, QStringLiteral("Apply (Return)"));
    buttons->addWidget(cancel);
    buttons->addWidget(apply);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, m_customRatioSheet, &QDialog::hide);
    // The texts go over unparsed; this view does not check for empty fields, letters or zero.
    connect(apply, &QPushButton::clicked, this, [this] {
        m_controller->applyCustomRatio(m_customWidth->text().toStdString(),
                                       m_customHeight->text().toStdString());
    });
}

// With a store, the fields are filled from the controller's drafts at each opening, which replaces
// whatever a cancelled visit left in them. Without one they keep their last text. open() returns
// at once and blocks only this window.
void EditorWindowView::openCustomRatioSheet() {
    if (m_controller->timelineEditorStore()) {
        const auto [width, height] = m_controller->customRatioDrafts();
        m_customWidth->setText(QString::fromStdString(width));
        m_customHeight->setText(QString::fromStdString(height));
    }
    m_customRatioSheet->open();
}

// The field is filled from the current name each time, so text from a cancelled edit does not come
// back. The whole name is selected, and typing replaces it.
void EditorWindowView::beginTitleEditing() {
    m_titleField->setText(QString::fromStdString(m_controller->projectDisplayName()));
    m_title->setCurrentIndex(1);
    m_titleField->setFocus();
    m_titleField->selectAll();
}

// Only turns the page back, so it serves for Cancel as it stands; renaming is a separate call made
// by Confirm and Return.
void EditorWindowView::endTitleEditing() {
    m_title->setCurrentIndex(0);
}

// open() returns before the user has answered, so deletion hangs on the Delete button's own click.
// Cancel, Escape and closing the alert leave the project alone, and the alert deletes itself when
// closed.
void EditorWindowView::requestDeleteConfirmation() {
    auto* alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Delete Project"),
                                  QStringLiteral("Are you sure you want to delete this project? "
                                                 "This action cannot be undone."),
                                  QMessageBox::NoButton, this);
    alert->setObjectName(QStringLiteral("delete-project-alert"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* cancel = alert->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton* remove = alert->addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("delete-project-confirm"));
    // Return never deletes: only a deliberate press of Delete does.
    alert->setDefaultButton(cancel);
    alert->setEscapeButton(cancel);
    connect(remove, &QPushButton::clicked, this, [this] { m_controller->moveProjectToTrash(); });
    alert->open();
}

void EditorWindowView::saveNow() {
    if (!m_controller->timelineEditorStore()) return;
    // Raised before the save starts, so the notice also appears if sessionSaved is emitted during
    // the call itself.
    m_saveAsked = true;
    m_controller->persistSession();
}

// Reached from the toolbar's menu and from the editor's import callback, so the store is checked
// here for both. The dialog does not block; the chosen files, one or several, arrive together in a
// single handleMediaImport() call, and a cancelled dialog makes none.
void EditorWindowView::requestMediaImport() {
    if (!m_controller->timelineEditorStore()) return;
    auto* panel = new QFileDialog(this, QStringLiteral("Add Media"));
    panel->setObjectName(QStringLiteral("media-importer"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setFileMode(QFileDialog::ExistingFiles);
    openKelvarDialogIn(*panel, KelvarDialogFolderKind::movies);
    panel->setNameFilter(QStringLiteral("Movies (*.mov *.mp4 *.m4v *.qt *.avi *.mkv *.webm)"));
    connect(panel, &QFileDialog::filesSelected, this, [this](const QStringList& files) {
        std::vector<std::filesystem::path> paths;
        for (const QString& file : files) paths.emplace_back(file.toStdString());
        m_controller->handleMediaImport(paths);
    });
    panel->open();
}

// Reads the whole state again and can be called at any time. The editor is put in place before the
// page is turned, so page 1 does not show a placeholder first. Deleting and revealing need only a
// route, while adding media and changing the ratio need a store, so a project that did not load
// can still be deleted.
void EditorWindowView::refresh() {
    const bool open = m_controller->hasProject();
    if (open) syncEditorView();
    m_pages->setCurrentIndex(open || m_awaitingRead ? 1 : 0);
    const bool hasRoute = m_controller->route().has_value();
    m_delete->setEnabled(hasRoute);
    m_reveal->setEnabled(hasRoute);
    m_add->setEnabled(m_controller->timelineEditorStore() != nullptr);
    m_ratio->setEnabled(m_controller->timelineEditorStore() != nullptr);
    const TimelineEditorStore* store = m_controller->timelineEditorStore();
    // With no store the title is asked for with a null project, so ratioMenuTitle() has to accept
    // one.
    m_ratio->setText(QString::fromStdString(ratioMenuTitle(store ? &store->project() : nullptr)));
    const QString name = QString::fromStdString(m_controller->projectDisplayName());
    m_titleDisplay->setText(name);
    m_titleDisplay->setAccessibleName(name);
    setWindowTitle(name);
    refreshExportControl();
}

void EditorWindowView::refreshExportControl() {
    const EditorExportState& state = m_controller->exportState();
    // An export that is being started already counts as running for the button, whereas the
    // progress strip at the end waits for isExporting(). In between, the button has changed and
    // the strip is still hidden.
    const bool running = state.isExporting() || m_controller->isExportStarting();
    const ExportButtonLook look = exportButtonLook(m_controller->timelineEditorStore() != nullptr,
                                                   running, state.isCancellingExport());
    m_export->setText(QString::fromStdString(look.title));
    m_export->setAccessibleName(QString::fromStdString(look.title));
    m_export->setToolTip(QString::fromStdString(look.tooltip));
    m_export->setEnabled(look.enabled);
    const KelvarPalette& theme = kelvarTheme(this);
    // These are the colours of a button ready to export; the two branches below replace them for
    // the other looks.
    QColor label = theme.windowChrome, fill = theme.controlActive;
    if (look.state == ExportButtonLook::State::unavailable) {
        label = theme.textMuted;
        fill = kelvarColorAtOpacity(theme.controlIdle, 0.18);
    } else if (look.state == ExportButtonLook::State::exporting) {
        label = theme.destructive;
        fill = kelvarColorAtOpacity(theme.destructive, 0.35);
    }
    // The colours are written as #AARRGGBB. A plain name() would drop the alpha, and the faint
    // fill and border, at opacities such as 0.18, would come out solid.
    m_export->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: %2; border-radius: 14px;"
                       " padding: 7px 13px; font-weight: 600; border: 1px solid %3; }")
            .arg(label.name(QColor::HexArgb), fill.name(QColor::HexArgb),
                 kelvarColorAtOpacity(
                     theme.glassStroke,
                     look.state == ExportButtonLook::State::unavailable ? 0.18 : 0.32)
                     .name(QColor::HexArgb)));
    setKelvarOpacity(m_export, look.opacity);
    m_progress->setVisible(state.isExporting());
}

void EditorWindowView::refreshSaveFailure() {
    const std::optional<std::string>& failure = m_controller->saveFailure();
    if (!failure) {
        m_saveFailureBanner->hide();
        return;
    }
    const std::string& why = *failure;
    // A full stop is added only where it is missing: "Disk full" and "Disk full." both read "Disk
    // full. The changes stay…". The empty() test comes first because back() on an empty string is
    // undefined.
    const QString text =
        QString::fromStdString(why.empty() || why.back() == '.' ? why : why + ".") +
        QStringLiteral(" The changes stay in this window, and each later save tries again.");
    m_saveFailureBanner->setText(text);
    m_saveFailureBanner->setAccessibleName(text);
    m_saveFailureBanner->show();
}

// Runs at each change of the message, and again from paintEvent() if it had to wait. A cleared
// message closes the alert, which lets the controller take back an error the user has not
// dismissed.
void EditorWindowView::showErrorIfAny() {
    const std::optional<std::string>& message = m_controller->errorMessage();
    if (!message) {
        if (m_errorAlert) m_errorAlert->close();
        return;
    }
    // A save that failed while a question is up is told by the strip above the editor alone.
    if (message == m_controller->saveFailure() && questionUp(m_errorAlert)) {
        // The message is cleared here because no alert will be there to clear it when dismissed.
        // Lowering the flag stops a later paint from bringing the same error up again.
        m_errorAwaitsExposure = false;
        m_controller->setErrorMessage(std::nullopt);
        return;
    }
    // Before the window is on screen there may be no native window at all, so the handle is tested
    // first. The message stays in the controller, and the paint that follows exposure calls this
    // method again.
    if (!windowHandle() || !windowHandle()->isExposed()) {
        m_errorAwaitsExposure = true;
        return;
    }
    // One message at a time: a new error replaces the one on screen.
    if (!m_errorAlert) {
        m_errorAlert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Error"), QString(),
                                       QMessageBox::Ok, this);
        m_errorAlert->setObjectName(QStringLiteral("error-alert"));
        m_errorAlert->setAttribute(Qt::WA_DeleteOnClose);
        // Dismissing the alert clears the controller's message. If the alert was closed because
        // the message had already gone, the test keeps it from being cleared a second time.
        connect(m_errorAlert, &QMessageBox::finished, this, [this] {
            if (m_controller->errorMessage()) m_controller->setErrorMessage(std::nullopt);
        });
    }
    // Set for a new alert and for one already open, so the newest message replaces the old text in
    // the same box.
    m_errorAlert->setText(QString::fromStdString(*message));
    m_errorAlert->open();
}

// Works like showErrorIfAny(), with one alert used again and cleared when dismissed, but it does
// not wait for the window to be exposed.
void EditorWindowView::showExportNoticeIfAny() {
    const std::optional<std::string>& notice = m_controller->exportNotice();
    if (!notice) {
        if (m_exportNoticeAlert) m_exportNoticeAlert->close();
        return;
    }
    if (!m_exportNoticeAlert) {
        m_exportNoticeAlert =
            new QMessageBox(QMessageBox::Information, QStringLiteral("Export Complete"), QString(),
                            QMessageBox::Ok, this);
        m_exportNoticeAlert->setObjectName(QStringLiteral("export-notice-alert"));
        m_exportNoticeAlert->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_exportNoticeAlert, &QMessageBox::finished, this, [this] {
            if (m_controller->exportNotice()) m_controller->setExportNotice(std::nullopt);
        });
    }
    m_exportNoticeAlert->setText(QString::fromStdString(*notice));
    m_exportNoticeAlert->open();
}

void EditorWindowView::showOpenNoticeIfAny() {
    const std::optional<EditorOpenNotice>& notice = m_controller->openNotice();
    if (!notice) {
        if (m_openNoticeAlert) m_openNoticeAlert->close();
        return;
    }
    if (!windowHandle() || !windowHandle()->isExposed()) {
        m_openNoticeAwaitsExposure = true;
        return;
    }
    // The project is open and usable: the notice blocks neither the window nor whoever opened
    // it (an agent may be driving the window already).
    if (!m_openNoticeAlert) {
        m_openNoticeAlert =
            new QMessageBox(QMessageBox::Information, QString(), QString(), QMessageBox::Ok, this);
        m_openNoticeAlert->setObjectName(QStringLiteral("open-notice-alert"));
        m_openNoticeAlert->setAttribute(Qt::WA_DeleteOnClose);
        m_openNoticeAlert->setWindowModality(Qt::NonModal);
        connect(m_openNoticeAlert, &QMessageBox::finished, this, [this] {
            if (m_controller->openNotice()) m_controller->setOpenNotice(std::nullopt);
        });
    }
    // Title and text are set at each call, so a second notice takes over the alert that is already
    // open.
    m_openNoticeAlert->setWindowTitle(QString::fromStdString(notice->title));
    m_openNoticeAlert->setText(QString::fromStdString(notice->text));
    // show() and not open(): open() would make the alert window-modal and undo the setting above.
    m_openNoticeAlert->show();
}

// The conflict stays in the controller until it is settled, so this method can put the question
// off and be called again without losing it. Cases are taken in order: settled, closing or not on
// screen, already asked, another question in the way, and only then a new alert.
void EditorWindowView::askAboutSessionConflictIfAny() {
    const std::optional<EditorSessionConflict>& conflict = m_controller->sessionConflict();
    if (!conflict) {
        if (m_sessionConflictAlert) m_sessionConflictAlert->close();
        return;
    }
    // A close in progress counts like a hidden window: closeEvent() may put its own question, and
    // it comes back to this one if the user keeps editing.
    if (m_closing || !windowHandle() || !windowHandle()->isExposed()) {
        m_sessionConflictAwaits = true;
        return;
    }
    if (m_sessionConflictAlert) return;
    // Asked once the question on screen is answered, not over it.
    if (QWidget* question = questionUp(nullptr)) {
        // One watch is enough however often the conflict is signalled while the question is up;
        // more would each ask again.
        if (!m_questionWatch)
            m_questionWatch = new EditorQuestionWatch(question, this, [this] {
                // Cleared before asking again, so that if yet another question has come up by
                // then, a new watch can be set on that one.
                m_questionWatch = nullptr;
                askAboutSessionConflictIfAny();
            });
        return;
    }
    const QString kept = QString::fromStdString(conflict->keptAs.filename().string());
    auto* alert = new QMessageBox(
        QMessageBox::Warning, QStringLiteral("Project Changed on Disk"),
        QStringLiteral("Another editor saved this project after this window read it, so this "
                       "window did not save over it."),
        QMessageBox::NoButton, this);
    alert->setInformativeText(
        QStringLiteral("Keep My Version saves this window's project over the other editor's "
                       "save; a later save by another editor is asked about again. Reload from "
                       "Disk opens the project as the other editor saved it, without this "
                       "window's unsaved changes. Until you choose, this window's version is "
                       "kept beside the project as “%1”.")
            .arg(kept));
    alert->setObjectName(QStringLiteral("session-conflict-alert"));
    alert->setAccessibleName(QStringLiteral("Project Changed on Disk"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    // Neither of the two buttons has the reject role, so QMessageBox finds no escape button and
    // the Escape key does not dismiss the alert. Giving one of them that role, or adding a Cancel,
    // would open a way out without a choice.
    QPushButton* keep =
        alert->addButton(QStringLiteral("Keep My Version"), QMessageBox::AcceptRole);
    keep->setObjectName(QStringLiteral("session-conflict-keep"));
    keep->setAccessibleName(keep->text());
    QPushButton* reload =
        alert->addButton(QStringLiteral("Reload from Disk"), QMessageBox::DestructiveRole);
    reload->setObjectName(QStringLiteral("session-conflict-reload"));
    reload->setAccessibleName(reload->text());
    // No Cancel: the window saves nowhere but beside the file until its user has chosen.
    connect(keep, &QPushButton::clicked, this, [this] { m_controller->keepOwnSessionVersion(); });
    connect(reload, &QPushButton::clicked, this, [this] { m_controller->reloadSessionFromDisk(); });
    m_sessionConflictAlert = alert;
    alert->open();
}

// The drafts are loaded into the controls before the sheet opens, so it does not show values from
// its last visit. Closing uses hide(), which does not pass through the sheet's own reject(), the
// path of a user's cancel.
void EditorWindowView::showExportSheet(bool shown) {
    if (shown) {
        m_exportSheet->refresh();
        m_exportSheet->open();
    } else if (m_exportSheet->isVisible()) {
        m_exportSheet->hide();
    }
}

// The alert belongs to the export sheet when that is open, so it lies over the sheet and blocks
// it; otherwise it belongs to the window. Only the file name is shown: "/videos/demo.mp4" asks
// about “demo.mp4”. Cancel just closes the alert, while Replace confirms the export once more,
// this time with overwriting allowed.
void EditorWindowView::askToReplace(const QString& outputPath) {
    const QString name = QFileInfo(outputPath).fileName();
    auto* alert =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("Replace File"),
                        QStringLiteral("“%1” already exists. Do you want to replace it?").arg(name),
                        QMessageBox::NoButton,
                        m_exportSheet->isVisible() ? static_cast<QWidget*>(m_exportSheet)
                                                   : static_cast<QWidget*>(this));
    alert->setObjectName(QStringLiteral("replace-export-alert"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton* replace = alert->addButton(QStringLiteral("Replace"), QMessageBox::AcceptRole);
    replace->setObjectName(QStringLiteral("replace-export-confirm"));
    connect(replace, &QPushButton::clicked, this, [this] { m_controller->confirmExport(true); });
    alert->open();
}

void EditorWindowView::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Show events come again whenever the window is hidden and shown; only the first starts a
    // load. Raising m_loaded also tells takePackageRead() that a read arriving from now on must be
    // loaded at once, not stored.
    if (m_loaded) return;
    m_loaded = true;
    m_controller->setAgentWindow(this);
    // Nothing is loaded yet: takePackageRead() does it when the awaited read arrives.
    if (m_awaitingRead) return;
    if (m_read) {
        EditorPackageRead read = std::move(*m_read);
        // A moved-from optional still counts as holding a value, so it is reset explicitly.
        m_read.reset();
        m_controller->loadProject(std::move(read));
    } else {
        m_controller->loadProject();
    }
}

// The flag goes up before close(), because closeEvent() runs inside that call and would otherwise
// try to save through closeProject() and might ask about a failure.
void EditorWindowView::closeWithoutSaving() {
    m_closesWithoutSaving = true;
    m_controller->discardAndCloseProject();
    close();
}

void EditorWindowView::closeEvent(QCloseEvent* event) {
    // Raised before closeProject(), whose save can itself turn up a conflict with another editor.
    // That question is then held back and does not open over a window that is going away.
    m_closing = true;
    const std::optional<std::string> failure =
        m_closesWithoutSaving ? std::nullopt : m_controller->closeProject();
    if (failure) {
        QMessageBox ask(QMessageBox::Warning, QStringLiteral("Unsaved Changes"),
                        QString::fromStdString(*failure) +
                            QStringLiteral("\n\nClose the project without saving its changes?"),
                        QMessageBox::NoButton, this);
        ask.setObjectName(QStringLiteral("close-unsaved-alert"));
        QPushButton* keep = ask.addButton(QStringLiteral("Keep Editing"), QMessageBox::RejectRole);
        ask.addButton(QStringLiteral("Close Without Saving"), QMessageBox::DestructiveRole);
        ask.setDefaultButton(keep);
        // Runs a nested event loop, so timers, paints and controller signals go on while the
        // question is up. m_closing is still raised, which keeps the conflict question from
        // appearing meanwhile.
        ask.exec();
        if (ask.clickedButton() == keep) {
            // The window stays, so the closing state is undone and the close event refused. A
            // conflict held back during the attempt is asked about now.
            m_closing = false;
            event->ignore();
            if (std::exchange(m_sessionConflictAwaits, false)) askAboutSessionConflictIfAny();
            return;
        }
        // The user chose to lose the changes. m_closing stays raised from here on, and as the
        // window deletes itself on close, it is not used again.
        m_controller->discardAndCloseProject();
    }
    QMainWindow::closeEvent(event);
}

// Being painted shows that the window is on screen, so questions that waited are started from
// here. Each flag is lowered before its call is posted, so several paints post it once, and the
// method raises it again if the window is still not exposed. The calls go through the event loop
// because opening a dialog in the middle of a paint is not allowed for.
void EditorWindowView::paintEvent(QPaintEvent* event) {
    if (m_errorAwaitsExposure) {
        m_errorAwaitsExposure = false;
        QTimer::singleShot(0, this, &EditorWindowView::showErrorIfAny);
    }
    if (m_openNoticeAwaitsExposure) {
        m_openNoticeAwaitsExposure = false;
        QTimer::singleShot(0, this, &EditorWindowView::showOpenNoticeIfAny);
    }
    if (m_sessionConflictAwaits && !m_closing) {
        m_sessionConflictAwaits = false;
        QTimer::singleShot(0, this, &EditorWindowView::askAboutSessionConflictIfAny);
    }
    // Around the editor, which paints itself: a fill clipped to a region of several rectangles
    // is done span by span over Qt's thread pool, each rectangle alone in place.
    QPainter painter(this);
    const QColor background = kelvarTheme(this).timelineCanvasBackground;
    // The window is marked as painting every pixel itself, so each part of the exposed region has
    // to be filled here; one left out would show stale content.
    for (const QRect& part : event->region()) {
        painter.setClipRect(part);
        painter.fillRect(part, background);
    }
    painter.end();
    QMainWindow::paintEvent(event);
}

}  // namespace vexelo
