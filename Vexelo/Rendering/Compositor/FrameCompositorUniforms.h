/*
 * Carries one render call's settings to the compositor kernels as a single flat block of floats. A
 * builder fills the struct from a config and the output size, the one for ordinary rendering also
 * taking which optional frames are bound, and bytes() hands the result over as raw bytes of the
 * same length. Field order and padding decide where the kernels find a value, so the compile-time
 * checks at the end stop the build when a checked field moves or the total size changes.
 */
#pragma once

// The 720-byte parameter block both compositor kernels read: little-endian 32-bit floats with
// float4 on 16 bytes and float2 on 8, padding where the alignment leaves gaps. The layout is part
// of the kernels' contract, so every offset is checked below.

#include <array>
#include <cstddef>
#include <cstdint>

namespace vexelo {

// Declared without its definition: the builders take the config by reference, for which an
// incomplete type is enough.
struct FrameCompositorConfig;

// In C++ an array of floats is aligned like a single float, so the compiler would not leave the
// gaps that the kernels' float4 needs. The padding members fill them by hand, and the number in a
// padding's name is its byte offset. A new field has to take padding space, or the offsets move on
// both sides.
struct FrameCompositorUniforms {
    using Float2 = std::array<float, 2>;
    using Float4 = std::array<float, 4>;

    Float4 zoomRegion{};
    Float2 outputSize{};
    Float2 cursorPos{};
    Float2 cursorSizePx{};
    Float2 cursorHotSpotPx{};
    float cursorRadius = 0;
    float cursorRingWidth = 0;
    // Bytes 56 to 63: the floats before it end at 56, and the next float4 has to start on a
    // multiple of 16, which is 64.
    float padding56[2]{};
    Float4 cursorColor{};
    float clickProgress = 0;
    float clickMaxRadius = 0;
    float sharpenAmount = 0;
    float padding92 = 0;
    Float4 sourceContentRect{};
    float sourceCornerRadius = 0;
    float sourceShadowRadius = 0;
    float sourceShadowOpacity = 0;
    float padding124 = 0;
    Float2 sourceShadowOffsetPx{};
    // Modes, kinds and switches are floats too, so the block has one scalar type throughout.
    float backgroundMode = 0;
    float backgroundBlur = 0;
    Float4 backgroundStartColor{};
    Float4 backgroundEndColor{};
    float backgroundImageEnabled = 0;
    float padding180[3]{};
    Float4 webcamRect{};
    float cursorVisible = 0;
    float webcamOpacity = 0;
    float webcamEnabled = 0;
    float webcamShape = 0;
    // cornerRadius, strokeEnabled, shadowEnabled, strokeWidth
    Float4 webcamParams{};
    float webcamShadowRadius = 0;
    float webcamShadowOpacity = 0;
    float padding248[2]{};
    Float4 webcamStrokeColor{};
    Float2 webcamShadowOffsetPx{};
    float padding280[2]{};
    Float4 webcamCrop{};
    float webcamAlphaShadowEnabled = 0;
    float overlayEnabled = 0;
    float punch3DEnabled = 0;
    float padding316 = 0;
    // The three rows default to the 3x3 identity, so a block whose rows are left alone maps a
    // point such as (5, 7, 1) to itself, where zeros would give (0, 0, 0). The fourth component
    // fills the row up to 16 bytes.
    Float4 punchInvHomographyRow0{1, 0, 0, 0};
    Float4 punchInvHomographyRow1{0, 1, 0, 0};
    Float4 punchInvHomographyRow2{0, 0, 1, 0};
    // cornerTL, cornerTR, cornerBL, cornerBR, srcCornerTL, srcCornerTR, srcCornerBL, srcCornerBR
    std::array<Float2, 8> punchCorners{};
    // Eight float2 corners take 64 bytes, from 368 to 432, a multiple of 16, so no padding stands
    // between them and this group.
    float punchBackFaceDim = 0;
    float backgroundAnimationPhase = 0;
    float backgroundGradientType = 0;
    float padding444 = 0;
    Float2 backgroundGradientVector{};
    Float2 backgroundGradientRadialCenter{};
    float backgroundGradientRadialInverted = 0;
    float backgroundGradientStopCount = 0;
    float padding472[2]{};
    std::array<Float4, 5> backgroundGradientStops{};
    // Holds four of the five stop positions; the fifth, index 4 when counted from zero, is the
    // scalar that follows.
    Float4 backgroundGradientStopPositions{};
    float backgroundGradientStopPosition4 = 0;
    float proceduralWallpaperStyle = 0;
    float proceduralWallpaperSeed = 0;
    float padding588 = 0;
    std::array<Float4, 4> proceduralWallpaperColors{};
    float transitionKind = 0;
    float transitionProgress = 0;
    float transitionEasedProgress = 0;
    float transitionDip = 0;
    float transitionDirection = 0;
    float transitionIntensity = 0;
    float padding680[2]{};
    Float4 transitionColor{};
    float transitionSeed = 0;
    float transitionSourceBEnabled = 0;
    float transitionBlurRadiusPx = 0;
    float transitionBoundaryEdge = 0;

