// Opening the edited hour-long package in the "Project" window until the preview shows its
// first frame, against the sum of the parts done bare in the same run: reading the package into
// a project (the session document and the project built from it) and decoding one frame of the
// recording at the playhead with FFmpeg. The window opens as the application opens it: the
// package read on a worker while the window is made, which then opens the package from what was
// read. Alternated rounds, best of each.
// VEXELO_OPEN_BENCH_STEPS=1 prints the steps and the widgets the first paint spends most on;
// VEXELO_OPEN_BENCH_GRAB=<file.png> saves the window as it was first shown.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "../tests/Support/TestMedia.h"
#include "BenchUtil.h"
#include "EditCaseTable.h"
#include "Vexelo/Automation/Import/ImportedMediaProjectBuilder.h"
#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Editor/Preview/Views/PreviewCanvasView.h"
#include "Vexelo/Editor/Window/Views/EditorWindowView.h"
#include "Vexelo/Foundation/ProcessMemory.h"
#include "Vexelo/Model/TimelineSessionWriter.h"

namespace fs = std::filesystem;
using namespace vexelo;

namespace {

bool printsSteps() {
    return std::getenv("VEXELO_OPEN_BENCH_STEPS") != nullptr;
}

// Times each widget's paint handler while `timing` is set, so the steps can say which widgets
// the first paint spends its time on. A widget's children are painted after it returns, so each
// figure is the widget's own.
class PaintTimingApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool timing = false;
    std::map<QWidget*, double> paintMilliseconds;
    // Since the window was asked for, at the end of the latest paint handler.
    QElapsedTimer sinceAsked;
    double lastPaintEnded = 0;

    bool notify(QObject* receiver, QEvent* event) override {
        if (!timing || event->type() != QEvent::Paint || !receiver->isWidgetType())
            return QApplication::notify(receiver, event);
        QElapsedTimer clock;
        clock.start();
        const bool handled = QApplication::notify(receiver, event);
        paintMilliseconds[static_cast<QWidget*>(receiver)] += clock.nsecsElapsed() / 1e6;
        lastPaintEnded = sinceAsked.nsecsElapsed() / 1e6;
        return handled;
    }

    // The costliest widgets of the paints timed, with what names them.
    void printCostliest(int count) {
        std::vector<std::pair<double, QWidget*>> costs;
        double total = 0;
        for (const auto& [widget, ms] : paintMilliseconds) {
            costs.emplace_back(ms, widget);
            total += ms;
        }
        std::sort(costs.rbegin(), costs.rend());
        std::printf("  painting %.1f ms in %zu widgets; the costliest:\n", total, costs.size());
        for (int i = 0; i < count && i < int(costs.size()); ++i) {
            QWidget* widget = costs[size_t(i)].second;
            std::printf(
                "    %5.1f ms  %s \"%s\" %s (%dx%d)\n", costs[size_t(i)].first,
                widget->metaObject()->className(), widget->accessibleName().toUtf8().constData(),
                widget->objectName().toUtf8().constData(), widget->width(), widget->height());
        }
        paintMilliseconds.clear();
    }
};

// The first frame at or after `t`, decoded from the nearest key frame before it.
bool decodeFrameAt(const fs::path& movie, double t) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, movie.c_str(), nullptr, nullptr) < 0) return false;
    avformat_find_stream_info(format, nullptr);
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    AVStream* stream = format->streams[index];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(context, stream->codecpar);
    avcodec_open2(context, codec, nullptr);
    const std::int64_t target = static_cast<std::int64_t>(t / av_q2d(stream->time_base));
    av_seek_frame(format, index, target, AVSEEK_FLAG_BACKWARD);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool got = false;
    while (!got && av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index && avcodec_send_packet(context, packet) >= 0)
            while (avcodec_receive_frame(context, frame) >= 0)
                if (frame->best_effort_timestamp >= target) {
                    got = true;
                    break;
                }
        av_packet_unref(packet);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    avformat_close_input(&format);
    return got;
}

