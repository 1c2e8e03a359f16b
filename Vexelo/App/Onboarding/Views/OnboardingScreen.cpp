/*
 * Builds the three onboarding pages once, in the constructor, and keeps pointers to the widgets
 * whose text, look or visibility can change. The builders leave those parts blank or with a
 * starting text; `refresh()` then reads the window state and the flow and writes the result into
 * them, so it must run after all three builders. Button handlers change no widget themselves: they
 * call the flow, and the page follows at the next `refresh()`. The browser cards are the exception
 * to the fixed widgets, being torn down and rebuilt when the installed browsers or their install
 * availability change. Bridge events take a shorter path that updates just those cards.
 */
#include "Vexelo/App/Onboarding/Views/OnboardingScreen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "Vexelo/App/Onboarding/Views/OnboardingBlocks.h"
#include "Vexelo/App/Onboarding/Views/WelcomeAutoZoomHero.h"
#include "Vexelo/App/RecordingSettings/IntegrationManagers.h"
#include "Vexelo/App/RecordingWindow/RecordingWindowState.h"
#include "Vexelo/Capture/Bridges/BrowserBridge.h"
#include "Vexelo/Capture/Sources/PermissionsCoordinator.h"
#include "Vexelo/UI/Kit/KelvarPanels.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"
#include "Vexelo/UI/Kit/QtText.h"
#include "Vexelo/UI/Kit/VexelBrandMark.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// The symbol is handed over as the dynamic property "systemImage" rather than as an icon, and is
// set before the look is applied. An empty symbol leaves the property unset, and without `height`
// the look is applied with no explicit height.
QPushButton* onboardingButton(const QString& title, const QString& symbol,
                              KelvarPhysicalControlSize size, bool active, QWidget* parent,
                              std::optional<double> height = std::nullopt) {
    auto* button = new QPushButton(title, parent);
    button->setAccessibleName(title);
    if (!symbol.isEmpty()) button->setProperty("systemImage", symbol);
    applyKelvarPhysicalButtonLook(button, size, active, height);
    return button;
}

// Return presses the step's default button while it is enabled; only the shown step's keys are
// on (the window has one Return).
void bindReturnKey(QWidget* step, QPushButton* button) {
    // Qt has separate key codes for the main Return key and the keypad's Enter, so each step gets
    // two shortcuts.
    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
        // The shortcut must stay a direct child of the step and keep its object name: `refresh()`
        // finds it by both to switch it on and off.
        auto* shortcut = new QShortcut(QKeySequence(key), step);
        // The window context lets the key work wherever the focus is in the window. It is also why
        // the shortcuts of other steps must be off: Qt does not emit `activated` when several
        // enabled shortcuts match the same key.
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setObjectName(QStringLiteral("onboarding-return"));
        // Enabled and visible are tested at the moment of the key press, since `refresh()` can
        // change the button after this binding. The button is the connection's context object, so
        // the connection ends with it.
        QObject::connect(shortcut, &QShortcut::activated, button, [button] {
            if (button->isEnabled() && button->isVisible()) button->click();
        });
    }
}

// A symbol in a 28-point column, 3 points below the card's top.
QLabel* cardSymbol(const QString& name, QWidget* parent) {
    auto* symbol = new QLabel(parent);
    symbol->setFixedWidth(28);
    symbol->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    symbol->setContentsMargins(0, 3, 0, 0);
    symbol->setPixmap(kelvarSymbolIcon(name, kelvarTheme(parent).textSecondary, 18).pixmap(18, 18));
    return symbol;
}

