#pragma once

// What the editor journeys share: their application and the comparison of two pictures.

#include <QApplication>
#include <QImage>
#include <cstdlib>

namespace vexelo::shelljourney {

inline void ensureJourneyApplication() {
    if (qApp) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "EditorShellViewsTests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // never destroyed: tearing Qt down at exit is not safe
}

// Mean absolute channel difference over 4 × 4 block means of rows firstRow…endRow of two
// pictures of one width (a lossy encode's halved chroma smears sharp colour edges, which block
// means average out).
inline double meanBlockDifference(const QImage& a, const QImage& b, int firstRow, int endRow) {
    double sum = 0;
    int blocks = 0;
    for (int by = firstRow; by + 4 <= endRow; by += 4)
        for (int bx = 0; bx + 4 <= b.width(); bx += 4, ++blocks)
            for (int c = 0; c < 3; ++c) {
                int da = 0, db = 0;
                for (int y = by; y < by + 4; ++y) {
                    const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
                    const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
                    for (int x = bx; x < bx + 4; ++x) {
                        const auto channel = [c](QRgb p) {
                            return c == 0 ? qBlue(p) : c == 1 ? qGreen(p) : qRed(p);
                        };
                        da += channel(ra[x]);
                        db += channel(rb[x]);
                    }
                }
                sum += std::abs(da - db) / 16.0;
            }
    return blocks ? sum / (blocks * 3.0) : 0;
}

}  // namespace vexelo::shelljourney
