#include "TimelineViewsTestApplication.h"

#include <QApplication>

namespace vexelo {

void ensureTimelineViewsTestApplication() {
    // Never destroyed: tearing Qt down during static destruction is not safe.
    static QApplication* application = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "EditorTimelineViewsTests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)application;
}

}  // namespace vexelo
