/*
 * Tests the status icon of the menu bar and the menu behind it: the pulse shown while recording,
 * the drawing and tinting of the icon, and the items offered in each recording state. The pulse
 * takes its clock as a function, so most tests move time by hand and call tick themselves; one
 * test lets the real timer run. Images are checked pixel by pixel at two pixels per point. The
 * image tests may change the process-wide resources folder, which their fixture sets back. The
 * menu tests read the item tables as data, without building a menu.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cmath>

#include "../ShellTestApplication.h"
#include "Vexelo/App/Shell/State/KelvarMenuBarImages.h"
#include "Vexelo/App/Shell/State/KelvarMenuTables.h"
#include "Vexelo/App/Shell/State/MenuBarPulseState.h"
#include "Vexelo/Foundation/ApplicationResources.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"

namespace vexelo::menu_bar_extra_tests {

// The flags are, in order, recording, paused and able to start. The third is what enables the
// first menu item while nothing records.
constexpr KelvarRecordingFlags idle{false, false, true};
constexpr KelvarRecordingFlags recording{true, false, false};
constexpr KelvarRecordingFlags paused{true, true, false};

// The opacity swings by 0.375 around 0.625 over a period of 1.2 seconds. At 0.3 seconds, a quarter
// of the way, the sine is 1 and the sum is 1.0; at 0.9 it is -1 and the sum is 0.25.
TEST(MenuBarPulse, OpacityFollowsTheWallClockSine) {
    struct Row {
        double t;
        double opacity;
    };
    // A multiple of the period is the rising midpoint; a quarter later the top, three quarters
    // the bottom.
    for (const Row row : {Row{0, 0.625}, Row{1.2 * 5000, 0.625}, Row{0.3, 1.0}, Row{0.9, 0.25},
                          Row{0.6, 0.625}, Row{1.2 * 1000 + 0.3, 1.0}})
        EXPECT_NEAR(MenuBarPulseState::opacityAt(row.t), row.opacity, 1e-9) << row.t;
    // The starting values lie outside the possible range, so the first sample replaces both. The
    // 1200 samples, a millisecond apart, cover one whole period and include the peak at 0.3 and
    // the trough at 0.9.
    double lowest = 2, highest = -1;
    for (int i = 0; i < 1200; ++i) {
        const double o = MenuBarPulseState::opacityAt(i * 0.001);
        lowest = std::min(lowest, o);
        highest = std::max(highest, o);
    }
    EXPECT_NEAR(lowest, 0.25, 1e-5);
    EXPECT_NEAR(highest, 1.0, 1e-5);
}

TEST(MenuBarPulse, StepsCountWhileRecordingAndRestWhenPausedOrStopped) {
    ensureShellTestApplication();
    double now = 600 * 1.2;  // a multiple of the period
    // The clock reads the local variable by reference, so changing it moves the pulse's time.
    MenuBarPulseState pulse([&] { return now; });
    int opacityChanges = 0, frameChanges = 0;
    QObject::connect(&pulse, &MenuBarPulseState::opacityChanged, [&] { ++opacityChanges; });
    QObject::connect(&pulse, &MenuBarPulseState::frameChanged, [&] { ++frameChanges; });

    pulse.setRecordingState(idle);
    pulse.tick();
    EXPECT_EQ(pulse.opacity(), 1.0);
    EXPECT_EQ(pulse.frame(), 0);
    EXPECT_EQ(opacityChanges + frameChanges, 0) << "an idle step notifies nobody";
    EXPECT_FALSE(pulse.isTimerRunning()) << "no timer while idle";

    pulse.setRecordingState(recording);
    EXPECT_TRUE(pulse.isTimerRunning());
    // The clock stands still here, so the frame rises with each tick while the opacity stays at
    // the midpoint: frames count steps, opacity follows time. No event loop runs in this test, so
    // the started timer adds no steps of its own.
    for (int n = 1; n <= 5; ++n) {
        pulse.tick();
        EXPECT_EQ(pulse.frame(), n);
    }
    EXPECT_NEAR(pulse.opacity(), 0.625, 1e-9);
    now += 0.3;
    pulse.tick();
    EXPECT_NEAR(pulse.opacity(), 1.0, 1e-9);
    // Five ticks in the loop and one after it make six changes.
    EXPECT_EQ(frameChanges, 6);

    pulse.setRecordingState(paused);
    EXPECT_EQ(pulse.opacity(), 1.0);
    EXPECT_EQ(pulse.frame(), 0);
    EXPECT_FALSE(pulse.isTimerRunning());

    pulse.setRecordingState(recording);
    // The clock was already 0.3 past a multiple of the period, so adding 0.6 puts it at 0.9, the
    // lowest point.
    now += 0.6;  // three quarters of a period past a multiple
    pulse.tick();
    EXPECT_EQ(pulse.frame(), 1) << "frames count from 0 again after resuming";
    EXPECT_NEAR(pulse.opacity(), 0.25, 1e-9);

    pulse.setRecordingState(idle);
    EXPECT_EQ(pulse.opacity(), 1.0);
    EXPECT_EQ(pulse.frame(), 0);
    EXPECT_FALSE(pulse.isTimerRunning());
}

TEST(MenuBarPulse, TheTimerStepsThePulse) {
    ensureShellTestApplication();
    // A fixed clock keeps the opacity constant, so what this test sees is the timer's effect on
    // the frame count alone.
    MenuBarPulseState pulse([] { return 0.0; });
    pulse.setRecordingState(recording);
    QEventLoop loop;
    QObject::connect(&pulse, &MenuBarPulseState::frameChanged, &loop, [&] {
        if (pulse.frame() == 3) loop.quit();
    });
    // Ends the loop if the timer never steps the pulse, so that a failure shows as a wrong frame
    // count instead of a hang.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(pulse.frame(), 3);
}

class MenuBarImagesTest : public ::testing::Test {
protected:
    void SetUp() override { ensureShellTestApplication(); }
    // The resources folder is a setting of the whole process; left changed, it would send later
    // tests to a folder that has been deleted.
    void TearDown() override { setApplicationResourcesDirectory(VEXELO_TEST_RESOURCES); }
};

TEST_F(MenuBarImagesTest, TheIdleIconIsTheTemplateAssetAndTheRecordingOnesAreTinted) {
    const KelvarMenuBarImage idleIcon = makeMenuBarIcon();
    ASSERT_FALSE(idleIcon.image.isNull());
    EXPECT_TRUE(idleIcon.isTemplate);
    EXPECT_EQ(idleIcon.pointSize(), QSizeF(18, 18));

    const KelvarMenuBarImage red = makeTintedMenuBarIcon(kelvarSystemRed());
    EXPECT_FALSE(red.isTemplate);
    // Every drawn pixel takes the colour and keeps its alpha; the transparent ones stay so.
    int drawn = 0;
    for (int y = 0; y < red.image.height(); ++y)
        for (int x = 0; x < red.image.width(); ++x) {
            const QColor source = idleIcon.image.pixelColor(x, y);
            const QColor tinted = red.image.pixelColor(x, y);
            ASSERT_EQ(tinted.alpha(), source.alpha());
            // Colour is compared only where a pixel is fully opaque. Partly transparent edge
            // pixels are held to their alpha alone.
            if (tinted.alpha() == 255) {
                ++drawn;
                EXPECT_EQ(tinted.rgb(), kelvarSystemRed().rgb());
            }
        }
    // Guards against an empty pass: an image with no opaque pixels would satisfy the loop without
    // testing a colour.
    EXPECT_GT(drawn, 20);
}

TEST_F(MenuBarImagesTest, WithoutTheAssetTheKitsSymbolStandsIn) {
    // A resources folder without the "MenuBarIcon" asset: the bundled symbol is drawn instead.
    const QString folder = shellTestFolder("menu-bar-symbols");
    QDir().mkpath(folder);
    setApplicationResourcesDirectory(folder.toStdString());
    const KelvarMenuBarImage idleIcon = makeMenuBarIcon();
    EXPECT_FALSE(idleIcon.image.isNull());
    EXPECT_TRUE(idleIcon.isTemplate);
    EXPECT_EQ(idleIcon.accessibilityDescription, "Vexelo");
    // The icon is 18 points wide and drawn at two pixels per point, which gives 36.
    EXPECT_EQ(idleIcon.image.size(), QSize(36, 36));
    EXPECT_EQ(makeTintedMenuBarIcon(Qt::white).accessibilityDescription, "Recording");

    const KelvarMenuBarImage composed = makeRecordingMenuBarIcon(
        makeTintedMenuBarIcon(Qt::white), makeTintedMenuBarIcon(Qt::red), 0.5);
    // Point 9 is the middle of 18, so the centre is pixel 18. The second sample lies nine pixels
    // higher, at row 9, in the gap between the dot and its ring.
    EXPECT_EQ(composed.pointSize(), QSizeF(18, 18));
    // The record symbol's centre dot is drawn; its ring's inside is not.
    EXPECT_EQ(composed.image.pixelColor(9 * 2, 9 * 2).alpha(), 255);
    EXPECT_EQ(composed.image.pixelColor(9 * 2, 9 * 2 - 9).alpha(), 0);
    QDir(folder).removeRecursively();
}

TEST_F(MenuBarImagesTest, TheComposedIconTakesTheOverlaysSizeAndItsOpacity) {
    // No point size is given, so the 20 by 10 pixels count as 20 by 10 points.
    KelvarMenuBarImage base{QImage(QSize(20, 10), QImage::Format_ARGB32_Premultiplied)};
    base.image.fill(Qt::white);
    KelvarMenuBarImage overlay{QImage(QSize(20, 10), QImage::Format_ARGB32_Premultiplied)};
    overlay.image.fill(QColor(255, 0, 0));
    const KelvarMenuBarImage half = makeRecordingMenuBarIcon(base, overlay, 0.5);
    EXPECT_EQ(half.pointSize(), QSizeF(20, 10));
    EXPECT_FALSE(half.isTemplate);
    // The result is drawn at two pixels per point, so pixel 10, 10 is point 5, 5 and lies halfway
    // down an image 10 points high.
    const QColor middle = half.image.pixelColor(10, 10);
    EXPECT_NEAR(middle.red(), 255, 1);
    // Half-opaque red over white leaves half of the white's green and blue: 255 times 0.5 is
    // 127.5, or about 128. Red is 255 in both layers and does not change.
    EXPECT_NEAR(middle.green(), 128, 2);
    EXPECT_NEAR(middle.blue(), 128, 2);
    EXPECT_EQ(makeRecordingMenuBarIcon(base, overlay, 1.0).image.pixelColor(10, 10).rgb(),
              QColor(255, 0, 0).rgb());
    // One dimension 0 keeps the overlay's own size.
    KelvarMenuBarImage flat{QImage(), false, {}, QSizeF(20, 0)};
    EXPECT_EQ(makeRecordingMenuBarIcon(base, flat, 1).pointSize(), QSizeF(20, 0));
}

TEST(KelvarMenuBarMenu, ItemsFollowTheRecordingState) {
    using A = KelvarMenuAction;
    struct Row {
        const char* name;
        KelvarRecordingFlags flags;
        std::vector<bool> enabled;  // items 1 to 7
        QString fifthTitle;
        QString fifthSymbol;
        A fifthAction;
    };
    const Row rows[] = {
        {"idle with a source",
         idle,
         {true, true, true, false, false, true, true},
         "Pause Recording",
         "pause.circle",
         A::pauseRecording},
        {"idle without a source",
         {false, false, false},
         {false, true, true, false, false, true, true},
         "Pause Recording",
         "pause.circle",
         A::pauseRecording},
        {"recording",
         recording,
         {false, true, true, true, true, true, true},
         "Pause Recording",
         "pause.circle",
         A::pauseRecording},
        {"paused",
         paused,
         {false, true, true, true, true, true, true},
         "Resume Recording",
         "play.circle",
         A::resumeRecording},
    };
    for (const Row& row : rows) {
        const auto items = kelvarMenuBarItems(row.flags, true);
        // Stops the test on a wrong count, because the checks below index the list directly. Index
        // 4 is the fifth item, whose title, symbol and action switch between pause and resume.
        ASSERT_EQ(items.size(), 7u);
        std::vector<bool> enabled;
        for (const auto& item : items) enabled.push_back(item.enabled);
        EXPECT_EQ(enabled, row.enabled) << row.name;
        EXPECT_EQ(items[4].title, row.fifthTitle) << row.name;
        EXPECT_EQ(items[4].symbol, row.fifthSymbol) << row.name;
        EXPECT_EQ(items[4].action, row.fifthAction) << row.name;
    }
    const auto items = kelvarMenuBarItems(idle, false);
    EXPECT_EQ(items[5].title, QStringLiteral("Check for Updates…"));
    EXPECT_FALSE(items[5].enabled) << "no updater, no check";
    EXPECT_TRUE(items[5].separatorBefore && items[6].separatorBefore);
    EXPECT_EQ(items[6].title, "Quit Vexelo");
    EXPECT_EQ(items[6].key, "Ctrl+Q");
    EXPECT_EQ(items[0].symbol, "record.circle");
}

TEST(KelvarMenuBarMenu, EveryItemSymbolHasAPicture) {
    ensureShellTestApplication();
    // The paused and idle menus are joined because the fifth item's symbol differs between them,
    // pause.circle in one and play.circle in the other.
    std::vector<KelvarMenuItem> items = kelvarMenuBarItems(paused, true);
    for (const auto& item : kelvarMenuBarItems(idle, true)) items.push_back(item);
    for (const auto& menu : kelvarAppCommandMenus(true, {{"Ice Blue", "snowflake"}}))
        items.insert(items.end(), menu.items.begin(), menu.items.end());
    // One set of pictures draws them all, for the menus' icons and the tinted images alike.
    auto drawn = [](const QString& symbol) {
        // A symbol can be known by name and still draw nothing, so both are checked.
        return hasKelvarSymbol(symbol) && !kelvarSymbolImage(symbol, {16, 16}, 1).isNull();
    };
    for (const auto& item : items) {
        if (!item.symbol.isEmpty()) {
            EXPECT_TRUE(drawn(item.symbol)) << item.symbol.toStdString();
        }
    }
    for (const char* theme : {"moon.stars.fill", "leaf.fill", "sparkles", "snowflake"})
        EXPECT_TRUE(drawn(theme)) << theme;
}

TEST(KelvarMenuBarMenu, ADisabledItemsIconIsTheDimmedCopy) {
    ensureShellTestApplication();
    const QColor text(240, 240, 240), tertiary(90, 90, 90);
    const QImage enabled =
        makeMenuItemIcon("record.circle", true, text, tertiary).pixmap(32, 32).toImage();
    const QImage disabled =
        makeMenuItemIcon("record.circle", false, text, tertiary).pixmap(32, 32).toImage();
    // The record symbol has a filled dot in its middle, so the centre pixel holds the icon's plain
    // colour. The middle is taken from the image's real size, which can differ from the 32 asked
    // for on a scaled display.
    const QColor centre = enabled.pixelColor(enabled.width() / 2, enabled.height() / 2);
    const QColor dimmed = disabled.pixelColor(disabled.width() / 2, disabled.height() / 2);
    EXPECT_EQ(centre.rgb(), text.rgb());
    EXPECT_EQ(dimmed.rgb(), tertiary.rgb());
}

}  // namespace vexelo::menu_bar_extra_tests
