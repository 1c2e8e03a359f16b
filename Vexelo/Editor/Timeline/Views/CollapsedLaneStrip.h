#pragma once

// The one-line strip a collapsed lane shows in its place; a click on it expands the lane. The
// lane's colour lies behind a centred row of a right chevron, the lane's mark and its summary,
// the summary cut to one line when the strip is too narrow for it.

#include <QColor>
#include <QPushButton>
#include <functional>

namespace vexelo {

struct CollapsedLaneStripLook {
    QColor accent;
    QColor glassStroke;
    QColor textSecondary;
    // Draws the lane's mark centred in `box`.
    std::function<void(QPainter&, const QRectF& box, const QColor&)> paintSymbol;
};

class CollapsedLaneStrip : public QPushButton {
    Q_OBJECT
public:
    explicit CollapsedLaneStrip(QWidget* parent = nullptr);

    void setLook(CollapsedLaneStripLook look);
    // Only whether the lane has items matters: an empty lane's strip is fainter.
    void setHasItems(bool hasItems);
    double fillOpacity() const { return m_hasItems ? 0.1 : 0.05; }
    // The summary as drawn: the text, or its start and an ellipsis when it does not fit.
    QString shownSummary() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont summaryFont() const;
    double summaryRoom() const;

    CollapsedLaneStripLook m_look;
    bool m_hasItems = false;
};

}  // namespace vexelo
