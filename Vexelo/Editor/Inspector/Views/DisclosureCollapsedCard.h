#pragma once

// The collapsed form of a disclosure card: title, optional subtitle and the "Show" mark, the
// summary wrapped below them, framed like a card; a click anywhere asks to expand.

#include <optional>

#include "Vexelo/Editor/Inspector/Views/InspectorCardChrome.h"

class QLabel;

namespace vexelo {
class DisclosureAffordance;
}

namespace vexelo {

class DisclosureCollapsedCard : public InspectorCardChrome {
    Q_OBJECT
public:
    DisclosureCollapsedCard(const QString& title, const std::optional<QString>& subtitle,
                            const std::optional<QString>& summary, QWidget* parent = nullptr);

    QString summary() const;
    void setSummary(const std::optional<QString>& summary);
    bool isHovered() const { return m_hovered; }

signals:
    void expandRequested();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_summary;
    DisclosureAffordance* m_affordance;
    bool m_hovered = false;
};

}  // namespace vexelo
