#pragma once

#include "Vexelo/Editor/Features/Annotations/Views/AnimationEditorPalette.h"
#include "Vexelo/Editor/Inspector/Views/InspectorValueField.h"

namespace vexelo {

// The animation editor's theme as the kit's fields and curve plot read it.
InspectorFieldPalette animationFieldPalette(const AnimationEditorPalette& theme);

// The kit's value field in the animation editor's theme, its hover text the overlay field help
// text of its label.
class AnimationValueField : public InspectorValueField {
    Q_OBJECT

public:
    AnimationValueField(const QString& label, const QString& unit, int fieldWidth, QMargins padding,
                        const AnimationEditorPalette& theme, QWidget* parent);

    void setTheme(const AnimationEditorPalette& theme);
};

}  // namespace vexelo
