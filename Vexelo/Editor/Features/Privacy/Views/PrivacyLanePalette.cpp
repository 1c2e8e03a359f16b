#include "Vexelo/Editor/Features/Privacy/Views/PrivacyLanePalette.h"

#include <QGuiApplication>
#include <QPalette>

namespace vexelo {

PrivacyLanePalette PrivacyLanePalette::fromPalette(const QPalette& palette) {
    PrivacyLanePalette theme;
    theme.controlActive = palette.color(QPalette::Highlight);
    theme.glassStroke = palette.color(QPalette::Mid);
    theme.bodyTop = palette.color(QPalette::Link);
    // No palette role means "warning"; the amber every theme uses for it.
    theme.warning = QColor(255, 159, 10);
    theme.textPrimary = palette.color(QPalette::WindowText);
    theme.textSecondary = palette.color(QPalette::PlaceholderText);
    theme.clipLabelText = palette.color(QPalette::HighlightedText);
    theme.shadowColor = palette.color(QPalette::Shadow);
    return theme;
}

PrivacyLanePalette PrivacyLanePalette::current() {
    return fromPalette(QGuiApplication::palette());
}

}  // namespace vexelo
