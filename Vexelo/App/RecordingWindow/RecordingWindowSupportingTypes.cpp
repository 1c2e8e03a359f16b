/*
 * Turns onboarding steps into stored text and back, and composes the version line from two
 * optional strings. Reading a step back searches through the writing direction, so the switch
 * holds the single copy of the spellings.
 */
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
    // A step added to the enum must join this list too, or its text reads back as none.
    for (auto step : {OnboardingStep::welcome, OnboardingStep::required, OnboardingStep::optional})
        if (rawValue(step) == text) return step;
    return std::nullopt;
}

std::optional<std::string> versionFooterText(const std::optional<std::string>& shortVersion,
                                             const std::optional<std::string>& build) {
    const auto present = [](const std::optional<std::string>& text) {
        return text && text->find_first_not_of(" \t\r\n") != std::string::npos;
    };
    const bool hasShort = present(shortVersion);
    const bool hasBuild = present(build);
    // Equal values collapse: "1.2" with build "1.2" gives "Version 1.2", with build "57" "Version
    // 1.2 (57)".
    if (hasShort && hasBuild && *shortVersion != *build)
        return "Version " + *shortVersion + " (" + *build + ")";
    if (hasShort) return "Version " + *shortVersion;
    if (hasBuild) return "Build " + *build;
    return std::nullopt;
}

}  // namespace vexelo
