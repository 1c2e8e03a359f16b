/*
 * Drives the real settings card and menu with mouse, keyboard and accessibility input and reads
 * back labels, chips, settings and manager calls. CardFixture joins a test window environment, a
 * RecordingWindowState and the card, with integration managers that are unavailable unless a test
 * passes its own. Input goes through click, which runs the event loop briefly, and slower work is
 * awaited with pumpEventsUntil. Section contents are destroyed when a section closes, so widgets
 * must be looked up again after a tab change. Some tests use real managers on temporary folders, a
 * real node or a private PulseAudio server.
 */
#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <QAccessible>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "PulseAudioServer.h"
#include "RecordingWindowTestSupport.h"
#include "Vexelo/App/Integrations/BrowserRuntime/InstallingBrowserAutomationRuntimeManager.h"
#include "Vexelo/App/Integrations/BrowserRuntime/RuntimeFileDigest.h"
#include "Vexelo/App/Integrations/BrowserRuntime/RuntimeProcess.h"
#include "Vexelo/App/RecordingSettings/RecordingSettingsTexts.h"
#include "Vexelo/App/RecordingSettings/Views/RecordingSettingsCard.h"
#include "Vexelo/App/RecordingSettings/Views/RecordingSettingsMenu.h"
#include "Vexelo/Capture/Bridges/IDEAutomationSettings.h"
#include "Vexelo/UI/Kit/KelvarPanels.h"
#include "Vexelo/UI/Kit/KelvarPhysicalSegmentedPicker.h"
#include "Vexelo/UI/Kit/KelvarPhysicalSlideToggle.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"
#include "XvfbServer.h"

namespace vexelo {
namespace recordingsettingscardtests {

// A runtime manager that does what it is told and notes every switch it is asked to make.
class ScriptedRuntime final : public BrowserAutomationRuntimeManager {
public:
    // Plays the part of the record on disk. A change made here directly stays unseen by the card
    // until load copies it into descriptor and state.
    std::optional<BrowserAutomationRuntimeDescriptor> stored;
    // Holds the requested values in order, including requests made while nothing is installed.
    std::vector<bool> setEnabledCalls;
    int loads = 0;

    // Publishes what is stored: an installed state with the stored flag, or the default state when
    // there is none. The signal comes last, after the fields are set, so a listener that reads
    // them sees matching values.
    void load() override {
        ++loads;
        descriptor = stored;
        state = stored
                    ? BrowserAutomationRuntimeState{BrowserAutomationRuntimeState::Kind::installed,
                                                    stored->enabled,
                                                    {}}
                    : BrowserAutomationRuntimeState{};
        Q_EMIT changed();
    }
    // When set, an install stays downloading until it is cancelled.
    bool holdInstall = false;
    // The completion callback of a held install. While it is set, a download counts as running;
    // cancelInstall relies on that.
    std::function<void()> heldDone;

    // Either parks the callback and stays in the downloading state, or finishes before returning.
    // The finished runtime is installed but switched off, so enabling it remains a separate step
    // that a test can observe.
    void install(std::function<void()> done) override {
        if (holdInstall) {
            state = {BrowserAutomationRuntimeState::Kind::downloading, false, {}};
            heldDone = std::move(done);
            Q_EMIT changed();
            return;
        }
        stored = BrowserAutomationRuntimeDescriptor{"24.13.0", 1, "x86_64", "/bin/sh", false, {}};
        descriptor = stored;
        state = {BrowserAutomationRuntimeState::Kind::installed, false, {}};
        lastMessage = "Browser Automation 24.13.0 is installed.";
        Q_EMIT changed();
        done();
    }
    void cancelInstall() override {
        // Without a held install there is nothing to cancel, so state, message and signal are left
        // alone.
        if (!heldDone) return;
        state = {};
        lastMessage = "The download was cancelled.";
        Q_EMIT changed();
        // The member is emptied before the callback runs. If the callback started another held
        // install, its new callback would then not be wiped out afterwards.
        std::exchange(heldDone, {})();
    }
    void setEnabled(bool enabled) override {
        // Noted before the check below, so a request is on record even when there is no runtime to
        // switch.
        setEnabledCalls.push_back(enabled);
        if (!stored) return;
        stored->enabled = enabled;
        descriptor = stored;
        state = {BrowserAutomationRuntimeState::Kind::installed, enabled, {}};
        lastMessage =
            enabled ? "Browser Automation is enabled." : "Browser Automation is disabled.";
        Q_EMIT changed();
    }
    // Clears the record and the published copy together; otherwise the next load would bring the
    // runtime back.
    void remove() override {
        stored.reset();
        descriptor.reset();
        state = {};
        lastMessage = "Removed Browser Automation.";
        Q_EMIT changed();
    }
    std::optional<std::int64_t> installedNodeSize() const override {
        // A fixed size, given only while a runtime is published, so the card has a size to show
        // exactly when there is something installed.
        return descriptor ? std::optional<std::int64_t>(96'280'000) : std::nullopt;
    }
};

// Builds the card with everything it needs. A null manager argument keeps the unavailable one, so
// a test names only the manager it is about.
struct CardFixture {
    explicit CardFixture(std::shared_ptr<BrowserAutomationRuntimeManager> runtime = nullptr,
                         std::shared_ptr<VexelExtensionManager> editors = nullptr,
                         std::shared_ptr<BrowserExtensionManager> browsers = nullptr) {
        state = std::make_unique<RecordingWindowState>(windowFixture.environment());
        RecordingSettingsEnvironment environment;
        environment.ideBridge = windowFixture.ideBridge.get();
        environment.browserBridge = windowFixture.browserBridge.get();
        environment.settings = windowFixture.settings.get();
        // The path holds a space, an apostrophe and double quotes, so copied text shows whether it
        // was escaped or passed on unchanged.
        environment.mcpHelperPath = "/opt/it's \"here\"/VexelMCP";
        // Copied text is collected in a list instead of going to the clipboard. The managers below
        // get a callback that writes to the same list, so one place shows what was copied, and in
        // which order.
        environment.copyText = [this](const QString& text) { copied.push_back(text); };
        environment.managers = unavailableIntegrationManagers(
            [this](const std::string& text) { copied.push_back(QString::fromStdString(text)); });
        if (runtime) environment.managers.browserAutomation = std::move(runtime);
        if (editors) environment.managers.editorExtensions = std::move(editors);
        if (browsers) environment.managers.browserExtensions = std::move(browsers);
        // The environment is moved into the card, so every replacement has to be made before this
        // line. Later changes go through card->environment().
        card = std::make_unique<RecordingSettingsCard>(*state, std::move(environment));
        // A fixed size gives the layout checks the same width on each run.
        card->resize(370, 900);
        card->show();
    }

