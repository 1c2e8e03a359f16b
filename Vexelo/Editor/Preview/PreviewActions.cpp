/*
 * Answers the preview's questions from the editor state, the project and the performance policy,
 * and carries out its redaction edits. The functions keep no state of their own. The time and the
 * interactivity test read the same state fields, so a change to the precedence in one usually has
 * to be matched in the other.
 */
#include "Vexelo/Editor/Preview/PreviewActions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Vexelo/Automation/Planning/PerformancePolicy.h"
#include "Vexelo/Editor/Features/Privacy/PrivacyInspector.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

double previewTime(const TimelineEditorState& state, const TimelineProject& project) {
    // Playback and item drags are tested first, so a hover or cut time still set from before
    // cannot hold the picture away from the playhead.
    if (state.isPlaying || state.isItemDragInProgress()) return project.playhead;
    if (state.interactionMode == TimelineInteractionMode::blade && state.cutPreviewTime)
        return *state.cutPreviewTime;
    if (state.hoverPreviewTime) return *state.hoverPreviewTime;
    return project.playhead;
}

bool isPreviewInteractive(const TimelineEditorState& state) {
    // Tested before isPlaying, so an item drag counts as interactive even during playback.
    if (state.isItemDragInProgress()) return true;
    if (state.isPlaying) return false;
    return state.hoverPreviewTime.has_value() ||
           (state.interactionMode == TimelineInteractionMode::blade &&
            state.cutPreviewTime.has_value());
}

int previewTargetFrameRate(const PerformancePolicy& policy, bool isPlaying, bool isInteractive) {
    const std::int64_t rate =
        !isPlaying && isInteractive ? policy.scrubbingFPS : policy.previewTargetFPS;
    // The floor is applied in 64 bits before narrowing; a policy rate of 0 gives 1, so a caller
    // can divide by the result.
    return int(std::max<std::int64_t>(rate, 1));
}

CanvasSize previewTargetPixelSize(double width, double height) {
    if (!(std::isfinite(width) && std::isfinite(height) && width > 1 && height > 1))
        return {960, 540};
    const double d = std::min(width, height);
    // One factor serves both sides, which keeps the aspect: 1920 × 1080 scales by 720 / 1080 to
    // 1280 × 720, and 300 × 200 by 540 / 200 to 810 × 540. A shorter side already within the range
    // gives a factor of 1.
    const double scale = std::clamp(d, 540.0, 720.0) / std::max(d, 1.0);
    return {std::max(1.0, std::round(width * scale)), std::max(1.0, std::round(height * scale))};
}

std::optional<PixelBuffer> copyPixelBufferToBGRA(const PixelBuffer& source) {
    if (source.isEmpty() || source.width() <= 0 || source.height() <= 0) return std::nullopt;
    PixelBuffer copy(source.width(), source.height());
    if (copy.isEmpty()) return std::nullopt;
    // The two buffers may pad their rows differently, so the copy goes row by row and takes the
    // smaller stride; one block copy would shear the picture or run past a row.
    const std::size_t bytes = std::min(source.bytesPerRow(), copy.bytesPerRow());
    for (int y = 0; y < source.height(); ++y) std::memcpy(copy.row(y), source.row(y), bytes);
    return copy;
}

void removePreviewRedaction(TimelineEditorStore& store, PrivacyInspector* privacy, const Uuid& id,
                            bool isManual) {
    if (privacy) {
        if (isManual)
            privacy->deleteManualRedaction(id);
        else
            privacy->dismissRedactionDetection(id);
        // Only one route runs per removal; without this return the store would get an edit as
        // well.
        return;
    }
    if (isManual)
        store.apply(TimelineEditOperation::DeleteRedactionDetection{id});
    else
        store.apply(TimelineEditOperation::DismissRedactionDetection{id});
}

}  // namespace vexelo
