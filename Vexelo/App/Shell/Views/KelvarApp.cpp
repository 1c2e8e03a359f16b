#include "Vexelo/App/Shell/Views/KelvarApp.h"

#include <QActionGroup>
#include <QApplication>
#include <QBuffer>
#include <QEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPointer>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <filesystem>
#include <future>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

#include "Vexelo/Agent/Requests/MenuBarState.h"
#include "Vexelo/Agent/Requests/RecordingCoordinator.h"
#include "Vexelo/Agent/Sessions/VexelProjectWindowRegistry.h"
#include "Vexelo/App/Onboarding/Tour/TutorialCoordinator.h"
#include "Vexelo/App/Onboarding/Tour/Views/TutorialOverlay.h"
#include "Vexelo/App/Shell/State/AppUpdater.h"
#include "Vexelo/App/Shell/State/KelvarAgentAPITexts.h"
#include "Vexelo/App/Shell/State/KelvarApplicationDelegate.h"
#include "Vexelo/App/Shell/State/KelvarLaunchArguments.h"
#include "Vexelo/App/Shell/State/KelvarLaunchEnvironment.h"
#include "Vexelo/App/Shell/Views/KelvarMenuBuilder.h"
#include "Vexelo/App/Shell/Views/TimelineKeyboardShortcutsView.h"
#include "Vexelo/Capture/Telemetry/RecordingTakeLock.h"
#include "Vexelo/Editor/Window/Views/EditorWindowView.h"
#include "Vexelo/Foundation/FileIdentity.h"
#include "Vexelo/Foundation/FileURL.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Model/TimelineSessionWorker.h"
#include "Vexelo/TimelineEditor/Import/TimelineMediaImport.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/UI/Kit/KelvarMenuAccessibility.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

QString standardizedPackagePath(const QString& path) {
    return QString::fromStdString(standardizedFileURL(path.toStdString()).string());
}

// What the shell knows a package's window by: its folder's device and inode, so that a second
// open through a link or another spelling finds the same window; the standardized path while
// no folder is there.
QString packageKey(const QString& packagePath) {
    const QString path = standardizedPackagePath(packagePath);
    if (const std::optional<FileIdentity> identity = fileIdentity(path.toStdString()))
        return QStringLiteral("#%1:%2").arg(identity->device).arg(identity->inode);
    return path;
}

// The tour over a "Project" window: its coach marks, the hand-over from the recording window
// once the window has opened a project, and the zoom lane shown for the step that points at it.
void attachEditorTutorial(EditorWindowView* window, TutorialCoordinator& tutorial,
                          std::function<bool()> reduceMotion) {
    auto* overlay = new TutorialOverlay(window->centralWidget(), TutorialSurface::editor, tutorial,
                                        editorTutorialAnchors, std::move(reduceMotion));
    // The card beside the preview or a lane leaves the inspector and the readouts in view.
    overlay->setKeepClear(editorTutorialKeepClear);
    EditorWindowController* controller = &window->controller();
    auto openedStore = std::make_shared<const TimelineEditorStore*>(nullptr);
    QObject::connect(controller, &EditorWindowController::projectChanged, window,
                     [controller, &tutorial, openedStore] {
                         const TimelineEditorStore* store = controller->timelineEditorStore();
                         if (!controller->hasProject() || store == *openedStore) return;
                         *openedStore = store;
                         tutorial.jumpToEditorSurface();
                     });
    QObject::connect(&tutorial, &TutorialCoordinator::currentStepIndexChanged, window,
                     [controller, &tutorial] {
                         const TutorialStep* step = tutorial.currentStep();
                         TimelineEditorStore* store = controller->timelineEditorStore();
                         if (!step || step->anchor != TutorialAnchorID::zoomLane || !store ||
                             !controller->hasProject())
                             return;
                         revealTrack(*store, TimelineTrackKind::zoom);
                     });
}

// The menu bar extra's menu and the dialogs have no themed window of their own: they follow the
// theme through the application's palette (every theme is dark).
void applyThemeToApplication(const KelvarPalette& theme) {
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, theme.appBackground);
    palette.setColor(QPalette::WindowText, theme.textPrimary);
    palette.setColor(QPalette::Base, theme.surfacePrimary);
    palette.setColor(QPalette::AlternateBase, theme.surfaceSecondary);
    palette.setColor(QPalette::Text, theme.textPrimary);
    palette.setColor(QPalette::Button, theme.controlIdle);
    palette.setColor(QPalette::ButtonText, theme.textPrimary);
    palette.setColor(QPalette::Highlight, theme.controlActive);
    palette.setColor(QPalette::HighlightedText, theme.appBackground);
    palette.setColor(QPalette::ToolTipBase, theme.surfacePrimary);
    palette.setColor(QPalette::ToolTipText, theme.textPrimary);
    palette.setColor(QPalette::PlaceholderText, theme.textMuted);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, theme.textMuted);
    palette.setColor(QPalette::Disabled, QPalette::Text, theme.textMuted);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, theme.textMuted);
    // The style etches disabled text with a light copy beneath it, which doubles it on the dark
    // menus: no etch.
    palette.setColor(QPalette::Disabled, QPalette::Light, Qt::transparent);
    QApplication::setPalette(palette);
}

// What the GUI thread would otherwise ask of the dynamic loader while building a project window:
// Qt's image reader opens every image format plugin the first time it tells a picture's format
// by its contents (as the toolbar's own icons have it do), and the symbols' per-thread caches
// register their ends with the loader. Done before a package read begins: the read opens the
// media libraries, holding the loader's lock, and the GUI thread would wait on that worker.
void takeFromTheLoaderBeforeReading() {
    static bool taken = false;
    if (std::exchange(taken, true)) return;
    QByteArray header("\x89PNG\r\n\x1a\n", 8);
    QBuffer picture(&header);
    picture.open(QIODevice::ReadOnly);
    QImageReader::imageFormat(&picture);
    kelvarSymbolIcon(QStringLiteral("folder"), QColor(220, 224, 232), 16);
}

