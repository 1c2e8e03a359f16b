/*
 * Renders a small SVG through the view and checks its key, picture size, placeholder and render
 * count. Rendering finishes through a signal, so the tests start it inside waitForRender and look
 * at the view afterwards. A key built from path, whole-number size and mode decides whether a
 * change starts another rendering. Each test gets its own temporary directory, so files can be
 * removed or broken freely.
 */
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "../../ViewsTestApplication.h"
#include "Vexelo/Editor/Features/Annotations/Views/TimelineSVGImageView.h"

namespace vexelo {
namespace timeline_svg_image_view_tests {

namespace fs = std::filesystem;

class TimelineSVGImageViewTest : public ViewsTest {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "svg-view-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable buffer, and the path
        // may be read from it only after the call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        m_file = m_root / "logo.svg";
        std::ofstream(m_file) << R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 3">)"
                                 R"(<rect width="4" height="3" fill="#0000ff"/></svg>)";
    }
    void TearDown() override {
        // The overload with an error code does not throw when the removal fails, so cleanup cannot
        // fail a test.
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    std::unique_ptr<TimelineSVGImageView> makeView(const fs::path& file, QSizeF size,
                                                   TimelineSVGContentMode mode) {
        auto view = std::make_unique<TimelineSVGImageView>(
            file, size, mode, [](QWidget* parent) { return new QLabel("loading", parent); });
        // The widget size differs from the target sizes used in the tests, so a picture sized from
        // the widget would be noticed.
        view->resize(120, 90);
        return view;
    }

    // Shows the view (or applies a change) and waits for the rendering it starts.
    static bool waitForRender(TimelineSVGImageView& view, const std::function<void()>& act) {
        QEventLoop loop;
        bool finished = false;
        // Connected before act() runs, so a signal sent during act() is not missed.
        const QMetaObject::Connection connection =
            QObject::connect(&view, &TimelineSVGImageView::renderFinished, &loop, [&] {
                finished = true;
                loop.quit();
            });
        // Gives up after 5 seconds, so a rendering that never ends fails the test instead of
        // hanging it.
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        act();
        // A quit() made before exec() has no effect, so entering the loop after the signal has
        // already come would wait for the timeout.
        if (!finished) loop.exec();
        QObject::disconnect(connection);
        return finished;
    }

    fs::path m_root;
    fs::path m_file;
};

TEST_F(TimelineSVGImageViewTest, KeysUseTheWholePartsAndTheMode) {
    EXPECT_EQ(TimelineSVGImageView::taskKey("/p/a.svg", {87.9, 64.2}, TimelineSVGContentMode::fit),
              "/p/a.svg|87x64|fit");
    EXPECT_EQ(TimelineSVGImageView::taskKey("/p/a.svg", {87.9, 64.2}, TimelineSVGContentMode::fill),
              "/p/a.svg|87x64|fill");
    // NaN becomes 0 and a huge side is capped at 16384, so neither reaches an integer conversion
    // out of range.
    EXPECT_EQ(TimelineSVGImageView::taskKey("/p/a.svg", {std::nan(""), 1e300},
                                            TimelineSVGContentMode::fit),
              "/p/a.svg|0x16384|fit");
}

TEST_F(TimelineSVGImageViewTest, ShowsThePlaceholderUntilThePictureArrives) {
    auto view = makeView(m_file, {87.9, 64.2}, TimelineSVGContentMode::fit);
    EXPECT_TRUE(view->image().isNull());
    ASSERT_TRUE(waitForRender(*view, [&] { view->show(); }));
    // The picture rounds the target up, 87.9 x 64.2 to 88 x 65, although the key for the same size
    // says 87x64.
    EXPECT_EQ(view->image().size(), QSize(88, 65));
    EXPECT_FALSE(view->placeholder()->isVisible());
    EXPECT_EQ(view->renderCount(), 1);
}

TEST_F(TimelineSVGImageViewTest, OnlyAChangedKeyRendersAgain) {
    auto view = makeView(m_file, {87.2, 64.9}, TimelineSVGContentMode::fit);
    ASSERT_TRUE(waitForRender(*view, [&] { view->show(); }));
    // Same whole parts: no new rendering.
    view->setTargetSize({87.8, 64.1});
    // Both sizes give 87x64, so the count must not have moved right after the call.
    EXPECT_EQ(view->renderCount(), 1);
    // The mode is part of the key; the second rendering comes from the cache even with the file
    // gone.
    fs::remove(m_file);
    ASSERT_TRUE(waitForRender(*view, [&] { view->setContentMode(TimelineSVGContentMode::fill); }));
    // A rendering served from the cache is counted too.
    EXPECT_EQ(view->renderCount(), 2);
    EXPECT_FALSE(view->image().isNull());
}

TEST_F(TimelineSVGImageViewTest, AZeroSizeRendersOnePixel) {
    auto view = makeView(m_file, {0, 0}, TimelineSVGContentMode::fit);
    ASSERT_TRUE(waitForRender(*view, [&] { view->show(); }));
    EXPECT_EQ(view->image().size(), QSize(1, 1));
}

TEST_F(TimelineSVGImageViewTest, BrokenFilesLeaveThePlaceholder) {
    std::ofstream(m_root / "broken.svg") << "<svg";
    for (const fs::path& file : {m_root / "missing.svg", m_root / "broken.svg"}) {
        auto view = makeView(file, {40, 40}, TimelineSVGContentMode::fit);
        // renderFinished is expected on failure as well; without it this wait would time out.
        ASSERT_TRUE(waitForRender(*view, [&] { view->show(); })) << file;
        EXPECT_TRUE(view->image().isNull()) << file;
        EXPECT_TRUE(view->placeholder()->isVisible()) << file;
    }
}

TEST_F(TimelineSVGImageViewTest, TheLastKeyWinsOverAnEarlierRendering) {
    auto view = makeView(m_file, {30, 30}, TimelineSVGContentMode::fit);
    int finished = 0;
    QObject::connect(view.get(), &TimelineSVGImageView::renderFinished, [&] { ++finished; });
    // Both calls run before control returns to the event loop, so the 30 x 30 request is replaced
    // while still pending.
    ASSERT_TRUE(waitForRender(*view, [&] {
        view->show();
        view->setTargetSize({50, 20});
    }));
    // Whatever order the two renderings end in, only the current key's result is shown.
    QCoreApplication::processEvents();
    EXPECT_EQ(view->image().size(), QSize(50, 20));
    // The replaced rendering must not announce itself, so one signal arrives for two requests.
    EXPECT_EQ(finished, 1);
}

}  // namespace timeline_svg_image_view_tests
}  // namespace vexelo
