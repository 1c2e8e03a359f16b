#pragma once

// The header line of an expanded disclosure card: title, optional subtitle and the "Hide" mark,
// all one button that asks to collapse. The card around it adds a divider
// (`disclosureDivider`) and its body.

#include <QWidget>
#include <optional>

class QFrame;
class QPushButton;

namespace vexelo {
class DisclosureAffordance;
}

namespace vexelo {

class DisclosureExpandedHeader : public QWidget {
    Q_OBJECT
public:
    DisclosureExpandedHeader(const QString& title, const std::optional<QString>& subtitle,
                             QWidget* parent = nullptr);

    QPushButton* collapseButton() const { return m_collapse; }
    bool isHovered() const { return m_hovered; }

signals:
    void collapseRequested();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPushButton* m_collapse;
    DisclosureAffordance* m_affordance;
    bool m_hovered = false;
};

// The divider under an expanded disclosure header: the palette's separator at opacity 0.6.
QFrame* disclosureDivider(QWidget* parent = nullptr);

}  // namespace vexelo
