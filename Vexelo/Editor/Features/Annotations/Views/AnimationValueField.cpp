/*
 * Adapts the shared inspector value field to the animation editor by translating its palette and
 * looking up the hover text from the label. The same translation serves construction and later
 * theme changes, so both give the same colours.
 */
#include "Vexelo/Editor/Features/Annotations/Views/AnimationValueField.h"

#include "Vexelo/Editor/Features/Annotations/Views/OverlayFieldHelpText.h"

namespace vexelo {

// The initializers must stay in the order in which InspectorFieldPalette declares its members, as
// designated initializers require.
InspectorFieldPalette animationFieldPalette(const AnimationEditorPalette& theme) {
    return {.text = theme.textPrimary,
            .mutedText = theme.textMuted,
            .surface = theme.surfacePrimary,
            .border = theme.controlBorder,
            .accent = theme.focusRing};
}

AnimationValueField::AnimationValueField(const QString& label, const QString& unit, int fieldWidth,
                                         QMargins padding, const AnimationEditorPalette& theme,
                                         QWidget* parent)
    : InspectorValueField(QString::fromStdString(overlayFieldHelpText(label.toStdString())), unit,
                          fieldWidth, padding, animationFieldPalette(theme), parent) {}

void AnimationValueField::setTheme(const AnimationEditorPalette& theme) {
    setFieldPalette(animationFieldPalette(theme));
}

}  // namespace vexelo
