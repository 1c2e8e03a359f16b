// The window the agent records in the end-to-end road: a titled window of another application
// whose picture changes every frame, so the recorded movie has motion to show.
//
//   RoadTestWindow <title> <width> <height>
//
// It prints the window's number on a line of its own once the window is shown.

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

class SweepWidget final : public QWidget {
public:
    SweepWidget() {
        m_timer.setInterval(33);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            ++m_frame;
            update();
        });
        m_timer.start();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x2a, 0x6f, 0xb0));
        const int barWidth = std::max(8, width() / 10);
        const int x = (m_frame * 7) % std::max(1, width() - barWidth);
        painter.fillRect(QRect(x, 0, barWidth, height()), QColor(0xf2, 0xc1, 0x2e));
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_frame));
    }

private:
    QTimer m_timer;
    int m_frame = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s title width height\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    SweepWidget window;
    window.setWindowTitle(QString::fromUtf8(argv[1]));
    window.setAccessibleName(QString::fromUtf8(argv[1]));
    window.resize(std::atoi(argv[2]), std::atoi(argv[3]));
    window.show();
    QTimer::singleShot(0, [&] {
        std::printf("%llu\n", static_cast<unsigned long long>(window.winId()));
        std::fflush(stdout);
    });
    return app.exec();
}
