#pragma once

// The application: its scenes (the recording window, one "Project" window per package, the
// keyboard-shortcut window and the menu bar extra), the main menu every window carries, and
// what the menus and commands do. Main thread only.

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Agent/Requests/RecordingWindowLaunch.h"
#include "Vexelo/Agent/Requests/VexelRequestBus.h"
#include "Vexelo/App/Shell/State/KelvarMenuBarImages.h"
#include "Vexelo/App/Shell/State/KelvarMenuTables.h"
#include "Vexelo/App/Shell/State/MenuBarPulseState.h"
#include "Vexelo/Editor/Window/EditorWindowController.h"

class QMainWindow;
class QMenu;
class QMenuBar;
class QSystemTrayIcon;
class QMessageBox;
class QWidget;

namespace vexelo {

class AppUpdater;
class EditorWindowView;
class KelvarThemeStore;
class TimelineKeyboardShortcutsWindow;

class KelvarApp : public QObject {
    Q_OBJECT

public:
    // What the scenes are opened with; the program installs the real ones.
    struct Services {
        // Opens the recording window (or shows the one there is) and returns it.
        std::function<QWidget*()> openRecordingWindow;
        // Brings a visible or minimised recording window forward, else opens one.
        std::function<void()> showRecordingWindow;
        // The Open Project panel: a package, or none.
        std::function<std::optional<QString>(QWidget* parent)> chooseProjectPackage;
        // Notes a package as recently opened.
        std::function<void(const QString& packagePath)> recordRecentProject;
        // Whether a path is, or lies inside, a package among the recent projects (one opened
        // here); none: none is.
        std::function<bool(const QString& path)> isRecentProject;
        // Creates a project package from movies; throws with the text the alert shows. Runs on
        // a worker thread.
        std::function<QString(const QStringList& movies)> createProjectFromVideos;
        // The movie panel: the chosen files, or none.
        std::function<std::optional<QStringList>(QWidget* parent)> chooseVideos;
        // Puts text on the clipboard.
        std::function<void(const QString& text)> copyText;
        // Asks whether to quit although some editors could not be saved.
        std::function<bool(const QString& failures)> confirmQuitWithUnsavedEditors;
        // Before a quit: ends the take of the recording window (a stop under way finishes, a
        // take that runs is stopped as Stop does); false when there is none, else `finished`
        // runs once it has ended. None: nothing is waited for.
        std::function<bool(std::function<void()> finished)> finishRecording;
        // Whether what a quit still waits for is the take's own stop (else a finished movie
        // being given its index); none: the stop.
        std::function<bool()> isStoppingRecording;
        // A quit refused after all (an editor that could not be saved, kept): what a wait for
        // the take held back may go on.
        std::function<void()> quitCancelled;
        // How long a quit waits for that at most: a stop that never ends keeps no Vexelo alive.
        // The take's own stop gives up on its stream and writers well within this.
        std::chrono::milliseconds recordingFinishLimit{60'000};
        // How long a quit then waits at most for the packages being read for their windows that
        // are noted as recent once read (a take just stopped among them): a read that never ends
        // keeps no Vexelo alive.
        std::chrono::milliseconds recentNoteLimit{10'000};
        // What a "Project" window works with; the defaults without one.
        std::function<EditorWindowEnvironment()> editorWindowEnvironment;
        // The desktop's reduce-motion setting, which stills the tour's coach marks; none: off.
        std::function<bool()> reduceMotion;
        // Reads a package for its window, on a worker thread; none: readEditorPackage.
        std::function<EditorPackageRead(const std::filesystem::path& package,
                                        const TimelineBackgroundMusicCatalogIndex* musicCatalog,
                                        Date now)>
            readPackage;
        // Whether the desktop has a notification area for the status icon; none: Qt's answer.
        // Without one, closing the last window quits, as nothing else would show Vexelo.
        std::function<bool()> isSystemTrayAvailable;
    };

    KelvarApp(Services services, AppUpdater& updater, KelvarThemeStore& themeStore,
              QObject* parent = nullptr);
    ~KelvarApp() override;

    // Opens the recording window and, once a window has painted, the status icon, as a launch
    // does (see firstWindowShown); when `urls` name project packages, their windows open instead
    // and the recording window waits until it is asked for (or the last of them closes).
    void start(const QStringList& urls = {});

    // Scenes.
    QWidget* openRecordingWindow();
    // The package's window, raised, when it has one. Otherwise the package is read on a worker
    // while its window comes up with its frame, and the window opens its store when the read
    // is done; none is returned meanwhile, and opening the package again while it is read opens
    // no second window.
    EditorWindowView* openProjectWindow(const QString& packagePath);
    // The same, and notes the package as recent once its package is read (at once when its
    // window is open already); one that cannot be read is not noted.
    void openProjectWindowNotedOnceRead(const QString& packagePath);
    TimelineKeyboardShortcutsWindow* openKeyboardShortcutsWindow();
    // The package's window once it has read its package; none while it is being read (nothing
    // here waits for a read), nor once it has closed.
    EditorWindowView* projectWindow(const QString& packagePath);
    // An agent's move of a package that a window shows. Before it: the window saves its edits,
    // waiting for its writer; its agent target, none without a window, and throws with why when
    // it could not save. After it: the window follows the package to `to`, reading it there on a
    // worker as an opening window does, under the target it keeps; none without a window of
    // `from`.
    std::optional<std::string> saveProjectWindowBeforeMove(const QString& packagePath);
    std::optional<std::string> followMovedPackage(const QString& from, const QString& to);
    // The package goes (an agent deletes it, or replaces it by a copy or a move): its window
    // closes as it stands, saving nothing and writing nothing more. Whether one was open.
    bool closeProjectWindowWithoutSaving(const QString& packagePath);
    // Whether the package is being read for its window, which comes up raised when it is.
    bool isOpeningProjectWindow(const QString& packagePath) const;
    QSystemTrayIcon* statusItem() const { return m_statusItem.get(); }
    QMenu* statusMenu() const { return m_statusMenu.get(); }

    // Packages handed to the application from outside (the command line, a later launch): each
    // opens its project window, noted as recent once it has read its package. What is not there,
    // is no project (a movie, a plain folder) or no local file (a URI of another computer)
    // opens no window and is told in an alert, with why; a list that opens no package brings up
    // the recording window, unless one of Vexelo's windows shows to carry the alert.
    void openURLs(const QStringList& urls);

    // The menus' and commands' actions.
    void perform(const KelvarMenuItem& item);
    void requestRecordingWindow(RecordingWindowLaunchIntent intent, VexelRequestName name);
    // Lets the recording window's take finish first (see Services::finishRecording), without
    // holding up the event loop; then saves every open editor, and a failed save asks before
    // quitting. False when that was refused; true when Vexelo quits or waits for the take to
    // quit (a second quit meanwhile waits with the first).
    bool quit();

    // Gives `window` the main menu.
    void installMainMenu(QMainWindow* window);
    // Checks the current theme's item of a menu of themes, and keeps it checked as it changes.
    void markCurrentTheme(QMenu& menu);
    // The status icon's picture now.
    KelvarMenuBarImage statusImage() const;
    const MenuBarPulseState& pulse() const { return m_pulse; }

Q_SIGNALS:
    void quitRequested();
    // Once, after start: on the turn after the first window was exposed (and so painted), or a
    // second after the start should none be.
    void firstWindowShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isSystemTrayAvailable() const;
    // Quits (after the usual save) when no window of the shell is shown and nothing else could
    // show one again.
    void quitIfNoWindowIsLeft();
    // The quit once the take has finished, or the limit passed first (`late`).
    bool saveEditorsAndQuit();
    void quitOnceRecordingFinished(bool late);
    bool m_quitAwaitsRecording = false;
    // Then the reads of packages noted as recent once read, so that the next launch lists them
    // (a take stopped a moment before the quit heads the list); a read that ends goes on with
    // the quit once it was the last. False when the quit was refused at once.
    bool quitOnceNotedAsRecent();
    void quitAfterNotedReads();
    bool awaitsNotedRead() const;
    bool m_quitAwaitsNotedReads = false;
    int m_quitNotedReadsWait = 0;
    // After a window of the shell has closed: the recording window if none was opened yet,
    // else a quit when nothing could show Vexelo again.
    void lookAfterClosedWindow();
    bool isAnyShellWindowShown();
    // Whether a recording window was ever opened; a launch with packages opens none.
    bool m_recordingWindowOpened = false;
    void refreshStatusMenu();
    // The status icon, which waits on the session bus for the panel, and what else waits for
    // the first window to show (firstWindowShown).
    void afterFirstWindowShown();
    bool m_statusItemAwaitsExposure = false;
    bool m_firstWindowShown = false;
    void refreshStatusIcon();
    void applyRecordingState();
    void activateApplication(QWidget* window);
    void openFixtureIfNeeded(QWidget* recordingWindow);
    void newProjectFromVideo();
    void openProjectPackage();
    struct UnopenedProject {
        // Nothing there, and nothing there any more (a package opened here before); a movie or
        // anything else that is no project; no local file.
        enum Reason { missing, wentAway, movie, notAProject, notLocal };
        QString name;
        Reason reason;
    };
    UnopenedProject::Reason missingReason(const QString& path) const;
    void tellUnopenedProjects(const std::vector<UnopenedProject>& unopened);
    // An open of a package a take still records into: the recording window, and why no project
    // window came up.
    void tellStillRecording(const QString& packagePath);
    // The alert shown for each such package: another road to it raises that one again.
    std::map<QString, QPointer<QMessageBox>> m_stillRecordingAlerts;
    std::vector<KelvarMenu> commandMenus() const;

    Services m_services;
    AppUpdater& m_updater;
    KelvarThemeStore& m_themeStore;
    KelvarMenuBarImage m_menuBarIcon;
    KelvarMenuBarImage m_recordingBaseMenuBarIcon;
    KelvarMenuBarImage m_recordingMenuBarIcon;
    MenuBarPulseState m_pulse;
    std::unique_ptr<QMenu> m_statusMenu;
    std::unique_ptr<QSystemTrayIcon> m_statusItem;
    // Opens the window of a package whose read is done. The key is a copy: the pending entry it
    // may name goes first.
    void finishProjectWindow(QString packageKey);
    // A project window of the shell, not shown yet.
    EditorWindowView* makeProjectWindow(const QString& packagePath,
                                        EditorWindowEnvironment environment);

    struct PendingProjectWindow;
    // Reads the pending window's package on a worker; the window opens it when the read is
    // done. `targetID` is the window's, set once it is made.
    void readPackageForWindow(const std::shared_ptr<PendingProjectWindow>& pending,
                              const QString& key, std::shared_ptr<std::string> targetID);
    // Keyed by the package folder's identity (see packageKey), or its path while it has none.
    std::map<QString, QPointer<EditorWindowView>> m_projectWindows;
    // Packages being read for their windows, which are made meanwhile.
    std::map<QString, std::shared_ptr<PendingProjectWindow>> m_pendingProjectWindows;
    // The threads reading packages; the application waits for them only as it ends.
    std::vector<std::future<void>> m_packageReaders;
    bool m_buildingProjectFromVideos = false;
    QPointer<TimelineKeyboardShortcutsWindow> m_shortcutsWindow;
    QPointer<QWidget> m_fixtureOpenedFor;
    // Every window given the main menu: the windows whose closing may leave none.
    std::vector<QPointer<QWidget>> m_shellWindows;
    bool m_quitting = false;
};

}  // namespace vexelo
