/*
 * Builds the main window as three stacked pages and keeps them in line with the window state.
 * Controls and drops call into the state; its changed signal runs refresh(), which picks the page,
 * restyles the toolbar and hands current values down to the views. The onboarding and setup pages
 * begin as empty placeholders and are made on first show, and a theme change discards all pages
 * and makes them again. Re-framing the window is put off to the event loop, and results that
 * arrive late first check that the window still exists.
 */
#include "Vexelo/App/RecordingWindow/Views/RecordingWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QThreadPool>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <thread>
#include <vector>

#include "Vexelo/Agent/Requests/MenuBarState.h"
#include "Vexelo/Agent/Requests/RecordingCoordinator.h"
#include "Vexelo/Agent/Requests/RecordingWindowLaunch.h"
#include "Vexelo/Agent/Requests/VexelRequestBus.h"
#include "Vexelo/App/AreaSelection/AreaSelectionGeometry.h"
#include "Vexelo/App/AreaSelection/Views/AreaSelectionOverlayView.h"
#include "Vexelo/App/Onboarding/Tour/TutorialCoordinator.h"
#include "Vexelo/App/Onboarding/Tour/Views/TutorialOverlay.h"
#include "Vexelo/App/Onboarding/Views/OnboardingScreen.h"
#include "Vexelo/App/Onboarding/Views/WelcomeAutoZoomHero.h"
#include "Vexelo/App/RecordingSettings/Views/RecordingSettingsCard.h"
#include "Vexelo/App/RecordingSettings/Views/RecordingSettingsMenu.h"
#include "Vexelo/App/RecordingSetup/Views/PermissionBanners.h"
#include "Vexelo/App/RecordingSetup/Views/RecordingCountdownOverlay.h"
#include "Vexelo/App/RecordingSetup/Views/RecordingDashboard.h"
#include "Vexelo/App/RecordingSetup/Views/RecordingSetupColumn.h"
#include "Vexelo/App/RecordingWindow/RecentProjects.h"
#include "Vexelo/App/RecordingWindow/Views/NativeToolbarActionButton.h"
#include "Vexelo/App/RecordingWindow/Views/RecordingWindowChrome.h"
#include "Vexelo/App/RecordingWindow/Views/RecordingWindowScene.h"
#include "Vexelo/App/RecordingWindow/Views/WelcomeGlowBackground.h"
#include "Vexelo/App/SourcePicker/Views/SourcePickerView.h"
#include "Vexelo/App/WindowStaging/Views/WindowSizeMenuButton.h"
#include "Vexelo/Capture/Engine/CaptureEngine.h"
#include "Vexelo/Capture/Sources/CaptureSourceProvider.h"
#include "Vexelo/Capture/Sources/SystemSettingsPanes.h"
#include "Vexelo/Capture/Sources/WindowResizeHelperClient.h"
#include "Vexelo/Foundation/FileURL.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/UI/Hover/KelvarTooltipModifier.h"
#include "Vexelo/UI/Hover/PointerCursorModifier.h"
#include "Vexelo/UI/Kit/KelvarCloseWindowShortcut.h"
#include "Vexelo/UI/Kit/KelvarMenuButton.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"
#include "Vexelo/UI/Kit/VexelBrandMark.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// The theme's colours of the widget's window, read whenever something is drawn or styled.
struct RecordingWindowColors {
    // The order of these fields counts: of() fills them by position.
    QColor windowChrome;
    QColor textPrimary;
    QColor textSecondary;
    QColor textMuted;
    QColor separator;
    QColor surfacePrimary;
    QColor surfaceSecondary;
    QColor controlActive;
    QColor controlActiveSoft;
    QColor controlIdle;
    QColor focusRing;
    QColor destructive;
    QColor physicalControlGlow;

    static RecordingWindowColors of(const QWidget* widget) {
        const KelvarPalette& theme = kelvarTheme(widget);
        // The values must follow the order of the fields above. All fields have the same type, so
        // a swapped pair would compile and merely show the wrong colours.
        return {theme.windowChrome,       theme.textPrimary,   theme.textSecondary,
                theme.textMuted,          theme.separator,     theme.surfacePrimary,
                theme.surfaceSecondary,   theme.controlActive, theme.controlActiveSoft,
                theme.controlIdle,        theme.focusRing,     theme.destructive,
                theme.physicalControlGlow};
    }
};

// Gives the colour as #AARRGGBB for use in style sheets; the plain #RRGGBB form would lose the
// opacity.
QString rgba(const QColor& color, double opacity = 1.0) {
    return kelvarColorAtOpacity(color, opacity).name(QColor::HexArgb);
}

// The chooser's column of actions and recent projects, and the recent card's margin.
constexpr int chooserColumnWidth = 390;
// Applied on all four sides of the card, so it takes 24 of the column's 390 pixels; with the
// border's two, a row is left 364.
constexpr int recentCardMargin = 12;
// The widest a recent row can be: the column less the card's margins and its border.
constexpr int recentRowMaximumWidth = chooserColumnWidth - 2 * recentCardMargin - 2;

// A recent row's two lines, each shortened at its end until the row fits the card: a long
// name or folder would otherwise be cut off at the card's edge.
void setFittedRecentRowText(QPushButton* row, const QString& name, const QString& subtitle) {
    // The style sheet's font and padding count only once the row is polished. Measured earlier,
    // the size hint would belong to a different look.
    row->ensurePolished();
    row->setText(name + QStringLiteral("\n") + subtitle);
    if (row->sizeHint().width() <= recentRowMaximumWidth) return;
    const QFontMetrics metrics(row->font());
    // Both lines get the same width to fit in, so a short folder name stays whole while a long
    // project name beside it is cut.
    const auto shortened = [&](int width) {
        return metrics.elidedText(name, Qt::ElideRight, width) + QStringLiteral("\n") +
               metrics.elidedText(subtitle, Qt::ElideRight, width);
    };
    // The widest lines that fit: the row's padding, border and icon are the style's to add.
    int fits = 0;
    // The upper bound is the longer line's full width, at which nothing is cut and the row was
    // just found too wide. The lower bound of 0 is taken as fitting without a test.
    int tooWide = std::max(metrics.horizontalAdvance(name), metrics.horizontalAdvance(subtitle));
    // Halves the gap until the bounds are neighbours. From 0 and 500 with 300 the widest that
    // fits, it tries 250 (fits), 375 and 312 (too wide), 281 (fits) and so on, ending at 300 and
    // 301.
    while (tooWide - fits > 1) {
        const int width = (fits + tooWide) / 2;
        row->setText(shortened(width));
        (row->sizeHint().width() <= recentRowMaximumWidth ? fits : tooWide) = width;
    }
    // The last width tried may have been one that did not fit, so the text is set once more from
    // the lower bound.
    row->setText(shortened(fits));
}

QFont fontOf(int pointSize, QFont::Weight weight) {
    // Starting from the application's font keeps the family and leaves size and weight as the
    // differences.
    QFont font = QApplication::font();
    font.setPointSize(pointSize);
    font.setWeight(weight);
    return font;
}

// Local files among dropped items; none when no item names one.
std::vector<std::filesystem::path> droppedFiles(const QMimeData* data) {
    std::vector<std::filesystem::path> files;
    // A drag of plain text, or none at all, ends here with an empty list, which dragEnterEvent()
    // turns down.
    if (!data || !data->hasUrls()) return files;
    // Other addresses are passed over one by one: two files dropped with a web link give the two
    // files.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files.emplace_back(url.toLocalFile().toStdString());
    return files;
}