// Seconds from asking for the window to the preview's first picture.
double openToFirstFrame(const fs::path& package, const EditorWindowEnvironment& environment) {
    auto* application = static_cast<PaintTimingApplication*>(QCoreApplication::instance());
    application->timing = printsSteps();
    application->sinceAsked.start();
    application->lastPaintEnded = 0;
    QElapsedTimer clock;
    clock.start();
    // As the application opens a package: read on a worker while the window is made, which
    // opens the package from the read when it is done.
    QEventLoop reading;
    bool readDone = false;
    std::future<EditorPackageRead> read = std::async(std::launch::async, [&] {
        EditorPackageRead done =
            readEditorPackage(package, environment.musicCatalog.get(), Date::now());
        QMetaObject::invokeMethod(
            &reading,
            [&] {
                readDone = true;
                reading.quit();
            },
            Qt::QueuedConnection);
        return done;
    });
    auto* window = new EditorWindowView(EditorWindowRoute{package.string()}, environment);
    const double built = clock.elapsed();
    if (!readDone) reading.exec();
    const double readMilliseconds = clock.elapsed();
    window->takePackageRead(read.get());
    window->show();
    if (printsSteps())
        std::printf("  window built %.0f ms, package read %.0f ms, shown %.0f ms\n", built,
                    readMilliseconds, double(clock.elapsed()));
    QEventLoop loop;
    bool shown = false;
    bool watching = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (watching) return;
        if (auto* preview = window->findChild<PreviewCanvasView*>()) {
            watching = true;
            // The picture may have come before this first look.
            if (!preview->picture().isNull()) {
                shown = true;
                loop.quit();
                return;
            }
            QObject::connect(preview, &PreviewCanvasView::pictureShown, &loop, [&] {
                shown = true;
                loop.quit();
            });
        }
    });
    poll.start(0);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    const double seconds = clock.elapsed() / 1000.0;
    // VEXELO_OPEN_BENCH_GRAB names a picture file for the window as first shown, to compare
    // what two builds draw.
    if (const char* grab = std::getenv("VEXELO_OPEN_BENCH_GRAB"); grab && *grab && shown)
        window->grab().save(QString::fromUtf8(grab));
    if (application->timing) {
        application->timing = false;
        // Which came last, the window's painting or the composed frame, says what the first
        // frame waited for.
        std::printf("  first frame shown %.0f ms (the paints before it ended at %.0f ms)\n",
                    seconds * 1000, application->lastPaintEnded);
        application->printCostliest(8);
    }
    window->controller().discardAndCloseProject();
    delete window;
    return shown ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv) {
    // As the application does, so the heap behaves as it does for users.
    keepLargeBuffersOutOfTheHeap();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PaintTimingApplication application(argc, argv);
    const fs::path folder =
        fs::temp_directory_path() / ("vexelo-open-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);

    // An hour-long recording (small frames, a key frame every 2 s, as a screen recording has).
    // Made once and kept: encoding an hour takes minutes. VEXELO_OPEN_BENCH_MOVIE names another
    // cache file, so that runs side by side do not make the same file at once.
    const char* movieName = std::getenv("VEXELO_OPEN_BENCH_MOVIE");
    const fs::path source = movieName && *movieName
                                ? fs::path(movieName)
                                : fs::temp_directory_path() / "vexelo-open-bench-hour.mp4";
    if (!fs::exists(source) &&
        !testmedia::runFFmpeg({"-f", "lavfi", "-i", "testsrc2=s=640x360:r=30:d=3600", "-c:v",
                               "libx264", "-preset", "ultrafast", "-g", "60", "-pix_fmt", "yuv420p",
                               source.string()})) {
        std::printf("ffmpeg could not make the bench movie\n");
        return 1;
    }
    const fs::path package = ImportedMediaProjectBuilder::createProject({source}, nullptr, folder);
    const TimelineProject imported = SidecarResolver::resolve(package, nullptr);
    // The edited hour's lanes and edits over the package's own recording.
    TimelineProject hour = editcases::editedHourProject();
    hour.packageURL = imported.packageURL;
    hour.mediaURL = imported.mediaURL;
    saveTimelineSession(hour, nullptr);
    const double playhead = hour.playhead;
    const fs::path movie = hour.mediaURL;

    EditorWindowEnvironment environment;
    environment.exportStartPauseMilliseconds = 0;
    double bestBare = 1e300, bestWindow = 1e300, bestRead = 1e300, bestDecode = 1e300;
    // More rounds (VEXELO_OPEN_BENCH_ROUNDS) steady the best figures on a busy machine.
    const char* roundsText = std::getenv("VEXELO_OPEN_BENCH_ROUNDS");
    const int rounds = roundsText ? std::clamp(std::atoi(roundsText), 1, 100) : 5;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        const TimelineProject read = SidecarResolver::resolve(package, nullptr);
        const double readSeconds = clock.elapsed() / 1000.0;
        bench::keep(read);
        clock.restart();
        if (!decodeFrameAt(movie, playhead)) {
            std::printf("the bench movie did not decode\n");
            return 1;
        }
        const double decodeSeconds = clock.elapsed() / 1000.0;
        bestRead = std::min(bestRead, readSeconds);
        bestDecode = std::min(bestDecode, decodeSeconds);
        bestBare = std::min(bestBare, readSeconds + decodeSeconds);
        if (printsSteps())
            std::printf("round %d: bare read %.0f ms, bare decode %.0f ms\n", round + 1,
                        readSeconds * 1000, decodeSeconds * 1000);
        const double window = openToFirstFrame(package, environment);
        if (window < 0) {
            std::printf("the preview showed no picture\n");
            return 1;
        }
        bestWindow = std::min(bestWindow, window);
    }
    std::printf(
        "opening the edited hour to its first shown frame: window %.1f ms; bare parts %.1f ms "
        "(reading the package %.1f ms + decoding one frame %.1f ms) = %.2fx (goal at most 1.5x)\n",
        bestWindow * 1000, bestBare * 1000, bestRead * 1000, bestDecode * 1000,
        bestWindow / bestBare);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
