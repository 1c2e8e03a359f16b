/*
 * Tests the JSON messages exchanged with the window helper: the resize request, the outcome, the
 * failure and the responses that wrap them. Most tests encode a valid value, alter one key and
 * decode it again, expecting either an equal value or a DecodingError. Numbers that JSON cannot
 * hold must already fail on encoding. The last test leaves JSON aside and checks how
 * matchesRequest() compares an applied frame with the requested one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Protocol/WindowHelper/WindowHelperMessages.h"

namespace vexelo {
namespace {

// A valid request for the tests to alter. targetFrame stays unset, which the first test relies on.
WindowResizeRequest sampleRequest() {
    WindowResizeRequest request;
    request.windowID = 4242;
    request.pid = 311;
    request.title = "Editor";
    request.frame = {10, 20, 800, 600};
    request.preset = WindowResizePreset::fullHD1080p;
    return request;
}

TEST(WindowHelperMessages, RequestRoundTripsAndLeavesAbsentTargetFrameOut) {
    WindowResizeRequest request = sampleRequest();
    const JSON plain = request.toJSON();
    EXPECT_FALSE(plain.contains("targetFrame"));
    EXPECT_EQ(plain["preset"], "fullHD1080p");
    EXPECT_EQ(decodeJSON<WindowResizeRequest>(plain), request);

    request.targetFrame = WindowResizeRect{1, 2, 3, 4};
    EXPECT_EQ(decodeJSONText<WindowResizeRequest>(windowHelperMessageText(request)), request);

    // A null targetFrame reads the same as a missing one, and an unknown key is ignored.
    JSON withNull = plain;
    withNull["targetFrame"] = nullptr;
    withNull["unknownKey"] = 7;
    EXPECT_FALSE(decodeJSON<WindowResizeRequest>(withNull).targetFrame.has_value());
}

TEST(WindowHelperMessages, RequestRefusesOutOfRangeAndMistypedValues) {
    struct Case {
        const char* name;
        const char* key;
        JSON value;
    };
    // 4294967296 is one past the unsigned 32-bit range of the window ID, and 2147483648 one past
    // the signed range of the pid. A fraction is refused instead of being cut to 1, preset names
    // must match in letter case, and the last row's frame lacks its height.
    const Case cases[] = {
        {"negative window id", "windowID", -1},
        {"window id past 32 bits", "windowID", 4294967296LL},
        {"fractional window id", "windowID", 1.5},
        {"pid past 32 bits", "pid", 2147483648LL},
        {"preset in other letter case", "preset", "HD720p"},
        {"unknown preset", "preset", "ultraWide"},
        {"title as number", "title", 3},
        {"frame missing a key", "frame", JSON{{"x", 1}, {"y", 2}, {"width", 3}}},
    };
    for (const auto& c : cases) {
        // Starts from a fresh valid request each time, so the replaced key is the only possible
        // cause of the error.
        JSON json = sampleRequest().toJSON();
        json[c.key] = c.value;
        EXPECT_THROW(decodeJSON<WindowResizeRequest>(json), DecodingError) << c.name;
    }
    JSON json = sampleRequest().toJSON();
    // The upper bound itself, 4294967295, must be accepted. The request is then still valid, so
    // the next throw comes from the missing title alone.
    json["windowID"] = 4294967295LL;
    EXPECT_EQ(decodeJSON<WindowResizeRequest>(json).windowID, 4294967295u);
    json.erase("title");
    EXPECT_THROW(decodeJSON<WindowResizeRequest>(json), DecodingError);
}

// JSON has no notation for NaN or infinity, so encoding has to throw even when the number sits
// inside a nested frame.
TEST(WindowHelperMessages, NonFiniteNumbersDoNotEncode) {
    WindowResizeRequest request = sampleRequest();
    request.frame.x = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(windowHelperMessageText(request), EncodingError);
    WindowResizeOutcome outcome;
    outcome.appliedFrame.width = std::numeric_limits<double>::infinity();
    EXPECT_THROW(windowHelperMessageText(outcome), EncodingError);
}

TEST(WindowHelperMessages, FailureKeysAndRequiredXcodeFlag) {
    const WindowResizeFailure bare{WindowResizeFailureCode::noMatchingWindow, std::nullopt,
                                   std::nullopt, false};
    const JSON json = bare.toJSON();
    // Comparing the whole object shows two things at once: absent details leave no key, while a
    // false runningUnderXcode is still written.
    EXPECT_EQ(json, (JSON{{"code", "noMatchingWindow"}, {"runningUnderXcode", false}}));

    const WindowResizeFailure full{WindowResizeFailureCode::resizeFailed, "stage=x", -25204, true};
    EXPECT_EQ(decodeJSON<WindowResizeFailure>(full.toJSON()), full);

    // The flag is missing here, and both kinds of response must refuse the failure they wrap.
    JSON reply = {{"failure", {{"code", "resizeFailed"}}}};
    EXPECT_THROW(decodeJSON<WindowResizeResponse>(reply), DecodingError);
    EXPECT_THROW(decodeJSON<WindowHelperActionResponse>(reply), DecodingError);
    // Completes the failure first, so that the next throw is due to the error code, which is one
    // past the signed 32-bit range.
    reply["failure"]["runningUnderXcode"] = false;
    reply["failure"]["axErrorCode"] = 2147483648LL;
    EXPECT_THROW(decodeJSON<WindowHelperActionResponse>(reply), DecodingError);
}

// Lookup by raw value is exact: another letter case or an unknown name gives nothing, not a nearby
// match.
TEST(WindowHelperMessages, RawValuesReadExactly) {
    EXPECT_EQ(windowResizePresetFromRawValue("maxPortrait9x16"),
              WindowResizePreset::maxPortrait9x16);
    EXPECT_EQ(windowResizePresetFromRawValue("Hd720p"), std::nullopt);
    EXPECT_EQ(windowResizePresetFromRawValue("nothing"), std::nullopt);
    EXPECT_EQ(windowResizeFailureCodeFromRawValue("activationFailed"),
              WindowResizeFailureCode::activationFailed);
    EXPECT_EQ(windowResizeFailureCodeFromRawValue("ActivationFailed"), std::nullopt);
    // Adding or removing a preset changes this count.
    EXPECT_EQ(allCases<WindowResizePreset>().size(), 5u);
}

// The message format does not insist on exactly one of outcome and failure. Both or neither decode
// without error, so code that reads a response has to handle these cases itself.
TEST(WindowHelperMessages, BothOrNeitherPayloadIsLegalJSON) {
    const JSON both = {{"outcome",
                        {{"preset", "hd720p"},
                         {"requestedSize", {{"width", 1280}, {"height", 720}}},
                         {"appliedFrame", {{"x", 0}, {"y", 0}, {"width", 1280}, {"height", 720}}}}},
                       {"failure", {{"code", "resizeFailed"}, {"runningUnderXcode", false}}}};
    const auto response = decodeJSON<WindowResizeResponse>(both);
    EXPECT_TRUE(response.outcome && response.failure);
    const auto neither = decodeJSON<WindowResizeResponse>(JSON::object());
    EXPECT_FALSE(neither.outcome || neither.failure);
    EXPECT_EQ(neither.toJSON(), JSON::object());
}

// When a frame was requested, position and size both count; otherwise just the size does.
TEST(WindowHelperMessages, OutcomeMatchesRequestWithinTwoPoints) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::optional<WindowResizeRect> requestedFrame;
        WindowResizeSize requestedSize;
        WindowResizeRect applied;
        bool matches;
    };
    // The first row is off by exactly 2 in every value and still matches, so the limit is
    // inclusive; 2.5 is too much. Without a requested frame the origin 500, 300 does not matter
    // and 1281 by 719 passes, but a height of 717 is 3 short. Comparisons with NaN are false, so
    // the check must ask whether the difference is within 2; asking whether it exceeds 2 would let
    // NaN through.
    const Case cases[] = {
        {"frame within two",
         WindowResizeRect{100, 100, 800, 600},
         {800, 600},
         {102, 98, 802, 598},
         true},
        {"frame x off by 2.5",
         WindowResizeRect{100, 100, 800, 600},
         {800, 600},
         {102.5, 98, 802, 598},
         false},
        {"size only ignores origin", std::nullopt, {1280, 720}, {500, 300, 1281, 719}, true},
        {"size only, height off by 3", std::nullopt, {1280, 720}, {0, 0, 1280, 717}, false},
        {"NaN never matches", std::nullopt, {1280, 720}, {0, 0, nan, 720}, false},
        {"frame with NaN position",
         WindowResizeRect{0, 0, 10, 10},
         {10, 10},
         {nan, 0, 10, 10},
         false},
    };
    for (const auto& c : cases) {
        WindowResizeOutcome outcome;
        outcome.requestedFrame = c.requestedFrame;
        outcome.requestedSize = c.requestedSize;
        outcome.appliedFrame = c.applied;
        EXPECT_EQ(outcome.matchesRequest(), c.matches) << c.name;
    }
}

}  // namespace
}  // namespace vexelo
