// The recording window's answers to an agent's listing and configuration: the default device
// rows, the one listing note and the configuration's notes.

#include <gtest/gtest.h>

#include "RecordingWindowTestSupport.h"

namespace vexelo {
namespace agent_listing_tests {

TEST(AgentListing, ListsDefaultDevicesFirstWithOneNote) {
    test::RecordingWindowFixture fixture;
    ShareableWindow window;
    // The one window added here, so the listing's first window further down is this one.
    window.windowID = 77;
    window.title = "Terminal";
    window.frame = {10, 10, 400, 300};
    window.isOnScreen = true;
    window.owningApplication = ShareableApplication{"org.example.term", "Term", 321};
    // Added before the state is built and the request made, so the listing already finds it.
    fixture.sources->content->windows.push_back(window);
    RecordingWindowState state(fixture.environment());

    std::optional<VexelRequestOutcome<VexelCaptureSourcesResult>> listed;
    // The answer comes through a callback, at once or later. The optional stays empty until then,
    // which is what the pump waits on.
    fixture.menuBarState.requestCaptureSources([&](auto outcome) { listed = outcome; });
    ASSERT_TRUE(test::pumpEventsUntil([&] { return listed.has_value(); }));
    ASSERT_TRUE(listed->succeeded()) << vexelRequestErrorMessage(listed->error);
    const VexelCaptureSourcesResult& sources = listed->value();
    ASSERT_FALSE(sources.microphones.empty());
    EXPECT_EQ(sources.microphones[0].id, "default");
    EXPECT_EQ(sources.microphones[0].name, "Default Microphone");
    ASSERT_FALSE(sources.webcams.empty());
    EXPECT_EQ(sources.webcams[0].name, "Default Camera");
    ASSERT_EQ(sources.warnings.size(), 1u);
    // Searching from position 0 makes this a test of the beginning only: 0 when the note starts
    // with these words, npos otherwise.
    EXPECT_EQ(sources.warnings[0].rfind("Window IDs are ephemeral", 0), 0u);
    ASSERT_EQ(sources.windows.size(), 1u);

    VexelRecordingConfigurationPayload payload;
    payload.sourceKind = "window";
    // The ID goes back exactly as the listing gave it, as an agent would send it.
    payload.sourceID = sources.windows[0].id;
    std::optional<VexelRequestOutcome<VexelRecordingConfigurationResult>> configured;
    fixture.menuBarState.requestRecordingConfiguration(payload,
                                                       [&](auto outcome) { configured = outcome; });
    ASSERT_TRUE(test::pumpEventsUntil([&] { return configured.has_value(); }));
    ASSERT_TRUE(configured->succeeded()) << vexelRequestErrorMessage(configured->error);
    // Checked before reading the first note; more may follow it.
    ASSERT_FALSE(configured->value().warnings.empty());
    EXPECT_EQ(configured->value().warnings[0],
              "The selected window ID is ephemeral and is valid only while that window remains "
              "open.");
}

}  // namespace agent_listing_tests
}  // namespace vexelo
