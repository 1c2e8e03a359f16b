#pragma once

// The text a caught failure shows the user: its what(), or `unknownText` for a throw of
// something that is not an exception.

#include <exception>
#include <string>

namespace vexelo {

inline std::string exceptionText(const std::exception_ptr& error, const char* unknownText) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& thrown) {
        return thrown.what();
    } catch (...) {
        return unknownText;
    }
}

}  // namespace vexelo
