#pragma once

// The privacy lane of the timeline, a segment lane drawn as a plain strip: expanded, its
// background and one block per drawn redaction or text replacement on packed rows, a spinner on
// each block whose analysis runs; collapsed, a one-row summary that expands it when pressed.

#include "Vexelo/Editor/Features/Privacy/Views/PrivacyLanePalette.h"
#include "Vexelo/Editor/Timeline/Views/SegmentLaneView.h"

class QTimer;

namespace vexelo {

class PrivacyLane;
class PrivacyLaneItemView;

class PrivacyLaneView : public SegmentLaneView {
    Q_OBJECT
public:
    PrivacyLaneView(PrivacyLane& lane, double laneWidth, QWidget* parent = nullptr);
    ~PrivacyLaneView() override;

    // The block of the item with `id`, when the lane shows one.
    PrivacyLaneItemView* itemView(const Uuid& id) const;
    // The strip shown while the lane is collapsed.
    CollapsedLaneStrip* collapsedStrip() const { return collapsedRow(); }
    // The colours of the window's theme, as the lane paints now.
    PrivacyLanePalette lanePalette() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void buildItems() override;
    bool isCollapsed() const override;
    void toggleCollapsed() override;
    double laneHeight() const override;
    QString collapsedSummary() const override;
    bool laneHasItems() const override { return m_hasItems; }
    // Runs the spinner timer while any block's analysis runs.
    void itemsChanged() override;

private:
    // Gives the collapsed strip the theme's colours.
    void takeTheme();

    PrivacyLane& m_lane;
    QTimer* m_spinnerTimer;
    // Whether the lane holds any item, shown or not, as of the last build.
    bool m_hasItems = false;
    Subscription m_analysisSubscription;
    Subscription m_laneSubscription;
};

}  // namespace vexelo
