#include "Vexelo/App/RecordingSetup/Views/VexeloRelaunch.h"

#include <QApplication>
#include <QProcess>
#include <QTimer>
#include <QWidget>

namespace vexelo {

void relaunchVexelo(QWidget* from, std::function<void(const QString& reason)> failed) {
    // The other windows close first, so open projects are saved (or their owner keeps them,
    // and then nothing is relaunched).
    const QWidget* own = from ? from->window() : nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window == own || !window->isVisible() || window->windowType() == Qt::Popup) continue;
        if (!window->close()) return;
    }
    QStringList arguments = QCoreApplication::arguments();
    if (!arguments.isEmpty()) arguments.removeFirst();
    arguments.removeAll(QString::fromUtf8(relaunchedArgument));
    // The new one waits for this one's single-instance socket instead of handing over to it.
    arguments.append(QString::fromUtf8(relaunchedArgument));
    QProcess process;
    process.setProgram(QCoreApplication::applicationFilePath());
    process.setArguments(arguments);
    if (!process.startDetached()) {
        if (failed) failed(QStringLiteral("Vexelo could not be started again."));
        return;
    }
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::quit(); });
}

}  // namespace vexelo
