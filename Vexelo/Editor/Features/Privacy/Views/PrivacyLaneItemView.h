#pragma once

// One block of the privacy lane: placed at its row and shown range, filled and marked by its
// selection and tracking state (the drags, click and context menu are the segment lane's). Holds
// a copy of the item as the lane last built it.

#include "Vexelo/Editor/Features/Privacy/PrivacyLane.h"
#include "Vexelo/Editor/Features/Privacy/Views/PrivacyLanePalette.h"
#include "Vexelo/Editor/Timeline/Views/SegmentLaneItemView.h"

namespace vexelo {

class PrivacyLaneItemView : public SegmentLaneItemView {
    Q_OBJECT
public:
    PrivacyLaneItemView(PrivacyLane& lane, PrivacyLaneItem item, double laneWidth,
                        QWidget* parent = nullptr);
    ~PrivacyLaneItemView() override;

    const PrivacyLaneItem& item() const { return m_item; }
    const PrivacyLaneBlockState& blockState() const { return m_block; }
    // Takes a newly built item (or width) and places and draws the block again.
    void setItem(PrivacyLaneItem item, double laneWidth);
    void refresh() override;
    // Turns the spinner shown while the item's analysis runs one step on.
    void advanceSpinner();
    // The colours of the window's theme, as the block paints now.
    PrivacyLanePalette lanePalette() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PrivacyLane& m_lane;
    PrivacyLaneItem m_item;
    double m_laneWidth;
    PrivacyLaneBlockState m_block;
    int m_spinnerPhase = 0;
};

}  // namespace vexelo
