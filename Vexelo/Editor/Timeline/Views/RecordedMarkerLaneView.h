#pragma once

// A recorded marker lane (context changes, webcam shown or hidden, webcam style changes): thin
// painted markers, no widget per entry. Clicks pass through to the lane's row.

#include "Vexelo/Editor/Timeline/RecordedMarkerLaneLayout.h"
#include "Vexelo/Editor/Timeline/Views/RecordedMarkerLaneWidget.h"

namespace vexelo {

class RecordedMarkerLaneView : public TimelineMarkerLaneWidget {
public:
    RecordedMarkerLaneView(RecordedMarkerLaneKind kind, TimelineEditorStore& store,
                           QWidget* parent = nullptr);

    const RecordedMarkerLaneIndex& index() const { return m_index; }
    // The markers the last paint drew, as indices into `index().markers()`.
    std::pair<std::size_t, std::size_t> paintedMarkers() const { return m_painted; }

protected:
    bool readProject(const TimelineProject& project) override;
    void paintEvent(QPaintEvent* event) override;

private:
    RecordedMarkerLaneIndex m_index;
    std::pair<std::size_t, std::size_t> m_painted;
};

}  // namespace vexelo
