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
#include <vector>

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

// Two terminals side by side, each scrolling on its own: on the left the editor's code scrolling a
// line a second, on the right, on a light background of its own and in a smaller font, a shell
// where a command is typed every three seconds (a character every other frame) and its four lines
// of output then scroll the terminal up at once. `typed(c)` is the command of cycle c.
inline void writeSideBySideMovie(const std::filesystem::path& path, int seconds,
                                 const std::function<QString(int)>& keyLine,
                                 const std::function<QString(int)>& typed) {
    constexpr int leftWidth = 940;
    constexpr int rightLeft = 964;
    constexpr int rightLine = 22;
    constexpr int cycleFrames = 90;
    constexpr int outputAt = 80;
    const QImage code = codePage(seconds + 80, keyLine);
    QFont font("DejaVu Sans Mono");
    font.setPixelSize(16);
    const int rows = (pictureHeight - 40) / rightLine;
    writeCodeMovie(path, seconds, [&](int i) {
        auto frame = std::make_shared<QImage>(pictureWidth, pictureHeight,
                                              QImage::Format_ARGB32_Premultiplied);
        frame->fill(Qt::black);
        QPainter painter(frame.get());
        painter.drawImage(0, 0, code, 0, pageTop(i), leftWidth, pictureHeight);
        painter.fillRect(rightLeft, 0, pictureWidth - rightLeft, pictureHeight,
                         QColor(250, 250, 247));
        // The shell's lines so far: a history, then each cycle's command and its output.
        std::vector<QString> lines;
        for (int k = 0; k < rows - 6; ++k)
            lines.push_back(QString("drwxr-xr-x  2 dev dev 4096 Jan  1 10:%1 module_%2")
                                .arg(k % 60, 2, 10, QChar('0'))
                                .arg(k));
        for (int c = 0; c * cycleFrames <= i; ++c) {
            const int into = i - c * cycleFrames;
            const QString command = typed(c);
            lines.push_back("dev@box:~/api$ " +
                            command.left(std::min<int>(command.size(), into / 2)));
            if (into < outputAt) break;
            for (int k = 0; k < 4; ++k)
                lines.push_back(QString(" src/handlers/route_%1_%2.cpp | %3 ++++--")
                                    .arg(c)
                                    .arg(k)
                                    .arg(4 + (c * 7 + k) % 30));
        }
        painter.setFont(font);
        painter.setPen(QColor(30, 30, 30));
        const int first = std::max(0, static_cast<int>(lines.size()) - rows);
        for (int k = first; k < static_cast<int>(lines.size()); ++k)
            painter.drawText(rightLeft + 12, 30 + (k - first) * rightLine, lines[k]);
        return frame;
    });
}

}  // namespace vexelo::bench
