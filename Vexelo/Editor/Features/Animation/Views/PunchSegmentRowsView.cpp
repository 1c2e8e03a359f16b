/*
 * Turns the row table of the selected punch segment into one inspector card and fills the window
 * column with it. The card gets a callback that builds the line of two buttons, and both buttons
 * act on whatever the store has selected when they are clicked.
 */
#include "Vexelo/Editor/Features/Animation/Views/PunchSegmentRowsView.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "Vexelo/Editor/Features/Animation/PunchSegmentRows.h"
#include "Vexelo/Editor/Inspector/Views/InspectorCardView.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"

namespace vexelo {

PunchSegmentRowsView::PunchSegmentRowsView(TimelineEditorStore& store,
                                           InspectorDisclosureSectionSet& openSections,
                                           QWidget* parent)
    : QWidget(parent) {
    setAccessibleName(QStringLiteral("3D Punch Segment"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The callback and the click handlers hold the store by reference, so the store must outlive
    // the card and its buttons.
    const auto actions = [&store](const InspectorRow& row, QWidget* parent) {
        auto* line = new QWidget(parent);
        line->setObjectName(QString::fromStdString(row.objectName()));
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        auto* duplicate = new QPushButton(QStringLiteral("Duplicate"), line);
        auto* remove = new QPushButton(QStringLiteral("Delete"), line);
        for (QPushButton* button : {duplicate, remove}) {
            // The label doubles as object name and accessible name, so a new label changes what
            // lookups by name find.
            button->setObjectName(button->text());
            button->setAccessibleName(button->text());
            applyKelvarSecondaryButtonLook(button);
            layout->addWidget(button);
        }
        layout->addStretch(1);
        // With the line as context object, the connection ends when the line is destroyed.
        QObject::connect(duplicate, &QPushButton::clicked, line,
                         [&store] { duplicateSelectedPunch3DSegment(store); });
        QObject::connect(remove, &QPushButton::clicked, line,
                         [&store] { deleteSelectedPunch3DSegment(store); });
        return InspectorCustomRowView{.widget = line};
    };
    m_card =
        new InspectorCardView(punch3DSegmentCard(store), store, openSections, actions, {}, this);
    column->addWidget(m_card);
}

}  // namespace vexelo
