// The capture, audio, webcam and performance tabs.

#include <QComboBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <cmath>

#include "Vexelo/App/RecordingSettings/RecordingSettingsTexts.h"
#include "Vexelo/App/RecordingSettings/Views/RecordingSettingsCard.h"
#include "Vexelo/Automation/Import/PerformancePolicyStore.h"
#include "Vexelo/Capture/Sources/CaptureSourceProvider.h"
#include "Vexelo/UI/Kit/KelvarPhysicalControlBody.h"
#include "Vexelo/UI/Kit/KelvarPhysicalSegmentedPicker.h"
#include "Vexelo/UI/Kit/KelvarSlider.h"
#include "Vexelo/UI/Kit/KelvarSymbols.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

template <class Edit>
void editConfig(RecordingWindowState& state, Edit edit) {
    RecordingConfig config = state.recordingConfig();
    edit(config);
    state.setRecordingConfig(std::move(config));
}

QWidget* settingsColumn(int spacing, std::vector<QWidget*> pieces) {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* piece : pieces) {
        piece->setParent(column);
        layout->addWidget(piece);
    }
    return column;
}

QColor KelvarPalette::*micTintField(MicCheckTint tint) {
    switch (tint) {
        case MicCheckTint::warning:
            return &KelvarPalette::warning;
        case MicCheckTint::focusRing:
            return &KelvarPalette::focusRing;
        case MicCheckTint::controlActive:
            return &KelvarPalette::controlActive;
        case MicCheckTint::textMuted:
            return &KelvarPalette::textMuted;
    }
    return &KelvarPalette::textMuted;
}

// The mic check's box, outlined in the status colour.
class MicCheckFrame : public QFrame {
public:
    std::function<MicCheckTint()> tint;

protected:
    void paintEvent(QPaintEvent*) override {
        const KelvarPalette& theme = kelvarTheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.4, 0.4, -0.4, -0.4), 10, 10);
        painter.fillPath(path, kelvarColorAtOpacity(theme.surfacePrimary, 0.16));
        painter.setPen(QPen(kelvarColorAtOpacity(theme.*micTintField(tint()), 0.18), 0.75));
        painter.drawPath(path);
    }
};

// The level meter: a track and a lit capsule of the level's share, at least 4 points wide.
class MicLevelMeter : public QWidget {
public:
    std::function<float()> level;
    std::function<MicCheckTint()> tint;
    MicLevelMeter() {
        setFixedHeight(8);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(QStringLiteral("Microphone level"));
    }
    double litWidth() const { return micLevelBarWidth(level(), width()); }

protected:
    void paintEvent(QPaintEvent*) override {
        const KelvarPalette& theme = kelvarTheme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double h = height();
        QPainterPath track;
        track.addRoundedRect(QRectF(0, 0, width(), h), h / 2, h / 2);
        painter.fillPath(track, kelvarColorAtOpacity(theme.surfacePrimary, 0.28));
        QPainterPath lit;
        lit.addRoundedRect(QRectF(0, 0, std::min(litWidth(), double(width())), h), h / 2, h / 2);
        painter.fillPath(lit, kelvarColorAtOpacity(theme.*micTintField(tint()), 0.88));
    }
};

class SettingsSymbolView : public QWidget {
public:
    std::function<QString()> symbol;
    std::function<QColor KelvarPalette::*()> color;
    SettingsSymbolView() { setFixedSize(16, 14); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintKelvarSymbol(painter, QRectF(1, 0, 14, 14), symbol(), kelvarTheme(this).*color());
    }
};

