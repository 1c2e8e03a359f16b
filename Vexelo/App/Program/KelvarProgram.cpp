#include "Vexelo/App/Program/KelvarProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLocalSocket>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QStringList>
#include <QThreadPool>
#include <QVariant>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "Vexelo/Agent/Bridge/VexelAgentBridge.h"
#include "Vexelo/Agent/Bridge/VexelAgentRunFolders.h"
#include "Vexelo/Agent/Bridge/VexelAgentSessionManager.h"
#include "Vexelo/Agent/Requests/MenuBarState.h"
#include "Vexelo/Agent/Requests/RecordingWindowLaunch.h"
#include "Vexelo/Agent/Sessions/VexelProjectWindowRegistry.h"
#include "Vexelo/App/Integrations/BrowserExtension/Views/BrowserExtensionForApplication.h"
#include "Vexelo/App/Onboarding/Tour/TutorialCoordinator.h"
#include "Vexelo/App/RecordingSetup/Views/VexeloRelaunch.h"
#include "Vexelo/App/RecordingWindow/RecentProjects.h"
#include "Vexelo/App/RecordingWindow/RecordingOutputLocations.h"
#include "Vexelo/App/RecordingWindow/Views/RecordingWindowScene.h"
#include "Vexelo/App/Shell/State/AppUpdater.h"
#include "Vexelo/App/Shell/State/KelvarBundleInfo.h"
#include "Vexelo/App/Shell/State/KelvarLaunchArguments.h"
#include "Vexelo/App/Shell/State/KelvarLaunchEnvironment.h"
#include "Vexelo/App/Shell/State/KelvarLaunchSequence.h"
#include "Vexelo/App/Shell/State/KelvarSingleInstance.h"
#include "Vexelo/App/Shell/State/KelvarUsageEvents.h"
#include "Vexelo/App/Shell/Views/KelvarApp.h"
#include "Vexelo/Audio/Sounds/SoundEffectsLibrary.h"
#include "Vexelo/Audio/Sounds/TimelineBackgroundMusicCatalog.h"
#include "Vexelo/Audio/Sounds/TimelineBackgroundMusicLibrary.h"
#include "Vexelo/Automation/Import/ImportedMediaProjectBuilder.h"
#include "Vexelo/Automation/Import/PerformancePolicyStore.h"
#include "Vexelo/Automation/Passes/TimelineSmartEditAnalysisEngine.h"
#include "Vexelo/Capture/Bridges/IDEBridge.h"
#include "Vexelo/Capture/Telemetry/RecordingPackageLocation.h"
#include "Vexelo/Editor/Window/Views/EditorWindowView.h"
#include "Vexelo/Export/Pipeline/ExportTemporaryFiles.h"
#include "Vexelo/Foundation/FileURL.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Foundation/ProcessMemory.h"
#include "Vexelo/Model/TimelineAnnotationStyle.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/Platform/Desktop/DesktopMotionPreference.h"
#include "Vexelo/Platform/Desktop/FileManagerReveal.h"
#include "Vexelo/Platform/X11/X11Connection.h"
#include "Vexelo/Privacy/Scan/TimelineApiKeyAnalyzer.h"
#include "Vexelo/Subtitles/Transcription/SubtitleTranscriber.h"
#include "Vexelo/UI/Kit/KelvarDialogFolders.h"
#include "Vexelo/UI/Kit/KelvarMenuAccessibility.h"
#include "Vexelo/UI/Kit/KelvarWheelGuard.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {
namespace {

constexpr const char* applicationVersion = "0.1.0";

// A server that accepts the connection and never finishes its setup counts as one that does not
// answer: a desktop's server answers in milliseconds, a remote one over a slow link in well under
// this.
constexpr std::chrono::seconds displayAnswerDeadline{5};

int terminationSignalPipe[2] = {-1, -1};

void noteTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(terminationSignalPipe[1], &byte, 1);
}

