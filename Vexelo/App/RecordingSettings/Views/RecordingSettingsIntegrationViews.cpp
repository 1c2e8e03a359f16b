// The advanced tab: the integrations section with its cards, the debug overlay switch, the
// current editor file and the editor extension messages.

#include <QHBoxLayout>
#include <QPointer>
#include <QProgressBar>
#include <QSettings>

#include "Vexelo/App/RecordingSettings/IntegrationTexts.h"
#include "Vexelo/App/RecordingSettings/RecordingSettingsTexts.h"
#include "Vexelo/App/RecordingSettings/Views/RecordingSettingsCard.h"
#include "Vexelo/App/Shell/State/KelvarAgentAPITexts.h"
#include "Vexelo/Capture/Bridges/BrowserBridge.h"
#include "Vexelo/Capture/Bridges/IDEAutomationSettings.h"
#include "Vexelo/Capture/Bridges/IDEBridge.h"
#include "Vexelo/UI/Kit/KelvarPanels.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// The services speak std::string and Qt reads it as UTF-8, so names and paths beyond ASCII survive
// the conversion.
QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// The colour is a pointer to a palette member, not a QColor, so a caller names a role in the theme
// instead of a fixed shade.
QLabel* caption(const QString& text, QColor KelvarPalette::*color = &KelvarPalette::textSecondary) {
    return settingsLabel(text, SettingsFont::caption, color, true);
}

QLabel* cardTitle(const QString& text) {
    return settingsLabel(text, SettingsFont::captionSemibold, &KelvarPalette::textPrimary);
}

// A message line: a warning in the warning colour, else in the secondary colour; hidden without.
QLabel* messageLine(SettingsRefreshList& refresh,
                    std::function<std::optional<SettingsMessageLine>()> line) {
    // The line function is called separately for the text and for the colour, so it runs more than
    // once per refresh. It should be cheap, have no side effects and give the same answer both
    // times.
    auto* label = settingsLiveLabel(
        refresh, SettingsFont::caption,
        [line] {
            const auto now = line();
            return now ? qs(now->text) : QString();
        },
        [line] {
            const auto now = line();
            return now && now->isWarning ? &KelvarPalette::warning : &KelvarPalette::textSecondary;
        },
        true);
    return label;
}

// Copies the bridge's present state into plain values, so the functions that word the chips and
// sentences need not know the bridge. Without a bridge the defaults go through, and the callers
// need no null check of their own.
IDEBridgeStatusInputs ideInputs(const IDEBridge* bridge) {
    IDEBridgeStatusInputs inputs;
    if (!bridge) return inputs;
    inputs.connectedEditorCount = bridge->connectedEditorCount();
    inputs.listenerReady = bridge->listenerReady();
    inputs.listenerErrorDescription = bridge->listenerErrorDescription();
    inputs.connectedExtensionVersion = bridge->connectedExtensionVersion();
    inputs.hasSnapshot = bridge->latestSnapshot().has_value();
    // The snapshot is optional, so the editor's name is read just when there is one; hasSnapshot
    // tells the text functions which case they have.
    if (bridge->latestSnapshot()) inputs.snapshotEditorName = bridge->latestSnapshot()->editorName;
    inputs.lastEventType = bridge->lastEventType();
    return inputs;
}

BrowserTelemetryInputs browserInputs(const BrowserBridge* bridge) {
    BrowserTelemetryInputs inputs;
    if (!bridge) return inputs;
    inputs.listenerReady = bridge->listenerReady();
    inputs.listenerErrorDescription = bridge->listenerErrorDescription();
    inputs.latestEventAt = bridge->latestEventAt();
    // Name and kind come from the same event. Before the first event both keep their defaults,
    // while the listener's status is still passed on.
    if (const auto& event = bridge->latestEvent()) {
        inputs.latestEventBrowserName = browserSourceDisplayName(event->source);
        inputs.latestEventKind = event->eventType;
    }
    return inputs;
}

