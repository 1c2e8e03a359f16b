#pragma once

// What the editor journeys share: their application and the comparison of two pictures.

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "Vexelo/Editor/Preview/Views/PreviewCanvasView.h"
#include "Vexelo/Export/Pipeline/TimelineExporter.h"
#include "Vexelo/Export/Setup/ExportOutputSize.h"
#include "Vexelo/Model/TimelineExportSettings.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Rendering/Frames/AssetFrameProvider.h"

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

// Waits until the preview shows a picture at `time` and no newer one follows for a while.
inline bool waitForPreviewAt(const PreviewCanvasView& preview, double time) {
    QSignalSpy shown(&preview, &PreviewCanvasView::pictureShown);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20000) {
        if (!preview.picture().isNull() && std::abs(preview.pictureTime() - time) < 1e-9 &&
            !shown.wait(400))
            return true;
        shown.wait(200);
    }
    return false;
}

inline QImage imageOf(const PixelBuffer& pixels) {
    return QImage(pixels.row(0), pixels.width(), pixels.height(), int(pixels.bytesPerRow()),
                  QImage::Format_RGB32)
        .copy();
}

// A project exported as a 30 fps MP4, and the movie's frame nearest `time`.
struct ExportedFrame {
    QImage picture;  // null when the movie or its frame could not be read
    double time = 0;
};

inline ExportedFrame exportAndReadFrame(const TimelineProject& project,
                                        const std::filesystem::path& movie, double time) {
    TimelineExportSettings settings;
    settings.container = TimelineExportContainer::mp4;
    settings.fps = TimelineExportFPS::fps30;
    settings.quality = TimelineExportQuality::high;
    TimelineExporter::exportMovie(project, settings, movie);
    const std::optional<CanvasSize> size = TimelineExporter::orientedNaturalSize(movie);
    if (!size) return {};
    const std::int64_t index = std::llround(time * 30);
    AssetFrameProvider exported(movie, 30, MovieTime::invalid(), true,
                                {int(size->width), int(size->height)});
    const AssetFrame frame = exported.frame(MovieTime::make(index, 30));
    if (!frame.buffer) return {};
    return {imageOf(*frame.buffer), double(index) / 30};
}

}  // namespace vexelo::shelljourney