// A picker over optional ids: `entries` gives (title, id) pairs, the first standing for none.
QComboBox* optionalIDPicker(
    SettingsRefreshList& refresh, const QString& label,
    std::function<std::vector<std::pair<QString, std::optional<std::string>>>()> entries,
    std::function<std::optional<std::string>()> get,
    std::function<void(std::optional<std::string>)> set) {
    auto* picker = new QComboBox;
    picker->setAccessibleName(label);
    auto shown = std::make_shared<std::vector<std::pair<QString, std::optional<std::string>>>>();
    auto update = [picker, entries, get, shown] {
        const auto now = entries();
        if (now != *shown) {
            QSignalBlocker block(picker);
            picker->clear();
            for (const auto& entry : now) picker->addItem(entry.first);
            *shown = now;
        }
        const auto selected = get();
        int index = -1;
        for (std::size_t i = 0; i < shown->size(); ++i)
            if ((*shown)[i].second == selected) index = static_cast<int>(i);
        if (picker->currentIndex() != index) {
            QSignalBlocker block(picker);
            picker->setCurrentIndex(index);
        }
    };
    update();
    QObject::connect(picker, &QComboBox::activated, picker, [shown, set](int index) {
        if (index >= 0 && static_cast<std::size_t>(index) < shown->size())
            set((*shown)[static_cast<std::size_t>(index)].second);
    });
    refresh.push_back(update);
    return picker;
}

KelvarSlider* configSlider(SettingsRefreshList& refresh, RecordingWindowState& state,
                           SettingsSliderRange range, std::function<double()> get,
                           std::function<void(RecordingConfig&, double)> set) {
    auto* slider = new KelvarSlider(range.minimum, range.maximum, KelvarControlSize::mini);
    slider->setValue(get());
    QObject::connect(slider, &KelvarSlider::valueChanged, slider, [&state, set](double value) {
        editConfig(state, [&](RecordingConfig& config) { set(config, value); });
    });
    refresh.push_back([slider, get] {
        if (!slider->isDragging() && slider->value() != get()) slider->setValue(get());
    });
    return slider;
}

}  // namespace

QWidget* buildCaptureSettings(RecordingSettingsCard& card, SettingsRefreshList& refresh) {
    RecordingWindowState& state = card.state();
    // Frame rate.
    auto* picker = new KelvarPhysicalSegmentedPicker(
        {{QStringLiteral("30 fps"), {}, {}}, {QStringLiteral("60 fps"), {}, {}}},
        KelvarPhysicalSegmentedPicker::LayoutPreset::fill, 32, 2, 10);
    picker->setAccessibleName(QStringLiteral("Frame Rate"));
    auto showRate = [picker, &state] {
        const auto rate = state.recordingConfig().frameRate;
        picker->setSelectedIndex(rate == 30 ? 0 : rate == 60 ? 1 : -1);
    };
    showRate();
    refresh.push_back(showRate);
    QObject::connect(picker, &KelvarPhysicalSegmentedPicker::optionPicked, picker,
                     [&state](int index) {
                         editConfig(state, [index](RecordingConfig& config) {
                             config.frameRate = index == 0 ? 30 : 60;
                         });
                     });
    auto* frameRate = settingsColumn(
        8, {settingsLabel(QStringLiteral("Frame Rate"), SettingsFont::captionSemibold,
                          &KelvarPalette::textSecondary),
            picker});

    auto* retina = settingsToggleRow(
        refresh, QStringLiteral("Retina"),
        [&state] { return state.recordingConfig().captureRetina; },
        [&state](bool on) { editConfig(state, [on](auto& c) { c.captureRetina = on; }); });
    auto* countdown = settingsToggleRow(
        refresh, QStringLiteral("Countdown"),
        [&state] { return state.recordingCountdownEnabled(); },
        [&state](bool on) { state.setRecordingCountdownEnabled(on); });
    auto* sourceLine = settingsLiveLabel(
        refresh, SettingsFont::caption,
        [&state] {
            std::optional<std::string> selectedTitle;
            if (state.selectedSource()) selectedTitle = state.selectedSource()->title;
            return QString::fromStdString(captureSourceLine(
                state.selectedSourceMode(),
                areaSelectionSummary(state.selectedArea(), state.sourceProvider().displays()),
                selectedTitle));
        },
        [] { return &KelvarPalette::textSecondary; }, true);
    sourceLine->setObjectName(QStringLiteral("capture-source-line"));
    auto* toggles = settingsColumn(10, {retina, countdown, sourceLine});

    auto* autoZoom = new SettingsFeatureToggleRow(
        refresh, QStringLiteral("Auto Zoom"),
        QStringLiteral("Generate camera moves from sustained activity and semantic context."),
        QStringLiteral("viewfinder"), [&state] { return state.recordingConfig().autoZoomEnabled; },
        [&state](bool on) { editConfig(state, [on](auto& c) { c.autoZoomEnabled = on; }); });
    auto* autoSpotlight = new SettingsFeatureToggleRow(
        refresh, QStringLiteral("Auto Spotlight"),
        QStringLiteral("Highlight brief browser interactions that do not need a camera move."),
        QStringLiteral("scope"), [&state] { return state.recordingConfig().autoSpotlightEnabled; },
        [&state](bool on) { editConfig(state, [on](auto& c) { c.autoSpotlightEnabled = on; }); });
    auto* automatic = settingsColumn(
        8, {settingsLabel(QStringLiteral("Automatic Editing"), SettingsFont::captionSemibold,
                          &KelvarPalette::textSecondary),
            autoZoom, autoSpotlight});
    return settingsColumn(12, {frameRate, toggles, new SettingsDivider, automatic});
}

