/*
 * Turns a font family choice, a weight name and a size into a QFont. A family for which
 * fontFamilyName gives a name is built from that name; the others start from the system font and
 * are adjusted. The drawing path looks a named family up in the font database first, while the
 * interface path hands the name to Qt unchecked. The menu title is built on both the availability
 * check and the drawing path, so it follows whatever fallback drawing uses.
 */
#include "Vexelo/Rendering/Overlays/DrawingFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace vexelo {

QFont::Weight drawingFontWeight(std::string_view weightName) {
    std::string name(weightName);
    // std::tolower is undefined for negative values other than EOF, so each byte passes through
    // unsigned char first. "Bold" and "BOLD" both end up as "bold".
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (name == "regular") return QFont::Normal;
    if (name == "medium") return QFont::Medium;
    if (name == "bold") return QFont::Bold;
    if (name == "heavy") return QFont::ExtraBold;
    return QFont::DemiBold;
}

QFont resolveDrawingFont(TimelineTextReplacementFontFamily family, std::string_view weightName,
                         double size) {
    // NaN, infinity, zero and negative sizes all become 12, because setPointSizeF needs a value
    // above 0.
    const double pointSize = std::isfinite(size) && size > 0 ? size : 12;
    if (const auto name = fontFamilyName(family)) {
        const QString familyName = QString::fromUtf8(name->data(), static_cast<int>(name->size()));
        if (QFontDatabase::hasFamily(familyName)) {
            QFont font(familyName);
            font.setPointSizeF(pointSize);
            return font;
        }
    }
    QFont font = QFontDatabase::systemFont(family == TimelineTextReplacementFontFamily::monospaced
                                               ? QFontDatabase::FixedFont
                                               : QFontDatabase::GeneralFont);
    if (family == TimelineTextReplacementFontFamily::serif) {
        font.setStyleHint(QFont::Serif);
        // Replaces the family that came with the system font, which would otherwise take
        // precedence over the style hint.
        font.setFamilies(QStringList{QStringLiteral("serif")});
    }
    font.setPointSizeF(pointSize);
    font.setWeight(drawingFontWeight(weightName));
    return font;
}

QFont resolveInterfaceFont(TimelineTextReplacementFontFamily family, std::string_view weightName,
                           double size) {
    const auto name = fontFamilyName(family);
    if (!name) return resolveDrawingFont(family, weightName, size);
    QFont font(QString::fromUtf8(name->data(), static_cast<int>(name->size())));
    font.setPointSizeF(std::isfinite(size) && size > 0 ? size : 12);
    return font;
}

bool isDrawingFontAvailable(TimelineTextReplacementFontFamily family) {
    const auto name = fontFamilyName(family);
    return !name || QFontDatabase::hasFamily(
                        QString::fromUtf8(name->data(), static_cast<int>(name->size())));
}

QString drawingFontMenuTitle(TimelineTextReplacementFontFamily family) {
    if (isDrawingFontAvailable(family)) {
        const std::string_view title = displayName(family);
        return QString::fromUtf8(title.data(), static_cast<int>(title.size()));
    }
    return QFontInfo(resolveDrawingFont(family, "regular", 13)).family();
}

}  // namespace vexelo
