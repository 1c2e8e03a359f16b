/*
 * Turns elapsed time into the frames of a looping illustration and supplies the tables and opacity
 * rules for its mock screen. heroPhase folds seconds into a phase, and heroValues finds the
 * segment holding that phase and has a helper build the frame from the time since the segment
 * began. Each target gets a pointer move, a zoom in, a hold and a release. Nothing is remembered
 * between calls, so frames can be computed in any order. The segment bounds, the helpers' divisors
 * and the literal offsets depend on one another and must change together.
 */
#include "Vexelo/App/Onboarding/WelcomeHeroAnimation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vexelo {

namespace {

double unitClamped(double value) {
    return std::clamp(value, 0.0, 1.0);
}

// The zoom in on a target and its settling, `p` phase units after the segment began.
HeroAnimationValues focusValues(HeroTarget target, double p) {
    const auto& geometry = heroTargetGeometry(target);
    HeroAnimationValues values;
    values.anchorX = values.pointerX = geometry.centerX;
    values.anchorY = values.pointerY = geometry.centerY;
    values.reticleOpacity = unitClamped(p / 0.18);
    // Full by p = 0.45 and kept at 1 to the segment's end; clickPing then drops to its default 0
    // in holdValues, while vignette stays at 1.
    values.clickPing = values.vignette = unitClamped(p / 0.45);
    // The spring overshoots past 1 and is held there, so the zoom reaches its 1.72 early.
    const double e = unitClamped(p / 1.1);
    // A decaying cosine: s first reaches 1 at e = 0.25 (p = 0.275) and peaks near 1.074 at e =
    // 0.5. Unclamped, that peak would push the scale to about 1.77 instead of 1.72.
    const double s = 1 - std::cos(2 * std::numbers::pi * e) * std::exp(-5.2 * e);
    values.scale = 1 + 0.72 * unitClamped(s);
    const double settle = unitClamped(p / 0.42);
    // Starts at 1.12, swings around 1 and ends within 0.001 of it, so the default of 1 in
    // holdValues takes over smoothly.
    values.reticleSettle =
        1 + 0.12 * std::cos(3 * std::numbers::pi * settle) * std::exp(-5.4 * settle);
    values.activeTarget = target;
    return values;
}

HeroAnimationValues holdValues(HeroTarget target, double p) {
    const auto& geometry = heroTargetGeometry(target);
    HeroAnimationValues values;
    values.anchorX = values.pointerX = geometry.centerX;
    values.anchorY = values.pointerY = geometry.centerY;
    // Drifts from 1.72 to 1.77 over the 1.4 units of the hold; releaseValues starts from that
    // 1.77.
    values.scale = 1.72 + 0.05 * heroEaseInOut(p / 1.4);
    values.reticleOpacity = 1;
    values.vignette = 1;
    values.activeTarget = target;
    return values;
}

HeroAnimationValues releaseValues(HeroTarget target, double p) {
    const auto& geometry = heroTargetGeometry(target);
    const double l = heroEaseInOut(p / 0.8);
    HeroAnimationValues values;
    values.anchorX = values.pointerX = geometry.centerX;
    values.anchorY = values.pointerY = geometry.centerY;
    // Ends at exactly 1, with reticle and vignette at 0, which matches the defaults that
    // pointerValues leaves in place.
    values.scale = 1.77 - 0.77 * l;
    values.reticleOpacity = 1 - l;
    values.vignette = 1 - l;
    values.activeTarget = target;
    return values;
}

// The anchor stays at the default centre; it changes to or from a target's centre only where the
// scale is 1.
HeroAnimationValues pointerValues(double x, double y, HeroTarget target) {
    HeroAnimationValues values;
    values.pointerX = x;
    values.pointerY = y;
    values.activeTarget = target;
    return values;
}

}  // namespace

