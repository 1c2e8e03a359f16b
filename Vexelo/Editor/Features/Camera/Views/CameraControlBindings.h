#pragma once

// Binds kit controls to the camera tab's logic: each control shows what CameraInspector says and
// sends each change the user makes through it. `edited` runs after each change, so the tab can
// show view state that the store does not report.

#include <functional>

#include "Vexelo/Editor/Features/Camera/CameraInspector.h"
#include "Vexelo/UI/Kit/KelvarPhysicalToggle.h"

class QWidget;

namespace vexelo {

class InspectorSliderRow;
class KelvarPhysicalSegmentedPicker;

InspectorSliderRow* makeCameraSliderRow(CameraInspector& inspector, CameraInspectorSlider slider,
                                        QWidget* parent, std::function<void()> edited = {});
void showCameraSliderRow(InspectorSliderRow* row, const CameraInspectorSliderRow& model);

// Picker segments are 28 high, 2 apart, with 12 of horizontal padding, sharing the width.
KelvarPhysicalSegmentedPicker* makeCameraPicker(CameraInspector& inspector,
                                                CameraInspectorPicker picker, QWidget* parent,
                                                std::function<void()> edited = {});
void showCameraPicker(KelvarPhysicalSegmentedPicker* view, const CameraInspector& inspector,
                      CameraInspectorPicker picker);

KelvarPhysicalToggle* makeCameraToggle(CameraInspector& inspector, CameraInspectorToggle toggle,
                                       const QString& title, const QString& systemImage,
                                       KelvarPhysicalToggle::Size size, bool fillWidth,
                                       QWidget* parent, std::function<void()> edited = {});
void showCameraToggle(KelvarPhysicalToggle* view, const CameraInspector& inspector,
                      CameraInspectorToggle toggle);

}  // namespace vexelo
