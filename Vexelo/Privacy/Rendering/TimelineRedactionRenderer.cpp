#include "Vexelo/Privacy/Rendering/TimelineRedactionRenderer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stop_token>
#include <thread>
#include <unordered_set>

#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineRecordedFrame.h"
#include "Vexelo/Rendering/Frames/PixelBuffer.h"

namespace vexelo::TimelineRedactionRenderer {

void ActiveRedaction::hashInto(Hasher& h) const {
    h.combine(detectionID);
    h.combine(region);
}

// ---- Threads ------------------------------------------------------------------------------------

// Workers that sleep between frames, so that an export does not start threads for every frame.
class RenderingContext::Workers {
public:
    explicit Workers(int threadCount) {
        for (int i = 1; i < threadCount; ++i)
            m_threads.emplace_back([this](std::stop_token stop) { serve(stop); });
    }

    ~Workers() {
        for (auto& thread : m_threads) thread.request_stop();
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
    }

    int threadCount() const { return static_cast<int>(m_threads.size()) + 1; }

    void run(int count, const std::function<void(int)>& work) {
        if (count <= 0) return;
        if (m_threads.empty() || count == 1) {
            for (int i = 0; i < count; ++i) work(i);
            return;
        }
        {
            std::lock_guard lock(m_mutex);
            m_work = &work;
            m_count = count;
            m_next.store(0);
            m_busy = static_cast<int>(m_threads.size());
            ++m_generation;
        }
        m_wake.notify_all();
        drain();
        std::unique_lock lock(m_mutex);
        m_finished.wait(lock, [this] { return m_busy == 0; });
        m_work = nullptr;
    }

private:
    void drain() {
        for (int i = m_next.fetch_add(1); i < m_count; i = m_next.fetch_add(1)) (*m_work)(i);
    }

    void serve(const std::stop_token& stop) {
        std::uint64_t seen = 0;
        for (;;) {
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [&] { return m_stopping || m_generation != seen; });
                if (m_stopping || stop.stop_requested()) return;
                seen = m_generation;
            }
            drain();
            std::lock_guard lock(m_mutex);
            if (--m_busy == 0) m_finished.notify_one();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_finished;
    const std::function<void(int)>* m_work = nullptr;
    int m_count = 0;
    std::atomic<int> m_next{0};
    int m_busy = 0;
    std::uint64_t m_generation = 0;
    bool m_stopping = false;
    std::vector<std::jthread> m_threads;
};

RenderingContext::RenderingContext(int threadCount) {
    const int hardware = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    m_workers = std::make_unique<Workers>(threadCount > 0 ? threadCount : hardware);
}

RenderingContext::~RenderingContext() = default;

int RenderingContext::threadCount() const {
    return m_workers->threadCount();
}

void RenderingContext::forEachIndex(int count, const std::function<void(int)>& work) {
    m_workers->run(count, work);
}

// ---- Active set -------------------------------------------------------------------------------

namespace {

constexpr double redactionWindowSlack = 0.01;
constexpr double redactionSampleLookAhead = 0.002;

TimelineNormalizedRect unionOf(const TimelineNormalizedRect& a, const TimelineNormalizedRect& b) {
    const double left = std::min(a.x, b.x);
    const double top = std::min(a.y, b.y);
    const double right = std::max(a.x + a.width, b.x + b.width);
    const double bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

// The region the samples cover at t, each sample at the time `timeOf` gives it (none: left
// out); none without a timed sample.
template <class TimeOf>
std::optional<TimelineNormalizedRect> coveredRegion(const TimelineRedactionDetection& detection,
                                                    double t, TimeOf timeOf) {
    struct Timed {
        double t;
        const TimelineRedactionSample* sample;
    };
    std::vector<Timed> sorted;
    sorted.reserve(detection.samples.size());
    for (const auto& sample : detection.samples)
        if (const std::optional<double> time = timeOf(sample); time && std::isfinite(*time))
            sorted.push_back({*time, &sample});
    if (sorted.empty()) return std::nullopt;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Timed& a, const Timed& b) { return a.t < b.t; });

