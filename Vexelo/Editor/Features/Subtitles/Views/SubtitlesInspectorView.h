#pragma once

// The "Subtitles" inspector tab: the Transcription, Script, Style and Segments cards, top to
// bottom.

#include <QWidget>

namespace vexelo {

class SubtitleCueList;
class SubtitleScriptCard;
class SubtitleStyleCard;
class SubtitleTranscriptionCard;
class SubtitlesTab;
class InspectorCardChrome;
struct SubtitleScriptCardState;

class SubtitlesInspectorView : public QWidget {
    Q_OBJECT
public:
    // The tab and the script state belong to the editor view and outlive this view.
    SubtitlesInspectorView(SubtitlesTab& tab, SubtitleScriptCardState& scriptState,
                           QWidget* parent = nullptr);
    ~SubtitlesInspectorView() override;

    SubtitleTranscriptionCard* transcriptionCard() const { return m_transcription; }
    SubtitleScriptCard* scriptCard() const { return m_script; }
    SubtitleStyleCard* styleCard() const { return m_style; }
    InspectorCardChrome* segmentsCard() const { return m_segments; }
    SubtitleCueList* cueList() const { return m_cueList; }

private:
    SubtitleTranscriptionCard* m_transcription;
    SubtitleScriptCard* m_script;
    SubtitleStyleCard* m_style;
    InspectorCardChrome* m_segments;
    SubtitleCueList* m_cueList;
};

}  // namespace vexelo
