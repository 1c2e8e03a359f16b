/*
 * Builds the clickable title line of an open card and reports the wish to close it; it changes no
 * state of the card itself. A release on the line and a click on the flat button end in the same
 * collapseRequested signal, so a listener needs one connection. Entering and leaving flips
 * m_hovered, which the affordance mirrors and paintEvent reads to draw the highlight. The divider
 * made at the end is a separate widget that the card places below the header.
 */
#include "Vexelo/Editor/Inspector/Views/DisclosureExpandedHeader.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "Vexelo/Editor/Inspector/Views/DisclosureAffordance.h"
#include "Vexelo/Editor/Inspector/Views/InspectorCardChrome.h"
#include "Vexelo/UI/Hover/KelvarTooltipModifier.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

DisclosureExpandedHeader::DisclosureExpandedHeader(const QString& title,
                                                   const std::optional<QString>& subtitle,
                                                   QWidget* parent)
    : QWidget(parent), m_collapse(new QPushButton(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 8, 6, 8);
    row->setSpacing(12);
    row->addWidget(inspectorCardHeader(title, subtitle, this), 1, Qt::AlignTop);
    // The mark is drawn by the affordance; the flat button over it keeps the key and the
    // accessible name.
    m_collapse->setObjectName("disclosureCollapse");
    m_collapse->setAccessibleName(QStringLiteral("Collapse"));
    m_collapse->setFlat(true);
    m_collapse->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: transparent; }"));
    m_affordance = new DisclosureAffordance(QStringLiteral("chevron.up.circle.fill"),
                                            QStringLiteral("Hide"), m_collapse);
    auto* inButton = new QHBoxLayout(m_collapse);
    inButton->setContentsMargins(0, 0, 0, 0);
    inButton->addWidget(m_affordance);
    m_collapse->setMinimumSize(m_affordance->sizeHint());
    row->addWidget(m_collapse, 0, Qt::AlignTop);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    kelvarTooltip(this, QStringLiteral("Collapse %1 settings.").arg(title), std::nullopt,
                  std::nullopt, Qt::AlignTop);
    connect(m_collapse, &QPushButton::clicked, this, &DisclosureExpandedHeader::collapseRequested);
}

void DisclosureExpandedHeader::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the widget that took the press, even when the pointer has left it.
    // The rect test therefore lets a user cancel: press on the title, drag off the line, let go,
    // and nothing collapses. A click on the button is handled there and does not arrive here a
    // second time.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit collapseRequested();
    QWidget::mouseReleaseEvent(event);
}

void DisclosureExpandedHeader::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    m_affordance->setHovered(true);
    update();
    QWidget::enterEvent(event);
}

void DisclosureExpandedHeader::leaveEvent(QEvent* event) {
    m_hovered = false;
    m_affordance->setHovered(false);
    update();
    QWidget::leaveEvent(event);
}

void DisclosureExpandedHeader::paintEvent(QPaintEvent*) {
    // Without hover nothing is drawn and the card's own surface shows through.
    if (!m_hovered) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kelvarColorAtOpacity(kelvarTheme(this).surfaceSecondary, 0.18));
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}

QFrame* disclosureDivider(QWidget* parent) {
    auto* divider = new QFrame(parent);
    divider->setObjectName("disclosureDivider");
    divider->setFixedHeight(1);
    // HexArgb below keeps the alpha that the opacity puts into the colour; the default name format
    // would drop it and give a solid line.
    const QColor color = kelvarColorAtOpacity(kelvarTheme(nullptr).separator, 0.6);
    divider->setStyleSheet(
        QStringLiteral("background-color: %1;").arg(color.name(QColor::HexArgb)));
    return divider;
}

}  // namespace vexelo