// Shows the browser connection's status and a row for each installed browser. The refreshers hold
// a reference to the card's environment, which works because the card keeps them in its own list
// and drops them with the content. The manager is captured as a copied smart pointer.
QWidget* browserTelemetryCard(RecordingSettingsCard& card, SettingsRefreshList& refresh) {
    auto& env = card.environment();
    auto manager = env.managers.browserExtensions;
    auto* frame = new SettingsCardFrame;
    frame->setObjectName(QStringLiteral("browser-telemetry-card"));
    auto* chip = settingsLiveChip(refresh, [&env] {
        // The time is read at each refresh, so the status can change with the age of the last
        // event, but just when something triggers a refresh; no timer here does so.
        const auto chip = browserTelemetryStatusChip(browserInputs(env.browserBridge), env.now());
        return std::pair{qs(chip.text), chip.active};
    });
    frame->content()->addWidget(
        settingsHRow({cardTitle(QStringLiteral("Browser Telemetry")), chip}, 8, true));
    frame->content()->addWidget(settingsLiveLabel(
        refresh, SettingsFont::caption,
        [&env] {
            return qs(browserTelemetryStatusDetail(browserInputs(env.browserBridge), env.now()));
        },
        [] { return &KelvarPalette::textSecondary; }, true));
    frame->content()->addWidget(new SettingsRebuildingBox(
        refresh, 10,
        [manager] {
            // The signature has to contain whatever decides how the rows look, here each browser's
            // name and kind of availability. A browser called X with kind 1 adds "X1;". If the
            // availability changes to kind 2 the text becomes "X2;" and the rows no longer match
            // it.
            std::string signature;
            for (auto browser : manager->installedBrowsers())
                signature += manager->browserName(browser) +
                             std::to_string(int(manager->installAvailability(browser).kind)) + ";";
            return signature;
        },
        [manager](QVBoxLayout* into, SettingsRefreshList&) {
            const auto browsers = manager->installedBrowsers();
            // With no browser found, one explaining line takes the place of the rows.
            if (browsers.empty()) {
                into->addWidget(
                    caption(QStringLiteral("No supported browser installs detected yet.")));
                return;
            }
            for (auto browser : browsers) {
                // Taken once per row and copied into the button's look, title and help text, so
                // they agree with each other until the rows are built again.
                const auto availability = manager->installAvailability(browser);
                const bool available =
                    availability.kind != BrowserInstallAvailability::Kind::unavailable;
                const QString name = qs(manager->browserName(browser));
                auto* row = new SettingsCardFrame(8, 10);
                row->content()->addWidget(
                    settingsHRow({cardTitle(name + QStringLiteral(" Browser")),
                                  new KelvarChip(name + QStringLiteral(" Found"), true)},
                                 8, true));
                row->content()->addWidget(
                    caption(QStringLiteral("Enable the Vexelo extension in ") + name +
                            QStringLiteral(" to enrich browser recordings "
                                           "with interaction context.")));
                // The button's look is fixed by the captured availability, and a new kind of
                // availability changes the signature and with it the row. There is nothing to
                // refresh in place, so the registration goes into a list that is thrown away.
                SettingsRefreshList unused;
                auto* install = settingsButton(
                    unused,
                    [browser, availability, available] {
                        return SettingsButtonLook{
                            qs(browserInstallActionTitle(browser, availability)),
                            QStringLiteral("safari"), available, available};
                    },
                    qs(browserInstallHelpText(browser, availability)),
                    [manager, browser] { manager->performInstallAction(browser); });
                row->content()->addWidget(settingsHRow({install}, 8, true));
                // The button stays in the row but disabled when nothing can be installed, and this
                // note gives the reason below it.
                if (!available)
                    row->content()->addWidget(
                        caption(qs(browserUnavailableNote(browser)), &KelvarPalette::textMuted));
                into->addWidget(row);
            }
        }));
    auto* refreshButton = settingsButton(
        refresh,
        [] {
            return SettingsButtonLook{QStringLiteral("Refresh Browser Status"),
                                      QStringLiteral("arrow.clockwise"), false, true};
        },
        {},
        [&env, manager] {
            // The bridge is optional, the manager is not. Both are asked again, because the card
            // shows the connection from one and the installs from the other.
            if (env.browserBridge) env.browserBridge->restart();
            manager->refresh();
        });
    frame->content()->addWidget(settingsHRow({refreshButton}, 8, true));
    frame->content()->addWidget(messageLine(refresh, [manager] {
        return settingsMessageLine(manager->lastErrorMessage, manager->lastStatusMessage);
    }));
    return frame;
}

