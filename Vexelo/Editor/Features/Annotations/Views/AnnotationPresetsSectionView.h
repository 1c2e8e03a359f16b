#pragma once

// The "Presets" section of the selected annotation's card: the header with the default line and
// the Save menu, the library's error line, and the project's and the library's presets of the
// annotation's kind, each row with "Apply" and an options menu. Rebuilt from the store whenever
// the project, the library or its error changes.

#include <QWidget>
#include <vector>

#include "Vexelo/Editor/Features/Annotations/AnnotationPresets.h"
#include "Vexelo/Foundation/Observation.h"

class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace vexelo {

class AnnotationPresetsSectionView : public QWidget {
    Q_OBJECT
public:
    struct Row {
        TimelineAnnotationPreset preset;
        QWidget* widget = nullptr;
        QLabel* name = nullptr;
        // Only on the default's row.
        QLabel* defaultBadge = nullptr;
        QPushButton* apply = nullptr;
        QToolButton* options = nullptr;
    };

    AnnotationPresetsSectionView(TimelineEditorStore& store, Uuid annotationID,
                                 AnnotationPresetClock clock = {}, QWidget* parent = nullptr);
    ~AnnotationPresetsSectionView() override;

    void refresh();

    QLabel* defaultLine() const { return m_defaultLine; }
    QToolButton* saveButton() const { return m_save; }
    // Null while the library has no error.
    QLabel* errorLine() const { return m_error; }
    // Null while a group has presets.
    QLabel* emptyText() const { return m_empty; }
    // Project rows first, then library rows.
    const std::vector<Row>& rows() const { return m_rows; }
    // The group titles shown, "PROJECT" and "LIBRARY".
    std::vector<QLabel*> groupTitles() const { return m_groupTitles; }

private:
    void addRow(QVBoxLayout* group, const TimelineAnnotationPreset& preset, bool isDefault,
                const TimelineAnnotation& annotation);

    TimelineEditorStore& m_store;
    Uuid m_annotationID;
    AnnotationPresetActions m_actions;
    Subscription m_subscription;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_body = nullptr;
    QLabel* m_defaultLine = nullptr;
    QToolButton* m_save = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_empty = nullptr;
    std::vector<Row> m_rows;
    std::vector<QLabel*> m_groupTitles;
};

}  // namespace vexelo
