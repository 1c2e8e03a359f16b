#pragma once

// The colours of one theme. Every themed widget reads the palette when it paints (kelvarTheme in
// KelvarThemeStore.h) and keeps no colour of its own, so a theme change is one repaint away.
// Colours are sRGB in whole 255ths; an opacity factor multiplies the colour's own alpha.

#include <QBrush>
#include <QColor>
#include <QFont>
#include <array>

#include "Vexelo/UI/Theme/KelvarThemeID.h"

class QLabel;
class QRectF;
class QWidget;

namespace vexelo {

enum class KelvarColorScheme { light, dark };

enum class KelvarLaneRole { screencast, webcam, audio, zoom, metadata, fallback };

inline constexpr std::array<KelvarLaneRole, 6> allKelvarLaneRoles = {
    KelvarLaneRole::screencast, KelvarLaneRole::webcam,   KelvarLaneRole::audio,
    KelvarLaneRole::zoom,       KelvarLaneRole::metadata, KelvarLaneRole::fallback};

struct KelvarLaneTokens {
    QColor led;
    QColor bodyTop;
    QColor bodyBottom;
    QColor marker;

    bool operator==(const KelvarLaneTokens&) const = default;
};

// The lane tokens by role: every palette holds all six.
class KelvarLaneTokenTable {
public:
    KelvarLaneTokens& operator[](KelvarLaneRole role) {
        return m_tokens[static_cast<size_t>(role)];
    }
    const KelvarLaneTokens& operator[](KelvarLaneRole role) const {
        return m_tokens[static_cast<size_t>(role)];
    }
    bool operator==(const KelvarLaneTokenTable&) const = default;

private:
    std::array<KelvarLaneTokens, 6> m_tokens;
};

struct KelvarPalette {
    KelvarThemeID id = KelvarThemeID::graphiteLime;
    QColor midnightViolet;                 // darkest base swatch
    QColor deepTwilight;                   // dark base swatch
    QColor frenchBlue;                     // accent swatch
    QColor lightBlue;                      // light tint swatch
    QColor frozenWater;                    // light accent swatch
    QColor neutral900;                     // neutral, darkest
    QColor neutral850;                     // neutral
    QColor neutral800;                     // neutral
    QColor neutral750;                     // neutral, lightest of the four
    QColor appBackground;                  // window background
    QColor windowChrome;                   // window chrome
    QColor timelineBackgroundTop;          // timeline background, top
    QColor timelineBackgroundBottom;       // timeline background, bottom
    QColor timelineCanvasBackground;       // timeline canvas background
    QColor surfacePrimary;                 // primary surface
    QColor surfaceSecondary;               // secondary surface
    QColor surfaceRaised;                  // raised surface
    QColor glassHighlight;                 // glass highlight
    QColor glassStroke;                    // glass outline
    QColor separator;                      // separator lines
    QColor laneGlassFill;                  // lane glass fill
    QColor laneGlassRim;                   // lane glass rim
    QColor textPrimary;                    // primary text
    QColor textSecondary;                  // secondary text
    QColor textMuted;                      // muted text
    QColor iconSecondary;                  // secondary icons
    QColor controlActive;                  // active control; tint of every window
    QColor controlActiveSoft;              // soft active control
    QColor controlIdle;                    // idle control
    QColor controlBorder;                  // control border
    QColor focusRing;                      // focus ring
    QColor destructive;                    // destructive actions
    QColor warning;                        // warnings
    QColor physicalControlAccent;          // bevelled control accent
    QColor physicalControlGlow;            // bevelled control glow
    QColor physicalSliderTrackStart;       // slider track, start
    QColor physicalSliderTrackEnd;         // slider track, end
    QColor segmentedTimeActive;            // lit time-display segment
    QColor segmentedTimeInactive;          // unlit time-display segment
    QColor physicalControlInactiveStart;   // inactive bevelled control, gradient start
    QColor physicalControlInactiveEnd;     // inactive bevelled control, gradient end
    QColor physicalControlInactiveStroke;  // inactive bevelled control stroke
    QColor physicalControlActiveStroke;    // active bevelled control stroke
    QColor timelinePlayhead;               // timeline playhead
    QColor timelineHover;                  // timeline hover
    QColor trimTrack;                      // trim track
    QColor trimAccentStart;                // trim accent, start
    QColor trimAccentEnd;                  // trim accent, end
    QColor trimHandleFill;                 // trim handle fill
    QColor trimHandleStroke;               // trim handle stroke
    QColor zoomSuggestionTrack;            // zoom suggestion track
    QColor zoomSuggestionMarker;           // zoom suggestion marker
    QColor overlayScrim;                   // overlay scrim
    QColor overlaySelectionScrim;          // scrim around a selection
    QColor overlaySelectionStroke;         // selection outline
    QColor overlaySelectionHandle;         // selection handles
    QColor trackEdgeFadeShadow;            // shadow at a track edge fade
    QColor clipLabelBackground;            // clip label background
    QColor clipLabelText;                  // clip label text
    QColor shadowColor;                    // shadows
    QColor scrollerKnob;                   // scroller knob
    QColor assistantGradientStart;         // assistant gradient, start
    QColor assistantGradientMiddle;        // assistant gradient, middle
    QColor assistantGradientEnd;           // assistant gradient, end
    QColor assistantGlow;                  // assistant glow
    QColor annotationTitleTint;            // title card annotations
    QColor annotationLowerThirdTint;       // lower-third annotations
    QColor annotationCalloutTint;          // callout annotations
    QColor annotationCodeTint;             // code snippet annotations
    QColor annotationStepTint;             // step counter annotations
    KelvarColorScheme toolbarColorScheme = KelvarColorScheme::dark;
    KelvarLaneTokenTable laneTokensByRole;

    bool operator==(const KelvarPalette&) const = default;

    // The rim of the physical controls at intensity k (0 to 1): six even stops from the bottom of
    // `shape` to its top, glow at 0.16 k, inactive stroke at 0.94 k and k, inactive end at
    // 0.98 k, k and 0.98 k.
    QLinearGradient physicalControlStrokeGradient(double k, const QRectF& shape) const;

    static const KelvarPalette& midnightNeon();
    static const KelvarPalette& graphiteLime();
    static const KelvarPalette& roseTerminal();
    static const KelvarPalette& iceBlue();
};

// `color` at `opacity`, on top of whatever alpha it has.
QColor kelvarColorAtOpacity(const QColor& color, double opacity);

// The caption font of notes, labels and value texts.
QFont kelvarCaptionFont();
// The subheadline font of card titles.
QFont kelvarSubheadlineFont();

void setKelvarLabelColor(QLabel* label, const QColor& color);

// A caption-font label in the given colour that wraps its text.
QLabel* makeKelvarCaption(const QString& text, const QColor& color, QWidget* parent = nullptr);

}  // namespace vexelo
