#pragma once

// The natural size of an SVG picture, read from its text without rendering it: the width and
// height attributes, completed or replaced by the viewBox.

#include <optional>
#include <string>
#include <string_view>

namespace vexelo {

struct SVGSize {
    double width = 0;
    double height = 0;

    bool operator==(const SVGSize&) const = default;
};

// The value of the first `name="…"` anywhere in the text (any letter case, blank space allowed
// around "="), else of the first `name='…'`; an empty quoted value does not count. The name is
// not matched at word boundaries, so "stroke-width" answers for "width" when it comes first.
std::optional<std::string> svgAttributeValue(std::string_view name, std::string_view text);

// A length written as a number with an optional unit ("120px", "120mm" and "120" all give 120);
// none for a percentage, a number that does not read, or one not above 0.
std::optional<double> parseSVGLength(std::string_view text);

// Width and height when both are usable lengths; otherwise the viewBox's box, scaled to keep its
// aspect ratio when one of the two is usable. None without a usable size, and none for a size
// that is not finite.
std::optional<SVGSize> svgIntrinsicSize(std::string_view text);

}  // namespace vexelo
