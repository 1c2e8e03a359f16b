/*
 * Edits the script draft and its two options, and previews what they would create. The widgets
 * hold no data of their own: user input is written to the shared state first, and refresh() then
 * brings every control in line with that state and the store's project. Store changes take the
 * same path, so typing, toggling and project edits all end in refresh(). Because refresh() also
 * sets the editor and the checkboxes, it blocks their signals while doing so.
 */
#include "Vexelo/Editor/Features/Subtitles/Views/SubtitleScriptSheet.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Vexelo/Subtitles/Transcripts/SubtitleScriptCardState.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

SubtitleScriptSheet::SubtitleScriptSheet(TimelineEditorStore& store, SubtitleScriptCardState& state,
                                         QWidget* parent)
    : QDialog(parent), m_store(store), m_state(state) {
    const KelvarPalette palette = kelvarTheme(nullptr);
    setWindowTitle(QStringLiteral("Paste Subtitle Script"));
    setFixedWidth(520);
    setMinimumHeight(430);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    auto* title = new QLabel(QStringLiteral("Paste Subtitle Script"), this);
    QFont titleFont = title->font();
    // The title scales with the application font: a base of 10 points gives 12.5.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    bindKelvarLabelColor(title, &KelvarPalette::textPrimary);
    header->addWidget(title);
    header->addWidget(makeKelvarCaption(
        QStringLiteral("Each non-empty line becomes one subtitle cue, starting at the playhead."),
        &KelvarPalette::textSecondary, this));
    column->addLayout(header);

    m_editor = new QPlainTextEdit(this);
    m_editor->setAccessibleName(QStringLiteral("Subtitle script"));
    QFont editorFont = m_editor->font();
    editorFont.setPointSize(12);
    m_editor->setFont(editorFont);
    m_editor->setMinimumHeight(180);
    // Filled before textChanged is connected, so loading the draft does not write it back or call
    // refresh() while later widgets do not exist yet.
    m_editor->setPlainText(QString::fromStdString(m_state.subtitleScriptDraft));
    // The stretch of 1 gives the editor any extra height when the sheet is made taller.
    column->addWidget(m_editor, 1);

    auto* options = new QVBoxLayout;
    options->setSpacing(10);
    m_alignToggle = new QCheckBox(QStringLiteral("Align cue changes to project beats"), this);
    m_noBeatsNote = makeKelvarCaption(
        QStringLiteral("No project beats are available. Cues will use reading-speed timing."),
        &KelvarPalette::textSecondary, this);
    m_replaceToggle = new QCheckBox(QStringLiteral("Replace existing subtitles"), this);
    options->addWidget(m_alignToggle);
    options->addWidget(m_noBeatsNote);
    options->addWidget(m_replaceToggle);
    column->addLayout(options);

    m_summary = makeKelvarCaption(QString(), &KelvarPalette::textSecondary, this);
    QFont summaryFont = m_summary->font();
    summaryFont.setStyleHint(QFont::Monospace);
    // The system's fixed-width family is used, with the Monospace hint guiding the fallback if
    // that family cannot be matched.
    summaryFont.setFamilies({QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
    m_summary->setFont(summaryFont);
    column->addWidget(m_summary);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_create = new QPushButton(QStringLiteral("Create Subtitles"), this);
    // Enter triggers Create while the focus is on a checkbox, but in the script editor it still
    // starts a new line. Cancel gives up auto-default, so it does not become the default button by
    // taking the focus.
    m_create->setDefault(true);
    m_create->setAutoDefault(true);
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_create);
    column->addLayout(buttons);

    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        // The state is updated before refresh(), which then finds editor and draft equal and
        // leaves the text alone. In the reverse order the old draft would overwrite what was just
        // typed.
        m_state.subtitleScriptDraft = m_editor->toPlainText().toStdString();
        refresh();
    });
    connect(m_alignToggle, &QCheckBox::toggled, this, [this](bool on) {
        m_state.subtitleScriptAlignToBeats = on;
        refresh();
    });
    connect(m_replaceToggle, &QCheckBox::toggled, this, [this](bool on) {
        m_state.subtitleScriptReplaceExisting = on;
        refresh();
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_create, &QPushButton::clicked, this, [this] { createSubtitles(); });
    // Moving the playhead or any other change of the project re-plans the cues.
    m_subscription = m_store.subscribe([this](const TimelineEditorStoreChanges&) { refresh(); });
    refresh();
}

SubtitleScriptSheet::~SubtitleScriptSheet() = default;

void SubtitleScriptSheet::refresh() {
    const TimelineProject& project = m_store.project();
    const QString draft = QString::fromStdString(m_state.subtitleScriptDraft);
    // Setting the text resets the cursor and the undo history, so it is done only when the draft
    // really differs from what is shown.
    if (m_editor->toPlainText() != draft) {
        // Without the blocker, textChanged would write the draft back and call refresh() again
        // from inside itself.
        const QSignalBlocker blocker(m_editor);
        m_editor->setPlainText(draft);
    }
    const bool hasBeats = SubtitleScriptCardState::hasProjectBeats(project);
    {
        // Both boxes are blocked together, as a toggled signal from one would run refresh() before
        // the other has been set.
        const QSignalBlocker alignBlocker(m_alignToggle);
        const QSignalBlocker replaceBlocker(m_replaceToggle);
        m_alignToggle->setChecked(m_state.subtitleScriptAlignToBeats);
        m_replaceToggle->setChecked(m_state.subtitleScriptReplaceExisting);
    }
    // Without beats the box is disabled but keeps its tick, so the choice is still there when
    // beats become available.
    m_alignToggle->setEnabled(hasBeats);
    m_noBeatsNote->setVisible(!hasBeats);
    // Hiding this box does not clear the option in the state; only toggling it here does.
    m_replaceToggle->setVisible(SubtitleScriptCardState::showsReplaceOption(project));
    m_summary->setText(QString::fromStdString(m_state.subtitleScriptSummary(project)));
    m_create->setEnabled(m_state.canCreateSubtitles(project));
}

void SubtitleScriptSheet::done(int result) {
    // Closed in any way: by Cancel, Escape, the window or after creating.
    m_state.isSubtitleScriptSheetPresented = false;
    // The flag is already cleared when the base class hides the sheet and emits finished, so
    // handlers of that signal see it as closed.
    QDialog::done(result);
}

void SubtitleScriptSheet::createSubtitles() {
    // The call returns nothing; its outcome is read from the presented flag. A cleared flag closes
    // the sheet through accept(), and a flag still set keeps it open with the draft in place and
    // the controls refreshed.
    m_state.createSubtitlesFromScript(m_store);
    if (!m_state.isSubtitleScriptSheetPresented) {
        accept();
    } else {
        refresh();
    }
}

}  // namespace vexelo
