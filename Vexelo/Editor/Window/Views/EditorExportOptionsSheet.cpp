/*
 * Builds the export dialog once in its constructor and then keeps its controls in step with the
 * drafts held by the controller's export state. An edit runs storeDrafts, which copies the
 * controls into the drafts; the draftsChanged signal runs refresh, which writes the drafts back
 * into the controls. The m_refreshing flag breaks that circle, so controls changed by refresh
 * store nothing. Changes of the project or the performance mode also lead to refresh, because the
 * subtitle switches and the note depend on them. The folder is chosen in a separate panel that
 * writes to the drafts directly.
 */
#include "Vexelo/Editor/Window/Views/EditorExportOptionsSheet.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Vexelo/Automation/Import/PerformancePolicyStore.h"
#include "Vexelo/Editor/Window/EditorWindowController.h"
#include "Vexelo/Editor/Window/EditorWindowRules.h"
#include "Vexelo/Editor/Window/Views/FrostedSheetBackground.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Hover/KelvarTooltipModifier.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Kit/KelvarPhysicalSlideToggle.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// Shared by the row names and the indent of the custom size row, so that the controls line up in
// one column.
constexpr int exportSheetLabelWidth = 92;

QLabel* exportSheetHeading(const QString& text) {
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    bindKelvarLabelColor(label, &KelvarPalette::textPrimary);
    return label;
}

// Returns the row so that the caller can append to it, as the folder row does with its Browse
// button. The control takes the spare width through its stretch of 1; with a null control only the
// name is added. The widgets are made without a parent and get one through the layout they join.
QHBoxLayout* exportSheetRow(QVBoxLayout* section, const QString& label, QWidget* control) {
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* name = new QLabel(label);
    name->setFixedWidth(exportSheetLabelWidth);
    bindKelvarLabelColor(name, &KelvarPalette::textSecondary);
    row->addWidget(name);
    if (control) row->addWidget(control, 1);
    section->addLayout(row);
    return row;
}

// The object name is built from the accessible name, so "Format" gives "export-format"; rewording
// the one changes the other.
QComboBox* exportSheetPicker(const QString& name) {
    auto* picker = new QComboBox;
    picker->setObjectName(QStringLiteral("export-") + name.toLower());
    picker->setAccessibleName(name);
    return picker;
}

// Sets no object name, unlike exportSheetPicker; callers do that themselves.
QLineEdit* exportSheetField(const QString& placeholder, const QString& name) {
    auto* field = new QLineEdit;
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(name);
    field->setTextMargins(10, 7, 10, 7);
    return field;
}

QVBoxLayout* exportSheetSection(QVBoxLayout* column, const QString& heading) {
    auto* section = new QVBoxLayout;
    section->setContentsMargins(12, 12, 12, 12);
    section->setSpacing(10);
    section->addWidget(exportSheetHeading(heading));
    column->addLayout(section);
    return section;
}

}  // namespace

