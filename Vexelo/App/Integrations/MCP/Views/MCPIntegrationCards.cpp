// The Advanced tab's Agent API card (the agent bridge, the MCP helper, the clients' rows and
// the configurations to copy) and its Agent Demo Skill card.

#include "Vexelo/App/Integrations/MCP/Views/MCPIntegrationCards.h"

#include <QHBoxLayout>

#include "Vexelo/App/RecordingSettings/IntegrationTexts.h"
#include "Vexelo/App/Shell/State/KelvarAgentAPITexts.h"
#include "Vexelo/UI/Kit/KelvarPanels.h"
#include "Vexelo/UI/Kit/QtText.h"

namespace vexelo {

// Builds the widgets once; later changes come through the callbacks given to `refresh`, which read
// the manager and the environment anew. The chip and the status line keep `env` by reference, so
// the environment must outlive them.
QWidget* agentAPICard(const IntegrationCardContext& card, SettingsRefreshList& refresh) {
    auto& env = card.environment;
    auto manager = env.managers.mcpInstaller;
    auto* frame = new SettingsCardFrame;
    frame->setObjectName(QStringLiteral("agent-api-card"));
    auto* chip = settingsLiveChip(refresh, [&env] {
        const bool ready = env.agentBridgeStatus().listenerReady;
        return std::pair{ready ? QStringLiteral("Ready") : QStringLiteral("Unavailable"), ready};
    });
    frame->content()->addWidget(
        settingsHRow({settingsCardTitle(QStringLiteral("Agent API")), chip}, 8, true));
    frame->content()->addWidget(settingsLiveLabel(
        refresh, SettingsFont::caption,
        [&env] { return qText(agentAPIStatusDetail(env.agentBridgeStatus())); },
        [] { return &KelvarPalette::textSecondary; }, true));

    auto* helperTitle = settingsLabel(QStringLiteral("MCP Helper"), SettingsFont::caption2Semibold,
                                      &KelvarPalette::textMuted);
    auto* helperPath = settingsLabel(qText(env.mcpHelperPath), SettingsFont::monospacedCaption,
                                     &KelvarPalette::textSecondary, true);
    helperPath->setObjectName(QStringLiteral("mcp-helper-path"));
    // Lets the user mark the path with the mouse and copy it by hand, besides the copy button
    // further down.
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
    // Holds what differs between the clients, so that one loop can build their rows. The changing
    // parts are callables rather than values because they must give the manager's state at the
    // time of the call, not at the time the card was built.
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
    // A copy, because the click handlers that capture it run after this function has returned.
    const std::string path = env.mcpHelperPath;
    // The entries fill ClientRow by position, so a new member must be added to them in the same
    // order. Cursor brings its own text, button rule and install call, and its empty last place
    // means that the loop makes no removal hint for it.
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
        textLayout->addWidget(settingsCardTitle(client.name));
        // The lambdas capture the row by copy: `clients` is a local array and `client` a reference
        // into it, and both are gone once the function returns.
        auto* status = settingsLiveLabel(
            refresh, SettingsFont::caption2, [client] { return qText(client.text()); },
            [client] {
                return client.state().kind == VexelMCPClientInstallState::Kind::failed
                           ? &KelvarPalette::warning
                           : &KelvarPalette::textMuted;
            },
            true);
        // Gives names such as "mcp-status-Codex" and, with its space, "mcp-status-Claude Code", so
        // a lookup has to use the row's name as shown.
        status->setObjectName(QStringLiteral("mcp-status-") + client.name);
        textLayout->addWidget(status);
        if (client.removable) {
            // Vexelo adds the registration; taking it out is the client's own command.
            auto* removal = settingsLabel(qText(mcpClientRemovalHint(*client.removable)),
                                          SettingsFont::caption2, &KelvarPalette::textMuted, true);
            removal->setObjectName(QStringLiteral("mcp-removal-") + client.name);
            removal->setTextInteractionFlags(Qt::TextSelectableByMouse);
            textLayout->addWidget(removal);
            auto showRemoval = [removal, client] {
                removal->setVisible(client.state().kind ==
                                    VexelMCPClientInstallState::Kind::installed);
            };
            // Run once by hand, because the entry in `refresh` works at a later refresh and the
            // label would until then show whatever the state. This has to follow addWidget, which
            // gives the label its parent: making a widget without one visible opens it as a window
            // of its own.
            showRemoval();
            refresh.push_back(showRemoval);
            // Set once whatever the state, so the removal command can still be found while the
            // label is hidden.
            text->setToolTip(qText(mcpClientRemovalHint(*client.removable)));
        }
        text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* button = settingsButton(
            refresh,
            [client] {
                // Both flags of the look take this one value, so they change together, for
                // instance when installing begins. The title depends on installed alone: after a
                // failed reinstall it reads "Install" until a refresh finds the entry again.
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
        // The stretch of 1 gives the spare width to the text, which keeps the button at the row's
        // right edge.
        rowLayout->addWidget(text, 1);
        rowLayout->addSpacing(8);
        rowLayout->addWidget(button);
        rowsLayout->addWidget(row);
    }
    frame->content()->addWidget(rows);

    // Copied out of the environment so that the copy handlers depend on neither `env` nor `card`
    // when they are clicked.
    auto copy = env.copyText;
    // The text to copy is made at the click from the captured path. JSON and TOML have separate
    // buttons because Codex keeps its configuration in TOML.
    auto* copyJSON = settingsButton(
        refresh,
        [] {
            return SettingsButtonLook{QStringLiteral("Copy MCP Config"),
                                      QStringLiteral("doc.on.doc"), true, true};
        },
        QStringLiteral("Copy a JSON MCP server config for Cursor or Claude Code"),
        [copy, path] { copy(mcpClientConfigText(qText(path))); });
    auto* copyTOML = settingsButton(
        refresh,
        [] {
            return SettingsButtonLook{QStringLiteral("Copy Codex MCP Config"),
                                      QStringLiteral("doc.on.doc"), true, true};
        },
        QStringLiteral("Copy a TOML MCP server config for ~/.codex/config.toml"),
        [copy, path] { copy(codexMCPConfigText(qText(path))); });
    auto* copyPath = settingsButton(
        refresh,
        [] {
            return SettingsButtonLook{
                QStringLiteral("Copy Helper Path"),
                QStringLiteral("point.topleft.down.curvedto.point.bottomright.up"), false, true};
        },
        QStringLiteral("Copy the bundled Vexel MCP helper path"),
        [copy, path] { copy(qText(path)); });
    auto* copies = new QWidget;
    auto* copiesLayout = new QVBoxLayout(copies);
    copiesLayout->setContentsMargins(0, 0, 0, 0);
    copiesLayout->setSpacing(8);
    // Left alignment keeps the buttons at their own width; without it the vertical layout could
    // stretch them across the card.
    for (QWidget* button : {copyJSON, copyTOML, copyPath})
        copiesLayout->addWidget(button, 0, Qt::AlignLeft);
    frame->content()->addWidget(copies);
    // The rows above were built from the states the manager already held; this starts a fresh look
    // at the configurations. The answer comes later from the worker, so the card is returned
    // before it is known.
    manager->refreshStatuses();
    return frame;
}

// The rows here follow the manager's list of statuses, which can change, so they are made inside a
// rebuilding box. The chip and the message line stay the same widgets and just take new content.
QWidget* agentSkillCard(const IntegrationCardContext& card, SettingsRefreshList& refresh) {
    auto manager = card.environment.managers.agentSkills;
    auto* frame = new SettingsCardFrame;
    frame->setObjectName(QStringLiteral("agent-skill-card"));
    auto* chip = settingsLiveChip(refresh, [manager] {
        const auto chip = agentSkillInstalledChip(manager->statuses);
        return std::pair{qText(chip.text), chip.active};
    });
    frame->content()->addWidget(
        settingsHRow({settingsCardTitle(QStringLiteral("Agent Demo Skill")), chip}, 8, true));
    frame->content()->addWidget(settingsCaption(
        QStringLiteral("Lets an agent turn a plain-language demo idea and URL into a recorded, "
                       "edited, and exported browser video.")));
    frame->content()->addWidget(new SettingsRebuildingBox(
        refresh, 8,
        [manager] {
            // A skill at "/a/SKILL.md" that is installed and current adds "/a/SKILL.mdi-;", and
            // with an update waiting "/a/SKILL.mdiu;". The rows show copies of the statuses, so a
            // change that should alter them has to alter this string too.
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
                textLayout->addWidget(settingsCardTitle(qText(displayName(status.client))));
                textLayout->addWidget(settingsMiddleElidedLabel(qText(agentSkillFolderPath(status)),
                                                                SettingsFont::monospacedCaption2,
                                                                &KelvarPalette::textMuted));
                // Copied on its own because `status` refers into manager->statuses, whose entries
                // may have changed by the time of the click.
                const auto client = status.client;
                // Goes into `children`, the list handed in for these rows, and not into the card's
                // `refresh`: callbacks kept there would outlast the buttons when the rows are
                // rebuilt.
                auto* button = settingsButton(
                    children,
                    [status] {
                        // An installed and current skill gives "Reinstall" with the first flag
                        // false; the last flag is true for every status, so it does not depend on
                        // whether there is an update.
                        return SettingsButtonLook{qText(agentSkillActionTitle(status)),
                                                  {},
                                                  agentSkillActionActive(status),
                                                  true};
                    },
                    {}, [manager, client] { manager->install(client); });
                auto* row = new QWidget;
                auto* rowLayout = new QHBoxLayout(row);
                rowLayout->setContentsMargins(0, 0, 0, 0);
                rowLayout->setSpacing(8);
                rowLayout->addWidget(text, 1);
                rowLayout->addSpacing(8);
                rowLayout->addWidget(button);
                into->addWidget(row);
            }
        }));
    // Both of the manager's messages are read inside the callback, so the line follows the latest
    // error or success instead of the one at build time.
    frame->content()->addWidget(settingsMessageLabel(refresh, [manager] {
        return settingsMessageLine(manager->lastErrorMessage, manager->lastMessage);
    }));
    // Called last, when the chip, the rows' box and the message line exist and have been given
    // `refresh`, so that they can take up what it finds.
    manager->refreshStatuses();
    return frame;
}

}  // namespace vexelo
