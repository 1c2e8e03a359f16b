#pragma once

// The dark surface behind the export options sheet: the same in light and dark system themes,
// and as vivid while the window is inactive.

#include <QWidget>

namespace vexelo {

class FrostedSheetBackground : public QWidget {
    Q_OBJECT

public:
    static constexpr double cornerRadius = 18;

    explicit FrostedSheetBackground(QWidget* parent = nullptr);

    // The surface's colour, independent of the system theme and of the window's activity.
    static QColor surfaceColor();

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vexelo
