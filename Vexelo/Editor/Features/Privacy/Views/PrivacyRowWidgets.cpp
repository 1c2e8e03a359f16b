/*
 * Builds the small widgets that the privacy rows are put together from, and paints the ones that
 * need their own look. Icons are drawn in code: rowActionIcon() sets up a scaled, transparent
 * pixmap and pen, and drawRowSymbol() strokes the named symbol onto it. The button helpers and the
 * time range take their icons from there. The card, the busy indicator and the elided label
 * replace their base class's painting entirely, so what they show follows from their own fields
 * and text.
 */
#include "Vexelo/Editor/Features/Privacy/Views/PrivacyRowWidgets.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "Vexelo/Editor/Features/Privacy/PrivacyRows.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// The symbols as simple strokes on a 12 × 12 grid.
void drawRowSymbol(QPainter& p, std::string_view symbol) {
    // The caller sets the pen and the scale, and the branches draw in grid units. A name that
    // matches no branch draws nothing, which leaves the icon fully transparent, so a new symbol
    // name needs a branch here.
    if (symbol == "scope") {
        p.drawEllipse(QRectF(2, 2, 8, 8));
        p.drawLine(QLineF(6, 0, 6, 3.5));
        p.drawLine(QLineF(6, 8.5, 6, 12));
        p.drawLine(QLineF(0, 6, 3.5, 6));
        p.drawLine(QLineF(8.5, 6, 12, 6));
    } else if (symbol == "trash") {
        p.drawLine(QLineF(1.5, 3, 10.5, 3));
        p.drawLine(QLineF(4.5, 3, 4.5, 1.5));
        p.drawLine(QLineF(4.5, 1.5, 7.5, 1.5));
        p.drawLine(QLineF(7.5, 1.5, 7.5, 3));
        p.drawPolyline(
            QPolygonF({QPointF(2.5, 3), QPointF(3.5, 11), QPointF(8.5, 11), QPointF(9.5, 3)}));
    } else if (symbol == "pencil" || symbol == "pencil.circle.fill") {
        if (symbol == "pencil.circle.fill") {
            // The saved state limits the fill to the disc. The pencil itself is then drawn by the
            // lines shared with the plain symbol, in white so that it stands out against the disc.
            p.save();
            p.setBrush(p.pen().color());
            p.drawEllipse(QRectF(0.5, 0.5, 11, 11));
            p.restore();
            QPen inner = p.pen();
            inner.setColor(Qt::white);
            p.setPen(inner);
        }
        p.drawLine(QLineF(3, 9, 9, 3));
        p.drawLine(QLineF(3, 9, 2.5, 9.5));
    } else if (symbol == "checkmark") {
        p.drawPolyline(QPolygonF({QPointF(1.5, 6.5), QPointF(4.5, 9.5), QPointF(10.5, 2.5)}));
    } else if (symbol == "arrow.right") {
        p.drawLine(QLineF(1, 6, 11, 6));
        p.drawPolyline(QPolygonF({QPointF(7, 2), QPointF(11, 6), QPointF(7, 10)}));
    } else if (symbol == "arrow.counterclockwise.circle") {
        p.drawEllipse(QRectF(0.5, 0.5, 11, 11));
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. The
        // arc starts at the top (90) and runs 270 degrees round to the right side, leaving the
        // upper right quarter open near the arrow head.
        p.drawArc(QRectF(3, 3, 6, 6), 90 * 16, 270 * 16);
        p.drawPolyline(QPolygonF({QPointF(4.5, 1.8), QPointF(6, 3), QPointF(4.5, 4.2)}));
    } else if (symbol == "text.cursor") {
        p.drawLine(QLineF(6, 1.5, 6, 10.5));
        p.drawLine(QLineF(3.5, 1.5, 8.5, 1.5));
        p.drawLine(QLineF(3.5, 10.5, 8.5, 10.5));
    } else if (symbol == "rectangle.dashed") {
        // The pen is copied and changed, so the width, colour and caps set by the caller are kept
        // and the dashes alone are added.
        QPen dashed = p.pen();
        dashed.setDashPattern({1.5, 1.5});
        p.setPen(dashed);
        p.drawRect(QRectF(1, 2.5, 10, 7));
    } else if (symbol == "text.viewfinder") {
        p.drawPolyline(QPolygonF({QPointF(1, 4), QPointF(1, 1), QPointF(4, 1)}));
        p.drawPolyline(QPolygonF({QPointF(8, 1), QPointF(11, 1), QPointF(11, 4)}));
        p.drawPolyline(QPolygonF({QPointF(11, 8), QPointF(11, 11), QPointF(8, 11)}));
        p.drawPolyline(QPolygonF({QPointF(4, 11), QPointF(1, 11), QPointF(1, 8)}));
        p.drawLine(QLineF(3.5, 4.5, 8.5, 4.5));
        p.drawLine(QLineF(3.5, 7.5, 7, 7.5));
    }
}

}  // namespace

