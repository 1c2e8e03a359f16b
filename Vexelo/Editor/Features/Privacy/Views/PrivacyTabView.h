#pragma once

// The privacy tab of the inspector: the Privacy card with the drawing and scan buttons, a running
// scan's progress, time left and cancel, and the redaction look, the Detection Details disclosure
// card, the Redactions card with its rows and the Text Replace card with the selected replacement's
// style editor and its rows. It reads the store's project, the scan state and the editor's
// interaction mode and expanded sections on every change, and keeps no copy of them.

#include <QWidget>
#include <vector>

#include "Vexelo/Editor/Features/Privacy/PrivacyTab.h"
#include "Vexelo/Foundation/Observation.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace vexelo {

class DisclosureCollapsedCard;
class InspectorCardChrome;
class InspectorSliderRow;
class KelvarPhysicalSegmentedPicker;
class RedactionDetectionRow;
class TextReplacementRow;
class TextReplacementStyleEditor;
struct TimelineSelectionItem;

class PrivacyTabView : public QWidget {
    Q_OBJECT
public:
    // The mode and the sections belong to the editor window and must outlive the view.
    PrivacyTabView(PrivacyInspector& inspector, TimelineInteractionMode& interactionMode,
                   InspectorDisclosureSectionSet& expandedSections,
                   const KelvarPalette& theme = kelvarTheme(nullptr), QWidget* parent = nullptr);
    ~PrivacyTabView() override;

    PrivacyTab& tab() { return m_tab; }
    // Shows everything as it is now; the editor calls it when it changes the interaction mode.
    void refresh();
    // The view the inspector panel scrolls to for an item: a redaction's row, or the selected
    // replacement's style editor. None when the tab does not show the item.
    QWidget* focusTarget(const TimelineSelectionItem& item) const;

    InspectorCardChrome* privacyCard() const { return m_privacyCard; }
    DisclosureCollapsedCard* collapsedDetailsCard() const { return m_detailsCollapsed; }
    InspectorCardChrome* expandedDetailsCard() const { return m_detailsExpanded; }
    InspectorCardChrome* redactionsCard() const { return m_redactionsCard; }
    InspectorCardChrome* textReplaceCard() const { return m_textReplaceCard; }

    QPushButton* drawRectButton() const { return m_drawRect; }
    QPushButton* autoDetectButton() const { return m_autoDetect; }
    QPushButton* drawAndReplaceButton() const { return m_drawAndReplace; }
    QWidget* styleBlock() const { return m_styleBlock; }
    KelvarPhysicalSegmentedPicker* stylePicker() const { return m_stylePicker; }
    InspectorSliderRow* intensityRow() const { return m_intensity; }
    InspectorSliderRow* paddingRow() const { return m_padding; }

    QWidget* countsRow() const { return m_countsRow; }
    QLabel* activeCountLabel() const { return m_activeCount; }
    QLabel* breakdownLabel() const { return m_breakdown; }
    QLabel* removedLabel() const { return m_removed; }
    QPushButton* clearAllButton() const { return m_clearAll; }

    QWidget* scanProgressBlock() const { return m_progressBlock; }
    QProgressBar* scanProgressBar() const { return m_progressBar; }
    QLabel* scanStatusLabel() const { return m_statusText; }
    QLabel* scanPercentLabel() const { return m_percentText; }
    QLabel* scanTimeLeftLabel() const { return m_timeLeftText; }
    QPushButton* cancelScanButton() const { return m_cancelScan; }
    QLabel* scanErrorLabel() const { return m_scanError; }
    QLabel* scanFinishedLabel() const { return m_scanFinished; }

    QWidget* manualSection() const { return m_manualSection; }
    QWidget* detectedSection() const { return m_detectedSection; }
    QLabel* detectedHeading() const { return m_detectedHeading; }
    QLabel* noRedactionsNote() const { return m_noRedactions; }
    const std::vector<RedactionDetectionRow*>& manualRows() const { return m_manualRows; }
    const std::vector<RedactionDetectionRow*>& detectedRows() const { return m_detectedRows; }

    QLabel* textReplacementErrorLabel() const { return m_replacementError; }
    // The selected replacement's editor; none without a selection.
    TextReplacementStyleEditor* styleEditor() const { return m_styleEditor; }
    QWidget* replacementSection() const { return m_replacementSection; }
    QLabel* noReplacementsNote() const { return m_noReplacements; }
    const std::vector<TextReplacementRow*>& replacementRows() const { return m_replacementRows; }

private:
    void buildPrivacyCard();
    void buildScanProgress(QWidget* parent);
    void buildDetailsCards();
    void buildRedactionsCard();
    void buildTextReplaceCard();
    void refreshPrivacyCard();
    void refreshDetails();
    void refreshRedactions();
    void refreshTextReplace();

    PrivacyTab m_tab;
    KelvarPalette m_theme;
    QVBoxLayout* m_column;

    InspectorCardChrome* m_privacyCard = nullptr;
    QPushButton* m_drawRect = nullptr;
    QPushButton* m_autoDetect = nullptr;
    QWidget* m_styleBlock = nullptr;
    KelvarPhysicalSegmentedPicker* m_stylePicker = nullptr;
    InspectorSliderRow* m_intensity = nullptr;

    DisclosureCollapsedCard* m_detailsCollapsed = nullptr;
    InspectorCardChrome* m_detailsExpanded = nullptr;
    InspectorSliderRow* m_padding = nullptr;
    QWidget* m_countsRow = nullptr;
    QLabel* m_activeCount = nullptr;
    QLabel* m_breakdown = nullptr;
    QLabel* m_removed = nullptr;
    QPushButton* m_clearAll = nullptr;
    QWidget* m_progressBlock = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QLabel* m_statusText = nullptr;
    QLabel* m_percentText = nullptr;
    QLabel* m_timeLeftText = nullptr;
    QTimer* m_timeLeftTicker = nullptr;
    QPushButton* m_cancelScan = nullptr;
    QLabel* m_scanError = nullptr;
    QLabel* m_scanFinished = nullptr;

    InspectorCardChrome* m_redactionsCard = nullptr;
    QWidget* m_manualSection = nullptr;
    QVBoxLayout* m_manualColumn = nullptr;
    QWidget* m_detectedSection = nullptr;
    QLabel* m_detectedHeading = nullptr;
    QVBoxLayout* m_detectedColumn = nullptr;
    QLabel* m_noRedactions = nullptr;
    std::vector<RedactionDetectionRow*> m_manualRows;
    std::vector<RedactionDetectionRow*> m_detectedRows;

    InspectorCardChrome* m_textReplaceCard = nullptr;
    QPushButton* m_drawAndReplace = nullptr;
    QLabel* m_replacementError = nullptr;
    QVBoxLayout* m_styleColumn = nullptr;
    TextReplacementStyleEditor* m_styleEditor = nullptr;
    QWidget* m_replacementSection = nullptr;
    QVBoxLayout* m_replacementColumn = nullptr;
    QLabel* m_noReplacements = nullptr;
    std::vector<TextReplacementRow*> m_replacementRows;

    Subscription m_storeSubscription;
    Subscription m_stateSubscription;
};

}  // namespace vexelo
