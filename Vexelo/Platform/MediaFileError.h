#pragma once

#include <stdexcept>

namespace vexelo {

// A media file that cannot be opened or read; the message names the file and gives the reason.
class MediaFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace vexelo