    template <class T = QWidget>
    T* find(const QString& name) const {
        return card->findChild<T*>(name);
    }
    // The open content's switch for `title`.
    KelvarPhysicalSlideToggle* toggle(const QString& title) const {
        // Matches the accessible name and skips switches that are hidden within the card.
        // Visibility is asked relative to the card, so the answer does not depend on the window
        // itself. Returns null when nothing matches, which tests use to show that a switch is
        // absent.
        for (auto* toggle : card->findChildren<KelvarPhysicalSlideToggle*>())
            if (toggle->accessibleName() == title && toggle->isVisibleTo(card.get())) return toggle;
        return nullptr;
    }
    QPushButton* button(const QString& title) const {
        // Returns the first visible button with this text. Where several rows share a title, as
        // the Install buttons do, a test has to search by accessible name or by card instead.
        for (auto* button : card->findChildren<QPushButton*>())
            if (button->text() == title && button->isVisibleTo(card.get())) return button;
        return nullptr;
    }
    void open(RecordingSettingsTab tab) {
        // A click on the header of the open section closes it, so an already open tab must not be
        // clicked.
        if (state->selectedSettingsTab() != tab) click(headerOf(tab));
    }
    QAbstractButton* headerOf(RecordingSettingsTab tab) const {
        return find<QAbstractButton>(QStringLiteral("settings-tab-") +
                                     QString::fromUtf8(rawValue(tab).data()));
    }
    void click(QAbstractButton* target) {
        // A missing target fails the test here but ends only this helper; the calling test carries
        // on with its next line.
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        settle();
    }
    static void settle() {
        // Handling one event can post others, so a few rounds are run. processEvents alone leaves
        // deferred deletions pending, hence the explicit call for them. This is a short pump, not
        // a wait: results from other threads or longer timers need pumpEventsUntil.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            // Closed sections' contents go as soon as the event loop would delete them.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Members are destroyed in reverse order, so the card goes before the state it refers to, and
    // the state before the window fixture that owns the bridges and settings handed out as plain
    // pointers.
    test::RecordingWindowFixture windowFixture;
    std::unique_ptr<RecordingWindowState> state;
    std::unique_ptr<RecordingSettingsCard> card;
    std::vector<QString> copied;
};

// With VEXELO_SCREENSHOTS set to a folder, the card is saved there to be looked at.
void saveCard(QWidget& card, const QString& name) {
    // With the variable unset this does nothing. The result of saving is not checked, so a picture
    // that cannot be written does not fail a test.
    const QByteArray folder = qgetenv("VEXELO_SCREENSHOTS");
    if (!folder.isEmpty()) card.grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
}

TEST(RecordingSettingsCard, CaptureOpensFirstAndAHeaderOpensOneSectionAtATime) {
    CardFixture f;
    EXPECT_EQ(f.state->selectedSettingsTab(), RecordingSettingsTab::capture);
    ASSERT_NE(f.card->openContent(), nullptr);
    EXPECT_EQ(f.card->openContent()->objectName(), "settings-content-capture");

    f.click(f.headerOf(RecordingSettingsTab::webcam));
    EXPECT_EQ(f.state->selectedSettingsTab(), RecordingSettingsTab::webcam);
    EXPECT_EQ(f.card->openContent()->objectName(), "settings-content-webcam");
    // The old content is really gone, not just hidden: click settles, and settling runs the
    // deferred deletions. Pointers into a closed section must therefore not be kept.
    EXPECT_EQ(f.find(QStringLiteral("settings-content-capture")), nullptr);

    // A second click on the same header closes the section, leaving no tab selected and no content
    // open.
    f.click(f.headerOf(RecordingSettingsTab::webcam));
    EXPECT_EQ(f.state->selectedSettingsTab(), std::nullopt);
    EXPECT_EQ(f.card->openContent(), nullptr);

    // Headers summarise live: turning the microphone on changes the audio header.
    EXPECT_EQ(f.headerOf(RecordingSettingsTab::audio)->accessibleDescription(), "System • Mic off");
    // The microphone is already off, so dropping system audio leaves no source and the description
    // shrinks to "Off".
    f.state->setIncludesSystemAudioSource(false);
    f.settle();
    EXPECT_EQ(f.headerOf(RecordingSettingsTab::audio)->accessibleDescription(), "Off");
}

// The four modes share the card's width: none runs past its edge or is cut, and each label fits
// at no less than the kit's smallest label size.
TEST(RecordingSettingsCard, EveryPerformanceModeIsShownWhole) {
    CardFixture f;
    f.open(RecordingSettingsTab::performance);
    KelvarPhysicalSegmentedPicker* picker = nullptr;
    for (auto* candidate : f.card->findChildren<KelvarPhysicalSegmentedPicker*>())
        if (candidate->accessibleName() == "Performance Mode") picker = candidate;
    ASSERT_NE(picker, nullptr);
    // What of the picker its ancestors leave in view, in the picker's coordinates.
    const auto shownPart = [&] {
        // Starts from the picker's rectangle in window coordinates and cuts it down by every
        // ancestor below the window, then moves the result back. A picker 340 wide inside an
        // ancestor 300 wide with the same left edge would yield a width of 300.
        QWidget* window = picker->window();
        QRect shown(picker->mapTo(window, QPoint()), picker->size());
        for (QWidget* w = picker->parentWidget(); w && w != window; w = w->parentWidget())
            shown &= QRect(w->mapTo(window, QPoint()), w->size());
        return shown.translated(-picker->mapTo(window, QPoint()));
    };
    // The section opens with a short animation; the row is looked at once it stands full height.
    ASSERT_TRUE(test::pumpEventsUntil([&] { return shownPart().height() == picker->height(); }));
    saveCard(*f.card, "performance-modes");
    const QRect shown = shownPart();
    const auto keys = picker->findChildren<KelvarPhysicalSegmentKey*>();
    // Guards the loop below, which would pass without checking anything if no keys were found.
    ASSERT_EQ(keys.size(), 4);
    constexpr int contentPadding = 9;
    for (KelvarPhysicalSegmentKey* key : keys) {
        // The key's rectangle is brought into the picker's coordinates, the same ones shownPart
        // returns, so the two can be compared.
        const QRect place(key->mapTo(picker, QPoint()), key->size());
        EXPECT_TRUE(shown.contains(place))
            << key->text().toStdString() << " at " << place.x() << "+" << place.width()
            << " past the picker's " << shown.width();
        // The padding is taken off both sides before comparing, so only the room for text is
        // scaled. With a size hint of 78 the text wants 60, and 80 percent of that is 48, so the
        // key must be at least 66 wide.
        EXPECT_GE(key->width() - 2 * contentPadding,
                  0.8 * (key->sizeHint().width() - 2 * contentPadding))
            << key->text().toStdString() << " is cut";
    }
}

TEST(RecordingSettingsCard, CaptureSwitchesWriteTheConfigAndLightTheirBox) {
    CardFixture f;
    std::vector<SettingsFeatureToggleRow*> rows;
    // The rows are found as frames and then narrowed by a dynamic cast, which needs only the C++
    // type. They come in child order, so index 0 is the first row, the one for auto zoom.
    for (QFrame* frame : f.card->findChildren<QFrame*>())
        if (auto* row = dynamic_cast<SettingsFeatureToggleRow*>(frame)) rows.push_back(row);
    ASSERT_EQ(rows.size(), 2u);
    SettingsFeatureToggleRow* autoZoom = rows[0];
    EXPECT_TRUE(autoZoom->isLit());
    // Clicked off and on again, because the switch, the stored config and the lit box must agree
    // in both directions.
    f.click(autoZoom->toggle());
    EXPECT_FALSE(f.state->recordingConfig().autoZoomEnabled);
    EXPECT_FALSE(autoZoom->isLit());
    f.click(autoZoom->toggle());
    EXPECT_TRUE(f.state->recordingConfig().autoZoomEnabled);
    EXPECT_TRUE(autoZoom->isLit());

    f.click(f.toggle(QStringLiteral("Countdown")));
    EXPECT_TRUE(f.state->recordingCountdownEnabled());
    // The value has to reach the settings store as well as the state; the state alone would lose
    // it at the next start.
    EXPECT_TRUE(f.windowFixture.settings->value("Vexel.Recording.CountdownEnabled").toBool());

    auto* line = f.find<QLabel>(QStringLiteral("capture-source-line"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), "Select a source to finish your capture setup.");
    // Choosing a mode without a source replaces the general hint with one for that mode. The label
    // is the same object as before, so it is updated in place.
    f.state->setSelectedSourceMode(SourceSelectionMode::area);
    f.settle();
    EXPECT_EQ(line->text(), "Choose the capture area from the left panel.");
}

TEST(RecordingSettingsCard, WebcamControlsFollowTheOverlayShapeAndVisibility) {
    CardFixture f;
    f.open(RecordingSettingsTab::webcam);
    // Looks only at labels inside the open section, and only at visible ones, so a hidden hint
    // does not count as shown.
    const auto shows = [&](const QString& text) {
        for (auto* label : f.card->openContent()->findChildren<QLabel*>())
            if (label->text() == text && label->isVisibleTo(f.card.get())) return true;
        return false;
    };
    EXPECT_TRUE(shows("Enable Webcam above to configure camera framing and style."));
    EXPECT_EQ(f.toggle(QStringLiteral("Visible")), nullptr);

    // One local copy is changed and handed back several times. Each step therefore keeps the
    // earlier ones: the webcam stays on while the shape and visibility change.
    RecordingConfig config = f.state->recordingConfig();
    config.capturesWebcam = true;
    config.webcamShape = RecordingConfig::WebcamShape::square;
    f.state->setRecordingConfig(config);
    f.settle();
    EXPECT_FALSE(shows("Enable Webcam above to configure camera framing and style."));
    // The radius row exists for the square shape too and is merely hidden. That is why the same
    // pointer can be asked again after the shape changes to a rounded rectangle.
    auto* radius = f.find(QStringLiteral("webcam-radius"));
    ASSERT_NE(radius, nullptr);
    EXPECT_FALSE(radius->isVisibleTo(f.card.get()));
    config.webcamShape = RecordingConfig::WebcamShape::roundedRect;
    f.state->setRecordingConfig(config);
    f.settle();
    EXPECT_TRUE(radius->isVisibleTo(f.card.get()));

    // "Full Frame" is locked while the overlay is hidden and keeps its value.
    config.webcamFullFrame = true;
    config.webcamVisible = false;
    f.state->setRecordingConfig(config);
    f.settle();
    auto* fullFrame = f.toggle(QStringLiteral("Full Frame"));
    ASSERT_NE(fullFrame, nullptr);
    EXPECT_FALSE(fullFrame->isEnabled());
    EXPECT_TRUE(fullFrame->isOn());
    saveCard(*f.card, QStringLiteral("settings-webcam"));
}

TEST(RecordingSettingsCard, CameraRefreshReportsTheListOrTheLostSelectionOrTheRefusal) {
    CardFixture f;
    RecordingConfig config = f.state->recordingConfig();
    config.capturesWebcam = true;
    // An identifier that should match no camera on the machine, so the refresh finds the selection
    // gone and has to fall back.
    config.webcamDeviceID = "v4l2:/dev/video-unplugged";
    f.state->setRecordingConfig(config);
    f.open(RecordingSettingsTab::webcam);
    auto* refresh = f.find<QPushButton>(QStringLiteral("webcam-refresh"));
    auto* message = f.find<QLabel>(QStringLiteral("webcam-refresh-message"));
    ASSERT_NE(refresh, nullptr);
    f.click(refresh);
    // Busy for a moment after the refresh: a second click starts nothing.
    EXPECT_TRUE(f.state->isRefreshingWebcamSetup());
    EXPECT_FALSE(refresh->isEnabled());
    EXPECT_EQ(message->text(), "Selected camera disappeared. Using default camera.");
    // Falling back means clearing the stored identifier, not picking another camera's. An empty
    // value stands for the default camera.
    EXPECT_EQ(f.state->recordingConfig().webcamDeviceID, std::nullopt);
    // Waits out the busy period; the button is disabled until then, and the next click would be
    // lost.
    ASSERT_TRUE(test::pumpEventsUntil([&] { return !f.state->isRefreshingWebcamSetup(); }));
    f.settle();
    EXPECT_TRUE(refresh->isEnabled());

    // The default camera is kept; the count follows the list.
    f.click(refresh);
    // The number of cameras depends on the machine, so the expected text is built from the current
    // list instead of being written out.
    const std::size_t cameras = f.state->webcamOptions().size();
    EXPECT_EQ(message->text().toStdString(), webcamRefreshMessage(true, cameras));
    ASSERT_TRUE(test::pumpEventsUntil([&] { return !f.state->isRefreshingWebcamSetup(); }));

    // A refused camera: the refresh says so and the webcam source is switched off.
    f.state->setIncludesWebcamSource(true);
    f.settle();
    // Changed after the webcam source is switched on, so the refresh is the step that meets the
    // refusal and has to switch the source off again.
    f.windowFixture.permissions->camera = false;
    f.click(f.find<QPushButton>(QStringLiteral("webcam-refresh")));
    // The refusal comes back from the permission check, later on a loaded machine.
    EXPECT_TRUE(test::pumpEventsUntil([&] {
        return f.state->webcamRefreshStatusMessage() ==
               std::optional<std::string>("Camera permission is needed to refresh the preview.");
    })) << f.state->webcamRefreshStatusMessage().value_or("(none)");
    EXPECT_FALSE(f.state->includesWebcamSource());
}

TEST(RecordingSettingsCard, IDEAutomationSwitchIsStoredAndReadAgainWhenTheTabOpens) {
    CardFixture f;
    f.open(RecordingSettingsTab::advanced);
    auto* chip = f.find<KelvarChip>(QStringLiteral("ide-automation-chip"));
    ASSERT_NE(chip, nullptr);
    // No editor is connected: nothing to update.
    EXPECT_EQ(chip->text(), "No editor connected");
    // The switch takes effect with no editor connected. It is stored for later, and the chip keeps
    // naming the missing editor and not the setting.
    f.click(f.toggle(QStringLiteral("Enable IDE Automation")));
    EXPECT_TRUE(f.state->ideAutomationEnabled());
    EXPECT_TRUE(f.windowFixture.settings->value(IDEAutomationSettings::key).toBool());
    EXPECT_EQ(f.find<KelvarChip>(QStringLiteral("ide-automation-chip"))->text(),
              "No editor connected");

    // Written straight to the store, past the state. The state learns of it only when the advanced
    // section opens again, so the detour through the capture tab is needed.
    f.windowFixture.settings->setValue(IDEAutomationSettings::key, false);
    f.open(RecordingSettingsTab::capture);
    f.open(RecordingSettingsTab::advanced);
    EXPECT_FALSE(f.state->ideAutomationEnabled());
    EXPECT_FALSE(f.toggle(QStringLiteral("Enable IDE Automation"))->isOn());
    saveCard(*f.card, QStringLiteral("settings-advanced"));
}

TEST(RecordingSettingsCard, BrowserAutomationSwitchMirrorsTheStoredFlag) {
    auto runtime = std::make_shared<ScriptedRuntime>();
    CardFixture f(runtime);
    f.open(RecordingSettingsTab::advanced);
    auto* chip = f.find<KelvarChip>(QStringLiteral("browser-automation-chip"));
    EXPECT_EQ(chip->text(), "Not installed");
    // Opening the section loads the record once, and that load is what tells the card whether
    // anything is installed.
    EXPECT_EQ(runtime->loads, 1);
    f.click(f.button(QStringLiteral("Download & Install")));
    // The scripted install finishes within the click, so the chip already shows the installed
    // state. It reads Disabled because installing does not switch the runtime on.
    EXPECT_EQ(f.find<KelvarChip>(QStringLiteral("browser-automation-chip"))->text(), "Disabled");
    EXPECT_FALSE(f.state->browserAutomationEnabled());
    EXPECT_NE(f.button(QStringLiteral("Remove")), nullptr);
    auto* message = f.find<QLabel>(QStringLiteral("browser-automation-message"));
    EXPECT_EQ(message->text(), "Browser Automation 24.13.0 is installed.");

    f.click(f.toggle(QStringLiteral("Enable Browser Automation")));
    EXPECT_EQ(runtime->setEnabledCalls, std::vector<bool>{true});
    EXPECT_TRUE(runtime->stored->enabled);
    EXPECT_EQ(f.find<KelvarChip>(QStringLiteral("browser-automation-chip"))->text(), "Enabled");
    EXPECT_TRUE(f.find<KelvarChip>(QStringLiteral("browser-automation-chip"))->isActive());

    // A window switch that differs from the stored flag takes the stored one when shown.
    f.open(RecordingSettingsTab::capture);
    // Only the record changes, with no load and no signal, so the state still says enabled until
    // the section is opened again.
    runtime->stored->enabled = false;
    f.open(RecordingSettingsTab::advanced);
    EXPECT_FALSE(f.state->browserAutomationEnabled());
    // The second entry comes from the window switch taking over the stored value: the change is
    // passed on to the manager as a request for false. It asks for what is stored already, so the
    // flag does not move.
    EXPECT_EQ(runtime->setEnabledCalls, (std::vector<bool>{true, false}));

    f.click(f.button(QStringLiteral("Remove")));
    EXPECT_EQ(f.find<KelvarChip>(QStringLiteral("browser-automation-chip"))->text(),
              "Not installed");
    EXPECT_EQ(f.find<QLabel>(QStringLiteral("browser-automation-message"))->text(),
              "Removed Browser Automation.");
}

TEST(RecordingSettingsCard, BrowserAutomationSwitchShowsOneStateWhateverFlipsIt) {
    auto runtime = std::make_shared<ScriptedRuntime>();
    // Stored before the card exists, so the first load reports an installed runtime that is off,
    // and the loop can start with expected set to false.
    runtime->stored =
        BrowserAutomationRuntimeDescriptor{"24.13.0", 1, "x86_64", "/bin/sh", false, {}};
    CardFixture f(runtime);
    f.open(RecordingSettingsTab::advanced);
    const std::vector<std::pair<const char*, std::function<void(KelvarPhysicalSlideToggle*)>>>
        inputs = {
            {"pointer",
             [](KelvarPhysicalSlideToggle* t) {
                 QTest::mouseClick(t, Qt::LeftButton, {}, t->rect().center());
             }},
            {"key",
             [](KelvarPhysicalSlideToggle* t) {
                 // Key events go by focus in normal use, so the switch is focused before the space
                 // bar is sent.
                 t->setFocus();
                 QTest::keyClick(t, Qt::Key_Space);
             }},
            {"accessibility action",
             [](KelvarPhysicalSlideToggle* t) {
                 auto* accessible = QAccessible::queryAccessibleInterface(t);
                 // The assertions in this function leave only the function itself. The switch is
                 // then not flipped, and the comparisons after the call fail as well.
                 ASSERT_NE(accessible, nullptr);
                 ASSERT_NE(accessible->actionInterface(), nullptr);
                 accessible->actionInterface()->doAction(
                     QAccessibleActionInterface::toggleAction());
             }},
        };
    bool expected = false;
    for (const auto& [name, flip] : inputs) {
        // Two rounds turn the switch on and back off, so each way of input begins from off, and
        // expected carries over from one to the next without being reset.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(std::string(name) + (round ? " back" : ""));
            auto* toggle = f.toggle(QStringLiteral("Enable Browser Automation"));
            ASSERT_NE(toggle, nullptr);
            flip(toggle);
            f.settle();
            expected = !expected;
            // Looked up again because the flip makes the card refresh, and the earlier pointer is
            // not relied on after that.
            toggle = f.toggle(QStringLiteral("Enable Browser Automation"));
            ASSERT_NE(toggle, nullptr);
            // Four places must tell the same: the switch, the window state, the stored record and
            // the chip. A flip handled twice would leave them unchanged or at odds with expected.
            EXPECT_EQ(toggle->isOn(), expected);
            EXPECT_EQ(f.state->browserAutomationEnabled(), expected);
            EXPECT_EQ(runtime->stored->enabled, expected);
            EXPECT_EQ(f.find<KelvarChip>(QStringLiteral("browser-automation-chip"))->text(),
                      expected ? "Enabled" : "Disabled");
        }
    }
}

TEST(RecordingSettingsCard, AnInstalledClientsRowNamesItsOwnRemoveCommand) {
    QTemporaryDir home;
    {
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement, before the installer looks for it.
        std::ofstream(home.filePath(QStringLiteral(".claude.json")).toStdString())
            << "{\"mcpServers\": {\"Vexelo\": {\"command\": \"/x\"}}}";
    }
    VexelMCPInstallEnvironment environment;
    environment.homeDirectory = home.path().toStdString();
    auto installer = std::make_shared<VexelMCPInstallManager>(std::move(environment));
    CardFixture f;
    // Put in after the card was built but before the advanced section is opened, so the section is
    // made with this installer and not with the unavailable one.
    f.card->environment().managers.mcpInstaller = installer;
    f.open(RecordingSettingsTab::capture);
    f.open(RecordingSettingsTab::advanced);
    // The registration is read in the background. The busy flag is awaited too, so that no other
    // client's check is still running when the rows are compared.
    ASSERT_TRUE(test::pumpEventsUntil([&] {
        return installer->claudeState.kind == VexelMCPClientInstallState::Kind::installed &&
               !installer->isBusy();
    }));
    f.card->refresh();
    f.settle();
    auto* claude = f.find<QLabel>(QStringLiteral("mcp-removal-Claude Code"));
    // The Codex label exists but is hidden, while Cursor has no such label at all. The checks
    // below keep these two cases apart.
    auto* codex = f.find<QLabel>(QStringLiteral("mcp-removal-Codex"));
    ASSERT_NE(claude, nullptr);
    ASSERT_NE(codex, nullptr);
    EXPECT_TRUE(claude->isVisibleTo(f.card.get()));
    EXPECT_EQ(claude->text(), "To remove it, run: claude mcp remove Vexelo -s user");
    // Codex has no registration to remove yet.
    EXPECT_FALSE(codex->isVisibleTo(f.card.get()));
    EXPECT_EQ(f.find<QLabel>(QStringLiteral("mcp-removal-Cursor")), nullptr);
    saveCard(*f.card, "agent-api-installed");
}

TEST(RecordingSettingsCard, ADownloadCanBeCancelledFromItsRow) {
    auto runtime = std::make_shared<ScriptedRuntime>();
    // Must be set before the button is clicked, because install looks at it once, on entry.
    runtime->holdInstall = true;
    CardFixture f(runtime);
    f.open(RecordingSettingsTab::advanced);
    f.click(f.button(QStringLiteral("Download & Install")));
    // The held install has returned without calling back, so the card shows the downloading state
    // for as long as the test needs.
    EXPECT_EQ(f.find<KelvarChip>(QStringLiteral("browser-automation-chip"))->text(), "Installing");
    saveCard(*f.find<QWidget>(QStringLiteral("browser-automation-card")), "runtime-downloading");
    f.click(f.button(QStringLiteral("Cancel")));
    EXPECT_EQ(f.find<KelvarChip>(QStringLiteral("browser-automation-chip"))->text(),
              "Not installed");
    EXPECT_EQ(f.find<QLabel>(QStringLiteral("browser-automation-message"))->text(),
              "The download was cancelled.");
    // Installing again is offered at once.
    EXPECT_NE(f.button(QStringLiteral("Download & Install")), nullptr);
}

TEST(RecordingSettingsCard, BrowserAutomationSwitchTakesTheFlagTheManagerReadsLater) {
    // An enabled runtime on record; the manager reads it off the main thread, after the row is
    // made.
    namespace fs = std::filesystem;
    // The manager is made before the fixture here, so the application it needs is set up by hand
    // first.
    test::recordingWindowApplication();
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folders.
    const fs::path home =
        fs::temp_directory_path() /
        ("vexelo-card-runtime-" + std::to_string(QCoreApplication::applicationPid()));
    const fs::path folder = browserAutomationDirectory(home) / "runtime-24.13.0-A";
    fs::create_directories(folder);
    // The refresh checks the node as the install did, so it is a real one: the machine's.
    const fs::path machineNode =
        QStandardPaths::findExecutable(QStringLiteral("node")).toStdString();
    ASSERT_FALSE(machineNode.empty()) << "node is not installed";
    // canonical follows links, so the real program is copied even if node is found through a link.
    // Overwriting allows for a folder left behind by an earlier run with the same process id.
    fs::copy_file(fs::canonical(machineNode), folder / "node",
                  fs::copy_options::overwrite_existing);
    // node prints its version with a leading v and a line end, such as v24.13.0. substr(1) drops
    // the v here, and trimmed removes the line end where the value is used.
    const std::string version =
        runProcessWithTimeLimit(machineNode.string(), {"--version"}, std::chrono::seconds(10))
            .standardOutput.substr(1);
    // The descriptor and the environment get the same machine name, so the recorded runtime
    // matches the machine it is checked on.
    utsname names{};
    ::uname(&names);
    const std::string machine = names.machine;
    // The record must agree with the files: the path and digest are those of the copied node, and
    // the version is the one it prints. The true in it is the enabled flag that the card is
    // expected to take over.
    std::ofstream(browserAutomationDescriptorPath(home)) << browserAutomationDescriptorText(
        {QString::fromStdString(version).trimmed().toStdString(), 1, machine,
         (folder / "node").string(), true, Date{1}, sha256Hex(folder / "node")});
    BrowserAutomationRuntimeEnvironment environment;
    environment.home = home;
    environment.runtimeVersion = QString::fromStdString(version).trimmed().toStdString();
    environment.architecture = [machine] { return machine; };
    auto runtime = std::make_shared<InstallingBrowserAutomationRuntimeManager>(environment);
    {
        CardFixture f(runtime);
        f.open(RecordingSettingsTab::advanced);
        // The state is awaited first and the switch after it, since the switch is redrawn from the
        // state. The switch is looked up on each try, because the row may not be there yet.
        ASSERT_TRUE(test::pumpEventsUntil([&] { return f.state->browserAutomationEnabled(); }));
        ASSERT_TRUE(test::pumpEventsUntil([&] {
            auto* toggle = f.toggle(QStringLiteral("Enable Browser Automation"));
            return toggle && toggle->isOn();
        }));
        // Taking the stored flag writes nothing back.
        EXPECT_EQ(runtime->lastMessage, std::nullopt);
    }
    // The fixture, which shares the manager, ended with the block above. Letting go of it here
    // ends its use of the folder before the folder is deleted.
    runtime.reset();
    fs::remove_all(home);
}

TEST(RecordingSettingsCard, AgentAPICopiesTheConfigurationsAndReportsWhatCannotBeInstalled) {
    CardFixture f;
    f.open(RecordingSettingsTab::advanced);
    f.click(f.button(QStringLiteral("Copy Codex MCP Config")));
    f.click(f.button(QStringLiteral("Copy Helper Path")));
    ASSERT_EQ(f.copied.size(), 2u);
    // The same path is copied in two forms. Inside the TOML string the double quotes are escaped
    // and the apostrophe is left as it is; the helper path is copied unchanged.
    EXPECT_EQ(f.copied[0], "[mcp_servers.Vexelo]\ncommand = \"/opt/it's \\\"here\\\"/VexelMCP\"");
    EXPECT_EQ(f.copied[1], "/opt/it's \"here\"/VexelMCP");

    // Nothing is installed; Cursor is not found, so its button is off.
    auto* claude = f.find<QLabel>(QStringLiteral("mcp-status-Claude Code"));
    EXPECT_EQ(claude->text(), "Install Vexelo for every Claude Code project.");
    // Found by accessible name, because the visible title does not say which client a button
    // belongs to.
    auto* cursorButton = [&]() -> QPushButton* {
        for (auto* b : f.card->findChildren<QPushButton*>())
            if (b->accessibleName() == "Install for Cursor") return b;
        return nullptr;
    }();
    ASSERT_NE(cursorButton, nullptr);
    EXPECT_FALSE(cursorButton->isEnabled());
    // The helper path does not exist here: an install says so, in the warning colour's text.
    for (auto* b : f.card->findChildren<QPushButton*>())
        if (b->accessibleName() == "Install for Claude Code") f.click(b);
    // The label was fetched before the click and is read again here, so the row has to update its
    // text in place.
    EXPECT_EQ(claude->text(),
              "Could not install for Claude Code: The bundled MCP helper is missing.");
}

TEST(RecordingSettingsCard, EditorCardsShareTheirTroubleshootingAndCopyAQuotedCommand) {
    // A home folder with VS Code's extension 1.2.0 on disk and Cursor's folder without its
    // tool; VS Code's tool on the search path; a shipped package whose name holds a quote.
    QTemporaryDir scratch;
    const std::filesystem::path root = scratch.path().toStdString();
    // Creates the parent folders first, since opening a stream does not create them. The temporary
    // stream closes the file before the function returns.
    const auto write = [](const std::filesystem::path& path, const std::string& text) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    };
    write(root / "home/.vscode/extensions/extensions.json",
          R"([{"identifier":{"id":"vexelo.vexelo"},"version":"1.2.0"}])");
    std::filesystem::create_directories(root / "home/.cursor/extensions");
    write(root / "bin/code", "#!/bin/sh\n");
    // The tool is looked for as a program, so the file needs the right to be executed and not just
    // to exist.
    std::filesystem::permissions(root / "bin/code", std::filesystem::perms::owner_all);
    write(root / "share/VexelExtension/vexelo-extension-bundle.json",
          R"({"bundleVersion":"1.2.0","vsixFileName":"it's.vsix"})");
    write(root / "share/VexelExtension/it's.vsix", "");
    // The manager has to exist before the fixture, yet its copy callback writes into the fixture.
    // The callback holds a reference to this pointer, which is filled in right after the fixture
    // is built and before anything is copied.
    CardFixture* fixture = nullptr;
    EditorExtensionEnvironment environment;
    environment.places = {root / "home", {root / "bin"}};
    environment.resourcesDirectory = root / "share";
    environment.privateFolderParent = root / "run";
    environment.copyText = [&fixture](const std::string& text) {
        fixture->copied.push_back(QString::fromStdString(text));
    };
    auto manager = std::make_shared<VexelExtensionManager>(std::move(environment));
    CardFixture f(nullptr, manager);
    fixture = &f;
    f.open(RecordingSettingsTab::advanced);
    // The folders are searched in the background, so the cards are compared only after the search
    // has ended.
    ASSERT_TRUE(test::pumpEventsUntil([&] { return !manager->isRefreshing; }));
    f.settle();
    ASSERT_NE(f.find(QStringLiteral("editor-extension-vscode")), nullptr);
    ASSERT_NE(f.find(QStringLiteral("editor-extension-cursor")), nullptr);
    // An editor found neither by its folder nor by its tool gets no card.
    EXPECT_EQ(f.find(QStringLiteral("editor-extension-devin")), nullptr);
    // Collects the chips of one editor's card by its object name. The card must exist, which the
    // checks above have made sure of.
    auto chipsOf = [&](const char* id) {
        QStringList texts;
        for (auto* chip : f.find(QString::fromUtf8(id))->findChildren<KelvarChip*>())
            texts << chip->text();
        return texts;
    };
    EXPECT_EQ(chipsOf("editor-extension-vscode"), QStringList{"On disk"});
    EXPECT_EQ(chipsOf("editor-extension-cursor"), QStringList{"Detected"});

    // The command buttons stay hidden until troubleshooting is opened. One click then opens it for
    // both cards, which is why two buttons are counted below.
    EXPECT_EQ(f.button(QStringLiteral("Copy Install Command")), nullptr);
    f.click(f.button(QStringLiteral("Advanced Troubleshooting")));
    EXPECT_TRUE(f.state->showsExtensionTroubleshooting());
    int copyButtons = 0;
    QPushButton* vscodeCopy = nullptr;
    for (auto* button : f.card->findChildren<QPushButton*>())
        if (button->text() == "Copy Install Command" && button->isVisibleTo(f.card.get())) {
            ++copyButtons;
            // Both buttons have the same text, so the card around each one tells whose it is. Only
            // VS Code has a tool on the search path, so the other must be disabled.
            if (f.find(QStringLiteral("editor-extension-vscode"))->isAncestorOf(button))
                vscodeCopy = button;
            else
                EXPECT_FALSE(button->isEnabled()) << "Cursor has no command-line tool";
        }
    EXPECT_EQ(copyButtons, 2);
    ASSERT_NE(vscodeCopy, nullptr);
    EXPECT_NE(f.button(QStringLiteral("Reinstall")), nullptr);
    f.click(vscodeCopy);
    ASSERT_TRUE(test::pumpEventsUntil([&] { return manager->lastInstallMessage.has_value(); }));
    ASSERT_EQ(f.copied.size(), 1u);
    // Paths stand in single quotes, and an apostrophe inside is written by closing the quote,
    // adding an escaped apostrophe and opening it again: it's.vsix becomes 'it'\''s.vsix'. $HOME
    // and $tmpdir stand in double quotes instead, because the shell has to fill them in when the
    // command is run.
    EXPECT_EQ(f.copied[0].toStdString(),
              "tmpdir=$(mktemp -d) && '" + (root / "bin/code").string() +
                  "' --user-data-dir \"$tmpdir\" --extensions-dir \"$HOME/.vscode/extensions\" "
                  "--install-extension '" +
                  (root / "share/VexelExtension/it").string() +
                  "'\\''s.vsix' --force; rm -rf \"$tmpdir\"");
    EXPECT_EQ(manager->lastInstallMessage, "Copied VS Code install command to the clipboard.");

    // Reinstalling runs VS Code's tool; the card shows the outcome once the folder lists it.
    f.click(f.button(QStringLiteral("Reinstall")));
    ASSERT_TRUE(test::pumpEventsUntil([&] {
        return manager->lastInstallMessage == "Installed Vexelo 1.2.0 in VS Code." &&
               !manager->activeEditorOperationID;
    }));
    f.settle();
    bool shown = false;
    for (auto* label : f.card->findChildren<QLabel*>())
        shown = shown || (label->text() == "Installed Vexelo 1.2.0 in VS Code." &&
                          label->isVisibleTo(f.card.get()));
    EXPECT_TRUE(shown);
    saveCard(*f.card, QStringLiteral("editor-extension-cards"));
}

// A found browser's row asks the user to enable the extension only where one can be had, and
// says it is not published where none can; the refresh's line speaks of installing it only then.
TEST(RecordingSettingsCard, TheBrowserRowAsksForTheExtensionOnlyWhereOneCanBeHad) {
    // Each case fixes what can be offered: a store listing, an unpacked folder or neither. offered
    // is true as soon as one of the two exists, and it decides between the two families of texts.
    const struct {
        const char* name;
        std::optional<std::string> listing, folder;
        bool offered;
        const char* refreshed;
    } cases[] = {
        {"nothing to offer", {}, {}, false, "Browser status refreshed for Chromium."},
        {"the unpacked extension",
         {},
         "/src/browser-extension/chrome",
         true,
         "Browser status refreshed for Chromium. If you just installed the Chromium extension, "
         "reload an existing Chromium tab or open a new page, then interact with it to connect."},
        {"the listing",
         "https://store.example/vexelo",
         {},
         true,
         "Browser status refreshed for Chromium. If you just installed the Chromium extension, "
         "reload an existing Chromium tab or open a new page, then interact with it to connect."},
    };
    const QString enable = QStringLiteral(
        "Enable the Vexelo extension in Chromium to enrich browser recordings with interaction "
        "context.");
    const QString unpublished = QStringLiteral(
        "The Chromium extension isn't published yet. It'll be installable right here as soon as "
        "it's live.");
    // The manager's first look answers through the event loop.
    test::recordingWindowApplication();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BrowserExtensionEnvironment environment;
        environment.findBrowsers = [] {
            return std::map<BrowserTelemetryBrowser, std::string>{
                {BrowserTelemetryBrowser::chrome, "/usr/bin/chromium"}};
        };
        // Each function keeps its own copy of the case's value. The listing is returned for any
        // key asked, so the test does not depend on a key's name.
        environment.bundleValue = [listing = c.listing](const std::string&) { return listing; };
        environment.developmentFolder = [folder = c.folder] { return folder; };
        auto browsers = std::make_shared<BrowserExtensionManager>(std::move(environment));
        // The browser search must be over before the card is built, so that the row is made for a
        // browser already found.
        ASSERT_TRUE(test::pumpEventsUntil([&] { return !browsers->isBusy(); }));
        CardFixture f(nullptr, nullptr, browsers);
        // The listening text appears only with a running listener, so the bridge is started and
        // its readiness awaited before the labels are read.
        f.windowFixture.browserBridge->start();
        f.open(RecordingSettingsTab::advanced);
        ASSERT_TRUE(
            test::pumpEventsUntil([&] { return f.windowFixture.browserBridge->listenerReady(); }));
        f.settle();
        QWidget* card = f.find(QStringLiteral("browser-telemetry-card"));
        ASSERT_NE(card, nullptr);
        // Collects the visible, non-empty labels of this card only. It is called again after the
        // refresh, because the first list is a copy of the texts.
        const auto shownTexts = [&] {
            QStringList texts;
            for (auto* label : card->findChildren<QLabel*>())
                if (label->isVisibleTo(f.card.get()) && !label->text().isEmpty())
                    texts << label->text();
            return texts;
        };
        QStringList texts = shownTexts();
        EXPECT_TRUE(texts.contains("Chromium Browser")) << texts.join(" | ").toStdString();
        // Exactly one of the two sentences may appear. The short listening text goes with the
        // unpublished one, because otherwise a request to enable the extension would follow it.
        EXPECT_EQ(texts.contains(enable), c.offered) << texts.join(" | ").toStdString();
        EXPECT_EQ(texts.contains(unpublished), !c.offered) << texts.join(" | ").toStdString();
        EXPECT_EQ(texts.contains(QStringLiteral(
                      "Vexelo is listening on localhost for browser telemetry extensions.")),
                  !c.offered)
            << texts.join(" | ").toStdString();
        // The title of the install button varies with what is offered, so it is found as the
        // button that is not the refresh button.
        QPushButton* install = nullptr;
        for (auto* button : card->findChildren<QPushButton*>())
            if (button->text() != QStringLiteral("Refresh Browser Status")) install = button;
        ASSERT_NE(install, nullptr);
        EXPECT_EQ(install->isEnabled(), c.offered);
        // Nothing was refreshed yet, so nothing says so.
        EXPECT_FALSE(texts.join(" ").contains(QStringLiteral("refreshed")));

        f.click(f.button(QStringLiteral("Refresh Browser Status")));
        // The message is set when the new search is done, so its presence marks the end of the
        // refresh.
        ASSERT_TRUE(test::pumpEventsUntil([&] { return browsers->lastStatusMessage.has_value(); }));
        f.settle();
        texts = shownTexts();
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.refreshed)))
            << texts.join(" | ").toStdString();
        if (!c.offered) saveCard(*card, QStringLiteral("browser-row-unpublished"));
    }
}

