#pragma once

// What the bridge hands a request to, and what comes back: a JSON value or the error that the
// method failed with. The completion runs exactly once on the main thread, at once for the
// methods that finish synchronously, later for those that wait on the recording window, the
// editor extension or a render.

#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "Vexelo/Model/VexelJSONValue.h"

namespace vexelo {

struct VexelAgentDispatchOutcome {
    std::optional<VexelJSONValue> result;
    std::exception_ptr error;
    // A typed result already written as one compact JSON text; it goes out as it is, without
    // a tree of it being built (a timeline snapshot of an hour is several megabytes).
    std::optional<std::string> encodedResult;

    // The result as a value, whichever form it came in.
    VexelJSONValue resultValue() const;
};

using VexelAgentDispatchCompletion = std::function<void(VexelAgentDispatchOutcome)>;
using VexelAgentDispatchFunction =
    std::function<void(const std::string& method, const std::optional<VexelJSONValue>& params,
                       VexelAgentDispatchCompletion completion)>;

// The text the agent reads for an error: a VexelAgentError's message exactly, any other
// exception's description.
std::string agentErrorMessage(const std::exception_ptr& error);

}  // namespace vexelo
