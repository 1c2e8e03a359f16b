#pragma once

// A toolbar push button whose title, symbol, colours, enabled state and action are set anew
// on every update; a press runs the action of the last update. Its width is the style's own
// plus 8 points; its symbol stands at the size of its title's font.

#include <QColor>
#include <QPushButton>
#include <functional>
#include <optional>

namespace vexelo {

// The symbol's size beside a title in `font`: the font's pixel size.
int nativeToolbarSymbolPixels(const QFont& font);

class NativeToolbarActionButton : public QPushButton {
    Q_OBJECT
public:
    explicit NativeToolbarActionButton(QWidget* parent = nullptr);

    void update(const QString& title, const QString& symbolName, const QColor& labelColor,
                const QColor& backgroundColor, bool isEnabled, std::function<void()> action);

    QSize sizeHint() const override;

    // A ring in `color` round the button while the tour points at it; none: the plain border.
    void setHighlight(std::optional<QColor> color);
    const std::optional<QColor>& highlight() const { return m_highlight; }

private:
    void applyLook();

    std::function<void()> m_action;
    QColor m_label;
    QColor m_background;
    std::optional<QColor> m_highlight;
};

}  // namespace vexelo
