#pragma once

// The "3D Punch Segment" rows of the selected punch segment as one card, built from their table
// by the inspector's card view, with the Duplicate and Delete buttons of the actions row. The
// page that shows it hides it while no punch segment is selected.

#include <QWidget>

#include "Vexelo/Editor/Inspector/InspectorCard.h"

namespace vexelo {

class InspectorCardView;
class TimelineEditorStore;

class PunchSegmentRowsView : public QWidget {
    Q_OBJECT
public:
    PunchSegmentRowsView(TimelineEditorStore& store, InspectorDisclosureSectionSet& openSections,
                         QWidget* parent = nullptr);

    InspectorCardView* card() const { return m_card; }

private:
    InspectorCardView* m_card = nullptr;
};

}  // namespace vexelo
