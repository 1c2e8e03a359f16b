/*
 * Builds a scrolling list of collapsible settings sections and keeps its headers and the open
 * section's content in step with the window state. Change signals from the state, the bridges and
 * the managers go through scheduleRefresh(), which folds a burst into one queued refresh(). A
 * header click changes the selected tab in the state and calls refresh() directly. refresh() swaps
 * the open content if the selected tab differs from the shown one, then updates the headers, then
 * runs the refreshers that the content's builder registered. The content's widgets and those
 * refreshers have to be dropped together, because the refreshers point at the widgets.
 */
#include "Vexelo/App/RecordingSettings/Views/RecordingSettingsCard.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <map>

#include "Vexelo/Agent/Bridge/VexelAgentBridge.h"
#include "Vexelo/App/Integrations/BrowserExtension/Views/BrowserExtensionForApplication.h"
#include "Vexelo/App/Integrations/MCP/Views/MCPIntegrationsForApplication.h"
#include "Vexelo/App/RecordingSettings/RecordingSettingsTexts.h"
#include "Vexelo/App/Shell/State/KelvarAgentAPITexts.h"
#include "Vexelo/App/Shell/State/KelvarBundleInfo.h"
#include "Vexelo/Automation/Import/PerformancePolicyStore.h"
#include "Vexelo/Capture/Bridges/BrowserBridge.h"
#include "Vexelo/Capture/Bridges/IDEBridge.h"
#include "Vexelo/Capture/Engine/CaptureEngine.h"
#include "Vexelo/Platform/Desktop/DesktopOpen.h"
#include "Vexelo/UI/Hover/PointerCursorModifier.h"
#include "Vexelo/UI/Kit/KelvarLitPanel.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// A section's header: symbol, title over summary, chevron. The whole row takes the click.
class SettingsTabHeaderButton : public QAbstractButton {
public:
    SettingsTabHeaderButton(RecordingSettingsTab tab, QWidget* parent)
        : QAbstractButton(parent), m_tab(tab) {
        setAccessibleName(QString::fromUtf8(title(tab).data()));
        setObjectName(QStringLiteral("settings-tab-") + QString::fromUtf8(rawValue(tab).data()));
        setCursor(Qt::PointingHandCursor);
        pointerCursor(this, PointerCursorKind::pointingHand);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Hides QWidget::show() for callers holding this type, so refresh() casts the header to this
    // class to reach it. The early return matters because refresh() calls it for every section on
    // every pass, and an unchanged header then costs no repaint.
    void show(bool expanded, const QString& summary) {
        if (m_expanded == expanded && m_summary == summary) return;
        m_expanded = expanded;
        m_summary = summary;
        setAccessibleDescription(summary);
        update();
    }
    // The vertical size policy is Fixed, so this height is the row's real height. The 9-pixel
    // margins and the 2-pixel gap are repeated in paintEvent() and have to change in both places.
    // With a 14-pixel title and a 12-pixel summary the row is 9 + 14 + 2 + 12 + 9 = 46 high.
    QSize sizeHint() const override {
        const QFontMetrics title(settingsFont(SettingsFont::captionSemibold));
        const QFontMetrics summary(settingsFont(SettingsFont::caption2Medium));
        return {300, 9 + title.height() + 2 + summary.height() + 9};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const KelvarPalette& theme = kelvarTheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFont titleFont = settingsFont(SettingsFont::captionSemibold);
        const QFont summaryFont = settingsFont(SettingsFont::caption2Medium);
        const QFontMetrics titleMetrics(titleFont);
        const QFontMetrics summaryMetrics(summaryFont);
        const double centre = height() / 2.0;
        paintKelvarSymbol(painter, QRectF(10, centre - 7, 16, 14),
                          QString::fromUtf8(symbolName(m_tab).data()),
                          m_expanded ? theme.controlActive : theme.textSecondary);
        const double chevronSide = 9;
        // The chevron is placed from the right edge and the text gets what is left. At a width of
        // 300 the chevron starts at 300 - 10 - 9 = 281, the text at 10 + 16 + 9 = 35, and the text
        // is 281 - 8 - 35 = 238 wide.
        const double chevronX = width() - 10 - chevronSide;
        paintKelvarSymbol(
            painter, QRectF(chevronX, centre - chevronSide / 2, chevronSide, chevronSide),
            m_expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
            theme.textMuted);
        const double textX = 10 + 16 + 9;
        // A row narrower than its symbols would give a negative width here, so it stops at zero
        // before it reaches the text rectangles and the eliding.
        const double textWidth = std::max(0.0, chevronX - 8 - textX);
        const double top = 9;
        painter.setFont(titleFont);
        painter.setPen(theme.textPrimary);
        painter.drawText(QRectF(textX, top, textWidth, titleMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(title(m_tab).data()));
        painter.setFont(summaryFont);
        painter.setPen(theme.textSecondary);
        painter.drawText(
            QRectF(textX, top + titleMetrics.height() + 2, textWidth, summaryMetrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter,
            summaryMetrics.elidedText(m_summary, Qt::ElideRight, int(textWidth)));
    }

private:
    RecordingSettingsTab m_tab;
    bool m_expanded = false;
    QString m_summary;
};

// A section's box: brighter while it is open.
void paintSettingsSection(QPainter& painter, const KelvarPalette& theme, const QRectF& bounds,
                          bool expanded) {
    const double line = expanded ? 0.9 : 0.75;
    QPainterPath path;
    // A pen paints half its width on either side of the path. Insetting by half the line, 0.45 for
    // the open section's 0.9, keeps the whole stroke inside the bounds instead of clipping its
    // outer half.
    path.addRoundedRect(bounds.adjusted(line / 2, line / 2, -line / 2, -line / 2), 10, 10);
    if (expanded) {
        // Both fills are translucent, so they blend: the tint goes down first and the surface
        // colour veils it.
        painter.fillPath(path, kelvarColorAtOpacity(theme.controlActiveSoft, 0.16));
        painter.fillPath(path, kelvarColorAtOpacity(theme.surfacePrimary, 0.08));
        painter.setPen(QPen(kelvarColorAtOpacity(theme.focusRing, 0.24), line));
    } else {
        painter.fillPath(path, kelvarColorAtOpacity(theme.surfaceSecondary, 0.22));
        painter.fillPath(path, kelvarColorAtOpacity(theme.surfacePrimary, 0.12));
        painter.setPen(QPen(kelvarColorAtOpacity(theme.separator, 0.26), line));
    }
    painter.drawPath(path);
}

// The card's own panel with a 12-point corner.
class SettingsCardPanel : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent*) override {
        const KelvarPalette& theme = kelvarTheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The half-pixel inset centres the 1-pixel pen inside the widget, so the outline is not
        // cut at the edges.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        painter.fillPath(path, kelvarColorAtOpacity(theme.surfacePrimary, 0.55));
        painter.setPen(QPen(kelvarColorAtOpacity(theme.glassStroke, 0.6), 1));
        painter.drawPath(path);
    }
};

}  // namespace

