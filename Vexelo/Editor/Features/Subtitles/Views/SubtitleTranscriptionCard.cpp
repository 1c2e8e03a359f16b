/*
 * Builds the card that starts a subtitle transcription and shows how it goes, and keeps it in step
 * with the tab's model. The constructor makes the widgets once, then subscribes to the tab and to
 * the store; both lead to refresh(), which sets the controls again from the tab. A click only asks
 * the tab to start, so the new button text and the progress row come through refresh(), not from
 * the click handler.
 */
#include "Vexelo/Editor/Features/Subtitles/Views/SubtitleTranscriptionCard.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "Vexelo/Editor/Features/Subtitles/SubtitlesTab.h"
#include "Vexelo/Editor/Session/ProjectEditWatch.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {
namespace {

const QColor transcriptionErrorColor(0xE5, 0x48, 0x4D);

}  // namespace

SubtitleTranscriptionCard::SubtitleTranscriptionCard(SubtitlesTab& tab, QWidget* parent)
    : InspectorCardChrome(9, parent), m_tab(tab) {
    const KelvarPalette theme = kelvarTheme(nullptr);
    contentLayout()->addWidget(
        inspectorCardHeader(QStringLiteral("Transcription"), std::nullopt, this));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_button = new QPushButton(QIcon::fromTheme(QStringLiteral("audio-input-microphone")),
                               QString(), this);
    m_button->setToolTip(QStringLiteral("Generate timed subtitle cues from the recording audio."));
    buttons->addWidget(m_button);
    buttons->addStretch(1);
    contentLayout()->addLayout(buttons);

    // The bar and its percentage share this parent, so refresh() shows or hides both with one
    // call.
    m_progressRow = new QWidget(this);
    auto* progressLayout = new QHBoxLayout(m_progressRow);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    progressLayout->setSpacing(10);
    m_progress = new QProgressBar(m_progressRow);
    // Counted in thousandths, as QProgressBar takes whole numbers: a range of 100 would move only
    // in full percents.
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(8);
    m_percent = new QLabel(m_progressRow);
    QFont percentFont = kelvarCaptionFont();
    percentFont.setWeight(QFont::DemiBold);
    percentFont.setStyleHint(QFont::Monospace);
    m_percent->setFont(percentFont);
    // The fixed width keeps the stretching bar beside it from changing length as the number gains
    // digits.
    m_percent->setFixedWidth(42);
    m_percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bindKelvarLabelColor(m_percent, &KelvarPalette::textSecondary);
    progressLayout->addWidget(m_progress, 1);
    progressLayout->addWidget(m_percent);
    contentLayout()->addWidget(m_progressRow);

    m_status = makeKelvarCaption(QString(), &KelvarPalette::textSecondary, this);
    contentLayout()->addWidget(m_status);

    connect(m_button, &QPushButton::clicked, this, [this] { m_tab.startSubtitleTranscription(); });
    m_tabSubscription = m_tab.subscribe([this](const auto&) { refresh(); });
    // Playback moves the playhead at every tick; the card does not show it.
    m_storeSubscription = watchBeyondPlayhead(
        m_tab.store(), [this] { refresh(); }, ProjectEditWatched::everything);
    // Fills the button, which was made without text, and hides the progress row if nothing is
    // running, without waiting for a first change.
    refresh();
}

SubtitleTranscriptionCard::~SubtitleTranscriptionCard() = default;

void SubtitleTranscriptionCard::refresh() {
    const TimelineSubtitlesTabState& state = m_tab.state();
    const KelvarPalette theme = kelvarTheme(nullptr);
    m_button->setText(QString::fromStdString(m_tab.transcriptionButtonTitle()));
    m_button->setEnabled(m_tab.isTranscriptionButtonEnabled());
    applyKelvarPhysicalButtonLook(m_button, KelvarPhysicalControlSize::regular,
                                  state.isTranscribingSubtitles);

    m_progressRow->setVisible(state.isTranscribingSubtitles);
    // The cast drops the rest: 0.4567 gives 456. QProgressBar ignores a value outside its range,
    // so the bar moves only for a progress from 0 to 1.
    m_progress->setValue(static_cast<int>(state.subtitleTranscriptionProgress * 1000));
    m_percent->setText(QString::fromStdString(
        SubtitlesTab::subtitleTranscriptionPercentText(state.subtitleTranscriptionProgress)));

    const auto status = m_tab.transcriptionStatusText();
    m_status->setText(status ? QString::fromStdString(*status) : QString());
    // Without a status the caption is hidden, not just emptied, so it takes no space in the card's
    // layout.
    m_status->setVisible(status.has_value());
    // One label serves both notes and errors, so the colour is set in either case; otherwise the
    // red of an error would stay on the next note.
    setKelvarLabelColor(m_status, m_tab.showsTranscriptionError()
                                      ? kelvarColorAtOpacity(transcriptionErrorColor, 0.9)
                                      : theme.textSecondary);
}

}  // namespace vexelo