EditorExportOptionsSheet::EditorExportOptionsSheet(EditorWindowController& controller,
                                                   QWidget* parent)
    : QDialog(parent), m_controller(&controller) {
    setObjectName(QStringLiteral("export-options-sheet"));
    setWindowTitle(QStringLiteral("Export"));
    setModal(true);
    setFixedWidth(sheetWidth);
    // The background is not part of the column layout, so resizeEvent has to give it its size.
    // Lowering it keeps it beneath the other children.
    m_background = new FrostedSheetBackground(this);
    m_background->lower();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(16);
    auto* title = new QLabel(QStringLiteral("Export"));
    title->setObjectName(QStringLiteral("export-sheet-title"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.35);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    bindKelvarLabelColor(title, &KelvarPalette::textPrimary);
    column->addWidget(title);

    m_note = new QLabel;
    m_note->setObjectName(QStringLiteral("export-performance-note"));
    m_note->setWordWrap(true);
    m_note->setFont(kelvarCaptionFont());
    bindKelvarLabelColor(m_note, &KelvarPalette::textSecondary);
    column->addWidget(m_note);

    // Output
    QVBoxLayout* output = exportSheetSection(column, QStringLiteral("Output"));
    m_fileName = exportSheetField(QStringLiteral("File name"), QStringLiteral("File Name"));
    m_fileName->setObjectName(QStringLiteral("export-file-name"));
    exportSheetRow(output, QStringLiteral("File Name"), m_fileName);
    m_folderText = new QLabel;
    m_folderText->setObjectName(QStringLiteral("export-folder"));
    m_folderText->setAccessibleName(QStringLiteral("Save To"));
    m_folderText->setFrameShape(QFrame::StyledPanel);
    m_folderText->setMargin(6);
    bindKelvarLabelColor(m_folderText, &KelvarPalette::textPrimary);
    auto* browse = new QPushButton(QStringLiteral("Browse…"));
    browse->setObjectName(QStringLiteral("export-browse"));
    browse->setAccessibleName(QStringLiteral("Browse…"));
    applyKelvarSecondaryButtonLook(browse);
    // The look's padding is not in the button's own size hint; the label must not clip.
    browse->setMinimumWidth(browse->fontMetrics().horizontalAdvance(browse->text()) + 36);
    QHBoxLayout* folderRow = exportSheetRow(output, QStringLiteral("Save To"), m_folderText);
    folderRow->addWidget(browse);
    m_container = exportSheetPicker(QStringLiteral("Format"));
    // Each item carries its enum value as data, and refresh and storeDrafts go by that data rather
    // than by position. The items can therefore be reordered without changing what is stored.
    for (auto c : {TimelineExportContainer::mov, TimelineExportContainer::mp4})
        m_container->addItem(QString::fromStdString(exportContainerLabel(c)), static_cast<int>(c));
    exportSheetRow(output, QStringLiteral("Format"), m_container);
    m_codec = exportSheetPicker(QStringLiteral("Codec"));
    for (auto c : {TimelineExportCodec::h264, TimelineExportCodec::hevc})
        m_codec->addItem(QString::fromStdString(exportCodecLabel(c)), static_cast<int>(c));
    exportSheetRow(output, QStringLiteral("Codec"), m_codec);

    // Video
    QVBoxLayout* video = exportSheetSection(column, QStringLiteral("Video"));
    m_resolution = exportSheetPicker(QStringLiteral("Resolution"));
    // Relies on the presets being numbered from 0 without gaps and on custom being the last. A
    // preset added after custom would not be listed, and a gap would show up as a second "Custom"
    // entry.
    for (int p = 0; p <= static_cast<int>(TimelineExportResolutionPreset::custom); ++p)
        m_resolution->addItem(QString::fromStdString(exportResolutionLabel(
                                  static_cast<TimelineExportResolutionPreset>(p))),
                              p);
    exportSheetRow(video, QStringLiteral("Resolution"), m_resolution);
    // The size fields sit in a widget of their own so that refresh can show or hide the whole row
    // with one call.
    m_customRow = new QWidget;
    auto* customLayout = new QHBoxLayout(m_customRow);
    customLayout->setContentsMargins(0, 0, 0, 0);
    customLayout->setSpacing(8);
    customLayout->addSpacing(exportSheetLabelWidth);
    m_customWidth = exportSheetField(QStringLiteral("Width"), QStringLiteral("Width"));
    m_customWidth->setObjectName(QStringLiteral("export-custom-width"));
    m_customWidth->setFixedWidth(110);
    m_customHeight = exportSheetField(QStringLiteral("Height"), QStringLiteral("Height"));
    m_customHeight->setObjectName(QStringLiteral("export-custom-height"));
    m_customHeight->setFixedWidth(110);
    auto* times = new QLabel(QStringLiteral("x"));
    bindKelvarLabelColor(times, &KelvarPalette::textSecondary);
    customLayout->addWidget(m_customWidth);
    customLayout->addWidget(times);
    customLayout->addWidget(m_customHeight);
    customLayout->addStretch(1);
    video->addWidget(m_customRow);
    m_fps = exportSheetPicker(QStringLiteral("FPS"));
    // The data here is the raw value that also appears in the label; storeDrafts turns it back
    // through exportFPSFromRawValue instead of a cast.
    for (auto f : {TimelineExportFPS::fps24, TimelineExportFPS::fps30, TimelineExportFPS::fps60})
        m_fps->addItem(QString::fromStdString(exportFPSLabel(f)), rawValue(f));
    exportSheetRow(video, QStringLiteral("FPS"), m_fps);
    m_quality = exportSheetPicker(QStringLiteral("Compression"));
    for (auto q :
         {TimelineExportQuality::low, TimelineExportQuality::medium, TimelineExportQuality::high})
        m_quality->addItem(QString::fromStdString(exportQualityLabel(q)), static_cast<int>(q));
    exportSheetRow(video, QStringLiteral("Compression"), m_quality);

    // Subtitles
    QVBoxLayout* subtitles = exportSheetSection(column, QStringLiteral("Subtitles"));
    // One parent for both switches lets refresh disable them together, and storeDrafts reads its
    // enabled state to decide whether the switches count.
    m_subtitleRows = new QWidget;
    auto* switches = new QVBoxLayout(m_subtitleRows);
    switches->setContentsMargins(0, 0, 0, 0);
    switches->setSpacing(10);
    // The toggle is passed as a reference to a pointer so that the new widget ends up in the
    // member itself.
    const auto addSwitch = [&](KelvarPhysicalSlideToggle*& toggle, const QString& text,
                               const QString& name) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        toggle = new KelvarPhysicalSlideToggle(KelvarPhysicalSlideToggle::Size::small);
        toggle->setObjectName(name);
        toggle->setAccessibleName(text);
        auto* label = new QLabel(text);
        bindKelvarLabelColor(label, &KelvarPalette::textPrimary);
        row->addWidget(toggle);
        row->addWidget(label);
        row->addStretch(1);
        switches->addLayout(row);
    };
    addSwitch(m_burnIn, QStringLiteral("Burn subtitles into video"),
              QStringLiteral("export-burn-in"));
    addSwitch(m_sidecar, QStringLiteral("Write SRT file beside video"),
              QStringLiteral("export-srt"));
    subtitles->addWidget(m_subtitleRows);
    m_subtitleHint =
        makeKelvarCaption(QStringLiteral("Create or import subtitles to enable these options."),
                          &KelvarPalette::textSecondary);
    subtitles->addWidget(m_subtitleHint);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("export-cancel"));
    m_cancel->setAccessibleName(QStringLiteral("Cancel"));
    // Push buttons in a dialog are auto-default, so without this a focused Cancel would take the
    // Return key away from Export.
    m_cancel->setAutoDefault(false);
    applyKelvarSecondaryButtonLook(m_cancel);
    m_export = new QPushButton(QStringLiteral("Export"));
    m_export->setObjectName(QStringLiteral("export-confirm"));
    m_export->setAccessibleName(QStringLiteral("Export"));
    m_export->setDefault(true);
    applyKelvarPrimaryButtonLook(m_export);
    kelvarTooltip(m_export, QStringLiteral("Export (Return)"));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_export);
    column->addLayout(buttons);

    // The connections come after all controls are built and filled. The first item added to a
    // combo box already changes its current index, which would otherwise run storeDrafts while
    // later controls do not exist yet.
    for (QLineEdit* field : {m_fileName, m_customWidth, m_customHeight})
        connect(field, &QLineEdit::textEdited, this, &EditorExportOptionsSheet::storeDrafts);
    // Unlike textEdited, which reports only typing by the user, currentIndexChanged also fires
    // when code sets the index. This is why refresh needs its flag.
    for (QComboBox* picker : {m_container, m_codec, m_resolution, m_fps, m_quality})
        connect(picker, &QComboBox::currentIndexChanged, this,
                &EditorExportOptionsSheet::storeDrafts);
    for (KelvarPhysicalSlideToggle* toggle : {m_burnIn, m_sidecar})
        connect(toggle, &QAbstractButton::toggled, this, &EditorExportOptionsSheet::storeDrafts);
    connect(browse, &QPushButton::clicked, this, &EditorExportOptionsSheet::chooseExportFolder);
    connect(m_cancel, &QPushButton::clicked, this, &EditorExportOptionsSheet::reject);
    // The click only asks the controller to start; this handler does not close the sheet.
    connect(m_export, &QPushButton::clicked, this, [this] {
        if (m_controller) m_controller->confirmExport();
    });
    connect(&controller.exportState(), &EditorExportState::draftsChanged, this,
            &EditorExportOptionsSheet::refresh);
    connect(&controller, &EditorWindowController::projectChanged, this,
            &EditorExportOptionsSheet::refresh);
    connect(&controller, &EditorWindowController::performanceModeChanged, this,
            &EditorExportOptionsSheet::refresh);
    // Until this first call the pickers stand on their first items, whatever the drafts say.
    refresh();
}