// Shows the agent bridge's status, the helper program's path, an install row per client and
// buttons that copy configuration texts. The path is read when the card is built, while the states
// are read again at each refresh.
QWidget* agentAPICard(RecordingSettingsCard& card, SettingsRefreshList& refresh) {
    auto& env = card.environment();
    auto manager = env.managers.mcpInstaller;
    auto* frame = new SettingsCardFrame;
    frame->setObjectName(QStringLiteral("agent-api-card"));
    auto* chip = settingsLiveChip(refresh, [&env] {
        const bool ready = env.agentBridgeStatus().listenerReady;
        return std::pair{ready ? QStringLiteral("Ready") : QStringLiteral("Unavailable"), ready};
    });
    frame->content()->addWidget(
        settingsHRow({cardTitle(QStringLiteral("Agent API")), chip}, 8, true));
    frame->content()->addWidget(settingsLiveLabel(
        refresh, SettingsFont::caption,
        [&env] { return qs(agentAPIStatusDetail(env.agentBridgeStatus())); },
        [] { return &KelvarPalette::textSecondary; }, true));

    auto* helperTitle = settingsLabel(QStringLiteral("MCP Helper"), SettingsFont::caption2Semibold,
                                      &KelvarPalette::textMuted);
    auto* helperPath = settingsLabel(qs(env.mcpHelperPath), SettingsFont::monospacedCaption,
                                     &KelvarPalette::textSecondary, true);
    helperPath->setObjectName(QStringLiteral("mcp-helper-path"));
    // Lets the path be marked and copied by hand, besides the copy button further down.
    helperPath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* helperBlock = new QWidget;
    auto* helperLayout = new QVBoxLayout(helperBlock);
    helperLayout->setContentsMargins(0, 0, 0, 0);
    helperLayout->setSpacing(6);
    helperLayout->addWidget(helperTitle);
    helperLayout->addWidget(helperPath);
    frame->content()->addWidget(helperBlock);

    auto* rows = new QWidget;
    auto* rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(8);
    // Describes a row through functions, so one loop can build rows whose texts and rules differ.
    // The last client has its own wording, its own enabled rule and its own install call. The
    // functions read the manager when called, so the row holds no stale state.
    struct ClientRow {
        QString name;
        std::function<VexelMCPClientInstallState()> state;
        std::function<std::string()> text;
        std::function<bool()> enabled;
        std::function<void()> action;
        // The client's own command that takes the registration out again (none for Cursor,
        // whose settings remove it).
        std::optional<VexelMCPClient> removable;
    };
    // Copied out of the environment because the closures below are called long after this function
    // has returned.
    const std::string path = env.mcpHelperPath;
    const ClientRow clients[] = {
        {QStringLiteral("Claude Code"), [manager] { return manager->claudeState; },
         [manager] {
             return mcpClientStatusText(manager->claudeState, VexelMCPClient::claudeCode,
                                        manager->claudeSuccessMessage);
         },
         [manager] { return mcpClientButtonEnabled(manager->claudeState); },
         [manager, path] { manager->install(VexelMCPClient::claudeCode, path); },
         VexelMCPClient::claudeCode},
        {QStringLiteral("Codex"), [manager] { return manager->codexState; },
         [manager] {
             return mcpClientStatusText(manager->codexState, VexelMCPClient::codex,
                                        manager->codexSuccessMessage);
         },
         [manager] { return mcpClientButtonEnabled(manager->codexState); },
         [manager, path] { manager->install(VexelMCPClient::codex, path); }, VexelMCPClient::codex},
        {QStringLiteral("Cursor"), [manager] { return manager->cursorState; },
         [manager] { return cursorStatusText(manager->cursorState); },
         [manager] { return cursorButtonEnabled(manager->cursorState); },
         [manager, path] { manager->installInCursor(path); }, std::nullopt},
    };
    for (const auto& client : clients) {
        auto* text = new QWidget;
        auto* textLayout = new QVBoxLayout(text);
        textLayout->setContentsMargins(0, 0, 0, 0);
        textLayout->setSpacing(2);
        textLayout->addWidget(cardTitle(client.name));
        // The closures capture client by value, which copies the whole row description. The array
        // is local to this function, so a reference to its element would dangle by the first
        // refresh.
        auto* status = settingsLiveLabel(
            refresh, SettingsFont::caption2, [client] { return qs(client.text()); },
            [client] {
                // Just the failed state gets the warning colour; the other states, among them not
                // installed, stay muted.
                return client.state().kind == VexelMCPClientInstallState::Kind::failed
                           ? &KelvarPalette::warning
                           : &KelvarPalette::textMuted;
            },
            true);
        status->setObjectName(QStringLiteral("mcp-status-") + client.name);
        textLayout->addWidget(status);
        if (client.removable) {
            // Vexelo adds the registration; taking it out is the client's own command.
            auto* removal = settingsLabel(qs(mcpClientRemovalHint(*client.removable)),
                                          SettingsFont::caption2, &KelvarPalette::textMuted, true);
            removal->setObjectName(QStringLiteral("mcp-removal-") + client.name);
            removal->setTextInteractionFlags(Qt::TextSelectableByMouse);
            textLayout->addWidget(removal);
            // Run once now for the first look and registered for later ones. The label is already
            // in the layout at this point and so has a parent; making a parentless widget visible
            // would open it as a window of its own.
            auto showRemoval = [removal, client] {
                removal->setVisible(client.state().kind ==
                                    VexelMCPClientInstallState::Kind::installed);
            };
            showRemoval();
            refresh.push_back(showRemoval);
            // The hint is also set as the row's tooltip, where it can be read even while the label
            // is hidden because the client is not installed.
            text->setToolTip(qs(mcpClientRemovalHint(*client.removable)));
        }
        text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The title and the enabled flag are worked out again at each refresh. Once the state
        // turns to installed the same button offers a reinstall, through the same action.
        auto* button = settingsButton(
            refresh,
            [client] {
                const bool enabled = client.enabled();
                const bool installed =
                    client.state().kind == VexelMCPClientInstallState::Kind::installed;
                return SettingsButtonLook{
                    installed ? QStringLiteral("Reinstall") : QStringLiteral("Install"),
                    {},
                    enabled,
                    enabled};
            },
            {}, client.action);
        button->setAccessibleName((button->text() == QStringLiteral("Reinstall")
                                       ? QStringLiteral("Reinstall for ")
                                       : QStringLiteral("Install for ")) +
                                  client.name);
        auto* row = new QWidget;
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(8);
        rowLayout->addWidget(text, 1);
        rowLayout->addSpacing(8);
        rowLayout->addWidget(button);
        rowsLayout->addWidget(row);
    }
    frame->content()->addWidget(rows);

    // The copy function and the path are captured by value in the three buttons, so their clicks
    // depend neither on this card's local variables nor on the environment staying unchanged.
    auto copy = env.copyText;
    auto* copyJSON = settingsButton(
        refresh,
        [] {
            return SettingsButtonLook{QStringLiteral("Copy MCP Config"),
                                      QStringLiteral("doc.on.doc"), true, true};
        },
        QStringLiteral("Copy a JSON MCP server config for Cursor or Claude Code"),
        [copy, path] { copy(mcpClientConfigText(qs(path))); });
    auto* copyTOML = settingsButton(
        refresh,
        [] {
            return SettingsButtonLook{QStringLiteral("Copy Codex MCP Config"),
                                      QStringLiteral("doc.on.doc"), true, true};
        },
        QStringLiteral("Copy a TOML MCP server config for ~/.codex/config.toml"),
        [copy, path] { copy(codexMCPConfigText(qs(path))); });
    auto* copyPath = settingsButton(
        refresh,
        [] {
            return SettingsButtonLook{
                QStringLiteral("Copy Helper Path"),
                QStringLiteral("point.topleft.down.curvedto.point.bottomright.up"), false, true};
        },
        QStringLiteral("Copy the bundled Vexel MCP helper path"), [copy, path] { copy(qs(path)); });
    auto* copies = new QWidget;
    auto* copiesLayout = new QVBoxLayout(copies);
    copiesLayout->setContentsMargins(0, 0, 0, 0);
    copiesLayout->setSpacing(8);
    // Aligned to the left so the buttons keep their natural width; without an alignment the column
    // would stretch them.
    for (QWidget* button : {copyJSON, copyTOML, copyPath})
        copiesLayout->addWidget(button, 0, Qt::AlignLeft);
    frame->content()->addWidget(copies);
    // Asked last, when the rows' refreshers are registered, so opening the tab checks the clients
    // anew. What the check changes reaches the rows with the next refresh.
    manager->refreshStatuses();
    return frame;
}