    const auto after = std::upper_bound(sorted.begin(), sorted.end(), t + redactionSampleLookAhead,
                                        [](double time, const Timed& s) { return time < s.t; });
    if (after == sorted.begin()) return sorted.front().sample->region;
    const Timed& chosen = *(after - 1);
    // Past its sample and before the next, the text may be anywhere between the two places:
    // cover both rather than let it slide out of a held box.
    if (after != sorted.end() && chosen.t < t)
        return unionOf(chosen.sample->region, after->sample->region);
    return chosen.sample->region;
}

// A redaction bound to a movie, against the frame on show: that movie, within its seconds.
std::optional<TimelineNormalizedRect> boundRegion(
    const TimelineRedactionDetection& detection,
    const std::optional<TimelineRecordedFrame>& frame) {
    if (!frame || frame->media != *detection.sourceMedia) return std::nullopt;
    const double s = frame->sourceTime;
    if (!detection.sourceRanges) return std::nullopt;
    const auto& ranges = *detection.sourceRanges;
    if (std::none_of(ranges.begin(), ranges.end(), [&](const TimelineSampleTimeRange& r) {
            return r.lowerBound - redactionWindowSlack <= s &&
                   s <= r.upperBound + redactionWindowSlack;
        }))
        return std::nullopt;
    if (auto region = coveredRegion(
            detection, s, [](const TimelineRedactionSample& sample) { return sample.sourceTime; }))
        return region;
    return detection.region;
}

}  // namespace

std::vector<ActiveRedaction> activeRedactions(const TimelineProject& project, double t) {
    std::vector<ActiveRedaction> active;
    const auto& settings = project.redactionSettings;
    if (!settings.isEnabled) return active;
    const std::unordered_set<Uuid> dismissed(settings.dismissedDetectionIDs.begin(),
                                             settings.dismissedDetectionIDs.end());
    const auto& lane = project.redactionDetections;
    // Computed once a frame, and only when a bound redaction asks for it.
    std::optional<std::optional<TimelineRecordedFrame>> frame;
    for (std::size_t i = 0; i < lane.size(); ++i) {
        // Read in place: a bound redaction's movie and seconds are not timeline times, and an
        // unbound one that starts later is skipped without copying it.
        const auto [stored, map] = lane.storedAt(i);
        if (stored.sourceMedia) {
            if (dismissed.contains(stored.id)) continue;
            if (!frame) frame = recordedScreenFrameAt(project, t);
            if (const auto region = boundRegion(stored, *frame))
                active.push_back({stored.id, paddedRegion(*region, settings.bleed)});
            continue;
        }
        if (!(map(stored.start) - redactionWindowSlack <= t)) continue;
        const TimelineRedactionDetection detection = lane[i];
        if (dismissed.contains(detection.id)) continue;
        if (!(detection.start - redactionWindowSlack <= t &&
              t <= detection.end + redactionWindowSlack))
            continue;
        const auto region = coveredRegion(detection, t, [](const TimelineRedactionSample& sample) {
            return std::optional<double>(sample.t);
        });
        if (!region) continue;
        active.push_back({detection.id, paddedRegion(*region, settings.bleed)});
    }
    return active;
}

std::vector<TimelineNormalizedRect> activeRedactionRegions(const TimelineProject& project,
                                                           double t) {
    std::vector<TimelineNormalizedRect> regions;
    for (const auto& redaction : activeRedactions(project, t)) regions.push_back(redaction.region);
    return regions;
}

TimelineNormalizedRect paddedRegion(const TimelineNormalizedRect& region, double bleed) {
    const double b = bleed >= 0 ? bleed : 0;
    const double padX = b * std::max(0.08 * region.width, 0.012);
    const double padY = b * std::max(0.18 * region.height, 0.014);
    const double x = std::max(0.0, region.x - padX);
    const double y = std::max(0.0, region.y - padY);
    return {x, y, std::min(region.width + 2 * padX, 1 - x),
            std::min(region.height + 2 * padY, 1 - y)};
}

PixelRect pixelRectOf(const TimelineNormalizedRect& region, int width, int height) {
    const double left = region.x * width;
    const double top = region.y * height;
    // Each edge from its own products: (x + w) x W can round up to a pixel more.
    const double right = region.x * width + region.width * width;
    const double bottom = region.y * height + region.height * height;
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) ||
        !std::isfinite(bottom))
        return {};
    const auto clampedEdge = [](double edge, int limit) {
        return static_cast<int>(std::clamp(edge, 0.0, static_cast<double>(limit)));
    };
    const int x0 = clampedEdge(std::floor(left), width);
    const int y0 = clampedEdge(std::floor(top), height);
    const int x1 = clampedEdge(std::ceil(right), width);
    const int y1 = clampedEdge(std::ceil(bottom), height);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// ---- Filters --------------------------------------------------------------------------------

