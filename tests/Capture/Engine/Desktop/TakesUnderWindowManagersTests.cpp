// Takes on a desktop as a user has one: a window manager on a private X server, a terminal of
// another process, and a widget window of this process standing for Vexelo's own (its recording
// window, the editor's prompt), driven through the input stack with xdotool. The managers nest
// their clients differently: openbox puts the client straight inside its frame, icewm inside a
// container inside the frame.

#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <string_view>

#include "CaptureEngineTestSupport.h"
#include "ServerProcess.h"
#include "Vexelo/Automation/Import/SidecarActivityPoints.h"
#include "Vexelo/Automation/Import/SidecarAutomaticZoom.h"
#include "Vexelo/Capture/Devices/CaptureMainQueue.h"
#include "Vexelo/Capture/Engine/CaptureEngine.h"
#include "Vexelo/Capture/Sources/CaptureSourcePlatform.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"
#include "Vexelo/Platform/X11/X11Connection.h"
#include "Vexelo/Platform/X11/X11WindowList.h"

namespace vexelo::takes_under_window_managers_tests {

using namespace std::chrono_literals;

// One server and one widget application on it for the whole program; each case starts its own
// window manager there and ends it.
struct Desktop {
    std::unique_ptr<test::XvfbServer> server;
    QApplication* application = nullptr;
};

Desktop& desktop() {
    static Desktop made = [] {
        Desktop d;
        if (!test::XvfbServer::isInstalled()) return d;
        d.server = test::XvfbServer::start();
        if (!d.server) return d;
        qputenv("DISPLAY", QByteArray::fromStdString(d.server->display()));
        qputenv("QT_QPA_PLATFORM", "xcb");
        static int argc = 1;
        static char name[] = "CaptureEngineDesktopTests";
        static char* argv[] = {name, nullptr};
        d.application = new QApplication(argc, argv);
        return d;
    }();
    return made;
}

void wait(std::chrono::milliseconds time) {
    test::pumpEventsUntil([] { return false; }, time);
}

bool onPath(const char* program) {
    return !QStandardPaths::findExecutable(QString::fromUtf8(program)).isEmpty();
}

// A program on the display that ends with the test process, however that ends. Everything it
// is handed is made before the fork: the child of this threaded process only makes system calls.
pid_t startOnDisplay(std::vector<std::string> arguments, const std::string& display) {
    std::vector<char*> argv;
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string program =
        QStandardPaths::findExecutable(QString::fromStdString(arguments[0])).toStdString();
    std::vector<std::string> environment{"DISPLAY=" + display};
    for (char** entry = environ; *entry; ++entry)
        if (std::string_view(*entry).substr(0, 8) != "DISPLAY=") environment.emplace_back(*entry);
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        test::endWithParent(parent);
        ::dup2(devNull, 1);
        ::dup2(devNull, 2);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(devNull);
    return pid;
}

// xdotool through the input stack, with this process's event loop running meanwhile: the
// widget window it types into and clicks is this process's own.
bool drive(const std::string& display, const QStringList& arguments) {
    QProcess xdotool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(display));
    xdotool.setProcessEnvironment(environment);
    xdotool.start(QStringLiteral("xdotool"), arguments);
    if (!xdotool.waitForStarted(5000)) return false;
    test::pumpEventsUntil([&] { return xdotool.state() == QProcess::NotRunning; }, 30s);
    return xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

bool clickAt(const std::string& display, QPoint at) {
    if (!drive(display, {"mousemove", QString::number(at.x()), QString::number(at.y())}))
        return false;
    wait(150ms);
    return drive(display, {"click", "1"});
}

// The client's place on the root, decorations left out.
std::optional<X11ClientWindow> clientNamed(X11Connection& x, const std::string& instance) {
    for (const X11ClientWindow& w : x11ClientWindows(x).value_or(std::vector<X11ClientWindow>{}))
        if (w.wmInstance == instance && w.isViewable) return w;
    return std::nullopt;
}

struct Rect {
    double x, y, width, height;
    bool holds(double px, double py) const {
        return x <= px && px < x + width && y <= py && py < y + height;
    }
    bool overlaps(const RectPayload& r) const {
        return r.x < x + width && x < r.x + r.width && r.y < y + height && y < r.y + r.height;
    }
};

// The part of the screen a window's frame covers, as fractions of the screen.
Rect onScreen(const QRect& frame) {
    return {double(frame.x()) / test::XvfbServer::width,
            double(frame.y()) / test::XvfbServer::height,
            double(frame.width()) / test::XvfbServer::width,
            double(frame.height()) / test::XvfbServer::height};
}

class TakesUnderWindowManager : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        Desktop& d = desktop();
        if (!d.server) GTEST_SKIP() << "Xvfb is not installed";
        if (!onPath(GetParam()) || !onPath("xterm") || !onPath("xdotool"))
            GTEST_SKIP() << "needs " << GetParam() << ", xterm and xdotool";
        display = d.server->display();
        x = X11Connection::open(display);
        ASSERT_TRUE(x);
        manager = startOnDisplay({GetParam()}, display);
        // Ready once it names the window it checks with, and has had a moment to read its
        // configuration.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        const auto check = [&] {
            return takeProperty(x->connection(),
                                requestProperty(x->connection(), x->root(),
                                                x->atom("_NET_SUPPORTING_WM_CHECK")))
                .has_value();
        };
        while (!check() && std::chrono::steady_clock::now() < deadline) wait(50ms);
        ASSERT_TRUE(check()) << GetParam() << " did not come up";
        wait(500ms);

        // The terminal at the top left, the window of this process overlapping its right part
        // and standing under it.
        static int terminals = 0;
        terminalName = fmt::format("vexelo-desktop-{}-{}", ::getpid(), ++terminals);
        terminal = startOnDisplay({"xterm", "-geometry", "80x24+20+40", "-bg", "white", "-fg",
                                   "black", "-name", terminalName, "-e", "sh"},
                                  display);
        ASSERT_TRUE(drive(display, {"search", "--sync", "--onlyvisible", "--classname",
                                    QString::fromStdString(terminalName)}));
        wait(500ms);
        const auto xterm = clientNamed(*x, terminalName);
        ASSERT_TRUE(xterm);
        terminalArea = QRect(xterm->x, xterm->y, xterm->width, xterm->height);

        own = std::make_unique<QWidget>();
        own->setWindowTitle(QStringLiteral("Vexelo prompt"));
        auto* layout = new QVBoxLayout(own.get());
        prompt = new QLineEdit(own.get());
        prompt->setAccessibleName(QStringLiteral("Prompt"));
        layout->addStretch();
        layout->addWidget(prompt);
        own->resize(460, 260);
        own->move(terminalArea.right() - 140, terminalArea.top() + 120);
        own->show();
        ASSERT_TRUE(test::pumpEventsUntil([&] { return own->isActiveWindow(); }, 10s))
            << "the window manager never gave this process's window the focus";
        wait(500ms);
        // The terminal back on top, as a user would have it before the take.
        ASSERT_TRUE(clickAt(display, inTerminal()));
        ASSERT_TRUE(test::pumpEventsUntil([&] { return !own->isActiveWindow(); }, 5s));
        wait(300ms);
    }

    void TearDown() override {
        own.reset();
        test::stopServerProcess(terminal);
        test::stopServerProcess(manager);
        wait(300ms);
    }

    // A point of the terminal that this process's window does not cover, and one it does.
    QPoint inTerminal() const { return terminalArea.topLeft() + QPoint(100, 60); }
    QPoint overlap() const {
        return {terminalArea.right() - 60,
                std::min(terminalArea.bottom(), ownFrame().bottom()) - 40};
    }
    QRect ownFrame() const { return own->frameGeometry(); }
    QPoint inPrompt() const { return prompt->mapToGlobal(prompt->rect().center() + QPoint(60, 0)); }

    // Starts a take of `filter`; stopping it gives the package's telemetry.
    void startTake(CaptureEngine& engine, const CaptureContentFilter& filter,
                   const CaptureRect& frame, CaptureSourceType source,
                   const std::filesystem::path& package) {
        std::filesystem::create_directories(package);
        bool started = false;
        std::exception_ptr startError;
        RecordingConfig config;
        config.frameRate = 30;
        config.audioMode = RecordingAudioInputMode::off;
        engine.startRecording(filter, config, package / "recording.mov", std::nullopt, std::nullopt,
                              frame, "Desktop", source, [&](std::exception_ptr error) {
                                  started = true;
                                  startError = error;
                              });
        ASSERT_TRUE(test::pumpEventsUntil([&] { return started; }, 10s));
        ASSERT_FALSE(startError);
    }
    RecordingTelemetrySidecar stopTake(CaptureEngine& engine,
                                       const std::filesystem::path& package) {
        bool stopped = false;
        engine.stopRecording(
            [&](std::optional<std::filesystem::path>, std::exception_ptr) { stopped = true; });
        EXPECT_TRUE(test::pumpEventsUntil([&] { return stopped; }, 30s));
        return RecordingTelemetrySidecar::read(RecordingTelemetrySidecar::resolveURL(package));
    }

    std::string display;
    std::unique_ptr<X11Connection> x;
    pid_t manager = 0;
    pid_t terminal = 0;
    std::string terminalName;
    QRect terminalArea;
    std::unique_ptr<QWidget> own;
    QLineEdit* prompt = nullptr;
};

