#include "Vexelo/Capture/Engine/ZoomTargetResolver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "Vexelo/Capture/Engine/CaptureSampleBuffer.h"
#include "Vexelo/Capture/Telemetry/ContextSnapshot.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"
#include "Vexelo/Model/CodeLanguageID.h"
#include "Vexelo/Model/IDEState.h"

namespace vexelo {

namespace {

// The middle of the selection, else the cursor's line.
std::int64_t resolverFocusLine(const IDEState& state) {
    if (!state.selectedRange) return state.cursorLine;
    const IDELineRange& range = *state.selectedRange;
    return range.lower + std::max<std::int64_t>(0, (range.upper - range.lower - 1) / 2);
}

}  // namespace

bool isCodeLanguage(std::string_view identifier) {
    return isCodeLanguageID(std::string(identifier));
}

float ZoomTargetResolver::ideFocusConfidence(const IDEState& state) {
    if (state.selectedRange) {
        const std::int64_t lines = state.selectedRange->upper - state.selectedRange->lower;
        if (lines >= 1 && lines <= 4) return 0.91f;
        if (lines >= 5 && lines <= 18) return 0.94f;
        if (lines >= 19) return 0.90f;
    }
    const bool code = isCodeLanguage(state.language);
    if (state.functionName) return code ? 0.79f : 0.74f;
    return code ? 0.70f : 0.64f;
}

ZoomFocusTarget ZoomTargetResolver::focusRect(const ContextSnapshot& snapshot,
                                              const CanvasRect& bounds) const {
    // Dividing by a level that is not a positive number would give an empty, negative or
    // infinite rectangle: show the whole bounds instead.
    const double level = std::isfinite(zoomLevel) && zoomLevel > 0 ? zoomLevel : 1.0;
    const double width = bounds.width / level;
    const double height = bounds.height / level;

    ZoomFocusTarget target;
    double centreX = snapshot.cursorPosition.x;
    double centreY = snapshot.cursorPosition.y;
    if (snapshot.frontmostApp.category == AppCategory::ide && snapshot.ideState) {
        const IDEState& state = *snapshot.ideState;
        const double fraction = ideLineFocusFraction(
            resolverFocusLine(state), state.visibleRange.lower, state.visibleRange.upper);
        centreY = bounds.y + bounds.height * fraction;
        target.confidence = ideFocusConfidence(state);
        target.source = ZoomFocusSource::ideSelection;
    } else {
        target.confidence = 0.5f;
        target.source = ZoomFocusSource::cursor;
    }
    const double x =
        std::min(bounds.x + bounds.width - width, std::max(bounds.x, centreX - width / 2));
    const double y =
        std::min(bounds.y + bounds.height - height, std::max(bounds.y, centreY - height / 2));
    target.rect = CanvasRect{x, y, width, height};
    return target;
}

// ---- Typing focus ---------------------------------------------------------------------------

namespace {

// About this many grid columns whatever the picture's width: a cell is a glyph or two.
constexpr int typingGridColumns = 160;
// A cell whose mean luma moves by this much changed; a captured picture has no noise.
constexpr std::uint32_t changedLumaLevels = 2;
// Changed cells this close (in cells, each way) belong to one place.
constexpr int joinCells = 3;
// A change this far (in cells) from the place being gathered is somewhere else.
constexpr int gatherJoinCells = 12;

}  // namespace

TypingFocusTracker::TypingFocusTracker() = default;
TypingFocusTracker::~TypingFocusTracker() = default;
TypingFocusTracker::TypingFocusTracker(const TypingFocusTracker&) = default;
TypingFocusTracker& TypingFocusTracker::operator=(const TypingFocusTracker&) = default;

void TypingFocusTracker::reset() {
    *this = TypingFocusTracker();
}

void TypingFocusTracker::noteFrame(double t, const CapturePixelBuffer& frame,
                                   std::optional<Date> lastKeyDown,
                                   const CaptureKeyboardFocus* focus) {
    if (!std::isfinite(t)) return;
    if (lastKeyDown && lastKeyDown != m_lastKeyDown) m_echoUntil = t + echoSeconds;
    m_lastKeyDown = lastKeyDown;
    const int width = frame.width();
    const int height = frame.height();
    const bool luma = frame.pixelFormat() == CapturePixelFormat::yuv420vBiPlanar;
    // Keys that go to one of this program's windows type nothing on the recorded screen.
    const bool ownFocus = focus && focus->focusedIsOwn;
    const bool inOwnSpan = !m_ownKeySpans.empty() && std::isinf(m_ownKeySpans.back().second);
    if (ownFocus && !inOwnSpan && m_ownKeySpans.size() < maxEvents)
        m_ownKeySpans.emplace_back(t, std::numeric_limits<double>::infinity());
    else if (!ownFocus && inOwnSpan)
        m_ownKeySpans.back().second = t;
    if (t > m_echoUntil || width <= 0 || height <= 0 || frame.planeCount() == 0 || ownFocus) {
        // Nothing typed lately: no picture is kept, so the next key compares fresh pictures.
        closeGathering();
        m_previous.reset();
        m_olderChanged.clear();
        return;
    }

    Grid grid;
    grid.cell = std::max(4, width / typingGridColumns);
    grid.columns = (width + grid.cell - 1) / grid.cell;
    grid.rows = (height + grid.cell - 1) / grid.cell;
    grid.sums.assign(std::size_t(grid.columns) * std::size_t(grid.rows), 0);
    grid.counts.assign(grid.sums.size(), 0);
    const CapturePixelBuffer::Plane& plane = frame.plane(0);
    const int rows = std::min(height, plane.rows > 0 ? plane.rows : height);
    // Every other pixel of every other row: a glyph's strokes are wider than that.
    const int cell = grid.cell;
    for (int y = 0; y < rows; y += 2) {
        const std::uint8_t* row = plane.data + std::size_t(y) * std::size_t(plane.bytesPerRow);
        std::uint32_t* sums = grid.sums.data() + std::size_t(y / cell) * std::size_t(grid.columns);
        std::uint32_t* counts =
            grid.counts.data() + std::size_t(y / cell) * std::size_t(grid.columns);
        for (int c = 0; c < grid.columns; ++c) {
            const int from = c * cell, to = std::min(width, from + cell);
            std::uint32_t sum = 0;
            if (luma) {
                for (int x = from; x < to; x += 2) sum += row[x];
            } else {
                for (int x = from; x < to; x += 2) {
                    const std::uint8_t* p = row + std::size_t(x) * 4;
                    sum += (29u * p[0] + 150u * p[1] + 77u * p[2]) >> 8;
                }
            }
            sums[c] += sum;
            counts[c] += std::uint32_t((to - from + 1) / 2);
        }
    }

    if (focus) leaveOutWhereKeysDoNotGo(grid, *focus);

    const bool comparable = m_previous && m_previous->columns == grid.columns &&
                            m_previous->rows == grid.rows && m_width == width && m_height == height;
    grid.changed.assign(grid.sums.size(), 0);
    if (comparable) noteChanges(t, grid);
    m_olderChanged = comparable ? std::move(m_previous->changed) : std::vector<std::uint8_t>{};
    m_previous = std::move(grid);
    m_width = width;
    m_height = height;
}

void TypingFocusTracker::noteChanges(double t, Grid& grid) {
    const Grid& before = *m_previous;
    struct Cell {
        int column, row, group;
    };
    std::vector<Cell> fresh;
    std::size_t changedCount = 0;
    for (int r = 0; r < grid.rows; ++r) {
        for (int c = 0; c < grid.columns; ++c) {
            const std::size_t i = std::size_t(r) * std::size_t(grid.columns) + std::size_t(c);
            const std::uint32_t n = grid.counts[i];
            const std::uint32_t a = grid.sums[i], b = before.sums[i];
            // A cell left out of either picture (where the keys did not go) did not change.
            if (n == 0 || before.counts[i] != n || (a > b ? a - b : b - a) < changedLumaLevels * n)
                continue;
            grid.changed[i] = 1;
            ++changedCount;
            // A cell that changed in either of the two pictures before is busy on its own (an
            // animation, a clock): a key's echo changes a place once.
            const bool busy = before.changed[i] ||
                              (m_olderChanged.size() == grid.changed.size() && m_olderChanged[i]);
            if (!busy) fresh.push_back({c, r, -1});
        }
    }
    // More than a few lines' worth is no echo of a key: a scroll, another window.
    if (changedCount > maxChangedCells || fresh.empty()) return;

    // Changes a few cells apart are one place.
    struct Group {
        int left, top, right, bottom;
        std::size_t cells;
    };
    std::vector<Group> groups;
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        if (fresh[i].group >= 0) continue;
        const int id = int(groups.size());
        groups.push_back({fresh[i].column, fresh[i].row, fresh[i].column, fresh[i].row, 0});
        Group& g = groups.back();
        std::vector<std::size_t> pending{i};
        fresh[i].group = id;
        while (!pending.empty()) {
            const Cell cell = fresh[pending.back()];
            pending.pop_back();
            g.left = std::min(g.left, cell.column);
            g.right = std::max(g.right, cell.column);
            g.top = std::min(g.top, cell.row);
            g.bottom = std::max(g.bottom, cell.row);
            ++g.cells;
            for (std::size_t j = 0; j < fresh.size(); ++j) {
                if (fresh[j].group >= 0 || std::abs(fresh[j].column - cell.column) > joinCells ||
                    std::abs(fresh[j].row - cell.row) > joinCells)
                    continue;
                fresh[j].group = id;
                pending.push_back(j);
            }
        }
    }

