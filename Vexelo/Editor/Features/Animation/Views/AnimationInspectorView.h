#pragma once

// The Animation tab: the Transitions, Intro / Outro, 3D Punch and Overlay Emphasis cards built
// from the tab's row tables, refreshed in place after every change; the cards are made again
// only when what their rows are built for changes (the selected item, a transition's kind or its
// duration limit).

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Editor/Features/Animation/AnimationInspectorPorts.h"
#include "Vexelo/Editor/Inspector/InspectorDisclosureSectionID.h"
#include "Vexelo/Foundation/Observation.h"

class QVBoxLayout;

namespace vexelo {

class InspectorCardView;
class TimelineEditorStore;

class AnimationInspectorView : public QWidget {
    Q_OBJECT
public:
    AnimationInspectorView(TimelineEditorStore& store, InspectorDisclosureSectionSet& openSections,
                           AnimationInspectorPorts ports, QWidget* parent = nullptr);
    ~AnimationInspectorView() override;

    void refresh();
    const std::vector<InspectorCardView*>& cards() const { return m_cards; }

private:
    void rebuild();
    // What the cards' rows were built for; a change builds them again.
    std::string buildKey() const;

    TimelineEditorStore& m_store;
    InspectorDisclosureSectionSet& m_openSections;
    AnimationInspectorPorts m_ports;
    QVBoxLayout* m_column;
    std::vector<InspectorCardView*> m_cards;
    std::vector<std::function<void()>> m_focusKeys;
    std::string m_builtKey;
    bool m_built = false;
    Subscription m_subscription;
};

}  // namespace vexelo
