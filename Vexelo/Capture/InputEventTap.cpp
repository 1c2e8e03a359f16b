#include "Vexelo/Capture/InputEventTap.h"

#include <algorithm>

namespace vexelo {

std::int64_t InputTapEvent::integerValueField(std::uint32_t field) const {
    const auto it = integerFields.find(field);
    return it == integerFields.end() ? 0 : it->second;
}

long InputTapEvent::keyboardUnicodeString(long maxLength, char16_t* buffer) const {
    const long length = static_cast<long>(unicodeString.size());
    std::copy_n(unicodeString.begin(), std::clamp(length, 0L, std::max(maxLength, 0L)), buffer);
    return length;
}

}  // namespace vexelo