namespace {

double clampedIntensity(double intensity) {
    if (std::isnan(intensity)) return 1;
    return std::clamp(intensity, 0.0, 1.0);
}

// Three box passes whose widths approximate a Gaussian of deviation sigma.
std::array<int, 3> boxRadiiForDeviation(double sigma) {
    constexpr int passes = 3;
    const double variance12 = 12 * sigma * sigma;
    int lower = static_cast<int>(std::floor(std::sqrt(variance12 / passes + 1)));
    if (lower % 2 == 0) --lower;
    lower = std::max(lower, 1);
    const int upper = lower + 2;
    const double lowerCountIdeal =
        (variance12 - passes * lower * lower - 4.0 * passes * lower - 3.0 * passes) /
        (-4.0 * lower - 4.0);
    const int lowerCount = static_cast<int>(std::lround(std::clamp(lowerCountIdeal, 0.0, 3.0)));
    std::array<int, 3> radii{};
    for (int i = 0; i < passes; ++i) radii[i] = ((i < lowerCount ? lower : upper) - 1) / 2;
    return radii;
}

// One box pass down `rows` rows of a band `bytes` wide (source rows packed, target rows
// `targetStride` apart). Rows past either end repeat the end row, so the average never takes in
// anything from outside the tile.
void boxPassDownBand(const std::uint8_t* source, std::uint8_t* target, std::size_t targetStride,
                     int rows, std::size_t bytes, int radius, std::vector<std::uint32_t>& sums) {
    const float reciprocal = 1.0f / static_cast<float>(2 * radius + 1);
    sums.assign(bytes, 0);
    std::uint32_t* sum = sums.data();
    for (int k = -radius; k <= radius; ++k) {
        const std::uint8_t* row = source + bytes * std::clamp(k, 0, rows - 1);
        for (std::size_t j = 0; j < bytes; ++j) sum[j] += row[j];
    }
    for (int y = 0; y < rows; ++y) {
        std::uint8_t* out = target + targetStride * y;
        for (std::size_t j = 0; j < bytes; ++j)
            out[j] = static_cast<std::uint8_t>(static_cast<float>(sum[j]) * reciprocal + 0.5f);
        const std::uint8_t* entering = source + bytes * std::min(y + radius + 1, rows - 1);
        const std::uint8_t* leaving = source + bytes * std::max(y - radius, 0);
        for (std::size_t j = 0; j < bytes; ++j) sum[j] += entering[j] - leaving[j];
    }
}

// The pixels of one redaction while it is filtered: packed rows of width × 4 bytes.
struct FilterTile {
    std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};

// Runs work(tile, task) for the tasks of every tile in one dispatch, so the threads wake once per
// step of a frame rather than once per step of each redaction.
void forEachTileTask(RenderingContext& context, const std::vector<int>& taskCounts,
                     const std::function<void(std::size_t, int)>& work) {
    std::vector<int> firsts(taskCounts.size() + 1, 0);
    for (std::size_t k = 0; k < taskCounts.size(); ++k) firsts[k + 1] = firsts[k] + taskCounts[k];
    context.forEachIndex(firsts.back(), [&](int i) {
        const auto tile = static_cast<std::size_t>(
            std::upper_bound(firsts.begin(), firsts.end(), i) - firsts.begin() - 1);
        work(tile, i - firsts[tile]);
    });
}

constexpr int columnsPerTask = 32;
constexpr int transposeBlock = 32;

int tasksFor(int length, int perTask) {
    return (length + perTask - 1) / perTask;
}

// The three box passes down one band of columns of a tile: each pass is one running sum per
// byte of a row, which vectorises.
void boxPassesDownColumns(const FilterTile& tile, const std::array<int, 3>& radii, int task) {
    thread_local std::vector<std::uint8_t> band;
    thread_local std::vector<std::uint32_t> sums;
    const std::size_t stride = static_cast<std::size_t>(tile.width) * 4;
    const int firstColumn = task * columnsPerTask;
    const std::size_t bytes =
        static_cast<std::size_t>(std::min(columnsPerTask, tile.width - firstColumn)) * 4;
    std::uint8_t* origin = tile.pixels + static_cast<std::size_t>(firstColumn) * 4;
    band.resize(bytes * static_cast<std::size_t>(tile.height));
    for (const int radius : radii) {
        for (int y = 0; y < tile.height; ++y)
            std::memcpy(band.data() + bytes * y, origin + stride * y, bytes);
        boxPassDownBand(band.data(), origin, stride, tile.height, bytes, radius, sums);
    }
}

// One band of rows of `target` (height × width pixels) = `source` (width × height) turned over
// its diagonal, in blocks that stay in cache.
void transposeRows(const FilterTile& source, std::uint8_t* target, int task) {
    const int top = task * transposeBlock;
    const int bottom = std::min(source.height, top + transposeBlock);
    for (int left = 0; left < source.width; left += transposeBlock) {
        const int right = std::min(source.width, left + transposeBlock);
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                std::memcpy(target + 4 * (static_cast<std::size_t>(x) * source.height + y),
                            source.pixels + 4 * (static_cast<std::size_t>(y) * source.width + x),
                            4);
    }
}

// Box passes along the rows run down the columns of the turned-over tile: a running sum along
// a row cannot vectorise, one down many columns does.
void blurTiles(const std::vector<FilterTile>& tiles, const std::vector<double>& deviations,
               RenderingContext& context) {
    std::vector<std::array<int, 3>> radii;
    std::vector<FilterTile> turned;
    thread_local std::vector<std::vector<std::uint8_t>> turnedPixels;
    if (turnedPixels.size() < tiles.size()) turnedPixels.resize(tiles.size());
    std::vector<int> columnTasks, rowTasks, turnedColumnTasks, turnedRowTasks;
    for (std::size_t k = 0; k < tiles.size(); ++k) {
        const FilterTile& tile = tiles[k];
        radii.push_back(boxRadiiForDeviation(deviations[k]));
        turnedPixels[k].resize(static_cast<std::size_t>(tile.width) * tile.height * 4);
        turned.push_back({turnedPixels[k].data(), tile.height, tile.width});
        columnTasks.push_back(tasksFor(tile.width, columnsPerTask));
        rowTasks.push_back(tasksFor(tile.height, transposeBlock));
        turnedColumnTasks.push_back(tasksFor(tile.height, columnsPerTask));
        turnedRowTasks.push_back(tasksFor(tile.width, transposeBlock));
    }
    forEachTileTask(context, columnTasks, [&](std::size_t k, int task) {
        boxPassesDownColumns(tiles[k], radii[k], task);
    });
    forEachTileTask(context, rowTasks, [&](std::size_t k, int task) {
        transposeRows(tiles[k], turned[k].pixels, task);
    });
    forEachTileTask(context, turnedColumnTasks, [&](std::size_t k, int task) {
        boxPassesDownColumns(turned[k], radii[k], task);
    });
    forEachTileTask(context, turnedRowTasks, [&](std::size_t k, int task) {
        transposeRows(turned[k], tiles[k].pixels, task);
    });
}

// The first pixel of each cell along a side of n pixels, cells of `cell` pixels laid out from
// the side's centre; ends with n. A sliver left at either end joins its neighbour: a cell one
// pixel wide would keep that column of the secret as it was.
std::vector<int> cellEdges(int n, double cell) {
    std::vector<int> edges{0};
    const double centre = n / 2.0;
    auto cellOf = [&](int p) { return std::floor((p + 0.5 - centre) / cell); };
    for (int p = 1; p < n; ++p)
        if (cellOf(p) != cellOf(p - 1)) edges.push_back(p);
    edges.push_back(n);
    const double narrowest = cell / 2;
    if (edges.size() > 2 && edges[1] < narrowest) edges.erase(edges.begin() + 1);
    if (edges.size() > 2 && n - edges[edges.size() - 2] < narrowest) edges.erase(edges.end() - 2);
    return edges;
}

// Every cell takes the mean of its pixels inside the tile.
void pixelateCellRow(const FilterTile& tile, const std::vector<int>& columns, int top, int bottom) {
    const std::size_t stride = static_cast<std::size_t>(tile.width) * 4;
    for (std::size_t c = 0; c + 1 < columns.size(); ++c) {
        const int left = columns[c];
        const int right = columns[c + 1];
        std::uint64_t sum[4] = {0, 0, 0, 0};
        for (int y = top; y < bottom; ++y) {
            const std::uint8_t* p = tile.pixels + stride * y + 4 * left;
            for (int x = left; x < right; ++x, p += 4)
                for (int k = 0; k < 4; ++k) sum[k] += p[k];
        }
        const std::uint64_t count = static_cast<std::uint64_t>(bottom - top) * (right - left);
        std::uint8_t mean[4];
        for (int k = 0; k < 4; ++k)
            mean[k] = static_cast<std::uint8_t>((sum[k] + count / 2) / count);
        for (int y = top; y < bottom; ++y) {
            std::uint8_t* p = tile.pixels + stride * y + 4 * left;
            for (int x = left; x < right; ++x, p += 4) std::memcpy(p, mean, 4);
        }
    }
}

void pixelateTiles(const std::vector<FilterTile>& tiles, const std::vector<double>& cells,
                   RenderingContext& context) {
    std::vector<std::vector<int>> columns, rows;
    std::vector<int> rowTasks;
    for (std::size_t k = 0; k < tiles.size(); ++k) {
        columns.push_back(cellEdges(tiles[k].width, cells[k]));
        rows.push_back(cellEdges(tiles[k].height, cells[k]));
        rowTasks.push_back(static_cast<int>(rows[k].size()) - 1);
    }
    forEachTileTask(context, rowTasks, [&](std::size_t k, int cellRow) {
        pixelateCellRow(tiles[k], columns[k], rows[k][cellRow], rows[k][cellRow + 1]);
    });
}

// Copies each rectangle of the frame into its tile and filters all tiles together.
void filterTiles(const PixelBuffer& frame, bool pixelate, const std::vector<PixelRect>& rects,
                 double intensity, std::vector<std::vector<std::uint8_t>>& pixels,
                 RenderingContext& context) {
    std::vector<FilterTile> tiles;
    std::vector<double> strengths;
    for (std::size_t k = 0; k < rects.size(); ++k) {
        const PixelRect& rect = rects[k];
        const std::size_t stride = static_cast<std::size_t>(rect.width) * 4;
        pixels[k].resize(stride * static_cast<std::size_t>(rect.height));
        for (int y = 0; y < rect.height; ++y)
            std::memcpy(pixels[k].data() + stride * y, frame.row(rect.y + y) + 4 * rect.x, stride);
        tiles.push_back({pixels[k].data(), rect.width, rect.height});
        const double m = std::min(rect.width, rect.height);
        strengths.push_back(pixelate ? pixelateCellSize(m, intensity) : blurRadius(m, intensity));
    }
    if (pixelate)
        pixelateTiles(tiles, strengths, context);
    else
        blurTiles(tiles, strengths, context);
}

}  // namespace

