#pragma once

// The observable side of a tracker. Listeners learn which property changed; they read the new
// value from the tracker itself.

#include <utility>

#include "Vexelo/Foundation/Observation.h"

namespace vexelo {

template <class Property>
class CaptureObservers : public Observable<Property> {
public:
    // Stores `value` and tells the listeners, unless it equals what is stored.
    template <class T, class V>
    void assign(T& stored, V&& value, Property property) {
        if (stored == value) return;
        stored = std::forward<V>(value);
        this->notify(property);
    }
};

}  // namespace vexelo
