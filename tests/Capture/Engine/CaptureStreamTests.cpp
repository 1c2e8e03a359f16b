/*
 * Runs capture streams against a private X server and checks the pictures, sound buffers, time
 * stamps and counts they deliver. The fixture starts the server and draws plain coloured windows
 * over its own X connection, while a stream is handed the display's name. Tests that look at
 * frames add a StreamCollector as output, start and stop the stream through runStream, then run an
 * empty block through the dispatch queue before reading what was kept. Deliveries come in on other
 * threads than the test's, so the collector's mutex guards what both sides touch. Colours are
 * compared as Y, Cb and Cr, the form the frames are asked for in.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include "PulseAudioServer.h"
#include "Vexelo/Capture/Devices/SerialDispatchQueue.h"
#include "Vexelo/Capture/Engine/CaptureStream.h"
#include "Vexelo/Platform/X11/X11Connection.h"
#include "XvfbServer.h"

namespace vexelo {
namespace {

struct StreamDelivery {
    CaptureSampleBuffer sample;
    CaptureStreamOutputType type;
    // Label of the known queue that was current at delivery; empty when the callback ran on none
    // of the queues given to the collector, which makes the tests' label checks fail.
    std::string queue;
};

// Keeps what the stream delivers, with the queue it arrived on.
class StreamCollector : public CaptureStreamOutput {
public:
    explicit StreamCollector(std::vector<std::shared_ptr<SerialDispatchQueue>> queues)
        : m_queues(std::move(queues)) {}

    void didOutputSampleBuffer(CaptureStream&, const CaptureSampleBuffer& sample,
                               CaptureStreamOutputType type) override {
        std::string queue;
        for (const auto& q : m_queues)
            if (q->isCurrent()) queue = q->label();
        // Taken after the queue lookup, which reads only m_queues, set once by the constructor.
        // From here on the deliveries and the newest picture change together.
        std::lock_guard lock(m_mutex);
        // Frames are pooled: holding every one would starve the stream, so only the newest
        // keeps its picture.
        if (type == CaptureStreamOutputType::screen) {
            // Earlier screen samples are rebuilt with a null picture but keep their timing and
            // frame info, so tests can still count them, check their status and compare their
            // stamps after the run.
            for (auto& d : m_deliveries)
                if (d.type == type && d.sample.imageBuffer())
                    d.sample = CaptureSampleBuffer(std::shared_ptr<const CapturePixelBuffer>{},
                                                   d.sample.timing(), d.sample.frameInfo());
            m_lastImage = sample.imageBuffer();
        }
        // Added after the loop above, so the new sample is not stripped along with the older ones.
        m_deliveries.push_back({sample, type, queue});
        m_arrived.notify_all();
    }

    // Waits until at least `count` deliveries of `type` have come, or `timeout` has passed.
    void waitForDeliveries(CaptureStreamOutputType type, std::size_t count,
                           std::chrono::milliseconds timeout) {
        std::unique_lock lock(m_mutex);
        // The count is checked before the first sleep and again on each wake-up, so a count
        // already reached returns at once. A timeout is not reported: callers must check the
        // number of deliveries themselves.
        m_arrived.wait_for(lock, timeout, [&] {
            return std::size_t(std::count_if(
                       m_deliveries.begin(), m_deliveries.end(),
                       [&](const StreamDelivery& d) { return d.type == type; })) >= count;
        });
    }

    std::shared_ptr<const CapturePixelBuffer> lastImage() {
        std::lock_guard lock(m_mutex);
        return m_lastImage;
    }

    // Returns a list built under the lock, in order of arrival, so a caller can walk it without
    // holding the mutex while more samples come in. Of the screen samples, only the newest can
    // still carry a picture.
    std::vector<StreamDelivery> deliveries(CaptureStreamOutputType type) {
        std::lock_guard lock(m_mutex);
        std::vector<StreamDelivery> of;
        for (const auto& d : m_deliveries)
            if (d.type == type) of.push_back(d);
        return of;
    }

private:
    std::vector<std::shared_ptr<SerialDispatchQueue>> m_queues;
    // Guards m_deliveries and m_lastImage.
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<StreamDelivery> m_deliveries;
    std::shared_ptr<const CapturePixelBuffer> m_lastImage;
};

// Turns the asynchronous start or stop into a blocking call and returns the error given to the
// completion, nullopt meaning success. The completion refers to the local promise, so it has to be
// called before this returns, and once only: a second set_value would throw. If it is never
// called, the wait has no timeout.
std::optional<CaptureStreamError> runStream(CaptureStream& stream, bool start) {
    std::promise<std::optional<CaptureStreamError>> done;
    auto completion = [&](std::optional<CaptureStreamError> error) { done.set_value(error); };
    if (start)
        stream.startCapture(completion);
    else
        stream.stopCapture(completion);
    return done.get_future().get();
}

CaptureStreamConfiguration streamConfiguration(int width, int height) {
    CaptureStreamConfiguration configuration;
    configuration.width = width;
    configuration.height = height;
    // One thirtieth of a second, about 33 ms a frame. The tests' sleeps and frame counts build on
    // it: 300 ms is roughly nine frames.
    configuration.minimumFrameInterval = MediaTime{1, 30};
    configuration.queueDepth = 5;
    // Two planes, luma and then paired chroma, in video range: black is Y 16 rather than 0, which
    // is what the brightness checks expect.
    configuration.pixelFormat = CapturePixelFormat::yuv420vBiPlanar;
    configuration.scalesToFit = true;
    // Without a drawn pointer, no sampled pixel can fall on the cursor instead of a window or the
    // desktop.
    configuration.showsCursor = false;
    return configuration;
}

CaptureContentFilter wholeDisplay() {
    CaptureContentFilter filter;
    filter.display = ShareableDisplay{
        0, CaptureSourceRect{0, 0, test::XvfbServer::width, test::XvfbServer::height}};
    return filter;
}

// The Y, Cb and Cr of the pixel at (x, y) of a bi-planar frame.
std::array<int, 3> streamPixel(const CapturePixelBuffer& image, int x, int y) {
    const auto& luma = image.plane(0);
    const auto& chroma = image.plane(1);
    // Chroma has half the resolution both ways, so four pixels share one Cb, Cr pair. Halving y
    // picks the row; clearing the lowest bit of x gives the pair's first byte, as a pair is two
    // bytes wide. For (125, 100) that is row 50, bytes 124 and 125. Rows are stepped by
    // bytesPerRow, which may exceed the picture's width. The point must lie inside the frame, as
    // nothing here checks it.
    const std::uint8_t* uv = chroma.data + std::size_t(y / 2) * chroma.bytesPerRow + (x & ~1);
    return {luma.data[std::size_t(y) * luma.bytesPerRow + x], uv[0], uv[1]};
}

class CaptureStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip or a fatal failure in SetUp also keeps the test body from running, so the bodies
        // can use m_xvfb and m_x without checking them.
        if (!test::XvfbServer::isInstalled()) GTEST_SKIP() << "Xvfb is not installed";
        m_xvfb = test::XvfbServer::start();
        ASSERT_TRUE(m_xvfb);
        m_x = X11Connection::open(m_xvfb->display());
        ASSERT_TRUE(m_x);
    }

    // A mapped window of one colour (0xRRGGBB) with no window manager to move it.
    xcb_window_t colouredWindow(int x, int y, int width, int height, std::uint32_t colour) {
        xcb_connection_t* c = m_x->connection();
        const xcb_window_t window = xcb_generate_id(c);
        // The values must follow the order of the mask bits: back pixel first, then
        // override-redirect, where 1 keeps a window manager from taking the window over.
        const std::uint32_t values[] = {colour, 1};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, m_x->root(), std::int16_t(x),
                          std::int16_t(y), std::uint16_t(width), std::uint16_t(height), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(c, window);
        xcb_flush(c);
        xcb_aux_sync();
        return window;
    }
    // A round trip to the server. X handles a connection's requests in order, so once this reply
    // is in, the window requests sent before it have been carried out; a flush alone only sends
    // them. The reply is allocated by xcb and is the caller's to free.
    void xcb_aux_sync() {
        free(xcb_get_input_focus_reply(m_x->connection(), xcb_get_input_focus(m_x->connection()),
                                       nullptr));
    }
    void moveWindow(xcb_window_t window, int x, int y) {
        // X before y, again in the order of the mask bits.
        const std::uint32_t values[] = {std::uint32_t(x), std::uint32_t(y)};
        xcb_configure_window(m_x->connection(), window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y,
                             values);
        xcb_flush(m_x->connection());
        xcb_aux_sync();
    }

    // Declared before the connection, so it is destroyed after it: m_x closes while the server is
    // still up.
    std::unique_ptr<test::XvfbServer> m_xvfb;
    std::unique_ptr<X11Connection> m_x;
};

TEST_F(CaptureStreamTest, DisplayFramesAndBothAudioTapsArriveOnTheirQueues) {
    if (!test::PulseAudioServer::isInstalled()) GTEST_SKIP() << "PulseAudio is not installed";
    auto pulse = test::PulseAudioServer::start();
    ASSERT_TRUE(pulse);
    colouredWindow(100, 100, 300, 200, 0xFF0000);
    // Something playing, for the sink's monitor to hear.
    ASSERT_EQ(std::system("pactl load-module module-sine sink=vexelo_null frequency=1000 "
                          ">/dev/null 2>&1"),
              0);

    // Half the display's 1280 pixels across, so a point on the display is found at half its
    // coordinates in the frame.
    CaptureStreamConfiguration configuration = streamConfiguration(640, 400);
    configuration.capturesAudio = true;
    configuration.captureMicrophone = true;
    // Two queues with different labels, so that a sample delivered on the wrong one shows up in
    // StreamDelivery::queue.
    auto screenQueue = std::make_shared<SerialDispatchQueue>("com.kelvar.capture");
    auto audioQueue = std::make_shared<SerialDispatchQueue>("com.kelvar.audio");
    auto collector = std::make_shared<StreamCollector>(
        std::vector<std::shared_ptr<SerialDispatchQueue>>{screenQueue, audioQueue});
    auto stream = CaptureStream::create(wholeDisplay(), configuration, {}, m_xvfb->display());
    stream->addStreamOutput(collector, CaptureStreamOutputType::screen, screenQueue);
    stream->addStreamOutput(collector, CaptureStreamOutputType::audio, audioQueue);
    stream->addStreamOutput(collector, CaptureStreamOutputType::microphone, audioQueue);
    // The same output cannot be added twice for the screen; the second attempt throws at once
    // instead of doubling the deliveries.
    EXPECT_THROW(stream->addStreamOutput(collector, CaptureStreamOutputType::screen, screenQueue),
                 CaptureStreamError);

    // Together with `after`, brackets the run: a frame's stamp has to lie strictly between the
    // two, which also shows that stamps are on the host clock.
    const HostTime before = captureHostTimeNow();
    ASSERT_EQ(runStream(*stream, true), std::nullopt);
    EXPECT_TRUE(stream->isRunning());
    // A second of capture, longer where a loaded machine delivers the frames and buffers late.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    collector->waitForDeliveries(CaptureStreamOutputType::screen, 20, std::chrono::seconds(15));
    collector->waitForDeliveries(CaptureStreamOutputType::microphone, 3, std::chrono::seconds(15));
    ASSERT_EQ(runStream(*stream, false), std::nullopt);
    EXPECT_FALSE(stream->isRunning());
    // Run after the stop, an empty block on a serial queue returns once the deliveries queued
    // ahead of it are done. Without it, late samples could be missing from the lists read below
    // and the count would not match the stream's statistics.
    screenQueue->sync([] {});
    audioQueue->sync([] {});
    const HostTime after = captureHostTimeNow();

    const auto frames = collector->deliveries(CaptureStreamOutputType::screen);
    EXPECT_GE(frames.size(), 20u);
    std::optional<HostTime> previous;
    for (const auto& frame : frames) {
        EXPECT_EQ(frame.queue, "com.kelvar.capture");
        EXPECT_EQ(frame.sample.frameInfo().status, std::int64_t(CaptureFrameStatus::complete));
        ASSERT_TRUE(frame.sample.frameInfo().contentRect);
        // The content rectangle is in the display's own pixels, not in those of the 640-pixel
        // output.
        EXPECT_EQ(frame.sample.frameInfo().contentRect->width, 1280);
        const auto pts = frame.sample.presentationTimeStamp();
        ASSERT_TRUE(pts);
        EXPECT_GT(*pts, before);
        EXPECT_LT(*pts, after);
        if (previous) {
            EXPECT_GT(*pts, *previous);
        }
        previous = pts;
    }
    const auto image = collector->lastImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 640);
    EXPECT_EQ(image->height(), 400);
    EXPECT_EQ(image->pixelFormat(), CapturePixelFormat::yuv420vBiPlanar);
    // The red window, halved: its middle at (125, 100). Video-range red is Y 81, Cr 240.
    const auto red = streamPixel(*image, 125, 100);
    EXPECT_NEAR(red[0], 81, 6);
    EXPECT_GT(red[2], 220);
    // This is (1000, 700) on the display, well clear of the red window, which ends at (400, 300).
    const auto black = streamPixel(*image, 500, 350);
    EXPECT_NEAR(black[0], 16, 3);
    const CaptureStreamStatistics statistics = stream->statistics();
    // Holds only because the stream is stopped and the queue drained: each frame counted as
    // delivered has reached the collector by now.
    EXPECT_EQ(statistics.framesDelivered, std::int64_t(frames.size()));

    // The test server's microphone is a sine of amplitude 0.5.
    const auto microphone = collector->deliveries(CaptureStreamOutputType::microphone);
    ASSERT_GE(microphone.size(), 3u);
    float loudest = 0;
    for (const auto& buffer : microphone) {
        EXPECT_EQ(buffer.queue, "com.kelvar.audio");
        ASSERT_TRUE(buffer.sample.audioBuffer());
        EXPECT_EQ(buffer.sample.audioBuffer()->channels, 2);
        EXPECT_EQ(buffer.sample.audioBuffer()->sampleRate, 48000);
        // One float per channel and frame: 480 frames would make 960 samples.
        EXPECT_EQ(buffer.sample.audioBuffer()->samples.size(),
                  std::size_t(buffer.sample.audioBuffer()->frames) * 2);
        // Only positive peaks count, as the maximum starts at 0 and takes no absolute value. For a
        // sine that is enough, its peaks being alike on both sides.
        for (float v : buffer.sample.audioBuffer()->samples) loudest = std::max(loudest, v);
        // Looser than for frames: a microphone buffer may be stamped up to a second before the
        // start.
        EXPECT_GT(*buffer.sample.presentationTimeStamp(), before - HostTime::fromSeconds(1));
    }
    EXPECT_NEAR(loudest, 0.5f, 0.05f);
    // A null sink's monitor hears its sine only now and then under load, so its buffers are
    // checked for their shape when they come, not counted.
    for (const auto& buffer : collector->deliveries(CaptureStreamOutputType::audio)) {
        EXPECT_EQ(buffer.queue, "com.kelvar.audio");
        ASSERT_TRUE(buffer.sample.audioBuffer());
        EXPECT_EQ(buffer.sample.audioBuffer()->channels, 2);
    }
}

TEST_F(CaptureStreamTest, AWindowThatMovesStaysFramed) {
    const xcb_window_t window = colouredWindow(50, 60, 200, 120, 0x0000FF);
    // Created second, so it stands above the blue window. A move changes only the position, not
    // the stacking, so at (750, 420) the blue window is wholly hidden by the red one.
    colouredWindow(700, 400, 300, 200, 0xFF0000);
    CaptureContentFilter filter;
    // The frame given here is only the starting place. The window moves later without the filter
    // being updated, so the stream has to follow it by itself.
    filter.window = ShareableWindow{window, std::string("blue"), {50, 60, 200, 120}, true, {}};
    auto queue = std::make_shared<SerialDispatchQueue>("com.kelvar.capture");
    auto collector =
        std::make_shared<StreamCollector>(std::vector<std::shared_ptr<SerialDispatchQueue>>{queue});
    auto stream =
        CaptureStream::create(filter, streamConfiguration(200, 120), {}, m_xvfb->display());
    stream->addStreamOutput(collector, CaptureStreamOutputType::screen, queue);
    ASSERT_EQ(runStream(*stream, true), std::nullopt);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Onto the red window, then half off the screen.
    moveWindow(window, 750, 420);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    moveWindow(window, 1180, 740);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(runStream(*stream, false), std::nullopt);
    queue->sync([] {});

    const auto frames = collector->deliveries(CaptureStreamOutputType::screen);
    // Three waits of 300 ms make about 27 frames at 30 a second; 15 leaves room for a slow
    // machine.
    ASSERT_GE(frames.size(), 15u);
    for (const auto& frame : frames)
        EXPECT_EQ(frame.sample.frameInfo().status, std::int64_t(CaptureFrameStatus::complete));
    // The last frame, taken half off the screen and over the red window: blue everywhere
    // (Y 41, Cb 240).
    const auto image = collector->lastImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 200);
    // With the window's corner at (1180, 740), these columns lie at 1190, 1280 and 1370 on a
    // screen whose last column is 1279. The last two points are therefore off the screen and could
    // not come from a grab of the display.
    for (auto [x, y] : {std::pair{10, 10}, std::pair{100, 60}, std::pair{190, 110}}) {
        const auto pixel = streamPixel(*image, x, y);
        EXPECT_NEAR(pixel[0], 41, 6) << x << "," << y;
        EXPECT_GT(pixel[1], 220) << x << "," << y;
    }
}

TEST_F(CaptureStreamTest, AnAreaOfTheDisplayIsCapturedAtItsOwnSize) {
    colouredWindow(400, 300, 100, 100, 0x00FF00);
    // A width and height of 0 leave the size open; the frames are then expected to take that of
    // the source rectangle.
    CaptureStreamConfiguration configuration = streamConfiguration(0, 0);
    // The green window covers 400 to 500 across and 300 to 400 down; this rectangle adds 20 pixels
    // on every side.
    configuration.sourceRect = CaptureFrameRect{380, 280, 140, 140};
    auto queue = std::make_shared<SerialDispatchQueue>("com.kelvar.capture");
    auto collector =
        std::make_shared<StreamCollector>(std::vector<std::shared_ptr<SerialDispatchQueue>>{queue});
    auto stream = CaptureStream::create(wholeDisplay(), configuration, {}, m_xvfb->display());
    stream->addStreamOutput(collector, CaptureStreamOutputType::screen, queue);
    ASSERT_EQ(runStream(*stream, true), std::nullopt);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(runStream(*stream, false), std::nullopt);
    queue->sync([] {});
    ASSERT_TRUE(collector->lastImage());
    // The reference stays valid because the collector still holds the picture: the stream has
    // stopped and its queue is drained, so no newer frame can replace it.
    const CapturePixelBuffer& image = *collector->lastImage();
    EXPECT_EQ(image.width(), 140);
    EXPECT_EQ(image.height(), 140);
    // Green (Y 145) in the middle, the black desktop in the 20-pixel margin.
    EXPECT_NEAR(streamPixel(image, 70, 70)[0], 145, 6);
    EXPECT_NEAR(streamPixel(image, 6, 6)[0], 16, 3);
}

// The display server stops answering for a while, as a busy machine's does: the grab waiting on
// it falls behind its ticks.
TEST_F(CaptureStreamTest, AGrabHeldUpCatchesUpAndOnlyALongStallLosesFrames) {
    auto queue = std::make_shared<SerialDispatchQueue>("com.kelvar.capture");
    auto collector =
        std::make_shared<StreamCollector>(std::vector<std::shared_ptr<SerialDispatchQueue>>{queue});
    auto stream =
        CaptureStream::create(wholeDisplay(), streamConfiguration(640, 400), {}, m_xvfb->display());
    stream->addStreamOutput(collector, CaptureStreamOutputType::screen, queue);
    ASSERT_EQ(runStream(*stream, true), std::nullopt);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // SIGSTOP freezes the server process, so requests to it go unanswered until SIGCONT. The half
    // second afterwards gives the grab time to work through its backlog. A failed ASSERT in here
    // leaves only the lambda, not the test.
    const auto stall = [&](std::chrono::milliseconds length) {
        ASSERT_EQ(::kill(m_xvfb->pid(), SIGSTOP), 0);
        std::this_thread::sleep_for(length);
        ASSERT_EQ(::kill(m_xvfb->pid(), SIGCONT), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    };
    // Four ticks behind: every one still gets its frame. A machine busy enough can hold the grab
    // well past the stall (once seen: some 400 ms beside two builds); the frames' stamps show how
    // long it was held, and only the ticks past the catch-up limit by then may go.
    const std::size_t beforeStall = collector->deliveries(CaptureStreamOutputType::screen).size();
    // Needed by the loop below, which starts at beforeStall - 1: with no frames, that unsigned
    // value would wrap round.
    ASSERT_GT(beforeStall, 0u);
    stall(std::chrono::milliseconds(120));
    double longestWait = 0;
    std::optional<HostTime> before;
    const auto frames = collector->deliveries(CaptureStreamOutputType::screen);
    // Starts at the last frame counted before the stall, so the gap across the stall is among
    // those measured.
    for (std::size_t i = beforeStall - 1; i < frames.size(); ++i) {
        const auto pts = frames[i].sample.presentationTimeStamp();
        ASSERT_TRUE(pts);
        if (before) longestWait = std::max(longestWait, (*pts - *before).seconds());
        before = pts;
    }
    // Counts drops since the stream's start; it is subtracted later to leave only those of the
    // second stall.
    const std::int64_t droppedByTheFirst = stream->statistics().framesDroppedAtGrab;
    const double interval = 1.0 / 30;
    // The gap less one normal interval is the time the grab was held, and 0.25 s of that is caught
    // up. A gap of 0.4 s leaves about 0.117 s, or 3.5 ticks, so up to 4 drops are accepted. A gap
    // near 0.15 s gives a negative value, and no drop is accepted.
    const double pastLimit = longestWait - interval - 0.25;
    if (pastLimit <= interval / 2)
        EXPECT_EQ(droppedByTheFirst, 0) << "held " << longestWait << " s";
    else
        EXPECT_LE(droppedByTheFirst, int(pastLimit / interval) + 1)
            << "held " << longestWait << " s";
    // 900 ms behind, of which a quarter of a second is caught up: about 20 of 27 ticks lost.
    stall(std::chrono::milliseconds(900));
    ASSERT_EQ(runStream(*stream, false), std::nullopt);
    queue->sync([] {});
    const CaptureStreamStatistics statistics = stream->statistics();
    EXPECT_GE(statistics.framesDroppedAtGrab - droppedByTheFirst, 10);
    // Below the 27 ticks of the stall, so losing the whole backlog fails too.
    EXPECT_LE(statistics.framesDroppedAtGrab - droppedByTheFirst, 26);
    std::optional<HostTime> previous;
    for (const auto& frame : collector->deliveries(CaptureStreamOutputType::screen)) {
        const auto pts = frame.sample.presentationTimeStamp();
        ASSERT_TRUE(pts);
        if (previous) {
            // Strictly later: frames made while catching up must neither share a stamp nor go back
            // in time.
            EXPECT_GT(*pts, *previous);
        }
        previous = pts;
    }
}

TEST_F(CaptureStreamTest, AStopWhileTheStreamStartsStopsItWithoutAnError) {
    // A settings change restarts the setup preview at once: its stop can come before the
    // stream it stops has finished opening.
    for (int round = 0; round < 5; ++round) {
        // Names the round in a failure message. Which of start and stop gets ahead depends on
        // thread timing, so several rounds give the overlap more chances to happen.
        SCOPED_TRACE(round);
        auto queue = std::make_shared<SerialDispatchQueue>("com.kelvar.capture");
        auto collector = std::make_shared<StreamCollector>(
            std::vector<std::shared_ptr<SerialDispatchQueue>>{queue});
        auto stream = CaptureStream::create(wholeDisplay(), streamConfiguration(320, 200), {},
                                            m_xvfb->display());
        stream->addStreamOutput(collector, CaptureStreamOutputType::screen, queue);
        std::promise<std::optional<CaptureStreamError>> started;
        // Not waited for here, so the stop on the next line can overtake it.
        stream->startCapture([&](std::optional<CaptureStreamError> e) { started.set_value(e); });
        EXPECT_EQ(runStream(*stream, false), std::nullopt);
        // An overtaken start still calls its completion, and without an error. Waiting for it also
        // keeps the promise alive until the callback has used it.
        EXPECT_EQ(started.get_future().get(), std::nullopt);
        EXPECT_FALSE(stream->isRunning());
        // Stopped, it can start again.
        ASSERT_EQ(runStream(*stream, true), std::nullopt);
        EXPECT_TRUE(stream->isRunning());
        ASSERT_EQ(runStream(*stream, false), std::nullopt);
    }
}

TEST_F(CaptureStreamTest, StartsThatCannotWorkFailAndOpenNothing) {
    struct Case {
        const char* name;
        CaptureContentFilter filter;
        MediaTime interval;
    };
    CaptureContentFilter goneWindow;
    // An id that none of the windows made by this test has.
    goneWindow.window = ShareableWindow{0x7FFFFF, std::nullopt, {}, true, {}};
    CaptureContentFilter offScreen;
    // Begins at column 1280, just right of the screen's last one, so no part of it can be grabbed.
    offScreen.display = ShareableDisplay{9, CaptureSourceRect{1280, 0, 1280, 800}};
    const Case cases[] = {
        {"a frame rate of 0", wholeDisplay(), MediaTime{1, 0}},
        {"a negative frame interval", wholeDisplay(), MediaTime{-1, 30}},
        {"a window that is not there", goneWindow, MediaTime{1, 30}},
        {"a display beyond the screen", offScreen, MediaTime{1, 30}},
    };
    for (const Case& c : cases) {
        CaptureStreamConfiguration configuration = streamConfiguration(320, 200);
        configuration.minimumFrameInterval = c.interval;
        // Creating the stream accepts even these settings; the failure is expected from the start,
        // as an error passed to the completion and not as an exception.
        auto stream = CaptureStream::create(c.filter, configuration, {}, m_xvfb->display());
        EXPECT_TRUE(runStream(*stream, true).has_value()) << c.name;
        EXPECT_FALSE(stream->isRunning()) << c.name;
    }
    // streamConfiguration does not set capturesAudio, so this stream captures no sound. Adding an
    // audio output is then refused with an exception right away, before any start.
    auto silent =
        CaptureStream::create(wholeDisplay(), streamConfiguration(320, 200), {}, m_xvfb->display());
    auto queue = std::make_shared<SerialDispatchQueue>("com.kelvar.audio");
    EXPECT_THROW(silent->addStreamOutput(std::make_shared<StreamCollector>(
                                             std::vector<std::shared_ptr<SerialDispatchQueue>>{}),
                                         CaptureStreamOutputType::audio, queue),
                 CaptureStreamError);
}

}  // namespace
}  // namespace vexelo