KelvarRecordingFlags currentRecordingFlags() {
    const MenuBarState& state = MenuBarState::shared();
    return {state.isRecording(), state.isPaused(), state.canStartRecording()};
}

}  // namespace

struct KelvarApp::PendingProjectWindow {
    QString path;
    EditorWindowEnvironment environment;
    std::future<EditorPackageRead> read;
    // Made and shown while the package is read; it opens the project when the read is done.
    QPointer<EditorWindowView> window;
    // The window's, as agents know it.
    std::string targetID;
    // Noted as recently opened once read.
    bool noteAsRecent = false;
    // The last post-recording job update heard while the package was read.
    std::optional<PostRecordingJobUpdate> jobUpdate;
};

namespace {

VexelProjectWindowRegistry& registryOf(const EditorWindowEnvironment& environment) {
    return environment.registry ? *environment.registry : VexelProjectWindowRegistry::shared();
}

}  // namespace

KelvarApp::KelvarApp(Services services, AppUpdater& updater, KelvarThemeStore& themeStore,
                     QObject* parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_updater(updater),
      m_themeStore(themeStore),
      m_menuBarIcon(makeMenuBarIcon()),
      m_recordingBaseMenuBarIcon(makeTintedMenuBarIcon(Qt::white)),
      m_recordingMenuBarIcon(makeTintedMenuBarIcon(kelvarSystemRed())) {
    MenuBarState& state = MenuBarState::shared();
    connect(&state, &MenuBarState::isRecordingChanged, this, [this] { applyRecordingState(); });
    connect(&state, &MenuBarState::isPausedChanged, this, [this] { applyRecordingState(); });
    connect(&state, &MenuBarState::canStartRecordingChanged, this, [this] { refreshStatusMenu(); });
    connect(&m_pulse, &MenuBarPulseState::frameChanged, this, [this] { refreshStatusIcon(); });
    connect(&m_pulse, &MenuBarPulseState::opacityChanged, this, [this] { refreshStatusIcon(); });
    // Code without a way to open windows asks for the recording window here.
    connect(&state.bus(), &VexelRequestBus::openRecordingWindowRequested, this, [this] {
        RecordingCoordinator::shared().setSegmentTarget(std::nullopt);
        if (m_services.showRecordingWindow) m_services.showRecordingWindow();
    });
    // A job update for a package still being read may be newer than what the read found, and
    // its window would not hear it: the window is handed the update once it has the project.
    connect(&state.bus(), &VexelRequestBus::postRecordingJobChanged, this,
            [this](const PostRecordingJobUpdate& update) {
                const auto pending = m_pendingProjectWindows.find(
                    packageKey(QString::fromStdString(update.packageURL.string())));
                if (pending != m_pendingProjectWindows.end()) pending->second->jobUpdate = update;
            });
    connect(&m_themeStore, &KelvarThemeStore::selectedThemeIDChanged, this, [this] {
        applyThemeToApplication(m_themeStore.palette());
        refreshStatusMenu();
    });
    m_pulse.setRecordingState(currentRecordingFlags());
}

void KelvarApp::start(const QStringList& urls) {
    applyThemeToApplication(m_themeStore.palette());
    // A launch with packages shows their windows alone (a recording window mapped behind them
    // would be drawn first); one naming what opens none gets the recording window from openURLs,
    // with the alert that says why.
    if (urls.isEmpty())
        openRecordingWindow();
    else
        openURLs(urls);
    m_statusMenu = std::make_unique<QMenu>();
    m_statusMenu->setObjectName(QStringLiteral("menuBarExtraMenu"));
    m_statusMenu->setAccessibleName(QStringLiteral("Vexelo"));
    refreshStatusMenu();
    // The status icon (it waits on the session bus for the panel) and the launch's bookkeeping
    // come on the turn after the first window is exposed, and so painted, or after a second
    // should none be.
    m_statusItemAwaitsExposure = true;
    for (const QPointer<QWidget>& window : m_shellWindows)
        if (window && window->windowHandle()) window->windowHandle()->installEventFilter(this);
    QTimer::singleShot(1000, this, [this] { afterFirstWindowShown(); });
}

void KelvarApp::afterFirstWindowShown() {
    m_statusItemAwaitsExposure = false;
    if (std::exchange(m_firstWindowShown, true) || m_quitting) return;
    for (const QPointer<QWidget>& window : m_shellWindows)
        if (window && window->windowHandle()) window->windowHandle()->removeEventFilter(this);
    Q_EMIT firstWindowShown();
    m_statusItem = std::make_unique<QSystemTrayIcon>();
    m_statusItem->setContextMenu(m_statusMenu.get());
    m_statusItem->setToolTip(QStringLiteral("Vexelo"));
    connect(m_statusItem.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger)
                    kelvarPopUpMenu(m_statusMenu.get(), QCursor::pos());
            });
    refreshStatusIcon();
    m_statusItem->show();
}

KelvarMenuBarImage KelvarApp::statusImage() const {
    if (!MenuBarState::shared().isRecording()) return m_menuBarIcon;
    return makeRecordingMenuBarIcon(m_recordingBaseMenuBarIcon, m_recordingMenuBarIcon,
                                    m_pulse.opacity());
}