QWidget* buildAudioSettings(RecordingSettingsCard& card, SettingsRefreshList& refresh) {
    RecordingWindowState& state = card.state();
    auto* system = new SettingsFeatureToggleRow(
        refresh, QStringLiteral("System Audio"), QStringLiteral("Capture app and device output."),
        QStringLiteral("speaker.wave.2.fill"),
        [&state] { return state.includesSystemAudioSource(); },
        [&state](bool on) { state.setIncludesSystemAudioSource(on); });
    auto* microphone = new SettingsFeatureToggleRow(
        refresh, QStringLiteral("Microphone"),
        QStringLiteral("Record your voice from a microphone input."), QStringLiteral("mic.fill"),
        [&state] { return state.includesMicrophoneSource(); },
        [&state](bool on) { state.setIncludesMicrophoneSource(on); });

    auto* picker = optionalIDPicker(
        refresh, QStringLiteral("Microphone"),
        [&state] {
            std::vector<std::pair<QString, std::optional<std::string>>> entries{
                {QStringLiteral("Default Mic"), std::nullopt}};
            for (const auto& option : state.microphoneOptions())
                entries.emplace_back(QString::fromStdString(option.name), option.id);
            return entries;
        },
        [&state] { return state.recordingConfig().microphoneDeviceID; },
        [&state](std::optional<std::string> id) {
            editConfig(state, [&](RecordingConfig& config) {
                config.microphoneDisplayName =
                    recordedMicrophoneName(id, state.microphoneOptions());
                config.microphoneDeviceID = std::move(id);
            });
        });
    auto* pickerColumn = settingsColumn(
        6, {settingsLabel(QStringLiteral("Microphone"), SettingsFont::captionSemibold,
                          &KelvarPalette::textSecondary),
            picker});

    auto presentation = [&state] {
        return micCheckPresentation(state.microphoneLevelStatus(), state.microphoneLevel());
    };
    auto tint = [presentation] { return presentation().tint; };
    auto* panel = new MicCheckFrame;
    panel->setObjectName(QStringLiteral("mic-check"));
    panel->tint = tint;
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(10, 10, 10, 10);
    panelLayout->setSpacing(8);
    auto* symbol = new SettingsSymbolView;
    symbol->symbol = [presentation] { return QString::fromStdString(presentation().symbol); };
    symbol->color = [presentation] { return micTintField(presentation().tint); };
    auto* word = settingsLiveLabel(
        refresh, SettingsFont::caption2Semibold,
        [presentation] { return QString::fromStdString(presentation().word); },
        [presentation] { return micTintField(presentation().tint); }, false);
    word->setObjectName(QStringLiteral("mic-check-word"));
    auto* header = new QWidget;
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(8);
    headerLayout->addWidget(symbol);
    headerLayout->addWidget(settingsLabel(
        QStringLiteral("Mic Check"), SettingsFont::captionSemibold, &KelvarPalette::textPrimary));
    headerLayout->addStretch();
    headerLayout->addSpacing(8);
    headerLayout->addWidget(word);
    panelLayout->addWidget(header);
    auto* meter = new MicLevelMeter;
    meter->setObjectName(QStringLiteral("mic-level-meter"));
    meter->level = [&state] { return state.microphoneLevel(); };
    meter->tint = tint;
    panelLayout->addWidget(meter);
    auto* sentence = settingsLiveLabel(
        refresh, SettingsFont::caption,
        [presentation] { return QString::fromStdString(presentation().sentence); },
        [] { return &KelvarPalette::textSecondary; }, true);
    sentence->setObjectName(QStringLiteral("mic-check-sentence"));
    panelLayout->addWidget(sentence);
    refresh.push_back([&state, meter, symbol, panel] {
        meter->setAccessibleDescription(QString::fromStdString(
            micCheckAccessibilityValue(state.microphoneLevelStatus(), state.microphoneLevel())));
        meter->update();
        symbol->update();
        panel->update();
    });
    refresh.back()();

    auto* micDetails = settingsColumn(10, {pickerColumn, panel});
    auto showDetails = [micDetails, &state] {
        micDetails->setVisible(state.includesMicrophoneSource());
    };
    showDetails();
    refresh.push_back(showDetails);
    auto* column = settingsColumn(14, {system, microphone, micDetails});
    // The tour's audio step points at these switches.
    setPhysicalControlTutorialAnchorID(column, QStringLiteral("audioToggles"));
    return column;
}

