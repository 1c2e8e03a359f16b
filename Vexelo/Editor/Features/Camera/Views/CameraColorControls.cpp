/*
 * Lays out the webcam color sliders under a caption with a reset button. Slider changes and the
 * reset go to the shared CameraInspector and then to the edited callback, and refresh() copies the
 * inspector's current values back into the rows. One array fixes which sliders exist and in what
 * order, for both construction and refresh.
 */
#include "Vexelo/Editor/Features/Camera/Views/CameraColorControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Vexelo/Editor/Features/Camera/CameraInspector.h"
#include "Vexelo/Editor/Features/Camera/Views/CameraControlBindings.h"
#include "Vexelo/Editor/Inspector/Views/InspectorSliderRow.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Theme/KelvarPalette.h"
#include "Vexelo/UI/Theme/KelvarThemeStore.h"

namespace vexelo {

namespace {

// The position here is both the order on screen and the index into m_rows, which has four places.
// Adding a slider means enlarging both arrays together.
constexpr std::array<CameraInspectorSlider, 4> colorSliders{
    CameraInspectorSlider::webcamBrightness, CameraInspectorSlider::webcamContrast,
    CameraInspectorSlider::webcamSaturation, CameraInspectorSlider::webcamTemperature};

}  // namespace

// The callback is not stored as a member; the reset handler and each slider row keep their own
// copy.
CameraColorControls::CameraColorControls(CameraInspector& inspector, std::function<void()> edited,
                                         QWidget* parent)
    : QWidget(parent), m_inspector(inspector), m_reset(new QPushButton(QStringLiteral("↺"), this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    // Stretch factor 1 gives the caption the spare width and keeps the reset button at the far
    // end.
    header->addWidget(makeKelvarCaption(QString::fromUtf8(CameraInspector::colorCaption.data(),
                                                          CameraInspector::colorCaption.size()),
                                        &KelvarPalette::textSecondary, this),
                      1);
    header->addSpacing(8);
    m_reset->setObjectName("resetWebcamColor");
    m_reset->setProperty("systemImage", QStringLiteral("arrow.counterclockwise"));
    m_reset->setFixedSize(24, 24);
    m_reset->setToolTip(QStringLiteral("Reset webcam color"));
    m_reset->setAccessibleName(QStringLiteral("Reset Webcam Color"));
    applyKelvarPhysicalButtonLook(m_reset, KelvarPhysicalControlSize::small, false);
    // The reset does not touch the rows itself, so they show the new values only once refresh()
    // runs.
    connect(m_reset, &QPushButton::clicked, this, [this, edited] {
        m_inspector.resetWebcamColor();
        if (edited) edited();
    });
    header->addWidget(m_reset);
    column->addLayout(header);
    // Each row is filled with its current value as it is made, so the constructor needs no
    // refresh() at the end.
    for (std::size_t i = 0; i < colorSliders.size(); ++i) {
        m_rows[i] = makeCameraSliderRow(inspector, colorSliders[i], this, edited);
        column->addWidget(m_rows[i]);
    }
}

void CameraColorControls::refresh() {
    for (std::size_t i = 0; i < colorSliders.size(); ++i)
        showCameraSliderRow(m_rows[i], m_inspector.sliderRow(colorSliders[i]));
}

}  // namespace vexelo
