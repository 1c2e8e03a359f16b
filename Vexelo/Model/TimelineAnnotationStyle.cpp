#include "Vexelo/Model/TimelineAnnotationStyle.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>

namespace vexelo {

double fontWeightTrait(TimelineAnnotationFontWeight weight) {
    switch (weight) {
        case TimelineAnnotationFontWeight::regular:
            return 0.0;
        case TimelineAnnotationFontWeight::medium:
            return 0.23;
        case TimelineAnnotationFontWeight::semibold:
            return 0.3;
        case TimelineAnnotationFontWeight::bold:
            return 0.4;
        case TimelineAnnotationFontWeight::heavy:
            return 0.56;
    }
    return 0.0;
}

const SpotlightStyle& SpotlightStyle::defaultValue() {
    static const SpotlightStyle value{
        .shape = TimelineSpotlightShape::roundedRect,
        .dimColor = {0, 0, 0, 1},
        .dimOpacity = 0.58,
        .width = 0.34,
        .height = 0.24,
        .feather = 0.08,
        .cornerRadius = 0.04,
        .strokeEnabled = true,
        .strokeColor = {1, 1, 1, 1},
        .strokeWidth = 0.006,
        .strokeOpacity = 0.9,
    };
    return value;
}

const std::array<std::string_view, 22> preferredAnnotationFontFamilies = {
    "SF Pro Display",
    "SF Pro Text",
    "SF Pro Rounded",
    "SF Mono",
    "SF Compact Display",
    "New York",
    "Helvetica Neue",
    "Avenir Next",
    "Futura",
    "Gill Sans",
    "Optima",
    "Didot",
    "Baskerville",
    "Georgia",
    "Palatino",
    "Times New Roman",
    "Menlo",
    "Courier New",
    "American Typewriter",
    "Copperplate",
    "Papyrus",
    "Impact",
};

std::vector<std::string> orderedAnnotationFontFamilies(const std::vector<std::string>& installed) {
    const std::unordered_set<std::string_view> available(installed.begin(), installed.end());
    std::vector<std::string> out;
    for (std::string_view family : preferredAnnotationFontFamilies)
        if (available.contains(family)) out.emplace_back(family);
    const std::size_t keptPreferred = out.size();

    std::vector<std::string> rest;
    for (const std::string& family : installed) {
        auto keptEnd = out.begin() + static_cast<std::ptrdiff_t>(keptPreferred);
        if (std::find(out.begin(), keptEnd, family) == keptEnd) rest.push_back(family);
    }
    // Byte order of UTF-8 text is code point order.
    std::sort(rest.begin(), rest.end());
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

namespace {

std::mutex& fontSourceMutex() {
    static std::mutex m;
    return m;
}

std::function<std::vector<std::string>()>& fontSource() {
    static std::function<std::vector<std::string>()> source;
    return source;
}

}  // namespace

void setInstalledFontFamiliesSource(std::function<std::vector<std::string>()> source) {
    std::lock_guard lock(fontSourceMutex());
    fontSource() = std::move(source);
}

const std::vector<std::string>& annotationFontFamilies() {
    static const std::vector<std::string> families = [] {
        std::function<std::vector<std::string>()> source;
        {
            std::lock_guard lock(fontSourceMutex());
            source = fontSource();
        }
        return orderedAnnotationFontFamilies(source ? source() : std::vector<std::string>{});
    }();
    return families;
}

}  // namespace vexelo