// The widget centred in a row, as wide as the row allows up to `widest`.
QHBoxLayout* centredRow(QWidget* widget, int widest) {
    // The row has no parent yet; the caller must add it to a layout, which then takes it over.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    widget->setMaximumWidth(widest);
    // Expanding lets the widget grow past its size hint up to the maximum set above; the vertical
    // policy is carried over.
    widget->setSizePolicy(QSizePolicy::Expanding, widget->sizePolicy().verticalPolicy());
    // The stretch of 1000 against 1 on each side gives the widget nearly the whole row until it
    // reaches its maximum. In a row of 600 with `widest` 430, its share would be about 599, so it
    // stops at 430 and the sides split the other 170, 85 each.
    row->addWidget(widget, 1000);
    row->addStretch(1);
    return row;
}

// A scroll area's content whose wrapped texts keep their height: at the width it is given it
// asks for the height its layout needs there, so the area scrolls instead of squeezing it.
class OnboardingScrollContent : public QWidget {
public:
    using QWidget::QWidget;
    // The scroll area resizes its content to the viewport but not below the content's minimum
    // height, so raising that minimum is what makes it scroll. Before the first layout pass the
    // width can be 0, and no useful height could be worked out from it.
    void fitHeight() {
        if (layout() && width() > 0) setMinimumHeight(layout()->totalHeightForWidth(width()));
    }

protected:
    // A new width wraps the texts differently, so the height is worked out again. Setting the same
    // minimum twice has no effect in Qt, which ends the round of resizes once the width has
    // settled.
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        fitHeight();
    }
    // Qt sends LayoutRequest when a child is shown, hidden or changes its size hint. `refresh()`
    // does this without changing the width, for instance when the restart notice appears, and
    // `resizeEvent` alone would miss it.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest) fitHeight();
        return QWidget::event(event);
    }
};

// Qt wants the content's layout in place before `setWidget`, so callers fill `content` first. The
// scroll area then owns it.
QScrollArea* stepScrollArea(QWidget* content, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width and its texts wrap, so there is nothing to scroll
    // sideways.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Transparent, with the theme's thin scroller knob.
    const QColor knob = kelvarTheme(parent).scrollerKnob;
    // The second selector reaches through the viewport to the content widget, so that both let the
    // window's background show. HexArgb keeps the knob colour's alpha, which the plain hex form
    // would drop.
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
                       "QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }"
                       "QScrollBar::handle:vertical { background: %1; border-radius: 3px; "
                       "min-height: 24px; margin: 0 2px; }"
                       "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"
                       "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
            .arg(knob.name(QColor::HexArgb)));
    scroll->setWidget(content);
    return scroll;
}

}  // namespace

