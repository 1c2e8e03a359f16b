#pragma once

// One bar of the overlays lane: placed at its row and shown range and drawn by its kind (the
// drags, clicks and context menu are the segment lane's; a click on the watermark marks it
// selected). Holds a copy of the item as the lane last built it.

#include <QFont>
#include <QString>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "Vexelo/Editor/Features/Annotations/OverlaysLane.h"
#include "Vexelo/Editor/Features/Annotations/Views/OverlaysLanePalette.h"
#include "Vexelo/Editor/Timeline/Views/SegmentLaneItemView.h"

namespace vexelo {

// A bar's body as drawn over the lane (the lane's faint tint over `canvas`), at the top and the
// bottom of its gradient.
std::pair<QColor, QColor> overlayBarBodyColors(const OverlaysLanePalette& theme,
                                               const OverlayLaneBarState& bar,
                                               const QColor& canvas);
// White or black, whichever reads better on the middle of the bar's body.
QColor overlayBarLabelColor(const OverlaysLanePalette& theme, const OverlayLaneBarState& bar,
                            const QColor& canvas);

class OverlayLaneBarView : public SegmentLaneItemView {
    Q_OBJECT
public:
    OverlayLaneBarView(OverlaysLane& lane, OverlayLaneItem item, double laneWidth,
                       QWidget* parent = nullptr);
    ~OverlayLaneBarView() override;

    const OverlayLaneItem& item() const { return m_item; }
    const OverlayLaneBarState& barState() const { return m_bar; }
    // Takes a newly built item (or width) and places and draws the bar again.
    void setItem(OverlayLaneItem item, double laneWidth);
    void refresh() override;
    // The colours of the window's theme, as the bar paints now.
    OverlaysLanePalette lanePalette() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void clicked(const SegmentLaneKind& kind, const SegmentLaneSpan& span,
                 TimelineClickModifiers modifiers) override;

private:
    QColor stripColor(const OverlaysLanePalette& theme) const;

    OverlaysLane& m_lane;
    OverlayLaneItem m_item;
    double m_laneWidth;
    OverlayLaneBarState m_bar;
    // The tiles' key for the look they were drawn with.
    using TileLook =
        std::tuple<quint64, quint64, quint64, quint64, double, double, double, double, double>;
    std::optional<std::pair<TileLook, QString>> m_tileKey;
    // The title as elided for the width it had.
    struct ElidedTitle {
        std::string title;
        double available = 0;
        QFont font;
        QString text;
        double advance = 0;
    };
    std::optional<ElidedTitle> m_elidedTitle;
};

}  // namespace vexelo