void EditorExportOptionsSheet::refresh() {
    if (!m_controller) return;
    // Without the flag, the first picker changed below would store all controls at once. A new
    // container would then be saved together with the old codec still on display, overwriting the
    // draft that was about to be shown.
    m_refreshing = true;
    const EditorExportDrafts& d = m_controller->exportState().drafts();
    // setText moves the cursor to the end, so it is skipped when the text already matches;
    // otherwise typing in the middle of a name would make the cursor jump after each key. The
    // custom size fields are treated the same way.
    if (m_fileName->text().toStdString() != d.fileName)
        m_fileName->setText(QString::fromStdString(d.fileName));
    m_folderText->setText(QString::fromStdString(exportFolderDisplayText(d.directoryPath)));
    // findData returns -1 for a value that is not listed, which leaves the picker without a
    // selection.
    m_container->setCurrentIndex(m_container->findData(static_cast<int>(d.container)));
    m_codec->setCurrentIndex(m_codec->findData(static_cast<int>(d.codec)));
    m_resolution->setCurrentIndex(m_resolution->findData(static_cast<int>(d.resolutionPreset)));
    m_customRow->setVisible(d.resolutionPreset == TimelineExportResolutionPreset::custom);
    if (m_customWidth->text().toStdString() != d.customWidthText)
        m_customWidth->setText(QString::fromStdString(d.customWidthText));
    if (m_customHeight->text().toStdString() != d.customHeightText)
        m_customHeight->setText(QString::fromStdString(d.customHeightText));
    m_fps->setCurrentIndex(m_fps->findData(rawValue(d.fps)));
    m_quality->setCurrentIndex(m_quality->findData(static_cast<int>(d.quality)));
    const TimelineEditorStore* store = m_controller->timelineEditorStore();
    // A missing store counts as a project without subtitles.
    const bool hasSubtitles = store && !store->project().subtitleSegments.empty();
    // Without subtitles nothing is burnt in or written: the switches show off, and the choices
    // wait in the drafts for a project that has some.
    m_burnIn->setOn(d.burnsInSubtitles && hasSubtitles);
    m_sidecar->setOn(d.writesSubtitleSidecar && hasSubtitles);
    m_subtitleRows->setEnabled(hasSubtitles);
    m_subtitleHint->setVisible(!hasSubtitles);
    m_note->setText(
        QString::fromStdString(exportPerformanceNote(m_controller->resolvedPerformanceMode())));
    m_refreshing = false;
    // The custom size row and the subtitle hint come and go, so the height has to be worked out
    // again; the width stays fixed.
    adjustSize();
}

