#pragma once

// The privacy lane of the timeline as a plain strip: expanded, its background and one block per
// drawn redaction or text replacement on packed rows; collapsed, a one-row summary that expands
// it when pressed. Rebuilt from the store's project on every change; blocks that survive a
// rebuild are updated in place, so a drag in progress keeps its widget.

#include <QWidget>
#include <unordered_map>

#include "Vexelo/Editor/Features/Privacy/Views/PrivacyLanePalette.h"
#include "Vexelo/Editor/Session/TimelinePlayheadWatch.h"
#include "Vexelo/Foundation/Observation.h"
#include "Vexelo/Foundation/Uuid.h"

class QPushButton;
class QTimer;

namespace vexelo {

class PrivacyLane;
struct TimelineLaneScale;
class PrivacyLaneItemView;

class PrivacyLaneView : public QWidget {
    Q_OBJECT
public:
    PrivacyLaneView(PrivacyLane& lane, double laneWidth,
                    const PrivacyLanePalette& theme = PrivacyLanePalette::current(),
                    QWidget* parent = nullptr);
    ~PrivacyLaneView() override;

    void setLaneWidth(double laneWidth);
    double laneWidth() const { return m_laneWidth; }
    // The width and leading inset of the timeline's scale, so that items sit under the ruler's
    // times and drags convert as the ruler does.
    void setLaneScale(const TimelineLaneScale& scale);

    // The block of the item with `id`, when the lane shows one.
    PrivacyLaneItemView* itemView(const Uuid& id) const;
    std::size_t itemViewCount() const { return m_itemViews.size(); }
    // The strip shown while the lane is collapsed.
    QPushButton* collapsedStrip() const { return m_collapsedStrip; }

    void rebuild();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshBlocks();
    // Runs the spinner timer while any block's analysis runs.
    void updateSpinnerTimer();

    PrivacyLane& m_lane;
    double m_laneWidth;
    PrivacyLanePalette m_theme;
    bool m_hasItems = false;
    QPushButton* m_collapsedStrip;
    QTimer* m_spinnerTimer;
    std::unordered_map<Uuid, PrivacyLaneItemView*> m_itemViews;
    Subscription m_storeSubscription;
    TimelinePlayheadWatch m_playheadWatch;
    Subscription m_analysisSubscription;
    Subscription m_laneSubscription;
};

}  // namespace vexelo