// The pointers here do not own anything: the widgets belong to their Qt parents, and a Section is
// just the card's index to them. refresh() casts frame to KelvarLitPanel and header to
// SettingsTabHeaderButton without a check, so buildSections() has to go on creating exactly those
// types.
struct RecordingSettingsCard::Section {
    RecordingSettingsTab tab;
    // (Held as their Qt bases: their own classes are this file's.)
    QFrame* frame = nullptr;
    QAbstractButton* header = nullptr;
    QVBoxLayout* layout = nullptr;
};

namespace {

// Subscriptions to a Qt signal: a connection per token, cut when its subscription ends.
class SignalConnections : public ObservationRegistry {
public:
    // Tokens count up from 1 and are not handed out again after an unsubscribe, so a late
    // unsubscribe cannot cut somebody else's connection.
    std::uint64_t add(QMetaObject::Connection connection) {
        m_connections[m_next] = connection;
        return m_next++;
    }
    // A token that is unknown or already removed is ignored. The disconnect comes before the
    // erase, which destroys the stored connection handle.
    void unsubscribe(std::uint64_t token) override {
        if (const auto found = m_connections.find(token); found != m_connections.end()) {
            QObject::disconnect(found->second);
            m_connections.erase(found);
        }
    }

private:
    std::map<std::uint64_t, QMetaObject::Connection> m_connections;
    std::uint64_t m_next = 1;
};

}  // namespace

