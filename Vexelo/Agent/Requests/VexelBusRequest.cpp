/*
 * Turns a request's error into text: empty for a null pointer, otherwise whatever exceptionText
 * returns.
 */
#include "Vexelo/Agent/Requests/VexelBusRequest.h"

#include "Vexelo/Foundation/ExceptionText.h"

namespace vexelo {

std::string vexelRequestErrorMessage(const std::exception_ptr& error) {
    if (!error) return {};
    return exceptionText(error, "The request failed for an unknown reason.");
}

}  // namespace vexelo
