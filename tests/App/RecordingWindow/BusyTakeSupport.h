#pragma once

// Takes on the real capture engine with a busy picture, and what their movies are as a reader
// finds them.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../../Support/TestMedia.h"
#include "PulseAudioServer.h"
#include "RecordingWindowTestSupport.h"
#include "Vexelo/App/RecordingWindow/Views/RecordingWindow.h"
#include "Vexelo/App/RecordingWindow/Views/RecordingWindowScene.h"
#include "Vexelo/Capture/Sources/X11CaptureSourcePlatform.h"
#include "Vexelo/Editor/Playback/Media/PreviewAudioOutput.h"
#include "Vexelo/Platform/X11/X11Connection.h"

namespace vexelo::test {

// A project window the stop opens plays through the preview's sound output, which the
// application's end would close; a test program's application never ends. Closed on its thread
// once the sound server is held still, before the server goes: a sink left feeding crashed the
// program's exit in Qt's audio engine once in six runs.
struct SoundOutputClosedBeforeServer {
    PulseAudioServer* server;
    ~SoundOutputClosedBeforeServer() {
        EXPECT_TRUE(server->hold()) << "the sound server's last words were never read";
        PreviewAudioOutput::shared().shutDown();
    }
};

// A window over the whole screen showing new noise 20 times a second while it lives: every
// picture it shows differs everywhere from the last, and costs the encoder what a busy one does.
class NoiseWindow {
public:
    explicit NoiseWindow(const std::string& display) : m_x(X11Connection::open(display)) {
        xcb_connection_t* c = m_x->connection();
        const xcb_screen_t& screen = m_x->screen();
        m_width = screen.width_in_pixels;
        m_height = screen.height_in_pixels;
        m_window = xcb_generate_id(c);
        const std::uint32_t values[] = {0, 1};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, screen.root, 0, 0, m_width, m_height,
                          0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        m_gc = xcb_generate_id(c);
        xcb_create_gc(c, m_gc, m_window, 0, nullptr);
        xcb_map_window(c, m_window);
        xcb_flush(c);
        m_painter = std::thread([this, c, depth = screen.root_depth] {
            // Bands small enough for a server without big requests.
            constexpr int bandRows = 32;
            std::vector<std::uint32_t> band(std::size_t(m_width) * bandRows);
            std::uint32_t state = 0x9e3779b9u;
            while (!m_stop) {
                for (int top = 0; top < m_height; top += bandRows) {
                    const int rows = std::min(bandRows, m_height - top);
                    for (std::uint32_t& pixel : band) {
                        state ^= state << 13;
                        state ^= state >> 17;
                        state ^= state << 5;
                        pixel = state & 0xffffffu;
                    }
                    xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_window, m_gc,
                                  std::uint16_t(m_width), std::uint16_t(rows), 0, std::int16_t(top),
                                  0, depth, std::uint32_t(std::size_t(m_width) * rows * 4),
                                  reinterpret_cast<const std::uint8_t*>(band.data()));
                }
                xcb_flush(c);
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    }
    ~NoiseWindow() {
        m_stop = true;
        m_painter.join();
        xcb_free_gc(m_x->connection(), m_gc);
        xcb_destroy_window(m_x->connection(), m_window);
        xcb_flush(m_x->connection());
    }

private:
    std::unique_ptr<X11Connection> m_x;
    xcb_window_t m_window = 0;
    xcb_gcontext_t m_gc = 0;
    int m_width = 0;
    int m_height = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_painter;
};

using testmedia::commandOutput;

// What the movie is as a reader finds it: its length, and whether it is still in fragments or
// has its one index at the end.
struct MovieShape {
    double seconds = 0;
    bool fragmented = false;
    bool indexed = false;
};

inline MovieShape movieShape(const std::filesystem::path& movie) {
    MovieShape shape;
    shape.seconds = std::atof(commandOutput("ffprobe -v error -show_entries format=duration -of "
                                            "csv=p=0 '" +
                                            movie.string() + "' 2>/dev/null")
                                  .c_str());
    const std::string boxes = commandOutput("ffprobe -v trace '" + movie.string() +
                                            "' 2>&1 | grep -o \"type:'mo[ov][vf]'\"");
    shape.fragmented = boxes.find("type:'moof'") != std::string::npos;
    shape.indexed = boxes.find("type:'moov'") != std::string::npos;
    return shape;
}

// A recording window whose engine records the sources of `display` for real, with `fixture`'s
// settings and bus.
inline RecordingWindow* openRealTakeWindow(RecordingWindowFixture& fixture,
                                           const std::string& display,
                                           const CaptureEngine::Environment& engine,
                                           const RecordingWindowServices& services = {}) {
    return qobject_cast<RecordingWindow*>(openRecordingWindowScene(services, [&] {
        RecordingWindowEnvironment environment = fixture.environment();
        environment.captureEngine = std::make_unique<CaptureEngine>(engine);
        useSourceProvider(environment,
                          CaptureSourceProvider::create(
                              std::make_shared<X11CaptureSourcePlatform>(display, std::string{})));
        return environment;
    }));
}

}  // namespace vexelo::test