void KelvarApp::refreshStatusIcon() {
    if (!m_statusItem) return;
    KelvarMenuBarImage image = statusImage();
    // The panel's own colour is not known here: a template picture is shown light, as most
    // panels are dark.
    if (image.isTemplate) image.image = kelvarTintedImage(image.image, QColor(236, 236, 236));
    m_statusItem->setIcon(QIcon(QPixmap::fromImage(image.image)));
}

void KelvarApp::applyRecordingState() {
    m_pulse.setRecordingState(currentRecordingFlags());
    refreshStatusIcon();
    refreshStatusMenu();
}

void KelvarApp::refreshStatusMenu() {
    if (!m_statusMenu) return;
    fillKelvarMenu(*m_statusMenu,
                   kelvarMenuBarItems(currentRecordingFlags(), m_updater.isConfigured()),
                   [this](const KelvarMenuItem& item) { perform(item); });
}

std::vector<KelvarMenu> KelvarApp::commandMenus() const {
    std::vector<KelvarThemeMenuEntry> themes;
    for (KelvarThemeID id : allKelvarThemeIDs)
        themes.push_back({kelvarThemeTitle(id), kelvarThemeSystemImage(id)});
    return kelvarAppCommandMenus(m_updater.isConfigured(), themes);
}

void KelvarApp::installMainMenu(QMainWindow* window) {
    auto* bar = new QMenuBar(window);
    bar->setObjectName(QStringLiteral("mainMenu"));
    for (const KelvarMenu& menu : commandMenus()) {
        QMenu* shown = bar->addMenu(menu.title);
        shown->setObjectName(menu.title);
        fillKelvarMenu(*shown, menu.items, [this](const KelvarMenuItem& item) { perform(item); });
        markCurrentTheme(*shown);
    }
    window->setMenuBar(bar);
    window->installEventFilter(this);
    m_shellWindows.emplace_back(window);
}

bool KelvarApp::isSystemTrayAvailable() const {
    return m_services.isSystemTrayAvailable ? m_services.isSystemTrayAvailable()
                                            : QSystemTrayIcon::isSystemTrayAvailable();
}

bool KelvarApp::eventFilter(QObject* watched, QEvent* event) {
    // The window paints as its exposure is handled; the status icon comes after.
    if (event->type() == QEvent::Expose && m_statusItemAwaitsExposure) {
        if (auto* window = qobject_cast<QWindow*>(watched); window && window->isExposed()) {
            m_statusItemAwaitsExposure = false;
            QTimer::singleShot(0, this, [this] { afterFirstWindowShown(); });
        }
    }
    // Looked at once the window has dealt with its close, which it may refuse.
    if (event->type() == QEvent::Close && watched->isWidgetType())
        QTimer::singleShot(0, this, [this] { lookAfterClosedWindow(); });
    return QObject::eventFilter(watched, event);
}

void KelvarApp::lookAfterClosedWindow() {
    // Closing the last window of a launch with packages leaves the recording window, as it
    // would have been there behind them.
    if (!m_recordingWindowOpened && !m_quitting && !isAnyShellWindowShown())
        openRecordingWindow();
    else if (!isSystemTrayAvailable())
        quitIfNoWindowIsLeft();
}

bool KelvarApp::isAnyShellWindowShown() {
    std::erase_if(m_shellWindows, [](const QPointer<QWidget>& window) { return window.isNull(); });
    for (const QPointer<QWidget>& window : m_shellWindows)
        if (window->isVisible() || window->isMinimized()) return true;
    return !m_pendingProjectWindows.empty();
}

void KelvarApp::quitIfNoWindowIsLeft() {
    // Windows closing while the application ends ask nothing more of it.
    if (m_quitting || m_quitAwaitsRecording || m_quitAwaitsNotedReads || isSystemTrayAvailable())
        return;
    if (isAnyShellWindowShown()) return;
    // A recording window closed while it records only hides; without the status icon it would
    // be out of reach, so it stays in the taskbar instead.
    if (MenuBarState::shared().isRecording()) {
        if (QWidget* window = openRecordingWindow()) window->showMinimized();
        return;
    }
    // A refused quit (an editor that could not be saved, kept) leaves a window to come back to.
    if (!quit()) openRecordingWindow();
}

void KelvarApp::markCurrentTheme(QMenu& menu) {
    std::vector<std::pair<QAction*, KelvarThemeID>> themes;
    for (QAction* action : menu.actions()) {
        bool isTheme = false;
        const int index = action->property(kelvarThemeIndexProperty).toInt(&isTheme);
        if (isTheme && index >= 0 && index < static_cast<int>(allKelvarThemeIDs.size()))
            themes.emplace_back(action, allKelvarThemeIDs[static_cast<size_t>(index)]);
    }
    if (themes.empty()) return;
    auto* group = new QActionGroup(&menu);
    group->setExclusive(true);
    for (const auto& [action, id] : themes) group->addAction(action);
    const auto check = [themes](KelvarThemeID current) {
        for (const auto& [action, id] : themes) action->setChecked(id == current);
    };
    check(m_themeStore.selectedThemeID());
    connect(&m_themeStore, &KelvarThemeStore::selectedThemeIDChanged, group, check);
}