const HeroTargetGeometry& heroTargetGeometry(HeroTarget target) {
    static constexpr HeroTargetGeometry a{0.17, 0.755, 0.1716, -0.0867, 0.29};
    static constexpr HeroTargetGeometry b{0.785, 0.515, -0.1539, -0.0066, 0.16};
    // The tables have static storage, so the returned reference stays valid.
    return target == HeroTarget::targetA ? a : b;
}

HeroAnimationValues staticHeroValues() {
    HeroAnimationValues values;
    values.scale = 1.85;
    // Repeats targetA's centre from heroTargetGeometry; a change there is needed here too.
    values.anchorX = values.pointerX = 0.17;
    values.anchorY = values.pointerY = 0.755;
    values.reticleOpacity = 1;
    values.reticleSettle = 1;
    values.clickPing = 0;
    values.vignette = 1;
    values.activeTarget = HeroTarget::targetA;
    return values;
}

double heroEaseOut(double t) {
    const double c = unitClamped(t);
    return 1 - std::pow(1 - c, 3);
}

// Two cubic halves that meet at 0.5: t = 0.25 gives 0.0625 and t = 0.75 gives 0.9375.
double heroEaseInOut(double t) {
    const double c = unitClamped(t);
    return c < 0.5 ? 4 * c * c * c : 1 - std::pow(2 - 2 * c, 3) / 2;
}

// Ranges are half-open, so a boundary belongs to the later segment: 2.3 is the first moment of the
// hold, not the last of the zoom.
HeroAnimationValues heroValues(double x) {
    const auto& a = heroTargetGeometry(HeroTarget::targetA);
    const auto& b = heroTargetGeometry(HeroTarget::targetB);
    if (x >= 0 && x < 1.2) {
        const double e = heroEaseOut(x / 1.2);
        // The offsets are the distance from the rest point (0.5, 0.55) to targetA's centre (0.17,
        // 0.755).
        return pointerValues(0.5 - 0.33 * e, 0.55 + 0.205 * e, HeroTarget::targetA);
    }
    if (x >= 1.2 && x < 2.3) return focusValues(HeroTarget::targetA, x - 1.2);
    if (x >= 2.3 && x < 3.7) return holdValues(HeroTarget::targetA, x - 2.3);
    if (x >= 3.7 && x < 4.5) return releaseValues(HeroTarget::targetA, x - 3.7);
    if (x >= 4.5 && x < 5.1) {
        const double e = heroEaseOut((x - 4.5) / 0.6);
        // Lands on targetB's centre: 0.17 + 0.615 = 0.785 and 0.755 - 0.24 = 0.515.
        return pointerValues(a.centerX + 0.615 * e, a.centerY - 0.24 * e, HeroTarget::targetB);
    }
    if (x >= 5.1 && x < 6.2) return focusValues(HeroTarget::targetB, x - 5.1);
    if (x >= 6.2 && x < 7.6) return holdValues(HeroTarget::targetB, x - 6.2);
    if (x >= 7.6 && x < 8.4) return releaseValues(HeroTarget::targetB, x - 7.6);
    if (x >= 8.4 && x < 9) {
        const double r = heroEaseInOut((x - 8.4) / 0.6);
        // Returns to (0.5, 0.55), where phase 0 starts, so the pointer does not jump when the loop
        // wraps.
        return pointerValues(b.centerX - 0.285 * r, b.centerY + 0.035 * r, HeroTarget::targetB);
    }
    return pointerValues(0.5, 0.55, HeroTarget::targetA);
}

double heroPhase(double elapsedSeconds, double loopDuration) {
    const double period = std::max(loopDuration, 0.1);
    // With a 4 s loop, 10 s leaves a remainder of 2 s and gives phase 4.5, the start of the move
    // to targetB.
    return std::fmod(elapsedSeconds, period) / period * 9;
}

