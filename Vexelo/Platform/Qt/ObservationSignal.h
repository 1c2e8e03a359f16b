#pragma once

#include <QObject>
#include <any>

#include "Vexelo/Foundation/Observation.h"

namespace vexelo {

// The one bridge from an Observable to Qt: each change it tells becomes a `changed` signal,
// emitted on this object's thread whichever thread the change was made on. The subscription
// ends with this object.
class ObservationSignal : public QObject {
    Q_OBJECT
public:
    template <class Changes>
    explicit ObservationSignal(Observable<Changes>& observable, QObject* parent = nullptr)
        : QObject(parent),
          m_subscription(
              observable.subscribe([this](const Changes& changes) { relay(std::any(changes)); })) {}

    // What a `changed` signal carries, as the observable's own change type.
    template <class Changes>
    static const Changes& changesIn(const std::any& payload) {
        return std::any_cast<const Changes&>(payload);
    }

signals:
    void changed(const std::any& changes);

private:
    void relay(std::any changes);

    Subscription m_subscription;
};

}  // namespace vexelo