// The editors section ends with a line only when no editor was found, and that line names the
// editors it looked for and what for: it stands below the demo skill's install buttons, which
// stay on whatever was found, since they copy a file into an agent's folder.
TEST(RecordingSettingsCard, TheNoEditorLineNamesTheEditorsAndStandsOnlyWithoutCards) {
    const struct {
        const char* name;
        std::vector<std::string> folders;
        QStringList cards;
    } cases[] = {
        {"nothing found", {}, {}},
        {"Cursor's folder", {".cursor/extensions"}, {"cursor"}},
        {"VS Code's and Cursor's folders",
         {".vscode/extensions", ".cursor/extensions"},
         {"cursor", "vscode"}},
    };
    // The exact wording is checked once here; the loop then uses the same string to find the line
    // on the card.
    const QString line = QString::fromStdString(noEditorFoundText());
    EXPECT_EQ(line.toStdString(),
              "No supported editor (Cursor, VS Code or Devin) detected yet: there is no editor to "
              "install the Vexelo editor extension in.");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir scratch;
        const std::filesystem::path root = scratch.path().toStdString();
        for (const std::string& folder : c.folders)
            std::filesystem::create_directories(root / "home" / folder);
        // An empty folder serves as the search path, so an editor can be found only by its folder
        // under home.
        std::filesystem::create_directories(root / "bin");
        EditorExtensionEnvironment environment;
        environment.places = {root / "home", {root / "bin"}};
        environment.resourcesDirectory = root / "share";
        environment.privateFolderParent = root / "run";
        auto manager = std::make_shared<VexelExtensionManager>(std::move(environment));
        CardFixture f(nullptr, manager);
        f.open(RecordingSettingsTab::advanced);
        ASSERT_TRUE(test::pumpEventsUntil([&] { return !manager->isRefreshing; }));
        f.settle();

        QWidget* editors = f.find(QStringLiteral("editor-extension-cards"));
        ASSERT_NE(editors, nullptr);
        QStringList cards;
        // The names are tried in a fixed order, so the expected lists must be in this order as
        // well: cursor before vscode, although that case creates the folders the other way round.
        for (const char* id : {"cursor", "vscode", "devin"})
            if (f.find(QStringLiteral("editor-extension-") + QString::fromUtf8(id))) cards << id;
        EXPECT_EQ(cards, c.cards);
        // Searched only inside the editors section, so the same sentence elsewhere on the card
        // would not count.
        bool lineShown = false;
        for (auto* label : editors->findChildren<QLabel*>())
            lineShown = lineShown || (label->text() == line && label->isVisibleTo(f.card.get()));
        EXPECT_EQ(lineShown, c.cards.isEmpty());

        QWidget* skill = f.find(QStringLiteral("agent-skill-card"));
        ASSERT_NE(skill, nullptr);
        // Hidden and disabled buttons are left out, so the list also proves that the three install
        // buttons can be used, with or without an editor.
        QStringList skillButtons;
        for (auto* button : skill->findChildren<QPushButton*>())
            if (button->isVisibleTo(f.card.get()) && button->isEnabled())
                skillButtons << button->text();
        EXPECT_EQ(skillButtons, (QStringList{"Install", "Install", "Install"}));
        if (c.cards.isEmpty()) saveCard(*f.card, QStringLiteral("settings-no-editor"));
    }
}