// Holds the switch that lets agents control the editor. The choice lives in two places, the window
// state for display and the stored setting for the bridge, and the switch's handler keeps the two
// equal.
QWidget* ideAutomationCard(RecordingSettingsCard& card, SettingsRefreshList& refresh) {
    RecordingWindowState& state = card.state();
    auto& env = card.environment();
    auto* frame = new SettingsCardFrame;
    frame->setObjectName(QStringLiteral("ide-automation-card"));
    auto* chip = settingsLiveChip(refresh, [&state, &env] {
        // Without a bridge the chip is worked out from zero editors and no automation extension,
        // together with the state of the switch.
        const auto chip = ideAutomationChip(
            env.ideBridge ? env.ideBridge->connectedEditorCount() : 0,
            env.ideBridge && env.ideBridge->hasAutomationExtension(), state.ideAutomationEnabled());
        return std::pair{qs(chip.text), chip.active};
    });
    chip->setObjectName(QStringLiteral("ide-automation-chip"));
    frame->content()->addWidget(
        settingsHRow({cardTitle(QStringLiteral("IDE Automation")), chip}, 8, true));
    frame->content()->addWidget(caption(
        QStringLiteral("Lets configured agents control the connected Cursor or VS Code window, "
                       "including editing files and running editor commands.")));
    QSettings& settings = card.settings();
    // On appearance the switch reads the stored choice again.
    state.setIdeAutomationEnabled(settings.value(IDEAutomationSettings::key, false).toBool());
    frame->content()->addWidget(new SettingsFeatureToggleRow(
        refresh, QStringLiteral("Enable IDE Automation"),
        QStringLiteral("Grants full control of the current editor. Keep this off outside "
                       "intentional agent demos."),
        QStringLiteral("chevron.left.forwardslash.chevron.right"),
        [&state] { return state.ideAutomationEnabled(); },
        [&state, &settings](bool on) {
            // Setting the value it already has writes nothing to the store.
            if (state.ideAutomationEnabled() == on) return;
            state.setIdeAutomationEnabled(on);
            // The bridge reads the key before every editor command.
            settings.setValue(IDEAutomationSettings::key, on);
            // QSettings otherwise writes back at a later moment. Flushing here puts the new choice
            // into permanent storage at once, so switching off does not wait for the event loop.
            settings.sync();
        }));
    return frame;
}

