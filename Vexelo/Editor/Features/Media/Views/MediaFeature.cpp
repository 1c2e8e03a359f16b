/*
 * Builds the Media page from the editor context, handing over its import, record, seek and save
 * functions.
 */
#include "Vexelo/Editor/Features/Media/Views/MediaFeature.h"

#include "Vexelo/Editor/Features/Media/Views/ProjectMediaInspectorView.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"

namespace vexelo {

QWidget* MediaFeature::makePage() {
    TimelineEditorState& state = m_context.state;
    // The lambda refers to the live state, so isPlaying is read at each placement.
    return new ProjectMediaInspectorView(
        m_context.store,
        {m_context.importMedia,
         m_context.recordSegment,
         {m_context.seekPlayers, [&state] { return state.isPlaying; }, m_context.save}});
}

}  // namespace vexelo