QIcon rowActionIcon(std::string_view systemImage, const QColor& color, int points) {
    constexpr qreal scale = 2;
    // The pixmap holds twice the pixels and says so through its ratio. At 12 points it is 24 × 24
    // pixels and a grid unit is one point; at 10 points it is 20 × 20 pixels and a grid unit is 10
    // / 12 of a point.
    QPixmap pixmap(QSize(points, points) * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(points / 12.0, points / 12.0);
    // Semibold: a stroke heavier than the hairline of regular symbols.
    painter.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    drawRowSymbol(painter, systemImage);
    // Painting has to end before the icon takes its copy, because the pixmap must not be shared
    // while a painter is still active on it.
    painter.end();
    return QIcon(pixmap);
}

QPushButton* makeRowActionButton(std::string_view systemImage, const QString& text,
                                 const QString& toolTip, const KelvarPalette& theme,
                                 QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    // An empty name makes a text button with neither icon nor property. The name is converted with
    // its length because a string_view need not end in a zero byte.
    if (!systemImage.empty()) {
        button->setIcon(rowActionIcon(systemImage, theme.textPrimary));
        button->setIconSize(QSize(12, 12));
        button->setProperty("systemImage",
                            QString::fromUtf8(systemImage.data(), qsizetype(systemImage.size())));
    }
    button->setToolTip(toolTip);
    applyKelvarPhysicalButtonLook(button, KelvarPhysicalControlSize::small, false);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

PrivacyRowActions makePrivacyRowActions(const QString& deleteToolTip, const KelvarPalette& theme,
                                        QWidget* parent) {
    // The buttons belong to the parent, but the layout is created without one, so the caller has
    // to add it to a layout of its own. The jump and re-track buttons get empty tooltips here, and
    // their click handlers are also left to the caller.
    PrivacyRowActions actions{
        new QHBoxLayout, makeRowActionButton("scope", {}, {}, theme, parent),
        makeRowActionButton({}, QStringLiteral("Re-track"), {}, theme, parent),
        makeRowActionButton("trash", {}, deleteToolTip, theme, parent)};
    actions.line->setSpacing(6);
    actions.line->addWidget(actions.jump);
    actions.line->addStretch(1);
    actions.line->addWidget(actions.retrack);
    actions.line->addWidget(actions.remove);
    return actions;
}

QFont privacyRowFont(double points, QFont::Weight weight) {
    QFont font = kelvarCaptionFont();
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

QString privacyTimeText(double seconds) {
    return QString::fromStdString(privacyRowTimeText(seconds));
}

QLabel* makePrivacyTrackingNote(QWidget* parent) {
    auto* note = new QLabel(parent);
    note->setObjectName(QStringLiteral("privacy-tracking-note"));
    note->setFont(privacyRowFont(10, QFont::Normal));
    note->setWordWrap(true);
    // Hidden explicitly, so showing the parent does not reveal an empty note; whoever sets the
    // text must also make it visible.
    note->setVisible(false);
    bindKelvarLabelColor(note, &KelvarPalette::textSecondary);
    return note;
}

// ---- Card --------------------------------------------------------------------------------------

PrivacyRowCard::PrivacyRowCard(const KelvarPalette& theme, QWidget* parent)
    : QFrame(parent), m_theme(theme) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 14, 12, 14);
    column->setSpacing(12);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void PrivacyRowCard::setSelected(bool selected) {
    // Refreshes may set the same value again and again; returning early saves a repaint for each
    // of them.
    if (m_selected == selected) return;
    m_selected = selected;
    update();
}

void PrivacyRowCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A stroke of width 1 is centred on its path, so the path is moved in by half a unit. In a
    // card 100 wide it runs from 0.5 to 99.5, and the stroke covers 0 to 100 without being
    // clipped.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(m_selected ? kelvarColorAtOpacity(m_theme.controlActiveSoft, 0.3)
                                : kelvarColorAtOpacity(m_theme.timelineCanvasBackground, 0.55));
    painter.setPen(QPen(m_selected ? kelvarColorAtOpacity(m_theme.focusRing, 0.45)
                                   : kelvarColorAtOpacity(m_theme.controlBorder, 0.35),
                        1));
    painter.drawRoundedRect(shape, 8, 8);
}

