/*
 * Checks that changes told to an Observable come out as a Qt signal on the relay object's own
 * thread, and stop when that object is destroyed. A change from the same thread arrives at once;
 * one from a worker waits until processEvents() runs.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <memory>
#include <thread>
#include <vector>

#include "Vexelo/Platform/Qt/ObservationSignal.h"

namespace vexelo {
namespace {

// Batched changes merge by OR, so 1 and 2 arrive as 3.
struct Bits {
    unsigned value = 0;
    void formUnion(const Bits& more) { value |= more.value; }
    bool empty() const { return value == 0; }
};

class ObservationSignalTest : public ::testing::Test {
protected:
    int argc = 1;
    char name[16] = "tests";
    char* argv[2] = {name, nullptr};
    // Declared after argc and argv because members are built in that order and QCoreApplication
    // keeps referring to both.
    QCoreApplication app{argc, argv};
    Observable<Bits> observable;
    std::vector<unsigned> received;
    std::vector<bool> onOwnThread;

    void listen(ObservationSignal& relay) {
        // With no receiver object given, the lambda runs on whichever thread emits, which is what
        // onOwnThread records.
        QObject::connect(&relay, &ObservationSignal::changed,
                         [this, object = &relay](const std::any& payload) {
                             received.push_back(ObservationSignal::changesIn<Bits>(payload).value);
                             onOwnThread.push_back(QThread::currentThread() == object->thread());
                         });
    }
};

TEST_F(ObservationSignalTest, RelaysEachToldChangeOnTheObjectsThread) {
    ObservationSignal relay(observable);
    listen(relay);
    observable.batch([&] {
        observable.notify({1});
        observable.notify({2});
    });
    EXPECT_EQ(received, std::vector<unsigned>{3});

    std::thread worker([&] { observable.notify({4}); });
    // Joining first keeps the worker and this thread from touching received at the same time.
    worker.join();
    EXPECT_EQ(received, std::vector<unsigned>{3}) << "emitted on the worker thread";
    QCoreApplication::processEvents();
    EXPECT_EQ(received, (std::vector<unsigned>{3, 4}));
    EXPECT_EQ(onOwnThread, (std::vector<bool>{true, true}));
}

TEST_F(ObservationSignalTest, TheSubscriptionEndsWithTheObject) {
    auto relay = std::make_unique<ObservationSignal>(observable);
    listen(*relay);
    std::thread worker([&] { observable.notify({4}); });
    worker.join();
    relay.reset();  // a queued change for it is dropped
    observable.notify({1});
    QCoreApplication::processEvents();
    EXPECT_TRUE(received.empty());
}

}  // namespace
}  // namespace vexelo