QPushButton* chooserButton(const QString& title, const QString& symbol, bool primary,
                           QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setAccessibleName(title);
    button->setMinimumHeight(primary ? 42 : 34);
    button->setFont(fontOf(primary ? 12 : 10, QFont::DemiBold));
    // The look draws the symbol in its label's colour, dark on the light keys.
    button->setProperty("systemImage", symbol);
    if (primary)
        applyKelvarPhysicalButtonLook(button, KelvarPhysicalControlSize::large, true, 48.0);
    else
        applyKelvarPhysicalButtonLook(button, KelvarPhysicalControlSize::regular, false);
    return button;
}

}  // namespace

// Order matters here. The state is made first because the pages and the tour read it, and
// refresh() runs last because it touches the toolbar, the pages, the countdown and the chrome made
// before it.
RecordingWindow::RecordingWindow(RecordingWindowEnvironment environment, QWidget* parent)
    : QMainWindow(parent), m_state(std::make_unique<RecordingWindowState>(std::move(environment))) {
    setObjectName(QStringLiteral("recording-window"));
    setWindowTitle(QStringLiteral("Vexelo"));
    setAccessibleName(QStringLiteral("Vexelo"));
    // No window-manager title bar: the content runs up to the top edge under the window's own
    // title area.
    m_chrome = new RecordingWindowChrome(*this);
    // Videos dropped on the start chooser become a new project.
    setAcceptDrops(true);
    addCloseWindowShortcut(*this);
    buildToolbar();
    m_screens = new QStackedWidget(this);
    // The onboarding and the setup screen, the costliest, are made when first shown
    // (showOnboardingScreen, showSetupScreen): an account past its onboarding never makes its
    // pages, and a start on the chooser or the onboarding maps its window without the setup.
    m_screens->addWidget(new QWidget);
    // Pages are addressed by number throughout: 0 is the onboarding, 1 the chooser, 2 the setup.
    // The empty widgets before and after hold the places, so the chooser is number 1 from the
    // start.
    m_screens->addWidget(buildChooserScreen());
    m_screens->addWidget(new QWidget);
    // Remembers which theme the pages were coloured with; event() compares against it and rebuilds
    // only on a difference.
    m_screensTheme = kelvarTheme(this).id;
    setCentralWidget(m_screens);

    // A child of the stack but not one of its pages, so it can lie over whichever page is current.
    // Code that adds pages later has to raise it again.
    m_countdown = new RecordingCountdownOverlay(m_screens);
    // The tour's coach marks over the content, under the toolbar its record step points up at.
    auto* tour = new TutorialOverlay(
        m_screens, TutorialSurface::recording, m_state->tutorial(),
        [this](const QWidget* content) {
            // Starts from the anchors the kit finds by itself, then sets the source picker and the
            // audio section from what is visible now.
            TutorialAnchorRects anchors = kitTutorialAnchors(content);
            if (const auto picker = tutorialVisibleRect(m_sourcePicker, content))
                anchors[TutorialAnchorID::sourcePicker] = *picker;
            // The whole audio section, its header with the header's summary included: a ring
            // round the switches alone ran through that summary.
            QWidget* audio = tutorialMarkedSubtree(content, TutorialAnchorID::audioToggles);
            // Climbs from the marked switches to the nearest ancestor with a direct child named
            // settings-tab-audio. When no ancestor has one, section ends as null and the switches'
            // own rectangle is used instead.
            QWidget* section = audio;
            while (section && !section->findChild<QWidget*>(QStringLiteral("settings-tab-audio"),
                                                            Qt::FindDirectChildrenOnly))
                section = section->parentWidget();
            if (const auto shown = tutorialVisibleRect(section ? section : audio, content))
                anchors[TutorialAnchorID::audioToggles] = *shown;
            return anchors;
        },
        [this] { return m_state->reduceMotion(); });
    // The first step is about New Recording alone: the chooser's other ways in stay readable.
    tour->setKeepClear([](const QWidget* content) {
        std::vector<QRectF> keepClear;
        // Looked up by object name: a name changed in buildChooserScreen() must change here too,
        // or that control drops out of the kept-clear areas without any error. Controls that are
        // not visible add nothing.
        for (const char* name : {"chooser-new-project-from-video", "chooser-open-existing-project",
                                 "recent-projects-card"})
            if (const auto shown = tutorialVisibleRect(
                    content->findChild<QWidget*>(QString::fromLatin1(name)), content))
                keepClear.push_back(*shown);
        return keepClear;
    });

    // The first frame is the compact class's; the setup class re-frames it when it applies.
    resize(static_cast<int>(chooserWindowSize.width), static_cast<int>(chooserWindowSize.height));
    connect(m_state.get(), &RecordingWindowState::changed, this, &RecordingWindow::refresh);
    // These three signals touch just the glow and the record button's ring, so they skip the full
    // refresh.
    for (auto signal :
         {&TutorialCoordinator::isActiveChanged, &TutorialCoordinator::currentStepIndexChanged,
          &TutorialCoordinator::isPausedChanged})
        connect(&m_state->tutorial(), signal, this, &RecordingWindow::refreshTourLooks);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        // An activation before the first show is passed over; showEvent() runs the initial setup
        // when the window first appears.
        if (s == Qt::ApplicationActive && m_appeared) m_state->handleApplicationDidBecomeActive();
    });
    refresh();
}

RecordingWindow::~RecordingWindow() {
    // Gives back a pause this window still holds, and returns at once if it holds none. It reaches
    // the tour through the state, so it must come while the state exists.
    setTourPausedByOnboarding(false);
    // Its widgets go with the window; it must not follow the window's closing.
    delete m_chrome;
    // Hidden while its state is still there: the tour's overlay reads that state as the window's
    // widgets hide, and left to the widget's own end the hide came after the state had gone.
    hide();
}

QWidget* RecordingWindow::contentWidget() const {
    return m_screens;
}

