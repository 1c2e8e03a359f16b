#pragma once

// The bevelled on/off button of the control kit. A press reports the flipped state through
// `clicked(bool)`; the state shown comes from the model through setOn.

#include <QPushButton>

namespace vexelo {

class KelvarPhysicalToggle : public QPushButton {
    Q_OBJECT
public:
    enum class Size { small, regular, large };

    KelvarPhysicalToggle(const QString& title, const QString& systemImage, Size size,
                         bool fillWidth, QWidget* parent = nullptr);

    QString systemImage() const { return m_systemImage; }
    Size size() const { return m_size; }
    bool isOn() const { return isChecked(); }
    // Shows the model's state; sends nothing.
    void setOn(bool on);

private:
    QString m_systemImage;
    Size m_size;
};

// The control height of a kit button at a size.
int kelvarPhysicalControlHeight(KelvarPhysicalToggle::Size size);

}  // namespace vexelo
