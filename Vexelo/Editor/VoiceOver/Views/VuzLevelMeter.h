#pragma once

// The microphone level as a bar: a capsule track with a capsule fill from its leading edge, at
// least 4 points wide.

#include <QWidget>

namespace vexelo {

class VuzLevelMeter : public QWidget {
public:
    explicit VuzLevelMeter(QWidget* parent = nullptr);
    void setLevel(float level);
    float level() const { return m_level; }
    // Where the fill ends, in the meter's own coordinates.
    double fillWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    float m_level = 0;
};

}  // namespace vexelo
