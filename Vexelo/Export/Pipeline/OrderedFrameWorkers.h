#pragma once

// Frames drawn on a few worker threads, several at a time, and taken back strictly in the order
// they were submitted. The caller submits each frame's drawing in order (gathering its inputs
// from sequential readers first) and takes the oldest frame when it wants the next one; a frame
// whose drawing failed, or whose inputs could not be gathered, gives its error when its turn
// comes, whatever later frames did.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

#include "Vexelo/Export/Compositing/TimelineExporterFrameSources.h"
#include "Vexelo/Export/Pipeline/ExportMovieWriter.h"
#include "Vexelo/Rendering/Frames/PixelBuffer.h"

namespace vexelo {

// A frame as a worker hands it back: its pixels, or, once the worker has converted it for the
// encoder, the converted frame alone; or, read ahead for a frame to come, its screen frame.
struct WorkedFrame {
    PixelBuffer pixels;
    ExportPreparedFrame prepared;
    TimelineExporter::SourceFrame screen;
};

class OrderedFrameWorkers {
public:
    // Runs on a worker; `worker` (0 … workerCount − 1) picks that worker's own tools.
    using Work = std::function<WorkedFrame(int worker)>;

    // At least one worker and one frame in flight.
    OrderedFrameWorkers(int workerCount, int maximumInFlight);
    // Drops work that has not started and waits for the work that has.
    ~OrderedFrameWorkers();
    OrderedFrameWorkers(const OrderedFrameWorkers&) = delete;
    OrderedFrameWorkers& operator=(const OrderedFrameWorkers&) = delete;

    int workerCount() const;
    int maximumInFlight() const;
    // Frames submitted and not yet taken.
    int inFlight() const;
    bool isFull() const { return inFlight() >= maximumInFlight(); }

    // Queues the next frame's drawing. Throws std::logic_error when full.
    void submit(Work work);
    // Queues the next frame as one that failed with `error`.
    void submitFailure(std::exception_ptr error);
    // Waits for the oldest frame and hands it over, or rethrows its error. Throws
    // std::logic_error when nothing is in flight.
    WorkedFrame takeOldest();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace vexelo
