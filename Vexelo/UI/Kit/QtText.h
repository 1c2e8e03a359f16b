#pragma once

// UTF-8 texts as Qt strings: the one conversion every view uses.

#include <QString>
#include <string_view>

namespace vexelo {

inline QString qText(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

}  // namespace vexelo
