#pragma once

// The welcome illustration's timeline: where the pointer, the camera, the reticle and the click
// ring stand at each moment of its loop, and what the mock screen below shows of it. Plain
// arithmetic, no allocation: the widget asks for one frame per display refresh.

#include <array>
#include <optional>

namespace vexelo {

// What the camera can be on: the "Try Demo" button, or the highlighted line of code.
enum class HeroTarget { targetA, targetB };

// The fixed geometry of a target, normalised to the illustration (0…1 from the top-left).
struct HeroTargetGeometry {
    double centerX = 0;
    double centerY = 0;
    double panX = 0;
    double panY = 0;
    // The reticle's width as a fraction of the illustration's width.
    double reticleWidth = 0;
};
const HeroTargetGeometry& heroTargetGeometry(HeroTarget target);

// One frame of the animation.
struct HeroAnimationValues {
    double scale = 1;
    double anchorX = 0.5;
    double anchorY = 0.5;
    double reticleOpacity = 0;
    double reticleSettle = 1;
    double pointerX = 0.5;
    double pointerY = 0.55;
    double clickPing = 0;
    double vignette = 0;
    HeroTarget activeTarget = HeroTarget::targetA;

    bool operator==(const HeroAnimationValues&) const = default;
};

// The still frame shown when motion is reduced: zoomed in on the "Try Demo" button.
HeroAnimationValues staticHeroValues();

// The frame at `phase` (0…9 over one loop; anything outside is the rest frame).
HeroAnimationValues heroValues(double phase);

// The phase of a frame `elapsedSeconds` after the loop started; the period is the larger of
// `loopDuration` and 0.1 s. Negative elapsed times give negative phases (the rest frame).
double heroPhase(double elapsedSeconds, double loopDuration);

double heroEaseOut(double t);
double heroEaseInOut(double t);

// The eight corner marks of the reticle, inside `width` × `height` inset by 1 on every side:
// segments (x0, y0, x1, y1) on the edges from `cornerRadius` to `cornerLength` off each corner.
struct HeroSegment {
    double x0, y0, x1, y1;
    bool operator==(const HeroSegment&) const = default;
};
std::array<HeroSegment, 8> reticleCornerSegments(double width, double height, double cornerLength,
                                                 double cornerRadius);

// The mock code editor's tokens and lines.
enum class CodeTokenKind { keyword, identifier, type, string, comment, punctuation };
struct CodeToken {
    CodeTokenKind kind = CodeTokenKind::identifier;
    double width = 0;
};
struct CodeTokenStyle {
    // A palette colour, named as the theme names it, at an opacity; the bar's height in points.
    const char* paletteColor;
    double opacity;
    double height;
};
const CodeTokenStyle& codeTokenStyle(CodeTokenKind kind);

struct CodeLineRow {
    int lineNumber = 0;
    double indent = 0;
    std::array<std::optional<CodeToken>, 4> tokens;
    // The line the camera can be on; it carries the caret after its first token.
    bool isTarget = false;
};
const std::array<CodeLineRow, 7>& codeLineRows();

// How far a highlighted token is tinted toward the active colour: highlight × 0.72 clamped to
// 0…1, or 0 when the token is not highlighted.
double codeTokenTint(bool isHighlighted, double highlight);
// Whether a token is highlighted: the first token of the target line while it is the camera's.
bool isCodeTokenHighlighted(int position, bool lineIsTarget, HeroTarget activeTarget);

// The caret's blink at a wall-clock time in seconds: 1 for the first 0.54 s of every 0.9 s,
// else 0.06. Every caret blinks alike, whenever it appeared.
double codeCaretBlink(double wallClockSeconds);

// The "Try Demo" button's glow opacity.
double callToActionGlowOpacity(bool isFocused, double focusAmount);

// The recording dot's opacity for a pulse value (0 or 1).
double recordingDotOpacity(double recPulse);

}  // namespace vexelo
