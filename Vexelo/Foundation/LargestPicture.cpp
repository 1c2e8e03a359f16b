/*
 * Checks a movie's stored size against the side and total limits, and words the refusal.
 */
#include "Vexelo/Foundation/LargestPicture.h"

#include <fmt/format.h>

namespace vexelo {

std::optional<std::string> frameDecodeRefusal(std::string_view name, std::int64_t width,
                                              std::int64_t height) {
    // The sides are tested first, so a huge one never reaches the product: 16384 × 4096 just
    // passes, 16384 × 4097 does not.
    if (width <= largestPictureSide && height <= largestPictureSide &&
        width * height <= largestPicturePixels)
        return std::nullopt;
    return fmt::format(
        "The movie “{}” is {} × {} pixels, more than Vexelo decodes (at most {} pixels on each "
        "side and "
        "{} in all). Record or import a movie of at most that size.",
        name, width, height, largestPictureSide, largestPicturePixels);
}

}  // namespace vexelo
