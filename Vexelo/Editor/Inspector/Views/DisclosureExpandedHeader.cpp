#include "Vexelo/Editor/Inspector/Views/DisclosureExpandedHeader.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>

#include "Vexelo/Editor/Inspector/Views/InspectorCardChrome.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

DisclosureExpandedHeader::DisclosureExpandedHeader(const QString& title,
                                                   const std::optional<QString>& subtitle,
                                                   QWidget* parent)
    : QWidget(parent), m_collapse(new QPushButton(QStringLiteral("⌄"), this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(inspectorCardHeader(title, subtitle, this), 1);
    m_collapse->setObjectName("disclosureCollapse");
    m_collapse->setAccessibleName(QStringLiteral("Collapse"));
    m_collapse->setFlat(true);
    row->addWidget(m_collapse, 0, Qt::AlignTop);
    connect(m_collapse, &QPushButton::clicked, this, &DisclosureExpandedHeader::collapseRequested);
}

void DisclosureExpandedHeader::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit collapseRequested();
    QWidget::mouseReleaseEvent(event);
}

void DisclosureExpandedHeader::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    QWidget::enterEvent(event);
}

void DisclosureExpandedHeader::leaveEvent(QEvent* event) {
    m_hovered = false;
    QWidget::leaveEvent(event);
}

QFrame* disclosureDivider(QWidget* parent) {
    auto* divider = new QFrame(parent);
    divider->setObjectName("disclosureDivider");
    divider->setFixedHeight(1);
    const QColor color = kelvarColorAtOpacity(kelvarTheme(nullptr).separator, 0.6);
    divider->setStyleSheet(
        QStringLiteral("background-color: %1;").arg(color.name(QColor::HexArgb)));
    return divider;
}

}  // namespace vexelo
