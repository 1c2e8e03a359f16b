#pragma once

// The overlays lane of the timeline, a segment lane: expanded, its tinted background and one bar
// per watermark, visual asset and annotation on packed rows, the bars' shadows drawn beneath
// them; collapsed, a one-row summary that expands it when pressed.

#include <QString>
#include <vector>

#include "Vexelo/Editor/Features/Annotations/Views/OverlaysLanePalette.h"
#include "Vexelo/Editor/Timeline/Views/SegmentLaneView.h"

namespace vexelo {

class OverlaysLane;
class OverlayLaneBarView;

class OverlaysLaneView : public SegmentLaneView {
    Q_OBJECT
public:
    OverlaysLaneView(OverlaysLane& lane, double laneWidth, QWidget* parent = nullptr);
    ~OverlaysLaneView() override;

    // The bar of the item with `id`, when the lane shows one.
    OverlayLaneBarView* barView(const Uuid& id) const;
    std::size_t barViewCount() const { return itemViewCount(); }
    // The lane background's opacity: more tinted when it holds bars.
    double backgroundOpacity() const;
    // The colours of the window's theme, as the lane paints now.
    OverlaysLanePalette lanePalette() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void buildItems() override;
    bool isCollapsed() const override;
    void toggleCollapsed() override;
    double laneHeight() const override;
    QString collapsedSummary() const override;
    bool laneHasItems() const override { return m_hasItems; }

private:
    const QString& shadowKey(double radius, double opacity, quint64 color);
    // Gives the collapsed strip the theme's colours.
    void takeTheme();

    OverlaysLane& m_lane;
    Subscription m_laneSubscription;
    // Whether the lane holds any item, shown or not, as of the last build.
    bool m_hasItems = false;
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
