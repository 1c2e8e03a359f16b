/*
 * Gives the picker's tests one QApplication for the whole process, sample display and window items
 * with predictable titles and frames, and a capture platform that answers without any window
 * system. The application asks for the private server first and picks its Qt platform from the
 * answer, so a test calls pickerApplication before it builds a widget. Cases that need real
 * windows test the same server pointer and skip when it is null.
 */
#pragma once

// The picker's tests run their widgets on a private X server when Xvfb is there, so that the
// windows they list are real ones; else offscreen, where the X cases skip.

#include <QApplication>
#include <atomic>
#include <memory>

#include "Vexelo/Capture/Sources/CaptureSourceItem.h"
#include "Vexelo/Capture/Sources/CaptureSourcePlatform.h"
#include "XvfbServer.h"

namespace vexelo::test {

inline XvfbServer* pickerXServer() {
    // Decided once per process, and a null answer is kept as well, so callers test the pointer
    // before using it.
    static XvfbServer* server = XvfbServer::isInstalled() ? sharedXvfbServer() : nullptr;
    return server;
}

inline QApplication& pickerApplication() {
    // QApplication keeps a reference to argc and the argv pointers for its whole life, so these
    // are statics rather than locals.
    static int argc = 1;
    static char name[] = "AppSourcePickerTests";
    static char* argv[] = {name, nullptr};
    static auto* app = [] {
        if (XvfbServer* server = pickerXServer()) {
            // Qt reads both variables while QApplication is being constructed; set any later, they
            // would have no effect.
            qputenv("DISPLAY", QByteArray::fromStdString(server->display()));
            qputenv("QT_QPA_PLATFORM", "xcb");
        } else {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        auto* made = new QApplication(argc, argv);
        // Otherwise closing a test's last visible window would ask the shared application to quit.
        made->setQuitOnLastWindowClosed(false);
        return made;
    }();
    return *app;
}

inline CaptureSourceItem pickerDisplay(std::uint32_t number) {
    CaptureSourceItem item;
    item.id = CaptureSourceType::display(number);
    item.title = "Display " + std::to_string(number);
    item.frame = {0, 0, 1920, 1080};
    return item;
}

inline CaptureSourceItem pickerWindow(std::uint32_t number) {
    CaptureSourceItem item;
    item.id = CaptureSourceType::window(number);
    item.title = "Window " + std::to_string(number);
    item.frame = {40, 40, 800, 600};
    item.appName = "Editor";
    return item;
}

// One display and nothing else; counts the listings asked of it.
class CountingSourcePlatform final : public CaptureSourcePlatform {
public:
    // Atomic, so a listing made on another thread can be counted while the test reads it.
    std::atomic<int> listings{0};
    std::optional<ShareableContent> shareableContent() override {
        ++listings;
        ShareableContent content;
        content.displays.push_back({1, {0, 0, 1280, 800}});
        return content;
    }
    std::vector<ScreenDescription> screens() override { return {{1, {0, 0, 1280, 800}, "One"}}; }
    std::optional<bool> isWindowMinimized(const ShareableWindow&) override { return false; }
    bool windowServerKnows(std::uint32_t) override { return true; }
    std::optional<QImage> screenshot(const CaptureContentFilter&, int, int) override {
        return std::nullopt;
    }
    std::string ownBundleIdentifier() override { return "vexelo.tests"; }
};

}  // namespace vexelo::test
