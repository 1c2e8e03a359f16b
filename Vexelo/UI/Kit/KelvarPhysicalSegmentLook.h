#pragma once

// The look of the segmented controls: keys sunk into a dark well. Each function draws one layer
// into the rectangle its control gives it; none takes input or keeps state.

#include <QRectF>
#include <functional>

class QPainter;

namespace vexelo {

struct KelvarPalette;

// The recessed well behind the whole row; fixed greys, the same in every theme.
void paintKelvarPhysicalSegmentedBackground(QPainter& painter, const QRectF& rect);

// The raised face of a key that is not selected. Its drop shadow shows only below the key, down
// to `shadowMaskBottomExtension` under it. `hover` runs from 0 (not hovered) to 1 (hovered, the
// accent tint at 0.3) with the hover animation.
void paintKelvarPhysicalSegmentedInactiveSegment(QPainter& painter, const QRectF& rect,
                                                 const KelvarPalette& theme, bool isEnabled,
                                                 double hover, double shadowMaskBottomExtension);

// The lit face of the selected key. `hover` runs from 0 (not hovered) to 1 (hovered) so that the
// glow can follow the hover animation.
void paintKelvarPhysicalSegmentedActiveSegment(QPainter& painter, const QRectF& rect,
                                               const KelvarPalette& theme, bool isEnabled,
                                               double hover, bool showsLeadingSeamShadow,
                                               bool showsTrailingSeamShadow);

// The rim line of a key; `active` and `hover` run from 0 to 1 with their animations.
void paintKelvarPhysicalSegmentedStroke(QPainter& painter, const QRectF& rect,
                                        const KelvarPalette& theme, bool isEnabled, double active,
                                        double hover);

enum class KelvarFadeEdge { leading, trailing };

// The 18-wide fade at one end of a scrolling row, `rect` being the strip itself.
void paintKelvarPhysicalSegmentedOverflowFade(QPainter& painter, const QRectF& rect,
                                              KelvarFadeEdge edge);
inline constexpr double kelvarOverflowFadeWidth = 18;

// How one key's face is stacked, with the state it shows.
struct KelvarSegmentFaceState {
    bool isEnabled = true;
    // 0 unselected .. 1 selected, following the activation animation.
    double active = 0;
    // 0 .. 1, following the hover animation.
    double hover = 0;
    bool showsLeadingSeamShadow = false;
    bool showsTrailingSeamShadow = false;
    double shadowMaskBottomExtension = 8;
};

// The inactive face (fading out as the key is selected), the active face (fading in), the rim,
// all moved up 0.4 while unselected. The label is drawn by the caller between the faces and the
// rim: `label` is called with the painter placed at the face's offset.
void paintKelvarSegmentFace(QPainter& painter, const QRectF& rect, const KelvarPalette& theme,
                            const KelvarSegmentFaceState& state,
                            const std::function<void(QPainter&)>& label);

// How far an unselected key's face sits above a selected one.
inline constexpr double kelvarSegmentRaise = 0.4;

}  // namespace vexelo
