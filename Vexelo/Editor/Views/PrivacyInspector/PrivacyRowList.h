#pragma once

// The privacy tab's lists: one row card per visible redaction (drawn ones first, then the scan's),
// one per text replacement by start, and the style editor of the selected replacement. Rebuilt
// from the store's project and the tab's state on every change; rows whose item is still listed
// in the same place are updated in place, so a field being typed in keeps its focus.

#include <QWidget>
#include <vector>

#include "Vexelo/Foundation/Observation.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

class QLabel;
class QVBoxLayout;

namespace vexelo {

class PrivacyInspector;
class RedactionDetectionRow;
class TextReplacementRow;
class TextReplacementStyleEditor;

class PrivacyRowList : public QWidget {
    Q_OBJECT
public:
    explicit PrivacyRowList(PrivacyInspector& inspector,
                            const KelvarPalette& theme = kelvarTheme(nullptr),
                            QWidget* parent = nullptr);
    ~PrivacyRowList() override;

    const std::vector<RedactionDetectionRow*>& redactionRows() const { return m_redactionRows; }
    const std::vector<TextReplacementRow*>& replacementRows() const { return m_replacementRows; }
    // The editor of the selected replacement; none without a selection.
    TextReplacementStyleEditor* styleEditor() const { return m_styleEditor; }

    void refresh();

private:
    PrivacyInspector& m_inspector;
    KelvarPalette m_theme;
    QLabel* m_redactionsHeading;
    QVBoxLayout* m_redactionColumn;
    QLabel* m_replacementsHeading;
    QVBoxLayout* m_replacementColumn;
    QVBoxLayout* m_styleColumn;
    std::vector<RedactionDetectionRow*> m_redactionRows;
    std::vector<TextReplacementRow*> m_replacementRows;
    TextReplacementStyleEditor* m_styleEditor = nullptr;
    Subscription m_storeSubscription;
    Subscription m_stateSubscription;
};

}  // namespace vexelo
