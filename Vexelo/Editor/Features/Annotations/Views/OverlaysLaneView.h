#pragma once

// The overlays lane of the timeline: expanded, its tinted background and one bar per watermark,
// visual asset and annotation on packed rows, the bars' shadows drawn beneath them; collapsed, a
// one-row summary that expands it when pressed. Rebuilt from the store's project on every change;
// bars that survive a rebuild are updated in place, so a drag in progress keeps its widget.

#include <QString>
#include <QWidget>
#include <unordered_map>
#include <vector>

#include "Vexelo/Editor/Features/Annotations/Views/OverlaysLanePalette.h"
#include "Vexelo/Editor/Session/TimelinePlayheadWatch.h"
#include "Vexelo/Foundation/Observation.h"
#include "Vexelo/Foundation/Uuid.h"

class QPushButton;

namespace vexelo {

class OverlaysLane;
struct TimelineLaneScale;
class OverlayLaneBarView;

class OverlaysLaneView : public QWidget {
    Q_OBJECT
public:
    OverlaysLaneView(OverlaysLane& lane, double laneWidth,
                     const OverlaysLanePalette& theme = OverlaysLanePalette::current(),
                     QWidget* parent = nullptr);
    ~OverlaysLaneView() override;

    void setLaneWidth(double laneWidth);
    double laneWidth() const { return m_laneWidth; }
    // The width and leading inset of the timeline's scale, so that items sit under the ruler's
    // times and drags convert as the ruler does.
    void setLaneScale(const TimelineLaneScale& scale);

    // The bar of the item with `id`, when the lane shows one.
    OverlayLaneBarView* barView(const Uuid& id) const;
    std::size_t barViewCount() const { return m_barViews.size(); }
    // The row shown while the lane is collapsed.
    QPushButton* collapsedRow() const { return m_collapsedRow; }
    // The lane background's opacity: more tinted when it holds bars.
    double backgroundOpacity() const;

    void rebuild();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QString& shadowKey(double radius, double opacity, quint64 color);
    void refreshBars();

    OverlaysLane& m_lane;
    double m_laneWidth;
    OverlaysLanePalette m_theme;
    bool m_hasItems = false;
    // Made without a width, the lane builds its bars when the canvas first gives it one.
    bool m_built = false;
    QPushButton* m_collapsedRow;
    std::unordered_map<Uuid, OverlayLaneBarView*> m_barViews;
    Subscription m_storeSubscription;
    TimelinePlayheadWatch m_playheadWatch;
    Subscription m_laneSubscription;
    // The shadow tiles' key as last made, with the radius, opacity and colour it names: while
    // playing, the bars under the playhead paint at every frame.
    struct ShadowKey {
        double radius = -1;
        double opacity = -1;
        quint64 color = 0;
        QString key;
    };
    std::vector<ShadowKey> m_shadowKeys;
};

}  // namespace vexelo
