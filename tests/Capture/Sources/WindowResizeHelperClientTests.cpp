/*
 * Checks how WindowResizeHelperClient turns calls into request envelopes and helper replies into
 * results or a WindowResizeError. Most tests start a scripted WindowHelperTestServer, point a
 * client at its socket path, make a call, and then look at the thrown error or at the envelopes
 * the server recorded. The last two tests need no server: they check how failure codes become
 * errors and how debug text is put together. Debug texts are compared closely because their stage
 * tells apart failures that share one error type.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "Vexelo/Capture/Sources/WindowResizeHelperClient.h"
#include "WindowHelperTestServer.h"
#include "XvfbServer.h"

namespace vexelo {
namespace {

using test::WindowHelperScriptedReply;
using test::WindowHelperTestServer;

// Its size and frame match the hd720p preset, and the reply tests wrap it in an outcome field.
const char* const outcomeJSON = R"({"preset":"hd720p","requestedSize":{"width":1280,"height":720},)"
                                R"("appliedFrame":{"x":0,"y":0,"width":1280,"height":720}})";

// A complete window item that the client accepts. Tests that need a refusal change one field of
// it, so the refusal can be put down to that field.
CaptureSourceItem windowItem() {
    CaptureSourceItem item;
    item.id = CaptureSourceType::window(77);
    item.title = "Terminal";
    item.frame = {10, 20, 640, 480};
    item.isOnScreen = true;
    item.owningApplicationPID = 1234;
    return item;
}

class WindowResizeHelperClientTest : public ::testing::Test {
protected:
    // The sockets on both sides are Qt's, so an application object is made sure of before any test
    // body runs.
    void SetUp() override { test::ensureQtCoreApplication(); }

    // A screenHeight of nullopt stands for a primary screen whose height is not known, which
    // changes how target frames are converted.
    WindowResizeHelperClient clientFor(const std::string& serviceName,
                                       std::chrono::milliseconds limit = std::chrono::seconds(5),
                                       std::optional<double> screenHeight = 1080) {
        WindowResizeHelperClient::Options options;
        options.serviceName = serviceName;
        options.timeLimit = limit;
        options.primaryScreenHeight = [screenHeight] { return screenHeight; };
        return WindowResizeHelperClient(options);
    }

    // Catches WindowResizeError alone, so an exception of another type escapes and fails the test
    // by itself.
    template <class Call>
    WindowResizeError errorOf(Call&& call) {
        try {
            call();
        } catch (const WindowResizeError& error) {
            return error;
        }
        // Marks the test as failed but lets it go on, so some error still has to be returned to
        // the caller.
        ADD_FAILURE() << "the call did not throw";
        return WindowResizeError(WindowResizeError::NotWindowSource{});
    }
};

// Fixes which part of a reply wins: error text beats even valid data, absent data is told apart
// from data without a payload, and an outcome beats a failure beside it. Data that is not JSON, an
// unknown preset and a failure lacking its Xcode flag all end in the decode stage.
TEST_F(WindowResizeHelperClientTest, ResizeRepliesAreReadInThePartsOrder) {
    struct Case {
        const char* name;
        WindowHelperScriptedReply reply;
        bool succeeds;
        std::string debugStage;  // of the thrown error
    };
    const std::string failure = R"({"code":"noMatchingWindow","runningUnderXcode":false})";
    const Case cases[] = {
        {"outcome and failure: outcome wins",
         WindowHelperScriptedReply::withData(std::string(R"({"outcome":)") + outcomeJSON +
                                             R"(,"failure":)" + failure + "}"),
         true, ""},
        {"neither: missing payload", WindowHelperScriptedReply::withData("{}"), false,
         "xpc-missing-payload"},
        {"error text beside valid data: transport",
         {WindowHelperScriptedReply::Kind::answer,
          std::string(R"({"outcome":)") + outcomeJSON + "}", "helper crashed"},
         false,
         "xpc-transport"},
        {"no data",
         {WindowHelperScriptedReply::Kind::answer, std::nullopt, std::nullopt},
         false,
         "xpc-empty-response"},
        {"failure without Xcode flag",
         WindowHelperScriptedReply::withData(R"({"failure":{"code":"resizeFailed"}})"), false,
         "xpc-decode"},
        {"unknown preset in outcome",
         WindowHelperScriptedReply::withData(
             R"({"outcome":{"preset":"huge","requestedSize":{"width":1,"height":1},)"
             R"("appliedFrame":{"x":0,"y":0,"width":1,"height":1}}})"),
         false, "xpc-decode"},
        {"data that is not JSON", WindowHelperScriptedReply::withData("not json"), false,
         "xpc-decode"},
        {"helper hangs up", {WindowHelperScriptedReply::Kind::hangUp}, false, "xpc-interrupted"},
    };
    for (const auto& c : cases) {
        // A fresh server per case keeps connections apart. The script refers to the case, which
        // outlives the server within this round of the loop.
        WindowHelperTestServer server([&](const std::string&, const auto&) { return c.reply; });
        const auto client = clientFor(server.serviceName());
        if (c.succeeds) {
            EXPECT_EQ(client.resizeWindow(windowItem(), WindowResizePreset::hd720p).appliedFrame,
                      (WindowResizeRect{0, 0, 1280, 720}))
                << c.name;
            continue;
        }
        const auto error =
            errorOf([&] { client.resizeWindow(windowItem(), WindowResizePreset::hd720p); });
        // Finding the prefix at position 0 means the debug text starts with it. Whatever detail
        // follows is left open and printed on failure.
        EXPECT_EQ(
            error.debug().rfind("stage=" + c.debugStage + " service=" + server.serviceName(), 0),
            0u)
            << c.name << ": " << error.debug();
    }
}

// Sends the same target frame twice, once with a screen height of 1080 and once with none, to show
// that the vertical origin is flipped from the top edge to the bottom edge while the item's own
// frame travels unchanged.
TEST_F(WindowResizeHelperClientTest, RequestCarriesTheItemAndConvertedTargetFrame) {
    WindowHelperTestServer server([](const std::string&, const auto&) {
        return WindowHelperScriptedReply::withData(std::string(R"({"outcome":)") + outcomeJSON +
                                                   "}");
    });
    const auto client = clientFor(server.serviceName());
    client.resizeWindow(windowItem(), CaptureSourceRect{100, 200, 800, 600});
    const auto noScreen = clientFor(server.serviceName(), std::chrono::seconds(5), std::nullopt);
    noScreen.resizeWindow(windowItem(), CaptureSourceRect{100, 200, 800, 600});

    const auto received = server.received();
    // Asserted, not just expected, because the lines below index into the list.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0]["method"], "resizeWindow:withReply:");
    const auto request =
        decodeJSONText<WindowResizeRequest>(received[0]["data"].get<std::string>());
    EXPECT_EQ(request.windowID, 77u);
    EXPECT_EQ(request.pid, 1234);
    EXPECT_EQ(request.title, "Terminal");
    EXPECT_EQ(request.frame, (WindowResizeRect{10, 20, 640, 480}));
    // A call with an explicit frame still fills in a preset, and it is hd720p.
    EXPECT_EQ(request.preset, WindowResizePreset::hd720p);
    // The flip takes the frame's lower edge from the screen height: 1080 - (200 + 600) = 280. The
    // x value and the size stay as they were.
    EXPECT_EQ(request.targetFrame, (WindowResizeRect{100, 280, 800, 600}));
    const auto second = decodeJSONText<WindowResizeRequest>(received[1]["data"].get<std::string>());
    // Without a screen height the flip counts from 0, so 0 - (200 + 600) = -800. The call still
    // goes through.
    EXPECT_EQ(second.targetFrame->y, -800);
}

// For these two calls an empty object means success, whereas a resize treats the same reply as a
// missing payload.
TEST_F(WindowResizeHelperClientTest, RevealAndAccessibilityReadActionReplies) {
    // The script reads this by reference, so one server can change its answer between calls.
    std::string replyData = "{}";
    WindowHelperTestServer server([&](const std::string&, const auto&) {
        return WindowHelperScriptedReply::withData(replyData);
    });
    const auto client = clientFor(server.serviceName());
    EXPECT_NO_THROW(client.revealWindow(windowItem()));
    EXPECT_NO_THROW(client.requestAccessibilityAccess());

    replyData =
        R"({"failure":{"code":"accessibilityPermissionRequired","runningUnderXcode":true}})";
    const auto error = errorOf([&] { client.requestAccessibilityAccess(); });
    EXPECT_TRUE(error.is<WindowResizeError::AccessibilityPermissionRequired>());
    // The failure carries no debug text, so the default stage for its code is used.
    EXPECT_EQ(error.debug(), "stage=helper-accessibility");
    EXPECT_NE(error.message().find("running from Xcode"), std::string::npos);

    const auto received = server.received();
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0]["method"], "revealWindow:withReply:");
    // A reveal sends the same request type as a resize, so it too must name a preset, though the
    // caller gave none.
    EXPECT_EQ(decodeJSONText<WindowResizeRequest>(received[0]["data"].get<std::string>()).preset,
              WindowResizePreset::hd720p);
    EXPECT_EQ(received[1]["method"], "requestAccessibilityAccessWithReply:");
    // The accessibility request concerns no window, so its envelope has no data field at all.
    EXPECT_FALSE(received[1].contains("data"));
}

// Silence and absence give the same error type, and only the debug stage tells a timeout from a
// connection that could not be made.
TEST_F(WindowResizeHelperClientTest, SilentOrAbsentHelperFailsAsUnavailable) {
    WindowHelperTestServer silent([](const std::string&, const auto&) {
        return WindowHelperScriptedReply{WindowHelperScriptedReply::Kind::never};
    });
    // A short limit, as this call has to wait it out in full.
    const auto waiting = clientFor(silent.serviceName(), std::chrono::milliseconds(200));
    const auto timeout = errorOf([&] { waiting.revealWindow(windowItem()); });
    EXPECT_TRUE(timeout.is<WindowResizeError::HelperUnavailable>());
    EXPECT_EQ(timeout.debug().rfind("stage=xpc-timeout service=" + silent.serviceName(), 0), 0u);

    // Nothing listens at this path, since only the name without the suffix is served.
    const auto absent = clientFor(silent.serviceName() + "-absent");
    const auto missing = errorOf([&] { absent.requestAccessibilityAccess(); });
    EXPECT_TRUE(missing.is<WindowResizeError::HelperUnavailable>());
    EXPECT_EQ(missing.debug(), "stage=xpc-invalidated service=" + silent.serviceName() + "-absent");
    EXPECT_EQ(missing.message(), "Vexelo could not connect to its window helper service.");
}

// The server would answer any request with an empty object, so an envelope that slipped through
// would show up in its record at the end.
TEST_F(WindowResizeHelperClientTest, ItemErrorsAndEncodingFailuresOpenNoConnection) {
    WindowHelperTestServer server(
        [](const std::string&, const auto&) { return WindowHelperScriptedReply::withData("{}"); });
    const auto client = clientFor(server.serviceName());
    CaptureSourceItem display = windowItem();
    display.id = CaptureSourceType::display(1);
    EXPECT_TRUE(
        errorOf([&] { client.revealWindow(display); }).is<WindowResizeError::NotWindowSource>());
    // The item's kind is refused for the overload that takes a frame as well.
    EXPECT_TRUE(errorOf([&] {
                    client.resizeWindow(display, CaptureSourceRect{});
                }).is<WindowResizeError::NotWindowSource>());
    CaptureSourceItem orphan = windowItem();
    // A window without a process id is refused with an error of its own, which carries no debug
    // text.
    orphan.owningApplicationPID.reset();
    const auto missingProcess =
        errorOf([&] { client.resizeWindow(orphan, WindowResizePreset::square1080p); });
    EXPECT_TRUE(missingProcess.is<WindowResizeError::MissingOwningProcess>());
    EXPECT_EQ(missingProcess.debug(), "");

    CaptureSourceItem nanFrame = windowItem();
    // JSON has no way to write NaN, so the request cannot be encoded. The caller sees this as an
    // invalid helper response, and the stage shows it arose on the client's side.
    nanFrame.frame.width = std::numeric_limits<double>::quiet_NaN();
    const auto encode = errorOf([&] { client.revealWindow(nanFrame); });
    EXPECT_TRUE(encode.is<WindowResizeError::InvalidHelperResponse>());
    EXPECT_EQ(encode.debug().rfind("stage=xpc-request-encode error=", 0), 0u) << encode.debug();
    EXPECT_TRUE(server.received().empty());
}

// Covers three inputs per code or message: debug text that is absent, debug text that is present
// but empty, and a status number.
TEST(WindowResizeError, FromFailureMapsEveryCodeAndKeepsItsDebug) {
    using C = WindowResizeFailureCode;
    struct Case {
        C code;
        const char* defaultStage;
        // The position of the error's alternative as errorCase() reports it. Reordering the
        // alternatives changes these numbers, and they do not follow the order of the codes:
        // helperUnavailable is 0 and invalidRequest is 1.
        std::size_t caseIndex;
    };
    const Case cases[] = {
        {C::invalidRequest, "helper-invalid-request", 1},
        {C::helperUnavailable, "helper-unavailable", 0},
        {C::accessibilityPermissionRequired, "helper-accessibility", 2},
        {C::noAccessibleWindows, "helper-no-windows", 3},
        {C::noMatchingWindow, "helper-no-match", 4},
        {C::ambiguousWindowMatch, "helper-ambiguous", 5},
        {C::windowNotResizable, "helper-not-resizable", 6},
        {C::couldNotReadWindowGeometry, "helper-no-geometry", 7},
        {C::resizeFailed, "helper-resize-failed", 8},
        {C::activationFailed, "helper-activation-failed", 9},
    };
    for (const auto& c : cases) {
        const auto plain =
            WindowResizeError::fromFailure({c.code, std::nullopt, std::nullopt, false});
        EXPECT_EQ(plain.errorCase().index(), c.caseIndex) << rawValue(c.code);
        EXPECT_EQ(plain.debug(), std::string("stage=") + c.defaultStage);
        // Empty debug text is kept as given. Only an absent one is replaced by the default stage.
        const auto empty = WindowResizeError::fromFailure({c.code, "", std::nullopt, false});
        EXPECT_EQ(empty.debug(), "") << rawValue(c.code);
    }
    const auto noCode = WindowResizeError::fromFailure({C::resizeFailed, {}, std::nullopt, false});
    EXPECT_EQ(noCode.message(), "The X server returned an error while resizing the window.");
    // A status number is added in parentheses with its sign; without one the parentheses go too.
    const auto negative = WindowResizeError::fromFailure({C::resizeFailed, {}, -25204, false});
    EXPECT_EQ(negative.message(),
              "The X server returned an error while resizing the window (-25204).");
}

TEST(WindowResizeError, StageDebugTextDropsEmptyDetailsAndTrims) {
    EXPECT_EQ(stageDebugText("xpc-decode", {"", "error=bad"}), "stage=xpc-decode error=bad");
    EXPECT_EQ(stageDebugText("helper-no-match", {}), "stage=helper-no-match");
    // The empty detail leaves no double space, and the tab and space after b are trimmed from the
    // end.
    EXPECT_EQ(stageDebugText("s", {"a", "", "b\t "}), "stage=s a b");
}

}  // namespace
}  // namespace vexelo
