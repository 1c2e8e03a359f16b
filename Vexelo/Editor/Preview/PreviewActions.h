#pragma once

// The small operations behind the preview: the time it shows, the frame rate it aims at, the
// processing size of a live layer, a copy of a frame's rows, and the removal of a redaction from
// its controls.

#include <optional>

#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Rendering/Frames/PixelBuffer.h"

namespace vexelo {

class PrivacyInspector;
class TimelineEditorStore;
struct PerformancePolicy;
struct TimelineEditorState;
struct TimelineProject;

// The playhead while playing or dragging an item; else the blade's cut preview in blade mode,
// else the hover time, else the playhead.
double previewTime(const TimelineEditorState& state, const TimelineProject& project);
// Dragging an item, or paused with a hover time or (blade mode) a cut preview time.
bool isPreviewInteractive(const TimelineEditorState& state);

// The scrubbing rate while paused and interactive, else the preview rate; at least 1.
int previewTargetFrameRate(const PerformancePolicy& policy, bool isPlaying, bool isInteractive);

// The shorter side brought into 540…720 pixels, the aspect kept; 960 × 540 for sizes it cannot
// use.
CanvasSize previewTargetPixelSize(double width, double height);

// A fresh buffer of the same size with each row's bytes copied (as many as both rows hold);
// none for an empty source.
std::optional<PixelBuffer> copyPixelBufferToBGRA(const PixelBuffer& source);

// A drawn redaction has its analysis stopped and is deleted; a found one is dismissed. Through
// the privacy tab when the editor has one (it owns the analyses), else through the store.
void removePreviewRedaction(TimelineEditorStore& store, PrivacyInspector* privacy, const Uuid& id,
                            bool isManual);

}  // namespace vexelo