// A display take: a click into the terminal and one where it lies over this process's window
// are the take's; a click into this process's window, the keys typed there and a click on the
// same place once the window came up over the terminal are none of its clicks, typing or zooms.
TEST_P(TakesUnderWindowManager, ClicksAndTypingInThisProgramsWindowsAreNoneOfTheTakes) {
    QtCaptureRunLoop runLoop;
    test::EngineWorld world(display, runLoop, qtCaptureMainQueue());
    CaptureEngine engine(world.environment);
    test::ScratchFolder folder;
    const auto package = folder.path / "Desktop.vexelo";
    CaptureContentFilter filter;
    filter.source = CaptureSourceType::display(0);
    filter.display = ShareableDisplay{0, {0, 0, test::XvfbServer::width, test::XvfbServer::height}};
    const Rect ownArea = onScreen(ownFrame());
    const QPoint terminalClick = inTerminal(), overlapClick = overlap();
    ASSERT_TRUE(onScreen(terminalArea)
                    .holds(overlapClick.x() / double(test::XvfbServer::width),
                           overlapClick.y() / double(test::XvfbServer::height)));
    ASSERT_TRUE(ownFrame().contains(overlapClick)) << "the two windows overlap there";
    startTake(engine, filter,
              {0, 0, double(test::XvfbServer::width), double(test::XvfbServer::height)},
              CaptureSourceType::display(0), package);
    if (HasFatalFailure()) return;
    // The take's time, near enough: its first frame comes a moment after its start.
    const auto started = std::chrono::steady_clock::now();
    wait(1500ms);

    ASSERT_TRUE(clickAt(display, terminalClick));
    wait(300ms);
    ASSERT_TRUE(drive(display, {"type", "--delay", "120", "echo terminal"}));
    wait(800ms);
    ASSERT_TRUE(clickAt(display, overlapClick));
    wait(1500ms);
    const double intoOwn =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_TRUE(clickAt(display, inPrompt()));
    ASSERT_TRUE(test::pumpEventsUntil([&] { return own->isActiveWindow(); }, 5s))
        << "the click did not reach this process's window";
    // The focus is looked up a few times a second: a person starts typing later than that.
    wait(600ms);
    ASSERT_TRUE(drive(display, {"type", "--delay", "120", "make the intro shorter"}));
    wait(800ms);
    // The same place as before, now on this process's window, which came up with the click.
    ASSERT_TRUE(clickAt(display, overlapClick));
    wait(1000ms);
    const RecordingTelemetrySidecar recorded = stopTake(engine, package);

    EXPECT_EQ(prompt->text(), QStringLiteral("make the intro shorter"));
    const auto normalized = [](QPoint p) {
        return PointPayload{double(p.x()) / test::XvfbServer::width,
                            double(p.y()) / test::XvfbServer::height};
    };
    std::string clicks;
    for (const ClickEventPayload& click : recorded.clickEvents)
        clicks += fmt::format(" ({:.3f}, {:.3f}) at {:.2f} s;", click.position.x, click.position.y,
                              click.t);
    ASSERT_EQ(recorded.clickEvents.size(), 2u) << "clicks:" << clicks;
    const PointPayload expected[] = {normalized(terminalClick), normalized(overlapClick)};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(recorded.clickEvents[i].position.x, expected[i].x, 0.005);
        EXPECT_NEAR(recorded.clickEvents[i].position.y, expected[i].y, 0.005);
    }
    EXPECT_EQ(recorded.suggestedZoomEvents.size(), 2u) << "one zoom suggestion a click";

    // The terminal's keys are the take's, the prompt's are not; the terminal's typing was seen,
    // and none of it in this process's window.
    EXPECT_EQ(recorded.keyEvents.size(), std::string("echo terminal").size());
    ASSERT_TRUE(recorded.typingFocusEvents);
    EXPECT_FALSE(recorded.typingFocusEvents->empty()) << "the terminal's typing was not seen";
    for (const auto& focus : *recorded.typingFocusEvents)
        EXPECT_FALSE(ownArea.overlaps(focus.region))
            << "typing seen in this process's window at " << focus.t;

    // The project made of the take zooms to the terminal's click and typing, and to nothing
    // once the clicks and keys went to this process's window.
    const auto points = SidecarResolver::activityPoints(recorded);
    std::string planned;
    std::size_t afterwards = 0;
    const auto zooms = SidecarResolver::automaticZoomSegments(
        recorded, points, {}, recorded.recordingDuration.value_or(10.0));
    for (const auto& zoom : zooms) {
        planned +=
            fmt::format(" {} {:.2f}-{:.2f} at ({:.3f}, {:.3f}) side {:.3f};", zoom.source,
                        zoom.start, zoom.end, zoom.region.x, zoom.region.y, zoom.region.width);
        if (zoom.start > intoOwn - 0.5) ++afterwards;
    }
    EXPECT_FALSE(zooms.empty());
    EXPECT_EQ(afterwards, 0u) << "the prompt was clicked at about " << intoOwn
                              << " s; planned:" << planned;
}