TEST(RecordingSettingsMenu, ThemeListMarksTheCurrentThemeAndPicksAnother) {
    test::recordingWindowApplication();
    KelvarThemeStore store(false, KelvarThemeID::iceBlue);
    QWidget owner;
    QMenu menu;
    int shown = 0;
    fillRecordingSettingsMenu(menu, store, &owner, [&shown] { ++shown; });
    QStringList titles;
    // Separators have no text and are skipped. The current theme has a check mark, and the others
    // have two spaces in its place.
    for (QAction* action : menu.actions())
        if (!action->text().isEmpty()) titles << action->text();
    // The ampersand is doubled so the menu shows it rather than underlining the next letter.
    EXPECT_EQ(titles, (QStringList{"Setup && Permissions", "Theme", "  Midnight Neon",
                                   "  Graphite Lime", "  Rose Terminal", "✓ Ice Blue"}));
    QSignalSpy changes(&store, &KelvarThemeStore::selectedThemeIDChanged);
    // The current theme is picked first and another one right after it. The first pick changes
    // nothing and the second does, so one change signal is expected in total. The front action is
    // the setup entry, which calls the function given to the menu.
    menu.findChild<QAction*>(QStringLiteral("iceBlue"))->trigger();
    menu.findChild<QAction*>(QStringLiteral("roseTerminal"))->trigger();
    menu.actions().front()->trigger();
    // Both take effect one turn of the event loop later.
    EXPECT_EQ(store.selectedThemeID(), KelvarThemeID::iceBlue);
    EXPECT_EQ(shown, 0);
    // Runs the delayed actions. The checks before it show that nothing happened during the
    // triggers themselves, and those after it show the results.
    CardFixture::settle();
    EXPECT_EQ(store.selectedThemeID(), KelvarThemeID::roseTerminal);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(shown, 1);
}

