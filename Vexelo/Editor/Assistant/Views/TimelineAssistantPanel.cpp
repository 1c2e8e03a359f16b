/*
 * Builds the assistant sidebar as a column of header, conversation list and composer, and keeps
 * the last two in step with what they show. Model changes, store changes and a new recording job
 * all end in refresh(), at once for the model and the job, and at most once per event loop turn
 * for the store. The model is used again in the destructor, so it must outlive the panel.
 */
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantPanel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "Vexelo/Editor/Assistant/TimelineAssistantPanelModel.h"
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantComposer.h"
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantConversationList.h"
#include "Vexelo/Editor/Assistant/Views/TimelineAssistantWidgets.h"
#include "Vexelo/Editor/Session/EditorContext.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Hover/KelvarTooltipModifier.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

QWidget* assistantDivider(QWidget* parent) {
    auto* line = new TimelineAssistantSurface(
        {0, &KelvarPalette::separator, 0.45, std::nullopt, 0, false}, parent);
    line->setFixedHeight(1);
    return line;
}

}  // namespace

TimelineAssistantPanel::TimelineAssistantPanel(EditorContext& context,
                                               TimelineAssistantPanelModel& model, QWidget* parent)
    : KelvarPanel(10, parent), m_model(model) {
    setAccessibleName(QStringLiteral("Editor AI assistant"));
    auto* column = new QVBoxLayout(this);
    // The kit's panel keeps its shadow's room in its own contents margins.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 8, 12, 8);
    header->setSpacing(10);
    header->addWidget(makeAssistantLabel(QStringLiteral("Editor AI assistant"),
                                         assistantCaptionFont(QFont::DemiBold),
                                         &KelvarPalette::textPrimary, 1, false, this));
    header->addStretch(1);
    m_collapse = new TimelineAssistantSymbolButton(
        {QStringLiteral("chevron.down"), 12, &KelvarPalette::textSecondary, 18},
        QStringLiteral("Collapse assistant"), this);
    m_collapse->setToolTip(QStringLiteral("Collapse assistant"));
    // The press only tells the model; the panel does not hide itself here.
    connect(m_collapse, &QAbstractButton::clicked, this, [this] { m_model.closeAssistantPanel(); });
    header->addWidget(m_collapse);
    column->addLayout(header);
    column->addWidget(assistantDivider(this));

    m_list = new TimelineAssistantConversationList(model, context.store, this);
    // The stretch of 1 gives the list the height that the header and composer leave over.
    column->addWidget(m_list, 1);
    column->addWidget(assistantDivider(this));
    auto* composerBox = new QVBoxLayout;
    composerBox->setContentsMargins(12, 12, 12, 12);
    composerBox->setSpacing(8);
    m_composer = new TimelineAssistantComposer(model, this);
    composerBox->addWidget(m_composer);
    column->addLayout(composerBox);

    // The handler and the refresh below use m_list and m_composer, which have no value until they
    // are made above.
    m_model.setChangedHandler([this] { refresh(); });
    // Playback moves the playhead many times a second: one refresh a turn is enough.
    m_storeSubscription = context.store.subscribe([this](const TimelineEditorStoreChanges&) {
        if (m_storeRefreshPending) return;
        m_storeRefreshPending = true;
        // Passing `this` as the context drops the pending call if the panel is destroyed first.
        QTimer::singleShot(0, this, [this] {
            // Cleared before the refresh, so a store change made during it schedules another one.
            m_storeRefreshPending = false;
            refresh();
        });
    });
    refresh();
}

TimelineAssistantPanel::~TimelineAssistantPanel() {
    // The handler holds `this`; left in place, the next model change would call into a destroyed
    // panel.
    m_model.setChangedHandler({});
}

void TimelineAssistantPanel::setPostRecordingJob(std::optional<PostRecordingJob> job) {
    // Kept because refreshes started by the model or the store bring no job of their own.
    m_job = std::move(job);
    refresh();
}

void TimelineAssistantPanel::refresh() {
    m_list->refresh(m_job);
    m_composer->refresh();
}

}  // namespace vexelo
