#pragma once

#include <string>
#include <string_view>

namespace vexelo {

// The hover text of an overlay inspector field, looked up by the field's label; labels without
// their own text get "Change <label in lower case> for the selected overlay.".
std::string overlayFieldHelpText(std::string_view label);

}  // namespace vexelo
