#pragma once

// The colour stops of the Background gradient: a header with "Add stop" while the gradient holds
// fewer than five, then one row per stop in position order (colour well, position slider, the
// position as text, a remove button). A row belongs to its stop: when a drag carries a stop past
// its neighbour the row moves with it and keeps its slider under the pointer.

#include <QWidget>
#include <map>

#include "Vexelo/Editor/Features/Background/BackgroundInspector.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vexelo {

class KelvarColorWell;
class KelvarSlider;

class GradientStopsEditor : public QWidget {
    Q_OBJECT
public:
    GradientStopsEditor(BackgroundInspector& inspector, std::function<void()> edited,
                        QWidget* parent = nullptr);

    void refresh();

    struct StopRow {
        QWidget* row = nullptr;
        KelvarColorWell* well = nullptr;
        KelvarSlider* slider = nullptr;
        QLabel* position = nullptr;
        QPushButton* remove = nullptr;
    };
    // The rows shown, in order.
    std::vector<StopRow> shownRows() const;
    QPushButton* addButton() const { return m_add; }

private:
    StopRow makeRow(const Uuid& id);

    BackgroundInspector& m_inspector;
    std::function<void()> m_edited;
    QPushButton* m_add;
    QVBoxLayout* m_rows;
    std::map<Uuid, StopRow> m_byID;
    std::vector<Uuid> m_order;
};

}  // namespace vexelo