// A take of the terminal alone: a click into it is the take's, clicks beside it (on this
// process's window, on the desktop) are none of its clicks or zooms.
TEST_P(TakesUnderWindowManager, ClicksBesideARecordedWindowAreNoneOfTheTakes) {
    const auto xterm = clientNamed(*x, terminalName);
    ASSERT_TRUE(xterm);
    QtCaptureRunLoop runLoop;
    test::EngineWorld world(display, runLoop, qtCaptureMainQueue());
    CaptureEngine engine(world.environment);
    test::ScratchFolder folder;
    const auto package = folder.path / "Terminal.vexelo";
    const CaptureRect area{double(xterm->x), double(xterm->y), double(xterm->width),
                           double(xterm->height)};
    CaptureContentFilter filter;
    filter.source = CaptureSourceType::window(xterm->window);
    filter.window = ShareableWindow{xterm->window, "Terminal", area, true, std::nullopt};
    startTake(engine, filter, area, CaptureSourceType::window(xterm->window), package);
    if (HasFatalFailure()) return;
    wait(1500ms);

    const QPoint inside = inTerminal();
    ASSERT_TRUE(clickAt(display, inside));
    wait(800ms);
    const QPoint ownOnly{ownFrame().right() - 40, ownFrame().top() + 60};
    ASSERT_FALSE(terminalArea.contains(ownOnly));
    ASSERT_TRUE(clickAt(display, ownOnly));
    wait(800ms);
    ASSERT_TRUE(clickAt(display, {test::XvfbServer::width - 80, test::XvfbServer::height - 150}));
    wait(1000ms);
    const RecordingTelemetrySidecar recorded = stopTake(engine, package);

    std::string clicks;
    for (const ClickEventPayload& click : recorded.clickEvents)
        clicks += fmt::format(" ({:.3f}, {:.3f}) at {:.2f} s;", click.position.x, click.position.y,
                              click.t);
    ASSERT_EQ(recorded.clickEvents.size(), 1u) << "clicks:" << clicks;
    EXPECT_NEAR(recorded.clickEvents[0].position.x, (inside.x() - xterm->x) / area.width, 0.01);
    EXPECT_NEAR(recorded.clickEvents[0].position.y, (inside.y() - xterm->y) / area.height, 0.01);
    EXPECT_EQ(recorded.suggestedZoomEvents.size(), 1u);
    const auto points = SidecarResolver::activityPoints(recorded);
    EXPECT_EQ(std::count_if(points.begin(), points.end(),
                            [](const TimelineActivityPoint& p) { return p.source == "click"; }),
              1);
}

INSTANTIATE_TEST_SUITE_P(Managers, TakesUnderWindowManager, ::testing::Values("openbox", "icewm"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace vexelo::takes_under_window_managers_tests
