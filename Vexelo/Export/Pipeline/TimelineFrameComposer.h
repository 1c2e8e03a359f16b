#pragma once

// One frame of a project at any time, drawn by the export's own frame drawing, for a picture of
// the project outside an export (the editor's preview). Not synchronised: one composer belongs
// to one thread at a time.

#include <memory>

#include "Vexelo/Rendering/Frames/PixelBuffer.h"

namespace vexelo {

struct TimelineProject;

class TimelineFrameComposer {
public:
    // Frames of width × height pixels (each side made even and at least 2) on a grid of
    // `frameRate`. Opens the project's readers and pictures here; throws their errors. A project
    // whose recording cannot be read composes frames without a screen picture.
    TimelineFrameComposer(const TimelineProject& project, int width, int height,
                          int frameRate = 30);
    ~TimelineFrameComposer();
    TimelineFrameComposer(const TimelineFrameComposer&) = delete;
    TimelineFrameComposer& operator=(const TimelineFrameComposer&) = delete;

    int width() const;
    int height() const;
    // The screen recording's upright size, pixels; 0 × 0 when it cannot be read.
    double sourceWidth() const;
    double sourceHeight() const;

    // The frame at timeline time t, as the export draws the frame that starts at t. Throws the
    // readers' errors.
    PixelBuffer compose(double t);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace vexelo
