#pragma once

// The editor and browser event lane: a painted marker per recorded event (no widget per
// marker), a hover card over the lanes above for the marker near the pointer, and a click near
// a marker that selects its event, moves the playhead there and shows the editor tab. A press
// that reaches no marker goes on to the lane's row.

#include <QImage>
#include <QPointer>
#include <optional>
#include <utility>
#include <vector>

#include "Vexelo/Editor/Timeline/EventMarkerLaneLayout.h"
#include "Vexelo/Editor/Timeline/Views/RecordedMarkerLaneWidget.h"

namespace vexelo {

struct EditorContext;

// The card of the hovered event; it takes no clicks.
class EventHoverCardView : public QWidget {
public:
    explicit EventHoverCardView(QWidget* parent);

    void setCard(const EventCardText& text, double width);
    const EventCardText& card() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EventCardText m_text;
};

class EventMarkerLaneView : public TimelineMarkerLaneWidget {
public:
    EventMarkerLaneView(EditorContext& context, QWidget* parent = nullptr);
    ~EventMarkerLaneView() override;

    const EventMarkerLaneIndex& index() const { return m_index; }
    const std::optional<EventLaneRef>& hoveredEvent() const { return m_hovered; }
    // Shown while an event is hovered; a sibling of the lane, so it can lie over the rows above.
    EventHoverCardView* hoverCard() const { return m_card; }
    // The markers the last paint drew, as indices into `index().markers()`.
    std::pair<std::size_t, std::size_t> paintedMarkers() const { return m_painted; }

protected:
    bool readProject(const TimelineProject& project) override;
    // The card follows its marker.
    void laneScaleChanged() override { placeCard(); }
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Whether lane x lies under the pinned lane headers.
    bool isUnderHeader(double x) const;
    void setHovered(std::optional<EventLaneRef> ref);
    void placeCard();
    bool isSelected(const EventMarkerLaneIndex::Marker& marker) const;
    // The marker's stem and symbol as drawn, kept per look.
    const QImage& markerPicture(const EventMarkerLook& look, bool highlighted, double ratio);

    EditorContext& m_context;
    EventMarkerLaneIndex m_index;
    std::optional<std::string> m_shownSelection;
    std::optional<EventLaneRef> m_hovered;
    // Whether the lane took the press now held; otherwise its moves and release go to the row.
    bool m_pressTaken = false;
    QPointer<EventHoverCardView> m_card;
    std::pair<std::size_t, std::size_t> m_painted;
    struct MarkerPictureKey {
        const char* symbol;
        QRgb color;
        bool highlighted;
        double ratio;
        bool operator==(const MarkerPictureKey&) const = default;
    };
    std::vector<std::pair<MarkerPictureKey, QImage>> m_markerPictures;
};

}  // namespace vexelo
