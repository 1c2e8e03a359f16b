#pragma once

// The list from which the user picks what to record: the provider's displays and windows in two
// collapsible sections with thumbnails, or what stands in for them while loading, when there is
// nothing, or when the screen could not be listed. It owns no selection: the owner hands in the
// selected source and mode and hears every choice.

#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "Vexelo/App/SourcePicker/SourcePickerRules.h"
#include "Vexelo/App/SourcePicker/Views/SourceRowView.h"
#include "Vexelo/Foundation/Observation.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QSettings;
class QStackedWidget;
class QVBoxLayout;

namespace vexelo {

class CaptureSourceProvider;
class SourcePickerRefresher;

struct SourcePickerInputs {
    std::optional<CaptureSourceItem> selectedSource;
    SourceSelectionMode selectedSourceMode = SourceSelectionMode::display;
    std::optional<SourceRowSize> selectedSourceSizeOverride;
    std::map<CaptureSourceType, WindowResizeRowState> rowResizeStates;
    bool isRecording = false;

    bool operator==(const SourcePickerInputs&) const = default;
};

class SourcePickerView : public QWidget {
    Q_OBJECT
public:
    // `settings` keeps the collapsed sections (none: the application's).
    SourcePickerView(std::shared_ptr<CaptureSourceProvider> provider, QSettings* settings = nullptr,
                     QWidget* parent = nullptr);
    ~SourcePickerView() override;

    void setInputs(SourcePickerInputs inputs);
    const SourcePickerInputs& inputs() const { return m_inputs; }
    void setSizeMenuFactory(SourceRowSizeMenuFactory factory);

    std::function<void(const CaptureSourceItem&, SourceSelectionMode)> onSelectSource;
    std::function<void(const CaptureSourceItem&, WindowResizePreset)> onResizeWindow;
    std::function<void(const CaptureSourceItem&)> onRevealWindow;
    std::function<void()> onOpenAccessibilitySettings;
    // "Relaunch Vexelo" on the page shown while the display cannot be read.
    std::function<void()> onRelaunch;
    // The selection cleared in area mode (the two-way binding's write).
    std::function<void()> onClearSelection;

    // What tests look at.
    SourcePickerContent shownContent() const { return m_shown; }
    std::vector<SourceRowView*> rows() const;
    QPushButton* sectionHeader(SourcePickerSection section) const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void providerChanged(bool displaysChanged);
    void rebuild();
    void addSection(SourcePickerSection section, const std::vector<CaptureSourceItem>& items);
    void requestVisibleThumbnails();
    QSettings& settings() const;

    std::shared_ptr<CaptureSourceProvider> m_provider;
    QSettings* m_settings;
    std::unique_ptr<QSettings> m_ownedSettings;
    SourcePickerInputs m_inputs;
    SourceRowSizeMenuFactory m_sizeMenu;
    SourcePickerRefresher* m_refresher = nullptr;
    Subscription m_subscription;
    SourcePickerContent m_shown = SourcePickerContent::loading;
    QStackedWidget* m_pages = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_listContent = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    std::vector<SourceRowView*> m_rows;
    QPushButton* m_headers[2] = {};
    bool m_rebuildQueued = false;
};

}  // namespace vexelo