// Covers the life of the optional browser runtime: install, progress, update, removal and the
// switch that enables it. The controls are rebuilt when the runtime's state changes, and the
// refresher at the end links the switch with the flag stored in the manager's descriptor.
QWidget* browserAutomationCard(RecordingSettingsCard& card, SettingsRefreshList& refresh) {
    RecordingWindowState& state = card.state();
    auto manager = card.environment().managers.browserAutomation;
    // An install can finish after the card is gone; the callback tests this pointer before it
    // touches the state through the card.
    QPointer<RecordingSettingsCard> guard(&card);
    auto* frame = new SettingsCardFrame;
    frame->setObjectName(QStringLiteral("browser-automation-card"));
    auto* chip = settingsLiveChip(refresh, [manager] {
        return std::pair{qs(browserAutomationStatusLabel(manager->state)),
                         browserAutomationChipActive(manager->descriptor)};
    });
    chip->setObjectName(QStringLiteral("browser-automation-chip"));
    frame->content()->addWidget(
        settingsHRow({cardTitle(QStringLiteral("Browser Automation")), chip}, 8, true));
    frame->content()->addWidget(caption(
        QStringLiteral("Optional support for agent-driven browser demos. The runtime is downloaded "
                       "only when you install it here; normal recording and editing do not "
                       "require it.")));

    // The argument says whether the stored flag may switch the feature on again when the install
    // is done. With true and a descriptor that is enabled, the switch ends up on. With false it
    // ends up off whatever the descriptor says, and a missing descriptor also means off.
    auto installThen = [manager, guard](bool keepStoredFlag) {
        manager->install([manager, guard, keepStoredFlag] {
            if (!guard) return;
            guard->state().setBrowserAutomationEnabled(keepStoredFlag && manager->descriptor &&
                                                       manager->descriptor->enabled);
        });
    };
    // The switch goes off along with the runtime, so the state does not claim a feature whose
    // runtime has been removed.
    auto remove = [manager, &state] {
        manager->remove();
        state.setBrowserAutomationEnabled(false);
    };
    using Kind = BrowserAutomationRuntimeState::Kind;
    frame->content()->addWidget(new SettingsRebuildingBox(
        refresh, 10,
        [manager] {
            // The presence of a descriptor counts as well as the kind, because the failed state
            // offers removal just when there is one: kind 4 gives "4" without it and "4d" with it.
            // The enabled flag is left out, since the switch follows it through its own refresher
            // and needs no rebuild.
            return std::to_string(int(manager->state.kind)) + (manager->descriptor ? "d" : "");
        },
        [manager, installThen, remove, &state](QVBoxLayout* into, SettingsRefreshList& children) {
            // Makes a button whose look stays the same for as long as this set of controls exists.
            // It captures children by reference and is therefore used just during the build; the
            // actions passed in bring their own copies of what they need.
            auto button = [&children](QString title, QString symbol, bool active,
                                      std::function<void()> action) {
                return settingsButton(
                    children,
                    [title, symbol, active] {
                        return SettingsButtonLook{title, symbol, active, true};
                    },
                    {}, std::move(action));
            };
            switch (manager->state.kind) {
                case Kind::notInstalled:
                    into->addWidget(settingsHRow({button(QStringLiteral("Download & Install"),
                                                         QStringLiteral("arrow.down.circle"), true,
                                                         [installThen] { installThen(true); })},
                                                 8, true));
                    break;
                case Kind::downloading: {
                    auto* progress = new QProgressBar;
                    // A range from 0 to 0 makes QProgressBar show a busy animation instead of a
                    // percentage, as no progress figure is read here.
                    progress->setRange(0, 0);
                    progress->setFixedSize(60, 8);
                    progress->setTextVisible(false);
                    progress->setAccessibleName(QStringLiteral("Downloading"));
                    into->addWidget(settingsHRow(
                        {progress,
                         caption(QStringLiteral("Downloading and verifying Node ") +
                                 QString::fromUtf8(pinnedBrowserAutomationNodeVersion) +
                                 QStringLiteral("…")),
                         button(QStringLiteral("Cancel"), QStringLiteral("xmark"), false,
                                [manager] { manager->cancelInstall(); })},
                        8, true));
                    break;
                }
                case Kind::installed: {
                    // The switch is offered in this state alone. Its handler changes the window
                    // state and leaves the manager alone; the refresher at the end of this
                    // function passes the change on.
                    into->addWidget(new SettingsFeatureToggleRow(
                        children, QStringLiteral("Enable Browser Automation"),
                        QStringLiteral("Lets configured agents launch and control an isolated "
                                       "Chromium session."),
                        QStringLiteral("globe"),
                        [&state] { return state.browserAutomationEnabled(); },
                        [&state](bool on) { state.setBrowserAutomationEnabled(on); }));
                    std::vector<QWidget*> row{
                        button(QStringLiteral("Remove"), QStringLiteral("trash"), false, remove)};
                    // The line is optional: without one the row holds just the remove button.
                    if (const auto line = browserAutomationNodeLine(manager->descriptor,
                                                                    manager->installedNodeSize()))
                        row.push_back(settingsLabel(qs(*line), SettingsFont::monospacedCaption2,
                                                    &KelvarPalette::textMuted));
                    into->addWidget(settingsHRow(row, 8, true));
                    break;
                }
                case Kind::updateRequired:
                    // An update passes false to installThen, so the feature stays off afterwards
                    // until someone switches it on again. A first install and a retry pass true
                    // and take over the stored flag.
                    into->addWidget(settingsHRow(
                        {button(QStringLiteral("Update Runtime"),
                                QStringLiteral("arrow.triangle.2.circlepath"), true,
                                [installThen] { installThen(false); }),
                         button(QStringLiteral("Remove"), QStringLiteral("trash"), false, remove)},
                        8, true));
                    break;
                case Kind::failed: {
                    std::vector<QWidget*> row{button(QStringLiteral("Retry"),
                                                     QStringLiteral("arrow.clockwise"), true,
                                                     [installThen] { installThen(true); })};
                    // A failed attempt may have left no descriptor, and then retrying is the one
                    // thing offered.
                    if (manager->descriptor)
                        row.push_back(button(QStringLiteral("Remove"), QStringLiteral("trash"),
                                             false, remove));
                    into->addWidget(settingsHRow(row, 8, true));
                    break;
                }
            }
        }));
    auto* message = messageLine(refresh, [manager] {
        return browserAutomationMessageLine(manager->state, manager->lastMessage);
    });
    message->setObjectName(QStringLiteral("browser-automation-message"));
    frame->content()->addWidget(message);

    // The switch mirrors the stored flag: the appearance copies it in, and every change of the
    // switch (whoever makes it) is written back.
    auto lastSeen = std::make_shared<bool>(state.browserAutomationEnabled());
    manager->load();
    // Held through shared pointers, like lastSeen, because the card runs its refreshers from a
    // copy of the list. Plain captured values would be updated in that copy and forgotten with it,
    // while the pointers lead each copy to the same two flags.
    auto stored = std::make_shared<bool>(manager->descriptor && manager->descriptor->enabled);
    state.setBrowserAutomationEnabled(*stored);
    // Carries the flag both ways. Say stored is false and a descriptor arrives that is enabled:
    // stored, the switch and lastSeen all become true and nothing is written back. If the user
    // then turns the switch off, the descriptor still matches stored, but lastSeen is true against
    // false in the state, so the manager is told to disable it.
    refresh.push_back([manager, &state, lastSeen, stored] {
        // A descriptor read after the row was made (the manager reads it off the main thread)
        // seeds the switch as the one read before did.
        if (const bool now = manager->descriptor && manager->descriptor->enabled; now != *stored) {
            *stored = now;
            state.setBrowserAutomationEnabled(now);
            *lastSeen = now;
            // The value just came from the descriptor, so it must not go on to the write-back
            // below.
            return;
        }
        // This runs on every refresh, whatever caused it, so without the comparison each unrelated
        // change would write the flag again.
        if (*lastSeen == state.browserAutomationEnabled()) return;
        *lastSeen = state.browserAutomationEnabled();
        manager->setEnabled(*lastSeen);
    });
    // Run once at the end of the build, so the two flags are settled before the card is shown.
    refresh.back()();
    return frame;
}

