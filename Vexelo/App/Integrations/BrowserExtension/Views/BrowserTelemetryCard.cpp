// The Advanced tab's Browser Telemetry card: the browser bridge's state, the browsers found
// with their extension's install button, and the refresh.

#include "Vexelo/App/Integrations/BrowserExtension/Views/BrowserTelemetryCard.h"

#include "Vexelo/App/RecordingSettings/IntegrationTexts.h"
#include "Vexelo/Capture/Bridges/BrowserBridge.h"
#include "Vexelo/UI/Kit/KelvarPanels.h"
#include "Vexelo/UI/Kit/QtText.h"

namespace vexelo {

namespace {

// Takes a fresh snapshot for one evaluation; the chip and the detail line both go through it, so
// they judge the same facts. Without a bridge, only `extensionOffered` is filled in and the other
// inputs keep their defaults.
BrowserTelemetryInputs browserInputs(const BrowserBridge* bridge,
                                     const BrowserExtensionManager& manager) {
    BrowserTelemetryInputs inputs;
    inputs.extensionOffered = manager.offersExtension();
    if (!bridge) return inputs;
    inputs.listenerReady = bridge->listenerReady();
    inputs.listenerErrorDescription = bridge->listenerErrorDescription();
    inputs.latestEventAt = bridge->latestEventAt();
    // The browser name and the event kind are set together or not at all, so no kind is shown
    // without its source.
    if (const auto& event = bridge->latestEvent()) {
        inputs.latestEventBrowserName = browserSourceDisplayName(event->source);
        inputs.latestEventKind = event->eventType;
    }
    return inputs;
}

}  // namespace

// The closures below hold the manager by shared pointer, which keeps it alive as long as they
// exist. They hold `env` by reference, so the environment behind `card` must outlive them, while
// `card` itself is not captured.
QWidget* browserTelemetryCard(const IntegrationCardContext& card, SettingsRefreshList& refresh) {
    auto& env = card.environment;
    auto manager = env.managers.browserExtensions;
    auto* frame = new SettingsCardFrame;
    frame->setObjectName(QStringLiteral("browser-telemetry-card"));
    auto* chip = settingsLiveChip(refresh, [&env, manager] {
        const auto chip =
            browserTelemetryStatusChip(browserInputs(env.browserBridge, *manager), env.now());
        return std::pair{qText(chip.text), chip.active};
    });
    frame->content()->addWidget(
        settingsHRow({settingsCardTitle(QStringLiteral("Browser Telemetry")), chip}, 8, true));
    frame->content()->addWidget(settingsLiveLabel(
        refresh, SettingsFont::caption,
        [&env, manager] {
            return qText(browserTelemetryStatusDetail(browserInputs(env.browserBridge, *manager),
                                                      env.now()));
        },
        [] { return &KelvarPalette::textSecondary; }, true));
    frame->content()->addWidget(new SettingsRebuildingBox(
        refresh, 10,
        [manager] {
            // Sums up what the rows depend on: "Chromium" with kind 0 and "Google Chrome" with
            // kind 1 give "Chromium0;Google Chrome1;". Only the name and the kind count, so
            // another change in availability leaves the text the same. Whatever else a row comes
            // to show must be added here too. No browsers give an empty text.
            std::string signature;
            for (auto browser : manager->installedBrowsers())
                signature += manager->browserName(browser) +
                             std::to_string(int(manager->installAvailability(browser).kind)) + ";";
            return signature;
        },
        [manager](QVBoxLayout* into, SettingsRefreshList&) {
            // The list is asked for again rather than passed on from the signature, so both
            // closures must read the same manager state.
            const auto browsers = manager->installedBrowsers();
            if (browsers.empty()) {
                into->addWidget(
                    settingsCaption(QStringLiteral("No supported browser installs detected yet.")));
                return;
            }
            for (auto browser : browsers) {
                // Read once per row and copied into the button's closure, so the title, the help
                // text and the choice between caption and note all rest on one answer.
                const auto availability = manager->installAvailability(browser);
                const bool available =
                    availability.kind != BrowserInstallAvailability::Kind::unavailable;
                const std::string shownName = manager->browserName(browser);
                const QString name = qText(shownName);
                auto* row = new SettingsCardFrame(8, 10);
                row->content()->addWidget(
                    settingsHRow({settingsCardTitle(name + QStringLiteral(" Browser")),
                                  new KelvarChip(name + QStringLiteral(" Found"), true)},
                                 8, true));
                // Without an extension to offer, the note below says so instead.
                if (available)
                    row->content()->addWidget(
                        settingsCaption(QStringLiteral("Enable the Vexelo extension in ") + name +
                                        QStringLiteral(" to enrich browser recordings "
                                                       "with interaction context.")));
                // A throwaway list, gone at the end of this pass. The button's look is made only
                // from values captured for this row, so nothing in it needs refreshing later; a
                // new availability kind reaches the button through newly built rows.
                SettingsRefreshList unused;
                // The click passes on only the browser, not the availability captured for display,
                // so the manager is not handed an answer that may have aged since the row was
                // built.
                auto* install = settingsButton(
                    unused,
                    [browser, availability, available] {
                        return SettingsButtonLook{
                            qText(browserInstallActionTitle(browser, availability)),
                            QStringLiteral("safari"), available, available};
                    },
                    qText(browserInstallHelpText(browser, availability, shownName)),
                    [manager, browser] { manager->performInstallAction(browser); });
                row->content()->addWidget(settingsHRow({install}, 8, true));
                // The counterpart of the caption above: each row gets exactly one of the two
                // texts, depending on `available`.
                if (!available)
                    row->content()->addWidget(
                        settingsCaption(qText(browserUnavailableNote(browser, shownName)),
                                        &KelvarPalette::textMuted));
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
            // The bridge may be absent, as in `browserInputs`; the manager is refreshed either
            // way, and after the restart when there is a bridge.
            if (env.browserBridge) env.browserBridge->restart();
            manager->refresh();
        });
    frame->content()->addWidget(settingsHRow({refreshButton}, 8, true));
    // Reads both messages from the manager at each evaluation instead of capturing their text, so
    // a message set after the card was built can still appear.
    frame->content()->addWidget(settingsMessageLabel(refresh, [manager] {
        return settingsMessageLine(manager->lastErrorMessage, manager->lastStatusMessage);
    }));
    return frame;
}

}  // namespace vexelo
