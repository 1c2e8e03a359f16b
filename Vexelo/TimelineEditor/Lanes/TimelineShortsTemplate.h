#pragma once

// The shorts template: one edit that turns a project into a vertical short-form video, with a
// 9:16 output exported as 1080 × 1920, a framed background, large bottom subtitles, the webcam
// as a rounded picture-in-picture over the whole video and a placeholder hook title over the
// first seconds. The reducer runs applyShortsTemplate inside the applyShortsTemplate edit, so the
// store records the whole template as one undo step.

#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

// MP4, H.264, 30 fps, high quality, 1080 × 1920, subtitles burnt in and no sidecar file.
TimelineExportSettings shortsExportSettings();

// Large white bold subtitles on a dark plate at the bottom.
SubtitleStyleSettings shortsSubtitleSettings();

// Whether the project has webcam material to lay out: a webcam track, webcam presentation
// segments or recorded webcam style keyframes.
bool hasWebcamMaterial(const TimelineProject& project);

// The template's one webcam layout segment (with a new id), from 0 to the project's end but at
// least 0.5 s long.
TimelineWebcamLayoutSegment shortsWebcamLayoutSegment(const TimelineProject& project);

// Adds the "Add your hook" title card over the first min(3, duration) seconds, selects it and
// shows the overlays track. Nothing is added to a project shorter than 0.5 s, nor when a title
// card already covers part of that span. Returns whether the title was added.
bool addShortsHookTitle(TimelineProject& project);

// Applies the whole template to the project in place. A project without webcam material keeps
// its webcam settings and layout lane; the clip and subtitle selections end empty.
void applyShortsTemplate(TimelineProject& project);

}  // namespace vexelo
