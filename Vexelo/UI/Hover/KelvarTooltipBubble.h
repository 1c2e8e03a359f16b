#pragma once

// The bubble of a hover tooltip: the text in the caption font, one line as a capsule, or
// wrapped into at most two lines of a given width in a rounded rectangle. It is laid over the
// window, above the other views, and never takes the pointer.

#include <QFont>
#include <QStringList>
#include <QWidget>
#include <optional>

namespace vexelo {

class KelvarTooltipBubble : public QWidget {
    Q_OBJECT
    // 0 hidden, 1 shown: the fade and the scale from 0.98 about the bottom centre.
    Q_PROPERTY(double presentation READ presentation WRITE setPresentation)
public:
    struct Layout {
        // The bubble's own frame: the text and its padding (the shadow lies outside it).
        QSizeF size;
        QStringList lines;
        double cornerRadius = 0;
        bool operator==(const Layout&) const = default;
    };

    // Without a width the text keeps one line at its own width; with one it takes exactly that
    // width and wraps, the rest of a third line cut off with an ellipsis.
    static Layout layoutFor(const QString& text, std::optional<double> width, const QFont& font);
    // The narrowest width from `width` up at which the whole text fits in two lines: the
    // imposed width was chosen for a narrower font than some desktops have.
    static double widthHoldingTwoLines(const QString& text, double width, const QFont& font);

    KelvarTooltipBubble(const QString& text, std::optional<double> width, QWidget* parent);

    const Layout& bubbleLayout() const { return m_layout; }
    // The bubble's frame in the parent's coordinates.
    QRectF bubbleFrame() const;
    void setBubbleFrame(const QPointF& topLeft);

    double presentation() const { return m_presentation; }
    void setPresentation(double presentation);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    std::optional<double> m_width;
    Layout m_layout;
    double m_presentation = 0;
};

// Where a bubble of `size` goes over `view` (both in window coordinates): laid against the view
// by `alignment`, lifted by `upwardOffset`, then moved inside `window` as far as it fits.
QRectF kelvarTooltipFrame(const QRectF& view, const QSizeF& size, Qt::Alignment alignment,
                          double upwardOffset, const QRectF& window);

}  // namespace vexelo
