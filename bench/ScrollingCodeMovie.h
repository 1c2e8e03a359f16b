#pragma once

// A 1080p screen recording of a code editor scrolling one line a second, in steps of a few pixels,
// as the text-reading benchmarks use it. Lines that hold a key get their text from the caller.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

#include "Vexelo/Platform/Encoding/MovieFileWriter.h"

namespace vexelo::bench {

constexpr int pictureWidth = 1920;
constexpr int pictureHeight = 1080;
constexpr int framesPerSecond = 30;
constexpr int lineHeight = 26;

// The top row of the page that frame `frame` shows.
inline int pageTop(int frame) {
    return frame * lineHeight / framesPerSecond;
}

// `keyLine(k)` is the text of line k when it holds a key, or an empty text for ordinary code.
inline QImage codePage(int lines, const std::function<QString(int)>& keyLine) {
    QImage page(pictureWidth, lines * lineHeight + pictureHeight,
                QImage::Format_ARGB32_Premultiplied);
    page.fill(QColor(30, 32, 38));
    QPainter painter(&page);
    QFont font("DejaVu Sans Mono");
    font.setPixelSize(20);
    painter.setFont(font);
    painter.setPen(QColor(220, 222, 228));
    for (int k = 0; k < lines; ++k) {
        QString text = keyLine(k);
        if (text.isEmpty())
            text =
                QString("%1    let value_%2 = compute(items[%2], options.depth + %3); // step %2")
                    .arg(k + 1, 4)
                    .arg(k)
                    .arg(k % 7);
        painter.drawText(40, pictureHeight / 2 + k * lineHeight, text);
    }
    return page;
}

inline void writeScrollingCodeMovie(const std::filesystem::path& path, int seconds,
                                    const std::function<QString(int)>& keyLine) {
    const QImage page = codePage(seconds + 80, keyLine);
    MovieVideoTrackSettings video;
    video.width = pictureWidth;
    video.height = pictureHeight;
    video.frameRate = framesPerSecond;
    video.averageBitRate = 6'000'000;
    video.preset = "veryfast";
    MovieFileWriter writer(path, video, {});
    writer.startWriting();
    writer.startSession(0);
    for (int i = 0; i < seconds * framesPerSecond; ++i) {
        auto storage =
            std::make_shared<QImage>(page.copy(0, pageTop(i), pictureWidth, pictureHeight));
        MovieVideoFrame frame;
        frame.format = MoviePixelFormat::bgra;
        frame.width = pictureWidth;
        frame.height = pictureHeight;
        frame.planes[0] = storage->constBits();
        frame.bytesPerRow[0] = static_cast<int>(storage->bytesPerLine());
        frame.presentationTime = static_cast<std::int64_t>(i) * 1'000'000'000 / framesPerSecond;
        frame.storage = storage;
        while (!writer.isReadyForMoreVideo())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        writer.appendVideo(frame);
    }
    std::promise<MovieFinishStatus> done;
    writer.finishWriting([&](MovieFinishStatus status) { done.set_value(status); });
    if (!done.get_future().get().completed) throw std::runtime_error("movie not written");
}

}  // namespace vexelo::bench