void RecordingWindow::buildToolbar() {
    m_toolbar = new QToolBar(QStringLiteral("Recording"), this);
    m_toolbar->setObjectName(QStringLiteral("recording-toolbar"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, m_toolbar);

    // Two of these, one before and one after the brand, share the free width equally and so centre
    // the brand in the room the buttons leave.
    auto spacer = [this] {
        auto* widget = new QWidget(m_toolbar);
        widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        return widget;
    };
    m_toolbar->addWidget(spacer());
    auto* brand = new VexelToolbarBrand(QStringLiteral("Vexelo"), 20, m_toolbar);
    brand->setObjectName(QStringLiteral("toolbar-brand"));
    m_toolbar->addWidget(brand);
    m_toolbar->addWidget(spacer());

    m_settingsButton = new KelvarMenuButton(m_toolbar);
    m_settingsButton->setAccessibleName(QStringLiteral("Settings"));
    kelvarTooltip(m_settingsButton, QStringLiteral("Settings"));
    pointerCursor(m_settingsButton, PointerCursorKind::pointingHand);
    m_settingsButton->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(m_settingsButton);
    // Filled each time it opens, so it shows the theme chosen now.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { fillSettingsMenu(*menu); });
    m_settingsButton->setMenu(menu);
    m_toolbar->addWidget(m_settingsButton);

    m_pauseResumeButton = new NativeToolbarActionButton(m_toolbar);
    m_pauseResumeButton->setObjectName(QStringLiteral("pause-resume-button"));
    // The action is kept because a widget inside a toolbar is shown and hidden through its action;
    // calling setVisible() on the button itself would not hold.
    m_pauseResumeAction = m_toolbar->addWidget(m_pauseResumeButton);
    m_recordButton = new NativeToolbarActionButton(m_toolbar);
    m_recordButton->setObjectName(QStringLiteral("record-button"));
    m_toolbar->addWidget(m_recordButton);
}

void RecordingWindow::fillSettingsMenu(QMenu& menu) {
    // The store of the theme container round this window comes first. Without a container, or with
    // one that has no store, the shared store serves.
    KelvarThemeContainer* container = KelvarThemeContainer::of(this);
    KelvarThemeStore& store =
        container && container->store() ? *container->store() : KelvarThemeStore::shared();
    fillRecordingSettingsMenu(menu, store, this, [this] {
        // Posts a request instead of switching the page here: the page shown follows the state's
        // start step in refresh().
        m_state->menuBarState().bus().post(VexelRequestName::showOnboarding);
    });
}

// Returns the page without a parent; the caller puts it into the stack, which then owns it.
// Setting m_onboarding marks the page as built, which showOnboardingScreen() tests.
QWidget* RecordingWindow::buildOnboardingScreen() {
    auto* screen = new WelcomeGlowBackground;
    screen->setObjectName(QStringLiteral("onboarding-screen"));
    m_onboardingGlow = screen;
    auto* layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    m_onboarding = new OnboardingScreen(*m_state, {}, screen);
    layout->addWidget(m_onboarding);
    return screen;
}

// Makes the page with an empty recent list and records the button, list and glow that later
// refreshes change. Colours read from the theme here are fixed into style sheets and pixmaps, so a
// new theme needs the page made again.
QWidget* RecordingWindow::buildChooserScreen() {
    auto* screen = new WelcomeGlowBackground;
    screen->setObjectName(QStringLiteral("chooser-screen"));
    m_chooserScreen = screen;
    m_chooserGlow = screen;
    const auto colors = RecordingWindowColors::of(this);
    auto* column = new QVBoxLayout(screen);
    column->setContentsMargins(40, 0, 40, 0);
    column->setSpacing(0);
    // This stretch and the equal one below the actions share the spare height, which keeps the
    // mark and the buttons together near the middle at any window height.
    column->addStretch(1);

    auto* hero = new QVBoxLayout;
    hero->setSpacing(14);
    auto* mark = new VexelLogoMark(116, colors.textPrimary, screen);
    hero->addWidget(mark, 0, Qt::AlignHCenter);
    auto* title = new QLabel(QStringLiteral("Vexelo"), screen);
    bindKelvarLabelColor(title, &KelvarPalette::textPrimary);
    title->setFont(fontOf(24, QFont::Bold));
    title->setAlignment(Qt::AlignCenter);
    hero->addWidget(title);
    auto* tagline = new QLabel(QStringLiteral("Record, edit and export screen demos."), screen);
    bindKelvarLabelColor(tagline, &KelvarPalette::textSecondary);
    tagline->setAlignment(Qt::AlignCenter);
    tagline->setWordWrap(true);
    hero->addWidget(tagline);
    column->addLayout(hero);
    column->addSpacing(22);

    auto* actions = new QWidget(screen);
    actions->setMaximumWidth(chooserColumnWidth);
    auto* actionLayout = new QVBoxLayout(actions);
    actionLayout->setContentsMargins(0, 0, 0, 0);
    actionLayout->setSpacing(12);
    auto* newRecording = chooserButton(QStringLiteral("New Recording"),
                                       QStringLiteral("record.circle"), true, actions);
    newRecording->setObjectName(QStringLiteral("chooser-new-recording"));
    setPhysicalControlTutorialAnchorID(newRecording, QStringLiteral("chooserNewRecording"));
    // Tells the state and leaves the page alone; refresh() is the place that chooses the page.
    connect(newRecording, &QPushButton::clicked, this, [this] { m_state->enterRecordingSetup(); });
    actionLayout->addWidget(newRecording);
    auto* fromVideo = chooserButton(QStringLiteral("New Project from Video…"),
                                    QStringLiteral("film.stack"), false, actions);
    fromVideo->setObjectName(QStringLiteral("chooser-new-project-from-video"));
    m_fromVideoButton = fromVideo;
    connect(fromVideo, &QPushButton::clicked, this,
            [this] { m_state->chooseVideosForNewProject(); });
    actionLayout->addWidget(fromVideo);
    auto* openExisting = chooserButton(QStringLiteral("Open Existing Project"),
                                       QStringLiteral("folder"), false, actions);
    openExisting->setObjectName(QStringLiteral("chooser-open-existing-project"));
    connect(openExisting, &QPushButton::clicked, this, &RecordingWindow::openExistingProject);
    actionLayout->addWidget(openExisting);
    actionLayout->addSpacing(4);

    auto* card = new QFrame(actions);
    card->setObjectName(QStringLiteral("recent-projects-card"));
    // The id in the selector confines the border and background to the card. A plain QFrame rule
    // would also reach the labels inside, since QLabel is a QFrame.
    card->setStyleSheet(
        QStringLiteral("#recent-projects-card { background: %1; border: 1px solid "
                       "%2; border-radius: 14px; }")
            .arg(rgba(colors.surfaceSecondary, 0.16), rgba(colors.separator, 0.22)));
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(recentCardMargin, recentCardMargin, recentCardMargin,
                                   recentCardMargin);
    cardLayout->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    auto* clock = new QLabel(card);
    // The pixmap holds its colour for good, so a change of theme reaches it through
    // rebuildScreens().
    clock->setPixmap(
        kelvarSymbolIcon(QStringLiteral("clock.arrow.circlepath"), colors.textMuted, 12)
            .pixmap(12, 12));
    header->addWidget(clock);
    auto* headerText = new QLabel(QStringLiteral("Recent Projects"), card);
    headerText->setFont(fontOf(9, QFont::DemiBold));
    bindKelvarLabelColor(headerText, &KelvarPalette::textMuted);
    header->addWidget(headerText);
    header->addStretch();
    cardLayout->addLayout(header);
    // Stays empty until showRecentProjects() fills it with the result of the first listing.
    m_recentList = new QVBoxLayout;
    m_recentList->setSpacing(7);
    cardLayout->addLayout(m_recentList);
    actionLayout->addWidget(card);

    column->addWidget(actions, 0, Qt::AlignHCenter);
    column->addStretch(1);
    column->addSpacing(24);
    // Without footer text both the label and the gap of 18 below it are left out.
    if (const auto footer = m_state->versionFooterText()) {
        auto* version = new QLabel(QString::fromStdString(*footer), screen);
        version->setFont(fontOf(9, QFont::Normal));
        bindKelvarLabelColor(version, &KelvarPalette::textMuted);
        version->setAlignment(Qt::AlignCenter);
        column->addWidget(version);
        column->addSpacing(18);
    }
    return screen;
}

// Lays a banner over a split view: the source list on the left, and on the right a pane of two
// pages, 0 for the setup column with its settings card and 1 for the recording dashboard.
// refreshSetup() switches between the two and feeds the views made here.
QWidget* RecordingWindow::buildSetupScreen() {
    auto* screen = new QWidget;
    screen->setObjectName(QStringLiteral("setup-screen"));
    const auto colors = RecordingWindowColors::of(this);
    auto* layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_banner = new QLabel(screen);
    m_banner->setObjectName(QStringLiteral("segment-target-banner"));
    m_banner->setContentsMargins(14, 8, 14, 8);
    m_banner->setFont(fontOf(10, QFont::DemiBold));
    // Hidden until refreshSetup() finds a segment target.
    m_banner->hide();
    layout->addWidget(m_banner);

    auto* split = new QSplitter(Qt::Horizontal, screen);
    auto* sidebar = new QWidget(split);
    sidebar->setObjectName(QStringLiteral("source-sidebar"));
    sidebar->setMinimumWidth(260);
    sidebar->setMaximumWidth(330);
    QPalette sidebarPalette = sidebar->palette();
    sidebarPalette.setColor(QPalette::Window, kelvarColorAtOpacity(colors.surfacePrimary, 0.4));
    sidebar->setPalette(sidebarPalette);
    // A plain child widget does not paint its palette's window colour without this.
    sidebar->setAutoFillBackground(true);
    auto* sidebarLayout = new QVBoxLayout(sidebar);
    sidebarLayout->setContentsMargins(12, 12, 12, 12);
    auto* sourcesTitle = new QLabel(QStringLiteral("Sources"), sidebar);
    bindKelvarLabelColor(sourcesTitle, &KelvarPalette::textPrimary);
    sourcesTitle->setFont(fontOf(11, QFont::DemiBold));
    sidebarLayout->addWidget(sourcesTitle);
    // shared_from_this() lets the picker share ownership of the provider, and requires that the
    // provider is already held by a shared pointer.
    m_sourcePicker =
        new SourcePickerView(m_state->sourceProvider().shared_from_this(), nullptr, sidebar);
    // The picker reports choices through callbacks. A choice goes into the state and returns to
    // the picker as an input in refreshSetup(), so the state stays the one holder of the
    // selection.
    m_sourcePicker->onSelectSource = [this](const CaptureSourceItem& item,
                                            SourceSelectionMode mode) {
        m_state->selectSource(item, mode);
    };
    m_sourcePicker->onClearSelection = [this] { m_state->setSelectedSource(std::nullopt); };
    // A picked window comes forward shortly after the click; only the latest pick counts.
    m_sourcePicker->onRevealWindow = [this](const CaptureSourceItem& item) {
        m_state->scheduleWindowReveal(item);
    };
    m_sourcePicker->onResizeWindow = [this](const CaptureSourceItem& item,
                                            WindowResizePreset preset) {
        m_state->resizeWindowToPreset(item, preset);
    };
    m_sourcePicker->setSizeMenuFactory([](QWidget* parent, const CaptureSourceItem& item,
                                          SourceRowSize size, bool disabled,
                                          std::function<void(WindowResizePreset)> choose) {
        auto* menu = new WindowSizeMenuButton(parent);
        // The screens are asked for again with each menu made, so a display connected since the
        // last one is taken into account.
        menu->setWindow(item.frame, WindowResizeSize{size.width, size.height}, qtStagingScreens());
        menu->setEnabled(!disabled);
        // The menu is sender and context at once, so the connection and the callback moved into it
        // end with the menu.
        QObject::connect(menu, &WindowSizeMenuButton::presetChosen, menu, std::move(choose));
        return menu;
    });
    m_sourcePicker->onOpenAccessibilitySettings = [] { openAccessibilitySettings(); };
    m_sourcePicker->onRelaunch = [] { PermissionBanners::relaunchApplication(); };
    sidebarLayout->addWidget(m_sourcePicker, 1);
    split->addWidget(sidebar);

    m_setupMainPane = new QStackedWidget(split);
    auto* columns = new QWidget(m_setupMainPane);
    auto* columnsLayout = new QHBoxLayout(columns);
    columnsLayout->setContentsMargins(14, 14, 14, 14);
    columnsLayout->setSpacing(14);
    auto panel = [&](const QString& titleText, const QString& name) {
        auto* frame = new QFrame(columns);
        frame->setObjectName(name);
        frame->setStyleSheet(
            QStringLiteral("#%1 { background: %2; border: 1px solid %3; "
                           "border-radius: 12px; }")
                .arg(name, rgba(colors.surfacePrimary, 0.5), rgba(colors.separator, 0.4)));
        auto* frameLayout = new QVBoxLayout(frame);
        auto* heading = new QLabel(titleText, frame);
        bindKelvarLabelColor(heading, &KelvarPalette::textPrimary);
        heading->setFont(fontOf(12, QFont::DemiBold));
        frameLayout->addWidget(heading);
        frameLayout->addStretch();
        return frame;
    };
    m_setupColumn = new RecordingSetupColumn(*m_state, columns);
    connect(m_setupColumn, &RecordingSetupColumn::areaSelectionRequested, this,
            [this] { beginAreaSelection(); });
    columnsLayout->addWidget(m_setupColumn, 1);
    auto* right =
        new RecordingSettingsCard(*m_state, RecordingSettingsEnvironment::application(), columns);
    // With the card held at 370 pixels, the setup column, which has the stretch, takes up all the
    // width gained or lost.
    right->setFixedWidth(370);
    m_permissionBanners = new PermissionBanners(*m_state, right);
    right->insertBanner(m_permissionBanners);
    columnsLayout->addWidget(right);
    m_setupMainPane->addWidget(columns);

    auto* live = new QScrollArea(m_setupMainPane);
    // Lets the panel follow the width of the view; it scrolls when its contents need more room
    // than there is.
    live->setWidgetResizable(true);
    auto* livePanel = new QWidget(live);
    auto* liveLayout = new QVBoxLayout(livePanel);
    liveLayout->setContentsMargins(14, 14, 14, 14);
    m_dashboard = new RecordingDashboard(*m_state, livePanel);
    liveLayout->addWidget(m_dashboard);
    live->setWidget(livePanel);
    m_setupMainPane->addWidget(live);
    split->addWidget(m_setupMainPane);
    // Stretch goes to the main pane, so widening the window leaves the sidebar alone. The sidebar
    // starts at 290, between its limits of 260 and 330.
    split->setStretchFactor(1, 1);
    split->setSizes({290, 1110});
    layout->addWidget(split, 1);
    return screen;
}

bool RecordingWindow::event(QEvent* event) {
    // A window joining its theme finds its screens made with that theme already, most often.
    if (event->type() == kelvarThemeChangeEventType() && kelvarTheme(this).id != m_screensTheme)
        rebuildScreens();
    // Passed on after a rebuild too, which adds to the default handling and does not replace it.
    return QMainWindow::event(event);
}

void RecordingWindow::rebuildScreens() {
    // Every colour is taken from the theme again: the screens are made anew.
    const int current = m_screens->currentIndex();
    // Taking out page 0 moves the next one down, so the loop takes the first until none is left. A
    // removed page remains a child of the stack, hence the hide and the delete; deferring the
    // delete lets code of that page which is still running finish.
    while (QWidget* page = m_screens->widget(0)) {
        m_screens->removeWidget(page);
        page->hide();
        page->deleteLater();
    }
    // Both are tested for null elsewhere, and showOnboardingScreen() builds only while
    // m_onboarding is null. Left as they were, they would point at pages about to be deleted.
    m_onboarding = nullptr;
    m_onboardingGlow = nullptr;
    // The same three places as in the constructor, so that the page numbers hold again before
    // anything is shown.
    m_screens->addWidget(new QWidget);
    m_screens->addWidget(buildChooserScreen());
    m_screens->addWidget(new QWidget);
    m_setupScreenBuilt = false;
    // Of the two costly pages just the one that was up is made again at once; the other waits for
    // its next show.
    if (current == 0) showOnboardingScreen();
    if (current == 2) showSetupScreen();
    m_screensTheme = kelvarTheme(this).id;
    // The chooser depends on this line, as neither branch above selects it.
    m_screens->setCurrentIndex(current);
    // The rows last listed, in the new colours: the list is read again only when it changed.
    if (m_recentRows) showRecentProjects(std::vector<RecentProjectRow>(*m_recentRows));
    // Pages added to the stack come to lie above the countdown, so it is lifted again.
    m_countdown->raise();
    refresh();
}

void RecordingWindow::showOnboardingScreen() {
    if (!m_onboarding) {
        QWidget* pending = m_screens->widget(0);
        // Inserting before removing keeps the numbers right. Placeholder, chooser, setup becomes
        // onboarding, placeholder, chooser, setup, and once the placeholder is out the chooser is
        // back at 1 and the setup at 2.
        m_screens->insertWidget(0, buildOnboardingScreen());
        m_screens->removeWidget(pending);
        pending->deleteLater();
        m_countdown->raise();
    }
    // Needed on each call, whether or not the page was just made: inserting and removing pages
    // does not by itself make this one current.
    m_screens->setCurrentIndex(0);
}

void RecordingWindow::showSetupScreen() {
    if (!m_setupScreenBuilt) {
        // Raised before the build, so a refresh that came in while the page is being made would
        // not start a second one.
        m_setupScreenBuilt = true;
        QWidget* pending = m_screens->widget(2);
        // The placeholder is pushed to 3 and then removed, which leaves the new page as number 2
        // and the lower numbers untouched.
        m_screens->insertWidget(2, buildSetupScreen());
        m_screens->removeWidget(pending);
        pending->deleteLater();
        m_countdown->raise();
    }
    m_screens->setCurrentIndex(2);
}

void RecordingWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    RecordingWindowRegistry::shared().window = this;
    // Shown again from the tray: the onboarding comes up anew.
    if (!event->spontaneous()) m_onboardingShown = false;
    // Brings page, toolbar and texts up to date on each show, including changes made while the
    // window was hidden.
    refresh();
    if (!m_appeared) {
        // Set before the calls below, so a show that arrives while they run does not start them
        // again. Later shows, such as from the tray, skip this block.
        m_appeared = true;
        // The window manager may have framed the window its own way: fit it to its class.
        QTimer::singleShot(0, this, [this] { applyWindowClass(m_state->usesCompactWindow()); });
        m_state->runInitialSetup();
        m_state->openPendingProjects();
    }
}