// Fills the environment with the application's shared services. It sets neither the clock nor the
// settings store; the card's constructor supplies those when they are empty.
RecordingSettingsEnvironment RecordingSettingsEnvironment::application() {
    RecordingSettingsEnvironment environment;
    // Both values are read from the bridge at each call, so a caller that asks again during a
    // refresh gets the present status and not the one from when the environment was made.
    environment.agentBridgeStatus = [] {
        const VexelAgentBridge& bridge = VexelAgentBridge::shared();
        return AgentBridgeStatus{bridge.listenerReady(), bridge.listenerErrorDescription()};
    };
    environment.observeAgentBridge = [](std::function<void()> changed) {
        // One registry serves all callers of this function. The connection below has no receiver
        // object to end it, so it lasts until the returned Subscription gives its token back.
        // Whoever drops that Subscription also stops the callbacks.
        static const auto connections = std::make_shared<SignalConnections>();
        const std::uint64_t token = connections->add(
            QObject::connect(&VexelAgentBridge::shared(), &VexelAgentBridge::stateChanged,
                             [changed = std::move(changed)] { changed(); }));
        return Subscription(connections, token);
    };
    environment.ideBridge = &IDEBridge::shared();
    environment.mcpHelperPath = mcpHelperProgramPath().toStdString();
    environment.browserBridge = &BrowserBridge::shared();
    environment.copyText = [](const QString& text) {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) {
            clipboard->clear();
            clipboard->setText(text);
        }
    };
    environment.openURL = [](const std::string& url, EditorExtensionEnvironment::OpenReply reply) {
        openWithDesktop(QString::fromStdString(url), QCoreApplication::instance(),
                        std::move(reply));
    };
    // This has to follow the assignments of copyText and openURL, because the manager is handed
    // copies of both. Made earlier, it would get empty functions.
    environment.managers.editorExtensions = VexelExtensionManager::shared(
        [copy = environment.copyText](const std::string& text) {
            copy(QString::fromStdString(text));
        },
        environment.openURL);
    environment.managers.browserAutomation = sharedBrowserAutomationRuntimeManager();
    environment.managers.mcpInstaller = applicationMCPInstallManager();
    environment.managers.agentSkills = applicationAgentSkillManager();
    environment.managers.browserExtensions = applicationBrowserExtensionManager(
        [](const std::string& key) -> std::optional<std::string> {
            const QVariant value = KelvarBundleInfo::value(QString::fromStdString(key));
            // The type is compared instead of converted: QVariant would turn a number into text,
            // but here a number, like an invalid value, counts as no entry.
            if (value.typeId() != QMetaType::QString) return std::nullopt;
            return value.toString().toStdString();
        });
    return environment;
}

// The state is held by reference and has to outlive the card. Gaps in the environment are filled
// before any widget is made, since refresh() and the section builders call these functions without
// checking them.
RecordingSettingsCard::RecordingSettingsCard(RecordingWindowState& state,
                                             RecordingSettingsEnvironment environment,
                                             QWidget* parent)
    : QFrame(parent), m_state(state), m_environment(std::move(environment)) {
    setObjectName(QStringLiteral("configure-panel"));
    if (!m_environment.now) m_environment.now = [] { return Date::now(); };
    // A store passed in stays with its owner; without one the card makes its own with the
    // application's default location. settings() relies on one of the two being there.
    if (!m_environment.settings) m_ownedSettings = std::make_unique<QSettings>();
    if (!m_environment.agentBridgeStatus)
        m_environment.agentBridgeStatus = [] { return AgentBridgeStatus{}; };
    if (!m_environment.copyText) m_environment.copyText = [](const QString&) {};
    if (!m_environment.openURL)
        m_environment.openURL = [](const std::string&, EditorExtensionEnvironment::OpenReply) {};
    // browserExtensions stands for the whole set: if it is empty, all the managers are replaced,
    // including others that were filled in. A caller should therefore supply either the full set
    // or none. The copy function is captured by value, so the managers hold no reference to the
    // card.
    if (!m_environment.managers.browserExtensions) {
        auto copy = m_environment.copyText;
        m_environment.managers = unavailableIntegrationManagers(
            [copy](const std::string& text) { copy(QString::fromStdString(text)); },
            m_environment.openURL);
    }

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new SettingsCardPanel(this);
    outer->addWidget(panel);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    column->addWidget(settingsLabel(QStringLiteral("Configure"), SettingsFont::headline,
                                    &KelvarPalette::textPrimary, false, panel));
    auto* scroll = new QScrollArea(panel);
    scroll->setObjectName(QStringLiteral("settings-scroll"));
    // The list takes the viewport's width, so long texts have to wrap or elide; the horizontal
    // scroll bar is switched off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The panel shows through the list.
    scroll->viewport()->setObjectName(QStringLiteral("settings-viewport"));
    // The rule finds the viewport and the list by their object names, so renaming either one
    // brings its opaque background back.
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea, #settings-viewport, #settings-list { background: transparent; }"));
    auto* listHolder = new QWidget(scroll);
    listHolder->setObjectName(QStringLiteral("settings-list"));
    listHolder->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    m_list = new QVBoxLayout(listHolder);
    m_list->setContentsMargins(0, 0, 4, 2);
    m_list->setSpacing(8);
    scroll->setWidget(listHolder);
    column->addWidget(scroll, 1);
    // The sections must exist before the subscriptions and the first refresh(), which walks
    // m_sections.
    buildSections();

    // Connections with the card as receiver end by themselves when it is destroyed. The bridges,
    // the agent status and the performance policy use Subscription objects instead, which are kept
    // in m_subscriptions for the card's lifetime.
    connect(&m_state, &RecordingWindowState::changed, this, [this] { scheduleRefresh(); });
    if (m_environment.ideBridge)
        m_subscriptions.push_back(m_environment.ideBridge->observable().subscribe(
            [this](const IDEBridgeChanges&) { scheduleRefresh(); }));
    if (m_environment.browserBridge)
        m_subscriptions.push_back(m_environment.browserBridge->observable().subscribe(
            [this](const BrowserBridgeChanges&) { scheduleRefresh(); }));
    if (m_environment.observeAgentBridge)
        m_subscriptions.push_back(m_environment.observeAgentBridge([this] { scheduleRefresh(); }));
    m_subscriptions.push_back(m_state.performancePolicy().subscribe(
        [this](const PerformancePolicyStoreChanges&) { scheduleRefresh(); }));
    const auto& managers = m_environment.managers;
    connect(managers.browserExtensions.get(), &BrowserExtensionManager::changed, this,
            [this] { scheduleRefresh(); });
    connect(managers.mcpInstaller.get(), &VexelMCPInstallManager::changed, this,
            [this] { scheduleRefresh(); });
    connect(managers.agentSkills.get(), &VexelAgentSkillManager::changed, this,
            [this] { scheduleRefresh(); });
    connect(managers.editorExtensions.get(), &VexelExtensionManager::changed, this,
            [this] { scheduleRefresh(); });
    connect(managers.browserAutomation.get(), &BrowserAutomationRuntimeManager::changed, this,
            [this] { scheduleRefresh(); });
    // The first pass runs at once rather than queued, so the headers have their summaries and a
    // tab already selected in the state is open before the card is first shown.
    refresh();
}