    // Also the length of the array bytes() returns. 720 is 45 times 16, so the block ends on a
    // float4 boundary; a new size has to be made here and in the kernels together.
    static constexpr std::size_t byteCount = 720;
    // The block as the kernels receive it.
    std::array<std::uint8_t, byteCount> bytes() const;
};

// Which optional frames a render call actually bound; the derived flags of the block use them.
struct FrameCompositorBoundTextures {
    // The flags start false, so a default value reports no optional frame as bound.
    bool webcam = false;
    bool overlay = false;
    bool cursor = false;
    bool transitionSourceB = false;
};

// The block `FrameCompositor::render` sends for a config and an output size.
FrameCompositorUniforms makeRenderUniforms(const FrameCompositorConfig& config, int outputWidth,
                                           int outputHeight, FrameCompositorBoundTextures bound);
// The block `FrameCompositor::renderFullFrameTransition` sends.
FrameCompositorUniforms makeFullFrameTransitionUniforms(const FrameCompositorConfig& config,
                                                        int outputWidth, int outputHeight);

// The size alone would not notice two fields changing places, which is why offsets are checked as
// well.
static_assert(sizeof(FrameCompositorUniforms) == FrameCompositorUniforms::byteCount);
// One float inserted ahead of this field would give 20 here and stop the build.
static_assert(offsetof(FrameCompositorUniforms, outputSize) == 16);
static_assert(offsetof(FrameCompositorUniforms, cursorPos) == 24);
static_assert(offsetof(FrameCompositorUniforms, cursorHotSpotPx) == 40);
static_assert(offsetof(FrameCompositorUniforms, cursorRadius) == 48);
static_assert(offsetof(FrameCompositorUniforms, cursorColor) == 64);
static_assert(offsetof(FrameCompositorUniforms, sharpenAmount) == 88);
static_assert(offsetof(FrameCompositorUniforms, sourceContentRect) == 96);
static_assert(offsetof(FrameCompositorUniforms, sourceShadowOffsetPx) == 128);
static_assert(offsetof(FrameCompositorUniforms, backgroundMode) == 136);
static_assert(offsetof(FrameCompositorUniforms, backgroundStartColor) == 144);
static_assert(offsetof(FrameCompositorUniforms, backgroundImageEnabled) == 176);
static_assert(offsetof(FrameCompositorUniforms, webcamRect) == 192);
static_assert(offsetof(FrameCompositorUniforms, cursorVisible) == 208);
static_assert(offsetof(FrameCompositorUniforms, webcamParams) == 224);
static_assert(offsetof(FrameCompositorUniforms, webcamShadowRadius) == 240);
static_assert(offsetof(FrameCompositorUniforms, webcamStrokeColor) == 256);
static_assert(offsetof(FrameCompositorUniforms, webcamShadowOffsetPx) == 272);
static_assert(offsetof(FrameCompositorUniforms, webcamCrop) == 288);
static_assert(offsetof(FrameCompositorUniforms, webcamAlphaShadowEnabled) == 304);
static_assert(offsetof(FrameCompositorUniforms, punch3DEnabled) == 312);
static_assert(offsetof(FrameCompositorUniforms, punchInvHomographyRow0) == 320);
static_assert(offsetof(FrameCompositorUniforms, punchCorners) == 368);
static_assert(offsetof(FrameCompositorUniforms, punchBackFaceDim) == 432);
static_assert(offsetof(FrameCompositorUniforms, backgroundAnimationPhase) == 436);
static_assert(offsetof(FrameCompositorUniforms, backgroundGradientType) == 440);
static_assert(offsetof(FrameCompositorUniforms, backgroundGradientVector) == 448);
static_assert(offsetof(FrameCompositorUniforms, backgroundGradientRadialCenter) == 456);
static_assert(offsetof(FrameCompositorUniforms, backgroundGradientRadialInverted) == 464);
static_assert(offsetof(FrameCompositorUniforms, backgroundGradientStops) == 480);
static_assert(offsetof(FrameCompositorUniforms, backgroundGradientStopPositions) == 560);
static_assert(offsetof(FrameCompositorUniforms, backgroundGradientStopPosition4) == 576);
static_assert(offsetof(FrameCompositorUniforms, proceduralWallpaperSeed) == 584);
static_assert(offsetof(FrameCompositorUniforms, proceduralWallpaperColors) == 592);
static_assert(offsetof(FrameCompositorUniforms, transitionKind) == 656);
static_assert(offsetof(FrameCompositorUniforms, transitionIntensity) == 676);
static_assert(offsetof(FrameCompositorUniforms, transitionColor) == 688);
static_assert(offsetof(FrameCompositorUniforms, transitionSeed) == 704);
// The last float starts at 716 and ends at 720, so the compiler adds no tail padding.
static_assert(offsetof(FrameCompositorUniforms, transitionBoundaryEdge) == 716);

}  // namespace vexelo
