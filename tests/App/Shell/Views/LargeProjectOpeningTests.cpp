// A package whose sidecar holds hours of pointer samples opens in its window without stopping
// the GUI thread: it is read on a worker, and the event loop answers meanwhile; the window paints
// before the inspector's page is made.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "../../../Support/LongRecordingPackage.h"
#include "../ShellTestApplication.h"
#include "Vexelo/App/Shell/State/AppUpdater.h"
#include "Vexelo/App/Shell/State/KelvarBundleInfo.h"
#include "Vexelo/App/Shell/Views/KelvarApp.h"
#include "Vexelo/Editor/Inspector/Views/InspectorColumn.h"
#include "Vexelo/Editor/Window/EditorWindowController.h"
#include "Vexelo/Editor/Window/Views/EditorWindowView.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo::large_project_opening_tests {

namespace fs = std::filesystem;

// Counts the main thread's answers to a timer due every 10 ms while it lives.
struct Heartbeat {
    Heartbeat() {
        QObject::connect(&timer, &QTimer::timeout, [this] { ++beats; });
        timer.start(10);
    }
    QTimer timer;
    int beats = 0;
};

// Runs the event loop until `done` holds or two minutes pass.
bool pumpUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 120'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class LargeProjectOpening : public ::testing::Test {
protected:
    void SetUp() override {
        ensureShellTestApplication();
        KelvarBundleInfo::setLookup([](const QString&) { return QVariant(); });
        ASSERT_FALSE(testmedia::longRecordingPackage().empty()) << "ffmpeg made no movie";
    }
    void TearDown() override { KelvarBundleInfo::setLookup({}); }
};

// Reading the package takes seconds; all that while the main thread goes on answering, and the
// window comes up once the read is done.
TEST_F(LargeProjectOpening, TheEventLoopAnswersWhileItsWindowReadsThePackage) {
    AppUpdater updater;
    KelvarThemeStore themeStore{false, KelvarThemeID::graphiteLime};
    KelvarApp app(KelvarApp::Services{}, updater, themeStore);
    const QString path = QString::fromStdString(testmedia::longRecordingPackage().string());
    Heartbeat heartbeat;
    EXPECT_EQ(app.openProjectWindow(path), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return !app.isOpeningProjectWindow(path); }));
    const int beatsWhileReading = heartbeat.beats;
    EditorWindowView* window = app.projectWindow(path);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_GE(beatsWhileReading, 10);
    EXPECT_EQ(window->controller().timelineProject()->cursorSamples.size(),
              std::size_t(testmedia::longRecordingPointerSamples));
    delete window;
}

// Whether each paint of a widget found pages made in `pages` (the inspector's column of pages).
struct PaintWatch : QObject {
    PaintWatch(QWidget& painted, QWidget& pages) : m_pages(pages) {
        painted.installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            pagesAtPaints.push_back(
                m_pages.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size());
        return false;
    }
    QWidget& m_pages;
    std::vector<qsizetype> pagesAtPaints;
};

// The first paint shows the window with the inspector's panel empty; its page comes on the next
// turn of the event loop, and is shown.
TEST_F(LargeProjectOpening, TheInspectorsPageIsMadeOnceTheWindowHasPainted) {
    AppUpdater updater;
    KelvarThemeStore themeStore{false, KelvarThemeID::graphiteLime};
    KelvarApp app(KelvarApp::Services{}, updater, themeStore);
    const QString path = QString::fromStdString(testmedia::longRecordingPackage().string());
    app.openProjectWindow(path);
    // The window is there at once, with its frame, while its package is read.
    EditorWindowView* window = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* editor = qobject_cast<EditorWindowView*>(widget);
            editor && editor->isAwaitingPackageRead())
            window = editor;
    ASSERT_NE(window, nullptr);
    // Looked at as the project opens, before the event loop runs again: nothing painted yet.
    InspectorColumn* column = nullptr;
    QWidget* pages = nullptr;
    bool awaitedPaint = false;
    qsizetype pagesBeforePaint = -1;
    std::unique_ptr<PaintWatch> watch;
    QObject::connect(&window->controller(), &EditorWindowController::projectChanged, window, [&] {
        if (column || !window->controller().hasProject()) return;
        for (QWidget* widget : window->findChildren<QWidget*>())
            if (!column) column = dynamic_cast<InspectorColumn*>(widget);
        if (!column) return;
        pages = column->panel()->findChild<QScrollArea*>()->widget();
        awaitedPaint = column->isPageAwaitingPaint();
        pagesBeforePaint = pages->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size();
        watch = std::make_unique<PaintWatch>(*column->panel(), *pages);
    });
    ASSERT_TRUE(pumpUntil([&] { return column != nullptr; }));
    EXPECT_TRUE(awaitedPaint);
    EXPECT_EQ(pagesBeforePaint, 0);
    ASSERT_TRUE(pumpUntil([&] { return !column->isPageAwaitingPaint(); }));
    ASSERT_FALSE(watch->pagesAtPaints.empty());
    EXPECT_EQ(watch->pagesAtPaints.front(), 0);
    const QList<QWidget*> made = pages->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(made.size(), 1);
    EXPECT_TRUE(made.front()->isVisible());
    delete window;
}

}  // namespace vexelo::large_project_opening_tests