RecordingSettingsCard::~RecordingSettingsCard() {
    // The observers capture a bare this, so they are cut first, while the members that a callback
    // would touch still exist.
    m_subscriptions.clear();
}

QSettings& RecordingSettingsCard::settings() const {
    return m_environment.settings ? *m_environment.settings : *m_ownedSettings;
}

void RecordingSettingsCard::insertBanner(QWidget* banner) {
    banner->setParent(m_list->parentWidget());
    // The count doubles as the insert position. The first banner goes to index 0 and the second to
    // index 1, so banners keep the order in which they were added and stay above the sections.
    m_list->insertWidget(m_bannerCount++, banner);
}

void RecordingSettingsCard::buildSections() {
    for (RecordingSettingsTab tab : allRecordingSettingsTabs) {
        auto section = std::make_unique<Section>();
        section->tab = tab;
        section->frame = new KelvarLitPanel(&paintSettingsSection, m_list->parentWidget());
        section->layout = new QVBoxLayout(section->frame);
        section->layout->setContentsMargins(0, 0, 0, 0);
        section->layout->setSpacing(0);
        section->header = new SettingsTabHeaderButton(tab, section->frame);
        section->layout->addWidget(section->header);
        // toggledSettingsTab() gets the current selection and the clicked tab and yields the next
        // selection. refresh() follows directly, so the section reacts within the click. If the
        // state's change signal also queues a refresh, that one finds m_shownTab already equal and
        // does not rebuild the content.
        connect(section->header, &QAbstractButton::clicked, this, [this, tab] {
            m_state.setSelectedSettingsTab(toggledSettingsTab(m_state.selectedSettingsTab(), tab));
            refresh();
        });
        m_list->addWidget(section->frame);
        m_sections.push_back(std::move(section));
    }
    // Takes up the spare height, so the sections stay at the top when they do not fill the
    // viewport.
    m_list->addStretch(1);
}

// Folds a burst of changes into one pass: three signals handled in the same turn of the event loop
// queue one refresh(), which runs once control is back in the loop.
void RecordingSettingsCard::scheduleRefresh() {
    if (m_refreshQueued) return;
    m_refreshQueued = true;
    QPointer<RecordingSettingsCard> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        // Cleared before the refresh and not after it, so a change made by a refresher queues
        // another pass instead of being swallowed.
        self->m_refreshQueued = false;
        self->refresh();
    });
}

