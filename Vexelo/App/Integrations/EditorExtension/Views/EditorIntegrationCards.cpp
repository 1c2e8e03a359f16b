// The Advanced tab's editor parts: the editor bridge's chips and line, the IDE Automation card
// and one card per editor found for the editor extension.

#include "Vexelo/App/Integrations/EditorExtension/Views/EditorIntegrationCards.h"

#include <QHBoxLayout>
#include <QSettings>

#include "Vexelo/App/RecordingSettings/IntegrationTexts.h"
#include "Vexelo/Capture/Bridges/IDEAutomationSettings.h"
#include "Vexelo/Capture/Bridges/IDEBridge.h"
#include "Vexelo/UI/Kit/KelvarPanels.h"
#include "Vexelo/UI/Kit/QtText.h"

namespace vexelo {

namespace {

// Gathers the bridge's present state into one plain value, so the chips and the detail line below
// are both worked out from the same fields. A null bridge gives the default inputs, which lets
// callers pass the pointer on unchecked.
IDEBridgeStatusInputs ideInputs(const IDEBridge* bridge) {
    IDEBridgeStatusInputs inputs;
    if (!bridge) return inputs;
    inputs.connectedEditorCount = bridge->connectedEditorCount();
    inputs.listenerReady = bridge->listenerReady();
    inputs.listenerErrorDescription = bridge->listenerErrorDescription();
    inputs.connectedExtensionVersion = bridge->connectedExtensionVersion();
    // The snapshot is optional: hasSnapshot records whether there is one, and the editor name is
    // copied only when there is, so it keeps its default otherwise.
    inputs.hasSnapshot = bridge->latestSnapshot().has_value();
    if (bridge->latestSnapshot()) inputs.snapshotEditorName = bridge->latestSnapshot()->editorName;
    inputs.lastEventType = bridge->lastEventType();
    return inputs;
}

}  // namespace

// The chips go through a rebuilding box because their number and texts can differ from one refresh
// to the next, while the detail line is a single label whose text is read again. The closures hold
// a reference to the environment, not a copy, so it must outlive the widgets and the refresh list.
QWidget* editorBridgeSection(const IntegrationCardContext& card, SettingsRefreshList& refresh) {
    auto& env = card.environment;
    auto* section = new QWidget;
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(new SettingsRebuildingBox(
        refresh, 0,
        [&env] {
            // The signature joins what the builder below takes from each chip: its text and its
            // active flag. Chips "A" (on) and "B" (off) give "A+;B-;", and B turning on gives
            // "A+;B+;", so a change of state alone shows up too. Anything more that the builder
            // draws from a chip has to be added here as well.
            std::string signature;
            for (const auto& chip : ideBridgeStatusChips(ideInputs(env.ideBridge)))
                signature += chip.text + (chip.active ? "+" : "-") + ";";
            return signature;
        },
        [&env](QVBoxLayout* into, SettingsRefreshList&) {
            // The chips say what the editor bridge is doing: they carry its name before them.
            std::vector<QWidget*> chips{settingsCardTitle(QStringLiteral("Editor Bridge"))};
            // The chips are worked out afresh rather than handed over from the signature, so both
            // closures must go through the same two calls to agree on what is shown.
            for (const auto& chip : ideBridgeStatusChips(ideInputs(env.ideBridge))) {
                auto* label = new KelvarChip(qText(chip.text), chip.active);
                label->setFont(settingsFont(SettingsFont::captionMedium));
                chips.push_back(label);
            }
            auto* row = settingsHRow(chips, 8, true);
            row->setObjectName(QStringLiteral("ide-bridge-chips"));
            into->addWidget(row);
        }));
    auto* detail = settingsLiveLabel(
        refresh, SettingsFont::caption,
        [&env] { return qText(ideBridgeStatusDetail(ideInputs(env.ideBridge))); },
        [] { return &KelvarPalette::textSecondary; }, true);
    detail->setObjectName(QStringLiteral("ide-bridge-detail"));
    layout->addWidget(detail);
    return section;
}

// The switch's value lives in two places: the window state that the widgets read, and the settings
// key that outlasts the run. The card loads the first from the second when it is built and writes
// both when the user flips the switch.
QWidget* ideAutomationCard(const IntegrationCardContext& card, SettingsRefreshList& refresh) {
    RecordingWindowState& state = card.state;
    auto& env = card.environment;
    auto* frame = new SettingsCardFrame;
    frame->setObjectName(QStringLiteral("ide-automation-card"));
    auto* chip = settingsLiveChip(refresh, [&state, &env] {
        // Without a bridge the chip is worked out from zero editors and no automation extension,
        // but still from the real switch value.
        const auto chip = ideAutomationChip(
            env.ideBridge ? env.ideBridge->connectedEditorCount() : 0,
            env.ideBridge && env.ideBridge->hasAutomationExtension(), state.ideAutomationEnabled());
        return std::pair{qText(chip.text), chip.active};
    });
    chip->setObjectName(QStringLiteral("ide-automation-chip"));
    frame->content()->addWidget(
        settingsHRow({settingsCardTitle(QStringLiteral("IDE Automation")), chip}, 8, true));
    frame->content()->addWidget(settingsCaption(
        QStringLiteral("Lets configured agents control the connected Cursor or VS Code window, "
                       "including editing files and running editor commands.")));
    // The toggle's closure keeps this reference, so card.settings must not be null and the object
    // must live as long as the row.
    QSettings& settings = *card.settings;
    // On appearance the switch reads the stored choice again.
    state.setIdeAutomationEnabled(settings.value(IDEAutomationSettings::key, false).toBool());
    frame->content()->addWidget(new SettingsFeatureToggleRow(
        refresh, QStringLiteral("Enable IDE Automation"),
        QStringLiteral("Grants full control of the current editor. Keep this off outside "
                       "intentional agent demos."),
        QStringLiteral("chevron.left.forwardslash.chevron.right"),
        [&state] { return state.ideAutomationEnabled(); },
        [&state, &settings](bool on) {
            // A call that brings the value already held stops here, without touching the settings.
            if (state.ideAutomationEnabled() == on) return;
            state.setIdeAutomationEnabled(on);
            // The bridge reads the key before every editor command.
            settings.setValue(IDEAutomationSettings::key, on);
            // Writes the pending change out at once instead of leaving it to QSettings' own later
            // flush.
            settings.sync();
        }));
    return frame;
}

// Builds the card of one editor from the status passed in; labels and button looks are closures
// that can be asked again at refresh. The status is a reference parameter, so the closures copy
// what they need from it and do not depend on it after the return. The window state and the
// environment are shared by reference instead and must outlive the card.
QWidget* editorExtensionCard(const IntegrationCardContext& card, SettingsRefreshList& refresh,
                             const VexelEditorInstallStatus& status) {
    RecordingWindowState& state = card.state;
    auto& env = card.environment;
    auto manager = env.managers.editorExtensions;
    const VexelSupportedEditor editor = status.editor;
    const QString name = qText(editor.displayName);
    // One badge state feeds the chip, the status sentence and the next-step sentence, so the three
    // agree. The connected extensions are read from the bridge on each call, while the installed
    // version and the app or CLI location are those of the status the card was built with.
    auto badge = [&env, status] {
        std::vector<EditorConnectionInfo> connections;
        if (env.ideBridge)
            for (const auto& connection : env.ideBridge->connectedExtensions())
                connections.push_back({connection.editorName, connection.version});
        // Either location is enough for the last argument: an app without a CLI gives true, and so
        // does a CLI without an app.
        return editorExtensionBadgeState(connectedExtensionVersion(status.editor, connections),
                                         status.installedVersion,
                                         status.appURL.has_value() || status.cliURL.has_value());
    };
    auto* frame = new SettingsCardFrame;
    frame->setObjectName(QStringLiteral("editor-extension-") + qText(editor.editorID));
    auto* chip = settingsLiveChip(refresh, [badge] {
        const auto chip = editorExtensionBadgeChip(badge());
        return std::pair{qText(chip.text), chip.active};
    });
    frame->content()->addWidget(settingsHRow(
        {settingsLabel(name, SettingsFont::captionSemibold, &KelvarPalette::textPrimary), chip}, 8,
        true));
    frame->content()->addWidget(settingsLiveLabel(
        refresh, SettingsFont::caption,
        [badge, editor] {
            return qText(editorExtensionStatusSentence(editor.displayName, badge()));
        },
        [] { return &KelvarPalette::textSecondary; }, true));

    auto* marketplace = new QWidget;
    auto* marketplaceLayout = new QVBoxLayout(marketplace);
    marketplaceLayout->setContentsMargins(0, 0, 0, 0);
    marketplaceLayout->setSpacing(8);
    // Whether this editor has an extension page is settled once, when the card is built. The
    // public listing button further down does not depend on it.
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
            QStringLiteral("Open the public Vexelo listing on ") + qText(publicListingHost()),
            [manager] { manager->openPublicListing(); }),
        0, Qt::AlignLeft);
    frame->content()->addWidget(marketplace);
    frame->content()->addWidget(settingsLiveLabel(
        refresh, SettingsFont::caption,
        [badge, editor] {
            return qText(editorExtensionNextStepSentence(editor.displayName, badge()));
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
                const bool open = state.showsExtensionTroubleshooting();
                return SettingsButtonLook{
                    QStringLiteral("Advanced Troubleshooting"),
                    open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), open,
                    true};
            },
            QStringLiteral("Offline and recovery install options for ") + name,
            [&state] {
                // The flag sits in the window state and carries no editor ID, so cards that share
                // the state fold and unfold together.
                state.setShowsExtensionTroubleshooting(!state.showsExtensionTroubleshooting());
            }),
        0, Qt::AlignLeft);
    auto* actions = new QWidget;
    auto* actionsLayout = new QVBoxLayout(actions);
    actionsLayout->setContentsMargins(0, 0, 0, 0);
    actionsLayout->setSpacing(8);
    actionsLayout->addWidget(settingsCaption(QStringLiteral(
        "Use these only if the marketplace install fails or this computer is offline. The "
        "bundled package does not receive marketplace updates.")));
    actionsLayout->addWidget(settingsLiveLabel(
        refresh, SettingsFont::caption,
        [manager] {
            // The bundled package is looked up on each call; with none, the label's text is empty.
            return manager->bundledExtension ? QStringLiteral("Bundled fallback: ") +
                                                   qText(manager->bundledExtension->version)
                                             : QString();
        },
        [] { return &KelvarPalette::textSecondary; }, false));
    const std::string editorID = editor.editorID;
    // Finds this editor's present status by ID, since the manager's list can change after the card
    // is built. If the editor is no longer listed, the build-time status is returned, so the
    // buttons still have something to judge by. The result is a copy and stays valid when the list
    // is replaced.
    auto currentStatus = [manager, status] {
        for (const auto& s : manager->editorStatuses)
            if (s.editor.editorID == status.editor.editorID) return s;
        return status;
    };
    actionsLayout->addWidget(
        settingsButton(
            refresh,
            [manager, currentStatus] {
                // Title, symbol and availability all come from the present status, so the button
                // can change its look without the card being built again.
                const auto action = bundledExtensionAction(currentStatus(), *manager);
                return SettingsButtonLook{qText(action.title), qText(action.symbol), false,
                                          canInstallBundledExtension(currentStatus(), *manager)};
            },
            QStringLiteral("Install the VSIX bundled with this copy of Vexelo"),
            [manager, editorID] { manager->installBundledExtension(editorID); }),
        0, Qt::AlignLeft);
    actionsLayout->addWidget(
        settingsButton(
            refresh,
            [manager, currentStatus] {
                // The command installs the same bundled package, so it depends on the same
                // condition as the install button above.
                return SettingsButtonLook{QStringLiteral("Copy Install Command"),
                                          QStringLiteral("terminal"), false,
                                          canInstallBundledExtension(currentStatus(), *manager)};
            },
            QStringLiteral("Copy a Terminal command that installs the bundled VSIX"),
            [manager, editorID] { manager->copyInstallCommand(editorID); }),
        0, Qt::AlignLeft);
    // The build-time status decides whether this button exists; the current one decides whether it
    // can be used.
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
    // Gives the options box its parent before the closure below sets its visibility: a QWidget
    // shown without a parent opens as a window of its own.
    troubleLayout->addWidget(actions);
    refresh.push_back(
        [actions, &state] { actions->setVisible(state.showsExtensionTroubleshooting()); });
    // Runs the closure just added, so the options start folded or open as the state says. Nothing
    // may be added to the list between the two statements, because back() would then be another
    // closure.
    refresh.back()();
    frame->content()->addWidget(trouble);
    return frame;
}

}  // namespace vexelo
