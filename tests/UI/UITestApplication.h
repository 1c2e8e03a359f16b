#pragma once

#include <gtest/gtest.h>

namespace vexelo {

// One application object per process, drawing offscreen unless told otherwise; settings are
// written to a folder of the test run, never to the user's own, and the kit does not animate.
void ensureUITestApplication();

class UITest : public testing::Test {
protected:
    static void SetUpTestSuite() { ensureUITestApplication(); }
};

}  // namespace vexelo