// Closes what is open and, if a tab is given, builds its content. Controls are made anew at each
// opening, so whatever has to survive closing belongs in the state, the settings or a manager.
void RecordingSettingsCard::openSection(std::optional<RecordingSettingsTab> tab) {
    if (m_openContent) {
        // Deletion waits for the event loop, so the old content is hidden to free its room in the
        // layout right away. Its refreshers are cleared below in the same step, as they would
        // otherwise run on deleted widgets.
        m_openContent->hide();
        m_openContent->deleteLater();
        m_openContent = nullptr;
    }
    m_openRefresh.clear();
    // Noted before the builder runs, and also when nothing opens, because refresh() compares it
    // with the state to decide whether to call this method.
    m_shownTab = tab;
    if (!tab) return;
    for (const auto& section : m_sections) {
        if (section->tab != *tab) continue;
        auto* holder = new QWidget(section->frame);
        holder->setObjectName(QStringLiteral("settings-content-") +
                              QString::fromUtf8(rawValue(*tab).data()));
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(10, 0, 10, 10);
        QWidget* content = nullptr;
        switch (*tab) {
            case RecordingSettingsTab::capture:
                content = buildCaptureSettings(*this, m_openRefresh);
                break;
            case RecordingSettingsTab::audio:
                content = buildAudioSettings(*this, m_openRefresh);
                break;
            case RecordingSettingsTab::webcam:
                content = buildWebcamSettings(*this, m_openRefresh);
                break;
            case RecordingSettingsTab::performance:
                content = buildPerformanceSettings(*this, m_openRefresh);
                break;
            case RecordingSettingsTab::advanced:
                content = buildAdvancedSettings(*this, m_openRefresh);
                break;
        }
        // The builders return a widget without a parent and append their refreshers to
        // m_openRefresh; the holder takes ownership here.
        content->setParent(holder);
        layout->addWidget(content);
        section->layout->addWidget(holder);
        m_openContent = holder;
        // A child added under a parent that is already on screen starts out hidden.
        holder->show();
        // The opened content fades in.
        auto* fade = new QGraphicsOpacityEffect(holder);
        fade->setOpacity(0);
        holder->setGraphicsEffect(fade);
        auto* animation = new QPropertyAnimation(fade, "opacity", holder);
        animation->setDuration(140);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        // Taking the effect off deletes it and lets the content paint directly again. The
        // animation and this connection belong to the holder, so closing the section within the
        // 140 milliseconds ends them with it.
        QObject::connect(animation, &QPropertyAnimation::finished, holder,
                         [holder] { holder->setGraphicsEffect(nullptr); });
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

void RecordingSettingsCard::refresh() {
    // Comes first, so that the refreshers run at the end belong to the section that is now open.
    if (m_state.selectedSettingsTab() != m_shownTab) openSection(m_state.selectedSettingsTab());
    const SettingsSummaryInputs inputs = settingsSummaryInputs(*this);
    // Read once per pass, so all the summaries measure ages against the same moment.
    const Date now = m_environment.now();
    for (const auto& section : m_sections) {
        const bool expanded = m_state.selectedSettingsTab() == section->tab;
        static_cast<KelvarLitPanel*>(section->frame)->setLit(expanded);
        static_cast<SettingsTabHeaderButton*>(section->header)
            ->show(expanded, QString::fromStdString(settingsTabSummary(section->tab, inputs, now)));
    }
    // A refresh may rebuild part of the content, which adds to the list: walk a copy.
    const SettingsRefreshList refreshers = m_openRefresh;
    // Refreshers added during this walk are not in the copy; they run from the next pass on.
    for (const auto& refresher : refreshers) refresher();
}

SettingsSummaryInputs settingsSummaryInputs(const RecordingSettingsCard& card) {
    const RecordingWindowState& state = card.state();
    SettingsSummaryInputs inputs;
    inputs.recordingConfig = state.recordingConfig();
    inputs.includesSystemAudioSource = state.includesSystemAudioSource();
    inputs.includesMicrophoneSource = state.includesMicrophoneSource();
    inputs.includesWebcamSource = state.includesWebcamSource();
    inputs.showContextDebugOverlay = state.showContextDebugOverlay();
    inputs.selectedMode = state.performancePolicy().selectedMode();
    inputs.performanceSignals = state.performancePolicy().performanceSignals();
    // environment() has no const form, hence the cast; the environment is just read here. A bridge
    // that is not set leaves its input at the default value.
    auto& environment = const_cast<RecordingSettingsCard&>(card).environment();
    if (environment.ideBridge)
        inputs.connectedEditorCount = environment.ideBridge->connectedEditorCount();
    if (environment.browserBridge)
        inputs.latestBrowserEventAt = environment.browserBridge->latestEventAt();
    return inputs;
}

}  // namespace vexelo
