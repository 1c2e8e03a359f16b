#pragma once

#include <gtest/gtest.h>

#include <functional>

namespace vexelo {

class KelvarSlider;

// Widgets need one application object per process; it draws offscreen unless told otherwise.
void ensureViewsTestApplication();

// Presses and releases the slider where its thumb's centre stands for `fraction` of its range,
// as a user's click there.
void clickKelvarSlider(KelvarSlider* slider, double fraction);

// Runs the event loop until `done` holds or `timeoutMs` passes; whether it held.
bool processEventsUntil(const std::function<bool()>& done, int timeoutMs = 5000);

class ViewsTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ensureViewsTestApplication(); }
};

}  // namespace vexelo