std::array<HeroSegment, 8> reticleCornerSegments(double width, double height, double cornerLength,
                                                 double cornerRadius) {
    const double x0 = 1, y0 = 1, x1 = width - 1, y1 = height - 1;
    const double l = cornerLength, r = cornerRadius;
    // Horizontal then vertical mark for each corner: top left, top right, bottom left, bottom
    // right. With length 20 and radius 6 the first runs from (7, 1) to (21, 1), leaving the corner
    // itself open.
    return {{{x0 + r, y0, x0 + l, y0},
             {x0, y0 + r, x0, y0 + l},
             {x1 - r, y0, x1 - l, y0},
             {x1, y0 + r, x1, y0 + l},
             {x0 + r, y1, x0 + l, y1},
             {x0, y1 - r, x0, y1 - l},
             {x1 - r, y1, x1 - l, y1},
             {x1, y1 - r, x1, y1 - l}}};
}

const CodeTokenStyle& codeTokenStyle(CodeTokenKind kind) {
    // Indexed by the enum's value, so the rows must follow the order of CodeTokenKind, and a new
    // kind needs its row at the same position.
    static constexpr CodeTokenStyle styles[] = {
        {"controlActive", 0.85, 9}, {"textSecondary", 0.70, 9}, {"focusRing", 0.66, 9},
        {"warning", 0.80, 9},       {"textMuted", 0.50, 8},     {"iconSecondary", 0.60, 7},
    };
    return styles[static_cast<int>(kind)];
}

const std::array<CodeLineRow, 7>& codeLineRows() {
    using K = CodeTokenKind;
    // Built once on first use. Rows with fewer than four tokens leave the remaining slots empty,
    // so readers must check each one.
    static const std::array<CodeLineRow, 7> rows = {{
        {12,
         0,
         {CodeToken{K::keyword, 38}, CodeToken{K::identifier, 76}, CodeToken{K::punctuation, 12}},
         false},
        {13,
         18,
         {CodeToken{K::punctuation, 14}, CodeToken{K::identifier, 64},
          CodeToken{K::punctuation, 12}, CodeToken{K::string, 84}},
         false},
        {14,
         18,
         {CodeToken{K::keyword, 44}, CodeToken{K::identifier, 86}, CodeToken{K::punctuation, 12},
          CodeToken{K::string, 62}},
         true},
        {15,
         36,
         {CodeToken{K::punctuation, 14}, CodeToken{K::identifier, 58},
          CodeToken{K::punctuation, 12}, CodeToken{K::identifier, 94}},
         false},
        {16,
         36,
         {CodeToken{K::punctuation, 14}, CodeToken{K::identifier, 72},
          CodeToken{K::punctuation, 12}, CodeToken{K::string, 64}},
         false},
        {17,
         18,
         {CodeToken{K::punctuation, 14}, CodeToken{K::keyword, 36}, CodeToken{K::identifier, 88}},
         false},
        {18, 0, {CodeToken{K::punctuation, 18}, CodeToken{K::comment, 92}}, false},
    }};
    return rows;
}

double codeTokenTint(bool isHighlighted, double highlight) {
    return isHighlighted ? unitClamped(highlight * 0.72) : 0.0;
}

bool isCodeTokenHighlighted(int position, bool lineIsTarget, HeroTarget activeTarget) {
    // heroValues names targetB from phase 4.5 to 9, so this already holds while the pointer is
    // still travelling; the strength comes from the highlight given to codeTokenTint.
    return position == 0 && lineIsTarget && activeTarget == HeroTarget::targetB;
}

double codeCaretBlink(double wallClockSeconds) {
    const double phase = std::fmod(wallClockSeconds, 0.9);
    // fmod keeps the sign of its input, so a negative time can give a negative phase, which counts
    // as dim.
    return phase >= 0 && phase < 0.54 ? 1.0 : 0.06;
}

double callToActionGlowOpacity(bool isFocused, double focusAmount) {
    return isFocused ? focusAmount * 0.38 : 0.1;
}

double recordingDotOpacity(double recPulse) {
    return 0.35 + 0.65 * recPulse;
}

}  // namespace vexelo
