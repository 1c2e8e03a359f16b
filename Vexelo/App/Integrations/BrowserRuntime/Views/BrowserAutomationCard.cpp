// The Advanced tab's Browser Automation card: the runtime's state, its install, update, cancel
// and removal, and the switch that enables it.

#include "Vexelo/App/Integrations/BrowserRuntime/Views/BrowserAutomationCard.h"

#include <QPointer>
#include <QProgressBar>

#include "Vexelo/App/Integrations/BrowserRuntime/BrowserAutomationRuntimeTexts.h"
#include "Vexelo/App/RecordingSettings/IntegrationTexts.h"
#include "Vexelo/UI/Kit/KelvarPanels.h"
#include "Vexelo/UI/Kit/QtText.h"

namespace vexelo {

// Builds the card once and keeps it current through callbacks added to `refresh`. The switch's
// value lives in the window state and the stored flag in the manager's descriptor; the last
// callback carries changes between the two. Callbacks hold `state` by reference or pointer, so it
// must outlive them.
QWidget* browserAutomationCard(const IntegrationCardContext& card, SettingsRefreshList& refresh) {
    RecordingWindowState& state = card.state;
    auto manager = card.environment.managers.browserAutomation;
    // An installation can end after the window has closed. The QPointer turns null when the owner
    // is destroyed, which tells the completion callback not to touch the window state.
    QPointer<QObject> guard = card.owner;
    RecordingWindowState* windowState = &card.state;
    auto* frame = new SettingsCardFrame;
    frame->setObjectName(QStringLiteral("browser-automation-card"));
    auto* chip = settingsLiveChip(refresh, [manager] {
        return std::pair{qText(browserAutomationStatusLabel(manager->state)),
                         browserAutomationChipActive(manager->descriptor)};
    });
    chip->setObjectName(QStringLiteral("browser-automation-chip"));
    frame->content()->addWidget(
        settingsHRow({settingsCardTitle(QStringLiteral("Browser Automation")), chip}, 8, true));
    frame->content()->addWidget(settingsCaption(
        QStringLiteral("Optional support for agent-driven browser demos. The runtime is downloaded "
                       "only when you install it here; normal recording and editing do not "
                       "require it.")));

    // Starts an installation and sets the switch when it completes. With `keepStoredFlag` the
    // switch takes the descriptor's flag, or off if there is no descriptor; without it the switch
    // ends up off whatever the descriptor says, as after an update.
    auto installThen = [manager, guard, windowState](bool keepStoredFlag) {
        manager->install([manager, guard, windowState, keepStoredFlag] {
            // Must come before any use of `windowState`, a raw pointer that does not know when its
            // target is gone.
            if (!guard) return;
            windowState->setBrowserAutomationEnabled(keepStoredFlag && manager->descriptor &&
                                                     manager->descriptor->enabled);
        });
    };
    // Turns the switch off as well, so that it does not stay on for a runtime that has been
    // removed.
    auto remove = [manager, &state] {
        manager->remove();
        state.setBrowserAutomationEnabled(false);
    };
    using Kind = BrowserAutomationRuntimeState::Kind;
    frame->content()->addWidget(new SettingsRebuildingBox(
        refresh, 10,
        [manager] {
            // Names what the layout below depends on: the kind, and whether there is a descriptor,
            // since the failed row offers Remove only with one. Kind number 2 gives "2", or "2d"
            // with a descriptor. A layout that comes to depend on something else needs it in this
            // text too.
            return std::to_string(int(manager->state.kind)) + (manager->descriptor ? "d" : "");
        },
        [manager, installThen, remove, &state](QVBoxLayout* into, SettingsRefreshList& children) {
            // Used only while the rows are being built, so it may hold `children` by reference.
            // The look and the action outlive this call and therefore carry their own copies.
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
                    // Passes true so that a flag stored in the descriptor decides the switch once
                    // the installation completes.
                    into->addWidget(settingsHRow({button(QStringLiteral("Download & Install"),
                                                         QStringLiteral("arrow.down.circle"), true,
                                                         [installThen] { installThen(true); })},
                                                 8, true));
                    break;
                case Kind::downloading: {
                    auto* progress = new QProgressBar;
                    // An empty range makes Qt show a busy indicator, as no percentage is supplied
                    // here.
                    progress->setRange(0, 0);
                    progress->setFixedSize(60, 8);
                    progress->setTextVisible(false);
                    // The bar shows no text, so assistive tools need a name for it.
                    progress->setAccessibleName(QStringLiteral("Downloading"));
                    into->addWidget(settingsHRow(
                        {progress,
                         settingsCaption(QStringLiteral("Downloading and verifying Node ") +
                                         QString::fromUtf8(pinnedBrowserAutomationNodeVersion) +
                                         QStringLiteral("…")),
                         button(QStringLiteral("Cancel"), QStringLiteral("xmark"), false,
                                [manager] { manager->cancelInstall(); })},
                        8, true));
                    break;
                }
                case Kind::installed: {
                    // The switch changes only the window state. The write to the manager happens
                    // in the refresh callback at the end, which also covers changes made
                    // elsewhere.
                    into->addWidget(new SettingsFeatureToggleRow(
                        children, QStringLiteral("Enable Browser Automation"),
                        QStringLiteral("Lets configured agents launch and control an isolated "
                                       "Chromium session."),
                        QStringLiteral("globe"),
                        [&state] { return state.browserAutomationEnabled(); },
                        [&state](bool on) { state.setBrowserAutomationEnabled(on); }));
                    std::vector<QWidget*> row{
                        button(QStringLiteral("Remove"), QStringLiteral("trash"), false, remove)};
                    // The line is optional; without one the row holds just the Remove button.
                    if (const auto line = browserAutomationNodeLine(manager->descriptor,
                                                                    manager->installedNodeSize()))
                        row.push_back(settingsLabel(qText(*line), SettingsFont::monospacedCaption2,
                                                    &KelvarPalette::textMuted));
                    into->addWidget(settingsHRow(row, 8, true));
                    break;
                }
                case Kind::updateRequired:
                    // Passes false, so the switch is off after an update and the user has to turn
                    // it on again.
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
                    // A descriptor here means there is still a recorded runtime to remove,
                    // although the last operation failed.
                    if (manager->descriptor)
                        row.push_back(button(QStringLiteral("Remove"), QStringLiteral("trash"),
                                             false, remove));
                    into->addWidget(settingsHRow(row, 8, true));
                    break;
                }
            }
        }));
    // Stands outside the rebuilding box, so it keeps its place whichever rows are shown.
    auto* message = settingsMessageLabel(refresh, [manager] {
        return browserAutomationMessageLine(manager->state, manager->lastMessage);
    });
    message->setObjectName(QStringLiteral("browser-automation-message"));
    frame->content()->addWidget(message);

    // The switch mirrors the stored flag: the appearance copies it in, and every change of the
    // switch (whoever makes it) is written back.
    auto lastSeen = std::make_shared<bool>(state.browserAutomationEnabled());
    // Has to come before the descriptor is read below. The load may not have finished by then, so
    // the flag read here can be a provisional off that the refresh callback corrects later.
    manager->load();
    // Held by shared pointer because the callback updates it from one refresh to the next, as it
    // does `lastSeen`.
    auto stored = std::make_shared<bool>(manager->descriptor && manager->descriptor->enabled);
    state.setBrowserAutomationEnabled(*stored);
    // Tells apart two sources of change. If the descriptor's flag moved, the switch follows it;
    // otherwise, if the switch moved, the manager is told. Example: `stored` is false and a late
    // load brings true, so the switch goes on and nothing is written back.
    refresh.push_back([manager, &state, lastSeen, stored] {
        // A descriptor read after the row was made (the manager reads it off the main thread)
        // seeds the switch as the one read before did.
        if (const bool now = manager->descriptor && manager->descriptor->enabled; now != *stored) {
            *stored = now;
            state.setBrowserAutomationEnabled(now);
            *lastSeen = now;
            // Returning here, with `lastSeen` already brought level, keeps a value that came from
            // the descriptor from being written back as if the user had chosen it.
            return;
        }
        // Without this test every refresh would call setEnabled(), even with nothing changed.
        if (*lastSeen == state.browserAutomationEnabled()) return;
        *lastSeen = state.browserAutomationEnabled();
        manager->setEnabled(*lastSeen);
    });
    // Runs the callback just added once, so the two sides agree without waiting for the first
    // refresh. It must directly follow the push_back, since it relies on being the last entry.
    refresh.back()();
    return frame;
}

}  // namespace vexelo
