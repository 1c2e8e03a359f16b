#pragma once

// A switch row of the inspector: a slide switch, then the symbol and the label in headline type,
// the label in the accent colour while on and the secondary text colour while off.

#include <QWidget>

class QLabel;

namespace vexelo {

class KelvarPhysicalSlideToggle;

class InspectorSlideToggleRow : public QWidget {
    Q_OBJECT
public:
    enum class SwitchPlace { leading, trailing };

    InspectorSlideToggleRow(const QString& label, const QString& symbol, const QString& helpText,
                            SwitchPlace place = SwitchPlace::leading, QWidget* parent = nullptr);

    bool isOn() const;
    // Shows the model's value; sends nothing.
    void setOn(bool on);
    KelvarPhysicalSlideToggle* toggle() const { return m_toggle; }
    QLabel* label() const { return m_label; }

signals:
    // The user switched it.
    void switched(bool on);

protected:
    void changeEvent(QEvent* event) override;

private:
    void tint();

    KelvarPhysicalSlideToggle* m_toggle;
    QLabel* m_symbol;
    QLabel* m_label;
    QString m_symbolName;
};

}  // namespace vexelo
