#pragma once

// The Cursor tab: the selected cursor-visibility segment's card, then the cursor's settings
// cards, built from the tab's row tables and refreshed in place after every change; the cards
// are made again only when a segment card comes or goes.

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Editor/Inspector/InspectorDisclosureSectionID.h"
#include "Vexelo/Foundation/Observation.h"
#include "Vexelo/Foundation/Uuid.h"

class QVBoxLayout;

namespace vexelo {

class InspectorCardView;
class TimelineEditorStore;
struct CursorRowWidgets;

struct CursorInspectorPorts {
    // Plays the project's click sound once.
    std::function<void()> previewClickSound;
    // The last failed sound preview's message.
    std::function<std::optional<std::string>()> soundPreviewError;
};

class CursorInspectorView : public QWidget {
    Q_OBJECT
public:
    CursorInspectorView(TimelineEditorStore& store, InspectorDisclosureSectionSet& openSections,
                        CursorInspectorPorts ports, QWidget* parent = nullptr);
    ~CursorInspectorView() override;

    void refresh();
    const std::vector<InspectorCardView*>& cards() const { return m_cards; }

private:
    void rebuild();
    CursorRowWidgets rowWidgets();

    TimelineEditorStore& m_store;
    InspectorDisclosureSectionSet& m_openSections;
    CursorInspectorPorts m_ports;
    QVBoxLayout* m_column;
    std::vector<InspectorCardView*> m_cards;
    std::optional<Uuid> m_shownSegment;
    bool m_built = false;
    Subscription m_subscription;
};

}  // namespace vexelo