void RecordingWindow::closeEvent(QCloseEvent* event) {
    // Closing while recording only hides the window: the recording goes on and stops from the
    // menus or when the window is shown again. A stop under way finishes the same way: the
    // window's end would take its engine, and the take's movie and session file, with it.
    if (m_state->holdsTake()) {
        // An ignored close leaves the window and all it owns in place. The hide that follows is
        // the program's own, so hideEvent() gives back a pause held on the tour.
        event->ignore();
        hide();
        return;
    }
    // The record-more target lasts only while its segment records.
    auto& coordinator = m_state->recordingCoordinator();
    if (coordinator.segmentTarget() && !m_state->captureEngine().isRecording())
        coordinator.setSegmentTarget(std::nullopt);
    QMainWindow::closeEvent(event);
}

// Brings all that is shown in line with the state and may be run at any time. Steps meant to
// happen once, such as preparing the onboarding or re-framing the window, compare with a
// remembered value first. The page is chosen early, because the later steps ask the stack which
// page is current.
void RecordingWindow::refresh() {
    const bool recording = m_state->captureEngine().isRecording();
    // A recording started meanwhile (by an agent or the menu) ends the selection unchosen.
    if (recording && m_areaOverlay) m_areaOverlay->cancelSelection();
    const bool compact = m_state->usesCompactWindow();
    // A running recording keeps the onboarding away even if the start step still names it; the
    // window class then decides between chooser and setup.
    if (m_state->startStep() == ContentStartStep::onboarding && !recording)
        showOnboardingScreen();
    else if (compact)
        m_screens->setCurrentIndex(1);
    else
        showSetupScreen();
    configureWindowChrome(compact);
    refreshToolbar(compact);
    // Null until the onboarding page is first shown, and for good in a session that skips it.
    if (m_onboarding) {
        m_onboarding->hero()->setReduceMotion(m_state->reduceMotion());
        m_onboarding->refresh();
        // Each appearance of the onboarding, not each rebuild of its widgets, prepares it once.
        const bool showsOnboarding = m_screens->currentIndex() == 0 && isVisible();
        if (showsOnboarding && !m_onboardingShown) {
            // Raised before prepare(), so a refresh that prepare() sets off finds the flag up and
            // does not prepare a second time.
            m_onboardingShown = true;
            m_onboarding->flow().prepare();
        }
        // Falls back to false once another page is current or the window is not visible, which
        // lets the next appearance prepare again.
        m_onboardingShown = showsOnboarding;
    }
    // The onboarding over a running tour (reopened from Setup & Permissions) holds the tour
    // until it is gone.
    setTourPausedByOnboarding(m_screens->currentIndex() == 0 && isVisible());
    if (m_screens->currentIndex() == 1) {
        // Sets the glow's phase before refreshTourLooks() reads it further down.
        showWelcomeGlow();
        refreshChooser();
    }
    // The glow breathes while the chooser is shown (it waits by itself while another screen is
    // up), and stays at rest once the desktop asks for reduced motion.
    refreshTourLooks();
    // The widgets this touches are made by showSetupScreen(), so it must not run for the other
    // pages.
    if (m_screens->currentIndex() == 2) refreshSetup();
    // Re-framed on a change of class alone, so a size the user has dragged the window to outlives
    // ordinary refreshes.
    if (m_appliedCompact != compact) {
        m_appliedCompact = compact;
        // Run from the event loop, once this refresh is over. With the window as context, the call
        // is dropped if the window is gone by then.
        QTimer::singleShot(0, this, [this, compact] {
            RecordingWindowRegistry::shared().window = this;
            applyWindowClass(compact);
        });
    }
    m_countdown->setValue(m_state->recordingCountdownValue());
    refreshAlert();
    refreshQuitStatus();
}