// ---- Busy indicator ----------------------------------------------------------------------------

PrivacyActivityIndicator::PrivacyActivityIndicator(const QColor& color, QWidget* parent)
    : QWidget(parent), m_color(color), m_timer(new QTimer(this)) {
    setFixedSize(14, 14);
    m_timer->setInterval(80);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // Twelve steps of 30 degrees make a turn, which at 80 ms a step takes 960 ms. The
        // remainder keeps the angle between 0 and 330.
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void PrivacyActivityIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_color, 1.5, Qt::SolidLine, Qt::RoundCap));
    // A small circular indicator at 0.55 of its size, centred in the frame.
    const QRectF arc(3, 3, 8, 8);
    // The minus sign makes the arc turn clockwise, as Qt's positive angles go the other way. The
    // span of 270 degrees leaves a gap of a quarter, without which the turning could not be seen.
    painter.drawArc(arc, -m_angle * 16, 270 * 16);
}

void PrivacyActivityIndicator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The timer is started and stopped by visibility alone, so showing or hiding the widget is all
    // that callers do to run it.
    m_timer->start();
}

void PrivacyActivityIndicator::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_timer->stop();
}

// ---- Elided line -------------------------------------------------------------------------------

QSize PrivacyElidedLabel::minimumSizeHint() const {
    // A minimum width of zero lets a layout squeeze the label below the width of its text, which
    // is what gives the shortening in paintEvent() something to do. The height still comes from
    // QLabel.
    return QSize(0, QLabel::minimumSizeHint().height());
}

// Only the drawn text is shortened: text() keeps the full string, and a new width shortens it
// afresh. QLabel's own painting is not called, so its alignment, word wrap and pixmap settings
// have no effect here.
void PrivacyElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    const QRect area = contentsRect();
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width()));
}

// ---- Time range --------------------------------------------------------------------------------

PrivacyTimeRange::PrivacyTimeRange(const KelvarPalette& theme, QWidget* parent) : QWidget(parent) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    // Digits of equal width keep the arrow and the end time from shifting as the values change.
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPixelSize(18);
    m_start = new QLabel(privacyTimeText(0), this);
    m_end = new QLabel(privacyTimeText(0), this);
    auto* arrow = new QLabel(this);
    arrow->setPixmap(rowActionIcon("arrow.right", theme.textMuted, 10).pixmap(10, 10));
    for (QLabel* time : {m_start, m_end}) {
        time->setFont(digits);
        bindKelvarLabelColor(time, &KelvarPalette::textPrimary);
    }
    line->addWidget(m_start);
    line->addWidget(arrow);
    line->addWidget(m_end);
    line->addStretch(1);
}

void PrivacyTimeRange::setRange(double start, double end) {
    m_start->setText(privacyTimeText(start));
    m_end->setText(privacyTimeText(end));
}

}  // namespace vexelo
