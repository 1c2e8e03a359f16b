#pragma once

// A panel with two looks, lit and unlit (a settings section while open, the setup card while a
// recording can start), drawn by its owner's function and repainted only when the look changes.

#include <QFrame>
#include <functional>

class QPainter;

namespace vexelo {

struct KelvarPalette;

class KelvarLitPanel : public QFrame {
public:
    using Paint =
        std::function<void(QPainter&, const KelvarPalette&, const QRectF& bounds, bool lit)>;

    explicit KelvarLitPanel(Paint paint, QWidget* parent = nullptr);

    void setLit(bool lit);
    bool isLit() const { return m_lit; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Paint m_paint;
    bool m_lit = false;
};

}  // namespace vexelo