// The session ending (or a kill) quits the way the Quit command does, so a take is stopped and
// its movie and session file finished, open editors are saved and the run's temporary files go,
// instead of the process dying where it stands. The handler only writes a byte; the event loop
// does the rest. The signals' former handlers and mask come back when the event loop is over.
class TerminationSignalQuit {
public:
    TerminationSignalQuit(QObject* owner, std::function<void()> quit) {
        if (::pipe2(terminationSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
            Logger("App").error("Termination signals end the program at once: {}",
                                std::strerror(errno));
            return;
        }
        m_notifier = new QSocketNotifier(terminationSignalPipe[0], QSocketNotifier::Read, owner);
        QObject::connect(m_notifier, &QSocketNotifier::activated, owner, [quit = std::move(quit)] {
            char drained[16];
            while (::read(terminationSignalPipe[0], drained, sizeof drained) > 0) {
            }
            quit();
        });
        struct sigaction action {};
        action.sa_handler = &noteTerminationSignal;
        ::sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (std::size_t i = 0; i < std::size(handledSignals); ++i)
            ::sigaction(handledSignals[i], &action, &m_former[i]);
        // A launcher may hand down a signal mask that blocks them: they would stay pending, and
        // a kill would leave the program running. A signal already pending arrives now.
        sigset_t handled;
        ::sigemptyset(&handled);
        for (const int number : handledSignals) ::sigaddset(&handled, number);
        ::pthread_sigmask(SIG_UNBLOCK, &handled, &m_formerMask);
        m_installed = true;
    }
    ~TerminationSignalQuit() {
        if (!m_installed) return;
        ::pthread_sigmask(SIG_SETMASK, &m_formerMask, nullptr);
        for (std::size_t i = 0; i < std::size(handledSignals); ++i)
            ::sigaction(handledSignals[i], &m_former[i], nullptr);
        delete m_notifier.data();
        for (int& end : terminationSignalPipe) {
            ::close(end);
            end = -1;
        }
    }
    TerminationSignalQuit(const TerminationSignalQuit&) = delete;
    TerminationSignalQuit& operator=(const TerminationSignalQuit&) = delete;

private:
    static constexpr int handledSignals[] = {SIGTERM, SIGINT, SIGHUP};
    struct sigaction m_former[std::size(handledSignals)]{};
    sigset_t m_formerMask{};
    QPointer<QSocketNotifier> m_notifier;
    bool m_installed = false;
};

// Exports killed in an earlier run left their sound mixes and, in the default export folder,
// their partial movies; exports still running elsewhere hold theirs locked. Any thread: it only
// reads and removes files.
void removeStaleExportFiles(const std::optional<std::filesystem::path>& moviesFolder) {
    std::error_code noTemporaryFolder;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(noTemporaryFolder);
    if (!noTemporaryFolder)
        TimelineExporter::removeStaleExportFiles(temporary, TimelineExporter::audioMixPrefix);
    if (moviesFolder)
        TimelineExporter::removeStaleExportFiles(*moviesFolder / "Vexelo",
                                                 TimelineExporter::partialMoviePrefix);
}

class WidgetsProjectWindowPlatform : public VexelProjectWindowPlatform {
public:
    bool isKeyWindow(QObject* window) const override {
        auto* widget = qobject_cast<QWidget*>(window);
        return widget && widget->isActiveWindow();
    }
    bool isApplicationActive() const override {
        return QGuiApplication::applicationState() == Qt::ApplicationActive;
    }
    void activate(QObject* window) override {
        auto* widget = qobject_cast<QWidget*>(window);
        if (!widget) return;
        if (widget->isMinimized()) widget->showNormal();
        widget->show();
        widget->raise();
        widget->activateWindow();
    }
};

std::optional<QStringList> chooseVideos(QWidget* parent) {
    QFileDialog dialog(parent,
                       QStringLiteral("Choose one or more videos to add to a new project."));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    openKelvarDialogIn(dialog, KelvarDialogFolderKind::movies);
    dialog.setNameFilter(QStringLiteral("Movies (*.mov *.mp4 *.m4v *.mkv *.webm *.avi)"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Create Project"));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.selectedFiles();
}

// Any thread: the builder keeps its store to itself and the catalogue is read-only.
std::filesystem::path createProjectFromMovies(const std::vector<std::filesystem::path>& movies) {
    auto catalog = std::make_shared<const TimelineBackgroundMusicCatalogIndex>(
        TimelineBackgroundMusicCatalog::shared().normalizationIndex());
    return ImportedMediaProjectBuilder::createProject(movies, catalog);
}

QString createProjectFromVideos(const QStringList& movies) {
    std::vector<std::filesystem::path> files;
    for (const QString& movie : movies) files.emplace_back(movie.toStdString());
    return QString::fromStdString(createProjectFromMovies(files).string());
}

std::optional<std::string> bundleInfoValue(const std::string& key) {
    const QVariant value = KelvarBundleInfo::value(QString::fromStdString(key));
    if (!value.isValid()) return std::nullopt;
    return value.toString().toStdString();
}

bool confirmQuit(const QString& failures) {
    QMessageBox alert(QMessageBox::Warning, QStringLiteral("Quit Vexelo"),
                      QStringLiteral("Some projects could not be saved."));
    alert.setInformativeText(failures + QStringLiteral("\n\nQuit anyway and lose their changes?"));
    QPushButton* quit =
        alert.addButton(QStringLiteral("Quit Anyway"), QMessageBox::DestructiveRole);
    alert.addButton(QMessageBox::Cancel);
    alert.setDefaultButton(QMessageBox::Cancel);
    alert.exec();
    return alert.clickedButton() == static_cast<QAbstractButton*>(quit);
}

EditorWindowEnvironment editorWindowEnvironment(KelvarApp*& app) {
    EditorWindowEnvironment environment;
    environment.musicCatalog = std::make_shared<const TimelineBackgroundMusicCatalogIndex>(
        TimelineBackgroundMusicCatalog::shared().normalizationIndex());
    environment.annotationPresetLibraryFolder =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString();
    environment.performancePolicy = &PerformancePolicyStore::shared();
    environment.analysisEngines.transcriber = SubtitleTranscriber::shared();
    environment.analysisEngines.secretScanner = std::make_shared<TimelineApiKeyAnalyzer>();
    environment.analysisEngines.smartEditAnalyzer =
        std::make_shared<TimelineSmartEditAnalysisEngine>();
    environment.trackUsageEvent = [](const QString& event, const QVariantMap& properties) {
        trackUsageEvent(event, properties);
    };
    environment.showRecordingWindow = [&app] {
        showRecordingWindow([&app] { app->openRecordingWindow(); });
    };
    environment.revealInFileViewer = [](const std::filesystem::path& item,
                                        std::function<void(const std::string&)> failed) {
        revealInFileManager(item, QDBusConnection::sessionBus(), {}, {}, std::move(failed));
    };
    environment.moveToTrash = [](const std::filesystem::path& item) {
        if (!QFile::moveToTrash(QString::fromStdString(item.string())))
            throw std::runtime_error("The item “" + item.filename().string() +
                                     "” could not be moved to the Trash.");
    };
    environment.defaultExportDirectory = [] {
        const QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
        return EditorExportState::defaultExportDirectory(
            movies.isEmpty() ? std::nullopt
                             : std::optional(std::filesystem::path(movies.toStdString())),
            QDir::homePath().toStdString());
    };
    return environment;
}

// Why the X display the launch would use cannot be used; none when it answers, or when the
// launch uses another platform. Qt itself would abort there, leaving a core behind. The
// connection that asked is handed back in `probe`, to be held until Qt has its own: on a server
// with no other client, its closing would reset the server, and Qt's connection would wait out
// the reset or fail in it.
std::optional<std::string> unusableDisplay(int argc, char** argv,
                                           std::unique_ptr<X11Connection>& probe) {
    std::string platform = qEnvironmentVariable("QT_QPA_PLATFORM").toStdString();
    std::string display = qEnvironmentVariable("DISPLAY").toStdString();
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            platform = argv[i + 1];
        if (std::strcmp(argv[i], "-display") == 0 || std::strcmp(argv[i], "--display") == 0)
            display = argv[i + 1];
    }
    // Qt picks Wayland by itself in a Wayland session.
    if (platform.empty() && qEnvironmentVariable("XDG_SESSION_TYPE") == QStringLiteral("wayland"))
        return std::nullopt;
    if (!platform.empty() && !platform.starts_with("xcb")) return std::nullopt;
    if (display.empty()) return std::string("no X display is named: DISPLAY is empty or not set.");
    probe = X11Connection::open(display, displayAnswerDeadline);
    if (!probe) return "the X display \"" + display + "\" does not answer.";
    return std::nullopt;
}

// The run's shell and everything it uses, all gone by the time this returns.
int runShell(QApplication& application, const KelvarProgramOptions& options) {
    QApplication::setApplicationName(QStringLiteral("Vexelo"));
    QApplication::setOrganizationName(QStringLiteral("Vexelo"));
    QApplication::setApplicationVersion(QString::fromLatin1(applicationVersion));
    QApplication::setDesktopFileName(QStringLiteral("vexelo"));
    installKelvarMenuAccessibility();
    installKelvarWheelGuard();
    // The application lives in the menu bar extra: closing its last window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    // The annotation font menu lists what fontconfig has; read once, on first use.
    setInstalledFontFamiliesSource([] {
        std::vector<std::string> families;
        for (const QString& family : QFontDatabase::families())
            families.push_back(family.toStdString());
        return families;
    });
    KelvarLaunchEnvironment::setCurrent(KelvarLaunchEnvironment::ofProcess());
    // The music and sound-effects libraries are read on their own threads while the
    // application starts.
    TimelineBackgroundMusicLibrary::shared().catalog();
    SoundEffectsLibrary::shared().catalog();

    // One Vexelo per user: a later launch hands its packages to the first and ends. They go as
    // absolute paths: a running Vexelo may have another working folder.
    const QStringList packages =
        launchArgumentPaths(QApplication::arguments(), QDir::currentPath());
    KelvarSingleInstance instance;
    // A relaunch takes over from the instance that started it, which quits once it has: the
    // socket is waited for, not handed to.
    const bool relaunched =
        QApplication::arguments().contains(QString::fromUtf8(relaunchedArgument));
    if (!relaunched && instance.handOffToRunningInstance(packages)) return 0;
    for (int attempt = 0; relaunched && attempt < 100; ++attempt) {
        QLocalSocket probe;
        probe.connectToServer(instance.socketPath());
        if (!probe.waitForConnected(100)) break;
        probe.abort();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!instance.listen())
        Logger("App").error("Another launch cannot reach this one: {}",
                            instance.errorText().toStdString());

    AppUpdater& updater = AppUpdater::shared();
    KelvarThemeStore& themeStore = KelvarThemeStore::shared();
    VexelProjectWindowRegistry::shared().setPlatform(
        std::make_shared<WidgetsProjectWindowPlatform>());

    KelvarApp::Services services;
    KelvarApp* app = nullptr;
    RecordingWindowServices recordingServices;
    // Noted as recent by the shell, once the package was read.
    recordingServices.openProjectWindow = [&app](const std::filesystem::path& package) {
        app->openProjectWindowNotedOnceRead(QString::fromStdString(package.string()));
    };
    recordingServices.activateProjectWindow = [&app](const std::filesystem::path& package) {
        if (VexelProjectWindowRegistry::shared().activateWindow(package)) return true;
        const QString path = QString::fromStdString(package.string());
        // Not waited for: the window comes up raised once its package is read.
        if (app->isOpeningProjectWindow(path)) return true;
        EditorWindowView* window = app->projectWindow(path);
        if (!window) return false;
        window->raise();
        window->activateWindow();
        return true;
    };
    recordingServices.activateApplication = [] {
        if (QWidget* active = QApplication::activeWindow()) active->raise();
    };
    recordingServices.chooseVideos =
        [](QWidget* parent) -> std::optional<std::vector<std::filesystem::path>> {
        const std::optional<QStringList> movies = chooseVideos(parent);
        if (!movies) return std::nullopt;
        std::vector<std::filesystem::path> files;
        for (const QString& movie : *movies) files.emplace_back(movie.toStdString());
        return files;
    };
    recordingServices.createProjectFromVideos = &createProjectFromMovies;
    // Read from the desktop without waiting; the window looks again when it changes.
    const DesktopMotionPreference motion;
    recordingServices.reduceMotion = [&motion] { return motion.reducesMotion(); };
    services.reduceMotion = recordingServices.reduceMotion;
    QObject::connect(&motion, &DesktopMotionPreference::changed, &refreshRecordingWindow);
    recordingServices.bundleValue = &bundleInfoValue;
    // The onboarding lists the browsers the shared manager finds, and starts the tour when it ends.
    recordingServices.browserExtensions = applicationBrowserExtensionManager(&bundleInfoValue);
    recordingServices.startProductTutorial = [] { TutorialCoordinator::shared().startIfNeeded(); };
    services.editorWindowEnvironment = [&app] { return editorWindowEnvironment(app); };
    services.openRecordingWindow = [recordingServices] {
        return openRecordingWindowScene(recordingServices);
    };
    services.showRecordingWindow = [&app] {
        showRecordingWindow([&app] { app->openRecordingWindow(); });
    };
    services.chooseProjectPackage = [](QWidget* parent) -> std::optional<QString> {
        const auto package = chooseProjectPackageURL(parent);
        if (!package) return std::nullopt;
        return QString::fromStdString(package->string());
    };
    services.recordRecentProject = [](const QString& package) {
        recordRecentProject(package.toStdString());
    };
    services.isRecentProject = [](const QString& path) {
        const std::filesystem::path package =
            standardizedFileURL(recordingPackageURL(path.toStdString()));
        for (const std::filesystem::path& recent :
             storedRecentProjectURLs(RecentProjectsEnvironment::application()))
            if (standardizedFileURL(recent) == package) return true;
        return false;
    };
    services.createProjectFromVideos = &createProjectFromVideos;
    services.chooseVideos = &chooseVideos;
    services.copyText = [](const QString& text) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(text);
    };
    services.confirmQuitWithUnsavedEditors = &confirmQuit;
    services.finishRecording = &finishRecordingBeforeQuit;
    services.isStoppingRecording = &isRecordingWindowStoppingTake;
    services.quitCancelled = &resumeRecordingWindowAfterCancelledQuit;

    KelvarApp shell(std::move(services), updater, themeStore);
    app = &shell;
    QObject::connect(&shell, &KelvarApp::quitRequested, &application, [] {
        QApplication::quit();
        // The shell has decided to quit: should a window still refuse to close, Vexelo ends all
        // the same rather than run on with no window to come back to.
        QCoreApplication::exit(0);
    });
    const TerminationSignalQuit signalQuit(&shell, [&shell] { shell.quit(); });
    QObject::connect(&updater, &AppUpdater::userCheckFinished,
                     [](const QString& title, const QString& text) {
                         QMessageBox::information(nullptr, title, text);
                     });
    QObject::connect(&instance, &KelvarSingleInstance::packagesHandedOff, &shell,
                     [&shell](const QStringList& handed) {
                         if (handed.isEmpty())
                             shell.openRecordingWindow();
                         else
                             shell.openURLs(handed);
                     });

    // An agent's delete closes the package's window first, as a copy or move does the window of
    // the package it replaces; its rename takes the window along.
    VexelAgentSessionManager& agentSessions = VexelAgentSessionManager::shared();
    agentSessions.closeWindowsOfPackage = [&app](const std::filesystem::path& package) {
        return app->closeProjectWindowWithoutSaving(QString::fromStdString(package.string()));
    };
    agentSessions.saveWindowOfPackage = [&app](const std::filesystem::path& package) {
        return app->saveProjectWindowBeforeMove(QString::fromStdString(package.string()));
    };
    agentSessions.followPackageWindow = [&app](const std::filesystem::path& from,
                                               const std::filesystem::path& to) {
        return app->followMovedPackage(QString::fromStdString(from.string()),
                                       QString::fromStdString(to.string()));
    };

    // The launch's own bookkeeping (its settings, usage events, the bridges' sockets and files)
    // waits until the first window has painted.
    QSettings settings;
    QObject::connect(&shell, &KelvarApp::firstWindowShown, &shell, [&settings] {
        runRegularLaunchSteps(settings, {QString(), [] {
                                             IDEBridge::shared().start();
                                             VexelAgentBridge::shared().start();
                                         }});
    });
    // The first window comes first; what it does not need waits until it is shown. Packages
    // named on the command line open their windows without the recording window.
    shell.start(packages);
    // What earlier runs left behind goes off the GUI thread: a cut-off export can be gigabytes.
    std::thread([movies = userMoviesFolder()] {
        removeStaleExportFiles(movies);
        removeEndedAgentRunFolders(agentRunFoldersBase());
    }).detach();
    if (options.started)
        options.started(qobject_cast<QWidget*>(RecordingWindowRegistry::shared().window.data()));
    return application.exec();
}

// Calls still queued for the main thread may hold the last references to objects whose
// destructors post to it again. Dropped by the application's own end, they go with its event
// queue locked and such a post never returns; here the queue is still open. The workers go
// first, so that none queues anything after.
void dropQueuedCalls() {
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::removePostedEvents(nullptr);
    // What the dropped calls' holds asked to delete as they went.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

int runVexelo(int argc, char** argv, const KelvarProgramOptions& options) {
    keepLargeBuffersOutOfTheHeap();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Vexelo %s\n", applicationVersion);
            return 0;
        }
    }

    std::unique_ptr<X11Connection> displayProbe;
    if (const std::optional<std::string> why = unusableDisplay(argc, argv, displayProbe)) {
        std::fprintf(stderr, "Vexelo cannot start: %s\n", why->c_str());
        return 1;
    }
    QApplication application(argc, argv);
    displayProbe.reset();
    const int status = runShell(application, options);
    dropQueuedCalls();
    return status;
}

}  // namespace vexelo