void RecordingWindow::refreshQuitStatus() {
    const auto& message = m_state->quitStatusMessage();
    if (!message) {
        // statusBar() makes a bar when there is none, so it is asked for only if an earlier
        // message has already made one.
        if (m_quitStatus) statusBar()->hide();
        return;
    }
    if (!m_quitStatus) {
        m_quitStatus = new QLabel(this);
        m_quitStatus->setObjectName(QStringLiteral("quit-status"));
        m_quitStatus->setContentsMargins(10, 4, 10, 4);
        bindKelvarLabelColor(m_quitStatus, &KelvarPalette::textSecondary);
        statusBar()->setSizeGripEnabled(false);
        statusBar()->addWidget(m_quitStatus, 1);
    }
    m_quitStatus->setText(QString::fromStdString(*message));
    m_quitStatus->setAccessibleName(m_quitStatus->text());
    statusBar()->show();
    // Closed while its take was stopping, the window comes back to say why Vexelo is still there;
    // after this refresh, which a show would run again.
    if (!isVisible() || isMinimized())
        QTimer::singleShot(0, this, [this] {
            // The message may have been withdrawn between the refresh and this call; the window
            // then stays hidden or minimized.
            if (!m_state->quitStatusMessage()) return;
            // Covers both cases at once: it shows a hidden window and restores a minimized one.
            showNormal();
            raise();
        });
}