QWidget* buildWebcamSettings(RecordingSettingsCard& card, SettingsRefreshList& refresh) {
    RecordingWindowState& state = card.state();
    auto* enable = new SettingsFeatureToggleRow(
        refresh, QStringLiteral("Enable Webcam"),
        QStringLiteral("Add a picture-in-picture camera overlay to the recording."),
        QStringLiteral("camera.fill"), [&state] { return state.includesWebcamSource(); },
        [&state](bool on) { state.setIncludesWebcamSource(on); });

    // Device settings.
    auto* visible = settingsToggleRow(
        refresh, QStringLiteral("Visible"),
        [&state] { return state.recordingConfig().webcamVisible; },
        [&state](bool on) { editConfig(state, [on](auto& c) { c.webcamVisible = on; }); });
    auto* fullFrame = settingsToggleRow(
        refresh, QStringLiteral("Full Frame"),
        [&state] { return state.recordingConfig().webcamFullFrame; },
        [&state](bool on) { editConfig(state, [on](auto& c) { c.webcamFullFrame = on; }); });
    refresh.push_back(
        [fullFrame, &state] { fullFrame->setEnabled(state.recordingConfig().webcamVisible); });
    refresh.back()();

    auto* camera = optionalIDPicker(
        refresh, QStringLiteral("Camera"),
        [&state] {
            std::vector<std::pair<QString, std::optional<std::string>>> entries{
                {QStringLiteral("Default Camera"), std::nullopt}};
            for (const auto& option : state.webcamOptions())
                entries.emplace_back(QString::fromStdString(option.name), option.id);
            return entries;
        },
        [&state] { return state.recordingConfig().webcamDeviceID; },
        [&state](std::optional<std::string> id) {
            editConfig(state, [&](RecordingConfig& config) {
                config.webcamDisplayName = recordedCameraName(id, state.webcamOptions());
                config.webcamDeviceID = std::move(id);
            });
        });
    camera->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QPointer<RecordingSettingsCard> guard(&card);
    auto* refreshButton = settingsButton(
        refresh,
        [&state] {
            const bool busy = state.isRefreshingWebcamSetup();
            return SettingsButtonLook{{}, QStringLiteral("arrow.clockwise"), busy, !busy};
        },
        QStringLiteral("Refresh the camera list and restart the preview."),
        [guard, &state] {
            if (state.isRefreshingWebcamSetup()) return;
            state.setRefreshingWebcamSetup(true);
            state.refreshCameraListAndPreview([guard, &state](bool granted, bool kept) {
                if (!guard) return;
                state.showWebcamRefreshMessage(
                    granted ? webcamRefreshMessage(kept, state.webcamOptions().size())
                            : cameraPermissionNeededForRefreshMessage);
                QTimer::singleShot(180, guard, [guard] {
                    if (guard) guard->state().setRefreshingWebcamSetup(false);
                });
            });
        });
    refreshButton->setObjectName(QStringLiteral("webcam-refresh"));
    refreshButton->setAccessibleName(QStringLiteral("Refresh cameras"));
    auto* cameraRow = settingsHRow({camera, refreshButton}, 8, false);
    auto* message = settingsLiveLabel(
        refresh, SettingsFont::caption,
        [&state] {
            return QString::fromStdString(state.webcamRefreshStatusMessage().value_or(""));
        },
        [] { return &KelvarPalette::textSecondary; }, true);
    message->setObjectName(QStringLiteral("webcam-refresh-message"));

    auto* quality = new QComboBox;
    quality->setAccessibleName(QStringLiteral("Quality"));
    auto shownQualities = std::make_shared<std::vector<WebcamResolutionOption>>();
    auto showQuality = [quality, &state, shownQualities] {
        if (*shownQualities != state.webcamResolutionOptions()) {
            QSignalBlocker block(quality);
            quality->clear();
            for (const auto& option : state.webcamResolutionOptions())
                quality->addItem(QString::fromUtf8(displayLabel(option.resolution).data()));
            *shownQualities = state.webcamResolutionOptions();
        }
        int index = -1;
        for (std::size_t i = 0; i < shownQualities->size(); ++i)
            if ((*shownQualities)[i].resolution == state.recordingConfig().webcamResolution)
                index = static_cast<int>(i);
        QSignalBlocker block(quality);
        quality->setCurrentIndex(index);
    };
    showQuality();
    refresh.push_back(showQuality);
    QObject::connect(quality, &QComboBox::activated, quality, [&state, shownQualities](int i) {
        if (i < 0 || static_cast<std::size_t>(i) >= shownQualities->size()) return;
        const auto resolution = (*shownQualities)[static_cast<std::size_t>(i)].resolution;
        editConfig(state, [resolution](auto& c) { c.webcamResolution = resolution; });
    });
    auto* qualityRow = settingsHRow({settingsLabel(QStringLiteral("Quality"), SettingsFont::caption,
                                                   &KelvarPalette::textPrimary),
                                     quality},
                                    8, true);
    auto* device = settingsColumn(10, {visible, fullFrame, cameraRow, message, qualityRow});

    // Look settings.
    constexpr RecordingConfig::WebcamShape shapes[] = {RecordingConfig::WebcamShape::square,
                                                       RecordingConfig::WebcamShape::circle,
                                                       RecordingConfig::WebcamShape::roundedRect};
    auto* shape = new QComboBox;
    shape->setAccessibleName(QStringLiteral("Shape"));
    for (auto value : shapes) shape->addItem(QString::fromUtf8(displayLabel(value).data()));
    auto showShape = [shape, &state, shapes] {
        for (int i = 0; i < 3; ++i)
            if (shapes[i] == state.recordingConfig().webcamShape && shape->currentIndex() != i) {
                QSignalBlocker block(shape);
                shape->setCurrentIndex(i);
            }
    };
    showShape();
    refresh.push_back(showShape);
    QObject::connect(shape, &QComboBox::activated, shape, [&state, shapes](int i) {
        if (i < 0 || i > 2) return;
        editConfig(state, [&](auto& c) { c.webcamShape = shapes[i]; });
    });
    auto* shapeRow = settingsHRow(
        {settingsLabel(QStringLiteral("Shape"), SettingsFont::caption, &KelvarPalette::textPrimary),
         shape},
        8, true);
    auto* hint = settingsLabel(QStringLiteral("Drag the camera in the recording preview to set its "
                                              "position."),
                               SettingsFont::caption, &KelvarPalette::textSecondary, true);
    auto* size = settingsSliderRow(QStringLiteral("Size"),
                                   configSlider(
                                       refresh, state, webcamSizeRange,
                                       [&state] { return state.recordingConfig().webcamSize; },
                                       [](RecordingConfig& c, double v) { c.webcamSize = v; }));
    auto* opacity = settingsSliderRow(
        QStringLiteral("Opacity"),
        configSlider(
            refresh, state, webcamOpacityRange,
            [&state] { return double(state.recordingConfig().webcamOpacity); },
            [](RecordingConfig& c, double v) { c.webcamOpacity = static_cast<float>(v); }));
    auto* radius =
        settingsSliderRow(QStringLiteral("Radius"),
                          configSlider(
                              refresh, state, webcamCornerRadiusRange,
                              [&state] { return state.recordingConfig().webcamCornerRadius; },
                              [](RecordingConfig& c, double v) { c.webcamCornerRadius = v; }));
    radius->setObjectName(QStringLiteral("webcam-radius"));
    refresh.push_back([radius, &state] {
        radius->setVisible(state.recordingConfig().webcamShape ==
                           RecordingConfig::WebcamShape::roundedRect);
    });
    refresh.back()();
    auto* look = settingsColumn(10, {shapeRow, hint, size, opacity, radius});

    auto* off = settingsLabel(QStringLiteral("Enable Webcam above to configure camera framing and "
                                             "style."),
                              SettingsFont::caption, &KelvarPalette::textSecondary, true);
    refresh.push_back([&state, device, look, off] {
        const bool on = state.recordingConfig().capturesWebcam;
        device->setVisible(on);
        look->setVisible(on);
        off->setVisible(!on);
    });
    refresh.back()();
    return settingsColumn(12, {enable, device, look, off});
}

