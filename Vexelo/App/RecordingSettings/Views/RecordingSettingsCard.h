#pragma once

// The settings card of the recording window's setup step: "Configure" over a scrolling list of
// one collapsible section per settings tab, at most one open. The open section's controls read
// and write the window's state and the shared services, and follow their changes in place.

#include <QFrame>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/App/RecordingSettings/RecordingSettingsEnvironment.h"
#include "Vexelo/App/RecordingSettings/RecordingSettingsTexts.h"
#include "Vexelo/App/RecordingSettings/Rows/Views/RecordingSettingsRows.h"
#include "Vexelo/App/RecordingWindow/RecordingWindowState.h"
#include "Vexelo/Foundation/Observation.h"

class QScrollArea;
class QSettings;
class QVBoxLayout;

namespace vexelo {

class RecordingSettingsCard : public QFrame {
    Q_OBJECT
public:
    RecordingSettingsCard(RecordingWindowState& state, RecordingSettingsEnvironment environment,
                          QWidget* parent = nullptr);
    ~RecordingSettingsCard() override;

    RecordingWindowState& state() const { return m_state; }
    RecordingSettingsEnvironment& environment() { return m_environment; }

    // A banner above the sections (the permission notices).
    void insertBanner(QWidget* banner);

    // The open section's content, none while all are closed (tests).
    QWidget* openContent() const { return m_openContent; }
    // Reads everything shown again.
    void refresh();

    // The settings the card writes.
    QSettings& settings() const;

private:
    struct Section;
    void buildSections();
    void openSection(std::optional<RecordingSettingsTab> tab);
    void scheduleRefresh();

    RecordingWindowState& m_state;
    RecordingSettingsEnvironment m_environment;
    std::unique_ptr<QSettings> m_ownedSettings;
    QVBoxLayout* m_list = nullptr;
    int m_bannerCount = 0;
    std::vector<std::unique_ptr<Section>> m_sections;
    std::optional<RecordingSettingsTab> m_shownTab;
    QWidget* m_openContent = nullptr;
    SettingsRefreshList m_openRefresh;
    std::vector<Subscription> m_subscriptions;
    bool m_refreshQueued = false;
};

// The content of one tab, with what it refreshes. Built anew each time its section opens.
QWidget* buildCaptureSettings(RecordingSettingsCard& card, SettingsRefreshList& refresh);
QWidget* buildAudioSettings(RecordingSettingsCard& card, SettingsRefreshList& refresh);
QWidget* buildWebcamSettings(RecordingSettingsCard& card, SettingsRefreshList& refresh);
QWidget* buildPerformanceSettings(RecordingSettingsCard& card, SettingsRefreshList& refresh);
QWidget* buildAdvancedSettings(RecordingSettingsCard& card, SettingsRefreshList& refresh);

// The inputs of the tab headers' summaries, now.
SettingsSummaryInputs settingsSummaryInputs(const RecordingSettingsCard& card);

}  // namespace vexelo