double pixelateCellSize(double m, double intensity) {
    return 6 + (std::max(0.6 * m, 10.0) - 6) * clampedIntensity(intensity);
}

double blurRadius(double m, double intensity) {
    return 4 + (std::max(0.55 * m, 12.0) - 4) * clampedIntensity(intensity);
}

void filteredTile(const PixelBuffer& frame, bool pixelate, const PixelRect& rect, double intensity,
                  std::vector<std::uint8_t>& tile, RenderingContext& context) {
    std::vector<std::vector<std::uint8_t>> pixels(1);
    pixels[0].swap(tile);
    filterTiles(frame, pixelate, {rect}, intensity, pixels, context);
    tile.swap(pixels[0]);
}

void applyRedactions(PixelBuffer& buffer, const TimelineProject& project, RenderingContext& context,
                     double t) {
    const std::vector<TimelineNormalizedRect> regions = activeRedactionRegions(project, t);
    if (regions.empty()) return;
    const int width = buffer.width();
    const int height = buffer.height();
    if (buffer.isEmpty() || width <= 0 || height <= 0) return;

    std::vector<PixelRect> rects;
    for (const auto& region : regions) {
        const PixelRect rect = pixelRectOf(region, width, height);
        if (rect.width > 1 && rect.height > 1) rects.push_back(rect);
    }
    if (rects.empty()) return;
    // Every tile is filtered before any is drawn, so overlapping redactions are all filtered
    // from the unfiltered frame.
    auto& tiles = context.scratchTiles();
    if (tiles.size() < rects.size()) tiles.resize(rects.size());
    filterTiles(buffer, project.redactionSettings.style == TimelineRedactionStyle::pixelate, rects,
                project.redactionSettings.intensity, tiles, context);
    for (std::size_t k = 0; k < rects.size(); ++k) {
        const PixelRect& rect = rects[k];
        const std::size_t stride = static_cast<std::size_t>(rect.width) * 4;
        for (int y = 0; y < rect.height; ++y)
            std::memcpy(buffer.row(rect.y + y) + 4 * rect.x, tiles[k].data() + stride * y, stride);
    }
}

}  // namespace vexelo::TimelineRedactionRenderer
