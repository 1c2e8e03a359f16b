#pragma once

namespace vexelo {

// Widgets need one application object per process; it draws offscreen unless told otherwise.
void ensureTimelineViewsTestApplication();

}  // namespace vexelo
