/*
 * Gives the view tests one shared QApplication and a way to wait until a canvas has stopped
 * scrolling.
 */
#include "TimelineViewsTestApplication.h"

#include <QApplication>
#include <QPropertyAnimation>
#include <QTest>

#include "Vexelo/Editor/Timeline/Views/TimelineCanvasView.h"

namespace vexelo {

void ensureTimelineViewsTestApplication() {
    // Never destroyed: tearing Qt down during static destruction is not safe.
    static QApplication* application = [] {
        // Must precede the constructor, which picks the platform; a value already set wins.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // Static because QApplication keeps referring to these arguments.
        static int argc = 1;
        static char name[] = "EditorTimelineViewsTests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)application;
}

// Any running property animation below the view counts as scrolling.
bool scrollHasEnded(const TimelineCanvasView& view) {
    for (const auto* animation : view.findChildren<QPropertyAnimation*>())
        if (animation->state() == QAbstractAnimation::Running) return false;
    return true;
}

bool waitForCanvasScrollToEnd(const TimelineCanvasView& view) {
    // False if still scrolling after five seconds.
    return QTest::qWaitFor([&] { return scrollHasEnded(view); }, 5000);
}

}  // namespace vexelo
