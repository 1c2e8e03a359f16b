#pragma once

// What the painted marker lanes (keystrokes, editor and browser events, recorded markers) share:
// one widget per lane on its row, told the ruler's scale, that reads the store's project again
// after every change but a playhead move and paints only what the exposed part shows.

#include <QWidget>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "Vexelo/Editor/Session/TimelineLaneScale.h"
#include "Vexelo/Foundation/Observation.h"

namespace vexelo {

class TimelineEditorStore;
struct TimelineProject;

class TimelineMarkerLaneWidget : public QWidget {
public:
    ~TimelineMarkerLaneWidget() override;

    void setLaneScale(const TimelineLaneScale& scale);
    const TimelineLaneScale& laneScale() const { return m_scale; }

protected:
    TimelineMarkerLaneWidget(TimelineEditorStore& store, QWidget* parent);
    // Reads the project; whether the lane must be drawn again. The subclass's constructor calls
    // it once itself.
    virtual bool readProject(const TimelineProject& project) = 0;
    // After the scale changed, before the repaint.
    virtual void laneScaleChanged() {}
    TimelineEditorStore& store() const { return m_store; }

private:
    TimelineEditorStore& m_store;
    TimelineLaneScale m_scale;
    Subscription m_subscription;
};

// Zoomed out, many markers of an hour fall on one device pixel column; the first of each look
// there draws the picture all of them would (which look lies on top in a column is not kept).
class RepeatedMarkSkip {
public:
    explicit RepeatedMarkSkip(double devicePixelRatio) : m_ratio(devicePixelRatio) {}

    // Whether a mark of `look` at x lands on a column that already holds that look; otherwise
    // the column notes it.
    bool repeats(double x, std::uint64_t look) {
        const long long column = std::llround(x * m_ratio);
        if (!m_has || column != m_column) {
            m_has = true;
            m_column = column;
            m_count = 0;
        }
        for (std::size_t i = 0; i < m_count; ++i)
            if (m_looks[i] == look) return true;
        if (m_count < m_looks.size()) m_looks[m_count++] = look;
        return false;
    }
    void reset() { m_has = false; }

private:
    double m_ratio;
    bool m_has = false;
    long long m_column = 0;
    std::array<std::uint64_t, 8> m_looks{};
    std::size_t m_count = 0;
};

}  // namespace vexelo