void RecordingWindow::refreshTourLooks() {
    // The glow breathes while the chooser is shown (it waits by itself while another screen is
    // up), and stays at rest once the desktop asks for reduced motion, or while the tour's scrim
    // lies over it.
    const TutorialCoordinator& tour = m_state->tutorial();
    const TutorialStep* step = tour.currentStep();
    // False when no step is current, when the step belongs to another surface and when the tour is
    // paused. Being false without a step, it also guards the later look at the step's anchor.
    const bool underTour = step && step->surface == TutorialSurface::recording && !tour.isPaused();
    const bool motion = !m_state->reduceMotion() && !underTour;
    // The chooser's glow needs its phase to have been set as well, whereas the onboarding's
    // follows the motion setting and the tour alone.
    if (m_chooserGlow) m_chooserGlow->setBreathing(m_state->welcomeGlowPhase() && motion);
    // The onboarding's back layer breathes as the chooser's does.
    if (m_onboardingGlow) m_onboardingGlow->setBreathing(motion);
    // The record step's hint asks for a click on the highlighted control: the record button,
    // which lies above the coach mark's scrim, carries the ring itself.
    const bool pointsAtRecord = underTour && step->anchor == TutorialAnchorID::recordButton;
    // Called on every refresh; setHighlight() returns early for an unchanged ring, so the button
    // is not restyled each time.
    m_recordButton->setHighlight(
        pointsAtRecord ? std::optional(kelvarColorAtOpacity(kelvarTheme(this).focusRing, 0.92))
                       : std::nullopt);
}

void RecordingWindow::setTourPausedByOnboarding(bool paused) {
    // m_pausesTour records whether the pause is this window's doing. A release without an earlier
    // pause from here does nothing, so a pause set elsewhere is left standing, and repeated
    // refreshes do not repeat the call.
    if (m_pausesTour == paused) return;
    m_pausesTour = paused;
    m_state->tutorial().setPaused(paused);
}

void RecordingWindow::hideEvent(QHideEvent* event) {
    QMainWindow::hideEvent(event);
    // A spontaneous hide comes from the window system, as when minimizing, and leaves the pause in
    // place. A hide by the program releases it here, since no refresh need follow.
    if (!event->spontaneous()) setTourPausedByOnboarding(false);
}

// isStartLayout is the compact value from refresh(). Palettes and the toolbar's style sheet are
// written again on each run, which is how a new theme reaches these parts that rebuildScreens()
// does not make anew.
void RecordingWindow::configureWindowChrome(bool isStartLayout) {
    const auto colors = RecordingWindowColors::of(this);
    // The window's own background is the palette's; the screens and the toolbar lay the
    // chrome colour over it up to the window's top edge.
    QPalette background = palette();
    background.setColor(QPalette::Window, kelvarTheme(this).appBackground);
    setPalette(background);
    setAutoFillBackground(true);
    QPalette chrome = m_screens->palette();
    chrome.setColor(QPalette::Window, colors.windowChrome);
    m_screens->setPalette(chrome);
    m_screens->setAutoFillBackground(true);
    m_toolbar->setStyleSheet(
        QStringLiteral("QToolBar { background: %1; border: 0; spacing: 8px; padding: 3px 10px; }")
            .arg(rgba(colors.windowChrome)));
    // The record controls belong to the setup and to a running recording.
    m_toolbar->setVisible(!isStartLayout);
    // Given the same answer as the toolbar's visibility, so the title area and the toolbar change
    // within one refresh.
    m_chrome->apply(!isStartLayout, m_toolbar);
}

void RecordingWindow::showWelcomeGlow() {
    // With reduced motion the phase is left unset. A phase set earlier is not taken back here;
    // refreshTourLooks() tests the setting again and stills the glow.
    if (m_state->reduceMotion()) return;
    m_state->setWelcomeGlowPhase(true);
}

// Asks just for the chooser page and at least one local file. Whether the files are of use is
// decided at the drop.
void RecordingWindow::dragEnterEvent(QDragEnterEvent* event) {
    const bool onChooser = m_screens->currentIndex() == 1;
    if (onChooser && !droppedFiles(event->mimeData()).empty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void RecordingWindow::dropEvent(QDropEvent* event) {
    // The page is tested again because it can have changed during the drag. Off the chooser the
    // test stops there and the files are not handed to the state.
    if (m_screens->currentIndex() == 1 && m_state->handleVideoDrop(droppedFiles(event->mimeData())))
        event->acceptProposedAction();
    else
        event->ignore();
}

void RecordingWindow::refreshToolbar(bool compact) {
    const auto colors = RecordingWindowColors::of(this);
    // The toolbar is hidden in the compact layout, so its buttons keep their last look until the
    // first refresh of the larger one.
    if (compact) return;
    m_settingsButton->setIcon(
        kelvarSymbolIcon(QStringLiteral("gearshape"), colors.textPrimary, 16));
    CaptureEngine& engine = m_state->captureEngine();
    const bool recording = engine.isRecording();
    // Switched through the action, so the toolbar closes the gap while nothing records.
    m_pauseResumeAction->setVisible(recording);
    if (recording) {
        const bool paused = engine.isPaused();
        // Title, symbol and action are replaced together. The action is the same for both titles,
        // as the state works out which of the two is due.
        m_pauseResumeButton->update(
            paused ? QStringLiteral("Resume") : QStringLiteral("Pause"),
            paused ? QStringLiteral("play.fill") : QStringLiteral("pause.fill"), colors.textPrimary,
            kelvarColorAtOpacity(colors.controlIdle, 0.3), true,
            [this] { m_state->pauseOrResumeRecording(); });
        m_pauseResumeButton->setAccessibleDescription(
            paused ? QStringLiteral("Continues recording all configured media sources.")
                   : QStringLiteral("Temporarily omits all configured media sources from the "
                                    "recording."));
    }
    // A countdown turns the button off even where the state would allow it, so a second press
    // cannot toggle the recording while the first is counting down.
    const bool usable =
        m_state->canUseRecordButton() && !m_state->recordingCountdownValue().has_value();
    // Being unusable outweighs recording: a button that cannot be pressed is muted even while a
    // recording runs.
    const QColor label = !usable     ? colors.textMuted
                         : recording ? colors.destructive
                                     : colors.controlActive;
    // A usable button's background is its label's colour thinned, to 0.35 for Stop and 0.3 for
    // Record. An unusable one takes the idle colour at 0.18.
    const QColor background = !usable ? kelvarColorAtOpacity(colors.controlIdle, 0.18)
                                      : kelvarColorAtOpacity(label, recording ? 0.35 : 0.3);
    m_recordButton->update(
        recording ? QStringLiteral("Stop") : QStringLiteral("Record"),
        recording ? QStringLiteral("stop.fill") : QStringLiteral("record.circle"), label,
        background, usable, [this] { m_state->toggleRecording(); });
}

void RecordingWindow::refreshChooser() {
    if (m_fromVideoButton) {
        // An import under way changes the text and turns the button off, so a second one cannot be
        // started from here.
        const bool importing = m_state->isImportingMediaProject();
        m_fromVideoButton->setText(importing ? QStringLiteral("Creating Project…")
                                             : QStringLiteral("New Project from Video…"));
        m_fromVideoButton->setEnabled(m_state->canCreateProjectFromVideos() && !importing);
    }
    // refresh() comes here on each change of the state; the listing is read again only when its ID
    // has moved on.
    if (m_shownRecentRefreshID == m_state->recentProjectsRefreshID()) return;
    // Noted before the worker starts, so refreshes that arrive while it runs do not queue the same
    // listing again.
    m_shownRecentRefreshID = m_state->recentProjectsRefreshID();
    // The listing reads the settings, the desktop's recently-used file, the videos folder and
    // every candidate's entry: on a worker. The rows shown stay until it is done.
    const int listing = ++m_recentListing;
    // The worker merely carries this pointer along; it is tested in the queued call below, on the
    // thread the window lives in.
    QPointer<RecordingWindow> self(this);
    // The state is read here, before the worker starts. The worker gets the finished job and does
    // not touch the window or its state.
    auto job = recentProjectRowsJob(3, m_state->recentProjects());
    QThreadPool::globalInstance()->start([self, listing, job = std::move(job)] {
        std::vector<RecentProjectRow> rows;
        // An exception leaving the pool's thread would end the program. A failed listing is logged
        // and delivers no rows, so the card shows its text for an empty list.
        try {
            rows = job();
        } catch (const std::exception& error) {
            Logger("RecordingWindow").error("Could not list the recent projects: {}", error.what());
        }
        // Sent to the application object, which is there even if the window has been closed
        // meanwhile. The window then reads as null and the rows are dropped.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, listing, rows = std::move(rows)]() mutable {
                // Just the newest listing counts. If listing 4 finishes after 5 has started,
                // m_recentListing is 5 and the rows of 4 are thrown away, so a slow old answer
                // cannot replace a newer one.
                if (self && self->m_recentListing == listing)
                    self->showRecentProjects(std::move(rows));
            },
            Qt::QueuedConnection);
    });
}

