#pragma once

// The frame of one inspector card: a rounded rectangle with the palette's fill and outline
// around a leading-aligned column (padding 14 on every edge, children 14 apart).

#include <QFrame>
#include <optional>

class QVBoxLayout;

namespace vexelo {

class InspectorCardChrome : public QFrame {
    Q_OBJECT
public:
    static constexpr int contentPadding = 14;
    static constexpr int contentSpacing = 14;

    explicit InspectorCardChrome(double cornerRadius = 9, QWidget* parent = nullptr);

    double cornerRadius() const { return m_cornerRadius; }
    // The card's column; callers add their rows to it.
    QVBoxLayout* contentLayout() const { return m_layout; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_cornerRadius;
    QVBoxLayout* m_layout;
};

// The title line (subheadline, semibold) and, when given, the subtitle line (caption,
// textSecondary), stacked 2 apart. Texts are shown as they stand.
QWidget* inspectorCardHeader(const QString& title, const std::optional<QString>& subtitle,
                             QWidget* parent = nullptr);

// A complete card telling that a control does not apply here: the title, the message (caption,
// textSecondary) and an "Unavailable" badge, 8 apart, padded 10.
InspectorCardChrome* inspectorUnavailableCard(const QString& title, const QString& message,
                                              QWidget* parent = nullptr);

// The caption naming a group of controls inside a card (caption, semibold, textSecondary) and,
// when given, its detail below it (a size smaller, textMuted).
QWidget* inspectorGroupLabel(const QString& label, const std::optional<QString>& detail,
                             QWidget* parent = nullptr);

}  // namespace vexelo