// Lists the places an agent skill can be installed to, one row each with its folder and a button.
// The rows are rebuilt when the manager's statuses differ from those they were built from.
QWidget* agentSkillCard(RecordingSettingsCard& card, SettingsRefreshList& refresh) {
    auto manager = card.environment().managers.agentSkills;
    auto* frame = new SettingsCardFrame;
    frame->setObjectName(QStringLiteral("agent-skill-card"));
    auto* chip = settingsLiveChip(refresh, [manager] {
        const auto chip = agentSkillInstalledChip(manager->statuses);
        return std::pair{qs(chip.text), chip.active};
    });
    frame->content()->addWidget(
        settingsHRow({cardTitle(QStringLiteral("Agent Demo Skill")), chip}, 8, true));
    frame->content()->addWidget(caption(
        QStringLiteral("Lets an agent turn a plain-language demo idea and URL into a recorded, "
                       "edited, and exported browser video.")));
    frame->content()->addWidget(new SettingsRebuildingBox(
        refresh, 8,
        [manager] {
            // Holds folder, installed and update marks for each entry. A folder /a that is
            // installed without an update adds "/ai-;", and once an update is available "/aiu;",
            // which differs and so calls for new rows.
            std::string signature;
            for (const auto& status : manager->statuses)
                signature += status.destinationURL + (status.isInstalled ? "i" : "-") +
                             (status.updateAvailable ? "u" : "-") + ";";
            return signature;
        },
        [manager](QVBoxLayout* into, SettingsRefreshList& children) {
            for (const auto& status : manager->statuses) {
                auto* text = new QWidget;
                auto* textLayout = new QVBoxLayout(text);
                textLayout->setContentsMargins(0, 0, 0, 0);
                textLayout->setSpacing(2);
                textLayout->addWidget(cardTitle(qs(displayName(status.client))));
                textLayout->addWidget(new SettingsMiddleElidedLabel(
                    qs(agentSkillFolderPath(status)), SettingsFont::monospacedCaption2,
                    &KelvarPalette::textMuted));
                // Copied out for the click handler. The loop's status is a reference into the
                // manager's list, which may be replaced before the button is pressed; the look
                // closure takes a copy of the entire status for the same reason.
                const auto client = status.client;
                auto* button = settingsButton(
                    children,
                    [status] {
                        return SettingsButtonLook{qs(agentSkillActionTitle(status)),
                                                  {},
                                                  agentSkillActionActive(status),
                                                  true};
                    },
                    {}, [manager, client] { manager->install(client); });
                auto* row = new QWidget;
                auto* rowLayout = new QHBoxLayout(row);
                rowLayout->setContentsMargins(0, 0, 0, 0);
                rowLayout->setSpacing(8);
                // The text column takes the free width and pushes the button to the right edge.
                rowLayout->addWidget(text, 1);
                rowLayout->addSpacing(8);
                rowLayout->addWidget(button);
                into->addWidget(row);
            }
        }));
    frame->content()->addWidget(messageLine(refresh, [manager] {
        return settingsMessageLine(manager->lastErrorMessage, manager->lastMessage);
    }));
    // Comes after the rows and the message line have registered their refreshers, so that a
    // refresh can show whatever this check finds.
    manager->refreshStatuses();
    return frame;
}

