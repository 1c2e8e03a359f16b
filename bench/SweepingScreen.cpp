// Xlib's macros (Status, None, Bool...) stay in this file.
#include "SweepingScreen.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>

#include "ServerProcess.h"

namespace vexelo::bench {

// Forks: the caller gets fork's result at once, before the window exists, while the child draws in
// an endless loop and never returns from here.
pid_t startSweepingScreen(const std::string& displayName, int width, int height) {
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    test::endWithParent(parent);
    Display* display = XOpenDisplay(displayName.c_str());
    // Leaves without running the exit handlers or flushing the stdio buffers copied from the
    // parent.
    if (!display) ::_exit(1);
    const int screen = DefaultScreen(display);
    const Window window =
        XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, unsigned(width),
                            unsigned(height), 0, 0, BlackPixel(display, screen));
    XMapWindow(display, window);
    const GC gc = XCreateGC(display, window, 0, nullptr);
    const int barHeight = height / 12;
    for (std::uint32_t frame = 0;; ++frame) {
        for (int bar = 0; bar < 12; ++bar) {
            XSetForeground(display, gc,
                           (frame * 2654435761u + std::uint32_t(bar) * 40503u) & 0xFFFFFF);
            // Each bar steps 7 pixels right per frame and wraps: at width 1920, bar 11 goes from
            // 1760 to 1 at frame 23. Nothing clears the window, so earlier colours trail behind.
            XFillRectangle(display, window, gc,
                           int((frame * 7 + std::uint32_t(bar) * 160) % std::uint32_t(width)),
                           bar * barHeight, 160, unsigned(barHeight));
        }
        const double t = frame / 60.0;
        // The sines keep the pointer between 14% and 86% of the width.
        XTestFakeMotionEvent(display, screen, int(width * (0.5 + 0.36 * std::sin(t * 0.7))),
                             int(height * (0.5 + 0.37 * std::sin(t * 1.1))), CurrentTime);
        XFlush(display);
        ::usleep(16'666);
    }
}

}  // namespace vexelo::bench