TEST(RecordingSettingsMicCheck, HearsThePrivateSoundServersMicrophone) {
    if (!test::PulseAudioServer::isInstalled()) GTEST_SKIP() << "PulseAudio is not installed";
    // Started before the fixture and declared ahead of it, so the server is already there when the
    // card's audio parts are made and is stopped only after they are gone.
    auto pulse = test::PulseAudioServer::start(true);
    ASSERT_NE(pulse, nullptr);
    CardFixture f;
    bool setUp = false;
    // Setup reports back through a callback, which sets a local flag. The wait below must succeed
    // before the audio section is opened.
    f.state->runInitialSetup([&setUp] { setUp = true; });
    ASSERT_TRUE(test::pumpEventsUntil([&] { return setUp; }, std::chrono::seconds(10)));
    f.state->setStartStep(ContentStartStep::recordingSetup);
    f.open(RecordingSettingsTab::audio);
    // The check row is part of the section from the start but hidden until the microphone is
    // switched on.
    EXPECT_EQ(f.find(QStringLiteral("mic-check"))->isVisibleTo(f.card.get()), false);
    f.click(f.toggle(QStringLiteral("Microphone")));
    ASSERT_TRUE(f.state->includesMicrophoneSource());
    auto* word = f.find<QLabel>(QStringLiteral("mic-check-word"));
    auto* sentence = f.find<QLabel>(QStringLiteral("mic-check-sentence"));
    ASSERT_NE(word, nullptr);
    EXPECT_TRUE(f.find(QStringLiteral("mic-check"))->isVisibleTo(f.card.get()));
    // The sine source plays at half of full scale, well over the threshold.
    const bool heard = test::pumpEventsUntil([&] { return word->text() == "Signal detected"; },
                                             std::chrono::seconds(10));
    // On a failure, the permission, the idle flag and the level are printed, which helps to tell a
    // refused microphone from a silent one.
    EXPECT_TRUE(heard) << word->text().toStdString() << ": " << sentence->text().toStdString()
                       << " mic permission " << int(f.state->permissionsCoordinator().microphone())
                       << " idle " << f.state->microphoneLevelIsIdle() << " level "
                       << f.state->microphoneLevel();
    EXPECT_TRUE(sentence->text().endsWith(" is receiving audio."))
        << sentence->text().toStdString();
    auto* meter = f.find(QStringLiteral("mic-level-meter"));
    EXPECT_TRUE(meter->accessibleDescription().endsWith(" percent, Signal detected"));
    saveCard(*f.card, QStringLiteral("settings-audio"));

    // Off again: the check is gone and the meter stops (no level comes any more).
    f.click(f.toggle(QStringLiteral("Microphone")));
    EXPECT_FALSE(f.find(QStringLiteral("mic-check"))->isVisibleTo(f.card.get()));
    // The condition can never hold, so this simply runs the event loop for half a second. A level
    // still on its way would arrive in that time and make the next check fail.
    test::pumpEventsUntil([] { return false; }, std::chrono::milliseconds(500));
    EXPECT_EQ(f.state->microphoneLevel(), 0.0f);
    EXPECT_EQ(f.state->microphoneLevelStatus(), MicrophoneLevelMonitorStatus::idle());
}

}  // namespace recordingsettingscardtests
}  // namespace vexelo
