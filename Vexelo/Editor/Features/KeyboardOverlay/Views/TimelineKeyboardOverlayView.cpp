/*
 * Lays out a row of key caps in a rounded container, paints both, and keeps the container near the
 * top or bottom edge of the view. Each setter ends in placeContainer, which measures the row and
 * sets the container's geometry; a change of labels or scale goes through rebuildCaps first. The
 * row layout is the one list of caps, and keyCaps reads them back from it. Lengths are constants
 * for scale 1, multiplied by the scale where they are used. The opacity effect sits on the
 * container, so the backing and its caps fade together.
 */
#include "Vexelo/Editor/Features/KeyboardOverlay/Views/TimelineKeyboardOverlayView.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <utility>

namespace vexelo {

namespace {

// Sizes in points of a cap and of the container at scale 1.
constexpr double capSide = 34;
constexpr double capHorizontalPadding = 11;
constexpr double capRadius = 10;
constexpr double capFontSize = 13;
constexpr double capSpacing = 8;
constexpr double containerPadding = 10;
constexpr double containerRadius = 18;

// A rounded shape filled and then outlined with a one-point line kept inside the widget.
void paintRoundedShape(QWidget& widget, double radius, const QColor& fill, const QColor& stroke) {
    QPainter painter(&widget);
    painter.setRenderHint(QPainter::Antialiasing);
    // The one-point pen straddles its path, half on each side. On a widget 34 wide the path runs
    // from 0.5 to 33.5 and the line covers 0 to 34; without the inset its outer half would be
    // clipped.
    const QRectF shape = QRectF(widget.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(shape, radius, radius);
    painter.fillPath(path, fill);
    painter.setPen(QPen(stroke, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

QColor withAlpha(Qt::GlobalColor color, double alpha) {
    QColor result(color);
    result.setAlphaF(static_cast<float>(alpha));
    return result;
}

// The dark rounded backing of the caps.
class KeyboardOverlayContainer : public QWidget {
public:
    explicit KeyboardOverlayContainer(QWidget* parent) : QWidget(parent) {}

    // Multiplies the corner radius at paint time, 18 becoming 27 at a scale of 1.5. A change needs
    // an update() to show, which rebuildCaps requests.
    double scale = 1;

protected:
    void paintEvent(QPaintEvent*) override {
        paintRoundedShape(*this, containerRadius * scale, withAlpha(Qt::black, 0.22),
                          withAlpha(Qt::white, 0.12));
    }
};

}  // namespace

TimelineKeyboardKeyCap::TimelineKeyboardKeyCap(QString label, double scale, QWidget* parent)
    : QWidget(parent), m_label(std::move(label)), m_scale(scale) {
    // Fixed in both directions, so the row neither stretches nor squeezes a cap away from its
    // sizeHint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont TimelineKeyboardKeyCap::labelFont() const {
    // The system font; no rounded family is assumed to be installed, so the default one stands
    // in for it. Sizes are in points of the view, converted for the screen's resolution.
    QFont labelFont = font();
    labelFont.setWeight(QFont::DemiBold);
    // An unknown resolution counts as 72, which leaves the size unconverted.
    const double dpi = logicalDpiY() > 0 ? logicalDpiY() : 72.0;
    // Qt draws p points as p * dpi / 72 pixels, so the factor cancels that: at 96 dpi, 13 becomes
    // 9.75 points, drawn 13 pixels high. The lower bound keeps the size positive, as setPointSizeF
    // rejects zero and less.
    labelFont.setPointSizeF(std::max(0.01, capFontSize * m_scale * 72.0 / dpi));
    return labelFont;
}

// The label plus 11 of padding on each side, but never narrower than the square. At scale 1 a
// label 9 wide needs 31 and gets 34, while one 40 wide gets 62. The height has no padding of its
// own.
QSize TimelineKeyboardKeyCap::sizeHint() const {
    const QFontMetricsF metrics(labelFont(), const_cast<TimelineKeyboardKeyCap*>(this));
    const QRectF text = metrics.boundingRect(QRectF(), Qt::TextSingleLine, m_label);
    const double width =
        std::max(capSide * m_scale, std::ceil(text.width()) + 2 * capHorizontalPadding * m_scale);
    const double height = std::max(capSide * m_scale, std::ceil(text.height()));
    return {static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height))};
}

void TimelineKeyboardKeyCap::paintEvent(QPaintEvent*) {
    paintRoundedShape(*this, capRadius * m_scale, withAlpha(Qt::white, 0.92),
                      withAlpha(Qt::black, 0.08));
    // Opened only after paintRoundedShape has returned and its own painter is gone, since a widget
    // takes one active painter at a time.
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(labelFont());
    painter.setPen(withAlpha(Qt::black, 0.88));
    const double inset = capHorizontalPadding * m_scale;
    painter.drawText(QRectF(rect()).adjusted(inset, 0, -inset, 0),
                     Qt::AlignCenter | Qt::TextSingleLine, m_label);
}

void TimelineKeyboardKeyCap::changeEvent(QEvent* event) {
    // sizeHint is measured with the widget's font, so the layout has to drop the hint it cached.
    if (event->type() == QEvent::FontChange) updateGeometry();
    QWidget::changeEvent(event);
}

TimelineKeyboardOverlayView::TimelineKeyboardOverlayView(
    TimelineKeyboardOverlayPresentation presentation, QSizeF canvasSize, bool subtitleVisible,
    QWidget* parent)
    : QWidget(parent),
      m_presentation(std::move(presentation)),
      m_canvasSize(canvasSize),
      m_subtitleVisible(subtitleVisible) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* container = new KeyboardOverlayContainer(this);
    m_container = container;
    m_row = new QHBoxLayout(m_container);
    m_fade = new QGraphicsOpacityEffect(m_container);
    m_container->setGraphicsEffect(m_fade);
    // Comes last because it uses the container, the row and the effect made above.
    rebuildCaps();
}

void TimelineKeyboardOverlayView::setPresentation(
    TimelineKeyboardOverlayPresentation presentation) {
    // Compared before the move below, while both the old and the new presentation are intact.
    const bool capsChanged = presentation.labels != m_presentation.labels ||
                             presentation.settings.scale != m_presentation.settings.scale;
    m_presentation = std::move(presentation);
    if (capsChanged) {
        rebuildCaps();
        // rebuildCaps has already applied the opacity and placed the container.
        return;
    }
    // The opacity or the position may still differ, and neither needs new caps.
    applyOpacity();
    placeContainer();
}

void TimelineKeyboardOverlayView::setCanvasSize(QSizeF canvasSize) {
    m_canvasSize = canvasSize;
    placeContainer();
}

void TimelineKeyboardOverlayView::setSubtitleVisible(bool subtitleVisible) {
    m_subtitleVisible = subtitleVisible;
    placeContainer();
}

QRect TimelineKeyboardOverlayView::containerGeometry() const {
    return m_container->geometry();
}

std::vector<TimelineKeyboardKeyCap*> TimelineKeyboardOverlayView::keyCaps() const {
    std::vector<TimelineKeyboardKeyCap*> caps;
    // A deleted cap leaves the layout by itself, so the result holds no stale pointers.
    for (int i = 0; i < m_row->count(); ++i)
        if (auto* cap = qobject_cast<TimelineKeyboardKeyCap*>(m_row->itemAt(i)->widget()))
            caps.push_back(cap);
    return caps;
}

void TimelineKeyboardOverlayView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeContainer();
}

void TimelineKeyboardOverlayView::rebuildCaps() {
    // Loops over the copy that keyCaps returns: each deletion removes an item from the row, which
    // would shift the indexes of a loop over the layout itself.
    for (TimelineKeyboardKeyCap* cap : keyCaps()) delete cap;
    const double scale = m_presentation.settings.scale;
    // The cast holds because the constructor is the one place that sets m_container, and it makes
    // this type.
    static_cast<KeyboardOverlayContainer*>(m_container)->scale = scale;
    // Layout margins are whole numbers: at a scale of 1.25 the padding of 12.5 rounds to 13.
    const int padding = static_cast<int>(std::lround(containerPadding * scale));
    m_row->setContentsMargins(padding, padding, padding, padding);
    m_row->setSpacing(static_cast<int>(std::lround(capSpacing * scale)));
    for (const std::string& label : m_presentation.labels) {
        auto* cap = new TimelineKeyboardKeyCap(QString::fromStdString(label), scale);
        // Adding the cap to the row also makes it a child of the container, which then owns it.
        m_row->addWidget(cap, 0, Qt::AlignVCenter);
        // Counted by the layout at once, not only after the show the layout queues.
        cap->show();
    }
    applyOpacity();
    placeContainer();
    // The corner radius follows the scale, so a repaint is requested even if the geometry comes
    // out the same.
    m_container->update();
}

void TimelineKeyboardOverlayView::applyOpacity() {
    // Only the effect gets the clamped value; presentation() still returns the opacity as it was
    // given.
    const double opacity = std::clamp(m_presentation.settings.opacity, 0.0, 1.0);
    m_fade->setOpacity(opacity);
    // A fully opaque container is drawn directly; the effect would only cost an offscreen pass.
    m_fade->setEnabled(opacity < 1);
}

void TimelineKeyboardOverlayView::placeContainer() {
    // Drops the cached hint, so the size below counts the caps as they are now.
    m_row->invalidate();
    const QSize size = m_row->sizeHint();
    const double pad = keyboardOverlayEdgePadding(m_presentation.settings.position,
                                                  m_subtitleVisible, m_canvasSize.height());
    // Two square caps at scale 1 make a row of 34 + 8 + 34 + 20 = 96, which starts at x = 352 in a
    // view 800 wide. A row wider than the view gets a negative x and overhangs both sides equally.
    const double x = (width() - size.width()) / 2.0;
    const double y = m_presentation.settings.position == TimelineKeyboardOverlayPosition::top
                         ? pad
                         : height() - pad - size.height();
    m_container->setGeometry(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)),
                             size.width(), size.height());
    // Lay the caps out now, not at the next show or event pass, so the geometry is current.
    m_row->activate();
}

}  // namespace vexelo
