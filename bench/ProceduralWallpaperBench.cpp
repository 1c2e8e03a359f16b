// How long a procedural wallpaper takes to draw, per style, at a 1080p preview background and
// at thumbnail size, against a baseline of the same canvas filled with its ground gradient alone.
//     ProceduralWallpaperBench [runs]

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchUtil.h"
#include "Vexelo/Rendering/Views/ProceduralWallpaperLayer.h"

int main(int argc, char** argv) {
    using namespace vexelo;
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::vector<TimelineRGBAColor> colors = {
        {0.02, 0.16, 0.3, 1}, {0.1, 0.54, 0.8, 1}, {0.26, 0.86, 0.94, 1}, {0.82, 0.98, 1.0, 1}};
    const struct {
        const char* name;
        QSize size;
    } canvases[] = {{"1920x1080", QSize(1920, 1080)}, {"44x32 @2x", QSize(88, 64)}};
    for (const auto& canvas : canvases) {
        QImage image(canvas.size, QImage::Format_ARGB32_Premultiplied);
        const double baseline = bench::bestSeconds(runs, [&] {
            QPainter painter(&image);
            QLinearGradient ground(0, 0, canvas.size.width(), canvas.size.height());
            ground.setColorAt(0, Qt::darkBlue);
            ground.setColorAt(1, Qt::cyan);
            painter.fillRect(image.rect(), ground);
        });
        std::printf("%s: baseline gradient fill %.3f ms\n", canvas.name, baseline * 1e3);
        for (auto style : allCases<TimelineProceduralWallpaperStyle>()) {
            double phase = 0;
            const double seconds = bench::bestSeconds(runs, [&] {
                ProceduralWallpaperLayer(style, colors, 83, phase += 0.013).image(canvas.size);
            });
            std::printf("  %-14s %8.3f ms  %7.1fx baseline\n", std::string(rawValue(style)).c_str(),
                        seconds * 1e3, seconds / baseline);
        }
    }
    return 0;
}