void KelvarApp::activateApplication(QWidget* window) {
    if (!window) return;
    if (window->isMinimized()) window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

QWidget* KelvarApp::openRecordingWindow() {
    if (!m_services.openRecordingWindow) return nullptr;
    QWidget* window = m_services.openRecordingWindow();
    m_recordingWindowOpened = m_recordingWindowOpened || window;
    // A recording window made anew (the last one was closed) gets the theme and the menu.
    if (auto* main = qobject_cast<QMainWindow*>(window);
        main && !main->property("vexeloShellWindow").toBool()) {
        main->setProperty("vexeloShellWindow", true);
        if (!KelvarThemeContainer::of(main)) new KelvarThemeContainer(main, m_themeStore);
        installMainMenu(main);
    }
    openFixtureIfNeeded(window);
    return window;
}

void KelvarApp::openFixtureIfNeeded(QWidget* recordingWindow) {
    // Once per recording window, and only for a UI-test launch that names a fixture.
    if (!recordingWindow || m_fixtureOpenedFor == recordingWindow) return;
    const KelvarLaunchEnvironment& launch = KelvarLaunchEnvironment::current();
    if (!launch.hasUITestingArgument()) return;
    const std::optional<QString> fixture = uiTestProjectURL(launch.environment);
    if (!fixture) return;
    m_fixtureOpenedFor = recordingWindow;
    activateApplication(openProjectWindow(*fixture));
}

namespace {

// Room a window manager's title bar and borders take around a window not yet shown, whose
// frame is not known yet.
const QSize projectWindowFrameAllowance(16, 40);

// A window larger than the screen's free area (the project window's 1500 x 980 on a smaller
// screen) is shrunk to fit, frame included, and centred in it: otherwise the inspector and the
// lanes lie past the screen's edges where no pointer reaches them.
void placeInsideScreen(QWidget* window, QSize frameAllowance) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect room = screen->availableGeometry();
    const QSize fits = (room.size() - frameAllowance).expandedTo(window->minimumSize());
    window->resize(window->size().boundedTo(fits));
    QRect frame(QPoint(), window->size() + frameAllowance);
    frame.moveCenter(room.center());
    window->move(frame.topLeft());
}

}  // namespace

KelvarApp::~KelvarApp() {
    // Windows made for reads still running were never shown: nothing else holds them.
    for (const auto& [path, pending] : m_pendingProjectWindows) delete pending->window.data();
}

EditorWindowView* KelvarApp::projectWindow(const QString& packagePath) {
    const auto found = m_projectWindows.find(packageKey(packagePath));
    if (found == m_projectWindows.end()) return nullptr;
    // Closed, its deletion still to come: it shows nothing any more.
    return found->second && found->second->isVisible() ? found->second.data() : nullptr;
}

bool KelvarApp::isOpeningProjectWindow(const QString& packagePath) const {
    return m_pendingProjectWindows.count(packageKey(packagePath)) > 0;
}

EditorWindowView* KelvarApp::openProjectWindow(const QString& packagePath) {
    const QString path = standardizedPackagePath(packagePath);
    const QString key = packageKey(path);
    // One window per package: a second store on it would overwrite the first one's saves. A
    // window closed and not deleted yet is none: the package opens a new one.
    if (EditorWindowView* open = projectWindow(path)) {
        activateApplication(open);
        return open;
    }
    m_projectWindows.erase(key);
    // Its window comes up, raised, when the read is done.
    if (m_pendingProjectWindows.count(key)) return nullptr;
    // This Vexelo's own take: its project opens when it stops. A take of another process is
    // told by the read.
    if (isRecordedInThisProcess(path.toStdString())) {
        tellStillRecording(path);
        return nullptr;
    }
    auto pending = std::make_shared<PendingProjectWindow>();
    pending->path = path;
    pending->environment = m_services.editorWindowEnvironment ? m_services.editorWindowEnvironment()
                                                              : EditorWindowEnvironment{};
    // Set below, once the window is made; read back on the GUI thread only.
    auto targetID = std::make_shared<std::string>();
    readPackageForWindow(pending, key, targetID);
    // The window's own making does not wait for the read, nor the read for it; it shows at once
    // and paints its frame, and opens the project when the read is done.
    EditorWindowView* window = makeProjectWindow(path, pending->environment);
    pending->window = window;
    // Listed for agents as it is, and their calls on it answered once it has its store.
    *targetID = window->controller().agentWindowTargetID();
    pending->targetID = *targetID;
    registryOf(pending->environment)
        .noteOpeningWindow(*targetID, path.toStdString(), window->windowTitle().toStdString(),
                           window);
    m_pendingProjectWindows[key] = std::move(pending);
    window->awaitPackageRead();
    placeInsideScreen(window, projectWindowFrameAllowance);
    window->show();
    return nullptr;
}

void KelvarApp::readPackageForWindow(const std::shared_ptr<PendingProjectWindow>& pending,
                                     const QString& key, std::shared_ptr<std::string> targetID) {
    // The session document of a long, edited recording takes a while to read: never on the GUI
    // thread, which opens the window once it has the project.
    const std::filesystem::path package = pending->path.toStdString();
    takeFromTheLoaderBeforeReading();
    const auto catalog = pending->environment.musicCatalog;
    const Date now = pending->environment.now ? pending->environment.now() : Date::now();
    const auto read = m_services.readPackage ? m_services.readPackage : &readEditorPackage;
    VexelProjectWindowRegistry* registry = &registryOf(pending->environment);
    QPointer<KelvarApp> self(this);
    // The read is handed over before the GUI thread hears of it: taking it then never waits
    // for the worker to be scheduled again.
    auto handed = std::make_shared<std::promise<EditorPackageRead>>();
    pending->read = handed->get_future();
    std::erase_if(m_packageReaders, [](const std::future<void>& reader) {
        return reader.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    m_packageReaders.push_back(std::async(
        std::launch::async, [self, read, package, catalog, now, key, handed, targetID, registry] {
            try {
                handed->set_value(read(package, catalog.get(), now));
            } catch (...) {
                handed->set_exception(std::current_exception());
            }
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, key, targetID, registry] {
                    if (self && self->m_pendingProjectWindows.count(key))
                        self->finishProjectWindow(key);
                    // Given up meanwhile (the application quits): nothing waits for it any more.
                    else
                        registry->endOpeningWindow(*targetID);
                },
                Qt::QueuedConnection);
        }));
}