// Builds the card of one editor. The status passed in is copied into the closures as it was at
// build time, while connections and the manager's fields are read live. A change of the installed
// version or of the command-line tool alters the signature in buildAdvancedSettings(), which leads
// to a new card with a new status.
QWidget* editorExtensionCard(RecordingSettingsCard& card, SettingsRefreshList& refresh,
                             const VexelEditorInstallStatus& status) {
    RecordingWindowState& state = card.state();
    auto& env = card.environment();
    auto manager = env.managers.editorExtensions;
    const VexelSupportedEditor editor = status.editor;
    const QString name = qs(editor.displayName);
    // Joins two sources at each call: the extensions connected right now, from the bridge, and the
    // installed version, from the captured status. The chip and both sentences go through this one
    // function, so they cannot contradict each other within a refresh.
    auto badge = [&env, status] {
        std::vector<EditorConnectionInfo> connections;
        if (env.ideBridge)
            for (const auto& connection : env.ideBridge->connectedExtensions())
                connections.push_back({connection.editorName, connection.version});
        // The last argument says whether the editor itself was found. Either its application or
        // its command-line tool is enough.
        return editorExtensionBadgeState(connectedExtensionVersion(status.editor, connections),
                                         status.installedVersion,
                                         status.appURL.has_value() || status.cliURL.has_value());
    };
    auto* frame = new SettingsCardFrame;
    frame->setObjectName(QStringLiteral("editor-extension-") + qs(editor.editorID));
    auto* chip = settingsLiveChip(refresh, [badge] {
        const auto chip = editorExtensionBadgeChip(badge());
        return std::pair{qs(chip.text), chip.active};
    });
    frame->content()->addWidget(settingsHRow(
        {settingsLabel(name, SettingsFont::captionSemibold, &KelvarPalette::textPrimary), chip}, 8,
        true));
    frame->content()->addWidget(settingsLiveLabel(
        refresh, SettingsFont::caption,
        [badge, editor] { return qs(editorExtensionStatusSentence(editor.displayName, badge())); },
        [] { return &KelvarPalette::textSecondary; }, true));

    auto* marketplace = new QWidget;
    auto* marketplaceLayout = new QVBoxLayout(marketplace);
    marketplaceLayout->setContentsMargins(0, 0, 0, 0);
    marketplaceLayout->setSpacing(8);
    // Some editors may have no extension page to open; they get no button for it, and the public
    // listing below remains.
    if (extensionPageURL(editor))
        marketplaceLayout->addWidget(
            settingsButton(
                refresh,
                [name] {
                    return SettingsButtonLook{QStringLiteral("Open in ") + name,
                                              QStringLiteral("arrow.up.forward.app"), true, true};
                },
                QStringLiteral("Open the Vexelo extension page inside ") + name,
                [manager, editor] { manager->openExtensionPage(editor.editorID); }),
            0, Qt::AlignLeft);
    marketplaceLayout->addWidget(
        settingsButton(
            refresh,
            [] {
                return SettingsButtonLook{QStringLiteral("View on Open VSX"),
                                          QStringLiteral("safari"), false, true};
            },
            QStringLiteral("Open the public Vexelo listing on ") + qs(publicListingHost()),
            [manager] { manager->openPublicListing(); }),
        0, Qt::AlignLeft);
    frame->content()->addWidget(marketplace);
    frame->content()->addWidget(settingsLiveLabel(
        refresh, SettingsFont::caption,
        [badge, editor] {
            return qs(editorExtensionNextStepSentence(editor.displayName, badge()));
        },
        [] { return &KelvarPalette::textSecondary; }, true));

    auto* trouble = new QWidget;
    auto* troubleLayout = new QVBoxLayout(trouble);
    troubleLayout->setContentsMargins(0, 0, 0, 0);
    troubleLayout->setSpacing(8);
    troubleLayout->addWidget(
        settingsButton(
            refresh,
            [&state] {
                // The flag belongs to the window state and not to one editor, so opening the
                // troubleshooting part on one card opens it on the others too, and it stays open
                // when the cards are rebuilt.
                const bool open = state.showsExtensionTroubleshooting();
                return SettingsButtonLook{
                    QStringLiteral("Advanced Troubleshooting"),
                    open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), open,
                    true};
            },
            QStringLiteral("Offline and recovery install options for ") + name,
            [&state] {
                // Changes the flag and nothing else. The refresher registered near the end of this
                // function shows or hides the actions.
                state.setShowsExtensionTroubleshooting(!state.showsExtensionTroubleshooting());
            }),
        0, Qt::AlignLeft);
    auto* actions = new QWidget;
    auto* actionsLayout = new QVBoxLayout(actions);
    actionsLayout->setContentsMargins(0, 0, 0, 0);
    actionsLayout->setSpacing(8);
    actionsLayout->addWidget(caption(QStringLiteral(
        "Use these only if the marketplace install fails or this computer is offline. The "
        "bundled package does not receive marketplace updates.")));
    actionsLayout->addWidget(settingsLiveLabel(
        refresh, SettingsFont::caption,
        [manager] {
            // Without a bundled extension the text is empty, and the buttons below decide for
            // themselves whether they can be used.
            return manager->bundledExtension ? QStringLiteral("Bundled fallback: ") +
                                                   qs(manager->bundledExtension->version)
                                             : QString();
        },
        [] { return &KelvarPalette::textSecondary; }, false));
    const std::string editorID = editor.editorID;
    // Finds the editor's present entry by its ID, because the copy captured at build time may be
    // out of date when a button's look is worked out. If the editor has left the manager's list,
    // the captured copy stands in, so the callers get a status in either case.
    auto currentStatus = [manager, status] {
        for (const auto& s : manager->editorStatuses)
            if (s.editor.editorID == status.editor.editorID) return s;
        return status;
    };
    actionsLayout->addWidget(
        settingsButton(
            refresh,
            [manager, currentStatus] {
                // Title, symbol and enabled flag are worked out together at each refresh from the
                // present status and the manager, so the button can follow a running action
                // without the card being rebuilt.
                const auto action = bundledExtensionAction(currentStatus(), *manager);
                return SettingsButtonLook{qs(action.title), qs(action.symbol), false,
                                          canInstallBundledExtension(currentStatus(), *manager)};
            },
            QStringLiteral("Install the VSIX bundled with this copy of Vexelo"),
            [manager, editorID] { manager->installBundledExtension(editorID); }),
        0, Qt::AlignLeft);
    actionsLayout->addWidget(
        settingsButton(
            refresh,
            [manager, currentStatus] {
                // Uses the same condition as the install button above: the command installs the
                // same bundled package, so it is offered just when that install is possible.
                return SettingsButtonLook{QStringLiteral("Copy Install Command"),
                                          QStringLiteral("terminal"), false,
                                          canInstallBundledExtension(currentStatus(), *manager)};
            },
            QStringLiteral("Copy a Terminal command that installs the bundled VSIX"),
            [manager, editorID] { manager->copyInstallCommand(editorID); }),
        0, Qt::AlignLeft);
    // Whether the button exists is decided at build time, whether it is enabled at each refresh.
    // Installing or removing the extension changes the version in the signature, so a new card
    // adds or drops the button.
    if (status.installedVersion)
        actionsLayout->addWidget(
            settingsButton(
                refresh,
                [manager, currentStatus] {
                    return SettingsButtonLook{QStringLiteral("Remove"), QStringLiteral("trash"),
                                              false,
                                              canRemoveEditorExtension(currentStatus(), *manager)};
                },
                QStringLiteral("Remove Vexelo from ") + name,
                [manager, editorID] { manager->uninstallExtension(editorID); }),
            0, Qt::AlignLeft);
    troubleLayout->addWidget(actions);
    // Registered after the actions were added to their parent, and then called once for the first
    // look. In the other order, an open flag would show the parentless widget as a separate
    // window.
    refresh.push_back(
        [actions, &state] { actions->setVisible(state.showsExtensionTroubleshooting()); });
    refresh.back()();
    frame->content()->addWidget(trouble);
    return frame;
}

}  // namespace

