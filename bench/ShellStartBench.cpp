// Start-up and idle cost of Vexelo against the toolkit's floor, under a private Xvfb.
//
// Cold start: a fresh process runs Vexelo's own start-up (the one main() runs) until the
// recording window has painted, against a bare Qt Widgets program that shows one QMainWindow
// until it has painted. Both exit at that moment; each is timed from spawn to exit, alternated,
// on a fresh account (first launch: the onboarding step).
//
// Idle: the Vexelo program itself with the recording window open on its start chooser and no
// preview, its CPU over ten seconds once settled, against the bare window's.

#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "BenchUtil.h"
#include "Vexelo/App/Program/KelvarProgram.h"
#include "XvfbServer.h"

namespace {

// Ends the process once `window` (or anything in it) has painted and that paint is out.
class FirstPaintExit : public QObject {
public:
    explicit FirstPaintExit(QWidget* window) : m_window(window) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_window) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->window() == m_window) QTimer::singleShot(0, [] { _exit(0); });
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
};

int runBareWindow(int argc, char** argv, bool exitOnPaint) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.resize(560, 700);
    FirstPaintExit exit(&window);
    if (exitOnPaint) application.installEventFilter(&exit);
    window.show();
    return application.exec();
}

int runVexeloToFirstPaint(int argc, char** argv) {
    static std::unique_ptr<FirstPaintExit> exit;
    vexelo::KelvarProgramOptions options;
    options.started = [](QWidget* window) {
        exit = std::make_unique<FirstPaintExit>(window);
        qApp->installEventFilter(exit.get());
    };
    return vexelo::runVexelo(argc, argv, options);
}

struct Account {
    QTemporaryDir home;
    QStringList environment(const std::string& display) const {
        QStringList env = QProcess::systemEnvironment();
        env.erase(std::remove_if(env.begin(), env.end(),
                                 [](const QString& v) {
                                     return v.startsWith("DISPLAY=") || v.startsWith("HOME=") ||
                                            v.startsWith("XDG_") || v.startsWith("QT_QPA");
                                 }),
                  env.end());
        env << "DISPLAY=" + QString::fromStdString(display) << "HOME=" + home.path()
            << "XDG_CONFIG_HOME=" + home.path() + "/.config"
            << "XDG_DATA_HOME=" + home.path() + "/.local/share"
            << "XDG_RUNTIME_DIR=" + home.path() + "/run"
            << "QT_QPA_PLATFORM=xcb";
        QDir().mkpath(home.path() + "/run");
        QFile::setPermissions(home.path() + "/run", QFileDevice::ReadOwner |
                                                        QFileDevice::WriteOwner |
                                                        QFileDevice::ExeOwner);
        return env;
    }
    void completeOnboarding() const {
        QSettings settings(home.path() + "/.config/Vexelo/Vexelo.conf", QSettings::NativeFormat);
        settings.setValue("Vexel.hasCompletedOnboarding", true);
    }
};

double timedRun(const QString& program, const QStringList& arguments, const std::string& display) {
    Account account;
    QProcess process;
    process.setEnvironment(account.environment(display));
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return timer.nsecsElapsed() / 1e6;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// User and system CPU of `pid` in seconds, from /proc.
double processCPUSeconds(qint64 pid) {
    return std::max(0.0, vexelo::bench::statCPUSeconds("/proc/" + std::to_string(pid) + "/stat"));
}

double idleShare(const QString& program, const QStringList& arguments, const std::string& display,
                 bool completedOnboarding) {
    Account account;
    if (completedOnboarding) account.completeOnboarding();
    QProcess process;
    process.setEnvironment(account.environment(display));
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) return -1;
    std::this_thread::sleep_for(std::chrono::seconds(4));
    const double before = processCPUSeconds(process.processId());
    QElapsedTimer timer;
    timer.start();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const double used = processCPUSeconds(process.processId()) - before;
    // A program that ended early used nothing while it was not there.
    if (process.state() != QProcess::Running) return -1;
    const double share = used / (timer.nsecsElapsed() / 1e9) * 100;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
    return share;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0) return runBareWindow(argc, argv, true);
    if (argc > 1 && std::strcmp(argv[1], "--bare-idle") == 0)
        return runBareWindow(argc, argv, false);
    if (argc > 1 && std::strcmp(argv[1], "--vexelo") == 0) return runVexeloToFirstPaint(argc, argv);

    auto server = vexelo::test::XvfbServer::start(1920, 1080);
    if (!server) {
        std::puts("Xvfb did not start; nothing measured.");
        return 0;
    }
    QCoreApplication application(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 11;
    std::vector<double> bare, vexelo;
    // One of each first, untimed, so that both find their libraries in the page cache.
    timedRun(self, {"--bare"}, server->display());
    timedRun(self, {"--vexelo"}, server->display());
    for (int i = 0; i < rounds; ++i) {
        bare.push_back(timedRun(self, {"--bare"}, server->display()));
        vexelo.push_back(timedRun(self, {"--vexelo"}, server->display()));
    }
    const double bareMedian = median(bare), vexeloMedian = median(vexelo);
    std::printf("cold start to the first painted window, median of %d alternated runs:\n", rounds);
    std::printf("  bare QMainWindow          %8.1f ms\n", bareMedian);
    std::printf("  Vexelo recording window   %8.1f ms\n", vexeloMedian);
    std::printf("  ratio                     %8.2f x   (goal: at most 2x)\n",
                vexeloMedian / bareMedian);

    const double bareIdle = idleShare(self, {"--bare-idle"}, server->display(), false);
    const double chooserIdle = idleShare(VEXELO_PROGRAM, {}, server->display(), true);
    const double onboardingIdle = idleShare(VEXELO_PROGRAM, {}, server->display(), false);
    // The kernel counts CPU time in ticks of 10 ms: 0.1 % of a core over ten seconds is one tick.
    std::printf("idle CPU over 10 s, settled 4 s (percent of one core; -1: the program ended):\n");
    std::printf("  bare QMainWindow                    %6.3f %%\n", bareIdle);
    std::printf("  Vexelo, recording window, chooser   %6.3f %%   (goal: under 1%%)\n",
                chooserIdle);
    std::printf("  Vexelo, recording window, onboarding%6.3f %%\n", onboardingIdle);
    return 0;
}