    if (m_gathering && t - m_gathering->t >= gatherSeconds) closeGathering();
    // While a place is being gathered, what changes elsewhere is passed over; a new gathering
    // starts from the largest place.
    const Group* chosen = nullptr;
    double chosenRank = 0;
    for (const Group& g : groups) {
        const int left = g.left * grid.cell, right = (g.right + 1) * grid.cell;
        const int top = g.top * grid.cell, bottom = (g.bottom + 1) * grid.cell;
        double rank = -double(g.cells);
        if (m_gathering) {
            const double gap = std::max({0, m_gathering->left - right, left - m_gathering->right,
                                         m_gathering->top - bottom, top - m_gathering->bottom});
            if (gap > joinPixels(grid)) continue;
            rank = gap;
        }
        if (!chosen || rank < chosenRank) {
            chosen = &g;
            chosenRank = rank;
        }
    }
    if (!chosen) return;
    const int pixelLeft = chosen->left * grid.cell, pixelTop = chosen->top * grid.cell;
    const int pixelRight = std::min(m_width, (chosen->right + 1) * grid.cell);
    const int pixelBottom = std::min(m_height, (chosen->bottom + 1) * grid.cell);
    if (!m_gathering) {
        m_gathering = Gathering{t, pixelLeft, pixelTop, pixelRight, pixelBottom};
        return;
    }
    m_gathering->left = std::min(m_gathering->left, pixelLeft);
    m_gathering->top = std::min(m_gathering->top, pixelTop);
    m_gathering->right = std::max(m_gathering->right, pixelRight);
    m_gathering->bottom = std::max(m_gathering->bottom, pixelBottom);
}

