/*
 * Draws lines of text into pixel buffers through Qt's raster painter and encodes sequences of such
 * buffers as movies. Both renderers first make sure a Qt application exists, paint into a QImage,
 * then copy its pixels out row by row. The movie functions ask a callback for one frame per index
 * and feed the writer in strict order: start, session, frames, finish. Errors in writing surface
 * as std::runtime_error, and a normal return means the writer reported completion.
 */
#include "ScanTestSupport.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cstring>
#include <future>
#include <stdexcept>
#include <thread>

#include "Vexelo/Platform/Encoding/MovieFileWriter.h"

namespace vexelo::scan_test_support {

void ensureScanTestApplication() {
    if (QCoreApplication::instance()) return;
    // Never destroyed: tearing Qt down during static destruction is not safe.
    static QGuiApplication* application = [] {
        // Qt reads this variable while the application is constructed, so it has to be set first.
        // A value already in the environment wins.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // QGuiApplication keeps a reference to argc and the argv pointer, so all three must live
        // as long as the application does.
        static int argc = 1;
        static char name[] = "PrivacyScanTests";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)application;
}

PixelBuffer renderTextFrame(int width, int height, const std::vector<TextLine>& lines,
                            std::vector<QRect>* boxes) {
    ensureScanTestApplication();
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(250, 250, 246));
    {
        // The inner scope ends the painter before the image's pixels are read.
        QPainter painter(&image);
        painter.setPen(QColor(20, 24, 32));
        for (const TextLine& line : lines) {
            QFont font("DejaVu Sans Mono");
            // Sizing in pixels keeps the text independent of the screen's DPI.
            font.setPixelSize(line.pixelSize);
            painter.setFont(font);
            const QString text = QString::fromStdString(line.text);
            // boundingRect is relative to the baseline origin, while line.y is the top, so the
            // ascent is added: y 100 with an ascent of 26 puts the baseline at 126.
            const QRect bounds = painter.fontMetrics().boundingRect(text).translated(
                line.x, line.y + painter.fontMetrics().ascent());
            painter.drawText(line.x, line.y + painter.fontMetrics().ascent(), text);
            if (boxes) boxes->push_back(bounds);
        }
    }
    PixelBuffer buffer(width, height);
    // Copied by row because the image and the buffer may pad their rows differently; each pixel
    // takes 4 bytes.
    for (int y = 0; y < height; ++y)
        std::memcpy(buffer.row(y), image.constScanLine(y), static_cast<std::size_t>(width) * 4);
    return buffer;
}

PixelBuffer renderSideBySideFrame(int width, int height, int leftWindowEnd, int rightWindowStart,
                                  int windowHeight, const std::vector<TextLine>& left,
                                  const std::vector<TextLine>& right,
                                  const std::vector<TextLine>& below, std::vector<QRect>* boxes) {
    ensureScanTestApplication();
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        const auto draw = [&](const QRect& window, const QColor& background, const QColor& ink,
                              const std::vector<TextLine>& lines) {
            // Replaces the previous window's clip, so text too long for its window is cut at the
            // edge instead of running into the neighbour.
            painter.setClipRect(window);
            painter.fillRect(window, background);
            painter.setPen(ink);
            for (const TextLine& line : lines) {
                QFont font("DejaVu Sans Mono");
                font.setPixelSize(line.pixelSize);
                painter.setFont(font);
                const QString text = QString::fromStdString(line.text);
                const int baseline = line.y + painter.fontMetrics().ascent();
                painter.drawText(line.x, baseline, text);
                // Only the visible part is recorded. A line wholly outside its window still adds
                // an empty rectangle, so boxes keep matching the lines by index.
                if (boxes)
                    boxes->push_back(
                        painter.fontMetrics().boundingRect(text).translated(line.x, baseline) &
                        window);
            }
        };
        draw(QRect(0, 0, leftWindowEnd, windowHeight), QColor(250, 250, 246), QColor(20, 24, 32),
             left);
        draw(QRect(rightWindowStart, 0, width - rightWindowStart, windowHeight), QColor(28, 30, 36),
             QColor(222, 224, 230), right);
        // Without this the right window's clip would still apply and hide the lines below. Those
        // lines add no boxes.
        painter.setClipping(false);
        painter.setPen(QColor(200, 200, 200));
        for (const TextLine& line : below) {
            QFont font("DejaVu Sans Mono");
            font.setPixelSize(line.pixelSize);
            painter.setFont(font);
            painter.drawText(line.x, line.y + painter.fontMetrics().ascent(),
                             QString::fromStdString(line.text));
        }
    }
    PixelBuffer buffer(width, height);
    for (int y = 0; y < height; ++y)
        std::memcpy(buffer.row(y), image.constScanLine(y), static_cast<std::size_t>(width) * 4);
    return buffer;
}

void writeTextMovie(const std::filesystem::path& path, int width, int height, int fps,
                    int frameCount, const std::function<std::vector<TextLine>(int)>& linesAt) {
    writeMovie(path, width, height, fps, frameCount,
               [&](int i) { return renderTextFrame(width, height, linesAt(i)); });
}

void writeMovie(const std::filesystem::path& path, int width, int height, int fps, int frameCount,
                const std::function<PixelBuffer(int)>& frameAt) {
    MovieVideoTrackSettings video;
    video.width = width;
    video.height = height;
    video.frameRate = fps;
    video.averageBitRate = 8'000'000;
    video.preset = "veryfast";
    MovieFileWriter writer(path, video, {});
    writer.startWriting();
    writer.startSession(0);
    for (int i = 0; i < frameCount; ++i) {
        // The sample holds only a raw pointer to the pixels; sharing ownership through `storage`
        // keeps them alive for as long as a copy of the sample does.
        auto frame = std::make_shared<PixelBuffer>(frameAt(i));
        MovieVideoFrame sample;
        sample.format = MoviePixelFormat::bgra;
        sample.width = width;
        sample.height = height;
        sample.planes[0] = frame->data();
        sample.bytesPerRow[0] = static_cast<int>(frame->bytesPerRow());
        // Multiplying before dividing keeps rounding from building up: at 30 fps frame 3 lands on
        // 100,000,000, not 3 × 33,333,333 = 99,999,999. The 64-bit cast is needed, as the product
        // exceeds 32 bits from frame 3 on. `fps` must not be zero.
        sample.presentationTime = static_cast<std::int64_t>(i) * 1'000'000'000 / fps;
        sample.storage = frame;
        // The writer refuses a frame while its queue is full; wait for room, never drop one.
        while (!writer.isReadyForMoreVideo()) {
            // Checked on each turn, since a failed writer might never become ready and the wait
            // would not end.
            if (writer.status() == MovieFileWriter::Status::failed)
                throw std::runtime_error("the test movie could not be written");
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (!writer.appendVideo(sample)) throw std::runtime_error("a test frame was refused");
    }
    // Turns the completion callback into a blocking wait. The callback captures this promise by
    // reference, so the function must not return before it has run.
    std::promise<MovieFinishStatus> finished;
    writer.finishWriting([&](MovieFinishStatus status) { finished.set_value(status); });
    const MovieFinishStatus status = finished.get_future().get();
    if (!status.completed) throw std::runtime_error("test movie: " + status.failureReason);
}

}  // namespace vexelo::scan_test_support
