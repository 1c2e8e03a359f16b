#pragma once

#include <gtest/gtest.h>

namespace vexelo {

// Widgets need one application object per process; it draws offscreen unless told otherwise.
void ensureViewsTestApplication();

class ViewsTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ensureViewsTestApplication(); }
};

}  // namespace vexelo
