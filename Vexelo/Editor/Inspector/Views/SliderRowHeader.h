#pragma once

// The header line of an inspector slider row: the label (after an optional symbol) on the left in
// textSecondary, the value text on the right in textMuted with monospaced digits.

#include <QWidget>

class QLabel;

namespace vexelo {

class SliderRowHeader : public QWidget {
    Q_OBJECT
public:
    SliderRowHeader(const QString& label, const QString& valueText, const QString& systemImage = {},
                    QWidget* parent = nullptr);

    QString label() const;
    QString valueText() const;
    void setValueText(const QString& text);

private:
    QLabel* m_label;
    QLabel* m_value;
};

// The builder the cards call; the row is laid out centre-aligned with spacing 8.
SliderRowHeader* sliderRowHeader(const QString& systemImage, const QString& label,
                                 const QString& valueText, QWidget* parent = nullptr);

}  // namespace vexelo
