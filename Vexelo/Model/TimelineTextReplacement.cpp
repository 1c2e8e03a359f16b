#include "Vexelo/Model/TimelineTextReplacement.h"

#include "Vexelo/Model/TimelineProjectNormalization.h"

#include <cstdint>

namespace vexelo {

namespace {

struct FontFamilyNames {
    TimelineTextReplacementFontFamily family;
    std::string_view displayName;
    std::string_view installedName;  // empty: the system font in one of its designs
};

constexpr FontFamilyNames kFontFamilyNames[] = {
    {TimelineTextReplacementFontFamily::system, "System", {}},
    {TimelineTextReplacementFontFamily::rounded, "Rounded", {}},
    {TimelineTextReplacementFontFamily::monospaced, "Monospaced", {}},
    {TimelineTextReplacementFontFamily::serif, "Serif", {}},
    {TimelineTextReplacementFontFamily::sfProDisplay, "SF Pro Display", "SF Pro Display"},
    {TimelineTextReplacementFontFamily::sfProText, "SF Pro Text", "SF Pro Text"},
    {TimelineTextReplacementFontFamily::sfCompactDisplay, "SF Compact Display",
     "SF Compact Display"},
    {TimelineTextReplacementFontFamily::newYork, "New York", "New York"},
    {TimelineTextReplacementFontFamily::helveticaNeue, "Helvetica Neue", "Helvetica Neue"},
    {TimelineTextReplacementFontFamily::avenirNext, "Avenir Next", "Avenir Next"},
    {TimelineTextReplacementFontFamily::futura, "Futura", "Futura"},
    {TimelineTextReplacementFontFamily::gillSans, "Gill Sans", "Gill Sans"},
    {TimelineTextReplacementFontFamily::optima, "Optima", "Optima"},
    {TimelineTextReplacementFontFamily::didot, "Didot", "Didot"},
    {TimelineTextReplacementFontFamily::baskerville, "Baskerville", "Baskerville"},
    {TimelineTextReplacementFontFamily::georgia, "Georgia", "Georgia"},
    {TimelineTextReplacementFontFamily::palatino, "Palatino", "Palatino"},
    {TimelineTextReplacementFontFamily::timesNewRoman, "Times New Roman", "Times New Roman"},
    {TimelineTextReplacementFontFamily::menlo, "Menlo", "Menlo"},
    {TimelineTextReplacementFontFamily::courierNew, "Courier New", "Courier New"},
    {TimelineTextReplacementFontFamily::americanTypewriter, "American Typewriter",
     "American Typewriter"},
    {TimelineTextReplacementFontFamily::copperplate, "Copperplate", "Copperplate"},
    {TimelineTextReplacementFontFamily::impact, "Impact", "Impact"},
    {TimelineTextReplacementFontFamily::trebuchetMS, "Trebuchet MS", "Trebuchet MS"},
    {TimelineTextReplacementFontFamily::verdana, "Verdana", "Verdana"},
    {TimelineTextReplacementFontFamily::phosphate, "Phosphate", "Phosphate"},
    {TimelineTextReplacementFontFamily::chalkboardSE, "Chalkboard SE", "Chalkboard SE"},
};

const FontFamilyNames& namesOf(TimelineTextReplacementFontFamily family) {
    for (const auto& n : kFontFamilyNames)
        if (n.family == family) return n;
    return kFontFamilyNames[0];
}

}  // namespace

std::string_view displayName(TimelineTextReplacementFontFamily family) {
    return namesOf(family).displayName;
}

std::optional<std::string_view> fontFamilyName(TimelineTextReplacementFontFamily family) {
    const auto& names = namesOf(family);
    if (names.installedName.empty()) return std::nullopt;
    return names.installedName;
}

std::string TimelineTextReplacementOverlay::displayTitle() const {
    if (userLabel) {
        std::string label = trimmedWhitespaceAndNewlines(*userLabel);
        if (!label.empty()) return label;
    }
    std::string replacement = trimmedWhitespaceAndNewlines(replacementText);
    if (!replacement.empty()) return replacement;
    if (sourceText) {
        std::string source = trimmedWhitespaceAndNewlines(*sourceText);
        if (!source.empty()) return source;
    }
    return "Text replacement";
}

TimelineTextReplacementStyle TimelineTextReplacementOverlay::effectiveStyle() const {
    const auto& o = styleOverrides;
    const auto& s = sampledStyle;
    return TimelineTextReplacementStyle{
        .fontFamily = o.fontFamily.value_or(s.fontFamily),
        .fontSize = o.fontSize.value_or(s.fontSize),
        .fontWeight = o.fontWeight.value_or(s.fontWeight),
        .textColor = o.textColor.value_or(s.textColor),
        .backgroundColor = o.backgroundColor.value_or(s.backgroundColor),
        .backgroundOpacity = o.backgroundOpacity.value_or(s.backgroundOpacity),
        .padding = o.padding.value_or(s.padding),
        .cornerRadius = o.cornerRadius.value_or(s.cornerRadius),
    };
}

TimelineNormalizedRect TimelineTextReplacementOverlay::anchorRegion() const {
    if (lockedRegion) return *lockedRegion;
    for (const auto& sample : samples)
        if (sample.source == TimelineRedactionSampleSource::anchor) return sample.region;
    if (!samples.empty()) return samples.front().region;
    return region;
}

}  // namespace vexelo
