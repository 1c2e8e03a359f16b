#pragma once

// A 1080p screen recording of a code editor scrolling one line a second, in steps of a few pixels,
// as the text-reading benchmarks use it. Lines that hold a key get their text from the caller.
// The same editor standing still, and standing still while one line is typed, give the movies
// whose scans should cost what changes on screen.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>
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

// Writes `seconds` of frames, `frameAt(i)` drawing frame i at the picture size.
inline void writeCodeMovie(const std::filesystem::path& path, int seconds,
                           const std::function<std::shared_ptr<QImage>(int)>& frameAt) {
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
        const std::shared_ptr<QImage> storage = frameAt(i);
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

inline void writeScrollingCodeMovie(const std::filesystem::path& path, int seconds,
                                    const std::function<QString(int)>& keyLine) {
    const QImage page = codePage(seconds + 80, keyLine);
    writeCodeMovie(path, seconds, [&](int i) {
        return std::make_shared<QImage>(page.copy(0, pageTop(i), pictureWidth, pictureHeight));
    });
}

// The editor's first screen, unmoving.
inline void writeStillCodeMovie(const std::filesystem::path& path, int seconds,
                                const std::function<QString(int)>& keyLine) {
    const auto page =
        std::make_shared<QImage>(codePage(80, keyLine).copy(0, 0, pictureWidth, pictureHeight));
    writeCodeMovie(path, seconds, [&](int) { return page; });
}

// The editor's first screen, unmoving, while `typed` is typed at a terminal's prompt below its
// code, a character every fifth frame (six a second), a new prompt line after every 90.
inline void writeTypedLineMovie(const std::filesystem::path& path, int seconds,
                                const std::function<QString(int)>& keyLine, const QString& typed) {
    const QImage page = codePage(80, keyLine).copy(0, 0, pictureWidth, pictureHeight);
    constexpr int framesPerCharacter = 5;
    constexpr int charactersPerLine = 90;
    QFont font("DejaVu Sans Mono");
    font.setPixelSize(20);
    writeCodeMovie(path, seconds, [&](int i) {
        auto frame = std::make_shared<QImage>(page);
        QPainter painter(frame.get());
        painter.setFont(font);
        painter.setPen(QColor(220, 222, 228));
        const int shown = i / framesPerCharacter;
        for (int row = 0; row * charactersPerLine <= shown; ++row) {
            const int count = std::min(charactersPerLine, shown - row * charactersPerLine);
            QString text = "$ ";
            for (int k = 0; k < count; ++k)
                text += typed[(row * charactersPerLine + k) % typed.size()];
            painter.drawText(40, 60 + row * lineHeight, text);
        }
        return frame;
    });
}

}  // namespace vexelo::bench