void RecordingWindow::showRecentProjects(std::vector<RecentProjectRow> rows) {
    // Kept so that rebuildScreens() can fill a new chooser without another listing. It passes a
    // copy, because this line overwrites the stored rows.
    m_recentRows = std::move(rows);
    const std::vector<RecentProjectRow>& shownRows = *m_recentRows;
    // takeAt() hands the layout item to the caller, so the item is deleted here, and its widget
    // separately.
    while (auto* item = m_recentList->takeAt(0)) {
        if (auto* widget = item->widget()) {
            // The deletion waits for the event loop; without the hide the old rows would show
            // among the new ones until then.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const auto colors = RecordingWindowColors::of(this);
    // No rows at all still gives the card a line of text, with a minimum height, so it does not
    // shrink to its heading.
    if (shownRows.empty()) {
        auto* empty = new QLabel(QStringLiteral("Opened recordings will appear here."));
        empty->setObjectName(QStringLiteral("recent-projects-empty"));
        empty->setMinimumHeight(38);
        empty->setContentsMargins(10, 0, 10, 0);
        empty->setFont(fontOf(10, QFont::Medium));
        bindKelvarLabelColor(empty, &KelvarPalette::textMuted);
        m_recentList->addWidget(empty);
        return;
    }
    for (const RecentProjectRow& shown : shownRows) {
        // A copy of its own for the click handler, which cannot rely on the stored rows: the next
        // listing replaces them.
        const std::filesystem::path url = shown.url;
        // For a project at Videos/Demo.ext the first line reads "Demo", and the second joins the
        // activity label and "Videos" with a dash.
        const QString name = QString::fromStdString(url.stem().string());
        const QString folder = QString::fromStdString(url.parent_path().filename().string());
        const QString subtitle = shown.activityLabel + QStringLiteral(" - ") + folder;
        auto* row = new QPushButton;
        row->setObjectName(QStringLiteral("recent-project-row"));
        row->setAccessibleName(QStringLiteral("Open recent project ") + name);
        pointerCursor(row, PointerCursorKind::pointingHand);
        row->setIcon(kelvarSymbolIcon(QStringLiteral("film.stack"), colors.controlActive, 18));
        row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; color: %1; background: "
                                          "%2; border: 1px solid %3; border-radius: 10px; "
                                          "padding: 8px 10px; } QPushButton:hover { background: "
                                          "%4; }")
                               .arg(rgba(colors.textPrimary), rgba(colors.surfacePrimary, 0.24),
                                    rgba(colors.separator, 0.28),
                                    rgba(colors.controlActiveSoft, 0.18)));
        connect(row, &QPushButton::clicked, this,
                [this, url] { m_state->openProjectWindow(url, true); });
        // The row is made without a parent; adding it to the layout puts it into the card, which
        // then owns it.
        m_recentList->addWidget(row);
        // In the card, with the fonts it is drawn with.
        setFittedRecentRowText(row, name, subtitle);
    }
}

void RecordingWindow::refreshSetup() {
    const auto colors = RecordingWindowColors::of(this);
    const auto& target = m_state->recordingCoordinator().segmentTarget();
    // Shown only while there is a segment target. Text and colours are left alone otherwise, as
    // nobody sees them.
    m_banner->setVisible(target.has_value());
    if (target) {
        m_banner->setText(QStringLiteral("Adding segment to ") +
                          QString::fromStdString(target->title));
        m_banner->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-bottom: "
                                               "1px solid %3; }")
                                    .arg(rgba(colors.textPrimary), rgba(colors.focusRing, 0.18),
                                         rgba(colors.focusRing, 0.28)));
    }
    CaptureEngine& engine = m_state->captureEngine();
    // Page 1 is the dashboard, page 0 the setup columns, in the order buildSetupScreen() added
    // them.
    m_setupMainPane->setCurrentIndex(engine.isRecording() ? 1 : 0);
    // Just the half on show is refreshed. The other catches up in the refresh that switches to it,
    // since page and contents are set in the same run.
    if (engine.isRecording())
        m_dashboard->refresh();
    else
        m_setupColumn->refresh();
    m_permissionBanners->refresh();

    // Filled from scratch each time, so a size measured for an earlier selection does not linger:
    // without a measured rectangle the override stays unset.
    SourcePickerInputs picker;
    picker.selectedSource = m_state->selectedSource();
    picker.selectedSourceMode = m_state->selectedSourceMode();
    if (const auto& measured = m_state->selectedSourceContentRect())
        picker.selectedSourceSizeOverride = SourceRowSize{measured->width, measured->height};
    picker.rowResizeStates = m_state->windowResizeStates();
    picker.isRecording = engine.isRecording();
    m_sourcePicker->setInputs(std::move(picker));
}

void RecordingWindow::refreshAlert() {
    const auto& message = m_state->errorMessage();
    if (!message) {
        // The box is kept for the next error and not deleted, so its connection below is made
        // once.
        if (m_alert) m_alert->hide();
        return;
    }
    if (!m_alert) {
        m_alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Error"), QString(),
                                  QMessageBox::Ok, this);
        m_alert->setObjectName(QStringLiteral("error-alert"));
        // However the box is closed, the message is cleared in the state. Left there, it would
        // make the next refresh open the box again.
        connect(m_alert, &QMessageBox::finished, this,
                [this](int) { m_state->setErrorMessage(std::nullopt); });
    }
    m_alert->setText(QStringLiteral("Error"));
    m_alert->setInformativeText(QString::fromStdString(*message));
    // open() returns at once, so the refresh goes on while the box is up. A box already on show
    // just takes the new text.
    if (!m_alert->isVisible()) m_alert->open();
}

