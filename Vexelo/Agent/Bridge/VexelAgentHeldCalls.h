#pragma once

// Agent calls that met a window still reading its package, or a package whose take has stopped
// while its movies are still being given their index at the end. Each waits, without holding the
// event loop, until that window has its store or that take has finished, and then runs again
// from its start. They run in the
// order the calls came: once a held call may run, no call that came after it runs first, so a
// call that comes while the window's waiting calls are about to run waits behind them. A call
// whose caller has gone by its turn is dropped without running; one still waiting when its wait
// is up is answered that the project is still opening. Main thread only.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "Vexelo/Agent/Bridge/VexelAgentDispatchTypes.h"

namespace vexelo {

class VexelProjectWindowRegistry;

// A call met a package whose take has stopped and is being finished: it runs again once the
// take has finished (VexelAgentHeldCalls::holdUntilTakeFinished).
class VexelPackageTakeFinishing : public std::runtime_error {
public:
    explicit VexelPackageTakeFinishing(std::filesystem::path package);
    const std::filesystem::path& package() const { return m_package; }

private:
    std::filesystem::path m_package;
};

// A call's place in line and the end of its wait, both from when it came.
struct VexelAgentCallTurn {
    std::uint64_t number = 0;
    std::chrono::steady_clock::time_point deadline;
};

class VexelAgentHeldCalls {
public:
    // Runs a call (again) in its turn.
    using Run = std::function<void(const VexelAgentCallTurn&, VexelAgentDispatchCompletion)>;

    // The answer of a call whose wait is up.
    static constexpr const char* stillOpeningMessage = "The project is still opening; ask again.";

    // `wait`: how long a call may wait from when it came, within the tool's own time limit.
    explicit VexelAgentHeldCalls(std::chrono::milliseconds wait);
    ~VexelAgentHeldCalls();
    VexelAgentHeldCalls(const VexelAgentHeldCalls&) = delete;
    VexelAgentHeldCalls& operator=(const VexelAgentHeldCalls&) = delete;

    // The turn of a call that comes now.
    VexelAgentCallTurn arrive();
    // True when calls that came before may run and have not yet: the call then runs after them,
    // and the caller does nothing more with it.
    bool queueBehindReleased(const VexelAgentCallTurn& turn,
                             VexelAgentDispatchCompletion completion, Run run);
    // Holds a call that met the window `targetID` still reading its package, until the window
    // has its store or closes.
    void holdUntilOpened(VexelProjectWindowRegistry& windows, const std::string& targetID,
                         const VexelAgentCallTurn& turn, VexelAgentDispatchCompletion completion,
                         Run run);
    // Holds a call that met `package` while its stopped take is being finished, until the take
    // has finished: looked at every `takeFinishedLook`.
    void holdUntilTakeFinished(const std::filesystem::path& package, const VexelAgentCallTurn& turn,
                               VexelAgentDispatchCompletion completion, Run run);
    static constexpr std::chrono::milliseconds takeFinishedLook{100};
    // Calls held or queued, for tests.
    std::size_t count() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

}  // namespace vexelo
