/*
 * Checks the camera inspector's pure helpers, which need no store or fixture: number formatting,
 * help texts, shape names, normalization of stored style values and the set of expanded sections.
 * Most tests are tables of input and expected output, with a name or the input printed on failure.
 * Style values pass through two of these helpers in turn, first normalized to a fraction and then
 * formatted, and the tests cover the steps both apart and combined.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Vexelo/Editor/Features/Camera/CameraInspector.h"
#include "Vexelo/Editor/Inspector/InspectorDisclosureSectionID.h"
#include "Vexelo/Editor/Inspector/InspectorValueText.h"

namespace vexelo {
namespace camera_inspector_text_tests {

// Non-finite inputs for the tables below, where the percent text must fall back to 0% and a stroke
// width to 0.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(CameraInspectorTextTests, ValueTextsRoundHalfAwayFromZero) {
    struct Case {
        const char* name;
        std::string text;
        const char* expected;
    };
    // The optional second argument of the pixel text is a scale: 8.0 / 220 times 220 gives 8 px.
    // For temperature the sign picks the word and the rounded size the number, so -0.005 becomes 1
    // Cooler, but -0.004 rounds to zero and reads Neutral instead of 0 Cooler.
    const Case cases[] = {
        {"size fraction", inspectorPercentText(0.24), "24%"},
        {"half rounds up", inspectorPercentText(0.125), "13%"},
        {"negative half rounds down", inspectorPercentText(-0.125), "-13%"},
        {"negative brightness", inspectorPercentText(-0.5), "-50%"},
        {"tiny inset", inspectorPercentText(0.004), "0%"},
        {"above one", inspectorPercentText(2), "200%"},
        {"not a number", inspectorPercentText(nan), "0%"},
        {"infinite", inspectorPercentText(inf), "0%"},
        {"radius in pixels", inspectorPixelText(12.5), "13 px"},
        {"radius zero", inspectorPixelText(0), "0 px"},
        {"shadow on its reference", inspectorPixelText(8.0 / 220, 220), "8 px"},
        {"short duration", inspectorSecondsText(0.3), "0.3s"},
        {"whole duration", inspectorSecondsText(2), "2.0s"},
        {"cooler rounds away", webcamTemperatureLabel(-0.005), "1 Cooler"},
        {"cooler", webcamTemperatureLabel(-0.25), "25 Cooler"},
        {"warmer", webcamTemperatureLabel(0.4), "40 Warmer"},
        {"full warm", webcamTemperatureLabel(1), "100 Warmer"},
        {"below one step", webcamTemperatureLabel(0.0049), "Neutral"},
        {"tiny negative", webcamTemperatureLabel(-0.004), "Neutral"},
    };
    // text is a std::string, so the comparison is by content although expected is a plain
    // character pointer.
    for (const Case& c : cases) EXPECT_EQ(c.text, c.expected) << c.name;
}

// Labels found in the table get their own sentence; any other label is lowercased and put into a
// generic one. The camera's temperature row is labelled "Cooler / Warmer", so it gets the generic
// form even though "Temperature" has an entry.
TEST(CameraInspectorTextTests, SliderHelpTextsUseTheTableOrTheGenericForm) {
    const std::pair<const char*, const char*> cases[] = {
        {"PiP Size", "Resize the camera picture-in-picture overlay."},
        {"Opacity", "Control how transparent the selected element appears."},
        {"Strength", "Control how strongly the selected processing effect is applied."},
        {"Brightness", "Lighten or darken the camera image."},
        {"Contrast", "Increase or reduce separation between light and dark camera tones."},
        {"Saturation", "Increase or reduce color intensity in the camera image."},
        {"Padding", "Inset the screencast inside the background frame."},
        {"Corner Radius", "Round the screencast or camera frame corners."},
        {"Temperature", "Warm or cool the camera image colors."},
        {"Sound Volume", "Adjust sound volume for the selected element."},
        {"Cooler / Warmer", "Adjust cooler / warmer for the selected element."},
        {"Tolerance", "Adjust tolerance for the selected element."},
        {"Position X", "Adjust position x for the selected element."},
        {"Stroke Width", "Adjust stroke width for the selected element."},
        {"pip size", "Adjust pip size for the selected element."},  // lookup is exact
    };
    for (const auto& [label, text] : cases)
        EXPECT_EQ(inspectorSliderHelpText(label), text) << label;
}

// A stored shape is free text, so an unknown value such as hexagon has to map to something that
// can be shown. All three helpers are given the raw string, which means each must handle the
// fallback itself.
TEST(CameraInspectorTextTests, ShapesOutsideTheVocabularyCountAsRounded) {
    const std::tuple<const char*, const char*, const char*, const char*> cases[] = {
        {"circle", "circle", "Circle", "Display the camera as a circle overlay."},
        {"square", "square", "Square", "Display the camera as a square overlay."},
        {"roundedRect", "roundedRect", "Rounded", "Display the camera as a rounded overlay."},
        {"hexagon", "roundedRect", "Rounded", "Display the camera as a rounded overlay."},
        {"", "roundedRect", "Rounded", "Display the camera as a rounded overlay."},
    };
    for (const auto& [shape, normalized, title, help] : cases) {
        EXPECT_EQ(normalizedWebcamPipShape(shape), normalized) << shape;
        EXPECT_EQ(webcamPipShapeTitle(shape), title) << shape;
        EXPECT_EQ(webcamPipShapeHelpText(shape), help) << shape;
    }
}

// Stored values come in two units, told apart by size alone. Small ones are fractions and are
// capped; larger ones are pixels and are divided by 220. The result therefore drops sharply at the
// threshold: a width of 0.15 gives 0.12, but 0.21 gives 0.21 / 220, or about 0.001.
TEST(CameraInspectorTextTests, StoredStrokeWidthsAndShadowRadiiAreShownNormalized) {
    struct Case {
        const char* name;
        double stored;
        double expected;
    };
    // The cap for widths is 0.12. Negative and non-numeric input both become 0.
    const Case widths[] = {{"pixels of older documents", 4.0, 4.0 / 220},
                           {"fraction above the maximum", 0.15, 0.12},
                           {"just above the pixel threshold", 0.21, 0.21 / 220},
                           {"zero", 0, 0},
                           {"negative", -1, 0},
                           {"not a number", nan, 0}};
    for (const Case& c : widths)
        EXPECT_DOUBLE_EQ(normalizedWebcamPipStrokeWidth(c.stored), c.expected) << c.name;
    // Radii have a cap and a threshold of their own: 0.3 still counts as a fraction here and is
    // capped at 10.0 / 220, about 0.045, whereas a width of 0.21 is already read as pixels.
    const Case radii[] = {{"pixels", 8, 8.0 / 220},
                          {"fraction above the maximum", 0.3, 10.0 / 220},
                          {"fraction", 0.02, 0.02},
                          {"just above the pixel threshold", 0.55, 0.55 / 220},
                          {"zero", 0, 0}};
    for (const Case& c : radii)
        EXPECT_DOUBLE_EQ(normalizedWebcamPipShadowRadius(c.stored), c.expected) << c.name;
    EXPECT_EQ(inspectorPercentText(normalizedWebcamPipStrokeWidth(4.0)), "2%");
    EXPECT_EQ(inspectorPixelText(normalizedWebcamPipShadowRadius(0.02), 220), "4 px");
}

// One section is already expanded, so both toggles can show that they touch nothing but the
// section they name: the first adds cameraStyle and the second removes it.
TEST(CameraInspectorTextTests, TogglingOneSectionLeavesTheOthers) {
    InspectorDisclosureSectionSet expanded{InspectorDisclosureSectionID::audioAdvanced};
    toggleInspectorSection(expanded, InspectorDisclosureSectionID::cameraStyle);
    // The expected set lists the sections in the opposite order to their insertion, so equality
    // must not depend on the order in which they were opened.
    EXPECT_EQ(expanded,
              (InspectorDisclosureSectionSet{InspectorDisclosureSectionID::cameraStyle,
                                             InspectorDisclosureSectionID::audioAdvanced}));
    toggleInspectorSection(expanded, InspectorDisclosureSectionID::cameraStyle);
    EXPECT_EQ(expanded, InspectorDisclosureSectionSet{InspectorDisclosureSectionID::audioAdvanced});
    // Pins the identifier's string form, which must equal the enumerator's name.
    EXPECT_EQ(rawValue(InspectorDisclosureSectionID::privacyDetectionDetails),
              "privacyDetectionDetails");
}

}  // namespace camera_inspector_text_tests
}  // namespace vexelo