QWidget* buildPerformanceSettings(RecordingSettingsCard& card, SettingsRefreshList& refresh) {
    RecordingWindowState& state = card.state();
    PerformancePolicyStore& policy = state.performancePolicy();
    constexpr PerformanceMode modes[] = {PerformanceMode::automatic, PerformanceMode::highQuality,
                                         PerformanceMode::balanced, PerformanceMode::lowPower};
    std::vector<KelvarPhysicalSegmentedPicker::Option> options;
    for (auto mode : modes)
        options.push_back({QString::fromUtf8(displayName(mode).data()), {}, {}});
    auto* picker = new KelvarPhysicalSegmentedPicker(
        options, KelvarPhysicalSegmentedPicker::LayoutPreset::fit, 32, 2, 9);
    picker->setAccessibleName(QStringLiteral("Performance Mode"));
    auto showMode = [picker, &policy] {
        picker->setSelectedIndex(static_cast<int>(policy.selectedMode()));
    };
    showMode();
    refresh.push_back(showMode);
    QObject::connect(picker, &KelvarPhysicalSegmentedPicker::optionPicked, picker,
                     [&policy, modes](int index) {
                         if (index >= 0 && index < 4) policy.setSelectedMode(modes[index]);
                     });
    auto* modeCard = new SettingsCardFrame(8, 12);
    modeCard->content()->addWidget(settingsLabel(QStringLiteral("Performance Mode"),
                                                 SettingsFont::captionSemibold,
                                                 &KelvarPalette::textSecondary));
    modeCard->content()->addWidget(picker);
    auto* explanation = settingsLiveLabel(
        refresh, SettingsFont::caption,
        [&policy] {
            return QString::fromUtf8(performanceModeExplanation(policy.selectedMode()).data());
        },
        [] { return &KelvarPalette::textSecondary; }, true);
    explanation->setObjectName(QStringLiteral("performance-explanation"));
    modeCard->content()->addWidget(explanation);

    auto* systemCard = new SettingsCardFrame(8, 12);
    systemCard->content()->addWidget(settingsLabel(QStringLiteral("Current System State"),
                                                   SettingsFont::captionSemibold,
                                                   &KelvarPalette::textSecondary));
    auto* status = settingsLiveLabel(
        refresh, SettingsFont::caption,
        [&policy] { return QString::fromStdString(policy.statusSummary()); },
        [] { return &KelvarPalette::textSecondary; }, true);
    status->setObjectName(QStringLiteral("performance-status"));
    systemCard->content()->addWidget(status);
    auto* effective = settingsLiveLabel(
        refresh, SettingsFont::caption,
        [&state, &policy] {
            return QString::fromStdString(effectiveCaptureLine(state.recordingConfig(),
                                                               policy.selectedMode(),
                                                               policy.performanceSignals())
                                              .value_or(""));
        },
        [] { return &KelvarPalette::textSecondary; }, true);
    effective->setObjectName(QStringLiteral("performance-effective-capture"));
    systemCard->content()->addWidget(effective);
    return settingsColumn(14, {modeCard, systemCard});
}

}  // namespace vexelo
