#include <gtest/gtest.h>

#include <QPointer>
#include <QStackedWidget>

#include "RecordingWindowTestSupport.h"
#include "Vexelo/App/RecordingWindow/Views/RecordingWindow.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {
namespace recordingwindowthemejointests {

// The shell gives a new window its theme after making it: its screens, made with that theme
// already, are not made a second time; a window made with another theme remakes them.
TEST(RecordingWindowThemeJoin, JoiningTheThemeItWasMadeWithKeepsTheScreens) {
    const struct {
        KelvarThemeID theme;
        bool remade;
    } cases[] = {{KelvarThemeID::graphiteLime, false}, {KelvarThemeID::iceBlue, true}};
    for (const auto& c : cases) {
        test::RecordingWindowFixture fixture;
        fixture.settings->setValue("Vexel.hasCompletedOnboarding", true);
        KelvarThemeStore store(false, c.theme);
        RecordingWindow window(fixture.environment());
        const QPointer<QWidget> chooser = window.screens()->widget(1);
        new KelvarThemeContainer(&window, store);
        QCoreApplication::processEvents();
        EXPECT_EQ(window.screens()->widget(1) != chooser.data(), c.remade)
            << kelvarThemeTitle(c.theme).toStdString();
        EXPECT_EQ(window.screens()->widget(1)->objectName(), "chooser-screen");
    }
}

}  // namespace recordingwindowthemejointests
}  // namespace vexelo
