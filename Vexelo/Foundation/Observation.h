#pragma once

// The one way state tells its observers that it changed. `subscribe` returns a Subscription that
// ends itself; changes made inside a batch are told once, as their union, when the outermost
// batch ends. A listener unsubscribed while a change is being told is not called afterwards;
// one subscribed meanwhile hears from the next change on.

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vexelo {

// The listener list a subscription leaves; it may be gone before the subscription is.
class ObservationRegistry {
public:
    virtual ~ObservationRegistry() = default;
    virtual void unsubscribe(std::uint64_t token) = 0;
};

// Move-only; ends its subscription when destroyed or reset. Safe to outlive its observable.
class Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<ObservationRegistry> registry, std::uint64_t token)
        : m_registry(std::move(registry)), m_token(token) {}
    ~Subscription() { reset(); }
    Subscription(Subscription&& other) noexcept
        : m_registry(std::move(other.m_registry)), m_token(std::exchange(other.m_token, 0)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            m_registry = std::move(other.m_registry);
            m_token = std::exchange(other.m_token, 0);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    bool active() const { return !m_registry.expired(); }

    void reset() {
        if (auto registry = m_registry.lock()) registry->unsubscribe(m_token);
        m_registry.reset();
        m_token = 0;
    }

private:
    std::weak_ptr<ObservationRegistry> m_registry;
    std::uint64_t m_token = 0;
};

// A change payload that batching can merge: a set of changed properties.
template <class Changes>
concept MergeableChanges = requires(Changes& into, const Changes& more) {
    into.formUnion(more);
    { more.empty() } -> std::convertible_to<bool>;
};

template <class Changes>
class Observable {
public:
    using Listener = std::function<void(const Changes&)>;

    Observable() = default;
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;

    [[nodiscard]] Subscription subscribe(Listener listener) {
        const std::uint64_t token = m_listeners->next++;
        m_listeners->entries.push_back(std::make_shared<Slot>(Slot{token, std::move(listener)}));
        return Subscription(m_listeners, token);
    }

    // Tells the listeners of a change now, or at the end of the outermost batch open.
    void notify(const Changes& changes) {
        if constexpr (MergeableChanges<Changes>) {
            if (m_batchDepth > 0) {
                if (m_pending)
                    m_pending->formUnion(changes);
                else
                    m_pending = changes;
                return;
            }
            if (changes.empty()) return;
        }
        tell(changes);
    }

    // Runs `body`, telling what it changed once it and every batch around it have ended. A
    // batch left by an exception tells nothing of its changes.
    template <class Body>
    requires MergeableChanges<Changes>
    void batch(Body&& body) {
        ++m_batchDepth;
        try {
            std::forward<Body>(body)();
        } catch (...) {
            if (--m_batchDepth == 0) m_pending.reset();
            throw;
        }
        if (--m_batchDepth == 0 && m_pending) {
            const Changes changes = std::move(*m_pending);
            m_pending.reset();
            notify(changes);
        }
    }

private:
    struct Slot {
        std::uint64_t token;
        Listener call;
        bool subscribed = true;
    };
    struct Listeners final : ObservationRegistry {
        std::vector<std::shared_ptr<Slot>> entries;
        std::uint64_t next = 1;
        void unsubscribe(std::uint64_t token) override {
            std::erase_if(entries, [&](const std::shared_ptr<Slot>& slot) {
                if (slot->token != token) return false;
                slot->subscribed = false;
                return true;
            });
        }
    };

    void tell(const Changes& changes) {
        // The list as it stood when the change happened; each slot is checked again at its turn.
        const auto listeners = m_listeners;
        const std::vector<std::shared_ptr<Slot>> entries = listeners->entries;
        for (const std::shared_ptr<Slot>& slot : entries)
            if (slot->subscribed) slot->call(changes);
    }

    std::shared_ptr<Listeners> m_listeners = std::make_shared<Listeners>();
    int m_batchDepth = 0;
    std::optional<Changes> m_pending;
};

}  // namespace vexelo
