#pragma once

// The listener list of an observable tracker. Listeners learn which property changed; they
// read the new value from the tracker itself.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vexelo {

template <class Property>
class CaptureObservers {
public:
    using Token = std::uint64_t;
    using Listener = std::function<void(Property)>;

    Token subscribe(Listener listener) {
        const Token token = m_next++;
        m_listeners.push_back({token, std::make_shared<Listener>(std::move(listener))});
        return token;
    }

    void unsubscribe(Token token) {
        std::erase_if(m_listeners, [&](const Entry& e) { return e.token == token; });
    }

    // A listener may subscribe or unsubscribe while being told; the list told is the one
    // that stood when the change happened.
    void notify(Property property) const {
        const auto listeners = m_listeners;
        for (const auto& entry : listeners) (*entry.listener)(property);
    }

    // Stores `value` and tells the listeners, unless it equals what is stored.
    template <class T, class V>
    void assign(T& stored, V&& value, Property property) {
        if (stored == value) return;
        stored = std::forward<V>(value);
        notify(property);
    }

private:
    struct Entry {
        Token token;
        std::shared_ptr<Listener> listener;
    };
    std::vector<Entry> m_listeners;
    Token m_next = 1;
};

}  // namespace vexelo
