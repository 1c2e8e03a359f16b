/*
 * Edits a gradient's stops through one row of widgets per stop, keyed by the stop's id. The row's
 * controls send changes to the inspector, then `m_edited` runs; refresh() reads the stops back and
 * creates, updates, drops and reorders rows to match. Rows are reused rather than rebuilt, so a
 * slider being dragged stays the same widget while its stop changes place.
 */
#include "Vexelo/Editor/Features/Background/Views/GradientStopsEditor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Vexelo/Editor/Inspector/Views/InspectorSliderFeed.h"
#include "Vexelo/UI/Kit/KelvarColorWell.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Kit/KelvarSlider.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

GradientStopsEditor::GradientStopsEditor(BackgroundInspector& inspector,
                                         std::function<void()> edited, QWidget* parent)
    : QWidget(parent), m_inspector(inspector), m_edited(std::move(edited)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(
        makeKelvarCaption(QStringLiteral("Color stops"), &KelvarPalette::textSecondary, this));
    header->addStretch(1);
    // The symbol alone: a "+" text beside it drew two plus signs.
    m_add = new QPushButton(this);
    m_add->setObjectName(QStringLiteral("Add stop"));
    m_add->setAccessibleName(QStringLiteral("Add stop"));
    m_add->setToolTip(QStringLiteral("Add stop"));
    m_add->setProperty("systemImage", QStringLiteral("plus"));
    m_add->setFixedSize(24, 24);
    applyKelvarIconButtonLook(m_add);
    connect(m_add, &QPushButton::clicked, this, [this] {
        m_inspector.addGradientStop();
        if (m_edited) m_edited();
    });
    header->addWidget(m_add);
    column->addLayout(header);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(8);
    column->addLayout(m_rows);
}

// The handlers capture the stop's id by value and not its place in the list, so they still reach
// the right stop after a reorder.
GradientStopsEditor::StopRow GradientStopsEditor::makeRow(const Uuid& id) {
    StopRow made;
    made.row = new QWidget(this);
    made.row->setObjectName(QString::fromStdString("stop-" + id.uuidString()));
    auto* line = new QHBoxLayout(made.row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    made.well = new KelvarColorWell(made.row);
    made.well->setAccessibleName(QStringLiteral("Stop color"));
    made.slider = new KelvarSlider(0, 1, KelvarControlSize::small, made.row);
    made.slider->setAccessibleName(QStringLiteral("Stop position"));
    // The track shares the row with the well, the position and the remove key: shorter than
    // the kit's least, so the row fits the narrowest inspector.
    made.slider->setMinimumWidth(96);
    made.position = makeKelvarCaption(QString(), &KelvarPalette::textSecondary, made.row);
    made.position->setFixedWidth(38);
    made.position->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    made.remove = new QPushButton(QStringLiteral("\u2212"), made.row);
    made.remove->setObjectName(QStringLiteral("Remove stop"));
    made.remove->setAccessibleName(QStringLiteral("Remove stop"));
    made.remove->setProperty("systemImage", QStringLiteral("minus"));
    applyKelvarSecondaryButtonLook(made.remove);
    line->addWidget(made.well);
    line->addWidget(made.slider, 1);
    line->addWidget(made.position);
    line->addWidget(made.remove);
    connect(made.well, &KelvarColorWell::colorPicked, this, [this, id](const QColor& color) {
        m_inspector.setGradientStopColor(id, colorSRGBComponents(color));
        if (m_edited) m_edited();
    });
    connect(made.remove, &QPushButton::clicked, this, [this, id] {
        m_inspector.removeGradientStop(id);
        if (m_edited) m_edited();
    });
    // The feed is given a function that makes the edit for a position, not an edit itself, so the
    // position is filled in as the slider moves.
    new InspectorSliderFeed(
        *made.slider, m_inspector.store(),
        [this, id](double position) { return m_inspector.gradientStopPositionEdit(id, position); },
        m_edited);
    return made;
}

void GradientStopsEditor::refresh() {
    const std::vector<BackgroundGradientStopRow> rows = m_inspector.gradientStopRows();
    m_add->setVisible(m_inspector.canAddGradientStop());
    const bool removable = m_inspector.canRemoveGradientStop();
    std::vector<Uuid> order;
    for (const BackgroundGradientStopRow& model : rows) {
        order.push_back(model.id);
        auto found = m_byID.find(model.id);
        // A row is built the first time its id turns up; later refreshes find it and only update
        // its contents.
        if (found == m_byID.end()) found = m_byID.emplace(model.id, makeRow(model.id)).first;
        StopRow& view = found->second;
        view.well->setColor(qColorFromRGBA(model.color));
        view.slider->setValue(model.position);
        // A stop that is not stored can still be recoloured, but its slider and remove button are
        // disabled.
        view.slider->setEnabled(model.stored);
        view.position->setText(QString::fromStdString(model.positionText));
        view.remove->setEnabled(removable && model.stored);
    }
    // Rows of stops gone are dropped, unless a drag holds them (the drag ends first).
    for (auto it = m_byID.begin(); it != m_byID.end();) {
        if (std::find(order.begin(), order.end(), it->first) == order.end() &&
            !it->second.slider->isDragging()) {
            // deleteLater() lets a handler of this row that is still running finish before the
            // widget goes. The map entry is erased at once, so nothing here reaches the row again.
            it->second.row->deleteLater();
            it = m_byID.erase(it);
        } else {
            ++it;
        }
    }
    // The layout is touched only when the order differs. Dragging A past B turns A, B, C into B,
    // A, C: all three rows are taken out and put back in the new order, as the same widgets.
    // Taking out a new row that is not in the layout yet does nothing.
    if (order != m_order) {
        for (const Uuid& id : order) m_rows->removeWidget(m_byID.at(id).row);
        for (const Uuid& id : order) m_rows->addWidget(m_byID.at(id).row);
        m_order = order;
    }
    // A row kept only because a drag holds it has no stop any more, so it is hidden until a later
    // refresh can drop it.
    for (auto& [id, view] : m_byID)
        view.row->setVisible(std::find(order.begin(), order.end(), id) != order.end());
}

// Gives the order of the last refresh(). Each id in m_order has its entry in m_byID, since
// refresh() erases only rows whose ids are not in the order, so at() finds them. The copies point
// to widgets the editor still owns.
std::vector<GradientStopsEditor::StopRow> GradientStopsEditor::shownRows() const {
    std::vector<StopRow> rows;
    for (const Uuid& id : m_order) rows.push_back(m_byID.at(id));
    return rows;
}

}  // namespace vexelo
