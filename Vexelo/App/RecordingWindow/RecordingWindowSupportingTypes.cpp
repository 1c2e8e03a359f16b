#include "Vexelo/App/RecordingWindow/RecordingWindowSupportingTypes.h"

namespace vexelo {

std::string_view rawValue(OnboardingStep step) {
    switch (step) {
        case OnboardingStep::welcome:
            return "welcome";
        case OnboardingStep::required:
            return "required";
        case OnboardingStep::optional:
            return "optional";
    }
    return "welcome";
}

std::optional<OnboardingStep> onboardingStepFromRawValue(std::string_view text) {
    for (auto step : {OnboardingStep::welcome, OnboardingStep::required, OnboardingStep::optional})
        if (rawValue(step) == text) return step;
    return std::nullopt;
}

}  // namespace vexelo
