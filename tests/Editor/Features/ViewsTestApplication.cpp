/*
 * Sets up what widget tests share: one application for the process, a wait that keeps events
 * flowing, and a synthetic slider click. The application has to exist before a widget is made, so
 * the setup function comes ahead of the other two.
 */
#include "ViewsTestApplication.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QThread>

#include "Vexelo/UI/Kit/KelvarSlider.h"

namespace vexelo {

void ensureViewsTestApplication() {
    // Never destroyed: tearing Qt down during static destruction is not safe.
    static QApplication* application = [] {
        // Set before the constructor below, which picks the platform plugin; a value already in
        // the environment wins.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // Static because QApplication keeps a reference to argc, which must outlive it.
        static int argc = 1;
        static char name[] = "EditorViewsTests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)application;
}

bool processEventsUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        // The condition is tested before the clock, so one that already holds succeeds even with a
        // timeout of 0.
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

void clickKelvarSlider(KelvarSlider* slider, double fraction) {
    const VexelSliderGeometry& geometry = slider->sliderGeometry();
    // With a thumb 20 wide and a travel of 200, fraction 0.5 gives x 10 + 100 = 110.
    const QPointF at(geometry.thumbSize.width() / 2 + fraction * geometry.travel(slider->width()),
                     slider->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, slider->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(slider, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, slider->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(slider, &release);
}

}  // namespace vexelo
