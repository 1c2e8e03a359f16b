/*
 * Connects sliders, pickers and toggles to CameraInspector in a common pattern. Each make function
 * builds a control, routes its change signal to the matching inspector setter and then to the
 * optional callback, and finishes by calling its show function. The show functions only copy
 * inspector state into the control, so callers repeat them on every refresh. The handlers capture
 * the inspector by reference, so it must outlive the controls.
 */
#include "Vexelo/Editor/Features/Camera/Views/CameraControlBindings.h"

#include "Vexelo/Editor/Inspector/Views/InspectorSliderRow.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Kit/KelvarPhysicalSegmentedPicker.h"

namespace vexelo {

// Label and help text are read once, here; showCameraSliderRow does not update them later. The
// handler keeps the slider's identifier rather than the model, which is only a snapshot.
InspectorSliderRow* makeCameraSliderRow(CameraInspector& inspector, CameraInspectorSlider slider,
                                        QWidget* parent, std::function<void()> edited) {
    const CameraInspectorSliderRow model = inspector.sliderRow(slider);
    auto* row =
        new InspectorSliderRow(QString::fromStdString(model.label), model.minimum, model.maximum,
                               QString::fromStdString(model.helpText), parent);
    QObject::connect(row, &InspectorSliderRow::valueChanged, row,
                     [&inspector, slider, edited = std::move(edited)](double value) {
                         inspector.setSliderValue(slider, value);
                         if (edited) edited();
                     });
    showCameraSliderRow(row, model);
    return row;
}

void showCameraSliderRow(InspectorSliderRow* row, const CameraInspectorSliderRow& model) {
    // The range goes in before the value, so the value is shown against the current bounds and not
    // those of the previous refresh.
    row->setRange(model.minimum, model.maximum);
    row->setDisplayedValue(model.value, QString::fromStdString(model.valueText));
    row->setEnabled(model.enabled);
    // Opacity is applied separately from the enabled state, since the model supplies the two
    // independently.
    setKelvarOpacity(row, model.opacity);
}

KelvarPhysicalSegmentedPicker* makeCameraPicker(CameraInspector& inspector,
                                                CameraInspectorPicker picker, QWidget* parent,
                                                std::function<void()> edited) {
    // The options are read once, when the picker is built. Later refreshes change only the
    // selection and the enabled state.
    std::vector<KelvarPhysicalSegmentedPicker::Option> options;
    for (const CameraInspectorPickerOption& option : inspector.pickerOptions(picker))
        options.push_back({QString::fromStdString(option.title),
                           QString::fromStdString(option.helpText),
                           QString::fromStdString(option.systemImage)});
    auto* view = new KelvarPhysicalSegmentedPicker(
        std::move(options), KelvarPhysicalSegmentedPicker::LayoutPreset::fill, 28, 2, 12, parent);
    // The picked index is passed on unchanged, so it has meaning only while the inspector lists
    // the options in the same order as at construction.
    QObject::connect(view, &KelvarPhysicalSegmentedPicker::optionPicked, view,
                     [&inspector, picker, edited = std::move(edited)](int index) {
                         inspector.pickOption(picker, index);
                         if (edited) edited();
                     });
    showCameraPicker(view, inspector, picker);
    return view;
}

void showCameraPicker(KelvarPhysicalSegmentedPicker* view, const CameraInspector& inspector,
                      CameraInspectorPicker picker) {
    view->setSelectedIndex(inspector.selectedPickerOption(picker));
    view->setEnabled(inspector.isPickerEnabled(picker));
}

// Unlike the slider and picker makers, this one takes its title and symbol from the caller; the
// inspector supplies only the on and enabled states.
KelvarPhysicalToggle* makeCameraToggle(CameraInspector& inspector, CameraInspectorToggle toggle,
                                       const QString& title, const QString& systemImage,
                                       KelvarPhysicalToggle::Size size, bool fillWidth,
                                       QWidget* parent, std::function<void()> edited) {
    auto* view = new KelvarPhysicalToggle(title, systemImage, size, fillWidth, parent);
    // The handler sends the state reported by the click instead of flipping the inspector's own.
    QObject::connect(view, &KelvarPhysicalToggle::clicked, view,
                     [&inspector, toggle, edited = std::move(edited)](bool on) {
                         inspector.setToggle(toggle, on);
                         if (edited) edited();
                     });
    showCameraToggle(view, inspector, toggle);
    return view;
}

void showCameraToggle(KelvarPhysicalToggle* view, const CameraInspector& inspector,
                      CameraInspectorToggle toggle) {
    view->setOn(inspector.isToggleOn(toggle));
    view->setEnabled(inspector.isToggleEnabled(toggle));
}

}  // namespace vexelo
