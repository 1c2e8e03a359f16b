/*
 * Holds the colours of four dark themes and the small helpers that apply colours and fonts to Qt
 * objects. Each theme has a builder that fills a palette from literal values, and a static
 * accessor that keeps the result and returns it by const reference. Drawing code can take a colour
 * as it stands, fade it through kelvarColorAtOpacity, or ask the palette for the control stroke
 * gradient. The label helpers take a ready colour rather than a palette, so they hold no link to a
 * theme.
 */
#include "Vexelo/UI/Theme/KelvarPalette.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>

namespace vexelo {

namespace {

// Gives a fully opaque colour. Channels must lie in 0 to 255; outside that range QColor makes an
// invalid colour instead of clamping.
QColor rgb(int red, int green, int blue) {
    return QColor(red, green, blue);
}

// Opacity is a fraction from 0 to 1 and goes through setAlphaF. Passed as QColor's fourth integer
// argument, 0.96 would be cut to 0 and the colour would vanish.
QColor rgba(int red, int green, int blue, double opacity) {
    QColor c(red, green, blue);
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}

// The four builders assign the same fields in the same order, so they can be compared side by
// side. A field added to the palette needs a line in each of them, or that theme keeps whatever
// value the struct starts with.
KelvarPalette makeMidnightNeon() {
    KelvarPalette p;
    // The id is set by hand and nothing here checks it against the accessor, so a builder copied
    // to start a new theme needs its own id.
    p.id = KelvarThemeID::midnightNeon;
    p.midnightViolet = rgb(18, 0, 25);
    p.deepTwilight = rgb(34, 5, 49);
    // The names of these base colours do not tell their hue: this one is pink here, lime in
    // graphiteLime, coral in roseTerminal and cyan in iceBlue. It is the theme's accent, and its
    // three numbers are written out again in controlActive, timelinePlayhead, trimAccentStart, the
    // screencast lane and others. Nothing is derived from this field, so changing the accent means
    // changing those literals too.
    p.frenchBlue = rgb(255, 79, 195);
    p.lightBlue = rgb(212, 194, 255);
    // The second, lighter accent. Its numbers return at various opacities in the glass, focus
    // ring, hover, selection stroke and scroller colours below, which have to be edited along with
    // it.
    p.frozenWater = rgb(255, 134, 216);
    p.neutral900 = rgb(5, 5, 7);
    p.neutral850 = rgb(10, 9, 16);
    p.neutral800 = rgb(18, 16, 26);
    p.neutral750 = rgb(24, 20, 33);
    p.appBackground = rgb(4, 4, 6);
    // Repeats neutral850, as it does in the other three themes. The two surfaces below likewise
    // take the numbers of neutral800 and neutral750, with an opacity added.
    p.windowChrome = rgb(10, 9, 16);
    p.timelineBackgroundTop = rgb(10, 10, 14);
    p.timelineBackgroundBottom = rgb(6, 6, 10);
    p.timelineCanvasBackground = rgb(6, 6, 10);
    p.surfacePrimary = rgba(18, 16, 26, 0.96);
    p.surfaceSecondary = rgba(24, 20, 33, 0.82);
    // Translucent, so what shows depends on what lies beneath. Over appBackground, red is 255 *
    // 0.16 + 4 * 0.84, about 44, and the whole colour comes to about (44, 16, 36). Contrast has to
    // be measured on that mixed colour, not on the bright pink written here.
    p.surfaceRaised = rgba(255, 79, 195, 0.16);
    p.glassHighlight = rgba(255, 134, 216, 0.22);
    p.glassStroke = rgba(255, 134, 216, 0.24);
    // The same RGB as controlBorder at a lower opacity, 0.49 against 0.7, so a separator is
    // fainter than a control's outline. The other themes keep this pairing.
    p.separator = rgba(90, 75, 119, 0.49);
    // Plain white at a low opacity lightens whatever is below without tinting it: over
    // appBackground, red goes from 4 to about 39. The trim track and the clip label background
    // work the same way.
    p.laneGlassFill = rgba(255, 255, 255, 0.14);
    p.laneGlassRim = rgba(255, 134, 216, 0.45);
    // The text colours carry an opacity too, so a little of the background shows through. Passing
    // one straight to kelvarContrastRatio would measure it as if it were opaque.
    p.textPrimary = rgba(255, 243, 251, 0.96);
    p.textSecondary = rgba(212, 194, 255, 0.82);
    p.textMuted = rgba(156, 147, 189, 0.84);
    p.iconSecondary = rgba(212, 194, 255, 0.62);
    p.controlActive = rgba(255, 79, 195, 0.98);
    // The accent at 0.38 beside controlActive's 0.98: the hue is shared and only the opacity tells
    // the two apart.
    p.controlActiveSoft = rgba(255, 79, 195, 0.38);
    p.controlIdle = rgba(40, 31, 55, 0.9);
    p.controlBorder = rgba(90, 75, 119, 0.7);
    p.focusRing = rgba(255, 134, 216, 0.92);
    p.destructive = rgb(255, 92, 122);
    p.warning = rgb(255, 184, 77);
    p.physicalControlAccent = rgb(255, 79, 195);
    p.physicalControlGlow = rgb(255, 134, 216);
    // The slider's track colours run from a dark shade of the accent to a light one. Here the
    // light end equals physicalControlGlow, while graphiteLime uses a separate, paler value.
    p.physicalSliderTrackStart = rgb(70, 22, 57);
    p.physicalSliderTrackEnd = rgb(255, 134, 216);
    p.segmentedTimeActive = rgba(255, 79, 195, 0.94);
    // Shares its RGB with segmentedTimeActive, so the two states differ only in opacity, 0.14
    // against 0.94. A change of hue has to be made in both.
    p.segmentedTimeInactive = rgba(255, 79, 195, 0.14);
    // These inactive colours are pale even though the theme is dark. physicalControlStrokeGradient
    // reads the end and the stroke colour and applies its own opacities, so they are stored
    // opaque.
    p.physicalControlInactiveStart = rgb(239, 230, 244);
    p.physicalControlInactiveEnd = rgb(247, 239, 248);
    p.physicalControlInactiveStroke = rgb(217, 201, 226);
    p.physicalControlActiveStroke = rgb(217, 106, 179);
    p.timelinePlayhead = rgb(255, 79, 195);
    p.timelineHover = rgba(255, 134, 216, 0.72);
    p.trimTrack = rgba(255, 255, 255, 0.14);
    p.trimAccentStart = rgb(255, 79, 195);
    p.trimAccentEnd = rgb(255, 134, 216);
    // The RGB of textPrimary without its opacity, so nothing under the handle shows through.
    p.trimHandleFill = rgb(255, 243, 251);
    p.trimHandleStroke = rgb(255, 79, 195);
    p.zoomSuggestionTrack = rgba(255, 255, 255, 0.12);
    p.zoomSuggestionMarker = rgb(255, 79, 195);
    p.overlayScrim = rgba(0, 0, 0, 0.34);
    // Black at 0.42 leaves 58 percent of the picture's light, where overlayScrim at 0.34 leaves 66
    // percent. The selection scrim is the darker of the two in each theme.
    p.overlaySelectionScrim = rgba(0, 0, 0, 0.42);
    p.overlaySelectionStroke = rgba(255, 134, 216, 0.96);
    p.overlaySelectionHandle = rgba(255, 243, 251, 0.96);
    p.trackEdgeFadeShadow = rgba(0, 0, 0, 0.24);
    p.clipLabelBackground = rgba(255, 255, 255, 0.14);
    p.clipLabelText = rgba(255, 243, 251, 0.78);
    p.shadowColor = rgba(0, 0, 0, 0.45);
    p.scrollerKnob = rgba(255, 134, 216, 0.42);
    // The three assistant colours do not follow one recipe across the themes. The middle one is
    // the light accent here, but the main accent in iceBlue, so they cannot be worked out from the
    // base colours.
    p.assistantGradientStart = rgb(89, 184, 255);
    p.assistantGradientMiddle = rgb(255, 134, 216);
    p.assistantGradientEnd = rgb(255, 79, 195);
    p.assistantGlow = rgba(255, 79, 195, 0.45);
    p.annotationTitleTint = rgb(178, 107, 255);
    p.annotationLowerThirdTint = rgb(80, 199, 255);
    p.annotationCalloutTint = rgb(255, 177, 90);
    p.annotationCodeTint = rgb(82, 217, 139);
    p.annotationStepTint = rgb(255, 92, 122);
    p.toolbarColorScheme = KelvarColorScheme::dark;
    // The braces fill the four tokens by position, with no names to catch a swap. The order used
    // throughout is the lane's own colour, two faint tints with the stronger first, and a nearly
    // opaque light colour.
    p.laneTokensByRole[KelvarLaneRole::screencast] = {rgb(255, 79, 195), rgba(255, 243, 251, 0.16),
                                                      rgba(255, 243, 251, 0.09),
                                                      rgba(255, 243, 251, 0.96)};
    p.laneTokensByRole[KelvarLaneRole::webcam] = {rgb(157, 107, 255), rgba(255, 243, 251, 0.16),
                                                  rgba(255, 243, 251, 0.09),
                                                  rgba(255, 134, 216, 0.94)};
    p.laneTokensByRole[KelvarLaneRole::audio] = {rgb(52, 211, 153), rgba(255, 243, 251, 0.16),
                                                 rgba(255, 243, 251, 0.09),
                                                 rgba(255, 134, 216, 0.92)};
    p.laneTokensByRole[KelvarLaneRole::zoom] = {rgb(89, 184, 255), rgba(255, 243, 251, 0.16),
                                                rgba(255, 243, 251, 0.09),
                                                rgba(255, 243, 251, 0.96)};
    // The metadata lane is quieter than the rest: its own colour is at 0.7 instead of opaque, and
    // its tints are 0.1 and 0.05 where the other lanes have 0.16 and 0.09. All four themes repeat
    // this step down.
    p.laneTokensByRole[KelvarLaneRole::metadata] = {
        rgba(212, 194, 255, 0.7), rgba(255, 243, 251, 0.1), rgba(255, 243, 251, 0.05),
        rgba(255, 134, 216, 0.9)};
    // Like the metadata lane, this one has a muted main colour, but it keeps the full-strength
    // tints. It is stored under its own role; nothing here applies it to a missing role, so that
    // choice belongs to whoever reads the table.
    p.laneTokensByRole[KelvarLaneRole::fallback] = {
        rgba(212, 194, 255, 0.7), rgba(255, 243, 251, 0.16), rgba(255, 243, 251, 0.09),
        rgba(255, 243, 251, 0.9)};
    return p;
}

// Lime is much brighter than the other builders' pink: by the luminance in KelvarContrast it comes
// to about 0.84 against 0.31. The same opacity therefore adds more light over a dark background,
// which matters when copying values between themes.
KelvarPalette makeGraphiteLime() {
    KelvarPalette p;
    p.id = KelvarThemeID::graphiteLime;
    p.midnightViolet = rgb(16, 19, 14);
    p.deepTwilight = rgb(30, 42, 22);
    p.frenchBlue = rgb(198, 255, 49);
    p.lightBlue = rgb(215, 224, 192);
    p.frozenWater = rgb(215, 247, 118);
    p.neutral900 = rgb(5, 6, 4);
    p.neutral850 = rgb(9, 11, 8);
    p.neutral800 = rgb(18, 21, 17);
    p.neutral750 = rgb(26, 32, 24);
    p.appBackground = rgb(5, 6, 4);
    p.windowChrome = rgb(9, 11, 8);
    p.timelineBackgroundTop = rgb(10, 13, 9);
    p.timelineBackgroundBottom = rgb(6, 8, 6);
    // Slightly lighter than timelineBackgroundBottom. In the other three themes the two are equal,
    // so the canvas cannot be assumed to match the end of the background gradient.
    p.timelineCanvasBackground = rgb(7, 9, 7);
    p.surfacePrimary = rgba(18, 21, 17, 0.96);
    p.surfaceSecondary = rgba(26, 32, 24, 0.84);
    // Only 0.1 of the accent, the lowest of the four themes. Over appBackground it gives about
    // (24, 31, 9), still clearly lighter than the (5, 6, 4) below it.
    p.surfaceRaised = rgba(198, 255, 49, 0.1);
    p.glassHighlight = rgba(215, 247, 118, 0.16);
    p.glassStroke = rgba(215, 247, 118, 0.16);
    p.separator = rgba(82, 98, 68, 0.504);
    p.laneGlassFill = rgba(255, 255, 255, 0.12);
    p.laneGlassRim = rgba(215, 247, 118, 0.42);
    p.textPrimary = rgba(242, 246, 234, 0.96);
    p.textSecondary = rgba(215, 224, 192, 0.84);
    p.textMuted = rgba(155, 164, 137, 0.88);
    p.iconSecondary = rgba(215, 224, 192, 0.64);
    p.controlActive = rgba(198, 255, 49, 0.96);
    // 0.22 here against 0.3 to 0.38 elsewhere; at those values the lime fill would come out
    // noticeably brighter.
    p.controlActiveSoft = rgba(198, 255, 49, 0.22);
    p.controlIdle = rgba(37, 48, 32, 0.9);
    p.controlBorder = rgba(82, 98, 68, 0.7);
    p.focusRing = rgba(215, 247, 118, 0.72);
    p.destructive = rgb(255, 110, 98);
    p.warning = rgb(255, 191, 90);
    p.physicalControlAccent = rgb(198, 255, 49);
    p.physicalControlGlow = rgb(215, 247, 118);
    p.physicalSliderTrackStart = rgb(46, 56, 16);
    // The pale lime (227, 255, 138) is written again in trimAccentEnd and annotationStepTint, so
    // the three are changed together to stay matched.
    p.physicalSliderTrackEnd = rgb(227, 255, 138);
    p.segmentedTimeActive = rgba(198, 255, 49, 0.92);
    p.segmentedTimeInactive = rgba(198, 255, 49, 0.12);
    p.physicalControlInactiveStart = rgb(234, 240, 224);
    p.physicalControlInactiveEnd = rgb(244, 248, 233);
    p.physicalControlInactiveStroke = rgb(208, 219, 188);
    p.physicalControlActiveStroke = rgb(190, 235, 70);
    p.timelinePlayhead = rgb(198, 255, 49);
    p.timelineHover = rgba(215, 247, 118, 0.68);
    p.trimTrack = rgba(255, 255, 255, 0.12);
    p.trimAccentStart = rgb(198, 255, 49);
    p.trimAccentEnd = rgb(227, 255, 138);
    p.trimHandleFill = rgb(242, 246, 234);
    p.trimHandleStroke = rgb(198, 255, 49);
    p.zoomSuggestionTrack = rgba(255, 255, 255, 0.1);
    p.zoomSuggestionMarker = rgb(198, 255, 49);
    p.overlayScrim = rgba(0, 0, 0, 0.34);
    p.overlaySelectionScrim = rgba(0, 0, 0, 0.4);
    p.overlaySelectionStroke = rgba(215, 247, 118, 0.94);
    p.overlaySelectionHandle = rgba(242, 246, 234, 0.95);
    p.trackEdgeFadeShadow = rgba(0, 0, 0, 0.24);
    p.clipLabelBackground = rgba(255, 255, 255, 0.12);
    p.clipLabelText = rgba(242, 246, 234, 0.76);
    p.shadowColor = rgba(0, 0, 0, 0.46);
    p.scrollerKnob = rgba(215, 247, 118, 0.4);
    p.assistantGradientStart = rgb(139, 224, 97);
    p.assistantGradientMiddle = rgb(215, 247, 118);
    p.assistantGradientEnd = rgb(208, 255, 106);
    p.assistantGlow = rgba(198, 255, 49, 0.34);
    p.annotationTitleTint = rgb(214, 255, 95);
    p.annotationLowerThirdTint = rgb(121, 226, 160);
    p.annotationCalloutTint = rgb(255, 194, 107);
    p.annotationCodeTint = rgb(121, 247, 199);
    p.annotationStepTint = rgb(227, 255, 138);
    p.toolbarColorScheme = KelvarColorScheme::dark;
    p.laneTokensByRole[KelvarLaneRole::screencast] = {rgb(198, 255, 49), rgba(242, 246, 234, 0.16),
                                                      rgba(242, 246, 234, 0.09),
                                                      rgba(242, 246, 234, 0.95)};
    p.laneTokensByRole[KelvarLaneRole::webcam] = {rgb(181, 140, 255), rgba(242, 246, 234, 0.16),
                                                  rgba(242, 246, 234, 0.09),
                                                  rgba(215, 247, 118, 0.92)};
    // The last token takes the text colour here, as in roseTerminal and iceBlue; midnightNeon
    // gives its audio lane the light accent instead.
    p.laneTokensByRole[KelvarLaneRole::audio] = {rgb(59, 212, 138), rgba(242, 246, 234, 0.16),
                                                 rgba(242, 246, 234, 0.09),
                                                 rgba(242, 246, 234, 0.9)};
    p.laneTokensByRole[KelvarLaneRole::zoom] = {rgb(255, 201, 102), rgba(242, 246, 234, 0.16),
                                                rgba(242, 246, 234, 0.09),
                                                rgba(242, 246, 234, 0.94)};
    p.laneTokensByRole[KelvarLaneRole::metadata] = {
        rgba(215, 224, 192, 0.7), rgba(242, 246, 234, 0.1), rgba(242, 246, 234, 0.05),
        rgba(215, 247, 118, 0.88)};
    p.laneTokensByRole[KelvarLaneRole::fallback] = {
        rgba(215, 224, 192, 0.7), rgba(242, 246, 234, 0.16), rgba(242, 246, 234, 0.09),
        rgba(242, 246, 234, 0.88)};
    return p;
}

// Coral is the main accent and a warm yellow the light one, so glass, focus and selection colours
// differ in hue from the active controls, not just in lightness.
KelvarPalette makeRoseTerminal() {
    KelvarPalette p;
    p.id = KelvarThemeID::roseTerminal;
    p.midnightViolet = rgb(34, 13, 11);
    p.deepTwilight = rgb(60, 23, 18);
    p.frenchBlue = rgb(255, 138, 122);
    p.lightBlue = rgb(232, 200, 187);
    p.frozenWater = rgb(255, 211, 143);
    p.neutral900 = rgb(5, 4, 5);
    p.neutral850 = rgb(12, 7, 6);
    p.neutral800 = rgb(26, 17, 16);
    p.neutral750 = rgb(36, 23, 21);
    p.appBackground = rgb(5, 3, 3);
    p.windowChrome = rgb(12, 7, 6);
    p.timelineBackgroundTop = rgb(18, 9, 7);
    p.timelineBackgroundBottom = rgb(8, 5, 4);
    p.timelineCanvasBackground = rgb(8, 5, 4);
    p.surfacePrimary = rgba(26, 17, 16, 0.96);
    p.surfaceSecondary = rgba(36, 23, 21, 0.84);
    p.surfaceRaised = rgba(255, 138, 122, 0.14);
    p.glassHighlight = rgba(255, 211, 143, 0.22);
    p.glassStroke = rgba(255, 211, 143, 0.22);
    p.separator = rgba(122, 79, 69, 0.5328);
    p.laneGlassFill = rgba(255, 255, 255, 0.13);
    p.laneGlassRim = rgba(255, 211, 143, 0.44);
    p.textPrimary = rgba(255, 243, 234, 0.96);
    p.textSecondary = rgba(232, 200, 187, 0.84);
    p.textMuted = rgba(176, 141, 131, 0.88);
    p.iconSecondary = rgba(232, 200, 187, 0.66);
    p.controlActive = rgba(255, 138, 122, 0.96);
    p.controlActiveSoft = rgba(255, 138, 122, 0.3);
    p.controlIdle = rgba(55, 33, 27, 0.9);
    p.controlBorder = rgba(122, 79, 69, 0.72);
    p.focusRing = rgba(255, 211, 143, 0.92);
    // Red is already close to this theme's coral accent (255, 138, 122), so this value leans
    // towards pink to stay apart from it. Moving either colour narrows or widens that gap.
    p.destructive = rgb(255, 106, 141);
    p.warning = rgb(255, 194, 111);
    p.physicalControlAccent = rgb(255, 138, 122);
    p.physicalControlGlow = rgb(255, 211, 143);
    p.physicalSliderTrackStart = rgb(71, 34, 25);
    p.physicalSliderTrackEnd = rgb(255, 211, 143);
    p.segmentedTimeActive = rgba(255, 138, 122, 0.94);
    p.segmentedTimeInactive = rgba(255, 138, 122, 0.14);
    p.physicalControlInactiveStart = rgb(242, 227, 219);
    p.physicalControlInactiveEnd = rgb(249, 237, 230);
    p.physicalControlInactiveStroke = rgb(227, 200, 188);
    p.physicalControlActiveStroke = rgb(226, 148, 133);
    p.timelinePlayhead = rgb(255, 138, 122);
    p.timelineHover = rgba(255, 211, 143, 0.72);
    p.trimTrack = rgba(255, 255, 255, 0.12);
    p.trimAccentStart = rgb(255, 138, 122);
    p.trimAccentEnd = rgb(255, 211, 143);
    p.trimHandleFill = rgb(255, 243, 234);
    p.trimHandleStroke = rgb(255, 138, 122);
    p.zoomSuggestionTrack = rgba(255, 255, 255, 0.1);
    p.zoomSuggestionMarker = rgb(255, 138, 122);
    p.overlayScrim = rgba(0, 0, 0, 0.36);
    p.overlaySelectionScrim = rgba(0, 0, 0, 0.42);
    p.overlaySelectionStroke = rgba(255, 211, 143, 0.96);
    p.overlaySelectionHandle = rgba(255, 243, 234, 0.95);
    p.trackEdgeFadeShadow = rgba(0, 0, 0, 0.24);
    p.clipLabelBackground = rgba(255, 255, 255, 0.13);
    p.clipLabelText = rgba(255, 243, 234, 0.78);
    p.shadowColor = rgba(0, 0, 0, 0.46);
    p.scrollerKnob = rgba(255, 211, 143, 0.4);
    p.assistantGradientStart = rgb(255, 155, 122);
    p.assistantGradientMiddle = rgb(255, 211, 143);
    p.assistantGradientEnd = rgb(255, 179, 107);
    p.assistantGlow = rgba(255, 138, 122, 0.42);
    p.annotationTitleTint = rgb(255, 156, 156);
    p.annotationLowerThirdTint = rgb(255, 196, 154);
    p.annotationCalloutTint = rgb(255, 208, 122);
    p.annotationCodeTint = rgb(154, 227, 179);
    // Equal to the accent, whereas midnightNeon uses its destructive colour for the same tint. The
    // annotation tints are chosen per theme and follow no shared rule.
    p.annotationStepTint = rgb(255, 138, 122);
    p.toolbarColorScheme = KelvarColorScheme::dark;
    p.laneTokensByRole[KelvarLaneRole::screencast] = {rgb(255, 138, 122), rgba(255, 243, 234, 0.16),
                                                      rgba(255, 243, 234, 0.09),
                                                      rgba(255, 243, 234, 0.96)};
    p.laneTokensByRole[KelvarLaneRole::webcam] = {rgb(199, 138, 255), rgba(255, 243, 234, 0.16),
                                                  rgba(255, 243, 234, 0.09),
                                                  rgba(255, 211, 143, 0.92)};
    p.laneTokensByRole[KelvarLaneRole::audio] = {rgb(85, 214, 178), rgba(255, 243, 234, 0.16),
                                                 rgba(255, 243, 234, 0.09),
                                                 rgba(255, 243, 234, 0.9)};
    p.laneTokensByRole[KelvarLaneRole::zoom] = {rgb(255, 192, 77), rgba(255, 243, 234, 0.16),
                                                rgba(255, 243, 234, 0.09),
                                                rgba(255, 243, 234, 0.96)};
    p.laneTokensByRole[KelvarLaneRole::metadata] = {
        rgba(232, 200, 187, 0.7), rgba(255, 243, 234, 0.1), rgba(255, 243, 234, 0.05),
        rgba(255, 211, 143, 0.9)};
    p.laneTokensByRole[KelvarLaneRole::fallback] = {
        rgba(232, 200, 187, 0.7), rgba(255, 243, 234, 0.16), rgba(255, 243, 234, 0.09),
        rgba(255, 243, 234, 0.88)};
    return p;
}

// Cyan is the accent, with an icy white-blue as the light accent. The opacities mostly follow
// roseTerminal, so the two builders are the easiest pair to compare when a value looks out of
// place.
KelvarPalette makeIceBlue() {
    KelvarPalette p;
    p.id = KelvarThemeID::iceBlue;
    p.midnightViolet = rgb(7, 20, 32);
    p.deepTwilight = rgb(16, 48, 74);
    p.frenchBlue = rgb(83, 214, 255);
    p.lightBlue = rgb(200, 228, 240);
    p.frozenWater = rgb(181, 244, 255);
    p.neutral900 = rgb(3, 6, 10);
    p.neutral850 = rgb(7, 12, 18);
    p.neutral800 = rgb(16, 23, 32);
    p.neutral750 = rgb(22, 32, 45);
    p.appBackground = rgb(3, 6, 10);
    p.windowChrome = rgb(7, 12, 18);
    p.timelineBackgroundTop = rgb(7, 16, 24);
    p.timelineBackgroundBottom = rgb(4, 8, 13);
    p.timelineCanvasBackground = rgb(4, 8, 13);
    p.surfacePrimary = rgba(16, 23, 32, 0.96);
    p.surfaceSecondary = rgba(22, 32, 45, 0.84);
    p.surfaceRaised = rgba(83, 214, 255, 0.14);
    p.glassHighlight = rgba(181, 244, 255, 0.22);
    p.glassStroke = rgba(181, 244, 255, 0.22);
    p.separator = rgba(68, 105, 122, 0.5328);
    p.laneGlassFill = rgba(255, 255, 255, 0.12);
    p.laneGlassRim = rgba(181, 244, 255, 0.46);
    p.textPrimary = rgba(240, 250, 255, 0.96);
    p.textSecondary = rgba(200, 228, 240, 0.84);
    p.textMuted = rgba(143, 170, 184, 0.88);
    p.iconSecondary = rgba(200, 228, 240, 0.66);
    p.controlActive = rgba(83, 214, 255, 0.96);
    p.controlActiveSoft = rgba(83, 214, 255, 0.3);
    p.controlIdle = rgba(26, 50, 66, 0.9);
    p.controlBorder = rgba(68, 105, 122, 0.72);
    p.focusRing = rgba(181, 244, 255, 0.94);
    p.destructive = rgb(255, 111, 136);
    p.warning = rgb(255, 200, 109);
    p.physicalControlAccent = rgb(83, 214, 255);
    p.physicalControlGlow = rgb(181, 244, 255);
    p.physicalSliderTrackStart = rgb(18, 55, 75);
    p.physicalSliderTrackEnd = rgb(181, 244, 255);
    p.segmentedTimeActive = rgba(83, 214, 255, 0.94);
    p.segmentedTimeInactive = rgba(83, 214, 255, 0.14);
    p.physicalControlInactiveStart = rgb(226, 237, 243);
    p.physicalControlInactiveEnd = rgb(237, 247, 251);
    p.physicalControlInactiveStroke = rgb(195, 216, 228);
    p.physicalControlActiveStroke = rgb(121, 217, 244);
    p.timelinePlayhead = rgb(83, 214, 255);
    p.timelineHover = rgba(181, 244, 255, 0.72);
    p.trimTrack = rgba(255, 255, 255, 0.12);
    p.trimAccentStart = rgb(83, 214, 255);
    p.trimAccentEnd = rgb(181, 244, 255);
    p.trimHandleFill = rgb(240, 250, 255);
    p.trimHandleStroke = rgb(83, 214, 255);
    p.zoomSuggestionTrack = rgba(255, 255, 255, 0.1);
    p.zoomSuggestionMarker = rgb(83, 214, 255);
    p.overlayScrim = rgba(0, 0, 0, 0.34);
    p.overlaySelectionScrim = rgba(0, 0, 0, 0.42);
    p.overlaySelectionStroke = rgba(181, 244, 255, 0.96);
    p.overlaySelectionHandle = rgba(240, 250, 255, 0.95);
    p.trackEdgeFadeShadow = rgba(0, 0, 0, 0.24);
    p.clipLabelBackground = rgba(255, 255, 255, 0.13);
    p.clipLabelText = rgba(240, 250, 255, 0.78);
    p.shadowColor = rgba(0, 0, 0, 0.46);
    p.scrollerKnob = rgba(181, 244, 255, 0.42);
    p.assistantGradientStart = rgb(89, 184, 255);
    p.assistantGradientMiddle = rgb(83, 214, 255);
    p.assistantGradientEnd = rgb(154, 233, 255);
    p.assistantGlow = rgba(83, 214, 255, 0.34);
    p.annotationTitleTint = rgb(121, 192, 255);
    // The accent's numbers again, so this tint has to move with frenchBlue if the two are to stay
    // equal.
    p.annotationLowerThirdTint = rgb(83, 214, 255);
    p.annotationCalloutTint = rgb(255, 201, 122);
    p.annotationCodeTint = rgb(112, 242, 208);
    p.annotationStepTint = rgb(108, 203, 255);
    p.toolbarColorScheme = KelvarColorScheme::dark;
    p.laneTokensByRole[KelvarLaneRole::screencast] = {rgb(83, 214, 255), rgba(240, 250, 255, 0.16),
                                                      rgba(240, 250, 255, 0.09),
                                                      rgba(240, 250, 255, 0.96)};
    p.laneTokensByRole[KelvarLaneRole::webcam] = {rgb(111, 135, 255), rgba(240, 250, 255, 0.16),
                                                  rgba(240, 250, 255, 0.09),
                                                  rgba(181, 244, 255, 0.92)};
    p.laneTokensByRole[KelvarLaneRole::audio] = {rgb(60, 226, 197), rgba(240, 250, 255, 0.16),
                                                 rgba(240, 250, 255, 0.09),
                                                 rgba(240, 250, 255, 0.9)};
    // A warm yellow among cool lanes. The lane colours other than screencast are not taken from
    // the accent, which keeps the lanes distinct within a theme.
    p.laneTokensByRole[KelvarLaneRole::zoom] = {rgb(255, 210, 122), rgba(240, 250, 255, 0.16),
                                                rgba(240, 250, 255, 0.09),
                                                rgba(240, 250, 255, 0.96)};
    p.laneTokensByRole[KelvarLaneRole::metadata] = {
        rgba(200, 228, 240, 0.7), rgba(240, 250, 255, 0.1), rgba(240, 250, 255, 0.05),
        rgba(181, 244, 255, 0.9)};
    p.laneTokensByRole[KelvarLaneRole::fallback] = {
        rgba(200, 228, 240, 0.7), rgba(240, 250, 255, 0.16), rgba(240, 250, 255, 0.09),
        rgba(240, 250, 255, 0.88)};
    return p;
}

}  // namespace

// Each palette is built once, on first use; static locals make concurrent first uses safe.
const KelvarPalette& KelvarPalette::midnightNeon() {
    // The object lives until the program ends and each call returns the same one, so a caller may
    // keep the reference. Asking for one theme does not build the others.
    static const KelvarPalette palette = makeMidnightNeon();
    return palette;
}

const KelvarPalette& KelvarPalette::graphiteLime() {
    // The builder returns by value into a const object, so a shared theme cannot be altered by its
    // readers; a variant has to start from a copy.
    static const KelvarPalette palette = makeGraphiteLime();
    return palette;
}

const KelvarPalette& KelvarPalette::roseTerminal() {
    static const KelvarPalette palette = makeRoseTerminal();
    return palette;
}

const KelvarPalette& KelvarPalette::iceBlue() {
    static const KelvarPalette palette = makeIceBlue();
    return palette;
}

// Builds a vertical gradient that starts at the bottom edge and ends at the top, with `k` scaling
// the strength of the whole stroke. The coordinates are those of `shape`, so the gradient fits
// only a shape drawn at that same place and has to be rebuilt when the shape moves or changes
// size.
QLinearGradient KelvarPalette::physicalControlStrokeGradient(double k, const QRectF& shape) const {
    QLinearGradient gradient(shape.center().x(), shape.bottom(), shape.center().x(), shape.top());
    // Listed from bottom to top: a faint glow, then the stroke colour, then the paler end colour.
    // These palette colours are opaque in all four themes, so with `k` at 0.5 the first stop has
    // opacity 0.08 and the last 0.49. With `k` at 0 nothing is visible.
    const QColor stops[] = {
        kelvarColorAtOpacity(physicalControlGlow, 0.16 * k),
        kelvarColorAtOpacity(physicalControlInactiveStroke, 0.94 * k),
        kelvarColorAtOpacity(physicalControlInactiveStroke, k),
        kelvarColorAtOpacity(physicalControlInactiveEnd, 0.98 * k),
        kelvarColorAtOpacity(physicalControlInactiveEnd, k),
        kelvarColorAtOpacity(physicalControlInactiveEnd, 0.98 * k),
    };
    // Spreads the six stops evenly at 0, 0.2, 0.4, 0.6, 0.8 and 1. The divisor is a double because
    // i / 5 in integers would put the first five at 0. For a shape from y 10 to y 30, stop 1 falls
    // at y 26. Adding a colour means changing both the 6 and the 5.0.
    for (int i = 0; i < 6; ++i) gradient.setColorAt(i / 5.0, stops[i]);
    return gradient;
}

// Multiplies the colour's own alpha instead of replacing it, so a translucent palette colour stays
// in proportion: 0.16 at an opacity of 0.5 becomes 0.08. Works on a copy, which matters because
// the palettes are shared. The product should stay within 0 to 1.
QColor kelvarColorAtOpacity(const QColor& color, double opacity) {
    QColor c = color;
    c.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return c;
}

// Starts from the application's font, so family and style follow it and only the size is fixed.
// The size is in points, not pixels. The font is read at each call, so a later change of the
// application font reaches only fonts made after it.
QFont kelvarCaptionFont() {
    QFont font = QApplication::font();
    font.setPointSizeF(10);
    return font;
}

QFont kelvarSubheadlineFont() {
    QFont font = QApplication::font();
    font.setPointSizeF(11);
    // Weight as well as size sets this apart from the caption, which is just one point smaller.
    font.setWeight(QFont::DemiBold);
    return font;
}

// Changes one role in a copy of the label's palette and leaves the others as they were. The label
// must not be null. The colour is copied in, so after a change of theme this has to be called
// again for each label.
void setKelvarLabelColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    // WindowText is the role QLabel draws its text with by default. With no colour group named,
    // the active, inactive and disabled states all get this colour, so a disabled label does not
    // turn grey.
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// With a parent, the label is deleted along with it; with a null parent the caller has to delete
// it or put it in a widget that takes it over.
QLabel* makeKelvarCaption(const QString& text, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(kelvarCaptionFont());
    // Wrapping makes the label's height depend on its width, so a long caption grows downwards
    // instead of forcing its container wider.
    label->setWordWrap(true);
    setKelvarLabelColor(label, color);
    return label;
}

}  // namespace vexelo
