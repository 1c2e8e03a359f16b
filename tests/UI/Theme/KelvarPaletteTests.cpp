/*
 * Checks the four palettes and the theme identifiers against values written out by hand. A table
 * row names a palette field through a member pointer and gives its colour in each theme, and
 * expectSwatch compares the real QColor with it. Other tests walk allKelvarThemeIDs for facts that
 * hold across themes, and one computes a gradient from a palette. The identifier tests pin the
 * order, the texts and the strict parsing.
 */
#include <QColor>
#include <QLinearGradient>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeID.h"

namespace vexelo {
namespace {

// An sRGB colour in 255ths with an opacity, as the theme tables write them.
struct PaletteSwatch {
    int red, green, blue;
    // Runs from 0 to 1, unlike the channels; an entry written without it is opaque.
    double opacity = 1;
};

// Reads 0xRRGGBB by shifting each byte down and masking it: 0xFF4FC3 gives 255, 79 and 195. Bits
// above the lowest 24 are dropped, so an alpha byte there would be lost.
PaletteSwatch hex(unsigned value, double opacity = 1) {
    return {int(value >> 16 & 0xFF), int(value >> 8 & 0xFF), int(value & 0xFF), opacity};
}
const PaletteSwatch white(double opacity) {
    return {255, 255, 255, opacity};
}
const PaletteSwatch black(double opacity) {
    return {0, 0, 0, opacity};
}

// Channels must match exactly, but the opacity may differ by 1/65535, because QColor keeps alpha
// as a 16-bit number. An opacity of 0.49 is 32112.15 steps and is held as a whole step, so it
// comes back slightly changed.
void expectSwatch(const QColor& color, const PaletteSwatch& expected, const std::string& what) {
    EXPECT_EQ(color.red(), expected.red) << what;
    EXPECT_EQ(color.green(), expected.green) << what;
    EXPECT_EQ(color.blue(), expected.blue) << what;
    EXPECT_NEAR(color.alphaF(), expected.opacity, 1.0 / 65535) << what;
}

// The member pointer lets one row be read from four palettes. Rows are filled by position, so the
// swatches must stay in the order midnightNeon, graphiteLime, roseTerminal, iceBlue.
struct PaletteRow {
    const char* field;
    QColor KelvarPalette::*member;
    PaletteSwatch midnightNeon, graphiteLime, roseTerminal, iceBlue;
};

// Rows of the theme table, chosen to cover every kind of entry: base swatches, neutrals, colours
// at an opacity, the doubly faded separator, white and black at an opacity, and the fields where
// one theme leaves the common scheme.
TEST(KelvarPalettes, HoldTheColoursOfTheThemeTable) {
    // Opacities are the final ones: separator in midnightNeon is expected at 0.49, not as two
    // factors. A swatch without an opacity demands a fully opaque colour.
    const PaletteRow rows[] = {
        {"midnightViolet", &KelvarPalette::midnightViolet, hex(0x120019), hex(0x10130E),
         hex(0x220D0B), hex(0x071420)},
        {"frenchBlue", &KelvarPalette::frenchBlue, hex(0xFF4FC3), hex(0xC6FF31), hex(0xFF8A7A),
         hex(0x53D6FF)},
        {"neutral750", &KelvarPalette::neutral750, hex(0x181421), hex(0x1A2018), hex(0x241715),
         hex(0x16202D)},
        {"timelineCanvasBackground", &KelvarPalette::timelineCanvasBackground, hex(0x06060A),
         hex(0x070907), hex(0x080504), hex(0x04080D)},
        {"surfaceSecondary", &KelvarPalette::surfaceSecondary, hex(0x181421, 0.82),
         hex(0x1A2018, 0.84), hex(0x241715, 0.84), hex(0x16202D, 0.84)},
        {"separator", &KelvarPalette::separator, hex(0x5A4B77, 0.49), hex(0x526244, 0.504),
         hex(0x7A4F45, 0.5328), hex(0x44697A, 0.5328)},
        {"laneGlassFill", &KelvarPalette::laneGlassFill, white(0.14), white(0.12), white(0.13),
         white(0.12)},
        {"textPrimary", &KelvarPalette::textPrimary, hex(0xFFF3FB, 0.96), hex(0xF2F6EA, 0.96),
         hex(0xFFF3EA, 0.96), hex(0xF0FAFF, 0.96)},
        {"controlActive", &KelvarPalette::controlActive, hex(0xFF4FC3, 0.98), hex(0xC6FF31, 0.96),
         hex(0xFF8A7A, 0.96), hex(0x53D6FF, 0.96)},
        {"focusRing", &KelvarPalette::focusRing, hex(0xFF86D8, 0.92), hex(0xD7F776, 0.72),
         hex(0xFFD38F, 0.92), hex(0xB5F4FF, 0.94)},
        {"physicalSliderTrackStart", &KelvarPalette::physicalSliderTrackStart, hex(0x461639),
         hex(0x2E3810), hex(0x472219), hex(0x12374B)},
        {"physicalSliderTrackEnd", &KelvarPalette::physicalSliderTrackEnd, hex(0xFF86D8),
         hex(0xE3FF8A), hex(0xFFD38F), hex(0xB5F4FF)},
        {"physicalControlInactiveStroke", &KelvarPalette::physicalControlInactiveStroke,
         hex(0xD9C9E2), hex(0xD0DBBC), hex(0xE3C8BC), hex(0xC3D8E4)},
        {"trimAccentEnd", &KelvarPalette::trimAccentEnd, hex(0xFF86D8), hex(0xE3FF8A),
         hex(0xFFD38F), hex(0xB5F4FF)},
        {"overlayScrim", &KelvarPalette::overlayScrim, black(0.34), black(0.34), black(0.36),
         black(0.34)},
        {"shadowColor", &KelvarPalette::shadowColor, black(0.45), black(0.46), black(0.46),
         black(0.46)},
        {"assistantGradientMiddle", &KelvarPalette::assistantGradientMiddle, hex(0xFF86D8),
         hex(0xD7F776), hex(0xFFD38F), hex(0x53D6FF)},
        {"annotationStepTint", &KelvarPalette::annotationStepTint, hex(0xFF5C7A), hex(0xE3FF8A),
         hex(0xFF8A7A), hex(0x6CCBFF)},
    };
    // The label joins theme and field, as in iceBlue.focusRing, because the failing line alone
    // would not tell which row was wrong.
    for (const PaletteRow& row : rows) {
        expectSwatch(KelvarPalette::midnightNeon().*row.member, row.midnightNeon,
                     std::string("midnightNeon.") + row.field);
        expectSwatch(KelvarPalette::graphiteLime().*row.member, row.graphiteLime,
                     std::string("graphiteLime.") + row.field);
        expectSwatch(KelvarPalette::roseTerminal().*row.member, row.roseTerminal,
                     std::string("roseTerminal.") + row.field);
        expectSwatch(KelvarPalette::iceBlue().*row.member, row.iceBlue,
                     std::string("iceBlue.") + row.field);
    }
}

TEST(KelvarPalettes, AreDarkAndBelongToTheirTheme) {
    for (KelvarThemeID id : allKelvarThemeIDs) {
        const KelvarPalette& palette = kelvarThemePalette(id);
        // Catches a lookup that returns another theme's palette.
        EXPECT_EQ(palette.id, id);
        EXPECT_EQ(palette.toolbarColorScheme, KelvarColorScheme::dark);
        // Built once and shared.
        EXPECT_EQ(&palette, &kelvarThemePalette(id));
    }
    EXPECT_NE(KelvarPalette::midnightNeon(), KelvarPalette::iceBlue());
}

TEST(KelvarPalettes, HoldLaneTokensForEveryRole) {
    for (KelvarThemeID id : allKelvarThemeIDs) {
        const KelvarLaneTokenTable& lanes = kelvarThemePalette(id).laneTokensByRole;
        // A default-constructed QColor is invalid, so a role left without tokens is caught here.
        for (KelvarLaneRole role : allKelvarLaneRoles) EXPECT_TRUE(lanes[role].led.isValid());
        const KelvarLaneTokens& metadata = lanes[KelvarLaneRole::metadata];
        const KelvarLaneTokens& fallback = lanes[KelvarLaneRole::fallback];
        // These two roles share an indicator colour but must differ in body and marker, so neither
        // can simply reuse the other's tokens.
        EXPECT_EQ(metadata.led, fallback.led);
        EXPECT_NE(metadata.bodyTop, fallback.bodyTop);
        EXPECT_NE(metadata.marker, fallback.marker);
        // The screencast lane's indicator is the accent.
        EXPECT_EQ(lanes[KelvarLaneRole::screencast].led, kelvarThemePalette(id).frenchBlue);
    }
    const KelvarLaneTokens& webcam =
        KelvarPalette::graphiteLime().laneTokensByRole[KelvarLaneRole::webcam];
    expectSwatch(webcam.led, hex(0xB58CFF), "graphiteLime webcam led");
    expectSwatch(webcam.bodyTop, hex(0xF2F6EA, 0.16), "graphiteLime webcam bodyTop");
    expectSwatch(webcam.bodyBottom, hex(0xF2F6EA, 0.09), "graphiteLime webcam bodyBottom");
    expectSwatch(webcam.marker, hex(0xD7F776, 0.92), "graphiteLime webcam marker");
    const KelvarLaneTokens& iceMetadata =
        KelvarPalette::iceBlue().laneTokensByRole[KelvarLaneRole::metadata];
    expectSwatch(iceMetadata.led, hex(0xC8E4F0, 0.7), "iceBlue metadata led");
    expectSwatch(iceMetadata.bodyBottom, hex(0xF0FAFF, 0.05), "iceBlue metadata bodyBottom");
    expectSwatch(iceMetadata.marker, hex(0xB5F4FF, 0.9), "iceBlue metadata marker");
}

TEST(KelvarPalettes, StrokeGradientRunsUpwardThroughSixFadedStops) {
    const KelvarPalette& p = KelvarPalette::roseTerminal();
    // The rectangle spans x 0 to 40 and y 10 to 30. With y growing downward, the gradient starts
    // at the middle of the bottom edge, (20, 30), and ends at the middle of the top edge, (20,
    // 10).
    const QLinearGradient gradient = p.physicalControlStrokeGradient(0.5, QRectF(0, 10, 40, 20));
    EXPECT_EQ(gradient.start(), QPointF(20, 30));
    EXPECT_EQ(gradient.finalStop(), QPointF(20, 10));
    const QGradientStops stops = gradient.stops();
    // Must end the test on a mismatch, as the loop below indexes six stops.
    ASSERT_EQ(stops.size(), 6);
    // Stops from bottom to top, with the opacities expected for an argument of 0.5. Two stops
    // carry the full 0.5; the others are weaker, down to 0.08 for the glow.
    const std::pair<QColor, double> expected[] = {
        {p.physicalControlGlow, 0.08},          {p.physicalControlInactiveStroke, 0.47},
        {p.physicalControlInactiveStroke, 0.5}, {p.physicalControlInactiveEnd, 0.49},
        {p.physicalControlInactiveEnd, 0.5},    {p.physicalControlInactiveEnd, 0.49}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_DOUBLE_EQ(stops[i].first, i / 5.0);
        // rgb() leaves the opacity out, so colour and fade are judged separately.
        EXPECT_EQ(stops[i].second.rgb(), expected[i].first.rgb());
        EXPECT_NEAR(stops[i].second.alphaF(), expected[i].second, 1.0 / 65535);
    }
}

TEST(KelvarThemeIDs, NameTitleAndSymbolEachTheme) {
    struct Row {
        KelvarThemeID id;
        const char* raw;
        const char* title;
        const char* symbol;
    };
    const Row rows[] = {
        {KelvarThemeID::midnightNeon, "midnightNeon", "Midnight Neon", "moon.stars.fill"},
        {KelvarThemeID::graphiteLime, "graphiteLime", "Graphite Lime", "leaf.fill"},
        {KelvarThemeID::roseTerminal, "roseTerminal", "Rose Terminal", "sparkles"},
        {KelvarThemeID::iceBlue, "iceBlue", "Ice Blue", "snowflake"},
    };
    // A theme added to the list without a row here ends the test before the two are walked side by
    // side.
    ASSERT_EQ(std::size(rows), allKelvarThemeIDs.size());
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(allKelvarThemeIDs[i], rows[i].id);
        EXPECT_EQ(kelvarThemeRawValue(rows[i].id), QString::fromLatin1(rows[i].raw));
        EXPECT_EQ(kelvarThemeTitle(rows[i].id), QString::fromLatin1(rows[i].title));
        EXPECT_EQ(kelvarThemeSystemImage(rows[i].id), QString::fromLatin1(rows[i].symbol));
        EXPECT_EQ(kelvarThemeIDFromRawValue(QString::fromLatin1(rows[i].raw)), rows[i].id);
    }
}

TEST(KelvarThemeIDs, AcceptOnlyTheExactRawValues) {
    // Other casing, a leading blank, the display title and the empty text are refused: nothing is
    // trimmed or folded.
    for (const char* text : {"IceBlue", "iceblue", "Ice Blue", "", " iceBlue", "dark"})
        EXPECT_EQ(kelvarThemeIDFromRawValue(QString::fromLatin1(text)), std::nullopt) << text;
    // JSON carries the raw value as a plain string. Where the parser above returns nothing,
    // decoding throws, both for an unknown name and for a value that is not a string.
    EXPECT_EQ(decodeJSONText<KelvarThemeID>("\"iceBlue\""), KelvarThemeID::iceBlue);
    EXPECT_ANY_THROW(decodeJSONText<KelvarThemeID>("\"Ice Blue\""));
    EXPECT_ANY_THROW(decodeJSONText<KelvarThemeID>("3"));
    EXPECT_EQ(encodeJSON(KelvarThemeID::roseTerminal), JSON("roseTerminal"));
}

}  // namespace
}  // namespace vexelo