std::optional<std::string> KelvarApp::saveProjectWindowBeforeMove(const QString& packagePath) {
    EditorWindowView* window = projectWindow(packagePath);
    if (!window) return std::nullopt;
    if (const std::optional<std::string> failure = window->controller().saveBeforeMove())
        throw std::runtime_error(*failure);
    return window->controller().agentWindowTargetID();
}

bool KelvarApp::closeProjectWindowWithoutSaving(const QString& packagePath) {
    EditorWindowView* window = projectWindow(packagePath);
    if (!window) return false;
    window->closeWithoutSaving();
    return true;
}

std::optional<std::string> KelvarApp::followMovedPackage(const QString& from, const QString& to) {
    const QString path = standardizedPackagePath(to);
    // The moved folder keeps its identity, so its window is found under its new path.
    const QString key = packageKey(path);
    EditorWindowView* window = projectWindow(path);
    if (!window || m_pendingProjectWindows.count(key)) return std::nullopt;
    const std::optional<EditorWindowRoute>& route = window->controller().route();
    if (!route || standardizedPackagePath(QString::fromStdString(route->packagePath)) !=
                      standardizedPackagePath(from))
        return std::nullopt;
    // Its project names the old place: the window reads the package again where it is now, and
    // its agents' calls wait for that as for any window opening.
    window->controller().followMovedPackage(EditorWindowRoute{path.toStdString()});
    m_projectWindows.erase(key);
    auto pending = std::make_shared<PendingProjectWindow>();
    pending->path = path;
    pending->environment = m_services.editorWindowEnvironment ? m_services.editorWindowEnvironment()
                                                              : EditorWindowEnvironment{};
    pending->window = window;
    pending->targetID = window->controller().agentWindowTargetID();
    readPackageForWindow(pending, key, std::make_shared<std::string>(pending->targetID));
    registryOf(pending->environment)
        .noteOpeningWindow(pending->targetID, path.toStdString(),
                           window->windowTitle().toStdString(), window);
    m_pendingProjectWindows[key] = pending;
    window->awaitPackageRead();
    return pending->targetID;
}

EditorWindowView* KelvarApp::makeProjectWindow(const QString& path,
                                               EditorWindowEnvironment environment) {
    auto* window =
        new EditorWindowView(EditorWindowRoute{path.toStdString()}, std::move(environment));
    // A renamed package keeps its one window under its new path.
    connect(&window->controller(), &EditorWindowController::routeChanged, this,
            [this, window](const std::optional<EditorWindowRoute>&) {
                // The old path may lead nowhere now: the window's entry is found by the window.
                std::erase_if(m_projectWindows,
                              [window](const auto& entry) { return entry.second == window; });
                if (const auto& now = window->controller().route())
                    m_projectWindows[packageKey(QString::fromStdString(now->packagePath))] = window;
            });
    new KelvarThemeContainer(window, m_themeStore);
    installMainMenu(window);
    attachEditorTutorial(window, TutorialCoordinator::shared(), m_services.reduceMotion);
    return window;
}

void KelvarApp::finishProjectWindow(QString key) {
    const auto found = m_pendingProjectWindows.find(key);
    if (found == m_pendingProjectWindows.end()) return;
    const std::shared_ptr<PendingProjectWindow> pending = found->second;
    m_pendingProjectWindows.erase(found);
    // A quit waits for it to be noted: the last one lets it go on, once this one is.
    if (m_quitAwaitsNotedReads && !awaitsNotedRead())
        QTimer::singleShot(0, this, [this] { quitAfterNotedReads(); });
    // Handed over by the worker before it asked for this: ready, never waited for.
    EditorPackageRead read = pending->read.get();
    VexelProjectWindowRegistry& registry = registryOf(pending->environment);
    if (read.stillRecording) {
        registry.endOpeningWindow(pending->targetID);
        if (pending->window) {
            pending->window->hide();
            pending->window->deleteLater();
        }
        tellStillRecording(pending->path);
        return;
    }
    // A package that could not be read is not one to come back to.
    if (pending->noteAsRecent && read.project && m_services.recordRecentProject)
        m_services.recordRecentProject(pending->path);
    // Its user closed the window while the package was read: nothing opens.
    if (!pending->window) {
        registry.endOpeningWindow(pending->targetID);
        lookAfterClosedWindow();
        return;
    }
    EditorWindowView* window = pending->window.data();
    window->takePackageRead(std::move(read));
    m_projectWindows[key] = window;
    if (!window->isVisible()) placeInsideScreen(window, projectWindowFrameAllowance);
    window->show();
    if (pending->jobUpdate) window->controller().applyPostRecordingJobUpdate(*pending->jobUpdate);
    // Registered with its store by now: the calls that waited for it find it.
    registry.endOpeningWindow(pending->targetID);
    activateApplication(window);
}

TimelineKeyboardShortcutsWindow* KelvarApp::openKeyboardShortcutsWindow() {
    if (!m_shortcutsWindow) {
        m_shortcutsWindow = new TimelineKeyboardShortcutsWindow;
        new KelvarThemeContainer(m_shortcutsWindow, m_themeStore);
        installMainMenu(m_shortcutsWindow);
        // Placed in the middle of the screen, inside its free area, so the window manager does
        // not put part of the card off screen.
        placeInsideScreen(m_shortcutsWindow, QSize());
    }
    activateApplication(m_shortcutsWindow);
    return m_shortcutsWindow;
}

