#include "Vexelo/Agent/Bridge/VexelAgentHeldCalls.h"

#include <QObject>
#include <QTimer>
#include <map>

#include "Vexelo/Agent/Sessions/VexelProjectWindowRegistry.h"
#include "Vexelo/Capture/Telemetry/RecordingTakeLock.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"

namespace vexelo {

using Clock = std::chrono::steady_clock;

namespace {

std::string stillFinishingMessage(const std::filesystem::path& package) {
    return "\"" + package.stem().string() +
           "\" has stopped recording and its movie is still being finished; ask again in a "
           "moment.";
}

}  // namespace

VexelPackageTakeFinishing::VexelPackageTakeFinishing(std::filesystem::path package)
    : std::runtime_error(stillFinishingMessage(package)), m_package(std::move(package)) {}

struct VexelAgentHeldCalls::State {
    struct Entry {
        VexelAgentCallTurn turn;
        VexelAgentDispatchCompletion completion;
        Run run;
        // What it waited for has come (its window's store, its take's end), or it came behind a
        // call for which it has: it runs in turn.
        bool released = false;
        // What it is told when its wait is up.
        std::string expiredMessage;
    };

    std::chrono::milliseconds wait;
    std::uint64_t nextTurn = 1;
    // By turn: the order the calls came in.
    std::map<std::uint64_t, Entry> entries;
    bool drainScheduled = false;
    // The timers' context: they go with the state.
    QObject context;

    bool anyReleased() const {
        for (const auto& [number, entry] : entries)
            if (entry.released) return true;
        return false;
    }

    void scheduleDrain(const std::weak_ptr<State>& self) {
        if (drainScheduled) return;
        drainScheduled = true;
        QTimer::singleShot(0, &context, [self] {
            if (const std::shared_ptr<State> state = self.lock()) state->drain();
        });
    }

    // Runs the released calls in turn; one that meets a window still reading again is held
    // again in its own place.
    void drain() {
        drainScheduled = false;
        for (;;) {
            auto next = entries.begin();
            while (next != entries.end() && !next->second.released &&
                   !next->second.completion.callerHasGone())
                ++next;
            if (next == entries.end()) return;
            Entry entry = std::move(next->second);
            entries.erase(next);
            // Its client gave it up: nothing of it happens.
            if (entry.completion.callerHasGone()) continue;
            entry.run(entry.turn, std::move(entry.completion));
        }
    }

    void release(const std::weak_ptr<State>& self, std::uint64_t number) {
        const auto found = entries.find(number);
        if (found == entries.end()) return;
        found->second.released = true;
        scheduleDrain(self);
    }

    void expire(std::uint64_t number) {
        const auto found = entries.find(number);
        if (found == entries.end() || found->second.released) return;
        Entry entry = std::move(found->second);
        entries.erase(found);
        if (entry.completion.callerHasGone()) return;
        entry.completion({std::nullopt, std::make_exception_ptr(VexelAgentError::invalidRequest(
                                            entry.expiredMessage))});
    }

    // Holds the call until it is released, or told `expiredMessage` once its wait is up (at once
    // when it is up already). False when nothing is held: its caller has gone, or it was told.
    bool hold(const std::weak_ptr<State>& self, const VexelAgentCallTurn& turn,
              VexelAgentDispatchCompletion completion, Run run, std::string expiredMessage) {
        if (completion.callerHasGone()) return false;
        const Clock::time_point now = Clock::now();
        if (now >= turn.deadline) {
            completion({std::nullopt,
                        std::make_exception_ptr(VexelAgentError::invalidRequest(expiredMessage))});
            return false;
        }
        entries[turn.number] = {turn, std::move(completion), std::move(run), false,
                                std::move(expiredMessage)};
        QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(turn.deadline - now),
                           &context, [self, number = turn.number] {
                               if (const std::shared_ptr<State> state = self.lock())
                                   state->expire(number);
                           });
        return true;
    }

    // Until the call is released, expired or dropped.
    void lookForFinishedTake(const std::weak_ptr<State>& self, std::uint64_t number,
                             std::filesystem::path package) {
        QTimer::singleShot(takeFinishedLook, &context, [self, number, package] {
            const std::shared_ptr<State> state = self.lock();
            if (!state) return;
            const auto found = state->entries.find(number);
            if (found == state->entries.end() || found->second.released) return;
            if (found->second.completion.callerHasGone()) return (void)state->entries.erase(found);
            if (recordingTakeState(package) == RecordingTakeState::finishing)
                return state->lookForFinishedTake(self, number, package);
            state->release(self, number);
        });
    }
};

VexelAgentHeldCalls::VexelAgentHeldCalls(std::chrono::milliseconds wait)
    : m_state(std::make_shared<State>()) {
    m_state->wait = wait;
}

VexelAgentHeldCalls::~VexelAgentHeldCalls() = default;

VexelAgentCallTurn VexelAgentHeldCalls::arrive() {
    return {m_state->nextTurn++, Clock::now() + m_state->wait};
}

bool VexelAgentHeldCalls::queueBehindReleased(const VexelAgentCallTurn& turn,
                                              VexelAgentDispatchCompletion completion, Run run) {
    if (!m_state->anyReleased()) return false;
    m_state->entries[turn.number] = {turn, std::move(completion), std::move(run), true, {}};
    m_state->scheduleDrain(m_state);
    return true;
}

void VexelAgentHeldCalls::holdUntilOpened(VexelProjectWindowRegistry& windows,
                                          const std::string& targetID,
                                          const VexelAgentCallTurn& turn,
                                          VexelAgentDispatchCompletion completion, Run run) {
    if (!m_state->hold(m_state, turn, std::move(completion), std::move(run), stillOpeningMessage))
        return;
    const std::weak_ptr<State> self = m_state;
    // Last: it runs at once when the window has its store by now.
    windows.whenWindowOpened(targetID, [self, number = turn.number] {
        if (const std::shared_ptr<State> state = self.lock()) state->release(self, number);
    });
}

void VexelAgentHeldCalls::holdUntilTakeFinished(const std::filesystem::path& package,
                                                const VexelAgentCallTurn& turn,
                                                VexelAgentDispatchCompletion completion, Run run) {
    if (m_state->hold(m_state, turn, std::move(completion), std::move(run),
                      stillFinishingMessage(package)))
        m_state->lookForFinishedTake(m_state, turn.number, package);
}

std::size_t VexelAgentHeldCalls::count() const {
    return m_state->entries.size();
}

}  // namespace vexelo
