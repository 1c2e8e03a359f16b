#pragma once

// The 3-2-1 layer over the whole recording window while a countdown runs: a scrim and a card
// with the number over "Recording starts soon". It only shows the value it is given.

#include <QWidget>
#include <optional>

class QVariantAnimation;

namespace vexelo {

class RecordingCountdownOverlay : public QWidget {
    Q_OBJECT
public:
    explicit RecordingCountdownOverlay(QWidget* parent);

    // None hides the layer.
    void setValue(std::optional<int> value);
    std::optional<int> value() const { return m_value; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<int> m_value;
    // 0 to 1 while the layer comes in: it grows from 96 % and fades in.
    double m_appearance = 1;
    QVariantAnimation* m_appear = nullptr;
};

}  // namespace vexelo