KelvarApp::UnopenedProject::Reason KelvarApp::missingReason(const QString& path) const {
    // Only what was opened here is known to have been there.
    return m_services.isRecentProject && m_services.isRecentProject(path)
               ? UnopenedProject::wentAway
               : UnopenedProject::missing;
}

void KelvarApp::openURLs(const QStringList& urls) {
    // What is named but cannot be opened, and why: the alert says so rather than nothing.
    std::vector<UnopenedProject> unopened;
    QStringList local;
    for (const QString& url : urls) {
        // A relative path came from a launch whose working folder is not ours.
        const std::optional<QString> path = launchArgumentPath(url, {});
        if (!path) {
            unopened.push_back({url, UnopenedProject::notLocal});
        } else if (KelvarApplicationDelegate::projectPackageURLs({*path}).isEmpty()) {
            std::error_code unknown;
            const bool there = std::filesystem::exists(path->toStdString(), unknown) || unknown;
            const bool movie = there && QFileInfo(*path).isFile() &&
                               QMimeDatabase()
                                   .mimeTypeForFile(*path, QMimeDatabase::MatchExtension)
                                   .name()
                                   .startsWith(QStringLiteral("video/"));
            unopened.push_back(
                {*path, there ? (movie ? UnopenedProject::movie : UnopenedProject::notAProject)
                              : missingReason(*path)});
        } else {
            local.push_back(*path);
        }
    }
    const QStringList packages = KelvarApplicationDelegate::projectPackageURLs(local);
    qsizetype opened = 0;
    for (const QString& package : packages) {
        const QString path = standardizedPackagePath(package);
        // Moved or deleted since it was named (an old entry of the desktop's recent files):
        // there is no project to show an error over, and nothing to note as recent.
        std::error_code unknown;
        if (!std::filesystem::exists(path.toStdString(), unknown) && !unknown) {
            unopened.push_back({path, missingReason(path)});
            continue;
        }
        openProjectWindowNotedOnceRead(path);
        ++opened;
    }
    // Nothing opened: the recording window, unless Vexelo already shows a window over which
    // the alert says what happened.
    if (!urls.isEmpty() && opened == 0 && (unopened.empty() || !isAnyShellWindowShown())) {
        if (!RecordingWindowRegistry::shared().window)
            openRecordingWindow();
        else
            activateApplication(
                qobject_cast<QWidget*>(RecordingWindowRegistry::shared().window.data()));
    }
    if (!unopened.empty()) tellUnopenedProjects(unopened);
}

void KelvarApp::openProjectWindowNotedOnceRead(const QString& path) {
    EditorWindowView* open = openProjectWindow(path);
    const auto pending =
        open ? m_pendingProjectWindows.end() : m_pendingProjectWindows.find(packageKey(path));
    // Noting it writes the settings to disk: once its window is there, if it is being read.
    if (pending != m_pendingProjectWindows.end()) pending->second->noteAsRecent = true;
    // A window open on why its package could not be read holds no project to come back to.
    else if (open && open->controller().hasProject() && m_services.recordRecentProject)
        m_services.recordRecentProject(path);
}

void KelvarApp::tellUnopenedProjects(const std::vector<UnopenedProject>& unopened) {
    // A launch may name any number of things: the alert names the first few.
    constexpr std::size_t named = 8;
    QStringList lines;
    std::vector<UnopenedProject::Reason> reasons;
    bool movies = false;
    for (const UnopenedProject& item : unopened) {
        const bool nothingThere =
            item.reason == UnopenedProject::missing || item.reason == UnopenedProject::wentAway;
        if (lines.size() < qsizetype(named))
            lines.push_back((nothingThere ? QStringLiteral("Project package does not exist at '")
                                          : QStringLiteral("Could not open project at '")) +
                            item.name + QStringLiteral("'."));
        // A movie is no project either: said once, with how it becomes one.
        const UnopenedProject::Reason reason =
            item.reason == UnopenedProject::movie ? UnopenedProject::notAProject : item.reason;
        movies = movies || item.reason == UnopenedProject::movie;
        // Nothing more to say of what never was there than that nothing is.
        if (reason != UnopenedProject::missing &&
            std::find(reasons.begin(), reasons.end(), reason) == reasons.end())
            reasons.push_back(reason);
    }
    if (unopened.size() > named)
        lines.push_back(QStringLiteral("And %1 more.").arg(unopened.size() - named));
    QStringList why;
    for (const UnopenedProject::Reason reason : reasons) switch (reason) {
            case UnopenedProject::missing:
            case UnopenedProject::movie:
                break;
            case UnopenedProject::wentAway:
                why.push_back(
                    QStringLiteral("Nothing is there any more: it was moved, renamed or deleted."));
                break;
            case UnopenedProject::notAProject:
                why.push_back(
                    QStringLiteral(
                        "It is not a Vexelo project: Vexelo opens .vexelo project packages.") +
                    (movies ? QStringLiteral(
                                  " A movie becomes one with File > New Project from Video.")
                            : QString()));
                break;
            case UnopenedProject::notLocal:
                why.push_back(QStringLiteral(
                    "It is no file on this computer: Vexelo opens only local files."));
                break;
        }
    // Not modal: the launch that named them goes on, and so does an agent's work.
    auto* alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Could Not Open Project"),
                                  lines.join(QLatin1Char('\n')), QMessageBox::Ok);
    // What a launch names is shown as it was given, never as markup.
    alert->setTextFormat(Qt::PlainText);
    alert->setObjectName(QStringLiteral("missingProjectAlert"));
    alert->setAccessibleName(QStringLiteral("Could Not Open Project"));
    alert->setInformativeText(why.join(QLatin1Char('\n')));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::NonModal);
    alert->show();
}

