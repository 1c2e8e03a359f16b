#pragma once

// The recording window: a thin view of RecordingWindowState. It shows onboarding, the start
// chooser or the recording setup, sizes itself for the step, carries the toolbar of the setup
// and shows the state's error message in an alert.

#include <QMainWindow>
#include <QPointer>
#include <memory>
#include <optional>
#include <vector>

#include "Vexelo/App/AreaSelection/Views/AreaSelectionOverlayView.h"
#include "Vexelo/App/RecordingWindow/RecordingWindowState.h"
#include "Vexelo/UI/Theme/KelvarThemeID.h"

class QLabel;
class QMenu;
class QMessageBox;
class QPushButton;
class QStackedWidget;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace vexelo {

class NativeToolbarActionButton;
class OnboardingScreen;
class SourcePickerView;
class PermissionBanners;
class RecordingCountdownOverlay;
class RecordingDashboard;
class RecordingSetupColumn;
class RecordingWindowChrome;
class WelcomeGlowBackground;

class RecordingWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit RecordingWindow(RecordingWindowEnvironment environment, QWidget* parent = nullptr);
    ~RecordingWindow() override;

    RecordingWindowState& state() { return *m_state; }

    // The widgets tests look at.
    QToolBar* toolbar() const { return m_toolbar; }
    QStackedWidget* screens() const { return m_screens; }
    QWidget* contentWidget() const;
    SourcePickerView* sourcePicker() const { return m_sourcePicker; }
    AreaSelectionOverlayView* areaOverlay() const { return m_areaOverlay; }
    OnboardingScreen* onboardingScreen() const { return m_onboarding; }
    RecordingWindowChrome* chrome() const { return m_chrome; }
    WelcomeGlowBackground* onboardingGlow() const { return m_onboardingGlow; }

    // "Select Area" / "Edit Area": opens the area overlay over the chosen display, or says in
    // the window's alert why it cannot.
    void beginAreaSelection();

    // Shows the state again; also when something outside it changed (the desktop's motion
    // preference).
    void refresh();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildToolbar();
    QWidget* buildOnboardingScreen();
    QWidget* buildChooserScreen();
    QWidget* buildSetupScreen();
    // Make the onboarding or the setup screen the first time, then show it.
    void showOnboardingScreen();
    void showSetupScreen();
    void fillSettingsMenu(QMenu& menu);
    void rebuildScreens();
    void refreshToolbar(bool compact);
    // Lists the recent projects on a worker when they changed; the rows follow with the listing.
    void refreshChooser();
    void showRecentProjects(std::vector<RecentProjectRow> rows);
    void refreshSetup();
    void refreshAlert();
    // The line that says a quit waits for the take, while it does.
    void refreshQuitStatus();
    void applyWindowClass(bool compact);
    void configureWindowChrome(bool isStartLayout);
    void showWelcomeGlow();
    void refreshTourLooks();
    void setTourPausedByOnboarding(bool paused);
    void openExistingProject();

    std::unique_ptr<RecordingWindowState> m_state;
    RecordingWindowChrome* m_chrome = nullptr;
    QStackedWidget* m_screens = nullptr;
    QToolBar* m_toolbar = nullptr;
    QToolButton* m_settingsButton = nullptr;
    NativeToolbarActionButton* m_pauseResumeButton = nullptr;
    NativeToolbarActionButton* m_recordButton = nullptr;
    QAction* m_pauseResumeAction = nullptr;
    QVBoxLayout* m_recentList = nullptr;
    QPushButton* m_fromVideoButton = nullptr;
    QLabel* m_banner = nullptr;
    QStackedWidget* m_setupMainPane = nullptr;
    SourcePickerView* m_sourcePicker = nullptr;
    QPointer<AreaSelectionOverlayView> m_areaOverlay;
    bool m_areaOverlayOpening = false;
    RecordingSetupColumn* m_setupColumn = nullptr;
    PermissionBanners* m_permissionBanners = nullptr;
    RecordingDashboard* m_dashboard = nullptr;
    RecordingCountdownOverlay* m_countdown = nullptr;
    QMessageBox* m_alert = nullptr;
    QLabel* m_quitStatus = nullptr;
    QWidget* m_chooserScreen = nullptr;
    OnboardingScreen* m_onboarding = nullptr;
    bool m_onboardingShown = false;
    // Whether this window holds the tour while its onboarding is up.
    bool m_pausesTour = false;
    WelcomeGlowBackground* m_chooserGlow = nullptr;
    WelcomeGlowBackground* m_onboardingGlow = nullptr;

    std::optional<bool> m_appliedCompact;
    int m_shownRecentRefreshID = -1;
    // The newest recent listing asked for: the rows of an older one, done later, are dropped.
    int m_recentListing = 0;
    // The rows shown; none before the first listing is done.
    std::optional<std::vector<RecentProjectRow>> m_recentRows;
    bool m_appeared = false;
    bool m_setupScreenBuilt = false;
    // The theme the screens were made with.
    KelvarThemeID m_screensTheme = KelvarThemeID::graphiteLime;
};

}  // namespace vexelo