// Puts the size limits of the compact or the setup class on the window, resizes it only if its
// content does not fit them, then brings the frame back onto the screen. Run from the event loop,
// after the refresh that asked for it.
void RecordingWindow::applyWindowClass(bool compact) {
    // The sizes are the content's: the menu bar the application gives the window and the
    // toolbar come on top.
    int toolbarHeight = compact ? 0 : m_toolbar->sizeHint().height();
    // isHidden() is true for a bar hidden on purpose, so one in a window not yet on screen still
    // counts. A toolbar of 40 and a menu bar of 22 add 62 to each height below.
    if (QWidget* menu = menuWidget(); menu && !menu->isHidden())
        toolbarHeight += menu->sizeHint().height();
    // The whole window, frame and bars included, stays inside the screen's available area.
    RecordingWindowSize room;
    // Stays empty when the window has no screen; the correction at the end is then skipped and the
    // room keeps its default.
    QRect available;
    if (const QScreen* display = screen()) {
        available = display->availableGeometry();
        // What the window manager's frame adds. A frame of 8 by 36 and bars of 62 leave, of an
        // available 1920 by 1040, a room of 1912 by 942 for the content.
        const QSize frame = frameGeometry().size() - geometry().size();
        room = {double(available.width() - frame.width()),
                double(available.height() - frame.height() - toolbarHeight)};
    }
    const RecordingWindowSizing sizing =
        fittedRecordingWindowSizing(recordingWindowSizing(compact), room);
    const QSize minimum(static_cast<int>(sizing.minimum.width),
                        static_cast<int>(sizing.minimum.height) + toolbarHeight);
    const QSize ideal(static_cast<int>(sizing.ideal.width),
                      static_cast<int>(sizing.ideal.height) + toolbarHeight);
    // Measured without the bars, as the class sizes are the content's; the minimum and ideal above
    // have the bars added because they go to the whole window.
    const QSize content = m_screens->size();
    const bool fits = contentSizeFits(
        compact, {static_cast<double>(content.width()), static_cast<double>(content.height())},
        sizing);
    // The limits come before the resize, which is held to those in force: the ones of the class
    // just left might not allow the new size.
    setMinimumSize(minimum);
    // A class without a maximum has to lift it explicitly, or one set earlier would stay in force.
    if (sizing.maximum)
        setMaximumSize(static_cast<int>(sizing.maximum->width),
                       static_cast<int>(sizing.maximum->height) + toolbarHeight);
    else
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (!fits) {
        const QPoint topLeft = geometry().topLeft();
        resize(ideal);
        // Undoes a shift of the content's corner caused by the resize. move() places the frame, so
        // the shift is added to the frame's corner: content that went from x 100 to 90 moves the
        // frame 10 to the right.
        move(frameGeometry().topLeft() + (topLeft - geometry().topLeft()));
    }
    // A frame that now runs past the available area's bottom or right is moved back inside.
    if (!available.isEmpty()) {
        const QRect frame = frameGeometry();
        QPoint corner = frame.topLeft();
        // right() is the last pixel inside, hence the + 1. On an area of 0 to 1919, a frame 1000
        // wide at 1000 ends at 1999 and is moved to 920, where it ends at 1919. The max keeps the
        // left edge in view when the frame is wider than the area.
        if (frame.right() > available.right())
            corner.setX(std::max(available.left(), available.right() - frame.width() + 1));
        // The same for the height: a frame taller than the area keeps its top, with the title
        // area, in view and runs over at the bottom.
        if (frame.bottom() > available.bottom())
            corner.setY(std::max(available.top(), available.bottom() - frame.height() + 1));
        if (corner != frame.topLeft()) move(corner);
    }
}

void RecordingWindow::beginAreaSelection() {
    // One selection at a time. The second flag covers the stretch from the request until
    // presentAreaSelectionPanel() hands over its overlay, the first the time after that.
    if (m_areaOverlay || m_areaOverlayOpening) return;
    // Displays are listed with their screens' frames: the screen of a display has its frame.
    const auto screenFor = [this](std::uint32_t displayID) -> QScreen* {
        for (const auto& display : m_state->sourceProvider().displays()) {
            if (display.id.number != displayID) continue;
            // Fractions are cut off because a screen's geometry is in whole numbers. A display
            // that matches no screen yields null, as does an unknown ID.
            const QRect frame(int(display.frame.x), int(display.frame.y), int(display.frame.width),
                              int(display.frame.height));
            for (QScreen* screen : QGuiApplication::screens())
                if (screen->geometry() == frame) return screen;
        }
        return nullptr;
    };
    // What a cancel puts back: the overlay switches to Area mode before anything is chosen.
    const std::optional<CaptureSourceItem> sourceBefore = m_state->selectedSource();
    // Both copies are taken before the preselection and the switch to Area mode below, which
    // overwrite the originals.
    const SourceSelectionMode modeBefore = m_state->selectedSourceMode();
    const AreaSelectionStart start = decideAreaSelectionStart(
        m_state->captureEngine().isRecording(), m_state->sourceProvider().displays(),
        m_state->selectedSource(),
        [&](std::uint32_t displayID) { return screenFor(displayID) != nullptr; });
    // Applied ahead of the error test, so a preselected source stays even when a message ends the
    // start.
    if (start.preselect) m_state->setSelectedSource(*start.preselect);
    if (start.errorMessage) {
        m_state->setErrorMessage(*start.errorMessage);
        return;
    }
    if (!start.display) return;
    const CaptureSourceItem display = *start.display;
    const std::uint32_t displayID = display.id.number;
    m_state->selectSource(display, SourceSelectionMode::area);
    // Raised before the call because both callbacks lower it: raised afterwards, an answer
    // arriving during the call would leave it up and block later selections.
    m_areaOverlayOpening = true;
    // Both callbacks can run after the window is gone, so they reach it through this pointer and
    // test it first.
    QPointer<RecordingWindow> self(this);
    presentAreaSelectionPanel(
        screenFor(displayID), display.frame, initialAreaRect(m_state->selectedArea(), displayID),
        [self, displayID, sourceBefore, modeBefore](std::optional<AreaRect> chosen) {
            if (!self) return;
            // Lowered here as well, so a selection that ends before an overlay was handed over
            // does not block the next one.
            self->m_areaOverlayOpening = false;
            RecordingWindowState& state = *self->m_state;
            if (chosen) {
                // Source and mode were switched to this display above, so only the rectangle is
                // still to be stored, together with its display's number.
                state.setSelectedArea(ContentAreaSelection{displayID, *chosen});
                return;
            }
            // Cancelled: the stored area stays, and so do the source and mode of before (a
            // recording that closed the overlay keeps what it records).
            if (state.captureEngine().isRecording()) return;
            state.setSelectedSource(sourceBefore);
            state.setSelectedSourceMode(modeBefore);
        },
        [self](AreaSelectionOverlayView* overlay) {
            if (!self) {
                // With the window gone nobody would take the result, so the overlay is closed at
                // once.
                overlay->cancelSelection();
                return;
            }
            self->m_areaOverlayOpening = false;
            self->m_areaOverlay = overlay;
            // A recording may have begun while the overlay was opening. refresh() could not cancel
            // it then, as m_areaOverlay was not yet set, so the test is made again here.
            if (self->m_state->captureEngine().isRecording()) overlay->cancelSelection();
        });
}

void RecordingWindow::openExistingProject() {
    const auto url = chooseProjectPackageURL(this);
    // Without a chosen project the window stays as it is.
    if (!url) return;
    m_state->openProjectWindow(standardizedFileURL(*url), false);
}

}  // namespace vexelo
