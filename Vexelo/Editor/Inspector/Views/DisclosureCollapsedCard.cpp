#include "Vexelo/Editor/Inspector/Views/DisclosureCollapsedCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

DisclosureCollapsedCard::DisclosureCollapsedCard(const QString& title,
                                                 const std::optional<QString>& subtitle,
                                                 const std::optional<QString>& summary,
                                                 QWidget* parent)
    : InspectorCardChrome(9, parent) {
    const KelvarPalette palette = kelvarTheme(nullptr);
    auto* line = new QWidget(this);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(inspectorCardHeader(title, subtitle, line), 1);
    m_summary = makeKelvarCaption({}, &KelvarPalette::textSecondary, line);
    m_summary->setObjectName("disclosureSummary");
    m_summary->setWordWrap(false);
    row->addWidget(m_summary, 0, Qt::AlignVCenter);
    auto* chevron = new QLabel(QStringLiteral("›"), line);
    row->addWidget(chevron, 0, Qt::AlignVCenter);
    contentLayout()->addWidget(line);
    setCursor(Qt::PointingHandCursor);
    setSummary(summary);
}

QString DisclosureCollapsedCard::summary() const {
    return m_summary->text();
}

void DisclosureCollapsedCard::setSummary(const std::optional<QString>& summary) {
    m_summary->setText(summary.value_or(QString()));
    m_summary->setVisible(summary.has_value());
}

void DisclosureCollapsedCard::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit expandRequested();
    InspectorCardChrome::mouseReleaseEvent(event);
}

void DisclosureCollapsedCard::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    InspectorCardChrome::enterEvent(event);
}

void DisclosureCollapsedCard::leaveEvent(QEvent* event) {
    m_hovered = false;
    InspectorCardChrome::leaveEvent(event);
}

}  // namespace vexelo
