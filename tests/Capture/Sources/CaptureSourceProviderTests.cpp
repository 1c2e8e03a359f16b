/*
 * Runs CaptureSourceProvider against a real X server. A scene creates windows through its own xcb
 * connection, the provider finds them through a platform that is given the display's name, and the
 * cases compare the provider's lists, thumbnails and filters with what the scene set up. Results
 * arrive through callbacks, so a case starts a refresh or a thumbnail and then pumps Qt events
 * until its flag is set. The server is shared between cases, so each scene has to leave it empty.
 * The cases at the end use a display name nothing answers at and need no scene.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QColor>
#include <algorithm>

#include "Vexelo/Capture/Sources/CaptureSourceProvider.h"
#include "Vexelo/Capture/Sources/X11CaptureSourcePlatform.h"
#include "XvfbServer.h"

namespace vexelo {
namespace {

using test::XvfbServer;

// Windows of known titles, sizes, colours and owners on a private X server, listed in the
// root window's _NET_CLIENT_LIST as a window manager would.
class SourceScene {
public:
    // Filled by position in the cases, so the order of the fields matters. Trailing fields may be
    // left out: {"Plain", 600, 100, 300, 250, 0x00FFFF} is a mapped window with no class and no
    // pid.
    struct WindowLook {
        std::string title;
        int x, y, width, height;
        std::uint32_t colour;  // 0xRRGGBB
        std::optional<std::string> wmClass;
        bool mapped = true;
        // Only writes the hidden state property. It does not unmap the window, so a minimised
        // window is described with mapped = false and hidden = true.
        bool hidden = false;
        // 0 leaves _NET_WM_PID unset, as for a program that does not tell its pid.
        std::uint32_t pid = 0;
    };

    explicit SourceScene(const std::string& display) {
        m_c = xcb_connect(display.c_str(), nullptr);
        // The first screen of the server. The pointer leads into the connection's own setup data,
        // so it is valid only until xcb_disconnect.
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
    }
    // The server is the program's: the windows and the client list go with the scene, and the
    // round trip makes sure they are gone before the next case looks.
    ~SourceScene() {
        // Disconnecting would remove the windows too, but it has no reply to wait for. Destroying
        // them by request lets sync() confirm it.
        for (const xcb_window_t w : m_clients) xcb_destroy_window(m_c, w);
        xcb_delete_property(m_c, m_screen->root, atom("_NET_CLIENT_LIST"));
        sync();
        xcb_disconnect(m_c);
    }

    // Sets the properties before the window is mapped and listed, so nobody who finds it in the
    // client list sees it half described. The final round trip means the server has handled
    // everything by the time the id is returned, and a provider on another connection will see the
    // window.
    xcb_window_t add(const WindowLook& look) {
        const xcb_window_t w = xcb_generate_id(m_c);
        // The values must follow the order of the mask's bits: background pixel first, then
        // override-redirect, which stays 0 as for an ordinary managed window. The colour is used
        // directly as a pixel value, which relies on a root visual laid out as 0xRRGGBB.
        const std::uint32_t values[] = {look.colour, 0};
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, w, m_screen->root, std::int16_t(look.x),
                          std::int16_t(look.y), std::uint16_t(look.width),
                          std::uint16_t(look.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          m_screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
                          values);
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_NAME"),
                            atom("UTF8_STRING"), 8, std::uint32_t(look.title.size()),
                            look.title.data());
        if (look.wmClass) {
            // WM_CLASS holds two strings, instance and class, each ended by a zero byte. "Code"
            // becomes "Code\0Code\0", 10 bytes. The zeros are appended as characters because a
            // string literal would stop at them.
            const std::string value = *look.wmClass + '\0' + *look.wmClass + '\0';
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING,
                                8, std::uint32_t(value.size()), value.data());
        }
        if (look.pid)
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_PID"),
                                XCB_ATOM_CARDINAL, 32, 1, &look.pid);
        if (look.hidden) {
            const xcb_atom_t hidden = atom("_NET_WM_STATE_HIDDEN");
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_STATE"), XCB_ATOM_ATOM,
                                32, 1, &hidden);
        }
        if (look.mapped) xcb_map_window(m_c, w);
        m_clients.push_back(w);
        // The whole list is written again on each change, so the property always equals m_clients,
        // in the order the windows were added.
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_screen->root, atom("_NET_CLIENT_LIST"),
                            XCB_ATOM_WINDOW, 32, std::uint32_t(m_clients.size()), m_clients.data());
        sync();
        return w;
    }

    // Also drops the window from m_clients, so the destructor does not destroy it a second time
    // and the published list no longer names it. After the last window the property stays, with no
    // elements.
    void destroy(xcb_window_t w) {
        xcb_destroy_window(m_c, w);
        std::erase(m_clients, w);
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_screen->root, atom("_NET_CLIENT_LIST"),
                            XCB_ATOM_WINDOW, 32, std::uint32_t(m_clients.size()), m_clients.data());
        sync();
    }

private:
    // Asks the server for the atom and creates it if the name is new (the 0 argument), so a
    // property can be written even when no other client has used its name. Each call is a round
    // trip. The reply belongs to the caller and is freed here; without a reply the result is
    // XCB_ATOM_NONE.
    xcb_atom_t atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return a;
    }
    // The server handles one connection's requests in order, so the reply to this harmless
    // question proves that all requests sent before it have been carried out.
    void sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

    xcb_connection_t* m_c;
    xcb_screen_t* m_screen;
    // The windows this scene has created and not yet destroyed, oldest first.
    std::vector<xcb_window_t> m_clients;
};

// Given to the platform as the program's own identity, and used as the WM_CLASS of windows that
// must count as its own.
constexpr const char* ownBundle = "Vexelo";

// Gives each case a fresh scene on the shared server. The fixture owns the scene but not the
// server, and no provider exists until a case asks for one.
class CaptureSourceProviderTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureQtCoreApplication();
        m_server = test::sharedXvfbServer();
        // A fatal failure here ends SetUp before the scene is built on a missing server, and
        // GoogleTest then skips the test body.
        ASSERT_TRUE(m_server) << "Xvfb did not start";
        m_scene = std::make_unique<SourceScene>(m_server->display());
    }

    // Each call builds a new platform and a new provider, so nothing is carried over between them.
    // With live = false the provider captures nothing and gives no filters.
    std::shared_ptr<CaptureSourceProvider> provider(bool live = true) {
        return CaptureSourceProvider::create(
            std::make_shared<X11CaptureSourcePlatform>(m_server->display(), ownBundle), live);
    }

    // Returns once the refresh has called back, so the lists can be read straight away. It returns
    // void because the ASSERT macros require that.
    static void refreshAndWait(CaptureSourceProvider& p, bool showsLoading) {
        bool done = false;
        p.refresh(showsLoading, [&] { done = true; });
        ASSERT_TRUE(test::pumpEventsUntil([&] { return done; }));
    }

    // The first item with this title, or null. The pointer leads into the vector passed in, so it
    // must not be used after that vector changes or goes away.
    static const CaptureSourceItem* find(const std::vector<CaptureSourceItem>& items,
                                         const std::string& title) {
        const auto it = std::find_if(items.begin(), items.end(),
                                     [&](const CaptureSourceItem& i) { return i.title == title; });
        return it == items.end() ? nullptr : &*it;
    }

    XvfbServer* m_server = nullptr;
    std::unique_ptr<SourceScene> m_scene;
};

// A process that has exited and is not yet reaped: a pid that names no live program.
class EndedProcess {
public:
    // The child leaves with _exit, so it does not run the exit handlers or flush the buffers it
    // inherited from the test program.
    EndedProcess() : m_pid(::fork()) {
        if (m_pid == 0) ::_exit(0);
        // Waits until the child has ended but leaves it unreaped (WNOWAIT). Its number therefore
        // stays taken and cannot pass to a new process while the object lives.
        siginfo_t info{};
        ::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOWAIT);
    }
    // Reaps the child, which frees its number.
    ~EndedProcess() { ::waitpid(m_pid, nullptr, 0); }
    std::uint32_t pid() const { return std::uint32_t(m_pid); }

private:
    pid_t m_pid;
};

// Sets up windows that break one listing rule each beside three that must be listed, then checks
// the lists, the fields of the items and the lookup by id.
TEST_F(CaptureSourceProviderTest, ListsDisplaysAndTheWindowsAUserWouldRecord) {
    const auto pid = std::uint32_t(getpid());
    // What a closed browser left listed beside the live one.
    const EndedProcess closed;
    // Differs from the next window only in its pid. One "Editor" is expected below, with the id of
    // the second, so the ended process is what drops this one.
    m_scene->add({"Editor", 50, 60, 400, 300, 0xFF0000, "Code", true, false, closed.pid()});
    const auto editor =
        m_scene->add({"Editor", 50, 60, 400, 300, 0xFF0000, "Code", true, false, pid});
    // 150 x 150 is under the 200 x 200 a listed window needs at least.
    m_scene->add({"Tiny", 0, 0, 150, 150, 0x00FF00, "Code"});
    m_scene->add({"Desktop Wallpaper", 0, 0, 500, 500, 0x0000FF, "Wall"});
    m_scene->add({"window", 0, 0, 500, 500, 0x0000FF, "Other"});
    // Large enough and on screen; its class, equal to ownBundle, is what keeps it out.
    m_scene->add({"Recorder", 0, 0, 500, 500, 0x0000FF, ownBundle, true, false, pid});
    m_scene->add({"Parked", 0, 0, 500, 500, 0x0000FF, "Code", false, true, pid});
    m_scene->add({"Plain", 600, 100, 300, 250, 0x00FFFF});
    // An unmapped window is listed only if it covers more than 70% of a screen in both directions.
    // On 1280 x 800 this one covers 0.78 x 0.875 and stays; the next covers only 0.625 of the
    // width and goes.
    m_scene->add({"Large unmapped", 0, 0, 1000, 700, 0x0000FF, std::nullopt, false});
    m_scene->add({"Narrow unmapped", 0, 0, 800, 700, 0x0000FF, std::nullopt, false});

    auto p = provider();
    int loadingChanges = 0;
    const auto subscription = p->subscribe([&](const CaptureSourceProviderChanges& changes) {
        if (changes.contains(CaptureSourceProviderProperty::isLoading)) ++loadingChanges;
    });
    refreshAndWait(*p, true);
    EXPECT_TRUE(p->permissionGranted());
    EXPECT_FALSE(p->isLoading());
    // One change when loading begins and one when it ends, as the refresh was asked to show
    // loading.
    EXPECT_EQ(loadingChanges, 2);

    ASSERT_EQ(p->displays().size(), 1u);
    EXPECT_EQ(p->displays()[0].frame,
              (CaptureSourceRect{0, 0, XvfbServer::width, XvfbServer::height}));
    EXPECT_FALSE(p->displays()[0].title.empty());

    std::vector<std::string> titles;
    for (const auto& item : p->windows()) titles.push_back(item.title);
    // Sorted so that the comparison does not depend on the order in which the provider lists
    // windows.
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"Editor", "Large unmapped", "Plain"}));

    const auto* editorItem = find(p->windows(), "Editor");
    ASSERT_TRUE(editorItem);
    EXPECT_EQ(editorItem->id, CaptureSourceType::window(editor));
    EXPECT_EQ(editorItem->frame, (CaptureSourceRect{50, 60, 400, 300}));
    EXPECT_TRUE(editorItem->isOnScreen);
    EXPECT_EQ(editorItem->appBundleID, "Code");
    EXPECT_EQ(editorItem->owningApplicationPID, std::int32_t(pid));
    const auto* plain = find(p->windows(), "Plain");
    // Holds only if all three optionals are empty: a window with neither class nor pid is listed
    // without an application.
    EXPECT_FALSE(plain->appName || plain->appBundleID || plain->owningApplicationPID);
    EXPECT_FALSE(find(p->windows(), "Large unmapped")->isOnScreen);

    EXPECT_EQ(p->sourceItem(CaptureSourceType::window(editor)), *editorItem);
    // The kind is part of an id: the number of a listed window finds nothing when asked for as a
    // display.
    EXPECT_FALSE(p->sourceItem(CaptureSourceType::display(editor)));
    // Left out, but known as minimised for an agent that asks for it.
    ASSERT_EQ(p->minimizedWindows().size(), 1u);
    EXPECT_EQ(p->minimizedWindows()[0].title, "Parked");
}

TEST_F(CaptureSourceProviderTest, ThumbnailsShowTheSourcesPixelsOncePerSource) {
    const auto red = m_scene->add({"Red", 100, 100, 400, 300, 0xFF0000, "Paint"});
    auto p = provider();
    refreshAndWait(*p, false);
    // A copy, so it stays usable after later refreshes replace the lists.
    const auto item = *p->sourceItem(CaptureSourceType::window(red));

    bool done = false;
    p->requestThumbnail(item, [&] { done = true; });
    // The mark is set before requestThumbnail returns, which is how the second request below can
    // be recognised as a duplicate.
    EXPECT_TRUE(p->thumbnailRequestsInFlight().count(item.id));
    bool secondStarted = false;
    p->requestThumbnail(item, [&] { secondStarted = true; });
    ASSERT_TRUE(test::pumpEventsUntil([&] { return done; }));
    // A request for a source already in flight is dropped together with its callback; it is not
    // queued behind the first.
    EXPECT_FALSE(secondStarted);
    EXPECT_TRUE(p->thumbnailRequestsInFlight().empty());
    ASSERT_TRUE(p->sourceThumbnails().count(item.id));
    const QImage& thumbnail = p->sourceThumbnails().at(item.id);
    // The width is brought down to 260 and the height follows: 400 x 300 times 0.65 is 260 x 195.
    EXPECT_EQ(thumbnail.size(), QSize(260, 195));
    EXPECT_EQ(QColor(thumbnail.pixel(130, 97)), QColor(255, 0, 0));

    // A thumbnail already there is kept, even for a moved window, until it is invalidated.
    bool again = false;
    p->requestThumbnail(item, [&] { again = true; });
    EXPECT_TRUE(p->thumbnailRequestsInFlight().empty());
    p->invalidateThumbnail(item.id);
    EXPECT_FALSE(p->sourceThumbnails().count(item.id));
    p->requestThumbnail(item, [&] { again = true; });
    ASSERT_TRUE(test::pumpEventsUntil([&] { return again; }));
    EXPECT_TRUE(p->sourceThumbnails().count(item.id));

    // The display's picture holds the red window where it lies.
    const auto display = p->displays().at(0);
    bool displayDone = false;
    p->requestThumbnail(display, [&] { displayDone = true; });
    ASSERT_TRUE(test::pumpEventsUntil([&] { return displayDone; }));
    const QImage& screen = p->sourceThumbnails().at(display.id);
    // 800 x 260 / 1280 is 162.5, cut to 162. The red window covers about x 20 to 101 and y 20 to
    // 81 of this picture, so the pixel read below lies well inside it.
    EXPECT_EQ(screen.size(), QSize(260, 162));
    // (300, 250) on the 1280 × 800 screen, scaled by 260/1280.
    EXPECT_EQ(QColor(screen.pixel(61, 50)), QColor(255, 0, 0));

    // A refresh that no longer lists the window prunes its thumbnail.
    m_scene->destroy(red);
    refreshAndWait(*p, false);
    EXPECT_FALSE(p->sourceThumbnails().count(item.id));
    // The display is still listed, so pruning leaves its thumbnail alone.
    EXPECT_TRUE(p->sourceThumbnails().count(display.id));
}

TEST_F(CaptureSourceProviderTest, ACoveredWindowsThumbnailShowsTheWindowNotWhatCoversIt) {
    const auto red = m_scene->add({"Under", 100, 100, 400, 300, 0xFF0000, "Paint"});
    // Created later, so it is stacked above. It spans 50 to 650 by 50 to 550 and hides all of the
    // red window at 100 to 500 by 100 to 400; a picture cut from the screen would be blue
    // throughout.
    m_scene->add({"Over", 50, 50, 600, 500, 0x0000FF, "Paint"});
    auto p = provider();
    refreshAndWait(*p, false);
    const auto item = *p->sourceItem(CaptureSourceType::window(red));
    bool done = false;
    p->requestThumbnail(item, [&] { done = true; });
    ASSERT_TRUE(test::pumpEventsUntil([&] { return done; }));
    ASSERT_TRUE(p->sourceThumbnails().count(item.id));
    const QImage& thumbnail = p->sourceThumbnails().at(item.id);
    EXPECT_EQ(QColor(thumbnail.pixel(130, 97)), QColor(255, 0, 0));
    // A point near the corner as well as the centre, about (15, 15) in the window itself.
    EXPECT_EQ(QColor(thumbnail.pixel(10, 10)), QColor(255, 0, 0));
}

TEST_F(CaptureSourceProviderTest, ACaptureThatFailsLeavesNoThumbnailAndNoMark) {
    const auto gone = m_scene->add({"Gone soon", 0, 0, 300, 300, 0x123456, "App"});
    auto p = provider();
    refreshAndWait(*p, false);
    const auto item = *p->sourceItem(CaptureSourceType::window(gone));
    // The window goes after its item was copied, so the request names a source the server no
    // longer has. The callback must still come, or a caller would wait forever.
    m_scene->destroy(gone);
    bool done = false;
    p->requestThumbnail(item, [&] { done = true; });
    ASSERT_TRUE(test::pumpEventsUntil([&] { return done; }));
    EXPECT_TRUE(p->sourceThumbnails().empty());
    EXPECT_TRUE(p->thumbnailRequestsInFlight().empty());
    EXPECT_FALSE(p->contentFilter(item.id));
}

TEST_F(CaptureSourceProviderTest, ContentFiltersComeFromFreshContent) {
    const auto own = m_scene->add(
        {"Recorder", 0, 0, 500, 500, 0, ownBundle, true, false, std::uint32_t(getpid())});
    // Untitled and 20 x 20, so the window list would leave it out; a filter for it is made all the
    // same.
    const auto small = m_scene->add({"", 0, 0, 20, 20, 0, "Other"});
    auto p = provider();
    // No refresh: filters do not use the lists.
    const auto displayFilter = p->contentFilter(CaptureSourceType::display(
        X11CaptureSourcePlatform(m_server->display(), ownBundle).screens().at(0).number.value()));
    ASSERT_TRUE(displayFilter && displayFilter->display);
    // The program's own application is left out of a display's capture. It is known here through
    // the "Recorder" window, which carries the own class and this process's pid.
    ASSERT_EQ(displayFilter->excludedApplications.size(), 1u);
    EXPECT_EQ(displayFilter->excludedApplications[0].processID, getpid());
    const auto windowFilter = p->contentFilter(CaptureSourceType::window(small));
    ASSERT_TRUE(windowFilter && windowFilter->window);
    EXPECT_EQ(windowFilter->window->windowID, small);
    EXPECT_FALSE(p->contentFilter(CaptureSourceType::window(own + 999)));
    // The same window that gave a filter above gives none when live capture is off.
    EXPECT_FALSE(provider(false)->contentFilter(CaptureSourceType::window(small)));
}

TEST_F(CaptureSourceProviderTest, UpdateFrameChangesOnlyAListedSource) {
    const auto w = m_scene->add({"Editor", 0, 0, 400, 300, 0, "Code"});
    auto p = provider();
    refreshAndWait(*p, false);
    int windowChanges = 0;
    const auto subscription = p->subscribe([&](const CaptureSourceProviderChanges& changes) {
        if (changes.contains(CaptureSourceProviderProperty::windows)) ++windowChanges;
    });
    // An id that is not listed is ignored, and subscribers are not told.
    p->updateFrame(CaptureSourceType::window(w + 1), {1, 2, 3, 4});
    EXPECT_EQ(windowChanges, 0);
    p->updateFrame(CaptureSourceType::window(w), {1, 2, 640, 480});
    EXPECT_EQ(windowChanges, 1);
    EXPECT_EQ(p->sourceItem(CaptureSourceType::window(w))->frame,
              (CaptureSourceRect{1, 2, 640, 480}));
    // A refresh with nothing changed on the server tells no change of the lists.
    refreshAndWait(*p, false);
    EXPECT_EQ(windowChanges, 2);  // the server's frame replaces the updated one
    refreshAndWait(*p, false);
    EXPECT_EQ(windowChanges, 2);
}

// Nothing answers at display :997. The refresh must still call back, with the permission refused
// and both lists empty, instead of leaving its caller waiting.
TEST(CaptureSourceProviderWithoutDisplay, UnreachableScreenEmptiesEverything) {
    test::ensureQtCoreApplication();
    auto p = CaptureSourceProvider::create(
        std::make_shared<X11CaptureSourcePlatform>(":997", ownBundle));
    bool done = false;
    p->refresh(false, [&] { done = true; });
    ASSERT_TRUE(test::pumpEventsUntil([&] { return done; }));
    EXPECT_FALSE(p->permissionGranted());
    EXPECT_FALSE(p->isLoading());
    EXPECT_TRUE(p->displays().empty() && p->windows().empty());

    done = false;
    p->refresh(true, [&] { done = true; });
    // Loading shows as soon as refresh returns, before any event is pumped, and is cleared again
    // even though the screen cannot be reached.
    EXPECT_TRUE(p->isLoading());
    ASSERT_TRUE(test::pumpEventsUntil([&] { return done; }));
    EXPECT_FALSE(p->isLoading());
}

TEST(CaptureSourceProviderWithoutDisplay, ARefreshOutlivesItsOwnersHold) {
    test::ensureQtCoreApplication();
    auto p = CaptureSourceProvider::create(
        std::make_shared<X11CaptureSourcePlatform>(":997", ownBundle));
    std::weak_ptr<CaptureSourceProvider> watch = p;
    bool done = false;
    p->refresh(true, [&] { done = true; });
    p.reset();
    // The refresh keeps the provider alive after its last owner let go. Both conditions are
    // awaited because the provider may be released only after the callback has run.
    ASSERT_TRUE(test::pumpEventsUntil([&] { return done && watch.expired(); }));
}

TEST(CaptureSourceProviderWithoutDisplay, NoLiveCaptureChangesNothing) {
    test::ensureQtCoreApplication();
    auto p = CaptureSourceProvider::create(
        std::make_shared<X11CaptureSourcePlatform>(":997", ownBundle), false);
    int changes = 0;
    const auto subscription = p->subscribe([&](const auto&) { ++changes; });
    bool done = false;
    p->refresh(true, [&] { done = true; });
    // No events are pumped first: without live capture the callback runs inside refresh itself.
    EXPECT_TRUE(done);
    CaptureSourceItem item;
    item.id = CaptureSourceType::window(5);
    p->requestThumbnail(item);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(p->isLoading());
    EXPECT_TRUE(p->thumbnailRequestsInFlight().empty());
}

}  // namespace
}  // namespace vexelo