// The flow is created in the initializer list because everything in the body that connects or
// refreshes goes through `m_flow`.
OnboardingScreen::OnboardingScreen(RecordingWindowState& state, OnboardingFlow::Environment flow,
                                   QWidget* parent)
    : QWidget(parent),
      m_state(state),
      m_flow(std::make_unique<OnboardingFlow>(state, std::move(flow))) {
    setObjectName(QStringLiteral("onboarding-content"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 26, 0, 18);
    m_steps = new QStackedWidget(this);
    // The order of these three calls is the page index: `refresh()` passes the result of
    // `onboardingStepIndex` straight to `setCurrentIndex`. A new or moved step must be changed in
    // both places, and in the number given to its step indicator.
    m_steps->addWidget(buildWelcomeStep());
    m_steps->addWidget(buildRequiredStep());
    m_steps->addWidget(buildOptionalStep());
    layout->addWidget(m_steps);

    // A change here can add or remove browsers, so it runs the full `refresh()`, which decides
    // whether the cards need rebuilding.
    connect(&m_flow->browserExtensions(), &BrowserExtensionManager::changed, this,
            &OnboardingScreen::refresh);
    // The flow may have no bridge. Bridge events affect only the chips, detail and message of
    // existing cards, so they skip the full refresh. The callback holds `this`; `m_subscriptions`
    // is the last member declared and so is destroyed first, while the flow and the card map still
    // exist.
    if (BrowserBridge* bridge = m_flow->browserBridge())
        m_subscriptions.push_back(bridge->observable().subscribe(
            [this](const BrowserBridgeChanges&) { refreshBrowserCards(); }));
    // The first pass fills what the builders left open and creates the browser cards, which no
    // builder makes.
    refresh();
}

OnboardingScreen::~OnboardingScreen() = default;

QWidget* OnboardingScreen::buildWelcomeStep() {
    // Each step is created without a parent; adding it to the stacked widget in the constructor
    // gives it one.
    auto* step = new QWidget;
    step->setObjectName(QStringLiteral("onboarding-welcome"));
    auto* layout = new QVBoxLayout(step);
    layout->setContentsMargins(28, 0, 28, 0);
    layout->setSpacing(0);
    // This is the first of four equal stretches on the page. They share the spare height evenly,
    // while the fixed spacings between them remain when the window is short.
    layout->addStretch(1);
    layout->addSpacing(26);

    auto* title = new QWidget(step);
    // The title is made of two labels and a logo, so the container carries the whole phrase as one
    // accessible name.
    title->setAccessibleName(QStringLiteral("Welcome to Vexelo"));
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(10);
    titleRow->addStretch();
    titleRow->addWidget(onboardingLabel(QStringLiteral("Welcome to"), OnboardingFont::largeTitle,
                                        &KelvarPalette::textPrimary));
    titleRow->addWidget(onboardingLabel(QStringLiteral("Vexelo"), OnboardingFont::largeTitle,
                                        &KelvarPalette::textPrimary));
    titleRow->addWidget(new VexelLogoMark(38, kelvarTheme(this).textPrimary, title), 0,
                        Qt::AlignVCenter);
    titleRow->addStretch();
    layout->addWidget(title);
    layout->addSpacing(34);
    layout->addStretch(1);

    m_hero = new WelcomeAutoZoomHero(step);
    layout->addLayout(centredRow(m_hero, 430));
    layout->addSpacing(24);
    auto* pitch = onboardingLabel(
        QStringLiteral("Record your demo. Vexelo turns the clicks, code edits, and context into "
                       "polished zooms and cuts."),
        OnboardingFont::title3, &KelvarPalette::textSecondary, true);
    pitch->setAlignment(Qt::AlignCenter);
    layout->addLayout(centredRow(pitch, 430));
    layout->addSpacing(40);
    layout->addStretch(1);

    m_getStarted = onboardingButton(QStringLiteral("Get Started"), QStringLiteral("arrow.right"),
                                    KelvarPhysicalControlSize::large, true, step, 46.0);
    m_getStarted->setObjectName(QStringLiteral("onboarding-get-started"));
    QFont font = m_getStarted->font();
    font.setPointSize(11);
    font.setWeight(QFont::DemiBold);
    m_getStarted->setFont(font);
    // This changes the step in the flow and not the stacked widget; the page turns when
    // `refresh()` reads the new step from the window state.
    connect(m_getStarted, &QPushButton::clicked, this,
            [this] { m_flow->setStep(OnboardingStep::required); });
    bindReturnKey(step, m_getStarted);
    layout->addLayout(centredRow(m_getStarted, 300));
    layout->addSpacing(16);
    layout->addWidget(new OnboardingStepIndicator(0, step), 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    layout->addStretch(1);
    return step;
}

QWidget* OnboardingScreen::buildRequiredStep() {
    auto* step = new QWidget;
    step->setObjectName(QStringLiteral("onboarding-required"));
    auto* layout = new QVBoxLayout(step);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->addWidget(onboardingStepHeader(
        QStringLiteral("Enable Screen Recording"),
        QStringLiteral("This is the only permission Vexelo needs to record. Everything after "
                       "this is optional."),
        step));

    auto* list = new OnboardingScrollContent;
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(28, 0, 28, 4);
    listLayout->setSpacing(14);
    auto* card = new OnboardingCard(list);
    card->setObjectName(QStringLiteral("onboarding-screen-recording-card"));
    card->content()->setAlignment(Qt::AlignTop);
    card->content()->addWidget(cardSymbol(QStringLiteral("rectangle.on.rectangle"), card));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    m_screenRecordingTitle = new OnboardingPermissionTitleLine(
        QString::fromUtf8(screenRecordingCardTitle), QString::fromUtf8(onboardingRequired), card);
    texts->addWidget(m_screenRecordingTitle);
    texts->addWidget(onboardingLabel(QString::fromUtf8(screenRecordingCardDescription),
                                     OnboardingFont::caption, &KelvarPalette::textSecondary, true));
    // The stretch gives the texts all the width left over, which pushes the button to the card's
    // trailing edge.
    card->content()->addLayout(texts, 1);
    card->content()->addSpacing(10);
    // "Enable" is a starting text; `refresh()` replaces it according to the permission state, or
    // hides the button when that state has no button title.
    m_screenRecordingButton = onboardingButton(QStringLiteral("Enable"), QString(),
                                               KelvarPhysicalControlSize::small, false, card);
    m_screenRecordingButton->setObjectName(QStringLiteral("onboarding-screen-recording-button"));
    connect(m_screenRecordingButton, &QPushButton::clicked, this,
            [this] { m_flow->enableScreenRecording(); });
    card->content()->addWidget(m_screenRecordingButton, 0, Qt::AlignTop);
    listLayout->addWidget(card);
    m_restartNotice =
        new OnboardingRestartNotice(QString::fromUtf8(screenRecordingRestartTitle),
                                    QString::fromUtf8(screenRecordingRestartMessage), list);
    listLayout->addWidget(m_restartNotice);
    // The stretch takes the spare height below, so the card and the notice stay at the top of the
    // list.
    listLayout->addStretch();
    // With a stretch of 1 against none for the header and footer, the list takes the spare height
    // and the footer stays at the bottom while the list scrolls.
    layout->addWidget(stepScrollArea(list, step), 1);

    auto* footer = new QVBoxLayout;
    footer->setContentsMargins(28, 0, 28, 0);
    footer->setSpacing(16);
    // Starts with the inactive look; `refresh()` sets the text, look and enabled state from the
    // Screen Recording permission.
    m_requiredContinue = onboardingButton(QStringLiteral("Continue"), QStringLiteral("checkmark"),
                                          KelvarPhysicalControlSize::regular, false, step);
    m_requiredContinue->setObjectName(QStringLiteral("onboarding-required-continue"));
    m_requiredContinue->setMinimumHeight(34);
    connect(m_requiredContinue, &QPushButton::clicked, this,
            [this] { m_flow->setStep(OnboardingStep::optional); });
    bindReturnKey(step, m_requiredContinue);
    footer->addLayout(centredRow(m_requiredContinue, 320));
    footer->addWidget(new OnboardingStepIndicator(1, step), 0, Qt::AlignHCenter);
    layout->addLayout(footer);
    return step;
}

QWidget* OnboardingScreen::buildOptionalStep() {
    auto* step = new QWidget;
    step->setObjectName(QStringLiteral("onboarding-optional"));
    auto* layout = new QVBoxLayout(step);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->addWidget(onboardingStepHeader(
        QStringLiteral("Optional Setup"),
        QStringLiteral("Enable anything you'd like now. You can change all of this later in "
                       "Settings."),
        step));

    auto* list = new OnboardingScrollContent;
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(28, 0, 28, 4);
    listLayout->setSpacing(18);
    auto* permissions = new QWidget(list);
    auto* permissionsLayout = new QVBoxLayout(permissions);
    permissionsLayout->setContentsMargins(0, 0, 0, 0);
    permissionsLayout->setSpacing(12);
    permissionsLayout->addWidget(onboardingSectionHeader(
        QStringLiteral("Permissions"),
        QStringLiteral("All optional — enable only what your recordings need."), permissions));
    auto* rows = new QVBoxLayout;
    rows->setSpacing(10);
    // One card per entry of the table, in table order. `refresh()` pairs `m_permissionRows[i]`
    // with entry i of the same table, so each entry must push exactly one set of widgets, with no
    // entry skipped.
    for (const OnboardingPermissionRow& row : onboardingPermissionRows()) {
        auto* card = new OnboardingCard(permissions);
        // The name is derived from the title: a row titled "Some Title" becomes
        // "onboarding-permission-some-title". Rewording a title therefore also changes the name by
        // which the card can be found.
        card->setObjectName(QStringLiteral("onboarding-permission-") +
                            QString::fromUtf8(row.title).toLower().replace(' ', '-'));
        card->content()->addWidget(cardSymbol(QString::fromUtf8(row.symbol), card));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(6);
        PermissionRowWidgets widgets;
        widgets.title = new OnboardingPermissionTitleLine(
            QString::fromUtf8(row.title), QString::fromUtf8(onboardingOptional), card);
        texts->addWidget(widgets.title);
        texts->addWidget(onboardingLabel(QString::fromUtf8(row.description),
                                         OnboardingFont::caption, &KelvarPalette::textSecondary,
                                         true));
        // Created empty and hidden; `refresh()` supplies the text when the permission has a reason
        // for being unavailable.
        widgets.reason = onboardingLabel(QString(), OnboardingFont::caption,
                                         &KelvarPalette::textSecondary, true);
        widgets.reason->setObjectName(QStringLiteral("onboarding-permission-reason"));
        widgets.reason->hide();
        texts->addWidget(widgets.reason);
        card->content()->addLayout(texts, 1);
        card->content()->addSpacing(10);
        widgets.button = onboardingButton(QStringLiteral("Enable"), QString(),
                                          KelvarPhysicalControlSize::small, false, card);
        // Several cards show a button with the same text, so the accessible name adds the
        // permission's title to tell them apart.
        widgets.button->setAccessibleName(QStringLiteral("Enable ") + QString::fromUtf8(row.title));
        // The handler runs long after the loop has ended, so it captures its own copy of the value
        // and not the loop's reference.
        const OnboardingPermission permission = row.permission;
        connect(widgets.button, &QPushButton::clicked, this,
                [this, permission] { m_flow->requestPermission(permission); });
        card->content()->addWidget(widgets.button, 0, Qt::AlignTop);
        // The struct holds plain pointers, so copying it is cheap and owns nothing; the widgets
        // belong to their Qt parents.
        m_permissionRows.push_back(widgets);
        rows->addWidget(card);
    }
    permissionsLayout->addLayout(rows);
    listLayout->addWidget(permissions);

    m_browserSection = new QWidget(list);
    m_browserSection->setObjectName(QStringLiteral("onboarding-browser-section"));
    auto* browserLayout = new QVBoxLayout(m_browserSection);
    browserLayout->setContentsMargins(0, 0, 0, 0);
    browserLayout->setSpacing(12);
    browserLayout->addWidget(onboardingSectionHeader(
        QStringLiteral("Browser Recordings"),
        QStringLiteral("Add a browser extension to enrich recordings with page and tab context."),
        m_browserSection));
    // Stays empty here. `rebuildBrowserCards()` fills and empties this layout, while the section
    // header above it is left alone.
    m_browserCards = new QVBoxLayout;
    m_browserCards->setSpacing(10);
    browserLayout->addLayout(m_browserCards);
    listLayout->addWidget(m_browserSection);
    listLayout->addStretch();
    layout->addWidget(stepScrollArea(list, step), 1);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(28, 0, 28, 0);
    footer->setSpacing(10);
    footer->addStretch();
    m_skip = onboardingButton(QStringLiteral("Skip for Now"), QString(),
                              KelvarPhysicalControlSize::regular, false, step);
    m_skip->setObjectName(QStringLiteral("onboarding-skip"));
    // Skip and Continue both complete the flow; they differ in look and in that Return is bound to
    // Continue.
    connect(m_skip, &QPushButton::clicked, this, [this] { m_flow->complete(); });
    footer->addWidget(m_skip);
    m_optionalContinue = onboardingButton(QStringLiteral("Continue"), QStringLiteral("checkmark"),
                                          KelvarPhysicalControlSize::regular, true, step);
    m_optionalContinue->setObjectName(QStringLiteral("onboarding-optional-continue"));
    connect(m_optionalContinue, &QPushButton::clicked, this, [this] { m_flow->complete(); });
    bindReturnKey(step, m_optionalContinue);
    footer->addWidget(m_optionalContinue);
    footer->addWidget(new OnboardingStepIndicator(2, step));
    footer->addStretch();
    layout->addLayout(footer);
    return step;
}

// Replaces all browser cards and leaves their chips, detail and message blank, so
// `refreshBrowserCards()` must run afterwards. Called by `refresh()` when the browser signature
// changes.
void OnboardingScreen::rebuildBrowserCards() {
    // `takeAt(0)` returns null once the layout is empty, which ends the loop. It hands the item to
    // the caller, and deleting the item does not delete the widget inside it.
    while (QLayoutItem* item = m_browserCards->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // `deleteLater` waits for the event loop, so the old card is hidden at once to keep it
            // from showing beside the new ones. The delay also matters when the rebuild is reached
            // from a click on a button inside that same card, which must outlive its own signal.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // The entries point into cards that are about to be deleted, so they are dropped before
    // anything can read them again.
    m_browserCardWidgets.clear();
    BrowserExtensionManager& manager = m_flow->browserExtensions();
    for (BrowserTelemetryBrowser browser : manager.installedBrowsers()) {
        auto* card = new OnboardingCard(m_browserSection);
        card->setObjectName(QStringLiteral("onboarding-browser-") +
                            qText(displayName(browser)).toLower());
        auto* column = new QVBoxLayout;
        column->setSpacing(12);
        BrowserCardWidgets widgets;
        auto* titleRow = new QHBoxLayout;
        titleRow->setSpacing(8);
        titleRow->addWidget(onboardingLabel(qText(onboardingBrowserCardTitle(browser, manager)),
                                            OnboardingFont::subheadline,
                                            &KelvarPalette::textPrimary));
        // Two empty chips are made for each card, and that is the most it can show:
        // `refreshBrowserCards()` fills them by position and hides those it has no text for.
        for (int index = 0; index < 2; ++index) {
            auto* chip = new KelvarChip(QString(), false, card);
            titleRow->addWidget(chip);
            widgets.chips.push_back(chip);
        }
        titleRow->addStretch();
        auto* head = new QVBoxLayout;
        head->setSpacing(6);
        head->addLayout(titleRow);
        head->addWidget(onboardingLabel(qText(onboardingBrowserCardDescription(browser, manager)),
                                        OnboardingFont::caption, &KelvarPalette::textSecondary,
                                        true));
        column->addLayout(head);
        auto* status = new QVBoxLayout;
        status->setSpacing(10);
        widgets.detail = onboardingLabel(QString(), OnboardingFont::caption,
                                         &KelvarPalette::textSecondary, true);
        status->addWidget(widgets.detail);
        // Read once per build. The kind is part of the signature in `refresh()`, so when it
        // changes the card is rebuilt with a new button title, enabled state and note.
        const BrowserInstallAvailability availability = manager.installAvailability(browser);
        const bool available = availability.kind != BrowserInstallAvailability::Kind::unavailable;
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        auto* install = onboardingButton(qText(browserInstallActionTitle(browser, availability)),
                                         QStringLiteral("safari"), KelvarPhysicalControlSize::small,
                                         false, card);
        install->setEnabled(available);
        connect(install, &QPushButton::clicked, this,
                [this, browser] { m_flow->performBrowserInstallAction(browser); });
        buttons->addWidget(install);
        auto* refreshButton =
            onboardingButton(QStringLiteral("Refresh"), QStringLiteral("arrow.clockwise"),
                             KelvarPhysicalControlSize::small, false, card);
        // Takes no browser: the button on any card refreshes them all.
        connect(refreshButton, &QPushButton::clicked, this, [this] { m_flow->refreshBrowsers(); });
        buttons->addWidget(refreshButton);
        buttons->addStretch();
        status->addLayout(buttons);
        if (!available)
            status->addWidget(onboardingLabel(
                qText(browserUnavailableNote(browser, manager.browserName(browser))),
                OnboardingFont::caption, &KelvarPalette::textMuted, true));
        widgets.message = onboardingLabel(QString(), OnboardingFont::caption,
                                          &KelvarPalette::textSecondary, true);
        status->addWidget(widgets.message);
        column->addLayout(status);
        card->content()->addLayout(column, 1);
        m_browserCards->addWidget(card);
        // Keyed by the enum's integer value, which `refreshBrowserCards()` casts back to the
        // browser.
        m_browserCardWidgets[static_cast<int>(browser)] = widgets;
    }
    // This line lives in the same layout as the cards, so it is removed with them on each rebuild
    // and has to be added again after the last card.
    m_browserCards->addWidget(onboardingLabel(
        QStringLiteral("More integrations (editor / IDE, Agent API) live in Settings."),
        OnboardingFont::caption2, &KelvarPalette::textMuted, true));
}

// Updates the existing cards in place and adds or removes none, so it can run on every bridge
// event. With no cards the loop simply does nothing.
void OnboardingScreen::refreshBrowserCards() {
    BrowserExtensionManager& manager = m_flow->browserExtensions();
    BrowserTelemetryInputs telemetry;
    telemetry.extensionOffered = manager.offersExtension();
    // Without a bridge the three listener fields keep their default values.
    if (BrowserBridge* bridge = m_flow->browserBridge()) {
        telemetry.listenerReady = bridge->listenerReady();
        telemetry.listenerErrorDescription = bridge->listenerErrorDescription();
        telemetry.latestEventAt = bridge->latestEventAt();
    }
    // One time for the whole pass, so that all cards judge the latest event against the same
    // moment.
    const Date now = Date::now();
    // The message depends on the manager and not on a single browser, so each card shows the same
    // line, or none.
    const auto line = onboardingBrowserMessageLine(manager);
    for (auto& [key, widgets] : m_browserCardWidgets) {
        const auto browser = static_cast<BrowserTelemetryBrowser>(key);
        const auto chips = onboardingBrowserChips(browser, manager, telemetry, now);
        for (size_t index = 0; index < widgets.chips.size(); ++index) {
            // The list stores QLabel pointers; the cast holds because `rebuildBrowserCards()` puts
            // nothing but KelvarChip objects in it.
            auto* chip = static_cast<KelvarChip*>(widgets.chips[index]);
            // With one chip returned, index 0 is shown and filled, while index 1 is hidden and
            // skipped before `chips[1]` could be read past the end.
            chip->setVisible(index < chips.size());
            if (index >= chips.size()) continue;
            chip->setText(qText(chips[index].text));
            chip->setActive(chips[index].active);
        }
        widgets.detail->setText(qText(browserTelemetryStatusDetail(telemetry, now)));
        widgets.message->setVisible(line.has_value());
        if (line) {
            widgets.message->setText(qText(line->text));
            // The colour is bound on each pass because the same label can carry a warning at one
            // time and a plain message at the next.
            bindKelvarLabelColor(widgets.message, line->isWarning ? &KelvarPalette::warning
                                                                  : &KelvarPalette::textSecondary);
        }
    }
}

// Brings all pages up to date, including those not shown, so a page is already right when it is
// turned to. It keeps no record of what changed and can be called at any time after construction.
void OnboardingScreen::refresh() {
    // The page is switched first because the shortcut loop below compares against
    // `currentIndex()`.
    m_steps->setCurrentIndex(onboardingStepIndex(m_state.onboardingStep()));
    for (int index = 0; index < m_steps->count(); ++index)
        for (auto* shortcut : m_steps->widget(index)->findChildren<QShortcut*>(
                 QStringLiteral("onboarding-return"), Qt::FindDirectChildrenOnly))
            shortcut->setEnabled(index == m_steps->currentIndex() &&
                                 m_state.startStep() == ContentStartStep::onboarding);
    const PermissionsCoordinator& permissions = m_state.permissionsCoordinator();

    const PermissionState screen = permissions.screenRecording();
    m_screenRecordingTitle->setState(screen);
    const auto title = screenRecordingButtonTitle(screen);
    m_screenRecordingButton->setVisible(title.has_value());
    if (title) m_screenRecordingButton->setText(qText(*title));
    // The notice depends on two things together: whether Screen Recording was requested, and the
    // state it is in now.
    m_restartNotice->setVisible(
        showsScreenRecordingRestartNotice(m_state.didRequestScreenRecording(), screen));
    const bool canContinue = onboardingRequiredContinueEnabled(screen);
    const QString continueTitle = qText(onboardingRequiredContinueTitle(screen));
    // The look is applied again only when the title or the active state differs from what the
    // button already has, so repeated refreshes leave it alone.
    if (m_requiredContinue->text() != continueTitle ||
        isKelvarButtonActive(m_requiredContinue) != canContinue) {
        m_requiredContinue->setText(continueTitle);
        m_requiredContinue->setAccessibleName(continueTitle);
        applyKelvarPhysicalButtonLook(m_requiredContinue, KelvarPhysicalControlSize::regular,
                                      canContinue);
    }
    // Stays outside the condition above. The button is built enabled, with the text "Continue" and
    // the inactive look; if the first refresh wants just that text and look, the block is skipped
    // and this line alone disables it.
    m_requiredContinue->setEnabled(canContinue);

    for (size_t index = 0; index < m_permissionRows.size(); ++index) {
        const OnboardingPermissionRow& row = onboardingPermissionRows()[index];
        const PermissionState state = onboardingPermissionState(permissions, row.permission);
        m_permissionRows[index].title->setState(state);
        const auto reason = onboardingPermissionUnavailableReason(row.permission, state);
        QLabel* reasonLabel = m_permissionRows[index].reason;
        if (reasonLabel->isVisible() != reason.has_value())
            reasonLabel->setVisible(reason.has_value());
        if (reason && reasonLabel->text() != qText(*reason)) reasonLabel->setText(qText(*reason));
        const auto button = onboardingPermissionButtonTitle(row.permission, state);
        // A state without a button title hides the button; its old text stays but is not seen.
        m_permissionRows[index].button->setVisible(button.has_value());
        if (button) m_permissionRows[index].button->setText(qText(*button));
    }

    BrowserExtensionManager& manager = m_flow->browserExtensions();
    // The signature joins name and availability kind for each installed browser, in order: a
    // browser shown as "Foo" with kind value 1 adds "Foo1;". Comparing it with the stored one
    // avoids replacing cards, and the buttons in them, on refreshes that change neither.
    std::string signature;
    for (BrowserTelemetryBrowser browser : manager.installedBrowsers())
        signature += displayName(browser) +
                     std::to_string(int(manager.installAvailability(browser).kind)) + ";";
    // The second test makes sure that cards exist exactly when browsers are installed. With none
    // installed on the first pass, both strings are empty and there are no cards, so nothing is
    // built.
    if (signature != m_browserSignature || m_browserCardWidgets.empty() != signature.empty()) {
        m_browserSignature = signature;
        rebuildBrowserCards();
    }
    // With no browser installed the whole section goes, including its header and the line about
    // more integrations.
    m_browserSection->setVisible(!manager.installedBrowsers().empty());
    // Comes last because a rebuild just above leaves the new cards without chip texts, detail or
    // message.
    refreshBrowserCards();
}

}  // namespace vexelo