void EditorExportOptionsSheet::storeDrafts() {
    if (m_refreshing || !m_controller) return;
    // Starts from a copy of the current drafts so that values without an editable control here,
    // such as the chosen folder, are kept.
    EditorExportDrafts d = m_controller->exportState().drafts();
    d.fileName = m_fileName->text().toStdString();
    d.container = static_cast<TimelineExportContainer>(m_container->currentData().toInt());
    d.codec = static_cast<TimelineExportCodec>(m_codec->currentData().toInt());
    d.resolutionPreset =
        static_cast<TimelineExportResolutionPreset>(m_resolution->currentData().toInt());
    d.customWidthText = m_customWidth->text().toStdString();
    d.customHeightText = m_customHeight->text().toStdString();
    // A number that matches no known rate leaves the previous one in place.
    d.fps = exportFPSFromRawValue(m_fps->currentData().toInt()).value_or(d.fps);
    d.quality = static_cast<TimelineExportQuality>(m_quality->currentData().toInt());
    // Disabled switches show off whatever the drafts hold, so reading them would erase the saved
    // choice. If burning in is on in the drafts and the project has no subtitles, changing the
    // codec must leave it on.
    if (m_subtitleRows->isEnabled()) {
        d.burnsInSubtitles = m_burnIn->isChecked();
        d.writesSubtitleSidecar = m_sidecar->isChecked();
    }
    m_controller->exportState().setDrafts(d);
}

void EditorExportOptionsSheet::chooseExportFolder() {
    if (!m_controller) return;
    auto* panel = new QFileDialog(this, QStringLiteral("Choose"));
    // The panel outlives this method, because open() returns at once, so it deletes itself when it
    // closes.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly);
    panel->setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
    // The panel starts in the folder already chosen; with an empty path it keeps its own default.
    const std::string& current = m_controller->exportState().drafts().directoryPath;
    if (!current.empty()) panel->setDirectory(QString::fromStdString(current));
    // The callback runs later, so it checks again that the sheet and its controller still exist.
    QPointer<EditorExportOptionsSheet> self(this);
    connect(panel, &QFileDialog::fileSelected, this, [self](const QString& folder) {
        if (!self || !self->m_controller || folder.isEmpty()) return;
        // The drafts are read afresh at this point, since they may have changed while the panel
        // was open; a copy taken earlier would undo those changes.
        EditorExportDrafts d = self->m_controller->exportState().drafts();
        // Both forms of the folder are set together so that they name the same place; refresh
        // displays directoryPath.
        d.directoryURL = std::filesystem::path(folder.toStdString());
        d.directoryPath = folder.toStdString();
        self->m_controller->exportState().setDrafts(d);
    });
    panel->open();
}

void EditorExportOptionsSheet::resizeEvent(QResizeEvent* event) {
    // The background covers the whole sheet, margins included, and has to follow each change of
    // size because no layout does it.
    m_background->setGeometry(rect());
    QDialog::resizeEvent(event);
}

// Cancel, the Escape key and the window's close button all come through here, as QDialog routes
// the last two to reject(), so the flag in the export state is cleared whichever way the sheet is
// dismissed.
void EditorExportOptionsSheet::reject() {
    // Closing the sheet without Export leaves the drafts and starts nothing.
    if (m_controller) m_controller->exportState().setShowExportOptionsSheet(false);
    QDialog::reject();
}

}  // namespace vexelo