void KelvarApp::tellStillRecording(const QString& packagePath) {
    const bool ours = isRecordedInThisProcess(packagePath.toStdString());
    QWidget* recording = qobject_cast<QWidget*>(RecordingWindowRegistry::shared().window.data());
    // Its Stop is there; a take of another Vexelo leaves the window nothing else shows.
    if (!recording && (ours || !isAnyShellWindowShown())) recording = openRecordingWindow();
    if (recording && ours) activateApplication(recording);
    const QString key = packageKey(packagePath);
    // A closed one may wait for its deletion yet.
    std::erase_if(m_stillRecordingAlerts,
                  [](const auto& entry) { return !entry.second || !entry.second->isVisible(); });
    // One is enough, however many roads led to the take.
    if (const auto shown = m_stillRecordingAlerts.find(key);
        shown != m_stillRecordingAlerts.end()) {
        shown->second->raise();
        shown->second->activateWindow();
        return;
    }
    const QString name = QFileInfo(packagePath).completeBaseName();
    auto* alert =
        new QMessageBox(QMessageBox::Information, QStringLiteral("Still Recording"),
                        QStringLiteral("\u201c%1\u201d is still being recorded.").arg(name),
                        QMessageBox::Ok, recording);
    alert->setTextFormat(Qt::PlainText);
    alert->setObjectName(QStringLiteral("stillRecordingAlert"));
    alert->setAccessibleName(QStringLiteral("Still Recording"));
    alert->setInformativeText(
        ours ? QStringLiteral("Its project opens when you stop the recording.")
             : QStringLiteral("Another Vexelo is recording it. Its project opens once that "
                              "recording stops."));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    // Not modal: the take and an agent's work go on.
    alert->setWindowModality(Qt::NonModal);
    if (ours) {
        // It goes with the take, whose stop opens the project in its place.
        auto* watch = new QTimer(alert);
        const std::filesystem::path package = packagePath.toStdString();
        QObject::connect(watch, &QTimer::timeout, alert, [alert, package] {
            if (!isRecordedInThisProcess(package)) alert->close();
        });
        watch->start(250);
    }
    m_stillRecordingAlerts[key] = alert;
    alert->show();
}

void KelvarApp::requestRecordingWindow(RecordingWindowLaunchIntent intent, VexelRequestName name) {
    RecordingWindowLaunchCoordinator::shared().pending = intent;
    VexelRequestBus& bus = MenuBarState::shared().bus();
    if (name == VexelRequestName::startRecording)
        bus.postStartRecording(false);
    else
        bus.post(name);
    RecordingCoordinator::shared().setSegmentTarget(std::nullopt);
    if (m_services.showRecordingWindow) m_services.showRecordingWindow();
}

bool KelvarApp::quit() {
    if (m_quitAwaitsRecording || m_quitAwaitsNotedReads) return true;
    if (m_services.finishRecording) {
        QPointer<KelvarApp> self(this);
        // The take's end and the limit both come back; the first goes on with the quit.
        auto decided = std::make_shared<bool>(false);
        auto proceed = [self, decided](bool late) {
            if (!self || std::exchange(*decided, true)) return;
            self->quitOnceRecordingFinished(late);
        };
        m_quitAwaitsRecording = true;
        if (m_services.finishRecording([proceed] { proceed(false); })) {
            if (!*decided)
                QTimer::singleShot(m_services.recordingFinishLimit, this,
                                   [proceed] { proceed(true); });
            return true;
        }
        m_quitAwaitsRecording = false;
    }
    return quitOnceNotedAsRecent();
}

void KelvarApp::quitOnceRecordingFinished(bool late) {
    m_quitAwaitsRecording = false;
    const double limit = std::chrono::duration<double>(m_services.recordingFinishLimit).count();
    if (late && (!m_services.isStoppingRecording || m_services.isStoppingRecording()))
        Logger("App").error(
            "Vexelo quits though its recording did not finish within {} s: the movie may keep "
            "its fragments, and the session file only what the start wrote.",
            limit);
    else if (late)
        Logger("App").error(
            "Vexelo quits though a finished movie was still being given its index after {} s: it "
            "keeps its fragments, which play, and its next open writes it again.",
            limit);
    // Refused (an editor that could not be saved, kept): a window to come back to.
    if (!quitOnceNotedAsRecent() && !isSystemTrayAvailable() && !isAnyShellWindowShown())
        openRecordingWindow();
}

bool KelvarApp::awaitsNotedRead() const {
    return std::any_of(m_pendingProjectWindows.begin(), m_pendingProjectWindows.end(),
                       [](const auto& entry) { return entry.second->noteAsRecent; });
}

bool KelvarApp::quitOnceNotedAsRecent() {
    if (!awaitsNotedRead()) return saveEditorsAndQuit();
    m_quitAwaitsNotedReads = true;
    const int wait = ++m_quitNotedReadsWait;
    QTimer::singleShot(m_services.recentNoteLimit, this, [this, wait] {
        if (wait != m_quitNotedReadsWait || !m_quitAwaitsNotedReads) return;
        Logger("App").error(
            "Vexelo quits though a package it opened was still being read after {} s: it is not "
            "noted among the recent projects.",
            std::chrono::duration<double>(m_services.recentNoteLimit).count());
        quitAfterNotedReads();
    });
    return true;
}

void KelvarApp::quitAfterNotedReads() {
    if (!std::exchange(m_quitAwaitsNotedReads, false)) return;
    // Refused (an editor that could not be saved, kept): a window to come back to.
    if (!saveEditorsAndQuit() && !isSystemTrayAvailable() && !isAnyShellWindowShown())
        openRecordingWindow();
}

