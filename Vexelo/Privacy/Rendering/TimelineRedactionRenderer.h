#pragma once

// Which redactions cover a frame at a time, and burning them into the frame as blurred or
// pixelated rectangles. Stateless: every call works on the copies it is given.
//
// t is a time of the project timeline: the exporter passes that of the frame it is about to
// composite, the preview its preview time. A redaction bound to a movie is matched by the
// recorded frame the screen shows at t (its movie and second), so it stays on its frames however
// the clips are cut, moved or retimed; an unbound one (from older files) by t within its span.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Vexelo/Foundation/Hashing.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Rendering/ImageOperations/ImageOperations.h"

namespace vexelo {

struct TimelineProject;

namespace TimelineRedactionRenderer {

struct ActiveRedaction {
    Uuid detectionID;
    // Already padded by the project's bleed and clamped into the frame.
    TimelineNormalizedRect region;

    bool operator==(const ActiveRedaction&) const = default;
    void hashInto(Hasher& h) const;
};

// Owned by the caller and kept for many frames (an export keeps one): the threads the filters
// run on and scratch memory reused from frame to frame. One frame at a time per context.
class RenderingContext {
public:
    // threadCount 0: one per hardware thread; 1: everything on the calling thread.
    explicit RenderingContext(int threadCount = 0);
    ~RenderingContext();
    RenderingContext(const RenderingContext&) = delete;
    RenderingContext& operator=(const RenderingContext&) = delete;

    int threadCount() const;
    // Calls work(0) … work(count − 1), spread over the threads (the caller's among them), and
    // returns when all are done.
    void forEachIndex(int count, const std::function<void(int)>& work);
    std::vector<std::vector<std::uint8_t>>& scratchTiles() { return m_scratchTiles; }

private:
    class Workers;
    std::unique_ptr<Workers> m_workers;
    std::vector<std::vector<std::uint8_t>> m_scratchTiles;
};

// The redactions to draw at t, in the order of the project's redaction lane. Between two
// samples the region is the union of both, so text moving between them stays covered.
std::vector<ActiveRedaction> activeRedactions(const TimelineProject& project, double t);
std::vector<TimelineNormalizedRect> activeRedactionRegions(const TimelineProject& project,
                                                           double t);

// `region` grown by the bleed padding and clamped into the frame.
TimelineNormalizedRect paddedRegion(const TimelineNormalizedRect& region, double bleed);

// The whole pixels a normalised region touches in a width × height frame (edges rounded
// outwards, clamped to the frame).
PixelRect pixelRectOf(const TimelineNormalizedRect& region, int width, int height);

// Filter strength for a rectangle whose shorter side is m pixels, at `intensity` (clamped into
// 0…1, NaN counting as 1): the pixelation cell size and the blur's standard deviation, pixels.
double pixelateCellSize(double m, double intensity);
double blurRadius(double m, double intensity);

// The pixels of `rect` of `frame`, blurred or pixelated, as a tile of rect.width × rect.height
// BGRA pixels (rows of 4 × width bytes). Only pixels inside the rectangle reach the filter and
// every tile pixel is filtered, so drawn back the tile leaves nothing of the original inside.
void filteredTile(const PixelBuffer& frame, bool pixelate, const PixelRect& rect, double intensity,
                  std::vector<std::uint8_t>& tile, RenderingContext& context);

// Burns every active redaction into `buffer` in place; each is filtered from the unfiltered
// frame and a later one covers an earlier one. Redaction switched off, nothing active or an
// empty buffer: the buffer is left as it was.
void applyRedactions(PixelBuffer& buffer, const TimelineProject& project, RenderingContext& context,
                     double t);

}  // namespace TimelineRedactionRenderer

}  // namespace vexelo

template <>
struct std::hash<vexelo::TimelineRedactionRenderer::ActiveRedaction> {
    std::size_t operator()(const vexelo::TimelineRedactionRenderer::ActiveRedaction& a) const {
        return vexelo::hashValue(a);
    }
};
