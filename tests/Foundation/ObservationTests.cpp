/*
 * Checks how an observable tells its subscribers about changes: batching, changes to the
 * subscriber list during a call, lifetimes and payloads that cannot be merged. Listeners record
 * what they hear in local variables, and the tests compare that record after each step. A
 * subscription object keeps its listener attached until it is reset or destroyed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Vexelo/Foundation/Observation.h"

namespace vexelo {
namespace {

// A set of changed properties, as bits.
struct Bits {
    unsigned value = 0;
    // A batch merges its changes with this and stays silent if empty() is true at the end. A
    // payload type without these two members is told at once, as the last test shows.
    void formUnion(const Bits& more) { value |= more.value; }
    bool empty() const { return value == 0; }
};

TEST(Observation, BatchesTellOnceWithTheUnionWhenTheOutermostEnds) {
    Observable<Bits> observable;
    std::vector<unsigned> told;
    const Subscription subscription =
        observable.subscribe([&](const Bits& bits) { told.push_back(bits.value); });

    observable.notify({1});
    EXPECT_EQ(told, std::vector<unsigned>{1});
    observable.batch([&] {
        observable.notify({2});
        // The end of the inner batch tells nothing. The outer one ends with 2 | 4 | 2 = 6, told
        // once.
        observable.batch([&] { observable.notify({4}); });
        EXPECT_EQ(told, std::vector<unsigned>{1}) << "told before the outermost batch ended";
        observable.notify({2});
    });
    EXPECT_EQ(told, (std::vector<unsigned>{1, 6}));

    // Nothing changed, nothing told; a batch left by an exception tells nothing.
    observable.batch([] {});
    observable.notify({0});
    // The 8 must be dropped with the failed batch; if it were kept, the next batch would tell 24
    // instead of 16.
    EXPECT_THROW(observable.batch([&] {
        observable.notify({8});
        throw std::runtime_error("failed");
    }),
                 std::runtime_error);
    observable.batch([&] { observable.notify({16}); });
    EXPECT_EQ(told, (std::vector<unsigned>{1, 6, 16}));
}

TEST(Observation, OneRuleForSubscribingAndUnsubscribingWhileTelling) {
    Observable<Bits> observable;
    std::vector<std::string> told;
    // Declared before the first subscription because its listener refers to both.
    Subscription second, late;
    const Subscription first = observable.subscribe([&](const Bits&) {
        told.push_back("first");
        second.reset();  // removed before its turn: not called
        // Subscribes once only; the second round would otherwise replace the subscription while it
        // is being told.
        if (!late.active())
            late = observable.subscribe([&](const Bits&) { told.push_back("late"); });
    });
    second = observable.subscribe([&](const Bits&) { told.push_back("second"); });

    observable.notify({1});
    EXPECT_EQ(told, std::vector<std::string>{"first"}) << "one added meanwhile heard this change";
    observable.notify({1});
    EXPECT_EQ(told, (std::vector<std::string>{"first", "first", "late"}));
}

TEST(Observation, ASubscriptionEndsItselfAndMayOutliveItsObservable) {
    auto observable = std::make_unique<Observable<Bits>>();
    int calls = 0;
    Subscription subscription = observable->subscribe([&](const Bits&) { ++calls; });
    // Moving hands the listener over without adding a second one, so the count below is 1.
    Subscription moved = std::move(subscription);
    observable->notify({1});
    EXPECT_EQ(calls, 1);
    { Subscription ended = std::move(moved); }
    observable->notify({1});
    EXPECT_EQ(calls, 1);

    Subscription outliving = observable->subscribe([&](const Bits&) { ++calls; });
    // A listener may destroy what it observes while being told.
    Subscription destroying = observable->subscribe([&](const Bits&) { observable.reset(); });
    // The counting listener runs first and brings the count to 2; then the other destroys the
    // observable, and notify must still return properly.
    observable->notify({1});
    EXPECT_EQ(observable, nullptr);
    EXPECT_EQ(calls, 2);
    // The observable is already gone, so this must not reach back into it.
    outliving.reset();
}

TEST(Observation, PayloadsThatCannotMergeAreToldOneByOne) {
    enum class Property { a, b };
    Observable<Property> observable;
    std::vector<Property> told;
    const Subscription subscription =
        observable.subscribe([&](Property property) { told.push_back(property); });
    observable.notify(Property::b);
    observable.notify(Property::a);
    EXPECT_EQ(told, (std::vector<Property>{Property::b, Property::a}));
}

}  // namespace
}  // namespace vexelo
