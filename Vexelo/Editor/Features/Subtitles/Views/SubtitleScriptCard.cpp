/*
 * Offers two ways to bring in subtitles, a pasted script or a file, and leaves the work itself to
 * the shared card state. Each button first tells the state that its dialog is opening, then shows
 * a non-blocking dialog that deletes itself on close. The card keeps a plain pointer to each
 * dialog, cleared when the dialog is destroyed, so at most one of each exists at a time. The error
 * caption is read from the state again whenever an import starts or ends.
 */
#include "Vexelo/Editor/Features/Subtitles/Views/SubtitleScriptCard.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Vexelo/Editor/Features/Subtitles/Views/SubtitleScriptSheet.h"
#include "Vexelo/Subtitles/Transcripts/SubtitleScriptCardState.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarDialogFolders.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"

namespace vexelo {
namespace {

const QColor destructiveColor(0xE5, 0x48, 0x4D);

QPushButton* makeScriptCardButton(const QString& title, const QString& iconName,
                                  const QString& tooltip, QWidget* parent) {
    // If the icon theme lacks the name, the icon is empty and the title alone labels the button.
    auto* button = new QPushButton(QIcon::fromTheme(iconName), title, parent);
    applyKelvarPhysicalButtonLook(button, KelvarPhysicalControlSize::regular, false);
    button->setToolTip(tooltip);
    return button;
}

}  // namespace

SubtitleScriptCard::SubtitleScriptCard(TimelineEditorStore& store, SubtitleScriptCardState& state,
                                       QWidget* parent)
    : InspectorCardChrome(9, parent), m_store(store), m_state(state) {
    contentLayout()->addWidget(inspectorCardHeader(QStringLiteral("Script"), std::nullopt, this));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_paste =
        makeScriptCardButton(QStringLiteral("Paste Script"), QStringLiteral("edit-paste"),
                             QStringLiteral("Create one subtitle cue per non-empty line."), this);
    m_import = makeScriptCardButton(
        QStringLiteral("Import"), QStringLiteral("document-import"),
        QStringLiteral("Import timed subtitles from an SRT or WebVTT file."), this);
    buttons->addWidget(m_paste);
    buttons->addWidget(m_import);
    buttons->addStretch(1);
    contentLayout()->addLayout(buttons);

    m_error = makeKelvarCaption(QString(), kelvarColorAtOpacity(destructiveColor, 0.9), this);
    contentLayout()->addWidget(m_error);

    connect(m_paste, &QPushButton::clicked, this, [this] { openSubtitleScriptSheet(); });
    connect(m_import, &QPushButton::clicked, this, [this] { openSubtitleFileImporter(); });
    // Needs the error label to exist, and hides it from the start if the state holds no error.
    refresh();
}

SubtitleScriptCard::~SubtitleScriptCard() = default;

QStringList SubtitleScriptCard::subtitleImportContentTypes() {
    return {QStringLiteral("SubRip subtitles (*.srt)"), QStringLiteral("WebVTT subtitles (*.vtt)"),
            QStringLiteral("Plain text (*.txt)")};
}

void SubtitleScriptCard::refresh() {
    const auto error = m_state.visibleImportError();
    m_error->setText(error ? QString::fromStdString(*error) : QString());
    // Hidden rather than left blank, so that without an error the label takes up no room in the
    // card.
    m_error->setVisible(error.has_value());
}

void SubtitleScriptCard::openSubtitleScriptSheet() {
    // Runs before the sheet is built, since the sheet's constructor already reads the draft and
    // options from the state.
    m_state.openSubtitleScriptSheet(m_store.project());
    if (!m_sheet) {
        m_sheet = new SubtitleScriptSheet(m_store, m_state, this);
        m_sheet->setAttribute(Qt::WA_DeleteOnClose);
        // The sheet deletes itself on close; clearing the pointer makes the next click build a new
        // one instead of using a deleted sheet.
        connect(m_sheet, &QObject::destroyed, this, [this] { m_sheet = nullptr; });
    }
    // A sheet that was already open skips its constructor, so it is brought up to date here.
    m_sheet->refresh();
    m_sheet->open();
}

void SubtitleScriptCard::openSubtitleFileImporter() {
    m_state.openSubtitleFileImporter();
    refresh();
    // A second click while the panel is open creates no second panel, but the error caption has
    // been refreshed by then.
    if (m_filePanel) return;
    m_filePanel = new QFileDialog(this, QStringLiteral("Import Subtitles"));
    m_filePanel->setOption(QFileDialog::DontUseNativeDialog);
    m_filePanel->setFileMode(QFileDialog::ExistingFile);
    openKelvarDialogIn(*m_filePanel, KelvarDialogFolderKind::documents);
    // The first filter, SubRip, is the one selected when the panel opens.
    m_filePanel->setNameFilters(subtitleImportContentTypes());
    m_filePanel->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_filePanel, &QObject::destroyed, this, [this] { m_filePanel = nullptr; });
    connect(m_filePanel, &QFileDialog::finished, this, [this](int result) {
        // Cancelling leaves the file list empty, and the result is still passed on, so the state
        // hears of every way the panel can end.
        SubtitleScriptCardState::FilePanelResult chosen;
        if (result == QDialog::Accepted && m_filePanel) {
            for (const QString& file : m_filePanel->selectedFiles())
                chosen.files.emplace_back(file.toStdString());
        }
        m_state.importSubtitleFile(m_store, chosen);
        refresh();
    });
    m_filePanel->open();
}

}  // namespace vexelo
