#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTimer>
#include <cmath>
#include <cstring>
#include <limits>

#include "CaptureEngineTestSupport.h"
#include "Vexelo/Automation/Import/SidecarActivityPoints.h"
#include "Vexelo/Automation/Import/SidecarAutomaticZoom.h"
#include "Vexelo/Capture/Devices/CaptureMainQueue.h"
#include "Vexelo/Capture/Engine/CaptureEngine.h"
#include "Vexelo/Capture/Engine/CaptureSampleBuffer.h"
#include "Vexelo/Capture/Engine/ZoomTargetResolver.h"
#include "Vexelo/Capture/Sources/CaptureSourcePlatform.h"
#include "Vexelo/Capture/Telemetry/ContextSnapshot.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"
#include "Vexelo/Platform/X11/X11Connection.h"
#include "Vexelo/Platform/X11/X11WindowList.h"

namespace vexelo {
namespace zoom_target_resolver_tests {

ContextSnapshot snapshotOf(CanvasPoint pointer, AppCategory category,
                           std::optional<IDEState> state = std::nullopt) {
    ContextSnapshot snapshot;
    snapshot.cursorPosition = pointer;
    snapshot.frontmostApp.category = category;
    snapshot.ideState = std::move(state);
    return snapshot;
}

IDEState editor(std::int64_t line, IDELineRange visible,
                std::optional<IDELineRange> selection = std::nullopt,
                const char* language = "cpp") {
    IDEState state;
    state.language = language;
    state.cursorLine = line;
    state.visibleRange = visible;
    state.selectedRange = selection;
    return state;
}

const CanvasRect screen{0, 0, 1920, 1080};

TEST(ZoomTargetResolver, FocusFollowsThePointerOrTheEditorsLine) {
    struct Case {
        const char* name;
        ContextSnapshot snapshot;
        CanvasRect rect;
        float confidence;
        ZoomFocusSource source;
    };
    const Case cases[] = {
        {"pointer near the top-left corner",
         snapshotOf({100, 100}, AppCategory::other),
         {0, 0, 960, 540},
         0.5f,
         ZoomFocusSource::cursor},
        {"pointer near the bottom-right corner",
         snapshotOf({1900, 1000}, AppCategory::other),
         {960, 540, 960, 540},
         0.5f,
         ZoomFocusSource::cursor},
        {"cursor line in the middle of the visible lines",
         snapshotOf({960, 0}, AppCategory::ide, editor(50, {0, 101})),
         {480, 270, 960, 540},
         0.70f,
         ZoomFocusSource::ideSelection},
        {"an empty visible range centres the line halfway down",
         snapshotOf({960, 0}, AppCategory::ide, editor(7, {30, 30})),
         {480, 270, 960, 540},
         0.70f,
         ZoomFocusSource::ideSelection},
        {"an editor in front without its state follows the pointer",
         snapshotOf({960, 100}, AppCategory::ide),
         {480, 0, 960, 540},
         0.5f,
         ZoomFocusSource::cursor},
        {"editor state while a terminal is in front follows the pointer",
         snapshotOf({960, 100}, AppCategory::terminal, editor(50, {0, 101})),
         {480, 0, 960, 540},
         0.5f,
         ZoomFocusSource::cursor},
    };
    ZoomTargetResolver resolver;
    for (const Case& c : cases) {
        const ZoomFocusTarget target = resolver.focusRect(c.snapshot, screen);
        EXPECT_EQ(target.rect, c.rect) << c.name;
        EXPECT_FLOAT_EQ(target.confidence, c.confidence) << c.name;
        EXPECT_EQ(target.source, c.source) << c.name;
    }
}

TEST(ZoomTargetResolver, ASelectionFocusesItsMiddleLine) {
    ZoomTargetResolver resolver;
    // Lines 10 up to 14 selected focus line 11, the middle of the visible lines 6…16.
    const auto target = resolver.focusRect(
        snapshotOf({960, 0}, AppCategory::ide, editor(99, {6, 17}, IDELineRange{10, 14})), screen);
    EXPECT_EQ(target.rect, (CanvasRect{480, 270, 960, 540}));
    EXPECT_FLOAT_EQ(target.confidence, 0.91f);
    const auto lower = resolver.focusRect(
        snapshotOf({960, 0}, AppCategory::ide, editor(99, {0, 101}, IDELineRange{50, 50})), screen);
    EXPECT_EQ(lower.rect, (CanvasRect{480, 270, 960, 540}))
        << "an empty selection focuses its bound";
}

TEST(ZoomTargetResolver, ConfidenceOfTheEditorsState) {
    struct Case {
        const char* name;
        IDEState state;
        float confidence;
    };
    auto withFunction = [](IDEState s) {
        s.functionName = "main";
        return s;
    };
    const Case cases[] = {
        {"four lines selected", editor(1, {1, 50}, IDELineRange{10, 14}), 0.91f},
        {"five lines selected", editor(1, {1, 50}, IDELineRange{10, 15}), 0.94f},
        {"eighteen lines selected", editor(1, {1, 50}, IDELineRange{10, 28}), 0.94f},
        {"twenty lines selected", editor(1, {1, 50}, IDELineRange{10, 30}), 0.90f},
        {"empty selection, code", editor(1, {1, 50}, IDELineRange{10, 10}), 0.70f},
        {"function, code", withFunction(editor(1, {1, 50})), 0.79f},
        {"function, plain text", withFunction(editor(1, {1, 50}, {}, "plaintext")), 0.74f},
        {"code in capitals", editor(1, {1, 50}, {}, "TypeScript"), 0.70f},
        {"plain text", editor(1, {1, 50}, {}, "plaintext"), 0.64f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ZoomTargetResolver::ideFocusConfidence(c.state), c.confidence) << c.name;
    EXPECT_TRUE(isCodeLanguage("CPP"));
    EXPECT_FALSE(isCodeLanguage("plaintext"));
}

TEST(ZoomTargetResolver, LevelsThatCannotDivideShowTheWholeBounds) {
    ZoomTargetResolver resolver;
    const CanvasRect bounds{100, 50, 1920, 1080};
    for (float level : {1.0f, 0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(),
                        std::numeric_limits<float>::infinity()}) {
        resolver.zoomLevel = level;
        EXPECT_EQ(resolver.focusRect(snapshotOf({300, 900}, AppCategory::other), bounds).rect,
                  bounds)
            << level;
    }
    resolver.zoomLevel = 0.5f;
    EXPECT_EQ(resolver.focusRect(snapshotOf({300, 900}, AppCategory::other), bounds).rect,
              (CanvasRect{-1820, -1030, 3840, 2160}))
        << "a level below 1 overhangs the bounds on the low side";
}

// ---- Where typing shows -------------------------------------------------------------------

// A 1280 × 720 white screen, as a terminal or an editor page shows it, on which a line is typed
// at the top left: each key draws its glyph and moves a block caret on. The pointer rests far
// away at the bottom right. Frames come at 30 a second.
class TypedLineScreen {
public:
    static constexpr int width = 1280, height = 720;
    static constexpr int left = 8, top = 10, advance = 11, glyphHeight = 18;
    static constexpr double frameSeconds = 1.0 / 30;

    explicit TypedLineScreen(CapturePixelFormat format)
        : m_format(format), m_frame(CapturePixelBuffer::allocate(width, height, format)) {
        fill(0, 0, width, height, 255);
        caret(0, true);
    }

    // The typed line's box once `characters` are shown, as fractions of the frame.
    static RectPayload lineBox(std::size_t characters) {
        return {double(left) / width, double(top) / height, double(characters * advance) / width,
                double(glyphHeight) / height};
    }

    // Keys at `keyTimes` type `text`, each shown 20 ms after its key (the terminal's echo).
    // `flashAt` turns the whole screen dark for one frame (another window passing over).
    // A small spinner at the bottom right turns all the time.
    void record(const std::string& text, const std::vector<double>& keyTimes, double until,
                double flashAt, TypingFocusTracker& tracker) {
        std::size_t shown = 0;
        std::optional<Date> lastKey;
        std::size_t pressed = 0;
        for (int frame = 0; frame * frameSeconds <= until; ++frame) {
            const double t = frame * frameSeconds;
            while (pressed < keyTimes.size() && keyTimes[pressed] <= t)
                lastKey = Date{700000000.0 + keyTimes[pressed++]};
            while (shown < pressed && keyTimes[shown] + 0.02 <= t) {
                caret(shown, false);
                if (text[shown] != ' ') glyph(shown);
                caret(++shown, true);
            }
            fill(1200, 640, 16, 16, (frame % 2) ? 40 : 220);
            const bool flash = std::fabs(t - flashAt) < frameSeconds / 2;
            if (flash) saveAndFill();
            tracker.noteFrame(t, *m_frame, lastKey);
            if (flash) restore();
        }
    }

private:
    // One value for every byte of the area: luma, or grey in BGRA.
    void fill(int x, int y, int w, int h, std::uint8_t value) {
        const auto& plane = m_frame->plane(0);
        const int bytes = m_format == CapturePixelFormat::bgra ? 4 : 1;
        for (int row = y; row < y + h; ++row)
            std::memset(m_frame->mutablePlaneData(0) + std::size_t(row) * plane.bytesPerRow +
                            std::size_t(x) * bytes,
                        value, std::size_t(w) * bytes);
    }
    void glyph(std::size_t i) {
        const int x = left + int(i) * advance;
        fill(x + 1, top + 2, 2, glyphHeight - 4, 20);
        fill(x + 1, top + 2, 7, 2, 20);
        fill(x + 6, top + 8, 2, glyphHeight - 10, 20);
    }
    void caret(std::size_t i, bool on) {
        fill(left + int(i) * advance, top, 9, glyphHeight, on ? 60 : 255);
    }
    void saveAndFill() {
        const auto& plane = m_frame->plane(0);
        m_saved.assign(m_frame->mutablePlaneData(0),
                       m_frame->mutablePlaneData(0) + std::size_t(plane.bytesPerRow) * height);
        fill(0, 0, width, height, 30);
    }
    void restore() { std::memcpy(m_frame->mutablePlaneData(0), m_saved.data(), m_saved.size()); }

    CapturePixelFormat m_format;
    std::shared_ptr<CapturePixelBuffer> m_frame;
    std::vector<std::uint8_t> m_saved;
};

const std::string typedCommand = "echo hello from the demo";

std::vector<double> keyTimesFrom(double start, double end) {
    std::vector<double> times;
    for (std::size_t i = 0; i < typedCommand.size(); ++i)
        times.push_back(start + (end - start) * double(i) / double(typedCommand.size() - 1));
    return times;
}

bool contains(const TimelineNormalizedRect& outer, const RectPayload& inner) {
    return outer.x <= inner.x && outer.y <= inner.y &&
           inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

bool overlaps(const RectPayload& a, const RectPayload& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

TEST(TypingFocusTracker, TheChangesThatFollowKeysAreWhereTheLineIsTyped) {
    for (const auto format : {CapturePixelFormat::bgra, CapturePixelFormat::yuv420vBiPlanar}) {
        SCOPED_TRACE(format == CapturePixelFormat::bgra ? "BGRA" : "4:2:0");
        TypedLineScreen screen(format);
        TypingFocusTracker tracker;
        screen.record(typedCommand, keyTimesFrom(2.9, 4.6), 8.0, 3.6, tracker);
        const auto events = tracker.events();
        ASSERT_GE(events.size(), 4u);
        // A cell of the grid either way around the whole line.
        const double slack = 8.0 / TypedLineScreen::width;
        RectPayload line = TypedLineScreen::lineBox(typedCommand.size() + 1);
        line = {line.x - slack, line.y - 2 * slack, line.width + 2 * slack,
                line.height + 4 * slack};
        for (const auto& event : events) {
            // Only while keys come and shortly after: the spinner alone says nothing.
            EXPECT_GE(event.t, 2.9);
            EXPECT_LE(event.t, 4.6 + TypingFocusTracker::echoSeconds);
            const TimelineNormalizedRect within{line.x, line.y, line.width, line.height};
            EXPECT_TRUE(contains(within, event.region))
                << "at " << event.t << ": " << event.region.x << ", " << event.region.y << " "
                << event.region.width << " x " << event.region.height;
        }
        // The region moves on with the text: the first at the line's start, the last at its end.
        EXPECT_TRUE(overlaps(events.front().region, TypedLineScreen::lineBox(3)));
        EXPECT_GT(events.back().region.x + events.back().region.width,
                  TypedLineScreen::lineBox(typedCommand.size() - 2).width);

        tracker.reset();
        EXPECT_TRUE(tracker.events().empty());
    }
}

// The typed command of a demo, through what the recording keeps and what the import plans: the
// zoom over the typing frames the line, not the pointer's corner nor a terminal's bottom left.
TEST(TypingFocusTracker, AutomaticZoomFramesTheTypedLineFarFromThePointer) {
    TypedLineScreen screen(CapturePixelFormat::bgra);
    TypingFocusTracker tracker;
    const auto keys = keyTimesFrom(2.9, 4.6);
    screen.record(typedCommand, keys, 8.0, 3.6, tracker);

    struct Row {
        const char* name;
        const char* category;
    };
    const Row rows[] = {{"a terminal the desktop names one", "terminal"},
                        {"a terminal the desktop does not name one", "other"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingTelemetrySidecar sidecar;
        for (double t : keys) {
            KeyEventPayload key;
            key.t = t;
            key.combo = "E";
            sidecar.keyEvents.push_back(key);
        }
        // The pointer was moved to the bottom right before the typing and left there: it is
        // active up to 1.5 s after it stopped at 1.5 s.
        for (int i = 0; i <= 80; ++i) {
            const double t = i * 0.1;
            const double activity = t < 1.5 ? 1.0 : std::max(0.0, (3.0 - t) / 1.5);
            const double x = t < 1.5 ? 0.5 + 0.35 * t / 1.5 : 0.85;
            sidecar.cursorSamples.push_back(
                CursorSamplePayload{t, PointPayload{x, 0.8}, activity, std::nullopt});
        }
        ContextEventPayload context;
        context.t = 0.2;
        context.appName = "XTerm";
        context.appCategory = row.category;
        sidecar.contextEvents.push_back(context);
        sidecar.typingFocusEvents = tracker.events();

        const RectPayload line = TypedLineScreen::lineBox(typedCommand.size());
        auto zoomsOnTheLine = [&] {
            std::vector<TimelineZoomSegment> framing;
            const auto points = SidecarResolver::activityPoints(sidecar);
            for (const auto& segment :
                 SidecarResolver::automaticZoomSegments(sidecar, points, {}, 8.0))
                if (segment.start < 4.6 && segment.end > 2.9 && contains(segment.region, line))
                    framing.push_back(segment);
            return framing;
        };
        const auto zooms = zoomsOnTheLine();
        ASSERT_EQ(zooms.size(), 1u);
        EXPECT_LT(zooms[0].region.width, 1.0) << "it zooms in";
        EXPECT_LE(zooms[0].start, 3.0);
        EXPECT_GE(zooms[0].end, 4.5);

        // Without what the screen showed (a recording made before it was kept) no zoom shows
        // the line: the fixture shows the fault it guards against.
        sidecar.typingFocusEvents.reset();
        EXPECT_TRUE(zoomsOnTheLine().empty());
    }
}

// A window of this process whose digits change by themselves four times a second, as the
// recording window's running timer and frame counter do while it records. Its blocks lie at
// `digits` (window coordinates), each the size of a glyph.
class OwnTickingWindow {
public:
    struct Block {
        int x, y;
    };
    OwnTickingWindow(const std::string& display, int x, int y, int width, int height,
                     std::vector<Block> digits)
        : m_x(X11Connection::open(display)), m_digits(std::move(digits)) {
        xcb_connection_t* c = m_x->connection();
        m_window = xcb_generate_id(c);
        const std::uint32_t white = 0xffffff;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, m_x->root(), std::int16_t(x),
                          std::int16_t(y), std::uint16_t(width), std::uint16_t(height), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL,
                          &white);
        const auto pid = std::uint32_t(::getpid());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_window, m_x->atom("_NET_WM_PID"),
                            XCB_ATOM_CARDINAL, 32, 1, &pid);
        m_gc = xcb_generate_id(c);
        xcb_create_gc(c, m_gc, m_window, XCB_GC_FOREGROUND, &white);
        xcb_map_window(c, m_window);
        xcb_flush(c);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start(250);
    }
    ~OwnTickingWindow() {
        m_timer.stop();
        xcb_free_gc(m_x->connection(), m_gc);
        xcb_destroy_window(m_x->connection(), m_window);
        xcb_flush(m_x->connection());
    }
    int ticks() const { return m_ticks; }

private:
    // Each tick one block goes dark and the one before it light again.
    void tick() {
        xcb_connection_t* c = m_x->connection();
        for (std::size_t i = 0; i < m_digits.size(); ++i) {
            const std::uint32_t colour =
                (std::size_t(m_ticks) % m_digits.size()) == i ? 0x202020 : 0xffffff;
            xcb_change_gc(c, m_gc, XCB_GC_FOREGROUND, &colour);
            const xcb_rectangle_t block{std::int16_t(m_digits[i].x), std::int16_t(m_digits[i].y),
                                        12, 16};
            xcb_poly_fill_rectangle(c, m_window, m_gc, 1, &block);
        }
        xcb_flush(c);
        ++m_ticks;
    }

    std::unique_ptr<X11Connection> m_x;
    std::vector<Block> m_digits;
    xcb_window_t m_window = 0;
    xcb_gcontext_t m_gc = 0;
    QTimer m_timer;
    int m_ticks = 0;
};

// The same through a real take: an xterm at the top left of an X server with the keyboard's
// focus, the pointer left at the bottom right, a recording window of this process over the
// xterm's lower right whose timer runs on, the command typed through the input stack.
TEST(TypingFocusTracker, ARecordedTerminalKeepsWhereItsCommandWasTyped) {
    test::XvfbServer* server = test::engineTestDisplay();
    if (!server) GTEST_SKIP() << "Xvfb is not installed";
    if (QStandardPaths::findExecutable(QStringLiteral("xterm")).isEmpty())
        GTEST_SKIP() << "xterm is not installed";
    test::ensureQtCoreApplication();
    QtCaptureRunLoop runLoop;
    test::EngineWorld world(server->display(), runLoop, qtCaptureMainQueue());
    CaptureEngine engine(world.environment);
    test::ScratchFolder folder;
    const auto package = folder.path / "Typed.vexelo";
    std::filesystem::create_directories(package);
    auto wait = [](double seconds) {
        test::pumpEventsUntil([] { return false; },
                              std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
    };

    QProcess terminal;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(server->display()));
    environment.insert(QStringLiteral("PS1"), QStringLiteral("$ "));
    terminal.setProcessEnvironment(environment);
    // A name of its own: a terminal of an earlier case may still be going.
    static int terminals = 0;
    const std::string name = fmt::format("vexelo-typing-{}-{}", ::getpid(), ++terminals);
    terminal.start(QStringLiteral("xterm"),
                   {"-geometry", "80x12+0+0", "-bg", "white", "-fg", "black", "-name",
                    QString::fromStdString(name), "-e", "sh"});
    ASSERT_TRUE(terminal.waitForStarted(5000));
    // No window manager: the keyboard goes where the focus is put, whatever the pointer, once
    // the window is mapped.
    ASSERT_EQ(
        server->xdotool("search --sync --onlyvisible --classname " + name + " windowfocus --sync"),
        0);
    ASSERT_EQ(server->xdotool("mousemove 1200 760"), 0);
    const auto x = X11Connection::open(server->display());
    ASSERT_TRUE(x);
    std::optional<X11ClientWindow> xterm;
    for (const X11ClientWindow& w : x11ClientWindows(*x).value_or(std::vector<X11ClientWindow>{}))
        if (w.wmInstance == name) xterm = w;
    ASSERT_TRUE(xterm);
    // Over the xterm's lower right and beside it: digits on the xterm and off it.
    const int ownX = xterm->width - 160, ownY = xterm->height - 60;
    const RectPayload own{double(ownX) / test::XvfbServer::width,
                          double(ownY) / test::XvfbServer::height, 320.0 / test::XvfbServer::width,
                          120.0 / test::XvfbServer::height};
    OwnTickingWindow recordingWindow(server->display(), ownX, ownY, 320, 120,
                                     {{20, 20}, {40, 20}, {60, 20}, {220, 80}, {240, 80}});
    wait(0.5);

    bool started = false;
    std::exception_ptr startError;
    CaptureContentFilter filter;
    filter.source = CaptureSourceType::display(0);
    filter.display = ShareableDisplay{0, {0, 0, test::XvfbServer::width, test::XvfbServer::height}};
    RecordingConfig config;
    config.frameRate = 30;
    config.audioMode = RecordingAudioInputMode::off;
    engine.startRecording(filter, config, package / "recording.mov", std::nullopt, std::nullopt,
                          {0, 0, double(test::XvfbServer::width), double(test::XvfbServer::height)},
                          "Typing", CaptureSourceType::display(0), [&](std::exception_ptr error) {
                              started = true;
                              startError = error;
                          });
    ASSERT_TRUE(test::pumpEventsUntil([&] { return started; }, std::chrono::seconds(10)));
    ASSERT_FALSE(startError);
    wait(1.5);
    // Through the input stack, as a hand on the keyboard types: 24 keys over about 1.7 s.
    QProcess typing;
    typing.setProcessEnvironment(environment);
    typing.start(QStringLiteral("xdotool"),
                 {"type", "--delay", "140", QString::fromStdString(typedCommand)});
    ASSERT_TRUE(test::pumpEventsUntil([&] { return typing.state() == QProcess::NotRunning; },
                                      std::chrono::seconds(20)));
    ASSERT_EQ(typing.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(typing.exitCode(), 0) << "the keys were not typed";
    wait(1.5);
    bool stopped = false;
    engine.stopRecording(
        [&](std::optional<std::filesystem::path>, std::exception_ptr) { stopped = true; });
    ASSERT_TRUE(test::pumpEventsUntil([&] { return stopped; }, std::chrono::seconds(30)));
    terminal.kill();
    terminal.waitForFinished(5000);

    EXPECT_GT(recordingWindow.ticks(), 12) << "the recording window's timer ran on";

    const auto sidecar =
        RecordingTelemetrySidecar::read(RecordingTelemetrySidecar::resolveURL(package));
    // The input stack is there when the engine's key capture started; the keys were typed, so
    // every one of them was captured.
    ASSERT_TRUE(engine.keyboardCaptureActiveAtRecordingStart())
        << "the key capture did not start on an X server with XInput 2";
    ASSERT_GE(sidecar.keyEvents.size(), typedCommand.size()) << "keys were lost";
    ASSERT_TRUE(sidecar.typingFocusEvents);
    ASSERT_FALSE(sidecar.typingFocusEvents->empty());
    // Every change the keys made is in the xterm, the window with the keyboard's focus; none is
    // in this process's own window, though its timer changed while the keys were typed.
    const double cell = 8.0;
    const RectPayload terminalArea{double(xterm->x - cell) / test::XvfbServer::width,
                                   double(xterm->y - cell) / test::XvfbServer::height,
                                   double(xterm->width + 2 * cell) / test::XvfbServer::width,
                                   double(xterm->height + 2 * cell) / test::XvfbServer::height};
    const TimelineNormalizedRect inTerminal{terminalArea.x, terminalArea.y, terminalArea.width,
                                            terminalArea.height};
    for (const auto& focus : *sidecar.typingFocusEvents) {
        EXPECT_TRUE(contains(inTerminal, focus.region)) << "outside the xterm at " << focus.t;
        EXPECT_FALSE(overlaps(focus.region, own)) << "on the recording window at " << focus.t;
    }
    const double duration = sidecar.recordingDuration.value_or(6.0);
    const auto points = SidecarResolver::activityPoints(sidecar);
    const double firstKey = sidecar.keyEvents.front().t, lastKey = sidecar.keyEvents.back().t;
    std::size_t framing = 0;
    std::string planned;
    for (const auto& segment :
         SidecarResolver::automaticZoomSegments(sidecar, points, {}, duration)) {
        planned +=
            fmt::format(" {:.2f}-{:.2f} at ({:.3f}, {:.3f}) side {:.3f};", segment.start,
                        segment.end, segment.region.x, segment.region.y, segment.region.width);
        if (segment.start < lastKey && segment.end > firstKey && segment.region.width < 1 &&
            segment.region.x < 0.05 && segment.region.y < 0.05)
            ++framing;
    }
    EXPECT_EQ(framing, 1u) << "one zoom over the typing (" << firstKey << " to " << lastKey
                           << " s), on the terminal's first lines; planned:" << planned;
}

}  // namespace zoom_target_resolver_tests
}  // namespace vexelo
