/*
 * Builds a fresh style value from fixed literals on each call, so callers can change the result
 * without affecting one another. In all five styles backgroundOpacity repeats the fourth component
 * of backgroundColor, for example 0.7 and 0.7 for the title card; change the two together to keep
 * that match. The designated initializers must follow the order in which the members are declared,
 * or the code does not compile.
 */
#include "Vexelo/Model/TimelineAnnotationStartingStyles.h"

namespace vexelo {

TitleCardStyle startingTitleCardStyle() {
    return TitleCardStyle{
        .text = "Title",
        .fontFamily = annotationTextFontFamily,
        .fontSize = 48,
        .fontWeight = TimelineAnnotationFontWeight::bold,
        .textColor = {1, 1, 1, 1},
        .backgroundColor = {0, 0, 0, 0.7},
        .backgroundOpacity = 0.7,
        .cornerRadius = 12,
        .paddingH = 32,
        .paddingV = 20,
    };
}

// The title is set larger than the subtitle, 28 against 18. The accent colour has the same
// components as the step counter's, so a change to one should be weighed for the other.
LowerThirdStyle startingLowerThirdStyle() {
    return LowerThirdStyle{
        .title = "Speaker Name",
        .subtitle = "Title or description",
        .fontFamily = annotationTextFontFamily,
        .titleFontSize = 28,
        .subtitleFontSize = 18,
        .fontWeight = TimelineAnnotationFontWeight::semibold,
        .textColor = {1, 1, 1, 1},
        .accentColor = {0.247, 0.216, 0.788, 1},
        .backgroundColor = {0, 0, 0, 0.75},
        .backgroundOpacity = 0.75,
    };
}

CalloutStyle startingCalloutStyle() {
    return CalloutStyle{
        .text = "Note",
        .fontFamily = annotationTextFontFamily,
        .fontSize = 18,
        .fontWeight = TimelineAnnotationFontWeight::medium,
        .textColor = {1, 1, 1, 1},
        .backgroundColor = {0.15, 0.15, 0.15, 0.9},
        .backgroundOpacity = 0.9,
        .cornerRadius = 8,
        .arrowTargetX = 0.5,
        .arrowTargetY = 0.5,
        .lineWidth = 2,
        .lineColor = {1, 1, 0.2, 1},
    };
}

// The one style here that uses the code font family, and the one that sets no font weight.
CodeSnippetStyle startingCodeSnippetStyle() {
    return CodeSnippetStyle{
        .code = "print(\"Hello, world!\")",
        .fontFamily = annotationCodeFontFamily,
        .fontSize = 16,
        .textColor = {0.85, 0.9, 0.95, 1},
        .backgroundColor = {0.1, 0.1, 0.12, 0.95},
        .backgroundOpacity = 0.95,
        .cornerRadius = 10,
        .paddingH = 20,
        .paddingV = 16,
    };
}

StepCounterStyle startingStepCounterStyle() {
    return StepCounterStyle{
        .stepNumber = 1,
        .label = "Step",
        .fontFamily = annotationTextFontFamily,
        .fontSize = 20,
        .numberFontSize = 28,
        .fontWeight = TimelineAnnotationFontWeight::bold,
        .textColor = {1, 1, 1, 1},
        .accentColor = {0.247, 0.216, 0.788, 1},
        .backgroundColor = {0, 0, 0, 0.8},
        .backgroundOpacity = 0.8,
    };
}

}  // namespace vexelo