bool KelvarApp::saveEditorsAndQuit() {
    // A save still being written in the background would otherwise land after, and over, the
    // newer one written here.
    for (const auto& [path, window] : m_projectWindows)
        if (window) window->controller().sessionWriter().waitUntilIdle();
    const std::vector<VexelUnsavedEditor> failures =
        saveOpenEditors(VexelProjectWindowRegistry::shared());
    if (!failures.empty()) {
        QString text;
        for (const VexelUnsavedEditor& failure : failures)
            text += QStringLiteral("%1: %2\n")
                        .arg(QString::fromStdString(failure.title),
                             QString::fromStdString(failure.message));
        if (!m_services.confirmQuitWithUnsavedEditors ||
            !m_services.confirmQuitWithUnsavedEditors(text.trimmed())) {
            if (m_services.quitCancelled) m_services.quitCancelled();
            return false;
        }
    }
    // Packages still being read open no window now.
    m_pendingProjectWindows.clear();
    m_quitting = true;
    // Saved, or given up by the user: closing them asks nothing more and saves nothing again.
    std::vector<QPointer<EditorWindowView>> windows;
    for (const auto& [path, window] : m_projectWindows) windows.push_back(window);
    for (const QPointer<EditorWindowView>& window : windows)
        if (window) window->closeWithoutSaving();
    Q_EMIT quitRequested();
    return true;
}

void KelvarApp::perform(const KelvarMenuItem& item) {
    using A = KelvarMenuAction;
    using I = RecordingWindowLaunchIntent;
    using N = VexelRequestName;
    VexelRequestBus& bus = MenuBarState::shared().bus();
    switch (item.action) {
        case A::startRecording:
            requestRecordingWindow(I::startRecording, N::startRecording);
            break;
        case A::showRecordingSettings:
        case A::newRecording:
            requestRecordingWindow(I::showRecordingSettings, N::showRecordingSettings);
            break;
        case A::showOnboarding:
            requestRecordingWindow(I::showOnboarding, N::showOnboarding);
            break;
        case A::replayTutorial:
            requestRecordingWindow(I::replayTutorial, N::replayTutorial);
            break;
        case A::stopRecording:
            bus.post(N::stopRecording);
            break;
        case A::pauseRecording:
            bus.post(N::pauseRecording);
            break;
        case A::resumeRecording:
            bus.post(N::resumeRecording);
            break;
        case A::checkForUpdates:
            m_updater.checkForUpdates();
            break;
        case A::quit:
            quit();
            break;
        case A::newProjectFromVideo:
            newProjectFromVideo();
            break;
        case A::openProject:
            openProjectPackage();
            break;
        case A::save:
            // The project of the window in front; nothing to save elsewhere.
            if (auto* editor = qobject_cast<EditorWindowView*>(QApplication::activeWindow()))
                editor->saveNow();
            break;
        case A::about:
            QMessageBox::about(nullptr, QStringLiteral("About Vexelo"),
                               QStringLiteral("Vexelo %1\nRecords screen demos and edits them into "
                                              "videos.")
                                   .arg(QCoreApplication::applicationVersion()));
            break;
        case A::showKeyboardShortcuts:
            openKeyboardShortcutsWindow();
            break;
        case A::selectTheme:
            if (item.themeIndex >= 0 &&
                item.themeIndex < static_cast<int>(allKelvarThemeIDs.size()))
                m_themeStore.setSelectedThemeID(
                    allKelvarThemeIDs[static_cast<size_t>(item.themeIndex)]);
            break;
        case A::copyMCPConfig:
            if (m_services.copyText)
                m_services.copyText(mcpClientConfigText(mcpHelperProgramPath()));
            break;
        case A::copyCodexMCPConfig:
            if (m_services.copyText)
                m_services.copyText(codexMCPConfigText(mcpHelperProgramPath()));
            break;
        case A::copyMCPHelperPath:
            if (m_services.copyText) m_services.copyText(mcpHelperProgramPath());
            break;
    }
}

void KelvarApp::newProjectFromVideo() {
    if (!m_services.chooseVideos || !m_services.createProjectFromVideos) return;
    if (m_buildingProjectFromVideos) return;
    const std::optional<QStringList> movies = m_services.chooseVideos(nullptr);
    if (!movies || movies->isEmpty()) return;
    m_buildingProjectFromVideos = true;
    // Building probes the movies and writes the package: off the main thread, which gets only
    // the outcome.
    QPointer<KelvarApp> self(this);
    std::thread([self, build = m_services.createProjectFromVideos, movies = *movies] {
        QString package;
        std::optional<QString> failure;
        try {
            package = build(movies);
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, package, failure] {
                if (!self) return;
                self->m_buildingProjectFromVideos = false;
                if (failure) {
                    QMessageBox alert(QMessageBox::Warning,
                                      QStringLiteral("Could Not Create Project"),
                                      QStringLiteral("Could Not Create Project"), QMessageBox::Ok);
                    alert.setInformativeText(*failure);
                    alert.exec();
                    return;
                }
                const QString path = standardizedPackagePath(package);
                if (self->m_services.recordRecentProject)
                    self->m_services.recordRecentProject(path);
                self->openProjectWindow(path);
            },
            Qt::QueuedConnection);
    }).detach();
}

void KelvarApp::openProjectPackage() {
    if (!m_services.chooseProjectPackage) return;
    const std::optional<QString> package = m_services.chooseProjectPackage(nullptr);
    if (!package) return;
    openProjectWindowNotedOnceRead(standardizedPackagePath(*package));
}

}  // namespace vexelo
