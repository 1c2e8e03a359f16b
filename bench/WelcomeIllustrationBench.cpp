// The welcome illustration's animation against the same widget shown still, in one run: a
// 560 x 700 window (the onboarding's compact size, with its glow backdrop) holding the
// illustration at the welcome step's 430 points, on the offscreen platform, whose raster
// backing store paints every repaint as a window would. The baseline is that window with the
// illustration frozen on one frame and the event loop running for as long: what the animation
// adds is the difference, shown as a fraction of one core and against the budget of 5% of one.
// Then both again with the backdrop breathing as the onboarding's does: a repaint of the whole
// window at each of its steps, which repaints the illustration beneath nothing that moved.
//
// Each run lasts one loop of the animation by default (its zooms, holds and the pointer's
// travels cost differently).
//
//   WelcomeIllustrationBench [--seconds S] [--runs N]

#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QRadialGradient>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "Vexelo/App/Onboarding/Views/WelcomeAutoZoomHero.h"

using namespace vexelo;

namespace {

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    double one = 0, five = 0, fifteen = 0;
    in >> one >> five >> fifteen;
    char text[64];
    std::snprintf(text, sizeof text, "load %.2f %.2f %.2f", one, five, fifteen);
    return text;
}

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1e6 +
           double(usage.ru_stime.tv_sec) + usage.ru_stime.tv_usec / 1e6;
}

// The onboarding's backdrop: a dark fill with a soft glow, as the recording window paints it.
class GlowHost : public QWidget {
public:
    // The dark theme's glow swings in about 18 steps each way over its 3.25 s half swing.
    void breathe() {
        QObject::connect(&m_steps, &QTimer::timeout, this, [this] { update(); });
        m_steps.start(3250 / 18);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(18, 20, 16));
        QRadialGradient glow(QPointF(0.43 * width(), 0.44 * height()), 0.42 * height());
        glow.setColorAt(0, QColor(190, 230, 60, 60));
        glow.setColorAt(1, Qt::transparent);
        painter.fillRect(rect(), glow);
    }

private:
    QTimer m_steps;
};

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

struct Run {
    double cpuPerSecond;
    double paintsPerSecond;
};

Run measure(bool animate, double seconds, bool breathing) {
    GlowHost host;
    if (breathing) host.breathe();
    host.resize(560, 700);
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(65, 120, 65, 120);
    auto* hero = new WelcomeAutoZoomHero(&host);
    if (!animate) hero->setFrozenValues(heroValues(2.5));
    layout->addWidget(hero);
    PaintCounter counter;
    hero->installEventFilter(&counter);
    host.show();
    // Settle first: the pictures are made once, after the layout.
    QEventLoop settle;
    QTimer::singleShot(500, &settle, &QEventLoop::quit);
    settle.exec();
    counter.paints = 0;
    const double cpuStart = processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    const double elapsed = wall.elapsed() / 1000.0;
    return {(processCpuSeconds() - cpuStart) / elapsed, counter.paints / elapsed};
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 9;
    int runs = 3;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--runs"))
            runs = std::atoi(argv[++i]);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (const bool breathing : {false, true}) {
        std::vector<double> still, moving, rates;
        for (int run = 0; run < runs; ++run) {
            still.push_back(measure(false, seconds, breathing).cpuPerSecond);
            const Run animated = measure(true, seconds, breathing);
            moving.push_back(animated.cpuPerSecond);
            rates.push_back(animated.paintsPerSecond);
        }
        const double idle = bench::percentile(still, 0.5);
        const double busy = bench::percentile(moving, 0.5);
        const double added = std::max(0.0, busy - idle);
        std::printf("welcome illustration%s, %d runs of %.1f s each (medians; %s)\n",
                    breathing ? " over the breathing backdrop" : "", runs, seconds,
                    loadAverage().c_str());
        std::printf(
            "  repaints per second while animating (partial ones too; none while nothing visible "
            "moves): %.1f\n",
            bench::percentile(rates, 0.5));
        std::printf("  CPU, still (baseline):  %.2f%% of one core\n", idle * 100);
        std::printf("  CPU, animating:         %.2f%% of one core\n", busy * 100);
        std::printf("  added by the animation: %.2f%% of one core = %.2f x the 5%% budget\n",
                    added * 100, added / 0.05);
    }
    return 0;
}
