#pragma once

// The "Show" or "Hide" mark of a disclosure card: a symbol and a word, bright while the pointer
// is over the card.

#include <QWidget>

namespace vexelo {

class DisclosureAffordance : public QWidget {
    Q_OBJECT
public:
    DisclosureAffordance(const QString& symbol, const QString& word, QWidget* parent = nullptr);

    QString word() const { return m_word; }
    void setHovered(bool hovered);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    QString m_word;
    bool m_hovered = false;
};

}  // namespace vexelo
