/*
 * Turns a theme id into what the rest of the program needs from it: its stored text, menu title,
 * symbol name and palette, and reads an id back from stored text. The switches have no default
 * label, so a compiler can warn when a new enumerator lacks its case.
 */
#include "Vexelo/UI/Theme/KelvarThemeID.h"

#include "Vexelo/UI/Theme/KelvarPalette.h"

namespace vexelo {

QString kelvarThemeRawValue(KelvarThemeID id) {
    const std::string_view raw = rawValue(id);
    // The size is passed because a string_view need not end in a null character; Latin-1 is enough
    // for the plain ASCII raw values.
    return QString::fromLatin1(raw.data(), static_cast<qsizetype>(raw.size()));
}

std::optional<KelvarThemeID> kelvarThemeIDFromRawValue(const QString& raw) {
    return enumFromRawValue<KelvarThemeID>(raw.toStdString());
}

QString kelvarThemeTitle(KelvarThemeID id) {
    switch (id) {
        case KelvarThemeID::midnightNeon:
            return QStringLiteral("Midnight Neon");
        case KelvarThemeID::graphiteLime:
            return QStringLiteral("Graphite Lime");
        case KelvarThemeID::roseTerminal:
            return QStringLiteral("Rose Terminal");
        case KelvarThemeID::iceBlue:
            return QStringLiteral("Ice Blue");
    }
    return {};
}

QString kelvarThemeSystemImage(KelvarThemeID id) {
    switch (id) {
        case KelvarThemeID::midnightNeon:
            return QStringLiteral("moon.stars.fill");
        case KelvarThemeID::graphiteLime:
            return QStringLiteral("leaf.fill");
        case KelvarThemeID::roseTerminal:
            return QStringLiteral("sparkles");
        case KelvarThemeID::iceBlue:
            return QStringLiteral("snowflake");
    }
    return {};
}

const KelvarPalette& kelvarThemePalette(KelvarThemeID id) {
    switch (id) {
        case KelvarThemeID::midnightNeon:
            return KelvarPalette::midnightNeon();
        case KelvarThemeID::graphiteLime:
            return KelvarPalette::graphiteLime();
        case KelvarThemeID::roseTerminal:
            return KelvarPalette::roseTerminal();
        case KelvarThemeID::iceBlue:
            return KelvarPalette::iceBlue();
    }
    // Reached only by a value outside the enumerators; a reference has to refer to some palette,
    // so it is the default theme's.
    return KelvarPalette::graphiteLime();
}

}  // namespace vexelo
