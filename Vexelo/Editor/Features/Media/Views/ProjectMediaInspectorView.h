#pragma once

// The Media tab: the "Media Library" card with its import and record buttons, then the
// "Project Media" card with one tile per entry of the project's media library, in library
// order; imported and recorded items carry "Append" and "Insert at Playhead". The tiles follow
// the library and are rebuilt only when it changes.

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "Vexelo/Editor/Features/Media/ProjectMediaPanel.h"
#include "Vexelo/Foundation/Observation.h"

class QPushButton;
class QVBoxLayout;

namespace vexelo {

class InspectorCardChrome;

struct ProjectMediaActions {
    std::function<void()> importMedia;
    std::function<void()> recordSegment;
    MediaItemPlacementPorts placement;
};

class ProjectMediaInspectorView : public QWidget {
    Q_OBJECT
public:
    ProjectMediaInspectorView(TimelineEditorStore& store, ProjectMediaActions actions,
                              QWidget* parent = nullptr);
    ~ProjectMediaInspectorView() override;

    void refresh();

    QPushButton* importButton() const { return m_import; }
    QPushButton* recordButton() const { return m_record; }
    InspectorCardChrome* projectMediaCard() const { return m_projectMedia; }
    // The tiles in library order; each one's object name is its item's id.
    std::vector<QWidget*> rows() const;

private:
    QWidget* makeRow(const TimelineMediaItem& item);

    TimelineEditorStore& m_store;
    ProjectMediaActions m_actions;
    QPushButton* m_import = nullptr;
    QPushButton* m_record = nullptr;
    InspectorCardChrome* m_projectMedia = nullptr;
    QWidget* m_rowList = nullptr;
    std::optional<std::vector<TimelineMediaItem>> m_builtLibrary;
    Subscription m_subscription;
};

}  // namespace vexelo