// Puts the tab together from top to bottom: the editor bridge, the browser, agent and automation
// cards, the editor cards, and last the debug switch with the message lines. Parts that keep their
// shape are updated in place through refresh; parts whose number of widgets varies sit in
// rebuilding boxes. The widget is returned without a parent, and openSection() adopts it.
QWidget* buildAdvancedSettings(RecordingSettingsCard& card, SettingsRefreshList& refresh) {
    RecordingWindowState& state = card.state();
    auto& env = card.environment();
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    // Integrations: the editor bridge first.
    layout->addWidget(new SettingsRebuildingBox(
        refresh, 0,
        [&env] {
            // Text and active mark of each chip, for instance "Ready+;" for an active one and
            // "Ready-;" for the same text inactive. Both count, as either one changes how the chip
            // looks.
            std::string signature;
            for (const auto& chip : ideBridgeStatusChips(ideInputs(env.ideBridge)))
                signature += chip.text + (chip.active ? "+" : "-") + ";";
            return signature;
        },
        [&env](QVBoxLayout* into, SettingsRefreshList&) {
            // The chips say what the editor bridge is doing: they carry its name before them.
            std::vector<QWidget*> chips{cardTitle(QStringLiteral("Editor Bridge"))};
            // The chips are worked out again from the bridge's present state, with the same call
            // as in the signature, so the row and its signature describe the same thing.
            for (const auto& chip : ideBridgeStatusChips(ideInputs(env.ideBridge))) {
                auto* label = new KelvarChip(qs(chip.text), chip.active);
                label->setFont(settingsFont(SettingsFont::captionMedium));
                chips.push_back(label);
            }
            auto* row = settingsHRow(chips, 8, true);
            row->setObjectName(QStringLiteral("ide-bridge-chips"));
            into->addWidget(row);
        }));
    auto* detail = settingsLiveLabel(
        refresh, SettingsFont::caption,
        [&env] { return qs(ideBridgeStatusDetail(ideInputs(env.ideBridge))); },
        [] { return &KelvarPalette::textSecondary; }, true);
    detail->setObjectName(QStringLiteral("ide-bridge-detail"));
    layout->addWidget(detail);
    layout->addWidget(browserTelemetryCard(card, refresh));
    layout->addWidget(agentAPICard(card, refresh));
    layout->addWidget(ideAutomationCard(card, refresh));
    layout->addWidget(browserAutomationCard(card, refresh));
    layout->addWidget(agentSkillCard(card, refresh));
    auto manager = env.managers.editorExtensions;
    // Requested before the editor box is made, so results that are ready at once are in its first
    // rows. Later ones come in through the manager's change signal, which the card answers with a
    // refresh.
    manager->refresh();
    QPointer<RecordingSettingsCard> guard(&card);
    auto* editors = new SettingsRebuildingBox(
        refresh, 12,
        [manager] {
            // Holds ID, installed version and whether a command-line tool was found. Editor x
            // without the extension or a tool gives "x:-;", and with version 1.2 and a tool
            // "x:1.2c;". A further status field that decides which widgets a card gets has to be
            // added here, or the card would keep its old shape.
            std::string signature;
            for (const auto& status : foundEditors(manager->editorStatuses))
                signature += status.editor.editorID + ":" + status.installedVersion.value_or("-") +
                             (status.cliURL ? "c" : "") + ";";
            return signature;
        },
        [manager, guard](QVBoxLayout* into, SettingsRefreshList& children) {
            // Filtered in the same way as in the signature, so the rows and the text that stands
            // for them cover the same editors.
            const auto found = foundEditors(manager->editorStatuses);
            if (found.empty()) {
                into->addWidget(
                    caption(QStringLiteral("No supported editor installs detected yet.")));
                return;
            }
            for (const auto& status : found) {
                // The card's refreshers go into the box's own list and not into the tab's. The
                // tab's list just grows until the section closes, so entries for a replaced card
                // would stay there and point at deleted labels.
                auto* cell = editorExtensionCard(*guard, children, status);
                into->addWidget(cell);
            }
        });
    editors->setObjectName(QStringLiteral("editor-extension-cards"));
    layout->addWidget(editors);

    layout->addWidget(new SettingsDivider);
    auto* debug = settingsToggleRow(
        refresh, QStringLiteral("Show Context Debug Overlay"),
        [&state] { return state.showContextDebugOverlay(); },
        [&state](bool on) { state.setShowContextDebugOverlay(on); });
    layout->addWidget(debug);
    auto* file = settingsLiveLabel(
        refresh, SettingsFont::caption,
        [&env] {
            // Stays empty without a bridge or a snapshot. The text function may also return
            // nothing, in which case the label gets an empty string.
            std::optional<std::string> path;
            if (env.ideBridge && env.ideBridge->latestSnapshot())
                path = env.ideBridge->latestSnapshot()->file;
            return qs(currentEditorFileText(path).value_or(""));
        },
        [] { return &KelvarPalette::textSecondary; }, false);
    file->setObjectName(QStringLiteral("current-editor-file"));
    // Lets the file's path be marked and copied.
    file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(file);
    // This line and the two below show optional texts of the editor extension manager, with a
    // missing one turned into an empty string. They stand outside the editor cards, so they are
    // there even when no editor was found.
    layout->addWidget(settingsLiveLabel(
        refresh, SettingsFont::caption,
        [manager] { return qs(remoteReleaseSummary(*manager).value_or("")); },
        [] { return &KelvarPalette::textSecondary; }, true));
    layout->addWidget(settingsLiveLabel(
        refresh, SettingsFont::caption,
        [manager] { return qs(manager->lastInstallMessage.value_or("")); },
        [] { return &KelvarPalette::textSecondary; }, true));
    // The error has its own label in the warning colour, so an error and the last install message
    // can be shown side by side.
    layout->addWidget(settingsLiveLabel(
        refresh, SettingsFont::caption,
        [manager] { return qs(manager->lastErrorMessage.value_or("")); },
        [] { return &KelvarPalette::warning; }, true));
    return column;
}

}  // namespace vexelo
