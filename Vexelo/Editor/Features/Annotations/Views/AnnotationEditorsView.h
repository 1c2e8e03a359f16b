#pragma once

// The editors of the selected annotation as the annotations tab hosts them: its kind's style
// card, then "Timing", "Animation", "Position" and "Layer Order". It follows the store: another
// selected annotation, or another kind, builds the cards again; any other change shows the rows
// again. Typing into a text field is one undo step from focus-in to focus-out.

#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "Vexelo/Editor/Inspector/InspectorDisclosureSectionID.h"
#include "Vexelo/Foundation/Uuid.h"

class QComboBox;

namespace vexelo {

class TimelineEditorStore;

// Selects `family` in a font menu of the installed families; a family not among them is shown
// as the menu's first entry, so the menu never reads empty.
void showOverlayFontFamily(QComboBox* menu, const std::string& family);

class AnnotationEditorsView : public QWidget {
    Q_OBJECT
public:
    AnnotationEditorsView(TimelineEditorStore& store, InspectorDisclosureSectionSet& openSections,
                          QWidget* parent = nullptr);
    ~AnnotationEditorsView() override;

    // The annotation the cards edit now; none while no annotation is selected.
    std::optional<Uuid> shownAnnotationID() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace vexelo
