#include "Vexelo/Agent/Requests/VexelBusRequest.h"

namespace vexelo {

std::string vexelRequestErrorMessage(const std::exception_ptr& error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& thrown) {
        return thrown.what();
    } catch (...) {
        return "The request failed for an unknown reason.";
    }
}

}  // namespace vexelo
