/*
 * Builds a column of stroke, shadow and crop controls over a CameraInspector and shows that
 * inspector's values in them. The constructor makes every control once and ends with refresh(),
 * which later only updates values and visibility. An edit goes to the inspector first and then to
 * the edited callback, so whoever supplied the callback reads the new state. The widget keeps no
 * values of its own, only pointers to the controls that refresh() must reach.
 */
#include "Vexelo/Editor/Features/Camera/Views/CameraFrameStyleControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Vexelo/Editor/Features/Camera/CameraInspector.h"
#include "Vexelo/Editor/Features/Camera/Views/CameraControlBindings.h"
#include "Vexelo/Editor/Inspector/Views/InspectorSliderRow.h"
#include "Vexelo/UI/Kit/KelvarColorWell.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

// The inspector is kept by reference and must outlive this widget. The edited callback is copied
// into the handler that needs it later, since the parameter is gone once the constructor returns.
CameraFrameStyleControls::CameraFrameStyleControls(CameraInspector& inspector,
                                                   std::function<void()> edited, QWidget* parent)
    : QWidget(parent), m_inspector(inspector) {
    using S = CameraInspectorSlider;
    const KelvarPalette palette = kelvarTheme(nullptr);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto* toggles = new QHBoxLayout;
    toggles->setContentsMargins(0, 2, 0, 0);
    toggles->setSpacing(8);
    m_stroke = makeCameraToggle(inspector, CameraInspectorToggle::stroke, QStringLiteral("Stroke"),
                                QStringLiteral("square.on.square"),
                                KelvarPhysicalControlSize::small, false, this, edited);
    m_shadow = makeCameraToggle(inspector, CameraInspectorToggle::shadow, QStringLiteral("Shadow"),
                                QStringLiteral("drop.shadow"), KelvarPhysicalControlSize::small,
                                false, this, edited);
    toggles->addWidget(m_stroke);
    toggles->addWidget(m_shadow);
    toggles->addStretch(1);
    column->addLayout(toggles);

    // Besides placing the row, this records it with its slider in m_rows, the list refresh()
    // walks; a row made without it would never be updated. The parent is a parameter because the
    // crop rows belong to the crop group and the others to this widget.
    const auto addRow = [&](S slider, QWidget* parent, QVBoxLayout* into) {
        InspectorSliderRow* row = makeCameraSliderRow(inspector, slider, parent, edited);
        into->addWidget(row);
        m_rows.emplace_back(row, slider);
    };
    addRow(S::strokeWidth, this, column);
    addRow(S::strokeOpacity, this, column);

    m_strokeColorRow = new QWidget(this);
    m_strokeColorRow->setObjectName("strokeColorRow");
    auto* colorRow = new QHBoxLayout(m_strokeColorRow);
    colorRow->setContentsMargins(0, 0, 0, 0);
    colorRow->addWidget(makeKelvarCaption(QStringLiteral("Stroke Color"),
                                          &KelvarPalette::textSecondary, m_strokeColorRow));
    colorRow->addStretch(1);
    m_strokeColor = new KelvarColorWell(m_strokeColorRow);
    m_strokeColor->setObjectName("strokeColorWell");
    // The colour is written to the inspector before edited runs, so a refresh started by the
    // callback shows the picked colour. An empty callback is allowed and skipped.
    connect(m_strokeColor, &KelvarColorWell::colorPicked, this, [this, edited](const QColor& c) {
        m_inspector.applyStrokeColor(colorSRGBComponents(c));
        if (edited) edited();
    });
    colorRow->addWidget(m_strokeColor);
    column->addWidget(m_strokeColorRow);

    for (S slider : {S::shadowRadius, S::shadowOffsetX, S::shadowOffsetY, S::shadowOpacity})
        addRow(slider, this, column);

    auto* crop = new QWidget(this);
    crop->setObjectName("cropGroup");
    auto* cropColumn = new QVBoxLayout(crop);
    cropColumn->setContentsMargins(0, 0, 0, 0);
    cropColumn->setSpacing(8);
    QLabel* cropTitle =
        makeKelvarCaption(QStringLiteral("Crop"), &KelvarPalette::textSecondary, crop);
    // font() gives a copy, so the new weight takes effect only when the font is set back on the
    // label.
    QFont titleFont = cropTitle->font();
    titleFont.setWeight(QFont::DemiBold);
    cropTitle->setFont(titleFont);
    cropColumn->addWidget(cropTitle);
    // These rows join m_rows too, but refresh() has no visibility rule for them, so they stay
    // shown whatever the toggles say.
    for (S slider : {S::cropLeft, S::cropRight, S::cropTop, S::cropBottom})
        addRow(slider, crop, cropColumn);
    column->addWidget(crop);
    refresh();
}

// Safe to repeat, as it creates nothing. The two visibility answers are read once before the loop
// and apply to all rows of their group.
void CameraFrameStyleControls::refresh() {
    using S = CameraInspectorSlider;
    showCameraToggle(m_stroke, m_inspector, CameraInspectorToggle::stroke);
    showCameraToggle(m_shadow, m_inspector, CameraInspectorToggle::shadow);
    const bool stroke = m_inspector.showsStrokeRows();
    const bool shadow = m_inspector.showsShadowRows();
    for (const auto& [row, slider] : m_rows) {
        showCameraSliderRow(row, m_inspector.sliderRow(slider));
        if (slider == S::strokeWidth || slider == S::strokeOpacity) row->setVisible(stroke);
        // A range test on the enum's order: it holds while the shadow sliders are declared
        // together from shadowRadius to shadowOpacity. A slider declared between them would be
        // shown and hidden with the shadow.
        if (slider >= S::shadowRadius && slider <= S::shadowOpacity) row->setVisible(shadow);
    }
    // The colour row is not a slider row and so is not in m_rows; it follows the stroke here.
    m_strokeColorRow->setVisible(stroke);
    m_strokeColor->setColor(qColorFromRGBA(m_inspector.strokeColor()));
}

}  // namespace vexelo
