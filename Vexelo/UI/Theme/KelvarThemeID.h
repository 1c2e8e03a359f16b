#pragma once

// The four colour themes the user picks from. Their raw values are what the preference stores
// and what JSON carries; the order is the order of every theme list.

#include <QString>
#include <array>
#include <optional>
#include <string_view>

#include "Vexelo/Foundation/Enum.h"

namespace vexelo {

struct KelvarPalette;

enum class KelvarThemeID { midnightNeon, graphiteLime, roseTerminal, iceBlue };

template <>
struct EnumTraits<KelvarThemeID> {
    static constexpr std::string_view name = "KelvarThemeID";
    static constexpr EnumCase<KelvarThemeID> cases[] = {
        {KelvarThemeID::midnightNeon, "midnightNeon"},
        {KelvarThemeID::graphiteLime, "graphiteLime"},
        {KelvarThemeID::roseTerminal, "roseTerminal"},
        {KelvarThemeID::iceBlue, "iceBlue"},
    };
};

inline constexpr std::array<KelvarThemeID, 4> allKelvarThemeIDs = {
    KelvarThemeID::midnightNeon, KelvarThemeID::graphiteLime, KelvarThemeID::roseTerminal,
    KelvarThemeID::iceBlue};

// The theme used when nothing (or nothing valid) is stored, and outside every themed window.
inline constexpr KelvarThemeID defaultKelvarThemeID = KelvarThemeID::graphiteLime;

QString kelvarThemeRawValue(KelvarThemeID id);
// Exactly the four raw values, case-sensitive; nothing for any other text.
std::optional<KelvarThemeID> kelvarThemeIDFromRawValue(const QString& raw);
// "Midnight Neon", shown in menus and pickers.
QString kelvarThemeTitle(KelvarThemeID id);
// The symbol name shown beside the title in the Appearance menu ("moon.stars.fill", ...).
QString kelvarThemeSystemImage(KelvarThemeID id);
// The theme's palette, built once on first use and shared.
const KelvarPalette& kelvarThemePalette(KelvarThemeID id);

}  // namespace vexelo