void TypingFocusTracker::leaveOutWhereKeysDoNotGo(Grid& grid, const CaptureKeyboardFocus& focus) {
    const auto holds = [](const CaptureFrameRect& r, double x, double y) {
        return r.x <= x && x < r.x + r.width && r.y <= y && y < r.y + r.height;
    };
    for (int r = 0; r < grid.rows; ++r) {
        const double y = (r + 0.5) * grid.cell;
        for (int c = 0; c < grid.columns; ++c) {
            const double x = (c + 0.5) * grid.cell;
            bool counts = !focus.focusedWindow || holds(*focus.focusedWindow, x, y);
            for (const CaptureFrameRect& own : focus.ownWindows)
                if (counts && holds(own, x, y)) counts = false;
            if (counts) continue;
            const std::size_t i = std::size_t(r) * std::size_t(grid.columns) + std::size_t(c);
            grid.sums[i] = 0;
            grid.counts[i] = 0;
        }
    }
}

int TypingFocusTracker::joinPixels(const Grid& grid) {
    return gatherJoinCells * grid.cell;
}

void TypingFocusTracker::closeGathering() {
    if (!m_gathering) return;
    const Gathering g = *m_gathering;
    m_gathering.reset();
    if (m_events.size() >= maxEvents || m_width <= 0 || m_height <= 0) return;
    const double w = m_width, h = m_height;
    m_events.push_back(
        {g.t, RectPayload{g.left / w, g.top / h, (g.right - g.left) / w, (g.bottom - g.top) / h}});
}

std::vector<TypingFocusEventPayload> TypingFocusTracker::events() const {
    TypingFocusTracker closed = *this;
    closed.closeGathering();
    return std::move(closed.m_events);
}

}  // namespace vexelo
