/*
 * Builds the subtitles page as one column of cards and hands each the model it needs: the tab, its
 * store, or the script state kept outside the page. The widgets belong to the page through Qt's
 * parent links and go with it; the page itself subscribes to nothing.
 */
#include "Vexelo/Editor/Features/Subtitles/Views/SubtitlesInspectorView.h"

#include <QVBoxLayout>

#include "Vexelo/Editor/Features/Subtitles/SubtitlesTab.h"
#include "Vexelo/Editor/Features/Subtitles/Views/SubtitleCueList.h"
#include "Vexelo/Editor/Features/Subtitles/Views/SubtitleScriptCard.h"
#include "Vexelo/Editor/Features/Subtitles/Views/SubtitleStyleCard.h"
#include "Vexelo/Editor/Features/Subtitles/Views/SubtitleTranscriptionCard.h"
#include "Vexelo/Editor/Inspector/Views/InspectorCardChrome.h"

namespace vexelo {

SubtitlesInspectorView::SubtitlesInspectorView(SubtitlesTab& tab,
                                               SubtitleScriptCardState& scriptState,
                                               QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_transcription = new SubtitleTranscriptionCard(tab, this);
    m_script = new SubtitleScriptCard(tab.store(), scriptState, this);
    m_style = new SubtitleStyleCard(tab.store(), this);
    m_segments = new InspectorCardChrome(9, this);
    m_segments->contentLayout()->addWidget(
        inspectorCardHeader(QStringLiteral("Segments"), std::nullopt, m_segments));
    m_cueList = new SubtitleCueList(tab, m_segments);
    m_segments->contentLayout()->addWidget(m_cueList);
    // The casts give the braced list a single element type, without which it could not be deduced.
    // Its order is the order on screen.
    for (QWidget* card : {static_cast<QWidget*>(m_transcription), static_cast<QWidget*>(m_script),
                          static_cast<QWidget*>(m_style), static_cast<QWidget*>(m_segments)})
        column->addWidget(card);
    // Takes up the spare height, so the cards stay together at the top of a tall panel.
    column->addStretch(1);
}

SubtitlesInspectorView::~SubtitlesInspectorView() = default;

}  // namespace vexelo
